#pragma once

// Fields built at run time on a closed data set, and the list test, shared by the general server and client
// modules. Each field is a persistent field of the data set with the field name Nome, the display label
// Rotulo and the component name data set name + Nome, placed after the existing fields; a component name
// already taken among the data set's fields raises dal::EDuplicateName.

#include <QString>

#include "platform/data/dataset.h"

namespace campos {

dal::TField* IncluiCampoInteiroCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
dal::TField* IncluiCampoFloatCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Mascara,
                                       const QString& Rotulo, int Precisao);
dal::TField* IncluiCampoStringCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo,
                                        int Tamanho);
dal::TField* IncluiCampoDataCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
dal::TField* IncluiCampoLargeIntCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
dal::TField* IncluiCampoStringLookUp(dal::TDataSet* MDataSet, dal::TDataSet* LkMDataSet, const QString& Nome,
                                     const QString& Rotulo, const QString& CampoChave, const QString& LkCampoChave,
                                     const QString& LkCampoResultado, int Tamanho);
// A nested data-set field (its value is a data packet).
dal::TField* IncluiCampoDataSet(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo);
// A data field of the given kind, named like the builders' fields (the label is the field name).
dal::TField* IncluiCampoDados(dal::TDataSet* MDataSet, const QString& Nome, dal::TFieldType tipo, int tamanho = 0);

// Is Campo one of the items of lista, a list written "A, B, C" or "'A', 'B'". The walk drops every single
// quote and compares at each comma and at the last character, exact in letter case; the character after a
// comma is skipped (it is taken for the blank), so "1,2,3" holds neither 2 nor 3.
bool EncontrouCampo(const QString& lista, const QString& Campo);

} // namespace campos

// The builders and the list test offered as methods of a module (the general server and client modules).
class TConstrutorCampos {
public:
    void IncluiCampoInteiroCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
        campos::IncluiCampoInteiroCalculado(MDataSet, Nome, Rotulo);
    }
    void IncluiCampoFloatCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Mascara,
                                   const QString& Rotulo, int Precisao) {
        campos::IncluiCampoFloatCalculado(MDataSet, Nome, Mascara, Rotulo, Precisao);
    }
    void IncluiCampoStringCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo, int Tamanho) {
        campos::IncluiCampoStringCalculado(MDataSet, Nome, Rotulo, Tamanho);
    }
    void IncluiCampoDataCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
        campos::IncluiCampoDataCalculado(MDataSet, Nome, Rotulo);
    }
    void IncluiCampoLargeIntCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
        campos::IncluiCampoLargeIntCalculado(MDataSet, Nome, Rotulo);
    }
    void IncluiCampoStringLookUp(dal::TDataSet* MDataSet, dal::TDataSet* LkMDataSet, const QString& Nome,
                                 const QString& Rotulo, const QString& CampoChave, const QString& LkCampoChave,
                                 const QString& LkCampoResultado, int Tamanho) {
        campos::IncluiCampoStringLookUp(MDataSet, LkMDataSet, Nome, Rotulo, CampoChave, LkCampoChave, LkCampoResultado,
                                        Tamanho);
    }
    void IncluiCampoDataSet(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
        campos::IncluiCampoDataSet(MDataSet, Nome, Rotulo);
    }
    bool EncontrouCampo(const QString& lista, const QString& Campo) const {
        return campos::EncontrouCampo(lista, Campo);
    }
};

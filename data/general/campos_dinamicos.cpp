/*
 * Builds run-time fields on a data set through one private helper that every builder calls, and
 * tests whether a name is an item of a comma list. Each builder fixes the field type and kind
 * (calculated, lookup or data) and then sets any extra properties that kind needs. The helper adds
 * the field and sets its label.
 */
#include "data/general/campos_dinamicos.h"

namespace campos {

namespace {

// The component name is the data set name followed by Nome. For example, data set cdsVenda and
// Nome TOTAL give the component cdsVendaTOTAL, so the same Nome can be used on data sets with
// different names. The field is returned so that builders can set more properties on it.
dal::TField* Inclui(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo, dal::TFieldType tipo,
                    int tamanho, dal::TFieldKind kind) {
    dal::TField* f = MDataSet->AddNamedField(MDataSet->Name() + Nome, Nome, tipo, tamanho, kind);
    f->SetDisplayLabel(Rotulo);
    return f;
}

} // namespace

dal::TField* IncluiCampoInteiroCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
    return Inclui(MDataSet, Nome, Rotulo, dal::ftInteger, 0, dal::fkCalculated);
}

dal::TField* IncluiCampoFloatCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Mascara,
                                       const QString& Rotulo, int Precisao) {
    // Precision and the display mask are set after the field is added, on the field the helper
    // returns.
    dal::TField* f = Inclui(MDataSet, Nome, Rotulo, dal::ftFloat, 0, dal::fkCalculated);
    f->Precision = Precisao;
    f->DisplayFormat = Mascara;
    return f;
}

dal::TField* IncluiCampoStringCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo,
                                        int Tamanho) {
    return Inclui(MDataSet, Nome, Rotulo, dal::ftString, Tamanho, dal::fkCalculated);
}

dal::TField* IncluiCampoDataCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
    return Inclui(MDataSet, Nome, Rotulo, dal::ftDate, 0, dal::fkCalculated);
}

dal::TField* IncluiCampoLargeIntCalculado(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
    return Inclui(MDataSet, Nome, Rotulo, dal::ftLargeint, 0, dal::fkCalculated);
}

dal::TField* IncluiCampoStringLookUp(dal::TDataSet* MDataSet, dal::TDataSet* LkMDataSet, const QString& Nome,
                                     const QString& Rotulo, const QString& CampoChave, const QString& LkCampoChave,
                                     const QString& LkCampoResultado, int Tamanho) {
    // A lookup field reads LkCampoResultado from the row of LkMDataSet whose LkCampoKey fields
    // match this data set's CampoChave fields. Both key lists are passed on unchanged.
    dal::TField* f = Inclui(MDataSet, Nome, Rotulo, dal::ftString, Tamanho, dal::fkLookup);
    f->KeyFields = CampoChave;
    f->LookupDataSet = LkMDataSet;
    f->LookupKeyFields = LkCampoChave;
    f->LookupResultField = LkCampoResultado;
    return f;
}

dal::TField* IncluiCampoDataSet(dal::TDataSet* MDataSet, const QString& Nome, const QString& Rotulo) {
    return Inclui(MDataSet, Nome, Rotulo, dal::ftDataSet, 0, dal::fkData);
}

dal::TField* IncluiCampoDados(dal::TDataSet* MDataSet, const QString& Nome, dal::TFieldType tipo, int tamanho) {
    // The label is left empty here; no label is set for a plain data field.
    return Inclui(MDataSet, Nome, QString(), tipo, tamanho, dal::fkData);
}

bool EncontrouCampo(const QString& lista, const QString& Campo) {
    QString item;
    const int n = int(lista.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = lista.at(i);
        const bool virgula = c == QLatin1Char(',');
        if (!virgula && c != QLatin1Char('\'')) item += c;
        // Trace for lista "'A', 'B'" and Campo "B". The quotes at 0 and 2 are dropped. The comma
        // at 3 compares "A", clears the item and skips the blank at 4. The quote at 5 is dropped
        // and B is kept. Index 7 is the last character, so "B" is compared and matches.
        if (virgula || i == n - 1) {
            if (item == Campo) return true;
            item.clear();
            if (virgula) ++i;
        }
    }
    return false;
}

} // namespace campos

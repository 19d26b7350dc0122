#pragma once

// What the session object's services read through the general client module, which lies above the session
// in the layers: the module installs itself here when it is created and takes itself out when destroyed.

#include <QString>

#include "platform/rtl/date_time.h"

namespace dal {
class TClientDataSet;
}

class IDadosGeraisSessao {
public:
    virtual ~IDadosGeraisSessao() = default;
    // A data set of the module by its component name ("cdsAux", "sdsAAux", "sdsBAux", "cdsEmpresa",
    // "cdsRevenda"); rtl::Exception when the module has none of that name.
    virtual dal::TClientDataSet* DataSet(const QString& nome) = 0;
    virtual rtl::TDateTime DataBD() = 0; // the database server's date
    virtual rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario) = 0;
    virtual bool PermissaoFuncao(int PUsuario, int PFuncao) = 0;
    // Drops the cached rights, so that rights revoked in the database do not survive a new login or
    // environment.
    virtual void DescartaPermissoes() = 0;
};

// The general module the session reads through; rtl::Exception when none has been created.
IDadosGeraisSessao& DadosGeraisSessao();
IDadosGeraisSessao* DadosGeraisSessaoDefinidos(); // null when none
void DefineDadosGeraisSessao(IDadosGeraisSessao* dados);

// The client data sets of the general client module, in component order. Each binds to the server
// provider of its name ("cds"/"sds" -> "dsp", letter case ignored); the DML data sets run statements too.
#include "data/general/dm_geral.h"

const QList<TdmGeral::TClientDataSetDecl>& TdmGeral::ClientDataSets() {
    static const QList<TClientDataSetDecl> table{
        {"cdsAux"},
        {"cdsEmpresa"},
        {"cdsRevenda", false, true, {"EMPRESA"}},
        {"cdsDBVersao"},
        {"cdsGrupo"},
        {"cdsGrupoMenu", false, true, {"GRUPO"}},
        {"cdsUsuario", false, true, {"Login"}},
        {"cdsMenu"},
        {"cdsLogErro"},
        {"cdsDefault", false, true, {"Empresa", "Revenda", "Formulario", "Usuario", "Contador", "Contador1"}},
        {"cdsConsulta"},
        {"cdsAuxiliar"},
        {"cdsAgenda", false, true, {"Menu", "Contador"}},
        {"cdsUsuarioConAlt"},
        {"cdsPreparaCampos"},
        {"cdsItemGPDesconto", false, true, {"Empresa", "Revenda", "Item_Estoque"}},
        // The permission cache, filled by the client itself.
        {"cdsPermissaoMenuA", false, false},
        {"cdsPermissaoMenuB", false, false},
        {"cdsPermissaoFuncao", false, false},
        {"sdsAux", true},
        {"sdsConsulta", true},
        {"sdsAuxiliar", true},
        {"sdsLogMenu", true},
        {"sdsAAux", true},
        {"sdsBAux", true},
    };
    return table;
}

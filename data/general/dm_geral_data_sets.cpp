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
        {"cdsUsuarioCon"},
        {"cdsUsuarioRevendaCon", false, true, {"Usuario"}},
        {"cdsPreparaCampos"},
        // Lists of the company and dealer form: the company's printed forms and its dealers by name.
        {"cdsFormularios", false, true, {"EMPRESA"}},
        {"cdsConRevenda", false, true, {"EMPRESA"}},
        // Lists of the internal mail: recipients checked by login, the picker's groups and dealers.
        {"cdsUsuarioConUsuLog"},
        {"cdsGrupoCon"},
        {"cdsRevendaCon"},
        {"cdsItemGPDesconto", false, true, {"Empresa", "Revenda", "Item_Estoque"}},
        // The maintained general tables.
        {"cdsDepartamento", false, true, {"EMPRESA", "REVENDA"}},
        {"cdsCadDepartamento", false, true, {"EMPRESA", "REVENDA"}},
        {"cdsConDepartamento", false, true, {"EMPRESA", "REVENDA"}},
        {"cdsEstado"},
        {"cdsMarca"},
        {"cdsTipoVia"},
        {"cdsImpressora", false, true, {"Empresa", "Revenda"}},
        {"cdsObservacaoPadrao", false, true, {"EMPRESA", "REVENDA"}},
        {"cdsCodigoTributacao"},
        {"cdsDocumento"},
        {"cdsMntNumerador", false, true, {"Empresa", "Revenda"}},
        {"cdsICMSSimplesNac", false, true, {"Empresa", "Revenda"}},
        {"cdsRevendaAtual", false, true, {"Empresa", "Revenda"}},
        {"cdsMotivo", false, true, {"Empresa", "Revenda"}},
        {"cdsMotivo1", false, true, {"Empresa", "Revenda"}},
        {"cdsServidorNFe"},
        {"cdsAprovacao", false, true, {"Empresa", "Revenda", "Aprovacao"}},
        {"cdsAprovacoes", false, true, {"Empresa", "Revenda"}},
        {"cdsConAprovacao"},
        {"cdsMntAprovacao", false, true, {"Empresa", "Revenda", "Aprovacao"}},
        {"cdsRomaneioUsuario", false, true, {"Empresa", "Revenda", "Usuario"}},
        {"cdsRealizaChamada"},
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

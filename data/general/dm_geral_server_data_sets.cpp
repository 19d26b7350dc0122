// The SQL data sets of the general server module and the update keys the frame marks after each open.
// A data set is one row: its name (the provider is "dsp" + the rest of it), its text in the Oracle dialect
// (empty for the texts the client sends), the provider's options and update mode.
#include "data/general/dm_geral_server.h"

using namespace dal;

const QList<TServerDataSet>& TdmGeralServer::DataSets() {
    static const QList<TServerDataSet> table{
        {"sdsDBVersao", "select * from GER_DBVERSAO where VERSAO is not null"},
        {"sdsLogErro", "select * from GER_LOG_ERRO where USUARIO is not null"},
        {"sdsEmpresa", "select * from GER_EMPRESA where EMPRESA < 100 order by EMPRESA", {}, upWhereKeyOnly},
        {"sdsRevenda", "select * from GER_REVENDA where EMPRESA = :EMPRESA order by REVENDA", {}, upWhereKeyOnly},
        {"sdsGrupo", "select * from GER_GRUPO order by GRUPO"},
        {"sdsGrupoMenu", "select * from GER_GRUPO_MENU where GRUPO = :GRUPO order by MENU"},
        {"sdsUsuario", "select * from GER_USUARIO where LOGIN = :Login"},
        {"sdsDefault",
         "SELECT * FROM GER_DEFAULT WHERE EMPRESA = :Empresa AND REVENDA = :Revenda AND FORMULARIO = :Formulario "
         "AND USUARIO = :Usuario AND (CONTADOR = :Contador or CONTADOR < :Contador1)",
         {}, upWhereKeyOnly},
        {"sdsPermissaoMenuA", "select DISTINCT MENU, EMPRESA, REVENDA from GER_USUARIO_MENU where USUARIO = :USUARIO"},
        {"sdsPermissaoFuncao", "select USUARIO, FUNCAO from GER_FUNCAO_USUARIO where USUARIO = :USUARIO"},
        {"sdsAgenda", "SELECT * FROM GER_AGENDAMENTO WHERE MENU = :Menu AND CONTADOR = :Contador order by FREQUENCIA",
         {}, upWhereKeyOnly},
        {"sdsUsuarioConAlt", "select NOME, USUARIO, SENHA, DTA_ULT_TROCA_SENHA   from GER_USUARIO where USUARIO >= 0 order by NOME",
         poAllowCommandText},
        // The dealer's stock value and quantity of an item, its prices and its discount group's ceiling.
        {"sdsItemGPDesconto",
         "select PIR.VAL_ESTOQUE, PIR.QTD_CONTABIL, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA"
         " from PEC_ITEM_REVENDA PIR inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIR.EMPRESA and"
         " PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and"
         " PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) where PIR.EMPRESA = :Empresa and PIR.REVENDA = :Revenda"
         " and PIR.ITEM_ESTOQUE = :Item_Estoque"},
        // Texts the client sends.
        {"sdsMenu", "", poAllowCommandText},
        {"sdsAux", "", poAllowCommandText},
        {"sdsConsulta", "", poAllowCommandText},
        {"sdsAuxiliar", "", poAllowCommandText},
        {"sdsLogMenu", "", poAllowCommandText},
        {"sdsAAux", "", poAllowCommandText},
        {"sdsBAux", "", poAllowCommandText},
        {"sdsPreparaCampos", "", poAllowCommandText},
    };
    return table;
}

// Every data set of the general module that has an update key; the rows for data sets the module does not
// hold yet take effect when they are added to the table above.
const QList<TdmGeralServer::TChaveDataSets>& TdmGeralServer::Chaves() {
    const QStringList notaFiscal{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"};
    static const QList<TChaveDataSets> table{
        {{"sdsEmpresa"}, {{"EMPRESA"}}},
        {{"sdsRevenda"}, {{"EMPRESA", "REVENDA"}}},
        {{"sdsGrupo"}, {{"GRUPO"}}},
        {{"sdsUsuario", "sdsUsuarioCon", "sdsUsuarioCon1", "sdsUsuarioV", "sdsUsuarioConUsuLog", "sdsUsuarioConAlt"},
         {{"USUARIO"}, true}},
        {{"sdsImpressora"}, {{"EMPRESA", "REVENDA", "IMPRESSORA"}}},
        {{"sdsMenu"}, {{"MENU"}, true, {"ICONE"}}},
        {{"sdsAprovacao", "sdsMntAprovacao"}, {{"EMPRESA", "REVENDA", "APROVACAO"}, true}},
        {{"sdsDefault"}, {{"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR"}, true}},
        {{"sdsAcessoRapido"}, {{"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR", "ORDEM"}}},
        {{"sdsDocumento"}, {{"EMPRESA", "DOCUMENTO"}, true}},
        {{"sdsAgenda"}, {{"MENU", "CONTADOR"}, true}},
        {{"sdsConCampanha"},
         {{"EMPRESA", "REVENDA", "CONTATO"},
          true,
          {"RETORNO_CAMPANHA2", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"}}},
        {{"sdsRealizaChamada"}, {{"CLIENTE"}, true, {"DDD_PESSOA", "FONE_PESSOA"}}},
        {{"sdsNota"}, {notaFiscal, true}},
        {{"sdsItens"}, {notaFiscal + QStringList{"ORDEM"}, true}},
    };
    return table;
}

// The SQL data sets of the general server module and the update keys the frame marks after each open.
// A data set is one row: its name (the provider is "dsp" + the rest of it), its text in the Oracle dialect
// (empty for the texts the client sends), the provider's options and update mode.
#include "data/general/dm_geral_server.h"

using namespace dal;

namespace {

// Shared by sdsDepartamento, sdsCadDepartamento and sdsConDepartamento, so the three read the same
// rows of one company and dealer and bind the same EMPRESA and REVENDA parameters. Chaves gives
// all three one key of EMPRESA, REVENDA and DEPARTAMENTO, which is what lets one text serve each
// of them. Editing this text changes all three data sets at once.
const char* const kDepartamentos =
    "select * from GER_DEPARTAMENTO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by DEPARTAMENTO";
// Shared by sdsMotivo and sdsMotivo1, which bind Empresa and Revenda to pick one company's and
// dealer's reasons. The update key Chaves gives both data sets is ID_MOTIVO alone, so a changed
// row is located by that one column.
const char* const kMotivos =
    "select * from GER_MOTIVO where EMPRESA = :Empresa and REVENDA = :Revenda order by ID_MOTIVO";
// Reads the single approval named by Empresa, Revenda and Aprovacao. These are the same three
// columns Chaves lists as the key for every approval data set. Shared by sdsAprovacao and
// sdsMntAprovacao, while sdsAprovacoes, sdsAprovAuto and sdsVerAprovacoes have texts of their own
// that return many approvals of a company and dealer.
const char* const kAprovacao =
    "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and APROVACAO = :Aprovacao";

// The condition on one invoice's six key fields, the columns named with the alias given ("FMI." or none).
QString NotaFiscal(const QString& alias) {
    // Each of the six names yields a column in upper case, prefixed by the alias, and a parameter
    // that keeps the mixed case. With alias "FMI." the name Numero_Nota_Fiscal gives
    // "FMI.NUMERO_NOTA_FISCAL = :Numero_Nota_Fiscal". sdsValorPorNCM needs the alias because it
    // joins PEC_ITEM_ESTOQUE, which also has an EMPRESA column, so a bare EMPRESA would be
    // ambiguous there. sdsNota and sdsItens read one table each and pass an empty alias.
    QStringList condicoes;
    // Once upper-cased, the six names and their order match the notaFiscal list in Chaves. So the
    // columns an invoice is selected by are the same ones sdsNota and sdsItens are keyed by for
    // updates.
    for (const char* campo : {"Empresa", "Revenda", "Numero_Nota_Fiscal", "Serie_Nota_Fiscal", "Tipo_Transacao",
                              "Contador"})
        condicoes << alias + QString::fromLatin1(campo).toUpper() + QStringLiteral(" = :") + QLatin1String(campo);
    // The result begins with a space and the word where, so it is appended straight after a table
    // name or a join clause. For an empty alias it reads " where EMPRESA = :Empresa and REVENDA =
    // :Revenda and ... and CONTADOR = :Contador". Anything appended after it, such as an order by
    // or group by, must start with its own space.
    return QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
}

} // namespace

// Returns the module's table of data sets, built on the first call only. A function-local static
// is initialized exactly once even when first calls race, and the returned reference stays valid
// for the rest of the program. The three texts assembled with NotaFiscal get their final form at
// that first call.
const QList<TServerDataSet>& TdmGeralServer::DataSets() {
    // Rows give only as many members as they need; a missing option list or update mode takes the
    // row type's default. Every row with upWhereKeyOnly has an entry in Chaves. The reverse does
    // not hold: sdsGrupo, the user lists, sdsMenu, sdsUsuarioRevendaCon and sdsItens have keys
    // without that mode, and sdsUsuarioV uses upWhereAll. Every row with an empty text carries
    // poAllowCommandText, as does sdsUsuarioConAlt with its own text.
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
        {"sdsRevendaAtual", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda"},
        {"sdsUsuarioCon", "select * from GER_USUARIO where USUARIO >= 0 order by NOME"},
        {"sdsUsuarioRevendaCon", "select * from GER_USUARIO_REVENDA where USUARIO = :Usuario"},
        {"sdsUsuarioConAlt", "select NOME, USUARIO, SENHA, DTA_ULT_TROCA_SENHA   from GER_USUARIO where USUARIO >= 0 order by NOME",
         poAllowCommandText},
        // The dealer's stock value and quantity of an item, its prices and its discount group's ceiling.
        {"sdsItemGPDesconto",
         "select PIR.VAL_ESTOQUE, PIR.QTD_CONTABIL, PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA"
         " from PEC_ITEM_REVENDA PIR inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIR.EMPRESA and"
         " PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE) left join PEC_GRUPO_DESCONTO PGD on (PGD.EMPRESA = PIE.EMPRESA and"
         " PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO) where PIR.EMPRESA = :Empresa and PIR.REVENDA = :Revenda"
         " and PIR.ITEM_ESTOQUE = :Item_Estoque"},
        {"sdsFormularios", "select * from GER_FORMULARIO_CAPA where EMPRESA = :EMPRESA order by FORMULARIO"},
        {"sdsConRevenda",
         "select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where EMPRESA = :EMPRESA order by NOME_FANTASIA"},
        {"sdsUsuarioConUsuLog", "select USUARIO, LOGIN from GER_USUARIO where USUARIO >= 0 order by NOME"},
        {"sdsGrupoCon", "select * from GER_GRUPO order by GRUPO"},
        {"sdsRevendaCon", "select * from GER_REVENDA where EMPRESA < 100 order by EMPRESA, REVENDA"},
        // The maintained general tables.
        {"sdsDepartamento", kDepartamentos, {}, upWhereKeyOnly},
        {"sdsCadDepartamento", kDepartamentos, {}, upWhereKeyOnly},
        {"sdsConDepartamento", kDepartamentos, {}, upWhereKeyOnly},
        {"sdsEstado", "select * from GER_ESTADO order by UF", {}, upWhereKeyOnly},
        {"sdsMarca", "select * from GER_MARCA order by MARCA", {}, upWhereKeyOnly},
        {"sdsTipoVia", "select * from GER_TIPOVIA order by TIPOVIA", {}, upWhereKeyOnly},
        {"sdsImpressora", "select * from GER_IMPRESSORA where EMPRESA = :Empresa and REVENDA = :Revenda order by IMPRESSORA",
         {}, upWhereKeyOnly},
        {"sdsObservacaoPadrao",
         "select * from GER_OBSERVACAO_PADRAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by OBSERVACAO_PADRAO",
         {}, upWhereKeyOnly},
        {"sdsCodigoTributacao", "select * from GER_CODIGO_TRIBUTACAO order by EMPRESA, CODIGO_TRIBUTACAO", {},
         upWhereKeyOnly},
        {"sdsDocumento", "select * from GER_DOCUMENTO order by EMPRESA, DOCUMENTO", {}, upWhereKeyOnly},
        {"sdsMntNumerador",
         "select * from GER_NUMERADOR where EMPRESA = :Empresa and REVENDA = :Revenda order by TABELA, NUMERADOR", {},
         upWhereKeyOnly},
        {"sdsICMSSimplesNac",
         "select * from FAT_ICMS_SIMPLES_NACIONAL where EMPRESA = :Empresa and REVENDA = :Revenda order by ANO, MES",
         {}, upWhereKeyOnly},
        {"sdsRevendaAtual", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda", {},
         upWhereKeyOnly},
        {"sdsMotivo", kMotivos, {}, upWhereKeyOnly},
        {"sdsMotivo1", kMotivos, {}, upWhereKeyOnly},
        {"sdsServidorNFe", "select * from GER_NFE_SERVIDOR where COD_SERVIDOR is not null  order by COD_SERVIDOR", {},
         upWhereKeyOnly},
        {"sdsAprovacao", kAprovacao, {}, upWhereKeyOnly},
        {"sdsMntAprovacao", kAprovacao, {}, upWhereKeyOnly},
        {"sdsAprovacoes", "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda order by APROVACAO",
         {}, upWhereKeyOnly},
        {"sdsConAprovacao", "", poAllowCommandText, upWhereKeyOnly},
        {"sdsRomaneioUsuario",
         "select * from GER_USUARIO_ROMANEIO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO = :Usuario", {},
         upWhereKeyOnly},
        {"sdsRealizaChamada", "", poAllowCommandText, upWhereKeyOnly},
        // Calendar, functions, menu rights and messages, maintained by their screens.
        {"sdsCalendario",
         "select * from GER_CALENDARIO where EMPRESA = :Empresa and REVENDA = :Revenda order by DTA_CALENDARIO", {},
         upWhereKeyOnly},
        {"sdsFuncao", "select * from GER_FUNCAO where FUNCAO > 0 order by FUNCAO", {}, upWhereKeyOnly},
        {"sdsFuncaoUsuario", "select * from GER_FUNCAO_USUARIO where USUARIO = :Usuario order by FUNCAO", {},
         upWhereKeyOnly},
        {"sdsCategoriaCli", "select * from FAT_CATEGORIA_CLIENTE order by CATEGORIA", {}, upWhereKeyOnly},
        {"sdsPermissaoMenu", "select * from GER_USUARIO_MENU where USUARIO = :Usuario order by MENU, EMPRESA, REVENDA",
         {}, upWhereKeyOnly},
        {"sdsPermissaoMenuRev",
         "select * from GER_USUARIO_MENU where USUARIO = :Usuario and EMPRESA = :Empresa and REVENDA = :Revenda"
         " order by MENU",
         {}, upWhereKeyOnly},
        {"sdsUsuarioMenu", "select * from GER_USUARIO_MENU where MENU = :Menu order by USUARIO, EMPRESA, REVENDA", {},
         upWhereKeyOnly},
        {"sdsMntMenu", "select * from GER_MENU where MENU > 0 order by MENU", {}, upWhereKeyOnly},
        {"sdsMensagem", "select * from GER_MENSAGEM where USUARIO_DESTINO = :Usuario order by DTA_MENSAGEM", {},
         upWhereKeyOnly},
        {"sdsTolerancia", "select * from FAT_TOLERANCIA where EMPRESA = :Empresa and REVENDA = :Revenda", {},
         upWhereKeyOnly},
        // The approvals waiting for the user's answer.
        {"sdsAprovAuto",
         "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO_APROV = :Usuario"
         " and APROVADO is null order by APROVACAO",
         {}, upWhereKeyOnly},
        {"sdsItemRevenda",
         "select * from PEC_ITEM_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and ITEM_ESTOQUE = :Item_Estoque",
         {}, upWhereKeyOnly},
        {"sdsItemEstoque", "select * from PEC_ITEM_ESTOQUE where EMPRESA = :Empresa and ITEM_ESTOQUE = :Item_Estoque", {},
         upWhereKeyOnly},
        // One user by number; its provider is spelled with a capital (the client's lookup ignores letter case).
        {"sdsUsuarioV", "select * from GER_USUARIO where USUARIO = :Usuario", {}, upWhereAll, true, "DspUsuarioV"},
        {"sdsUsuarioCon1", "select * from GER_USUARIO where USUARIO >= 0 order by NOME"},
        // The contacts of a campaign with the campaign's description and validity (those are not written back).
        {"sdsConCampanha",
         "select CC.*, CAM.DES_CAMPANHA, CAM.DTA_VALIDADE_INI, CAM.DTA_VALIDADE_FIM, CAM.TIPO from CAC_CONTATO CC,"
         " CAC_CAMPANHA CAM where CAM.EMPRESA = CC.EMPRESA and CAM.CAMPANHA = CC.CAMPANHA and CC.EMPRESA = :Empresa"
         " and CC.REVENDA = :Revenda and CC.CAMPANHA = :Campanha order by CC.CONTATO",
         {}, upWhereKeyOnly},
        {"sdsAgendaPesquisa",
         "select * from CAC_AGENDA_PESQUISA where EMPRESA = :Empresa and REVENDA = :Revenda order by AGENDA_PESQUISA", {},
         upWhereKeyOnly},
        {"sdsPecaSolicitada",
         "select * from OFI_PECA_SOLICITADA where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = :Contato"
         " order by NRO_SOLICITACAO, NRO_LANCAMENTO",
         {}, upWhereKeyOnly},
        // Lists and lookups.
        {"sdsGerente", "select USUARIO, NOME from GER_USUARIO where STATUS = 'G' and ATIVO = 'S' order by NOME"},
        {"sdsConsUsuario", "select USUARIO, LOGIN, NOME, ATIVO, GRUPO from GER_USUARIO where USUARIO >= 0 order by NOME"},
        {"sdsUsuarioConFunc",
         "select U.USUARIO, U.LOGIN, U.NOME from GER_USUARIO U where exists (select FU.USUARIO from GER_FUNCAO_USUARIO FU"
         " where FU.USUARIO = U.USUARIO and FU.FUNCAO = :Funcao) order by U.NOME"},
        {"sdsConsFuncaoUsuario",
         "select FU.USUARIO, FU.FUNCAO, F.DES_FUNCAO from GER_FUNCAO_USUARIO FU, GER_FUNCAO F where F.FUNCAO = FU.FUNCAO"
         " and FU.USUARIO = :Usuario order by FU.FUNCAO"},
        {"sdsUsuarioMenuCon",
         "select UM.USUARIO, U.LOGIN, U.NOME, UM.EMPRESA, UM.REVENDA from GER_USUARIO_MENU UM, GER_USUARIO U"
         " where U.USUARIO = UM.USUARIO and UM.MENU = :Menu order by U.NOME, UM.EMPRESA, UM.REVENDA"},
        {"sdsCFOP",
         "select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :Empresa and REVENDA = :Revenda order by CODFISCAL_OPERACAO"},
        {"sdsPecasPedido",
         "select * from PEC_ITEM_PEDIDO where EMPRESA = :Empresa and REVENDA = :Revenda and PEDIDO = :Pedido"
         " order by ITEM_ESTOQUE"},
        {"sdsContatosPen",
         "select * from CAC_CONTATO where EMPRESA = :Empresa and REVENDA = :Revenda and USUARIO_ENCAMINHADO = :Usuario"
         " and SITUACAO = 'A' order by DTA_CONTATO, CONTATO"},
        {"sdsContatosAbertos",
         "select * from CAC_CONTATO where EMPRESA = :Empresa and REVENDA = :Revenda and CLIENTE = :Cliente"
         " and SITUACAO = 'A' order by CONTATO"},
        {"sdsConCaixa", "select * from FIN_CAIXA where EMPRESA = :Empresa and REVENDA = :Revenda order by CAIXA"},
        {"sdsLogSistema",
         "select * from GER_LOG_ACESSO_MENU where DATAHORA_ACESSO >= :DataIni and DATAHORA_ACESSO <= :DataFim"
         " order by DATAHORA_ACESSO"},
        {"sdsLogCadastro", "select * from GER_LOG_CADASTROS where TABELA = :Tabela order by LOG_CADASTROS"},
        {"sdsLogItem",
         "select * from GER_LOG_CADASTROS_ITENS where LOG_CADASTROS = :Log_Cadastros order by ID_LOG_CADASTROS_ITENS"},
        {"sdsConPortaria",
         "select * from GER_PORTARIA where EMPRESA = :Empresa and REVENDA = :Revenda and OPERACAO = :Operacao"
         " order by CONTADOR"},
        {"sdsConEstado", "select UF, NOME, COD_UF from GER_ESTADO order by UF"},
        {"sdsRevendaEIS",
         "select * from EIS_REVENDA where EMPRESA_BRISAR = :Empresa and REVENDA_BRISAR = :Revenda order by EMPRESA, REVENDA"},
        {"sdsVerAprovacoes",
         "select * from GER_APROVACAO where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = :Contato"
         " order by APROVACAO"},
        // The dealer's stock value and quantity of an item, from which its unit cost comes.
        {"sdsConPrecoCusto",
         "select ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE from PEC_ITEM_REVENDA where EMPRESA = :Empresa"
         " and REVENDA = :Revenda and ITEM_ESTOQUE = :Item_Estoque"},
        {"sdsMensagemRec", "select * from GER_MENSAGEM where DTA_MENSAGEM >= :DataIni and USUARIO_DESTINO = :Usuario", {},
         upWhereKeyOnly},
        {"sdsDataHora", "select CURRENT_TIMESTAMP DATAHORA from GER_DBVERSAO"},
        // An invoice's header and lines, maintained through the module's own client data sets, and the value of
        // its lines by the items' NCM (read only).
        {"sdsNota", "select * from FAT_MOVIMENTO_CAPA" + NotaFiscal({}), {}, upWhereKeyOnly},
        {"sdsItens", "select * from FAT_MOVIMENTO_ITEM" + NotaFiscal({}) + " order by ORDEM"},
        {"sdsValorPorNCM",
         "select PIE.POSICAO_FISCAL NCM, sum(FMI.VAL_TOTAL_NOTA_ITEM) VALOR from FAT_MOVIMENTO_ITEM FMI"
         " inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = FMI.EMPRESA and PIE.ITEM_ESTOQUE = FMI.ITEM_ESTOQUE)" +
             NotaFiscal(QStringLiteral("FMI.")) + " group by PIE.POSICAO_FISCAL order by PIE.POSICAO_FISCAL"},
        // Texts the client sends.
        {"sdsAcessoRapido", "", poAllowCommandText, upWhereKeyOnly},
        {"sdsAuxMenu", "", poAllowCommandText},
        {"sdsAuxLogErro", "", poAllowCommandText},
        {"sdsConPortariaVD", "", poAllowCommandText},
        {"sdsConsFornecedor", "", poAllowCommandText},
        {"sdsBuscaCliente", "", poAllowCommandText},
        {"sdsAuxNum", "", poAllowCommandText},
        {"sdsFunAux", "", poAllowCommandText},
        {"sdsEnviaMensagem", "", poAllowCommandText},
        {"sdsGravaPecaPendente", "", poAllowCommandText},
        {"sdsPosVenda", "", poAllowCommandText},
        {"sdsPosVenda2", "", poAllowCommandText},
        {"sdsDisponivel", "", poAllowCommandText},
        // The telephone exchange's queries: its tables belong to the exchange, so the screens send the text.
        {"sdsConsultaLigacao", "", poAllowCommandText},
        {"sdsDigitroStatus", "", poAllowCommandText},
        {"sdsDigitroAux", "", poAllowCommandText},
        {"sdsAuxLigacao", "", poAllowCommandText},
        {"sdsMenu", "", poAllowCommandText},
        {"sdsAux", "", poAllowCommandText},
        {"sdsConsulta", "", poAllowCommandText},
        {"sdsAuxiliar", "", poAllowCommandText},
        {"sdsLogMenu", "", poAllowCommandText},
        {"sdsAAux", "", poAllowCommandText},
        {"sdsBAux", "", poAllowCommandText},
        {"sdsPreparaCampos", "", poAllowCommandText},
    };
    // Callers get the static list itself, not a copy, so it is shared by every caller and must
    // stay unchanged.
    return table;
}

// Every data set of the general module that has an update key; the rows for data sets the module does not
// hold yet take effect when they are added to the table above.
const QList<TdmGeralServer::TChaveDataSets>& TdmGeralServer::Chaves() {
    // Built again on each call, but only read while the static table below is first initialized.
    // It names the six columns of one invoice in the order NotaFiscal filters by them and serves
    // both invoice entries. sdsItens adds ORDEM, giving seven columns: the six pick one invoice,
    // and ORDEM, which also orders the lines in its text, tells that invoice's lines apart.
    const QStringList notaFiscal{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"};
    // Each entry pairs the names of data sets that share a key with that key: its columns, then in
    // some entries a flag and a list of further columns. The names in one entry read the same
    // table, whatever they filter by; the six user data sets all read GER_USUARIO and are keyed by
    // USUARIO, although sdsUsuario selects by LOGIN. For sdsConCampanha the further columns
    // include the four CAC_CAMPANHA columns its query joins in.
    static const QList<TChaveDataSets> table{
        {{"sdsEmpresa"}, {{"EMPRESA"}}},
        {{"sdsRevenda", "sdsRevendaAtual"}, {{"EMPRESA", "REVENDA"}}},
        {{"sdsGrupo"}, {{"GRUPO"}}},
        {{"sdsUsuario", "sdsUsuarioCon", "sdsUsuarioCon1", "sdsUsuarioV", "sdsUsuarioConUsuLog", "sdsUsuarioConAlt"},
         {{"USUARIO"}, true}},
        {{"sdsImpressora"}, {{"EMPRESA", "REVENDA", "IMPRESSORA"}}},
        {{"sdsMenu", "sdsMntMenu"}, {{"MENU"}, true, {"ICONE"}}},
        {{"sdsAprovacao", "sdsMntAprovacao", "sdsAprovacoes", "sdsConAprovacao", "sdsAprovAuto"},
         {{"EMPRESA", "REVENDA", "APROVACAO"}, true}},
        {{"sdsDepartamento", "sdsCadDepartamento", "sdsConDepartamento"}, {{"EMPRESA", "REVENDA", "DEPARTAMENTO"}}},
        {{"sdsEstado"}, {{"UF"}}},
        {{"sdsMarca"}, {{"MARCA"}}},
        {{"sdsTipoVia"}, {{"TIPOVIA"}}},
        {{"sdsObservacaoPadrao"}, {{"EMPRESA", "REVENDA", "OBSERVACAO_PADRAO"}}},
        {{"sdsCodigoTributacao"}, {{"EMPRESA", "CODIGO_TRIBUTACAO"}}},
        {{"sdsMntNumerador"}, {{"EMPRESA", "REVENDA", "NUMERADOR", "TABELA"}}},
        {{"sdsICMSSimplesNac"}, {{"EMPRESA", "REVENDA", "ANO", "MES"}}},
        {{"sdsMotivo", "sdsMotivo1"}, {{"ID_MOTIVO"}}},
        {{"sdsServidorNFe"}, {{"COD_SERVIDOR"}}},
        {{"sdsRomaneioUsuario"}, {{"EMPRESA", "REVENDA", "USUARIO"}}},
        {{"sdsUsuarioRevendaCon"}, {{"USUARIO", "EMPRESA", "REVENDA"}}},
        {{"sdsDefault"}, {{"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR"}, true}},
        {{"sdsAcessoRapido"}, {{"EMPRESA", "REVENDA", "FORMULARIO", "USUARIO", "CONTADOR", "ORDEM"}}},
        {{"sdsDocumento"}, {{"EMPRESA", "DOCUMENTO"}, true}},
        {{"sdsAgenda"}, {{"MENU", "CONTADOR"}, true}},
        {{"sdsConCampanha"},
         {{"EMPRESA", "REVENDA", "CONTATO"},
          true,
          {"RETORNO_CAMPANHA2", "DES_CAMPANHA", "DTA_VALIDADE_INI", "DTA_VALIDADE_FIM", "TIPO"}}},
        {{"sdsRealizaChamada"}, {{"CLIENTE"}, true, {"DDD_PESSOA", "FONE_PESSOA"}}},
        {{"sdsCalendario"}, {{"EMPRESA", "REVENDA", "DTA_CALENDARIO"}}},
        {{"sdsFuncao"}, {{"FUNCAO"}}},
        {{"sdsFuncaoUsuario"}, {{"USUARIO", "FUNCAO"}}},
        {{"sdsCategoriaCli"}, {{"CATEGORIA"}}},
        {{"sdsPermissaoMenu", "sdsPermissaoMenuRev", "sdsUsuarioMenu"}, {{"USUARIO", "MENU", "EMPRESA", "REVENDA"}}},
        {{"sdsMensagem", "sdsMensagemRec"}, {{"DTA_MENSAGEM", "USUARIO_ORIGEM", "USUARIO_DESTINO"}}},
        {{"sdsTolerancia"}, {{"EMPRESA", "REVENDA"}}},
        {{"sdsItemRevenda"}, {{"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}}},
        {{"sdsItemEstoque"}, {{"EMPRESA", "ITEM_ESTOQUE"}}},
        {{"sdsAgendaPesquisa"}, {{"EMPRESA", "REVENDA", "AGENDA_PESQUISA"}}},
        {{"sdsPecaSolicitada"}, {{"EMPRESA", "REVENDA", "CONTATO", "NRO_SOLICITACAO", "NRO_LANCAMENTO"}}},
        {{"sdsNota"}, {notaFiscal, true}},
        {{"sdsItens"}, {notaFiscal + QStringList{"ORDEM"}, true}},
    };
    // Like DataSets, this returns a reference to a static built once. The key columns are written
    // in upper case, as the column names appear in the texts.
    return table;
}

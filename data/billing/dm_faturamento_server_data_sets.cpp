// The SQL data sets of the billing server module and the update keys the frame marks after each open. A data
// set is one row: its name (the provider is "dsp" + the rest of it), its text in the Oracle dialect (empty for
// the texts the client sends; a placeholder returns no row and stands until the client sends its own), the
// provider's options and update mode. Filter columns are bound to parameters of the same names.
#include "data/billing/dm_faturamento_server.h"

using namespace dal;

namespace {

// Columns of the fiscal-operation view, from the fiscal reference (CF), its CFOP (CO), transaction type (TT),
// customer category (CC), vehicle situation (ST), state (ES) and tax code (CT).
const char* const kVisaoOperacao =
    "select TT.UTILIZA_PECAS, CF.CODIGO_TRIBUTACAO_ORI, TT.UTILIZA_VEICULOS, TT.UTILIZA_VEICULOS_NOVOS, "
    "TT.UTILIZA_VEICULOS_USADOS, TT.UTILIZA_OFICINA, TT.UTILIZA_DESPESAS, TT.UTILIZA_DESCLIVRE, "
    "CF.PCT_MARGEM_LUCRO_CFOP, CF.TIPO_TRANSACAO, CF.UF, CF.CATEGORIA, CF.CODIGO_TRIBUTACAO, CF.CODFISCAL_OPERACAO, "
    "CF.SITUACAO, CT.OPERACAO_FISCAL, ST.DES_SITUACAO, CO.DES_CODFISCAL_OPERACAO, CO.ALIQUOTA_ICMS, CO.ICMS_RETIDO, "
    "CO.ICMS_RETIDO_SUBST, CO.SOMA_ICMS_RETIDO, CO.ARREDONDA_ICMS, CO.CODIGO_ECF, CO.PAGA_COMISSAO, "
    "CO.ENVIA_GARANTIA, TT.DES_TIPO_TRANSACAO, TT.TIPO, TT.SUBTIPO_TRANSACAO, TT.ATUALIZA_DEMANDA, TT.VALORIZACAO, "
    "TT.CALCULA_PIS_COFINS, CC.DES_CATEGORIA_CLIENTE, CC.LINHA_RMP, CC.LINHA_RMP_VW, CC.CONHECIMENTO_FRETE, "
    "CC.OBJETIVO_VENDAS, CC.PERDESCONTO, CC.INDICA_CONTRATO, CC.VENDAS_REALIZADAS, CC.INDICA_SEGURADORA, "
    "CC.ISS_RETIDO, ES.NOME, TT.ARMAZENAGEM "
    "from FAT_REF_CODIGO_FISCAL CF "
    "inner join FAT_CODFISCAL_OPERACAO CO on CO.EMPRESA = CF.EMPRESA and CO.REVENDA = CF.REVENDA "
    "and CO.CODFISCAL_OPERACAO = CF.CODFISCAL_OPERACAO "
    "inner join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = CF.TIPO_TRANSACAO "
    "left join FAT_CATEGORIA_CLIENTE CC on CC.CATEGORIA = CF.CATEGORIA "
    "left join VEI_SITUACAO ST on ST.EMPRESA = CF.EMPRESA and ST.SITUACAO = CF.SITUACAO "
    "left join GER_ESTADO ES on ES.UF = CF.UF "
    "left join GER_CODIGO_TRIBUTACAO CT on CT.EMPRESA = CF.EMPRESA and CT.CODIGO_TRIBUTACAO = CF.CODIGO_TRIBUTACAO_ORI "
    "where CF.EMPRESA = :EMPRESA and CF.REVENDA = :REVENDA ";
// Visao appends this last, after the optional active filter, so the order by always closes the
// query. It uses the CO and CF aliases, which both views define. Rows sort by the CFOP description
// and then by the code, which orders codes that share a description.
const char* const kOrdemOperacao = "order by CO.DES_CODFISCAL_OPERACAO, CF.CODFISCAL_OPERACAO";

// The entry-operation view: entry transaction types with a situation, their tax code by CF.CODIGO_TRIBUTACAO.
const char* const kVisaoOperacaoEntrada =
    "select TT.UTILIZA_PECAS, TT.UTILIZA_VEICULOS, TT.UTILIZA_VEICULOS_NOVOS, TT.UTILIZA_VEICULOS_USADOS, "
    "TT.UTILIZA_OFICINA, TT.UTILIZA_DESPESAS, TT.UTILIZA_DESCLIVRE, CF.TIPO_TRANSACAO, CF.UF, CF.CATEGORIA, "
    "CF.CODIGO_TRIBUTACAO, CF.CODIGO_TRIBUTACAO_ORI, CF.CODFISCAL_OPERACAO, CF.SITUACAO, CT.OPERACAO_FISCAL, "
    "CO.DES_CODFISCAL_OPERACAO, TT.TIPO, TT.SUBTIPO_TRANSACAO, TT.CALCULA_PIS_COFINS, TT.DES_TIPO_TRANSACAO, "
    "TT.GERAR_FICHA_INDIVIDUAL, TT.ARMAZENAGEM "
    "from FAT_REF_CODIGO_FISCAL CF "
    "left join GER_CODIGO_TRIBUTACAO CT on CT.EMPRESA = CF.EMPRESA and CT.CODIGO_TRIBUTACAO = CF.CODIGO_TRIBUTACAO "
    "inner join FAT_CODFISCAL_OPERACAO CO on CO.EMPRESA = CF.EMPRESA and CO.REVENDA = CF.REVENDA "
    "and CO.CODFISCAL_OPERACAO = CF.CODFISCAL_OPERACAO "
    "inner join FAT_TIPO_TRANSACAO TT on TT.TIPO_TRANSACAO = CF.TIPO_TRANSACAO "
    "where CF.EMPRESA = :EMPRESA and CF.REVENDA = :REVENDA and CF.SITUACAO is not null and TT.TIPO = 'E' ";
// It starts with "and", so it can only follow a where clause, and both views end with one. Its
// trailing space keeps it apart from the order by. A null INATIVO_CONSULTAS counts as active, as
// does 'N'; any other value drops the transaction type. sdsTipoTransacaoA uses the same test on
// its own table.
const char* const kSoAtivasConsultas = "and (TT.INATIVO_CONSULTAS is null or TT.INATIVO_CONSULTAS = 'N') ";

// Builds the text of the four operation data sets from one of the two views. The result is the
// view's select and where clause, then the active-only filter when soAtivas is set, then the
// shared order. With kVisaoOperacaoEntrada and soAtivas true, the text ends "... and TT.TIPO = 'E'
// and (TT.INATIVO_CONSULTAS is null or TT.INATIVO_CONSULTAS = 'N') order by
// CO.DES_CODFISCAL_OPERACAO, CF.CODFISCAL_OPERACAO".
QString Visao(const char* visao, bool soAtivas) {
    // The pieces are joined with no added separator, so each constant supplies its own trailing
    // space. When soAtivas is false the empty QLatin1String adds nothing, and the view is followed
    // directly by the order.
    return QLatin1String(visao) + (soAtivas ? QLatin1String(kSoAtivasConsultas) : QLatin1String()) +
           QLatin1String(kOrdemOperacao);
}

// Builds the placeholder text for a data set whose real query the client supplies; only the table
// name changes between callers. Its one column is EMPRESA, so until the client's own text replaces
// it, the data set has only that field.
QString Marcador(const char* tabela) {
    // The table name goes into the text through arg rather than as a bound parameter, because SQL
    // parameters cannot stand for a table. For example, Marcador("FIN_TITULO") gives "select
    // EMPRESA from FIN_TITULO where EMPRESA = -1".
    return QStringLiteral("select EMPRESA from %1 where EMPRESA = -1").arg(QLatin1String(tabela));
}

// Builds the approval-policy select for one level and joins the position description from
// CAC_CARGO. The left join keeps a policy whose position has no row there, with DES_CARGO null.
// Company, dealer and cost centre stay bound parameters, but the level is written into the text.
// With 2 the text ends "and P.ALCADA = 2", so each of the three callers gets its own fixed query.
QString PoliticaAlcada(int alcada) {
    return QStringLiteral("select P.*, CG.DES_CARGO from FAT_POLITICA_ALCADAS P "
                          "left join CAC_CARGO CG on CG.EMPRESA = P.EMPRESA and CG.CARGO = P.CARGO "
                          "where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.CENTRO_CUSTO = :CENTRO_CUSTO "
                          "and P.ALCADA = %1")
        .arg(alcada);
}

} // namespace

// Returns the list of server data sets, built on the first call and shared by every later one.
// Each row gives a data set name, its text, the provider options and the update mode. The locals
// below hold the option sets, update modes and SQL tails that many rows repeat.
const QList<TServerDataSet>& TdmFaturamentoServer::DataSets() {
    // Option set for rows that allow command text from the client. The rows with an empty text
    // carry it, and so do several rows with a full select, such as sdsRegiao and the invoice
    // movement sets.
    const TProviderOptions texto = poAllowCommandText;
    // Adds poUseQuoteChar to the command-text option. Only sdsPagamentos, sdsCentralTelefonica,
    // sdsAux and sdsBux use it.
    const TProviderOptions textoAspas = poAllowCommandText | poUseQuoteChar;
    // With this mode, an update's where clause matches only key columns. For data sets listed in
    // Chaves(), the columns marked there therefore decide which row an update changes.
    const TUpdateMode chave = upWhereKeyOnly;
    // With this mode, an update's where clause matches on every column. Only sdsConsultaLoc uses
    // it, and that row has neither text nor options.
    const TUpdateMode todos = upWhereAll;
    // It starts with a space so it can follow a table name directly, and the pieces appended after
    // it start with " and" or " order by". For example, "select * from FIN_CAIXA" plus it gives
    // "select * from FIN_CAIXA where EMPRESA = :EMPRESA and REVENDA = :REVENDA". Its columns are
    // unqualified, and every use here selects from a single table; the joined selects write their
    // own filters with aliases instead.
    const QString porEmpresaRevenda = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA");
    // Tail of the four movement line sets: after the company and dealer filter, lines are grouped
    // by invoice number and ordered by ORDEM within each invoice. For example: "select * from
    // FAT_MOVIMENTO_ITEM where EMPRESA = :EMPRESA and REVENDA = :REVENDA order by
    // NUMERO_NOTA_FISCAL, ORDEM". ORDEM is also the column Chaves() adds to the header key for
    // these lines.
    const QString movimento = porEmpresaRevenda + QStringLiteral(" order by NUMERO_NOTA_FISCAL, ORDEM");
    // A function-local static is initialised only on the first call, so the locals above feed it
    // once and are ignored afterwards. Rows with identical text, such as sdsCondicaoPagto and
    // sdsRefCondicaoPagto, stay separate data sets under their own names. Parameter names differ
    // in case (:Vendedor beside :VENDEDOR). sdsCondicaoUmPagto names the company twice, :Empresa1
    // for the outer query and :Empresa2 for the subquery, so both must be given a value. Rows
    // written with three values set no update mode here.
    static const QList<TServerDataSet> table{
        // Sellers, their targets and regions, sales teams.
        {"sdsVendedor", "select * from FAT_VENDEDOR" + porEmpresaRevenda + " order by VENDEDOR", {}, chave},
        {"sdsVendedorA",
         "select * from FAT_VENDEDOR" + porEmpresaRevenda + " and VENDEDOR <> :Vendedor and ATIVO = 'S' order by VENDEDOR",
         {}, chave},
        {"sdsCadVendedor",
         "select FAT_VENDEDOR.*, case when ATIVO = 'N' then cast('S' as varchar(1)) else cast('N' as varchar(1)) end "
         "ATIVO_INVERTIDO from FAT_VENDEDOR" + porEmpresaRevenda + " order by VENDEDOR",
         {}, chave},
        {"sdsObjetivoVendedor",
         "select * from FAT_OBJETIVO_VENDEDOR" + porEmpresaRevenda + " and VENDEDOR = :VENDEDOR order by ANO_MES desc",
         {}, chave},
        {"sdsRegiaoVendedor",
         "select RV.*, R.DES_REGIAO from FAT_REGIAO_VENDEDOR RV left join FAT_REGIAO R on R.REGIAO = RV.REGIAO "
         "where RV.EMPRESA = :EMPRESA and RV.REVENDA = :REVENDA and RV.VENDEDOR = :VENDEDOR order by R.DES_REGIAO",
         {}, chave},
        {"sdsRegiao", "select * from FAT_REGIAO order by DES_REGIAO", texto},
        {"sdsTimeVenda", "select * from FAT_TIME_VENDA" + porEmpresaRevenda + " order by TIME_VENDA"},
        {"sdsConTimeVendas",
         "select V.VENDEDOR, V.USUARIO, V.NOME, D.NOME NOME_DEPARTAMENTO from FAT_VENDEDOR V "
         "left join GER_DEPARTAMENTO D on D.EMPRESA = V.EMPRESA and D.REVENDA = V.REVENDA "
         "and D.DEPARTAMENTO = V.DEPARTAMENTO "
         "where V.EMPRESA = :EMPRESA and V.REVENDA = :REVENDA and V.TIME_VENDA = :TimeVenda order by V.NOME"},
        // Payment conditions and their instalment days.
        {"sdsCondicaoPagto", "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA", texto, chave},
        {"sdsRefCondicaoPagto", "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA", texto, chave},
        {"sdsBuscaCondicao", "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA and CONDICAO = :CONDICAO",
         {}, chave},
        {"sdsCondicaoPgto", "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA and CONDICAO = :CONDICAO",
         {}, chave},
        {"sdsConCondicaoPagto", "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA", texto, chave},
        {"sdsConPagFinanciamento",
         "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :EMPRESA and TIPO_PAGTO = 'N' order by DES_CONDICAO",
         texto, chave},
        {"sdsCondicaoUmPagto",
         "select * from FAT_CONDICAO_PAGAMENTO where EMPRESA = :Empresa1 and CONDICAO not in (select CONDICAO from "
         "FAT_CONDICAO_DIAS where EMPRESA = :Empresa2 group by CONDICAO having count(*) > 1)"},
        {"sdsCondicaoDias",
         "select * from FAT_CONDICAO_DIAS where EMPRESA = :EMPRESA and CONDICAO = :CONDICAO order by QUANTIDADE_DIAS",
         {}, chave},
        {"sdsConNroPagamentos",
         "select * from FAT_CONDICAO_DIAS where EMPRESA = :EMPRESA and CONDICAO = :CONDICAO order by QUANTIDADE_DIAS"},
        {"sdsSomaQtdeDias",
         "select count(*) NROPARCELAS, sum(PERAMORTIZA) TOTAMOR from FAT_CONDICAO_DIAS where EMPRESA = :EMPRESA "
         "and CONDICAO = :CONDICAO"},
        // The bank's dealer is a parameter: the reference table names only the company.
        {"sdsBancosCondPag",
         "select RB.BANCO, B.DES_BANCO from FAT_REF_CONDICAO_BANCO RB left join FIN_BANCO B on B.EMPRESA = RB.EMPRESA "
         "and B.REVENDA = :REVENDA and B.BANCO = RB.BANCO where RB.EMPRESA = :EMPRESA and RB.CONDICAO = :CONDICAO "
         "order by RB.BANCO",
         {}, chave},
        {"sdsOperCondicoes", "select * from FAT_OPERACAO_CONDICAO" + porEmpresaRevenda + " and OPERACAO = :OPERACAO", {},
         chave},
        {"sdsOperCondicao",
         "select * from FAT_OPERACAO_CONDICAO" + porEmpresaRevenda +
             " and OPERACAO = :OPERACAO and CONDICAO = :CONDICAO and CONTADOR = :CONTADOR",
         {}, chave},
        {"sdsPagamentos",
         "select * from OFI_FORMA_PAGAMENTO" + porEmpresaRevenda + " and CONTATO = :CONTATO order by CONTADOR, NRO_DIAS",
         textoAspas, chave},
        // Customers and their sub-records.
        {"sdsDadosCliente", "select * from FAT_CLIENTE where CLIENTE = :CLIENTE", {}, chave},
        {"sdsIncluiCliente", "select * from FAT_CLIENTE where CLIENTE = :CLIENTE", {}, chave},
        {"sdsPessoaFisica", "select * from FAT_PESSOA_FISICA where CLIENTE = :CLIENTE", {}, chave},
        {"sdsPessoaJuridica", "select * from FAT_PESSOA_JURIDICA where CLIENTE = :CLIENTE", {}, chave},
        {"sdsClienteSocio", "select * from FAT_CLIENTE_SOCIO where CLIENTE = :CLIENTE and CLIENTE_SOCIO = :CLIENTE_SOCIO",
         {}, chave},
        {"sdsClienteReferencia",
         "select * from FAT_CLIENTE_REFERENCIA where CLIENTE = :CLIENTE and SEQUENCIA = :SEQUENCIA", {}, chave},
        {"sdsClienteBens", "select * from FAT_CLIENTE_BENS where CLIENTE = :CLIENTE and SEQUENCIA = :SEQUENCIA", {}, chave},
        {"sdsClienteHistorico",
         "select * from FAT_CLIENTE_HISTORICO where CLIENTE = :CLIENTE and DTA_REGISTRO = :DTA_REGISTRO and TIPO = :TIPO",
         {}, chave},
        {"sdsClienteBanco", "select * from FAT_CLIENTE_BANCO where CLIENTE = :CLIENTE and CONTA_CORRENTE = :Corrente", {},
         chave},
        {"sdsClienteVendedor", "select * from FAT_CLIENTE_VENDEDOR where CLIENTE = :CLIENTE", {}, chave},
        {"sdsFinanceira", "select * from FAT_FINANCEIRA order by CLIENTE", {}, chave},
        {"sdsConCliente", {}, texto},
        {"sdsConCliente2", {}, texto},
        {"sdsConClienteLivro", {}, texto},
        {"sdsConVeiculo", {}, texto},
        {"sdsCategoriaCliente", "select * from FAT_CATEGORIA_CLIENTE order by CATEGORIA", {}, chave},
        {"sdsGrupoCliente", "select * from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE > 0 order by GRUPO_CLIENTE"},
        {"sdsOrigemCadastro", "select * from FAT_ORIGEM_CADASTRO where ORIGEM_CADASTRO > 0", {}, chave},
        {"sdsProfissao", "select * from FAT_PROFISSAO where PROFISSAO > 0", {}, chave},
        {"sdsSegmento", "select * from FAT_SEGMENTO where SEGMENTO is not null order by SEGMENTO", {}, chave},
        {"sdsFonteFornecedora", "select * from FAT_FONTE order by FONTE", {}, chave},
        // Postal and municipality codes.
        {"sdsCEP", "select * from FAT_CEP where CEP = 0", texto, chave},
        {"sdsCEPCad", "select * from FAT_CEP where CEP = 0", texto, chave},
        {"sdsConUmCEP", "select * from FAT_CEP where CEP = :CEP", {}, chave},
        {"sdsConCEP", "select * from FAT_CEP order by cidade"},
        {"sdsCodMunic", "select * from fat_cod_municipio", {}, chave},
        // CFOP codes, transaction types and the fiscal reference tables.
        {"sdsCodFiscalOperacao",
         "select * from FAT_CODFISCAL_OPERACAO" + porEmpresaRevenda + " order by CODFISCAL_OPERACAO", {}, chave},
        {"sdsCFOPorUF",
         "select * from FAT_CFOP_UF" + porEmpresaRevenda + " and CODFISCAL_OPERACAO = :CFOP order by UF, CODFISCAL_OPERACAO",
         {}, chave},
        {"sdsTipoTransacao", "select * from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO is not null", {}, chave},
        {"sdsTipoTransacaoE", "select * from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO is not null", {}, chave},
        {"sdsTipoTransacaoA",
         "select * from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO is not null and (INATIVO_CONSULTAS is null or "
         "INATIVO_CONSULTAS = 'N')",
         {}, chave},
        {"sdsTipoSaida", "select * from FAT_TIPO_SAIDA order by TIPO_SAIDA", {}, chave},
        {"sdsViaTransporte", "select * from FAT_VIA_TRANSPORTE order by VIA_TRANSPORTE", {}, chave},
        {"sdsRefCodigoFiscal", "select * from FAT_REF_CODIGO_FISCAL" + porEmpresaRevenda + " order by TIPO_TRANSACAO",
         texto, chave},
        {"sdsRefTributacao", "select * from FAT_REF_CODIGO_TRIBUTACAO" + porEmpresaRevenda + " order by TIPO_TRANSACAO",
         {}, chave},
        {"sdsCodEnquadramentoIPI",
         "select * from FAT_ENQUADRAMENTO_IPI" + porEmpresaRevenda + " order by TIPO_TRANSACAO, CODIGO_TRIBUTACAO", {},
         chave},
        {"sdsRefCSTIPI", "select * from FAT_CST_IPI" + porEmpresaRevenda + " order by TIPO_TRANSACAO", texto, chave},
        {"sdsRefCFPS", "select * from FAT_REF_CFPS" + porEmpresaRevenda + " order by TIPO_TRANSACAO", texto, chave},
        {"sdsReferenciaCruzada",
         "select * from FAT_REFERENCIA_CRUZADA" + porEmpresaRevenda + " order by TIPO_TRANSACAO", {}, chave},
        {"sdsRefCruzadaPagto", "select * from FAT_REFCRUZADA_PAGTO" + porEmpresaRevenda, {}, chave},
        {"sdsReferenciaInterna", "select * from FAT_REFERENCIA_INTERNA" + porEmpresaRevenda, {}, chave},
        {"sdsRefTransacaoOrigem",
         "select EMPRESA, REVENDA, TIPO_TRANSACAO_ORIGEM, ORIGEM from FAT_REF_TRANSACAO_ORIGEM" + porEmpresaRevenda, {},
         chave},
        {"sdsMapaTransferencia",
         "select * from FAT_MAPA_TIPO_TRANSACAO" + porEmpresaRevenda +
             " order by EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM",
         {}, chave},
        {"sdsCodigoContabil", "select * from FAT_CODIGO_CONTABIL" + porEmpresaRevenda + " order by CODIGO_CONTABIL", {},
         chave},
        {"sdsOperacao", Visao(kVisaoOperacao, false)},
        {"sdsOperacaoa", Visao(kVisaoOperacao, true)},
        {"sdsOperacaoEV", Visao(kVisaoOperacaoEntrada, false)},
        {"sdsOperacaoEVa", Visao(kVisaoOperacaoEntrada, true)},
        // Other dealership tables.
        {"sdsSituacao", "select * from VEI_SITUACAO where EMPRESA = :EMPRESA order by SITUACAO", {}, chave},
        {"sdsCategoriaOS", "select * from OFI_CATEGORIA_OS" + porEmpresaRevenda + " order by CATEGORIA_OS", {}, chave},
        {"sdsBanco", "select * from FIN_BANCO" + porEmpresaRevenda + " order by BANCO", {}, chave},
        {"sdsCaixa", "select * from FIN_CAIXA" + porEmpresaRevenda, {}, chave},
        {"sdsTolerancia", "select * from FAT_TOLERANCIA" + porEmpresaRevenda, {}, chave},
        {"sdsNroLivros", "select * from FAT_NUMERACAO_LIVROS" + porEmpresaRevenda, {}, chave},
        {"sdsCamposNF", "select * from FAT_CAMPOS_NF order by DES_CAMPO", texto, chave},
        // Invoice movement. The header has no line order: it is ordered by its number.
        {"sdsMovtoNotaCapa", "select * from FAT_MOVIMENTO_CAPA" + porEmpresaRevenda + " order by NUMERO_NOTA_FISCAL",
         texto, chave},
        {"sdsMovtoNotaItem", "select * from FAT_MOVIMENTO_ITEM" + movimento, texto, chave},
        {"sdsMovtoNotaServico", "select * from FAT_MOVIMENTO_SERVICO" + movimento, texto, chave},
        {"sdsMovtoNotaDLivre", "select * from FAT_MOVIMENTO_DESC_LIVRE" + movimento, texto, chave},
        {"sdsMovtoNotaVeiculo",
         "select cast(0 as integer) ARRENDATARIO, FAT_MOVIMENTO_VEICULO.* from FAT_MOVIMENTO_VEICULO" + movimento, texto,
         chave},
        {"sdsMovtoCapa", Marcador("FAT_MOVIMENTO_CAPA"), texto},
        {"sdsMovtoCapaaux", Marcador("FAT_MOVIMENTO_CAPA"), texto},
        {"sdsMovtoNotaCapaRel", Marcador("FAT_MOVIMENTO_CAPA"), texto},
        {"sdsMovFiscal", {}, texto},
        {"sdsItemNotaFiscal", {}, texto},
        {"sdsServicoNotaFiscal", {}, texto},
        {"sdsVeiculoNotaFiscal", {}, texto},
        {"sdsItemEstoque", {}, texto},
        {"sdsQtdeTerceiros", {}, texto},
        {"sdsQtdePertenceTerc", {}, texto},
        {"sdsCentralTelefonica", {}, textoAspas},
        {"sdsDuplicata", Marcador("FIN_TITULO"), texto, chave},
        {"sdsContatosFC", Marcador("FAT_FRENTE_CAIXA"), texto},
        {"sdsContatosFCX", Marcador("FAT_FRENTE_CAIXA"), texto},
        {"sdsFrenteCaixa", "select * from FAT_FRENTE_CAIXA" + porEmpresaRevenda + " and CONTATO = :CONTATO"},
        {"sdsLivroAux", Marcador("GER_EMPRESA"), texto},
        {"sdsCon", Marcador("GER_EMPRESA"), texto},
        // Workshop requests, parts and services of a work order.
        {"sdsConSolicitacoes",
         "select * from OFI_SOLICITACAO" + porEmpresaRevenda + " and CONTATO = :CONTATO and SITUACAO <> 8 "
             "order by NRO_SOLICITACAO"},
        {"sdsConPecaOS",
         "select P.*, I.ITEM_ESTOQUE_PUB, I.DES_ITEM_ESTOQUE, T.TIPO_SERVICO_OS, "
         "P.QUANTIDADE * P.VAL_UNITARIO - coalesce(P.VAL_DESCONTO, 0) VAL_TOTAL from OFI_PECA_OS P "
         "left join PEC_ITEM_ESTOQUE I on I.EMPRESA = P.EMPRESA and I.ITEM_ESTOQUE = P.ITEM_ESTOQUE "
         "left join OFI_TIPO_SERVICO T on T.EMPRESA = P.EMPRESA and T.REVENDA = P.REVENDA "
         "and T.TIPO_SERVICO = P.TIPO_SERVICO "
         "where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and P.NRO_OS = :NRO_OS"},
        {"sdsConServicoOS",
         "select S.*, SV.ACRESCIMO_DESCONTO, SV.MODELO_SERVICO, SV.MAODEOBRA, SV.DETALHAMENTO_ENGENHARIA, "
         "SV.ADICIONAL_SERVICO, SV.CODIGO_TRIBUTACAO COD_TRIBUT, M.DES_RESUMIDA, T.TIPO_SERVICO_OS, "
         "S.QUANTIDADE * S.VAL_SERVICO - coalesce(S.VAL_DESCONTO, 0) VAL_TOTAL from OFI_SERVICO_OS S "
         "left join OFI_SERVICO SV on SV.EMPRESA = S.EMPRESA and SV.SERVICO = S.SERVICO "
         "left join OFI_MAODEOBRA M on M.EMPRESA = SV.EMPRESA and M.MAODEOBRA = SV.MAODEOBRA "
         "left join OFI_TIPO_SERVICO T on T.EMPRESA = S.EMPRESA and T.REVENDA = S.REVENDA "
         "and T.TIPO_SERVICO = S.TIPO_SERVICO "
         "where S.EMPRESA = :EMPRESA and S.REVENDA = :REVENDA and S.NRO_OS = :NRO_OS"},
        // Agreements and approval levels.
        {"sdsTipoConvenio",
         "select * from FAT_TIPO_CONVENIO" + porEmpresaRevenda + " and TIPO_CONVENIO > 0 order by TIPO_CONVENIO", {},
         chave},
        {"sdsConvenio", "select * from FAT_CONVENIO" + porEmpresaRevenda + " and CONVENIO > 0 order by CONVENIO", {},
         chave},
        {"sdsConveniados",
         "select CC.EMPRESA, CC.REVENDA, CC.CONVENIO, CC.CLIENTE, C.NOME, "
         "coalesce(PF.CPF, 0) + coalesce(cast(PJ.CGC as numeric(14)), 0) CNPJ from FAT_CONVENIO_CONVENIADOS CC "
         "left join FAT_CLIENTE C on C.CLIENTE = CC.CLIENTE "
         "left join FAT_PESSOA_FISICA PF on PF.CLIENTE = CC.CLIENTE "
         "left join FAT_PESSOA_JURIDICA PJ on PJ.CLIENTE = CC.CLIENTE "
         "where CC.EMPRESA = :EMPRESA and CC.REVENDA = :REVENDA and CC.CONVENIO = :CONVENIO",
         {}, chave},
        {"sdsAlcadas", "select * from FAT_ALCADAS" + porEmpresaRevenda, {}, chave},
        {"sdsPolAlcada1", PoliticaAlcada(1), {}, chave},
        {"sdsPolAlcada2", PoliticaAlcada(2), {}, chave},
        {"sdsPolAlcada3", PoliticaAlcada(3), {}, chave},
        // Expense processes and their allocations.
        {"sdsDespesaRateio",
         "select * from FAT_PROCESSO_DESPESA_RATEIO" + porEmpresaRevenda + " and NRO_PROCESSO = :NRO_PROCESSO "
             "order by SEQUENCIA",
         {}, chave},
        {"sdsProcessoDespesaPagto",
         "select * from FAT_PROCESSO_DESPESA_PAGTO" + porEmpresaRevenda + " and NRO_PROCESSO = :NRO_PROCESSO", texto,
         chave},
        {"sdsRateioDespesa", "select * from FAT_RATEIO_DESPESA where EMPRESA = 0 and REVENDA = 0 and CONTATO = 0", texto,
         chave},
        {"sdsRateioDespesaGerencial",
         "select * from FAT_RATEIO_DESPESA_GER where EMPRESA = 0 and REVENDA = 0 and CONTATO = 0", texto, chave},
        // Fiscal programme, NF-e download authorisations, NFS-e cancellation reasons.
        {"sdsPAFECF", "select * from GER_DADOS_PAF_ECF", {}, chave},
        {"sdsAutorizaDownloadNfe", "select * from GER_NFE_AUTXML order by EMPRESA, REVENDA, CLIENTE", {}, chave},
        {"sdsMotivoCanNFSe", "select * from GER_MOTIVO_CAN_NFSE order by CODIGO", texto},
        // Work data sets.
        {"sdsAux", {}, textoAspas},
        {"sdsBux", {}, textoAspas},
        {"sdsAuxB", {}, texto},
        {"sdsAuxC", {}, texto},
        {"sdsConsultaLoc", {}, {}, todos, false},
    };
    // The list is static, so the returned reference stays valid for the rest of the program. Some
    // rows derive columns in SQL. In sdsConPecaOS, VAL_TOTAL is QUANTIDADE * VAL_UNITARIO -
    // coalesce(VAL_DESCONTO, 0), so 2 parts at 50 with a null discount give 100. In
    // sdsConveniados, CNPJ is the sum of the CPF and the CGC cast to numeric(14), each coalesced
    // to 0, so a customer with a null CPF and CGC 123 gets 123. sdsMovtoNotaVeiculo adds
    // ARRENDATARIO as a constant 0.
    return table;
}

// Returns the update keys, built on the first call. Each entry pairs a group of data set names,
// spelled as in DataSets(), with the key columns they share and a flag. Two entries also carry a
// third list naming columns that the select computes or joins rather than reads from the updated
// table: ATIVO_INVERTIDO and DES_REGIAO. A false flag marks the key without looking the field up
// first, as the note above those two rows says.
const QList<TdmFaturamentoServer::TChaveDataSets>& TdmFaturamentoServer::Chaves() {
    // Shared prefix of the company-and-dealer keys, with these two columns first as in the where
    // clauses. For example, er + QStringList{"BANCO"} gives EMPRESA, REVENDA, BANCO. sdsTolerancia
    // and sdsNroLivros use it alone as their whole key.
    const QStringList er{"EMPRESA", "REVENDA"};
    // The six columns that identify an invoice header in sdsMovtoNotaCapa. The four line sets
    // append ORDEM, giving a seven-column key, and ORDEM is also the column that orders those
    // lines in DataSets().
    const QStringList nota{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"};
    // Static, so every call returns this same list. Listing several names in one entry gives them
    // one key. Most groups are data sets over the same table, such as the four payment-condition
    // sets, while sdsAlcadas shares the agreement members' key as its note explains. sdsCodMunic
    // writes its key in lowercase, matching its select.
    static const QList<TChaveDataSets> table{
        {{"sdsVendedor", "sdsVendedorA"}, {er + QStringList{"VENDEDOR"}, true}},
        {{"sdsCadVendedor"}, {er + QStringList{"VENDEDOR"}, true, {"ATIVO_INVERTIDO"}}},
        {{"sdsObjetivoVendedor"}, {er + QStringList{"VENDEDOR", "ANO_MES"}, true}},
        {{"sdsRegiaoVendedor"}, {er + QStringList{"VENDEDOR", "REGIAO"}, true, {"DES_REGIAO"}}},
        {{"sdsCondicaoPagto", "sdsRefCondicaoPagto", "sdsBuscaCondicao", "sdsCondicaoPgto"},
         {{"EMPRESA", "CONDICAO"}, true}},
        {{"sdsCondicaoDias"}, {{"EMPRESA", "CONDICAO", "QUANTIDADE_DIAS"}, true}},
        {{"sdsOperCondicoes", "sdsOperCondicao"}, {er + QStringList{"OPERACAO", "CONDICAO", "CONTADOR"}, true}},
        {{"sdsPagamentos"}, {er + QStringList{"CONTATO", "CONTADOR", "CONDICAO", "NRO_DIAS"}, true}},
        {{"sdsDadosCliente", "sdsIncluiCliente", "sdsPessoaFisica", "sdsPessoaJuridica"}, {{"CLIENTE"}, true}},
        {{"sdsClienteSocio"}, {{"CLIENTE", "CLIENTE_SOCIO"}, true}},
        {{"sdsClienteReferencia", "sdsClienteBens"}, {{"CLIENTE", "SEQUENCIA"}, true}},
        {{"sdsClienteHistorico"}, {{"CLIENTE", "DTA_REGISTRO", "TIPO"}, true}},
        {{"sdsClienteBanco"}, {{"CLIENTE", "CONTA_CORRENTE"}, true}},
        {{"sdsCategoriaCliente"}, {{"CATEGORIA"}, true}},
        // These two are marked without looking for the field first.
        {{"sdsOrigemCadastro"}, {{"ORIGEM_CADASTRO"}, false}},
        {{"sdsProfissao"}, {{"PROFISSAO"}, false}},
        {{"sdsSegmento"}, {{"SEGMENTO"}, true}},
        {{"sdsFonteFornecedora"}, {{"FONTE"}, true}},
        {{"sdsCEP", "sdsCEPCad", "sdsConUmCEP"}, {{"CEP"}, true}},
        {{"sdsCodMunic"}, {{"cod_municipio"}, true}},
        {{"sdsCodFiscalOperacao"}, {er + QStringList{"CODFISCAL_OPERACAO"}, true}},
        {{"sdsCFOPorUF"}, {er + QStringList{"CODFISCAL_OPERACAO", "UF"}, true}},
        // The active types are maintained too (their changes are logged): they are found by the same key.
        {{"sdsTipoTransacao", "sdsTipoTransacaoE", "sdsTipoTransacaoA"}, {{"TIPO_TRANSACAO"}, true}},
        {{"sdsTipoSaida"}, {{"TIPO_SAIDA"}, true}},
        {{"sdsViaTransporte"}, {{"VIA_TRANSPORTE"}, true}},
        {{"sdsRefCodigoFiscal"},
         {er + QStringList{"TIPO_TRANSACAO", "CATEGORIA", "UF", "CODIGO_TRIBUTACAO_ORI"}, true}},
        {{"sdsRefTributacao", "sdsCodEnquadramentoIPI"}, {er + QStringList{"TIPO_TRANSACAO", "CODIGO_TRIBUTACAO"}, true}},
        {{"sdsRefCSTIPI"},
         {er + QStringList{"TIPO_TRANSACAO", "CODFISCAL_OPERACAO", "PESSOA_FISICA_JURIDICA", "COM_SEM_BASE_IPI",
                           "COM_SEM_VALOR_IPI", "POSICAO_FISCAL1", "POSICAO_FISCAL2"},
          true}},
        {{"sdsRefCFPS"},
         {er + QStringList{"TIPO_TRANSACAO", "UF", "DENTRO_FORA_MUNICIPIO", "COM_SEM_SERVICOS", "SERVICO"}, true}},
        {{"sdsReferenciaCruzada"}, {er + QStringList{"TIPO_TRANSACAO"}, true}},
        {{"sdsRefCruzadaPagto"}, {er + QStringList{"TIPO_TRANSACAO", "CONDICAO"}, true}},
        {{"sdsReferenciaInterna"}, {er + QStringList{"CATEGORIA_OS"}, true}},
        {{"sdsRefTransacaoOrigem"}, {er + QStringList{"ORIGEM", "TIPO_TRANSACAO_ORIGEM"}, true}},
        {{"sdsMapaTransferencia"}, {er + QStringList{"REVENDA_ORIGEM", "TIPO_TRANSACAO_ORIGEM"}, true}},
        {{"sdsCodigoContabil"}, {er + QStringList{"CODIGO_CONTABIL"}, true}},
        {{"sdsSituacao"}, {{"EMPRESA", "SITUACAO"}, true}},
        {{"sdsCategoriaOS"}, {er + QStringList{"CATEGORIA_OS"}, true}},
        {{"sdsBanco"}, {er + QStringList{"BANCO"}, true}},
        {{"sdsCaixa"}, {er + QStringList{"CAIXA"}, true}},
        {{"sdsTolerancia", "sdsNroLivros"}, {er, true}},
        {{"sdsMovtoNotaCapa"}, {nota, true}},
        {{"sdsMovtoNotaItem", "sdsMovtoNotaServico", "sdsMovtoNotaDLivre", "sdsMovtoNotaVeiculo"},
         {nota + QStringList{"ORDEM"}, true}},
        {{"sdsDuplicata"}, {er + QStringList{"TITULO", "DUPLICATA", "CLIENTE", "TIPO"}, true}},
        {{"sdsTipoConvenio"}, {er + QStringList{"TIPO_CONVENIO"}, true}},
        {{"sdsConvenio"}, {er + QStringList{"CONVENIO"}, true}},
        // The approval limits use the members' handler: their table has no agreement or customer.
        {{"sdsConveniados", "sdsAlcadas"}, {er + QStringList{"CONVENIO", "CLIENTE"}, true}},
        {{"sdsPolAlcada1", "sdsPolAlcada2", "sdsPolAlcada3"},
         {er + QStringList{"CENTRO_CUSTO", "ALCADA", "CARGO"}, true}},
        {{"sdsDespesaRateio"}, {er + QStringList{"NRO_PROCESSO", "CENTRO_CUSTO", "SEQUENCIA"}, true}},
        {{"sdsProcessoDespesaPagto"}, {er + QStringList{"NRO_PROCESSO", "TIPO_TRANSACAO", "CONDICAO", "NRO_DIAS"}, true}},
        {{"sdsRateioDespesa"}, {er + QStringList{"CONTATO", "CENTRO_CUSTO", "SEQUENCIA"}, true}},
        {{"sdsRateioDespesaGerencial"}, {er + QStringList{"CONTATO", "SEQUENCIA"}, true}},
        {{"sdsPAFECF"}, {{"LAUDO_MD5", "UF"}, true}},
        {{"sdsAutorizaDownloadNfe"}, {er + QStringList{"CLIENTE"}, true}},
    };
    // The list is static, so this reference stays valid after the call returns and points at the
    // same entries on every call.
    return table;
}

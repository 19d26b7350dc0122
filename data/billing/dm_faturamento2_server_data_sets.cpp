// The SQL data sets of the billing-parameters server module and the update keys the frame marks after each open.
// A data set is one row: its name (the provider is "dsp" + the rest of it), its text in the Oracle dialect (empty
// for the texts the client sends), the provider's options and update mode, and whether it has a provider at all.
#include "data/billing/dm_faturamento2_server.h"

using namespace dal;

namespace {

// The shared tail of the additional-data and packaging texts: the four keys, as mixed-case
// parameters.
const char* const kDadoAdicional =
    "where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = :Contato and ORIGEM = :Origem";

// The invoice's additional data with its standard remark and its carrier's name.
QString ObservacaoNota(bool comOrigem) {
    // Both joins are outer, so an invoice without a standard remark or a carrier still gives its
    // row, with OBSERVACAO or NOME_TRANSPORTADOR null. The carrier is looked up by CLIENTE alone,
    // in any company. With comOrigem false the ORIGEM filter is dropped, and every origin of the
    // contact comes back.
    return QStringLiteral(
               "select FDA.EMPRESA, FDA.REVENDA, FDA.CONTATO, FDA.ORIGEM, FDA.OBSERVACAO_CAPA_NOTA, "
               "FDA.OBSERVACAO_ALTERADA, GOP.OBSERVACAO, FDA.TRANSPORTADOR, FDA.FRETE_POR_CONTA, "
               "CLI.NOME as NOME_TRANSPORTADOR, FDA.OBSERVACAO_DANFE "
               "from FAT_DADO_ADICIONAL FDA "
               "left outer join GER_OBSERVACAO_PADRAO GOP on GOP.EMPRESA = FDA.EMPRESA and GOP.REVENDA = FDA.REVENDA "
               "and GOP.OBSERVACAO_PADRAO = FDA.OBSERVACAO_PADRAO "
               "left outer join FAT_CLIENTE CLI on CLI.CLIENTE = FDA.TRANSPORTADOR "
               "where FDA.EMPRESA = :Empresa and FDA.REVENDA = :Revenda and FDA.CONTATO = :Contato") +
           (comOrigem ? QStringLiteral(" and FDA.ORIGEM = :Origem") : QString());
}

// The columns every commission value query gives, in order.
const char* const kColunasComissao[] = {
    "VAL_CUSTO",  "VAL_CUSTO_REPOSICAO",  "VAL_TOTAL", "VAL_DEVERIA", "VAL_COMPRA", "VAL_FRETE",
    "VAL_SEGURO", "VAL_DESCONTO",         "VAL_ICMS",  "VAL_PIS",     "VAL_COFINS", "VAL_ENCARGOS_FINANCEIROS",
    "COMISSAO",   "VAL_DESCONTO_FRANQUIA"};

// A commission value query: one expression per column of kColunasComissao ("0" for the values the item does
// not have), then the rest of the statement.
QString ValoresComissao(const QStringList& expressoes, const QString& resto) {
    // Pairs each expression with the column at the same position, so every caller passes fourteen
    // expressions in kColunasComissao's order; each caller in this file does.
    QStringList colunas;
    for (int i = 0; i < expressoes.size(); ++i)
        colunas << expressoes[i] + QStringLiteral(" as ") + QLatin1String(kColunasComissao[i]);
    // {"V.VAL_CUSTO", "0", …} gives "select V.VAL_CUSTO as VAL_CUSTO, 0 as VAL_CUSTO_REPOSICAO,
    // …", followed by " from " and the rest.
    return QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from ") + resto;
}

// The invoice-line value query of an item table: the header's filter and the line's order.
QString ValoresComissaoNota(const QString& tabela, const QString& alias, const QStringList& expressoes,
                            const QString& juncoes = {}) {
    // Extra joins come after the item's join, so they may use its alias. The arg call binds to the
    // where literal alone, so only its %1 is replaced: alias "I" gives I.ORDEM = :Ordem. The four
    // parameters are the ones CalculoDaComissao binds.
    return ValoresComissao(expressoes, QStringLiteral("FAT_MOVIMENTO_CAPA C") +
                                           TdmFaturamento2Server::JuncaoNota(tabela, alias, "C") + juncoes +
                                           QStringLiteral(" where C.EMPRESA = :Empresa and C.REVENDA = :Revenda "
                                                          "and C.FATOPERACAO = :Operacao and %1.ORDEM = :Ordem")
                                               .arg(alias));
}

// The commission of a vehicle: its cost lines whose formula line counts "+" or "-" for the commission.
const char* const kComissaoVeiculo =
    "(select sum(case when FL.COMISSAO = '+' then VC.VAL_PRESENTE when FL.COMISSAO = '-' then 0 - VC.VAL_PRESENTE "
    "else 0 end) from VEI_VEICULO_CUSTEIO VC inner join VEI_FORMULA_LINHA FL on FL.EMPRESA = VC.EMPRESA "
    "and FL.FORMULA = VC.FORMULA and FL.LINHA_FORMULA = VC.LINHA_FORMULA "
    "where VC.EMPRESA = E.EMPRESA and VC.VEICULO = E.VEICULO)";

// Vehicle line: there is no replacement cost, and the expected value adds the optionals. The
// purchase value is the vehicle's entry invoice line less its discount. In the commission subquery
// a cost line counts its present value with '+', subtracts it with '-' and adds 0 otherwise: lines
// of 500 '+', 120 '-' and 80 with neither give 380.
QString ValoresComissaoV() {
    // The entry invoice is a left join on the vehicle's _NFENTRADA columns, so a vehicle without
    // one still gives its row, with a null purchase value.
    return ValoresComissaoNota(
        "FAT_MOVIMENTO_VEICULO", "V",
        {"V.VAL_CUSTO", "0", "V.VAL_TOTAL", "COALESCE(V.VAL_DEVERIA,0) + COALESCE(V.VAL_OPCIONAIS,0)",
         "A.VAL_TOTAL - COALESCE(A.VAL_DESCONTO,0)", "V.VAL_FRETE", "V.VAL_SEGURO", "V.VAL_DESCONTO", "V.VAL_ICMS",
         "V.VAL_PIS", "V.VAL_COFINS", "V.VAL_ENCARGOS_FINANCEIROS", kComissaoVeiculo, "0"},
        " inner join VEI_VEICULO E on E.EMPRESA = V.EMPRESA and E.VEICULO = V.VEICULO"
        " left outer join FAT_MOVIMENTO_VEICULO A on A.EMPRESA = E.EMPRESA_NFENTRADA"
        " and A.REVENDA = E.REVENDA_NFENTRADA and A.NUMERO_NOTA_FISCAL = E.NUMERO_NOTA_NFENTRADA"
        " and A.SERIE_NOTA_FISCAL = E.SERIE_NOTA_NFENTRADA and A.TIPO_TRANSACAO = E.TIPO_TRANSACAO_NFENTRADA"
        " and A.CONTADOR = E.CONTADOR_NFENTRADA");
}

// Part line: the cost is the average cost, the total is the item's real total, and there is
// neither a purchase value nor a commission.
QString ValoresComissaoP() {
    return ValoresComissaoNota("FAT_MOVIMENTO_ITEM", "I",
                               {"I.VAL_CUSTO_MEDIO", "I.VAL_CUSTO_REPOSICAO", "I.VAL_TOTAL_REAL_ITEM", "I.VAL_DEVERIA",
                                "0", "I.VAL_FRETE", "I.VAL_SEGURO", "I.VAL_DESCONTO", "I.VAL_ICMS", "I.VAL_PIS",
                                "I.VAL_COFINS", "I.VAL_ENCARGOS_FINANCEIROS", "0", "I.VAL_DESCONTO_FRANQUIA"});
}

// The financial charges of a free-description line are the header's, prorated by the line's share of the total
// (in floating point: a scaled division would cut the share to four decimals).
QString ValoresComissaoL() {
    // A free-description line has one amount, its item total, which stands for cost, replacement
    // cost, total and expected value alike.
    const QString total = QStringLiteral("L.VAL_TOTAL_NOTA_ITEM");
    // The cast keeps the share fractional: an item of 250 on an invoice of 1000 with 40 of charges
    // gives 250 / 1000 * 40 = 10. Charges of 0 or null give 0 without dividing, and a null invoice
    // total divides by 1.
    return ValoresComissaoNota(
        "FAT_MOVIMENTO_DESC_LIVRE", "L",
        {total, total, total, total, "0", "L.VAL_FRETE", "L.VAL_SEGURO", "L.VAL_DESCONTO", "L.VAL_ICMS", "L.VAL_PIS",
         "L.VAL_COFINS",
         "case when COALESCE(C.VAL_ENCARGOS_FINANCEIROS,0) = 0 then 0 else "
         "CAST(COALESCE(L.VAL_TOTAL_NOTA_ITEM,0) AS DOUBLE PRECISION) / COALESCE(C.TOT_NOTA_FISCAL,1) * "
         "COALESCE(C.VAL_ENCARGOS_FINANCEIROS,1) end",
         "0", "0"});
}

// Service line: the total and expected value, with discount, taxes and franchise discount; no
// cost, purchase value, freight, insurance, charges or commission.
QString ValoresComissaoM() {
    return ValoresComissaoNota("FAT_MOVIMENTO_SERVICO", "S",
                               {"0", "0", "S.VAL_REAL_TOTAL", "S.VAL_DEVERIA", "0", "0", "0", "S.VAL_DESCONTO",
                                "S.VAL_ICMS", "S.VAL_PIS", "S.VAL_COFINS", "0", "0", "S.VAL_DESCONTO_FRANQUIA"});
}

// Work-order values come from its services rather than from an invoice, so there is no invoice
// join. The total is the unit value times the quantity.
QString ValoresComissaoHonda() {
    // The three parameters are the ones CalculoDaComissaoHonda binds.
    return ValoresComissao({"0", "0", "S.VAL_SERVICO * S.QUANTIDADE", "0", "0", "0", "0", "S.VAL_DESCONTO", "0", "0",
                            "0", "0", "0", "S.VAL_DESCONTO_FRANQUIA"},
                           "OFI_ORDEM_SERVICO OS inner join OFI_SERVICO_OS S on S.EMPRESA = OS.EMPRESA "
                           "and S.REVENDA = OS.REVENDA and S.NRO_OS = OS.NRO_OS "
                           "where OS.EMPRESA = :Empresa and OS.REVENDA = :Revenda and OS.NRO_OS = :NroOS");
}

} // namespace

QString TdmFaturamento2Server::JuncaoNota(const QString& tabela, const QString& alias, const QString& capa) {
    QStringList iguais;
    // Every %2 of the pattern is replaced, so the column name appears on both sides of the
    // equality.
    for (const char* c :
         {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"})
        iguais << QStringLiteral("%1.%2 = %3.%2").arg(alias, QLatin1String(c), capa);
    // The leading blank lets the result be appended straight after a table alias.
    return QStringLiteral(" inner join %1 %2 on ").arg(tabela, alias) + iguais.join(QStringLiteral(" and "));
}

// The locals below are built on every call, but only the first call uses them. The table is
// static, so its initialiser runs once, and every later call returns the same list.
const QList<TServerDataSet>& TdmFaturamento2Server::DataSets() {
    // The command-text option lets the client send its own statement; rows without it keep their
    // own text.
    const TProviderOptions texto = poAllowCommandText;
    const TProviderOptions textoAspas = poAllowCommandText | poUseQuoteChar;
    const TUpdateMode chave = upWhereKeyOnly;
    const TUpdateMode todos = upWhereAll;
    // The three where clauses differ only in the spelling of the parameter names, and each text
    // keeps the spelling of the clause it uses.
    const QString er = QStringLiteral(" where EMPRESA = :EMPRESA and REVENDA = :REVENDA");
    const QString erMisto = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda");
    // Lower-case :revenda with a mixed-case :Empresa; the three texts built on it keep that
    // spelling.
    const QString erMinusculo = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :revenda");
    // The lines of one formula at a dealer, with the Empresa, Revenda and Formula names that
    // CalculaComissao binds on the text of sdsCalcComisVendasLoc.
    const QString formula = erMisto + QStringLiteral(" and FORMULA = :Formula");
    // One printer's detail for one reduction date.
    const QString reducao = er + QStringLiteral(" and IMPRESSORA = :IMPRESSORA and DTA_REDUCAO = :DTA_REDUCAO");
    // One text serves three data sets of mandatory fields; each is opened with its own TABELA.
    const QString camposObr = QStringLiteral("select * from FAT_CAMPOS_OBRIGATORIOS where TABELA = :TABELA");
    // Each row gives the name, the text, the provider options and the update mode; only the work
    // data sets add false, for no provider. Every row with an empty text and a provider carries
    // the command-text option. Rows whose text compares every key with -1 or '' open on the
    // table's columns and only on rows holding those values. The texts of the commission value
    // rows and of sdsCalcComisVendasLoc are also copied by the commission methods into data sets
    // of their own.
    static const QList<TServerDataSet> table{
        // Invoice additional data, payment forms, sellers.
        {"sdsDadoAdicional", "select * from FAT_DADO_ADICIONAL " + QLatin1String(kDadoAdicional), {}, chave},
        {"sdsDadoAdicionalEmbalagem",
         "select * from FAT_DADOS_ADIC_EMBALAGEM " + QLatin1String(kDadoAdicional),
         {},
         chave},
        {"sdsObservacaoNota", ObservacaoNota(true), {}, chave},
        {"sdsObservacaoNota2", ObservacaoNota(false), {}, chave},
        {"sdsFormaPagto",
         "select * from OFI_FORMA_PAGAMENTO where EMPRESA = -1 and REVENDA = -1 and CONTATO = -1 and CONTADOR = -1 "
         "and CONDICAO = -1 and NRO_DIAS = -1",
         {},
         chave},
        {"sdsFormaPagtoOS",
         "select * from OFI_FORMA_PAGAMENTO_OS where EMPRESA = -1 and REVENDA = -1 and NRO_OS = -1 and "
         "TIPO_SERVICO_OS = '' and CONDICAO = -1 and NRO_DIAS = -1 and ORIGEM = ''",
         {},
         chave},
        {"sdsVendedores", "select * from FAT_VENDEDOR" + erMisto, {}, chave},
        {"sdsConVendedores", "select * from FAT_VENDEDOR where EMPRESA > 0", {}, chave},
        {"sdsVendedorNota",
         "select FV.VENDEDOR, FV.NOME, FNV.TIPO_VENDEDOR from FAT_VENDEDOR FV, FAT_NOTAS_VENDEDOR FNV "
         "where FNV.EMPRESA = :EMPRESA and FNV.REVENDA = :REVENDA and FNV.NUMERO_NOTA_FISCAL = :NOTA "
         "and FNV.SERIE_NOTA_FISCAL = :SERIE and FNV.TIPO_TRANSACAO = :TRANSACAO and FNV.CONTADOR = :CONTADOR "
         "and FV.EMPRESA = FNV.EMPRESA and FV.REVENDA = FNV.REVENDA and FV.VENDEDOR = FNV.VENDEDOR",
         {},
         todos},
        // The maintained table comes first: it is the one the provider writes.
        {"sdsVenRegTipoFrota",
         "select FRVTF.*, OTF.DESCRICAO from FAT_REG_VEN_TIPO_FROTA FRVTF, OFI_TIPO_FROTA OTF "
         "where OTF.EMPRESA = FRVTF.EMPRESA and OTF.REVENDA = FRVTF.REVENDA and OTF.TIPO_FROTA = FRVTF.TIPO_FROTA "
         "and FRVTF.EMPRESA = :EMPRESA and FRVTF.REVENDA = :REVENDA and FRVTF.VENDEDOR = :VENDEDOR "
         "and FRVTF.REGIAO = :REGIAO",
         texto, chave},
        {"sdsTipoFrotaDisp",
         "select TIPO_FROTA, DESCRICAO from OFI_TIPO_FROTA where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
         "and TIPO_FROTA not in (select TIPO_FROTA from FAT_REG_VEN_TIPO_FROTA where EMPRESA = :EMPRESA "
         "and REVENDA = :REVENDA and VENDEDOR = :VENDEDOR and REGIAO = :REGIAO)",
         texto, chave},
        {"sdsTipoFrota", "select TIPO_FROTA, DESCRICAO from OFI_TIPO_FROTA", {}, chave},
        {"sdsRefPoliticaCond",
         "select FPC.POLITICA, FPC.EMPRESA, FPC.CONDICAO, FCP.DES_CONDICAO, FCP.NROPAGAMENTOS, FCP.PERACRESCIMO, "
         "FCP.PERDESCONTO from FAT_POLITICA_CONDICAO FPC inner join FAT_CONDICAO_PAGAMENTO FCP "
         "on FCP.EMPRESA = FPC.EMPRESA and FCP.CONDICAO = FPC.CONDICAO "
         "where FPC.EMPRESA = :EMPRESA and FPC.POLITICA = :POLITICA",
         {},
         chave},
        {"sdsSerieNota",
         "select SERIE from GER_FORMULARIO_CAPA where EMPRESA = :EMPRESA and FORMULARIO = :FORMULARIO "
         "and TIPO_FORMULARIO = 'NF'",
         texto, todos},
        // Fiscal operations, tax references, accounting codes, GNRE, voided numbers, vehicles, parameters.
        {"sdsConCodFiscalOper",
         "select * from FAT_CODFISCAL_OPERACAO" + er + " and CODFISCAL_OPERACAO = :CODIGO_FISCAL", texto, chave},
        {"sdsCodFiscalOperacao2",
         "select * from FAT_CODFISCAL_OPERACAO" + er + " order by CODFISCAL_OPERACAO",
         {},
         chave},
        {"sdsConTipoTransacao", "select * from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO is not null", {}, chave},
        {"sdsRefCSTPisCofins", "select * from FAT_CST_PIS_COFINS" + erMinusculo + " order by TIPO_TRANSACAO", texto,
         chave},
        {"sdsInfReg", "select * from FAT_CST_PIS_COFINS" + erMisto, texto, chave},
        {"sdsRefNCMCodTribCFOP",
         "select * from FAT_REF_NCM_COD_TRIB" + erMinusculo + " order by TIPO_TRANSACAO, NCM_INICIAL", texto, chave},
        {"sdsImpostoNcmNbs",
         "select * from FAT_IMPOSTO_NCM_NBS where TABELA_NCM_NBS <> -1 order by UF, TABELA_NCM_NBS, CODIGO_NCM_NBS",
         texto, chave},
        {"sdsInscrEstadST", "select * from GER_INSCR_ESTADUAL_ST" + er + " order by UF", {}, chave},
        {"sdsModeloNFUsoFiscal", "select * from FAT_MODELO_NF_USOFISCAL order by COD_MODELO_NF_USOFISCAL", {}, chave},
        {"sdsCodigoContabil", "select * from FAT_CODIGO_CONTABIL" + er + " order by CODIGO_CONTABIL", {}, chave},
        {"sdsSintegraGNRE", "select * from FAT_SINTEGRA_GNRE" + er + " order by DTA_GNRE", texto, chave},
        {"sdsConSintegraGNRE", "select * from FAT_SINTEGRA_GNRE" + er + " and DTA_GNRE between :DATAINI and :DATAFIM",
         texto, chave},
        {"sdsInutilizaNroNFe",
         "select * from FAT_INUTILIZA_NUMEROS_NFE" + erMinusculo + " order by ANO, MODELO, SERIE, NRO_INICIAL",
         {},
         chave},
        {"sdsMovtoNotaVeiculo", "select * from FAT_MOVIMENTO_VEICULO" + er + " order by NUMERO_NOTA_FISCAL, ORDEM",
         texto, chave},
        {"sdsVeiculo", "select * from VEI_VEICULO where EMPRESA = :Empresa and VEICULO = :Veiculo", {}, chave},
        {"sdsParametro", "select * from FAT_PARAMETRO" + er, {}, chave},
        {"sdsCamposObr", camposObr, {}, chave},
        {"sdsCamposObrPF", camposObr, {}, chave},
        {"sdsCamposObrPJ", camposObr, {}, chave},
        // Fiscal printers, their rates, cross references and Z reductions.
        {"sdsImpressoraFiscal", "select * from FAT_IMPRESSORA_FISCAL" + er, {}, chave},
        {"sdsImpFiscalAliq", "select * from FAT_IMP_FISCAL_ALIQUOTA" + er, {}, chave},
        {"sdsRefCruzadaAliq", "select * from FAT_IMP_FISCAL_REFERENCIA" + er, {}, chave},
        {"sdsReducaoZ", "select * from FAT_IMP_FISCAL_REDUCAOZ" + er, {}, chave},
        {"sdsReducaoBase", "select * from FAT_IMP_FISCAL_BASE" + reducao, {}, chave},
        {"sdsReducaoST", "select * from FAT_IMP_FISCAL_REDZ_ST" + reducao, {}, chave},
        {"sdsImpFiscal",
         "select FIF.IMPRESSORA, FIF.NUMERO_SERIE, FIFR.NUMERO_MAPA_RESUMO, FIFR.DTA_REDUCAO, FIFR.NUM_COO, "
         "FIFR.CREDUCOES_Z, FIFR.NUM_CRO, FIFR.GRANDE_TOTAL_GER, FIFR.VENDA_LIQUIDA, FIFR.VENDA_BRUTA, "
         "FIFR.CANCELAMENTOS, FIFR.DESCONTOS, FIFR.SUBST_TRIBUTARIA, FIFR.ISENCAO, FIFR.NAO_INCIDENCIA "
         "from FAT_IMPRESSORA_FISCAL FIF, FAT_IMP_FISCAL_REDUCAOZ FIFR "
         "where FIF.EMPRESA = :EMPRESA and FIF.REVENDA = :REVENDA and FIFR.EMPRESA = FIF.EMPRESA "
         "and FIFR.REVENDA = FIF.REVENDA and FIFR.IMPRESSORA = FIF.IMPRESSORA "
         "and FIFR.DTA_REDUCAO between :DATAINI and :DATAFIM",
         texto, todos},
        {"sdsImpImpFiscal",
         "select FIF.NUMERO_SERIE, FIFZ.CANCELAMENTOS, FIFZ.DESCONTOS, FIFZ.SUBST_TRIBUTARIA, FIFZ.ISENCAO, "
         "FIFZ.NAO_INCIDENCIA, FIFB.IMPRESSORA, FIFB.DTA_REDUCAO, FIFB.VAL_IMPOSTO, FIFA.PERCENTUAL "
         "from FAT_IMPRESSORA_FISCAL FIF, FAT_IMP_FISCAL_REDUCAOZ FIFZ, FAT_IMP_FISCAL_BASE FIFB, "
         "FAT_IMP_FISCAL_ALIQUOTA FIFA "
         "where FIF.EMPRESA = :EMPRESA and FIF.REVENDA = :REVENDA and FIF.IMPRESSORA = :IMPRESSORA "
         "and FIFZ.EMPRESA = :EMPRESA and FIFZ.REVENDA = :REVENDA and FIFZ.IMPRESSORA = :IMPRESSORA "
         "and FIFB.EMPRESA = :EMPRESA and FIFB.REVENDA = :REVENDA and FIFB.IMPRESSORA = :IMPRESSORA "
         "and FIFZ.DTA_REDUCAO = :DATA and FIFB.DTA_REDUCAO = :DATA "
         "and FIFA.EMPRESA = FIFB.EMPRESA and FIFA.REVENDA = FIFB.REVENDA and FIFA.IMPRESSORA = FIFB.IMPRESSORA "
         "and FIFA.POSICAO_IMPRESSORA = FIFB.POSICAO_IMPRESSORA",
         texto, todos},
        // Commission formulas, variable commissions and cross references; expense processes.
        {"sdsFormulaComissao", "select * from FAT_FORMULA_COMISSAO" + erMisto + " order by FORMULA", {}, chave},
        {"sdsOutraFormula", "select * from FAT_FORMULA_COMISSAO" + erMisto + " order by FORMULA", {}, chave},
        {"sdsLinhaFormula", "select * from FAT_LINHA_FORMULA_COMIS" + formula + " order by SEQUENCIA", {}, chave},
        {"sdsCalcComisVendas", "select * from FAT_LINHA_FORMULA_COMIS" + formula, texto, todos},
        {"sdsBuscaValoresV", ValoresComissaoV(), texto, todos},
        {"sdsBuscaValoresP", ValoresComissaoP(), texto, todos},
        {"sdsBuscaValoresL", ValoresComissaoL(), texto, todos},
        {"sdsBuscaValoresM", ValoresComissaoM(), texto, todos},
        {"sdsBuscaValoresHonda", ValoresComissaoHonda(), texto, todos},
        {"sdsComissaoVariavel", "select * from FAT_COMISSAO" + erMisto + " order by COD_COMISSAO", {}, chave},
        {"sdsConComissaoVariavel", "select * from FAT_COMISSAO" + erMisto + " order by COD_COMISSAO", {}, chave},
        {"sdsComissaoSequencia",
         "select * from FAT_COMISSAO_VARIAVEL" + erMisto + " and COD_COMISSAO = :CodComissao order by SEQUENCIA",
         {},
         chave},
        {"sdsRefCruzVendas", "select * from FAT_COMISSAO_VENDAS" + erMisto, {}, chave},
        {"sdsMntRefCruzVendas",
         "select * from FAT_COMISSAO_VENDAS where EMPRESA = -1 and REVENDA = -1 and CODFISCAL_OPERACAO = -1 "
         "and GRUPO_DESCONTO = '' and TIPO_TRANSACAO = '' and CATEGORIA = -1 and DEPARTAMENTO = -1 and SECAO = -1 "
         "and MODALIDADE = '' and TIPO_ITEM = '' and CATEGORIA_ITEM = -1 and VEI_NOVO_USADO = '' and VENDEDOR = -1",
         texto, chave},
        {"sdsRefCruzMecanico", "select * from FAT_COMISSAO_MECANICO" + erMisto, {}, chave},
        {"sdsMntRefCruzMecanico",
         "select * from FAT_COMISSAO_MECANICO where EMPRESA = -1 and REVENDA = -1 and TIPO_OS = '-1' "
         "and CATEGORIA_OS = -1 and CATEGORIA_SERVICO = '-1' and MECANICO = -1",
         texto, chave},
        {"sdsRefCruzChefia", "select * from FAT_COMISSAO_CHEFIA" + erMisto, {}, chave},
        {"sdsMntRefCruzChefia",
         "select * from FAT_COMISSAO_CHEFIA where EMPRESA = -1 and REVENDA = -1 and TIPO_FUNCIONARIO = '' "
         "and DEPARTAMENTO = -1 and SECAO = -1 and TIPO_ITEM = '' and CATEGORIA_ITEM = -1 and VEI_NOVO_USADO = ''",
         texto, chave},
        {"sdsProcessoDespesa", "select * from FAT_PROCESSO_DESPESA where EMPRESA > 0", texto, chave},
        {"sdsConProcessoDespesa", "select * from FAT_PROCESSO_DESPESA" + erMisto + " and NRO_PROCESSO = :NroProcesso",
         texto, todos},
        {"sdsRateioDespesa",
         "select * from FAT_RATEIO_DESPESA" + er + " and CONTATO = :CONTATO and ORIGEM = :ORIGEM order by CENTRO_CUSTO",
         {},
         chave},
        // The texts the screens send.
        {"sdsNotaFiscal", {}, texto, chave},
        {"sdsTitulo", {}, texto, chave},
        {"sdsLancamentoContabil", {}, texto, chave},
        {"sdsDadosCliente", {}, texto, chave},
        {"sdsOfiAtendimento", {}, texto, chave},
        {"sdsEmiteDuplicata", {}, texto, chave},
        {"sdsReimprimeNota", {}, texto, chave},
        {"sdsNotasIntegradas", {}, texto, chave},
        {"sdsConNotaFiscal", {}, texto, chave},
        {"sdsBuscaFormulario", {}, texto, chave},
        {"sdsEmiteFatura", {}, texto, chave},
        {"sdsRemessaBanco", {}, texto, chave},
        {"sdsImportaTitulo", {}, texto, chave},
        {"sdsSintegraCapa", {}, texto, chave},
        {"sdsSintegraAux1", {}, texto, chave},
        {"sdsSintegraAux2", {}, texto, chave},
        {"sdsSintegraAux75P", {}, texto, chave},
        {"sdsSintegraAux75V", {}, texto, chave},
        {"sdsConNotasDia", {}, texto, chave},
        {"sdsNotasFrete", {}, texto, chave},
        {"sdsPagamentosTitulo", {}, texto, chave},
        {"sdsComissao", {}, texto, chave},
        {"sdsLctoContabil", {}, texto, chave},
        {"sdsTitulos", {}, texto, chave},
        {"sdsConsulta", {}, texto, chave},
        {"sdsMovtoNotaCapa", {}, texto, chave},
        {"sdsCAux", {}, texto, chave},
        {"sdsAprovacoes", {}, texto, chave},
        {"sdsAuxNFe", {}, texto, chave},
        {"sdsAuxSped", {}, texto, chave},
        {"sdsClientesNFCupom", {}, textoAspas, todos},
        {"sdsClientesNota", {}, textoAspas, todos},
        {"sdsConta411", {}, textoAspas, todos},
        {"sdsTipoPagamento", {}, textoAspas, todos},
        {"sdsAuxCFOP", {}, textoAspas, todos},
        {"sdsRateioDespesaCon", {}, texto, chave},
        {"sdsDesvVendedor1", {}, texto, chave},
        {"sdsDesvVendedor2", {}, texto, chave},
        {"sdsRelCIAP", {}, texto, chave},
        {"sdsRelCIAP2", {}, texto, chave},
        {"sdsAuxCIAP", {}, texto, chave},
        {"sdsRegG125", {}, texto, chave},
        {"sdsAuxiliar", {}, texto, chave},
        {"sdsAuxiliar1", {}, texto, chave},
        {"sdsAuxiliar2", {}, texto, chave},
        {"sdsCategoria", {}, texto, chave},
        {"sdsCategoriaFiltro", {}, texto, chave},
        // Work data sets of the server methods (no provider).
        {"sdsBux", {}, {}, todos, false},
        {"sdsConsultaLoc", {}, {}, todos, false},
        {"sdsConsultaLoc1", {}, {}, todos, false},
        // The commission's lines, in the order they are combined.
        {"sdsCalcComisVendasLoc",
         "select * from FAT_LINHA_FORMULA_COMIS" + formula + " order by SEQUENCIA",
         {},
         todos,
         false},
        {"sdsAux", {}, {}, todos, false},
        {"sdsCon", {}, {}, todos, false},
        {"sdsConNota", {}, {}, todos, false},
        {"sdsExecLoc", {}, {}, todos, false},
    };
    // A reference to the static list, valid for the rest of the program.
    return table;
}

// Column lists shared by several entries. Each is a separate value, so extending one leaves the
// others as they are.
const QList<TdmFaturamento2Server::TChaveDataSets>& TdmFaturamento2Server::Chaves() {
    // Company and dealer, the start of most keys.
    const QStringList er{"EMPRESA", "REVENDA"};
    // The key of the additional data: company, dealer, contact and origin.
    const QStringList contato = er + QStringList{"CONTATO", "ORIGEM"};
    const QStringList impressora = er + QStringList{"IMPRESSORA"};
    // The key of a reduction's lines: the printer key plus position and reduction date.
    // sdsReducaoST adds the substitution operation code.
    const QStringList reducao = impressora + QStringList{"POSICAO_IMPRESSORA", "DTA_REDUCAO"};
    // Nine columns, shared by the PIS/COFINS references and sdsInfReg, which read the same table.
    const QStringList cst =
        er + QStringList{"TIPO_TRANSACAO",          "CODFISCAL_OPERACAO",       "PESSOA_FISICA_JURIDICA",
                         "COM_SEM_BASE_PIS_COFINS", "COM_SEM_VALOR_PIS_COFINS", "POSICAO_FISCAL1",
                         "POSICAO_FISCAL2"};
    // Each entry lists the data sets that share one marking, then their key columns, a flag, the
    // columns shown but never written, and a last flag. The flag is false only for
    // sdsRefPoliticaCond, and the last flag is set for three entries. Grouping is by name only, so
    // the same columns apply to every data set of a group, even to data sets reading different
    // tables. An empty key list, as for the fleet types, names no key column.
    static const QList<TChaveDataSets> table{
        {{"sdsDadoAdicional"}, {contato, true}},
        {{"sdsDadoAdicionalEmbalagem"}, {contato + QStringList{"ID_EMBALAGEM"}, true}},
        // The standard remark and the carrier's name are shown, never written.
        {{"sdsObservacaoNota", "sdsObservacaoNota2"}, {contato, true, {"NOME_TRANSPORTADOR", "OBSERVACAO"}}},
        {{"sdsFormaPagto"}, {er + QStringList{"CONTATO", "CONTADOR", "CONDICAO", "NRO_DIAS"}, true}},
        {{"sdsFormaPagtoOS"}, {er + QStringList{"NRO_OS", "TIPO_SERVICO_OS", "CONDICAO", "NRO_DIAS", "ORIGEM"}, true}},
        {{"sdsVendedores"}, {er + QStringList{"VENDEDOR"}, true}},
        // Only the keys are written: the fleet type's description comes from its own table.
        {{"sdsVenRegTipoFrota"}, {er + QStringList{"VENDEDOR", "REGIAO", "TIPO_FROTA"}, true, {}, true}},
        {{"sdsTipoFrotaDisp", "sdsTipoFrota"}, {{}, true}},
        // Marked without looking for the field first.
        {{"sdsRefPoliticaCond"}, {{"POLITICA", "EMPRESA", "CONDICAO"}, false, {}, true}},
        {{"sdsConCodFiscalOper", "sdsCodFiscalOperacao2"}, {er + QStringList{"CODFISCAL_OPERACAO"}, true}},
        {{"sdsConTipoTransacao"}, {{"TIPO_TRANSACAO"}, true}},
        {{"sdsRefCSTPisCofins", "sdsInfReg"}, {cst, true}},
        {{"sdsRefNCMCodTribCFOP"},
         {er + QStringList{"NCM_INICIAL", "NCM_FINAL", "TIPO_TRANSACAO", "CATEGORIA", "CODFISCAL_OPERACAO",
                           "COD_TRIBUTACAO_ORI"},
          true}},
        {{"sdsImpostoNcmNbs"}, {{"UF", "TABELA_NCM_NBS", "CODIGO_NCM_NBS"}, true}},
        // The state registrations' handler also serves the five data sets whose providers quote identifiers.
        {{"sdsInscrEstadST", "sdsClientesNFCupom", "sdsClientesNota", "sdsConta411", "sdsTipoPagamento", "sdsAuxCFOP"},
         {er + QStringList{"UF"}, true}},
        {{"sdsModeloNFUsoFiscal"}, {{"COD_MODELO_NF_USOFISCAL"}, true}},
        {{"sdsSintegraGNRE", "sdsConSintegraGNRE"}, {er + QStringList{"DTA_GNRE", "NUMERO_GNRE"}, true}},
        {{"sdsInutilizaNroNFe"}, {er + QStringList{"ANO", "MODELO", "SERIE", "NRO_INICIAL", "NRO_FINAL"}, true}},
        {{"sdsMovtoNotaVeiculo"},
         {er + QStringList{"NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "CONTADOR", "TIPO_TRANSACAO", "ORDEM"}, true}},
        {{"sdsVeiculo"}, {{"EMPRESA", "VEICULO"}, true}},
        {{"sdsParametro"}, {er, true}},
        {{"sdsImpressoraFiscal"}, {impressora, true}},
        {{"sdsImpFiscalAliq"}, {impressora + QStringList{"POSICAO_IMPRESSORA", "CODIGO_TRIBUTACAO"}, true}},
        {{"sdsRefCruzadaAliq"}, {impressora + QStringList{"POSICAO_IMPRESSORA"}, true}},
        {{"sdsReducaoZ"}, {impressora + QStringList{"DTA_REDUCAO"}, true}},
        {{"sdsReducaoBase"}, {reducao, true}},
        {{"sdsReducaoST"}, {reducao + QStringList{"CODFISCAL_OPERACAO_ST"}, true}},
        {{"sdsFormulaComissao", "sdsOutraFormula"}, {er + QStringList{"FORMULA"}, true}},
        {{"sdsLinhaFormula"}, {er + QStringList{"FORMULA", "SEQUENCIA"}, true}},
        {{"sdsComissaoVariavel"}, {er + QStringList{"COD_COMISSAO"}, true}},
        {{"sdsComissaoSequencia"}, {er + QStringList{"COD_COMISSAO", "SEQUENCIA"}, true}},
        {{"sdsRefCruzVendas", "sdsMntRefCruzVendas"},
         {er + QStringList{"CODFISCAL_OPERACAO", "GRUPO_DESCONTO", "TIPO_TRANSACAO", "CATEGORIA", "DEPARTAMENTO",
                           "SECAO", "MODALIDADE", "TIPO_ITEM", "CATEGORIA_ITEM", "VEI_NOVO_USADO", "VENDEDOR"},
          true}},
        {{"sdsRefCruzMecanico", "sdsMntRefCruzMecanico"},
         {er + QStringList{"TIPO_OS", "CATEGORIA_OS", "CATEGORIA_SERVICO", "MECANICO"}, true}},
        {{"sdsRefCruzChefia", "sdsMntRefCruzChefia"},
         {er +
              QStringList{"TIPO_FUNCIONARIO", "DEPARTAMENTO", "SECAO", "TIPO_ITEM", "CATEGORIA_ITEM", "VEI_NOVO_USADO"},
          true}},
        {{"sdsProcessoDespesa"}, {er + QStringList{"NRO_PROCESSO"}, true}},
        {{"sdsRateioDespesa"}, {er + QStringList{"CONTATO", "CENTRO_CUSTO", "SEQUENCIA"}, true}},
        // The bank remittance's totals and names are shown, never written nor required.
        {{"sdsRemessaBanco"}, {{}, true, {"VAL_PAG", "NOME", "TOT_ACRESCIMOS", "TOT_DESCONTOS", "TOT_TITULO"}, true}},
    };
    // A reference to the static list, built on the first call.
    return table;
}

// The loaders of the financial-integration module: the invoice header rows of an operation and its payment
// conditions, copied into the module's client data sets by its one copy routine.
#include "data/finance/dm_integracao_financeira_server.h"

#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Turns an int into its decimal text for splicing into the query strings; an int argument needs no
// quoting, unlike the text values of other loaders.
QString Inteiro(int valor) {
    return rtl::IntToStr(valor);
}

// The invoice's line tables correlated with its header MC.
QString Correlaciona(const QString& alias) {
    // The alias fills every %1, so the line table is tied to the header row on all six key
    // columns; for example "FMI" gives " FMI.EMPRESA = MC.EMPRESA and FMI.REVENDA = MC.REVENDA and
    // ...". The text starts with a space and has no leading "and", so callers append it straight
    // after "where". It only works inside a query whose header alias is MC.
    return QStringLiteral(" %1.EMPRESA = MC.EMPRESA and %1.REVENDA = MC.REVENDA"
                          " and %1.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                          " and %1.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                          " and %1.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and %1.CONTADOR = MC.CONTADOR")
        .arg(alias);
}

// The existence condition on the invoice's lines that a filter letter asks for (empty: none).
QString FiltroTipo(const QString& tipo) {
    // Surrounding blanks are dropped, so " B " acts as "B", and a blank letter adds no condition
    // at all.
    const QString t = tipo.trimmed();
    if (t.isEmpty()) return {};
    // Opens an exists subquery on the item lines but does not close it: each branch that uses it
    // appends the closing parenthesis itself.
    const QString item =
        QStringLiteral(" and exists (select 1 from FAT_MOVIMENTO_ITEM FMI where") + Correlaciona("FMI");
    // Closed on its own, but it names FMI, so it only makes sense nested inside item, as in the D
    // branch and the last return.
    const QString substituicao =
        QStringLiteral(" and exists (select 1 from GER_CODIGO_TRIBUTACAO GCT where GCT.EMPRESA = MC.EMPRESA"
                       " and GCT.CODIGO_TRIBUTACAO = FMI.CODTRIBUTACAO_ITEM and GCT.SUBSTITUICAO = 'S')");
    // B: some item line with TIPO_PEDIDO_RENAULT 490.
    if (t == QLatin1String("B")) return item + QStringLiteral(" and FMI.TIPO_PEDIDO_RENAULT = 490)");
    // D: like B, and that same item's tax code must also be a substitution one; the final ")"
    // closes item's exists.
    if (t == QLatin1String("D"))
        return item + QStringLiteral(" and FMI.TIPO_PEDIDO_RENAULT = 490") + substituicao + ")";
    // S and Z test the invoice's service lines instead of its items, with no further condition.
    if (t == QLatin1String("S") || t == QLatin1String("Z"))
        return QStringLiteral(" and exists (select 1 from FAT_MOVIMENTO_SERVICO FMS where") + Correlaciona("FMS") + ")";
    // P and N: the invoice has any item line at all.
    if (t == QLatin1String("P") || t == QLatin1String("N")) return item + ")";
    // Any other nonblank letter, for example "X": some item line whose tax code is a substitution
    // one.
    return item + substituicao + ")";
}

// Text constants are cast to VARCHAR: a CHAR literal comes back blank-padded on some databases.

// A column of the condition queries: its expression, and whether the grouped query groups by it (the sums,
// smallest values and constants are not).
struct TColunaCondicao {
    // The column as the detail query selects it; constants carry their alias so both queries yield
    // the same column names.
    const char* Expressao;
    const char* Agrupada; // the grouped query's expression; null: the same as the detail's, grouped by it
};

// The columns of both condition queries, in their order; the grouped query also carries the two columns of
// the detail that the receivable writer reads (one value per dealer, and the smallest PAC number).
const TColunaCondicao kColunasCondicao[] = {
    {"OC.CONDICAO", nullptr},
    {"OC.VAL_OPERACAO_CONDICAO", "sum(OC.VAL_OPERACAO_CONDICAO) VAL_OPERACAO_CONDICAO"},
    {"OC.CONTADOR", "min(OC.CONTADOR) CONTADOR"},
    {"CP.TIPO_PAGTO", nullptr},
    {"OC.BANCO", nullptr},
    {"OC.NUMERO_PARCELAS_CARTAO", nullptr},
    {"OC.DTA_VENCIMENTO_CHEQUE", nullptr},
    {"OC.NUMERO_CHEQUE", nullptr},
    {"OC.CAIXA", nullptr},
    {"OC.NRO_BANCO_CHEQUE", nullptr},
    {"OC.AGENCIA_CHEQUE", nullptr},
    {"CP.REVENDA_ORIGEM", nullptr},
    {"CP.ORIGEM", nullptr},
    {"OC.PROPRIETARIO_CHEQUE", nullptr},
    {"OC.CONTA_CORRENTE_CHEQUE", nullptr},
    {"OC.CODIGO_CMC7_CHEQUE", nullptr},
    {"CP.CONTRA_APRESENTACAO", nullptr},
    {"OC.IDENTIFICACAO", nullptr},
    {"OC.DES_PAGAMENTO", nullptr},
    {"OC.EMPRESA", nullptr},
    {"OC.REVENDA", nullptr},
    {"OC.OPERACAO", nullptr},
    {"OC.TAXA_ADMINISTRADORA", nullptr},
    {"PA.DESCONTAR_TAXA_ADMIN_PAGTO", nullptr},
    {"CP.DEVOLUCAO_AUTOMATICA", nullptr},
    {"OC.UF_COMPENSACAO", nullptr},
    {"OC.PRACA_COMPENSACAO", nullptr},
    {"cast('N' as varchar(1)) REINTEGRACAO_SEPARADA", "cast('S' as varchar(1)) REINTEGRACAO_SEPARADA"},
    {"OC.FAT_NUMCONDICAO", nullptr},
    {"OC.NUMERO_PAGAMENTO", nullptr},
    {"CP.DES_CONDICAO", nullptr},
    {"PA.INT_CONTABIL_DEV", nullptr},
    {"CP.DTA_BASE_PAGAMENTO", nullptr},
    {"CP.UTILIZA_TAXA_ACESSORIOS", nullptr},
    {"PA.DESCONTAR_TAXA_ADMIN_PAGTO_TR", nullptr},
    {"OC.NRO_PAC", "min(OC.NRO_PAC) NRO_PAC"},
};

} // namespace

// --- the copy routine ----------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::AbreConsulta(TSQLDataSet* sds, const QString& texto) {
    // Closing first lets one data set run successive queries, as sdsAuxiliar does several times in
    // CarregaCondicoesNota.
    sds->Close();
    sds->SetCommandText(texto);
    // Callers read fields straight after this and close the set themselves when done.
    sds->Open();
}

// Runs the query, copies its rows into the client data set and closes the SQL set, returning
// whether the query gave any row.
bool TdmIntegracaoFinanceiraServer::AbreCopia(TSQLDataSet* sds, TClientDataSet* cds, const QString& texto) {
    AbreConsulta(sds, texto);
    // Emptiness is taken before the copy, since the source is closed right after it.
    const bool linhas = !sds->IsEmpty();
    // The copy runs even when the result is empty.
    PreencheCopia(*cds, *sds);
    sds->Close();
    return linhas;
}

// --- loaders --------------------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::CarregaInformacaoNota(int Empresa, int Revenda, int FatOperacao,
                                                          const QString& Tipo) {
    // TOT_NOTA_FISCAL is net of both discounts with nulls taken as zero: a 1000 total, 50 discount
    // and null labor discount give 950.00. NOTA_VEICULO is 'S' when the invoice has any vehicle
    // line, else 'N'.
    const QString texto =
        QStringLiteral(
            "select MC.OPERACAO, MC.DEPARTAMENTO, MC.CLIENTE, MC.CLIENTE_FATURAMENTO, FC.NOME, FC.TIPO_COBRANCA,"
            " FC.FISJUR, TT.TIPO, TT.SUBTIPO_TRANSACAO, MC.DTA_ENTRADA_SAIDA, MC.DTA_DOCUMENTO, MC.USUARIO,"
            " MC.NUMERO_NOTA_FISCAL, MC.MODALIDADE, GD.IDENTIFICACAO,"
            " cast(coalesce(MC.TOT_NOTA_FISCAL, 0) - coalesce(MC.VALDESCONTO, 0) - coalesce(MC.VALDESCONTO_MO, 0)"
            " as numeric(15,2)) TOT_NOTA_FISCAL,"
            " MC.DTA_CANCELAMENTO_NOTA, MC.FATOPERACAO_ORIGINAL, MC.CONTATO, MC.TIPO_OS, MC.PREVISAO,"
            " MC.TOT_SERVICOS, MC.VAL_BASE_PCC, MC.VAL_CSLL, MC.VAL_ICMS_RETIDO, MC.VAL_BASE_PIS_SUBTRIBUTA,"
            " MC.VAL_PIS_SUBST_TRIBUTARIA, MC.ORIGEM, MC.VAL_BASE_COFINS_SUBTRIBUTA, MC.VAL_COFINS_SUBST_TRIBUTA,"
            " MC.USADO_CR_EMPRESA, MC.USADO_CR_REVENDA, MC.USADO_CR_TITULO, MC.USADO_CR_DUPLICATA,"
            " MC.USADO_CR_CLIENTE, MC.USADO_CR_TIPO, MC.FATOPERACAO,"
            " case when exists (select 1 from FAT_MOVIMENTO_VEICULO FMV where") +
        Correlaciona(QStringLiteral("FMV")) +
        QStringLiteral(") then cast('S' as varchar(1)) else cast('N' as varchar(1)) end NOTA_VEICULO"
                       " from FAT_MOVIMENTO_CAPA MC, FAT_CLIENTE FC, FAT_TIPO_TRANSACAO TT, GER_DEPARTAMENTO GD"
                       " where FC.CLIENTE = MC.CLIENTE and TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO"
                       " and GD.EMPRESA = MC.EMPRESA and GD.REVENDA = MC.REVENDA and GD.DEPARTAMENTO = MC.DEPARTAMENTO"
                       " and MC.EMPRESA = ") +
        Inteiro(Empresa) + QStringLiteral(" and MC.REVENDA = ") + Inteiro(Revenda) +
        QStringLiteral(" and MC.FATOPERACAO = ") + Inteiro(FatOperacao) + FiltroTipo(Tipo) +
        // The first invoice of the operation is the same on every run.
        QStringLiteral(" order by MC.NUMERO_NOTA_FISCAL, MC.SERIE_NOTA_FISCAL, MC.TIPO_TRANSACAO, MC.CONTADOR");
    // The lookup below reads only the current row; when the operation has several invoices, the
    // order by makes it the lowest-numbered one.
    const bool achou = AbreCopia(sdsInformacaoNota, cdsInformacaoNota, texto);

    // All three flags start at "N" and stay so when no invoice is found, the customer is not "J",
    // or no FAT_PESSOA_JURIDICA row exists.
    incide_pis_st = incide_cofins_st = incide_csll = QStringLiteral("N");
    // The FISJUR test is only reached when a row was copied, because the && stops at achou.
    if (achou && cdsInformacaoNota->FieldByName(QStringLiteral("FISJUR"))->AsString() == QLatin1String("J")) {
        AbreConsulta(sdsAuxiliar,
                     QStringLiteral("select INCIDE_PIS_ST, INCIDE_COFINS_ST, INCIDE_CSLL from FAT_PESSOA_JURIDICA"
                                    " where CLIENTE = ") +
                         Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()));
        if (!sdsAuxiliar->IsEmpty()) {
            incide_pis_st = sdsAuxiliar->FieldByName(QStringLiteral("INCIDE_PIS_ST"))->AsString();
            incide_cofins_st = sdsAuxiliar->FieldByName(QStringLiteral("INCIDE_COFINS_ST"))->AsString();
            incide_csll = sdsAuxiliar->FieldByName(QStringLiteral("INCIDE_CSLL"))->AsString();
        }
        // sdsAuxiliar is shared with the later lookups, so it is closed before leaving.
        sdsAuxiliar->Close();
    }
    // The result reflects the invoice query only, not the tax-flag lookup.
    return achou;
}

// cdsInformacaoNota must already hold the invoice (from CarregaInformacaoNota), since TIPO_OS,
// CLIENTE and TIPO are read from its current row. Loads the conditions either one row per
// condition entry or grouped per condition.
bool TdmIntegracaoFinanceiraServer::CarregaCondicoesNota(int Empresa, int Revenda, int FatOperacao,
                                                         const QString& Tipo) {
    const QString tipo = Tipo.trimmed();
    // The invoice filter letter mapped to the condition's TIPO_OPERACAO: "B" becomes "N", "D"
    // becomes "T", any other letter stays as it is, and blank stays blank.
    const QString tipoOperacao = tipo == QLatin1String("B")   ? QStringLiteral("N")
                                 : tipo == QLatin1String("D") ? QStringLiteral("T")
                                                              : tipo;
    // Shared key fragment beginning with a space, spliced after "where" in the parameter and count
    // queries.
    const QString chave =
        QStringLiteral(" EMPRESA = ") + Inteiro(Empresa) + QStringLiteral(" and REVENDA = ") + Inteiro(Revenda);

    // Separate titles for parts and services, unless a warranty order asks for one title; a customer's own
    // setting other than "N" overrides.
    QString separa = QStringLiteral("N");
    AbreConsulta(sdsAuxiliar, QStringLiteral("select TITULO_PECA_SERVICO_SEPARADO, TITULO_UNICO_OS_GARANTIA"
                                             " from FIN_PARAMETRO where") +
                                  chave);
    // Reads sdsAuxiliar when called, so it is only used while the FIN_PARAMETRO query is open; a
    // missing row and an empty value both count as "N".
    auto parametro = [this](const char* nome) {
        const QString valor =
            sdsAuxiliar->IsEmpty() ? QString() : sdsAuxiliar->FieldByName(QLatin1String(nome))->AsString();
        return valor.isEmpty() ? QStringLiteral("N") : valor;
    };
    const QString separado = parametro("TITULO_PECA_SERVICO_SEPARADO");
    const QString unicoGarantia = parametro("TITULO_UNICO_OS_GARANTIA");
    sdsAuxiliar->Close();
    const bool ordemGarantia =
        cdsInformacaoNota->FieldByName(QStringLiteral("TIPO_OS"))->AsString() == QLatin1String("G");
    // For example, "S", "S" and a warranty order leave separa at "N"; "S" with any other order
    // gives "S"; "N" gives "N" whatever the rest.
    if (!(separado == QLatin1String("S") && unicoGarantia == QLatin1String("S") && ordemGarantia)) separa = separado;
    AbreConsulta(sdsAuxiliar, QStringLiteral("select SEPARA_TITULO from FAT_CLIENTE where CLIENTE = ") +
                                  Inteiro(cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger()));
    if (!sdsAuxiliar->IsEmpty()) {
        // A customer without a setting keeps the dealer's.
        const QString cliente = sdsAuxiliar->FieldByName(QStringLiteral("SEPARA_TITULO"))->AsString();
        // For example, dealer "S" and customer "N" stays "S"; dealer "N" and customer "S" gives
        // "S".
        if (!cliente.isEmpty() && cliente != QLatin1String("N")) separa = cliente;
    }
    sdsAuxiliar->Close();

    AbreConsulta(sdsAuxiliar, QStringLiteral("select count(*) from FAT_OPERACAO_CONDICAO where") + chave +
                                  QStringLiteral(" and OPERACAO = ") + Inteiro(FatOperacao) +
                                  QStringLiteral(" and TIPO_OPERACAO is not null"));
    // count(*) always returns one row, so Fields()[0] is read without an emptiness test.
    const bool comTipoOperacao = sdsAuxiliar->Fields()[0]->AsInteger() > 0;
    sdsAuxiliar->Close();

    // Grouping only for a sale (TIPO "S") loaded with no type filter, no separate titles, and at
    // least one condition row that carries a TIPO_OPERACAO.
    const bool agrupa = tipoOperacao.isEmpty() && separa == QLatin1String("N") && comTipoOperacao &&
                        cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("S");
    QStringList colunas, grupo;
    // Builds the select list in table order. In detail mode every entry uses Expressao; in grouped
    // mode an entry with Agrupada uses that text instead and stays out of the group list.
    for (const TColunaCondicao& c : kColunasCondicao) {
        if (!agrupa || !c.Agrupada) {
            colunas << QLatin1String(c.Expressao);
            // grupo is filled in both modes but only used when agrupa.
            if (!c.Agrupada) grupo << QLatin1String(c.Expressao);
        } else {
            colunas << QLatin1String(c.Agrupada);
        }
    }
    // Joins each condition with its payment condition and the dealer's parameters, restricted to
    // the operation.
    QString texto = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                    QStringLiteral(" from FAT_OPERACAO_CONDICAO OC, FAT_CONDICAO_PAGAMENTO CP, FIN_PARAMETRO PA"
                                   " where CP.EMPRESA = OC.EMPRESA and CP.CONDICAO = OC.CONDICAO"
                                   " and PA.EMPRESA = OC.EMPRESA and PA.REVENDA = OC.REVENDA"
                                   " and OC.EMPRESA = ") +
                    Inteiro(Empresa) + QStringLiteral(" and OC.REVENDA = ") + Inteiro(Revenda) +
                    QStringLiteral(" and OC.OPERACAO = ") + Inteiro(FatOperacao);
    if (agrupa) {
        // Group keys first, so the groups come in condition order.
        grupo.removeAll(QStringLiteral("OC.FAT_NUMCONDICAO"));
        // removeAll before prepend moves the two keys to the front without listing them twice in
        // the group by.
        grupo.removeAll(QStringLiteral("OC.CONDICAO"));
        grupo.prepend(QStringLiteral("OC.CONDICAO"));
        // Prepending CONDICAO and then FAT_NUMCONDICAO leaves FAT_NUMCONDICAO first, matching the
        // order by.
        grupo.prepend(QStringLiteral("OC.FAT_NUMCONDICAO"));
        texto += QStringLiteral(" group by ") + grupo.join(QStringLiteral(", ")) +
                 QStringLiteral(" order by OC.FAT_NUMCONDICAO, OC.CONDICAO");
    } else {
        // Only the detail query filters by type: Tipo "D" adds TIPO_OPERACAO = 'T'. The grouped
        // query needs a blank type, so it never loses a filter.
        if (!tipo.isEmpty()) texto += QStringLiteral(" and OC.TIPO_OPERACAO = ") + rtl::QuotedStr(tipoOperacao);
        // Cheque due date comes first, so the conditions are walked in date order.
        texto += QStringLiteral(" order by OC.DTA_VENCIMENTO_CHEQUE, OC.FAT_NUMCONDICAO, OC.CONDICAO, OC.CONTADOR");
    }
    // True when at least one condition row was loaded into cdsCondicoesNota.
    return AbreCopia(sdsCondicoesNota, cdsCondicoesNota, texto);
}

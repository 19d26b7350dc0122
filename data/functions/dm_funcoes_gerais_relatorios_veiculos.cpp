// The vehicle report SQL builders of the client module: the stock inventory on a date or now (MontaSQL), the
// vehicles with third parties (MontaSQLQtdVeicTerceiros, which reuses the fragments MontaSQL leaves in the
// module) and the cost and profit expressions of a sale. They only build text; what differs between database
// kinds is one row of the dialect table below.
#include "data/functions/dm_funcoes_gerais.h"
#include "data/functions/relatorios_sql.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using relatorios::LigaNota;
using relatorios::Lista;

namespace {

// The words of one database kind. The key patterns take the invoice alias (%1) and the transaction alias (%2).
struct TDialetoVeiculos {
    // The name compared exactly, case included, with Aplicacao->BancoDados() to pick this row;
    // MontaSQL also compares it with "DB2" to choose its DB2 query shape, so that row's name must
    // stay "DB2".
    const char* Banco;
    const char* DtaEntr;      // the vehicle's entry date as text
    const char* DtaEntrSai;   // an invoice's movement date as text
    const char* Tipo;         // DADOS and TIPO of the past-date form
    const char* Tipo1;        // DADOS and TIPO of the current form
    const char* JuntaEntrada; // the entry invoice's number joined to a date (current form's DADOS)
    const char* JuntaSaida;   // an invoice's number joined to a date, closing the MAX (current form's DADOS)
    const char* Chave;        // the movement key of the vehicles with third parties
};

// Dialeto() returns the last row when no name matches, so the SQL Server row must stay last. A row
// added after it would become the default for every unknown database kind.
const TDialetoVeiculos kDialetos[] = {
    {"ORACLE", "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')", "TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')",
     "MAX(TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO",
     "TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO",
     "||'E'||VV.NUMERO_NOTA_NFENTRADA", "||'E'||MC.NUMERO_NOTA_FISCAL)",
     "TO_CHAR(%1.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||%2.TIPO||%1.OPERACAO"},
    {"INTERBASE", "CAST(VV.DTA_ENTRADA AS DATE)", "CAST(MC.DTA_ENTRADA_SAIDA AS DATE)",
     "MAX(CAST(MC.DTA_ENTRADA_SAIDA AS DATE)||TT.TIPO||MC.NUMERO_NOTA_FISCAL) DADOS, TT.TIPO",
     "CAST(VV.DTA_ENTRADA AS DATE)||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO", "||'E'||VV.NUMERO_NOTA_NFENTRADA",
     "||'E'||MC.NUMERO_NOTA_FISCAL)", "CAST(%1.DTA_ENTRADA_SAIDA AS DATE)||%2.TIPO||%1.OPERACAO"},
    {"DB2", "CAST(VV.DTA_ENTRADA AS DATE)", "CAST(MC.DTA_ENTRADA_SAIDA AS DATE)",
     "MAX(CHAR(CAST(MC.DTA_ENTRADA_SAIDA AS DATE))||TT.TIPO||CHAR(MC.NUMERO_NOTA_FISCAL)) DADOS, TT.TIPO",
     "CAST(VV.DTA_ENTRADA AS CHAR(10))||'E'||CAST(VV.NUMERO_NOTA_NFENTRADA AS CHAR(12)) DADOS, 'E' TIPO",
     "||'E'||VV.NUMERO_NOTA_NFENTRADA", "||'E'||MC.NUMERO_NOTA_FISCAL)",
     "CHAR(CAST(%1.DTA_ENTRADA_SAIDA AS DATE))||%2.TIPO||CHAR(%1.OPERACAO)"},
    // Any other kind is SQL Server.
    {"SQLSERVER", "convert(varchar, VV.DTA_ENTRADA, 111)", "convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)",
     "max(convert(varchar, MC.DTA_ENTRADA_SAIDA, 111)+TT.TIPO+cast(MC.NUMERO_NOTA_FISCAL as varchar)) DADOS, TT.TIPO",
     "convert(varchar, VV.DTA_ENTRADA, 111)+'E'+cast(VV.NUMERO_NOTA_NFENTRADA as varchar) DADOS, 'E' TIPO",
     " +'E'+cast(VV.NUMERO_NOTA_NFENTRADA as varchar)", " +'E'+cast(MC.NUMERO_NOTA_FISCAL as varchar))",
     "CAST(%1.DTA_ENTRADA_SAIDA AS VARCHAR(12)) + %2.TIPO + CAST(%1.OPERACAO AS VARCHAR(10))"},
};

// Scans the table in order and returns a reference into the static table, so the reference stays
// valid. Without Aplicacao the name is empty, no row matches, and the SQL Server row is used.
const TDialetoVeiculos& Dialeto() {
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    for (const TDialetoVeiculos& d : kDialetos)
        if (banco == QLatin1String(d.Banco)) return d;
    // The fallback is the last entry, so this is the SQL Server row unless the table's order
    // changes.
    return kDialetos[std::size(kDialetos) - 1];
}

// The orderings of MontaSQL's selection argument, after the company and dealer columns.
const char* const kOrdens[] = {
    "VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL ",
    "VV.NOVO_USADO, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL ",
    "VV.NOVO_USADO, VV.DTA_ENTRADA, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL ",
    "VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL ",
};

// The invoice of alias a is the vehicle's entry invoice.
QString NotaEntrada(const QString& a) {
    // Gives six equalities that tie alias a to the VV vehicle's entry-invoice columns, with no
    // leading or trailing AND; callers add those. The outer query must expose VV. For example,
    // NotaEntrada("MC") starts "MC.EMPRESA = VV.EMPRESA_NFENTRADA AND MC.REVENDA = …" and ends
    // "MC.CONTADOR = VV.CONTADOR_NFENTRADA".
    return a + QStringLiteral(".EMPRESA = VV.EMPRESA_NFENTRADA AND ") + a +
           QStringLiteral(".REVENDA = VV.REVENDA_NFENTRADA AND ") + a +
           QStringLiteral(".NUMERO_NOTA_FISCAL = VV.NUMERO_NOTA_NFENTRADA AND ") + a +
           QStringLiteral(".SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA AND ") + a +
           QStringLiteral(".TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA AND ") + a +
           QStringLiteral(".CONTADOR = VV.CONTADOR_NFENTRADA");
}

// The CODFISCAL_OPERACAO of the vehicle's line on its entry invoice.
QString CfopEntrada() {
    // A correlated scalar sub-select on VV. It gives NULL when the entry invoice has no line for
    // this vehicle. It is used bare in the current form, and inside MAX in the grouped past-date
    // form.
    return QStringLiteral("(SELECT MV2.CODFISCAL_OPERACAO FROM FAT_MOVIMENTO_VEICULO MV2 WHERE ") +
           NotaEntrada(QStringLiteral("MV2")) + QStringLiteral(" AND MV2.VEICULO = VV.VEICULO)");
}

// "Pend." while the entry invoice's titles are not paid (up to D with referencia), "Pago " once they are,
// empty without a title.
QString SituacaoPagar(const QString& D, bool referencia) {
    // The FROM/WHERE tail shared by the EXISTS and by the SUM of the entry invoice's titles. It
    // starts with " FROM", so it goes straight after a select list.
    const QString titulos = QStringLiteral(" FROM FAT_MOVIMENTO_CAPA MC, FIN_TITULO FI WHERE ") +
                            NotaEntrada(QStringLiteral("MC")) +
                            QStringLiteral(" AND FI.EMPRESA = MC.EMPRESA AND FI.REVENDA = MC.REVENDA"
                                           " AND FI.OPERACAO = MC.OPERACAO");
    // The same titles joined to their payments. With referencia, only payments made up to D count,
    // so a title paid after the inventory date still shows as pending on that date. D must already
    // be an SQL date literal.
    const QString pagamentos =
        QStringLiteral(" FROM FAT_MOVIMENTO_CAPA MC, FIN_TITULO FI, FIN_TITULO_PAGAMENTO FP WHERE ") +
        NotaEntrada(QStringLiteral("MC")) +
        QStringLiteral(" AND FI.EMPRESA = MC.EMPRESA AND FI.REVENDA = MC.REVENDA AND FI.OPERACAO = MC.OPERACAO"
                       " AND FP.EMPRESA = FI.EMPRESA AND FP.REVENDA = FI.REVENDA AND FP.TITULO = FI.TITULO"
                       " AND FP.DUPLICATA = FI.DUPLICATA AND FP.TIPO = FI.TIPO AND FP.CLIENTE = FI.CLIENTE") +
        (referencia ? QStringLiteral(" AND FP.DTA_PAGAMENTO <= ") + D : QString());
    // The titles' sum is compared with the payments' sum, each COALESCEd to 0. For example, titles
    // 1000 and payments 600 give 'Pend.'; payments of 1000 give 'Pago '. Every branch is cast to
    // VARCHAR(5), so the column has one type; 'Pago ' carries a trailing space to fill the five
    // characters.
    return QStringLiteral("CASE WHEN EXISTS (SELECT FI.TITULO") + titulos +
           QStringLiteral(") THEN CASE WHEN COALESCE((SELECT SUM(FI.VAL_TITULO)") + titulos +
           QStringLiteral("), 0) > COALESCE((SELECT SUM(FP.VAL_PAGAMENTO)") + pagamentos +
           QStringLiteral("), 0) THEN CAST('Pend.' AS VARCHAR(5)) ELSE CAST('Pago ' AS VARCHAR(5)) END"
                          " ELSE CAST('' AS VARCHAR(5)) END");
}

// A line's cost, or its total when the cost is zero. For example, VAL_CUSTO 0 and VAL_TOTAL 500
// give 500. It expects the alias V1.
const char kValorLinha[] = "CASE WHEN V1.VAL_CUSTO = 0 THEN V1.VAL_TOTAL ELSE V1.VAL_CUSTO END";

// The vehicle's invoice lines V1 (invoice C1) of modality "C", with a further condition.
QString LinhasComplemento(const QString& condicao) {
    // Starts with " FROM", and condicao must start with " AND" or be empty. It is correlated on
    // VV's company and vehicle, and C1 is tied to V1 by LigaNota.
    return QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO V1, FAT_MOVIMENTO_CAPA C1 WHERE ") +
           LigaNota(QStringLiteral("V1"), QStringLiteral("C1")) +
           QStringLiteral(" AND V1.EMPRESA = VV.EMPRESA AND V1.VEICULO = VV.VEICULO AND C1.MODALIDADE = 'C'") +
           condicao;
}

// The vehicle's cost on date D, past-date form on every kind but DB2.
QString CustoNaData(const QString& D, bool despesas) {
    // Finished invoices whose series is not 'EV'. It starts with " AND" so it can follow any WHERE
    // tail.
    const QString validas = QStringLiteral(" AND C1.SERIE_NOTA_FISCAL <> 'EV' AND C1.STATUS = 'F'");
    // If a valid complement line dated after D exists, the cost is recomputed as the sum of
    // kValorLinha over the valid normal entry lines (type 'E', subtype 'N') up to D. Otherwise the
    // stored VV.VAL_CUSTO_CONTABIL is used.
    const QString base =
        QStringLiteral("CASE WHEN EXISTS (SELECT V1.VEICULO") +
        LinhasComplemento(validas + QStringLiteral(" AND C1.DTA_ENTRADA_SAIDA > ") + D) +
        QStringLiteral(") THEN (SELECT SUM(") + QLatin1String(kValorLinha) +
        QStringLiteral(") FROM FAT_MOVIMENTO_VEICULO V1, FAT_MOVIMENTO_CAPA C1, FAT_TIPO_TRANSACAO T1 WHERE ") +
        LigaNota(QStringLiteral("V1"), QStringLiteral("C1")) +
        QStringLiteral(" AND T1.TIPO_TRANSACAO = C1.TIPO_TRANSACAO AND V1.EMPRESA = VV.EMPRESA"
                       " AND V1.VEICULO = VV.VEICULO") +
        validas + QStringLiteral(" AND T1.TIPO = 'E' AND T1.SUBTIPO_TRANSACAO = 'N' AND C1.DTA_ENTRADA_SAIDA <= ") + D +
        QStringLiteral(") ELSE VV.VAL_CUSTO_CONTABIL END");
    // Freight of the vehicle on MV's company and dealer up to D, or 0 when there is none. The
    // outer query must expose MV.
    const QString frete =
        QStringLiteral("COALESCE((SELECT SUM(NF.VAL_FRETE) FROM VEI_NOTA_FRETE NF WHERE NF.EMPRESA = MV.EMPRESA"
                       " AND NF.REVENDA = MV.REVENDA AND NF.VEICULO = MV.VEICULO AND NF.DTA_ENTRADA_SAIDA <= ") +
        D + QStringLiteral("), 0)");
    // The expense's amount counts positive when VEI_DESPESA.SINAL is "-" and negative when "+".
    const QString senao =
        despesas ? QStringLiteral("MV.VAL_CUSTO + COALESCE((SELECT SUM(CASE WHEN DE.SINAL = '-' THEN "
                                  "DP.VAL_DESPESA_VEICULO WHEN DE.SINAL = '+' THEN -DP.VAL_DESPESA_VEICULO ELSE 0 "
                                  "END) FROM VEI_DESPESA_VEICULO DP, VEI_DESPESA DE WHERE DE.EMPRESA = DP.EMPRESA"
                                  " AND DE.DESPESA = DP.DESPESA AND DP.EMPRESA = MV.EMPRESA AND DP.VEICULO = "
                                  "MV.VEICULO AND DP.COMPOE_CUSTO_CONTABIL = 'S' AND DP.DTA_DESPESA_VEICULO <= ") +
                       D +
                       QStringLiteral(" AND EXISTS (SELECT VC.VEICULO FROM VEI_VEICULO_CUSTEIO VC, VEI_FORMULA_LINHA FL"
                                      " WHERE VC.EMPRESA = DP.EMPRESA AND VC.VEICULO = DP.VEICULO AND"
                                      " FL.INCIDENCIA = 'O' AND FL.CUSTO_CONTABIL = '+' AND FL.STATUS = 'A')), 0)")
                 : QStringLiteral("VV.VAL_CUSTO_CONTABIL");
    // Three cases, in order. If the stored cost equals MV's line cost, the stored cost is used
    // (for example 1000 = 1000 gives 1000). Otherwise, if any valid complement line exists, the
    // result is base plus freight. Otherwise it is senao: MV's cost plus the counted expenses when
    // despesas is set, else the stored cost.
    return QStringLiteral("CASE WHEN VV.VAL_CUSTO_CONTABIL = MV.VAL_CUSTO THEN VV.VAL_CUSTO_CONTABIL WHEN EXISTS "
                          "(SELECT V1.VEICULO") +
           LinhasComplemento(validas) + QStringLiteral(") THEN (") + base + QStringLiteral(") + ") + frete +
           QStringLiteral(" ELSE ") + senao + QStringLiteral(" END");
}

} // namespace

// Besides returning the query, it leaves sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1,
// sPbSQLValCustoContabil and sPvSQLValCustoContabilGoupBy in the module. The current-date form
// also sets sPvDados. MontaSQLQtdVeicTerceiros reads these, so it sees whichever form ran last.
QString TdmFuncoesGerais::MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo,
                                   bool bPfSituacaoPagar, bool bPfIdentificacao, bool bPfDatasPassadas,
                                   rtl::TDateTime tPfDataInventario, const QString& sPfTipoTransacao,
                                   const QString& sPfSituacoes, const QString& sPfCategoriaVeiculo,
                                   const QString& sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                                   bool bPfConsideraDespesas) {
    const TDialetoVeiculos& dialeto = Dialeto();
    // DB2 gets a different shape: a LATERAL sub-select for the cost, no MAX around the payment
    // situation, no VV.FORMULA column, and a plain sub-select for the latest movement.
    const bool db2 = QLatin1String(dialeto.Banco) == QLatin1String("DB2");
    const QString e = rtl::IntToStr(iPfEmpresa), r = rtl::IntToStr(iPfRevenda);
    // The inventory date as a literal of this dialect. It is pasted into every date comparison
    // below.
    const QString D = DataPSql(QLatin1String(dialeto.Banco), tPfDataInventario);

    // The company and dealer columns that lead the ordering. They come from the movement's invoice
    // MC for past dates and from the vehicle's origin for the current stock.
    const QString P = bPfDatasPassadas ? QStringLiteral("MC.EMPRESA, MC.REVENDA, ")
                                       : QStringLiteral("VV.EMPRESA, VV.REVENDA_ORIGEM, ");
    // The same two columns again, under the break names QUEBRA_EMPRESA and QUEBRA_REVENDA.
    const QString Q = bPfDatasPassadas
                          ? QStringLiteral(", MC.EMPRESA QUEBRA_EMPRESA, MC.REVENDA QUEBRA_REVENDA ")
                          : QStringLiteral(", VV.EMPRESA QUEBRA_EMPRESA, VV.REVENDA_ORIGEM QUEBRA_REVENDA ");
    // A selection outside 0..3 keeps whatever sPvOrdem already held, from an earlier call or
    // empty. For example, 2 with past dates gives "MC.EMPRESA, MC.REVENDA, VV.NOVO_USADO,
    // VV.DTA_ENTRADA, VV.CHASSI, …".
    if (iPfSelecao >= 0 && iPfSelecao < int(std::size(kOrdens))) sPvOrdem = P + QLatin1String(kOrdens[iPfSelecao]);
    QString O = sPvOrdem;
    // The ordering with its aliases removed, so ORDER BY names the output columns. For example,
    // "MC.EMPRESA, MC.REVENDA, VV.NOVO_USADO" becomes "EMPRESA, REVENDA, NOVO_USADO".
    O.remove(QStringLiteral("MC.")).remove(QStringLiteral("VV."));

    // These dialect fragments are kept in the module for MontaSQLQtdVeicTerceiros.
    sPvDtaEntr = QLatin1String(dialeto.DtaEntr);
    sPvDtaEntrSai = QLatin1String(dialeto.DtaEntrSai);
    sPvTipo = QLatin1String(dialeto.Tipo);
    sPvTipo1 = QLatin1String(dialeto.Tipo1);
    // The movement's operation key: the original operation when one is set, else the operation
    // itself.
    const QString K = QStringLiteral("COALESCE(MC.OPERACAO_ORIGINAL, MC.OPERACAO)");
    const QString K2 = QStringLiteral("COALESCE(MC2.OPERACAO_ORIGINAL, MC2.OPERACAO)");

    // Empty when the payment situation is not asked for; semSituacao then fills the same column
    // slot with an empty value.
    const QString S = bPfSituacaoPagar ? SituacaoPagar(D, bPfSituacaoPagarReferencia) : QString();
    const QString semSituacao = QStringLiteral("CAST('' AS VARCHAR(1)) SITUACAO_PAGAR");
    // Either the looked-up identification or an empty one. The IDENTIFICACAO column is present in
    // both cases.
    const QString I = bPfIdentificacao
                          ? QStringLiteral(", (select IDENTIFICACAO from OFI_FICHA_SEGUIMENTO where CHASSI = "
                                           "VV.CHASSI) IDENTIFICACAO")
                          : QStringLiteral(", '' IDENTIFICACAO");
    const QString cest =
        QStringLiteral("(SELECT PCF.CEST FROM PEC_CLASS_FISCAL PCF WHERE PCF.CLASSIFICACAO = VV.POSICAO_FISCAL)");
    const QString modelo = QStringLiteral(", CAST(MO.DES_MODELO AS VARCHAR (50)) DES_MODELO");

    // These filters are appended to both forms. iPfTipoVeiculo 0 keeps only 'N', 1 keeps only 'U',
    // and any other value adds no filter.
    QString filtros = Lista(QStringLiteral(" AND VV.SITUACAO IN "), sPfSituacoes) +
                      Lista(QStringLiteral(" AND VV.CATEGORIA_VEICULO IN "), sPfCategoriaVeiculo) +
                      Lista(QStringLiteral(" AND VV.MODELO IN "), sPfModelos);
    if (iPfTipoVeiculo == 0) filtros += QStringLiteral(" and VV.NOVO_USADO = 'N'");
    if (iPfTipoVeiculo == 1) filtros += QStringLiteral(" and VV.NOVO_USADO = 'U'");

    QString sql;
    // The past-date form: one movement per vehicle (the latest key up to D) on this company's
    // invoices. The query is grouped, so the computed columns are wrapped in MAX.
    if (bPfDatasPassadas) {
        // Emptied so that MontaSQLQtdVeicTerceiros adds no extra GROUP BY columns after this form;
        // its coluna() drops the empty text.
        sPvSQLValCustoContabilGoupBy.clear();
        // Wrapped in MAX because this form is grouped.
        const QString cfop = QStringLiteral(", MAX(") + CfopEntrada() + QStringLiteral(") CFOP_ENTRADA");
        // DB2 reads the complement lines after D from the lateral FM instead of from sub-selects.
        // For example, stored 1200, MV cost 800, FM.VEIC 2 and FM.VALOR 200 give 800 + 200 = 1000.
        // With FM.VEIC 0 the stored 1200 is kept.
        if (db2)
            sPbSQLValCustoContabil =
                QStringLiteral("MAX(CASE WHEN VV.VAL_CUSTO_CONTABIL = MV.VAL_CUSTO THEN VV.VAL_CUSTO_CONTABIL ELSE "
                               "CASE WHEN COALESCE(FM.VEIC,0) > 0 THEN MV.VAL_CUSTO + FM.VALOR ELSE "
                               "VV.VAL_CUSTO_CONTABIL END END) VAL_CUSTO_CONTABIL") +
                cfop;
        else
            sPbSQLValCustoContabil = QStringLiteral("MAX(") + CustoNaData(D, bPfConsideraDespesas) +
                                     QStringLiteral(") VAL_CUSTO_CONTABIL") + cfop;
        // With no situation asked, the empty column is used. On DB2, S goes in bare; on the other
        // kinds it goes inside MAX.
        const QString situacao = S.isEmpty() ? semSituacao
                                 : db2       ? S + QStringLiteral(" SITUACAO_PAGAR")
                                             : QStringLiteral("MAX(") + S + QStringLiteral(") SITUACAO_PAGAR");
        // The select list ends with sPvTipo, which supplies both the DADOS and the TIPO columns.
        // INDICA_PROPRIEDADE is 0 in both forms.
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE, ") + sPvOrdem + Q + QStringLiteral(", MAX(") + cest +
              QStringLiteral(") CEST, VV.CEST CEST_ITEM") + I + modelo +
              (db2 ? QString() : QStringLiteral(", VV.FORMULA")) + QStringLiteral(", ") + situacao +
              QStringLiteral(", ") + sPbSQLValCustoContabil + QStringLiteral(", ") + sPvTipo;
        // The five tables are joined in the WHERE below, not with JOIN clauses.
        sql += QStringLiteral(" FROM VEI_VEICULO VV, FAT_MOVIMENTO_VEICULO MV, FAT_MOVIMENTO_CAPA MC, VEI_MODELO MO,"
                              " FAT_TIPO_TRANSACAO TT");
        // For each vehicle, counts the complement lines dated after D and sums kValorLinha over
        // them; this feeds the DB2 cost above.
        if (db2)
            sql += QStringLiteral(", LATERAL (SELECT COUNT(V1.VEICULO) AS VEIC, SUM(") + QLatin1String(kValorLinha) +
                   QStringLiteral(") AS VALOR") +
                   LinhasComplemento(QStringLiteral(" AND C1.DTA_ENTRADA_SAIDA > ") + D) + QStringLiteral(") AS FM");
        // The invoice MC (or MC2) counts: this dealer's, valid, not a complement, up to the date, of the types.
        const auto validas = [&](const QString& a) {
            // Restricts alias a to company e and dealer r, finished invoices whose series is not
            // 'EV', non-complement invoices, dates up to D, and the listed transaction types. It
            // is applied to both MC and MC2, so the chosen latest movement obeys the same rules as
            // the rows.
            return QStringLiteral(" AND ") + a + QStringLiteral(".EMPRESA = ") + e + QStringLiteral(" AND ") + a +
                   QStringLiteral(".REVENDA = ") + r + QStringLiteral(" AND ") + a +
                   QStringLiteral(".SERIE_NOTA_FISCAL <> 'EV' AND ") + a + QStringLiteral(".STATUS = 'F' AND ") + a +
                   QStringLiteral(".MODALIDADE <> 'C' AND ") + a + QStringLiteral(".DTA_ENTRADA_SAIDA <= ") + D +
                   Lista(QStringLiteral(" AND ") + a + QStringLiteral(".TIPO_TRANSACAO IN "), sPfTipoTransacao);
        };
        // Joins vehicle, movement line, invoice, model and transaction type, then adds the invoice
        // rules and the vehicle filters.
        sql += QStringLiteral(" WHERE VV.EMPRESA = MV.EMPRESA AND VV.VEICULO = MV.VEICULO AND VV.EMPRESA = MO.EMPRESA"
                              " AND VV.MODELO = MO.MODELO AND ") +
               LigaNota(QStringLiteral("MV"), QStringLiteral("MC")) +
               QStringLiteral(" AND MC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO") + validas(QStringLiteral("MC")) + filtros;
        // The vehicle's movement up to the date with the highest operation key.
        if (db2)
            sql += QStringLiteral(" AND ") + K + QStringLiteral(" = (SELECT ") + K2 +
                   QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO MV2, FAT_MOVIMENTO_CAPA MC2 WHERE ") +
                   LigaNota(QStringLiteral("MC2"), QStringLiteral("MV2")) +
                   QStringLiteral(" AND MV2.EMPRESA = VV.EMPRESA AND MV2.VEICULO = VV.VEICULO") +
                   validas(QStringLiteral("MC2")) + QStringLiteral(")");
        else
            sql += QStringLiteral(" AND ") + K + QStringLiteral(" = (SELECT MAX((SELECT ") + K2 +
                   QStringLiteral(" FROM FAT_MOVIMENTO_CAPA MC2 WHERE ") +
                   LigaNota(QStringLiteral("MC2"), QStringLiteral("MV2")) + validas(QStringLiteral("MC2")) +
                   QStringLiteral(")) FROM FAT_MOVIMENTO_VEICULO MV2 WHERE MV2.EMPRESA = VV.EMPRESA AND MV2.VEICULO = "
                                  "VV.VEICULO)");
        // The QUEBRA columns repeat the P columns already in sPvOrdem, so they need no entry here.
        // VV.FORMULA is grouped on DB2 too, although it is not selected there.
        sql += QStringLiteral(" GROUP BY ") + sPvOrdem +
               QStringLiteral(", MO.DES_MODELO, VV.EMPRESA, VV.FORMULA, TT.TIPO,  VV.CEST ");
    } else {
        // A GROUP BY cannot hold the CFOP sub-select (no kind accepts a sub-select or a column name there), so
        // the vehicles with third parties group by the cost and by the columns the sub-select reads.
        sPvSQLValCustoContabilGoupBy = QStringLiteral(
            "VV.VAL_CUSTO_CONTABIL, VV.EMPRESA_NFENTRADA, VV.REVENDA_NFENTRADA, VV.NUMERO_NOTA_NFENTRADA, "
            "VV.SERIE_NOTA_NFENTRADA, VV.TIPO_TRANSACAO_NFENTRADA, VV.CONTADOR_NFENTRADA, VV.VEICULO");
        // No aggregate here, because this form is not grouped. The CFOP sub-select reads only the
        // NFENTRADA columns listed above.
        sPbSQLValCustoContabil =
            QStringLiteral("VV.VAL_CUSTO_CONTABIL, ") + CfopEntrada() + QStringLiteral(" CFOP_ENTRADA");
        // If the entry invoice exists, DADOS is the entry date, 'E' and the entry number.
        // Otherwise it is the MAX of that text over the finished third-party entries (type 'E',
        // subtype 'T') at the vehicle's origin dealer. The text starts with "(CASE" so
        // MontaSQLQtdVeicTerceiros can put " MAX" in front of it.
        sPvDados = QStringLiteral("(CASE WHEN EXISTS (SELECT MC.OPERACAO FROM FAT_MOVIMENTO_CAPA MC WHERE ") +
                   NotaEntrada(QStringLiteral("MC")) + QStringLiteral(") THEN ") + sPvDtaEntr +
                   QLatin1String(dialeto.JuntaEntrada) + QStringLiteral(" ELSE (SELECT MAX(") + sPvDtaEntrSai +
                   QLatin1String(dialeto.JuntaSaida) +
                   QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO MV, FAT_MOVIMENTO_CAPA MC, FAT_TIPO_TRANSACAO TT WHERE"
                                  " MV.EMPRESA = VV.EMPRESA AND MV.REVENDA = VV.REVENDA_ORIGEM AND MV.VEICULO ="
                                  " VV.VEICULO AND ") +
                   LigaNota(QStringLiteral("MC"), QStringLiteral("MV")) +
                   QStringLiteral(" AND MC.STATUS = 'F' AND TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO AND TT.TIPO = 'E'"
                                  " AND TT.SUBTIPO_TRANSACAO = 'T') END) DADOS");
        // The current stock reads only the vehicle and its model. It keeps this company's vehicles
        // whose REVENDA_ORIGEM is dealer r.
        sql = QStringLiteral("SELECT 0 INDICA_PROPRIEDADE,") + sPvOrdem + Q + QStringLiteral(", COALESCE(") + cest +
              QStringLiteral(", Null) CEST, VV.CEST CEST_ITEM") + I + modelo + QStringLiteral(", VV.FORMULA, ") +
              sPbSQLValCustoContabil + QStringLiteral(", ") +
              (S.isEmpty() ? semSituacao : S + QStringLiteral(" SITUACAO_PAGAR")) + QStringLiteral(", ") + sPvDados +
              QStringLiteral(", ") + sPvTipo1 +
              QStringLiteral(" FROM VEI_VEICULO VV, VEI_MODELO MO WHERE VV.EMPRESA = MO.EMPRESA AND VV.MODELO = "
                             "MO.MODELO AND VV.EMPRESA = ") +
              e + QStringLiteral(" AND VV.REVENDA_ORIGEM = ") + r + filtros;
    }
    // Orders by the alias-free names in O, then by CEST.
    if (bPfOrdenar) sql += QStringLiteral(" order by ") + O + QStringLiteral(" ,  CEST");
    return sql;
}

// Reads the members left by the last MontaSQL, falling back to defaults when they are empty.
// PRevenda, PTransaPoderTerceiros and PDataInvVeiculo are pasted as SQL text: the first two go
// inside IN ( ), and the date must already be a literal.
QString TdmFuncoesGerais::MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda,
                                                   const QString& PTransaPoderTerceiros, const QString& PDataInvVeiculo,
                                                   const QString& /*PDataIniTerc*/, const QString& /*PDataFimTerc*/,
                                                   const QString& PSQLValCustoContabil,
                                                   const QString& PIndicaPropriedade) {
    // The pattern's %1 is replaced by the invoice alias and %2 by the transaction-type alias.
    const QString chave = QLatin1String(Dialeto().Chave);
    // For example, on Oracle k is
    // "TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||TT.TIPO||MC.OPERACAO".
    const QString k = chave.arg(QStringLiteral("MC"), QStringLiteral("TT"));
    // The same key over the FMC1/TT1 movements of the sub-select, taken as MAX, so each row keeps
    // only the vehicle's latest movement up to the date.
    const QString k1 =
        QStringLiteral("MAX(") + chave.arg(QStringLiteral("FMC1"), QStringLiteral("TT1")) + QStringLiteral(")");
    // The same as the first ordering of kOrdens, without the company and dealer columns.
    if (sPvOrdem.isEmpty()) sPvOrdem = QStringLiteral("VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL");
    // A default TIPO column, used only when MontaSQL has set neither form's fragment.
    if (sPvTipo.isEmpty() && sPvTipo1.isEmpty()) sPvTipo = QStringLiteral("        TT.TIPO ");
    // sPvDados is changed in place, so a second call would give " MAX MAX(CASE…"; the replace
    // turns that back into " MAX(CASE…". The MAX is needed because this query is grouped.
    if (!sPvDados.isEmpty()) {
        sPvDados = QStringLiteral(" MAX") + sPvDados;
        sPvDados.replace(QStringLiteral(" MAX MAX"), QStringLiteral(" MAX"));
    }
    // The optional pieces (no MontaSQL before, or a caller's empty cost text) are left out with their comma.
    const auto coluna = [](const QString& texto) { return texto.isEmpty() ? QString() : QStringLiteral(", ") + texto; };

    // Here the payment situation is always empty and the identification is always looked up. The
    // select list ends with sPvTipo.
    QString sql = QStringLiteral(" SELECT ") + PIndicaPropriedade + QStringLiteral(" INDICA_PROPRIEDADE, ") + sPvOrdem +
                  QStringLiteral(", MC.DTA_ENTRADA_SAIDA, MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE,"
                                 " MC.OPERACAO, VV.FORMULA, MC.NUMERO_NOTA_FISCAL, GCT.CODIGO_CST, GCT.OPERACAO_FISCAL,"
                                 " (SELECT IDENTIFICACAO FROM OFI_FICHA_SEGUIMENTO WHERE CHASSI = VV.CHASSI)"
                                 " IDENTIFICACAO, CAST('' AS VARCHAR(1)) SITUACAO_PAGAR, VV.CEST CEST_ITEM,"
                                 " (SELECT PCF.CEST FROM PEC_CLASS_FISCAL PCF WHERE PCF.CLASSIFICACAO ="
                                 " VV.POSICAO_FISCAL) CEST") +
                  coluna(PSQLValCustoContabil) + coluna(sPvDados) +
                  QStringLiteral(", CAST(MO.DES_MODELO AS VARCHAR (50)) DES_MODELO, ") + sPvTipo;
    // Movement line, invoice, transaction type, vehicle, model and tax code, all with inner joins,
    // so a row missing any of them drops out.
    sql += QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO MV INNER JOIN FAT_MOVIMENTO_CAPA MC ON (") +
           LigaNota(QStringLiteral("MC"), QStringLiteral("MV")) +
           QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRANSACAO)"
                          " INNER JOIN VEI_VEICULO VV ON (VV.EMPRESA = MV.EMPRESA AND VV.VEICULO = MV.VEICULO)"
                          " INNER JOIN VEI_MODELO MO ON (MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO)"
                          " INNER JOIN GER_CODIGO_TRIBUTACAO GCT ON (GCT.EMPRESA = MV.EMPRESA AND"
                          " GCT.CODIGO_TRIBUTACAO = MV.CODTRIBUTACAO_VEICULO)");
    // Keeps finished invoices of the company, listed dealers and third-party transaction types up
    // to the date. A row stays only if its key equals the vehicle's greatest key on the same
    // company and dealer.
    sql += QStringLiteral(" WHERE MC.EMPRESA = ") + rtl::IntToStr(PEmpresa) + QStringLiteral(" AND MC.REVENDA IN ( ") +
           PRevenda + QStringLiteral(" ) AND MC.STATUS = 'F' AND MC.DTA_ENTRADA_SAIDA <= ") + PDataInvVeiculo +
           QStringLiteral(" AND ") + k + QStringLiteral(" = (SELECT ") + k1 +
           QStringLiteral(" FROM FAT_MOVIMENTO_VEICULO FMV1 INNER JOIN FAT_MOVIMENTO_CAPA FMC1 ON (") +
           LigaNota(QStringLiteral("FMC1"), QStringLiteral("FMV1")) +
           QStringLiteral(") INNER JOIN FAT_TIPO_TRANSACAO TT1 ON (TT1.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO)"
                          " WHERE FMV1.VEICULO = MV.VEICULO AND FMC1.EMPRESA = MC.EMPRESA AND FMC1.REVENDA ="
                          " MC.REVENDA AND FMC1.STATUS = 'F' AND FMC1.DTA_ENTRADA_SAIDA <= ") +
           PDataInvVeiculo + QStringLiteral(") AND TT.TIPO_TRANSACAO IN ( ") + PTransaPoderTerceiros +
           QStringLiteral(" )");
    // The cost columns of the current form are appended here when present, because its stored cost
    // and CFOP sub-select are not aggregated. ORDER BY uses sPvOrdem with its aliases.
    sql += QStringLiteral(" GROUP BY ") + sPvOrdem + QStringLiteral(", MC.DTA_ENTRADA_SAIDA, TT.TIPO") +
           coluna(sPvSQLValCustoContabilGoupBy) +
           QStringLiteral(", MC.TIPO_TRANSACAO, MC.EMPRESA, MC.REVENDA, MC.CLIENTE, MC.OPERACAO,"
                          " MC.NUMERO_NOTA_FISCAL, VV.FORMULA, GCT.CODIGO_CST, GCT.OPERACAO_FISCAL, VV.CEST,"
                          " VV.NOVO_USADO, MO.DES_MODELO ORDER BY ") +
           sPvOrdem;
    return sql;
}

// --- cost and profit expressions of a sale ----------------------------------------------------------------------

namespace {

// One of the costing expressions: the value summed, the formula lines counted ("+" lines minus "-" lines of
// the column, with a further condition), and whether each sum is grouped by vehicle.
struct TValorCusteio {
    // The VVC column that is summed.
    const char* Valor;
    // The VFL column compared with '+' or '-' to pick the lines added and the lines subtracted.
    const char* Coluna;
    // Text appended to each sum's WHERE; it must start with " AND".
    const char* Condicao;
    // When set, each sum is grouped by vehicle.
    bool Agrupa;
};

const char kAtivas[] = " AND VFL.STATUS = 'A'";

// P is the proposal's alias and V the vehicle's. While P.DTA_CALCULO_CUSTEIO is null, the
// vehicle's current costing is read through V; once it is set, the proposal's costing history is
// read through P.
QString ValorCusteio(const TValorCusteio& v, const QString& P, const QString& V) {
    // One signed sum, from the history table or from the current costing.
    const auto soma = [&](bool historico, char sinal) {
        const QString vinculo =
            historico
                ? QStringLiteral("VEI_VEICULO_CUSTEIO_HISTORICO VVC, VEI_FORMULA_LINHA VFL WHERE VVC.EMPRESA = ") + P +
                      QStringLiteral(".EMPRESA_VEICULO AND VVC.VEICULO = ") + P +
                      QStringLiteral(".VEICULO AND VVC.REVENDA = ") + P +
                      QStringLiteral(".REVENDA AND VVC.PROPOSTA = ") + P + QStringLiteral(".PROPOSTA")
                : QStringLiteral("VEI_VEICULO_CUSTEIO VVC, VEI_FORMULA_LINHA VFL WHERE VVC.EMPRESA = ") + V +
                      QStringLiteral(".EMPRESA AND VVC.VEICULO = ") + V + QStringLiteral(".VEICULO");
        // COALESCE turns a missing sum into 0, so the subtraction never becomes NULL. For example,
        // '+' lines of 1200 and '-' lines of 200 give 1000.
        return QStringLiteral("COALESCE((SELECT SUM(VVC.") + QLatin1String(v.Valor) + QStringLiteral(") FROM ") +
               vinculo +
               QStringLiteral(" AND VFL.EMPRESA = VVC.EMPRESA AND VFL.FORMULA = VVC.FORMULA AND VFL.LINHA_FORMULA ="
                              " VVC.LINHA_FORMULA AND VFL.") +
               QLatin1String(v.Coluna) + QStringLiteral(" = '") + QLatin1Char(sinal) + QLatin1Char('\'') +
               QLatin1String(v.Condicao) +
               (v.Agrupa ? QStringLiteral(" GROUP BY VVC.EMPRESA, VVC.VEICULO") : QString()) + QStringLiteral("), 0)");
    };
    // The result is the '+' sum minus the '-' sum, from the source chosen by the proposal's
    // costing date.
    return QStringLiteral(" CASE WHEN ") + P + QStringLiteral(".DTA_CALCULO_CUSTEIO IS NULL THEN (") +
           soma(false, '+') + QStringLiteral(" - ") + soma(false, '-') + QStringLiteral(") ELSE (") + soma(true, '+') +
           QStringLiteral(" - ") + soma(true, '-') + QStringLiteral(") END ");
}

} // namespace

// Sums VAL_HISTORICO over active lines, signed by CUSTO_TOTAL.
QString TdmFuncoesGerais::MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo) {
    return ValorCusteio({"VAL_HISTORICO", "CUSTO_TOTAL", kAtivas, true}, vcr_proposta, vcr_veiculo);
}

// Sums VAL_PRESENTE over active lines, signed by CUSTO_TOTAL.
QString TdmFuncoesGerais::MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo) {
    return ValorCusteio({"VAL_PRESENTE", "CUSTO_TOTAL", kAtivas, true}, vcr_proposta, vcr_veiculo);
}

// Sums VAL_PRESENTE over active lines, signed by LUCRO_BRUTO.
QString TdmFuncoesGerais::MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo) {
    return ValorCusteio({"VAL_PRESENTE", "LUCRO_BRUTO", kAtivas, true}, vcr_proposta, vcr_veiculo);
}

// Contribution-margin lines of every status, but those of type B and C.
QString TdmFuncoesGerais::MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo) {
    // Not grouped by vehicle, and the status is not filtered.
    return ValorCusteio({"VAL_PRESENTE", "MARGEM_CONTRIBUICAO", " AND VFL.TIPO NOT IN ('B', 'C')", false}, vcr_proposta,
                        vcr_veiculo);
}

// The proposal's present sale value, else the vehicle's, else 0.
QString TdmFuncoesGerais::MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo) {
    return QStringLiteral(" COALESCE(") + vcr_proposta + QStringLiteral(".VAL_PRESENTE_VENDA, ") + vcr_veiculo +
           QStringLiteral(".VAL_PRESENTE_VENDA, 0) ");
}

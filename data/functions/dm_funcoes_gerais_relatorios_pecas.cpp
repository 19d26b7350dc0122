// The parts report SQL builders of the client module: the dealer's parts that are with third parties and the
// third parties' parts the dealer holds. One text for every database kind; the caller's values, lists, date
// literals, table expression and condition go in as given.
#include "data/functions/dm_funcoes_gerais.h"
#include "data/functions/relatorios_sql.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using relatorios::LigaNota;
using relatorios::Lista;

namespace {

// The five item columns every block selects after the customer.
const char kColunasItem[] =
    "PIE.ITEM_ESTOQUE_PUB, PIE.DES_ITEM_ESTOQUE, PIE.UNIDADE_MEDIDA, PIE.POSICAO_FISCAL, PIE.COD_EAN_GTIN";
// A left join, so items whose fiscal position has no classification row are kept, with a null
// CEST.
const char kClasseFiscal[] = " left join PEC_CLASS_FISCAL PCF on (PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL)";

// Groups are formatted by relatorios::Lista and brands placed inside parentheses as given; with no
// groups neither filter is added, even if brands are given.
QString GruposEMarcas(const QString& grupos, const QString& marcas) {
    return grupos.isEmpty() ? QString()
                            : Lista(QStringLiteral(" and PIE.GRUPO IN "), grupos) +
                                  QStringLiteral(" and PIE.MARCA IN (") + marcas + QLatin1Char(')');
}

} // namespace

// Builds a union of blocks with the same eighteen columns in the same order: A always, B only with
// both dates, C only when TransacoesFora gives codes, D always. pRevenda is put inside "in (...)"
// as given, so it is a comma-separated list of dealer numbers.
QString TdmFuncoesGerais::MontaSQLQtdPecasTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque,
                                                    const QString& pDataInicial, const QString& pDataFinal,
                                                    const QString& PGrupos, const QString& PMarcas,
                                                    const QString& PTabela, const QString& PAnoeMesTabela, int PAno,
                                                    int PMes) {
    // An empty list leaves block C out entirely.
    const QString foraDoEstoque = TransacoesFora(pEmpresa, pRevenda);
    // Block D joins this table under the alias PIR, so a table expression given by the caller must
    // expose PIR with EMPRESA, REVENDA, ITEM_ESTOQUE and VAL_ESTOQUE.
    const QString tabela = PTabela.isEmpty() ? QStringLiteral("PEC_ITEM_REVENDA PIR") : PTabela;
    const QString e = rtl::IntToStr(pEmpresa);
    const QString item = rtl::IntToStr(pItemEstoque);
    // The period counts only when both dates are given; with either one empty, block A falls back
    // on the parts whose situation is "T" and block B is left out.
    const bool datas = !pDataInicial.isEmpty() && !pDataFinal.isEmpty();
    // Worked out once and appended to every block, always before its group by.
    const QString grupos = GruposEMarcas(PGrupos, PMarcas);

    // Blocks A and B: parts of work orders sent out with the remittance invoice FMC.
    const QString os =
        QStringLiteral("select POS.ITEM_ESTOQUE, cast(POS.NRO_OS AS VARCHAR(7)) NRO_OS, FMC.TIPO_TRANSACAO, "
                       "SUM(POS.QUANTIDADE) QUANTIDADE, FCL.NOME, FMC.DTA_ENTRADA_SAIDA, FMC.NUMERO_NOTA_FISCAL, "
                       "FCL.CLIENTE, ") +
        QLatin1String(kColunasItem) +
        QStringLiteral(", sum(POS.VAL_UNITARIO * POS.QUANTIDADE) VAL_TOTAL_NOTA_ITEM, FMC.CLIENTE CLIENTE_NF,"
                       " PIE.GRUPO, PIE.MARCA, PCF.CEST, PIE.CEST CEST_ITEM"
                       " from OFI_PECA_OS POS"
                       " inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = POS.EMPRESA and PIE.ITEM_ESTOQUE ="
                       " POS.ITEM_ESTOQUE)") +
        QLatin1String(kClasseFiscal) +
        QStringLiteral(" inner join OFI_ORDEM_SERVICO OOS on (OOS.EMPRESA = POS.EMPRESA and OOS.REVENDA ="
                       " POS.REVENDA and OOS.NRO_OS = POS.NRO_OS and OOS.CONTATO = POS.CONTATO)"
                       " inner join OFI_ATENDIMENTO OAT on (OAT.EMPRESA = OOS.EMPRESA and OAT.REVENDA = OOS.REVENDA"
                       " and OAT.CONTATO = OOS.CONTATO)"
                       " inner join CAC_CONTATO CON on (CON.CONTATO = OAT.CONTATO and CON.EMPRESA = OAT.EMPRESA and"
                       " CON.REVENDA = OAT.REVENDA)"
                       " inner join FAT_CLIENTE FCL on (FCL.CLIENTE = CON.CLIENTE)"
                       " left outer join FAT_MOVIMENTO_CAPA FMC on (FMC.EMPRESA = POS.EMPRESA and FMC.REVENDA ="
                       " POS.REVENDA and FMC.CONTATO = POS.CONTATO_NF_REMESSA and FMC.INTEGRACAO_LIVRO_FISCAL ="
                       " 'S')"
                       " where POS.EMPRESA = ") +
        e + QStringLiteral(" and POS.REVENDA in (") + pRevenda + QLatin1Char(')') +
        (pItemEstoque > 0 ? QStringLiteral(" and POS.ITEM_ESTOQUE = ") + item : QString());
    // Not yet returned at the end of the period.
    const QString naoRetornada =
        QStringLiteral(" and (POS.CONTATO_NF_RETORNO IS NULL or exists (select FMC3.CONTATO from FAT_MOVIMENTO_CAPA"
                       " FMC3 where FMC3.EMPRESA = POS.EMPRESA and FMC3.REVENDA = POS.REVENDA and FMC3.CONTATO ="
                       " POS.CONTATO_NF_RETORNO and FMC3.DTA_ENTRADA_SAIDA > ") +
        pDataFinal + QStringLiteral(" and FMC3.STATUS = 'F'))");
    // Shared by blocks A and B so their rows group alike; it repeats each non-aggregate expression
    // of the select, the cast of NRO_OS included.
    const QString agrupaOs =
        QStringLiteral(" group by POS.ITEM_ESTOQUE, cast(POS.NRO_OS AS VARCHAR(7)), FMC.TIPO_TRANSACAO, FCL.NOME,"
                       " FMC.DTA_ENTRADA_SAIDA, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, ") +
        QLatin1String(kColunasItem) + QStringLiteral(", FMC.CLIENTE, PIE.GRUPO, PIE.MARCA, PCF.CEST, PIE.CEST");

    // os ends inside its where clause, after the company, dealer and item conditions, so
    // everything appended next is joined to them with "and".
    QString sql = os;
    if (datas)
        sql += QStringLiteral(" and FMC.DTA_ENTRADA_SAIDA between ") + pDataInicial + QStringLiteral(" and ") +
               pDataFinal + naoRetornada;
    else
        sql += QStringLiteral(" and POS.SITUACAO     = 'T'");
    // The group and brand filter has to come before the group by, since it belongs to the where
    // clause.
    sql += grupos + agrupaOs;
    // Sent before the period and still out at its end.
    if (datas)
        sql += QStringLiteral(" union ") + os + QStringLiteral(" and FMC.DTA_ENTRADA_SAIDA < ") + pDataInicial +
               naoRetornada + grupos + agrupaOs;

    // Block C: exits of the stock-neutral transactions not yet returned.
    if (!foraDoEstoque.isEmpty())
        sql += QStringLiteral(" union select FMI.ITEM_ESTOQUE, '' NRO_OS, FMC.TIPO_TRANSACAO, sum(FMI.QUANTIDADE)"
                              " QUANTIDADE, FCL.NOME, FMC.DTA_ENTRADA_SAIDA, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, ") +
               QLatin1String(kColunasItem) +
               QStringLiteral(", FMI.VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF, PIE.GRUPO, PIE.MARCA, PCF.CEST, PIE.CEST"
                              " CEST_ITEM from FAT_MOVIMENTO_CAPA FMC"
                              " inner join FAT_MOVIMENTO_ITEM FMI on (") +
               LigaNota(QStringLiteral("FMI"), QStringLiteral("FMC"), QStringLiteral("and")) +
               QStringLiteral(") inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = FMI.EMPRESA and PIE.ITEM_ESTOQUE ="
                              " FMI.ITEM_ESTOQUE)") +
               QLatin1String(kClasseFiscal) +
               QStringLiteral(" inner join FAT_CLIENTE FCL on (FCL.CLIENTE = FMC.CLIENTE) where FMC.EMPRESA = ") + e +
               QStringLiteral(" and FMC.REVENDA in (") + pRevenda + QStringLiteral(") and FMC.STATUS = 'F'") +
               (pItemEstoque > 0 ? QStringLiteral(" and FMI.ITEM_ESTOQUE = ") + item : QString()) +
               QStringLiteral(" and FMC.TIPO_TRANSACAO in (") + foraDoEstoque +
               QStringLiteral(") and FMC.INTEGRACAO_LIVRO_FISCAL = 'S'") +
               (pDataFinal.isEmpty() ? QString() : QStringLiteral(" and FMC.DTA_ENTRADA_SAIDA < ") + pDataFinal) +
               QStringLiteral(" and exists (select FTT.TIPO from FAT_TIPO_TRANSACAO FTT where FTT.TIPO_TRANSACAO ="
                              " FMC.TIPO_TRANSACAO and FTT.TIPO = 'S')"
                              " and not exists (select OPO.NRO_OS from OFI_PECA_OS OPO where OPO.EMPRESA = FMC.EMPRESA"
                              " and OPO.REVENDA = FMC.REVENDA and OPO.CONTATO_NF_REMESSA = FMC.CONTATO)"
                              " and not exists (select FMC2.FATOPERACAO from FAT_MOVIMENTO_CAPA FMC2 where"
                              " FMC2.EMPRESA = FMC.EMPRESA and FMC2.REVENDA = FMC.REVENDA and"
                              " FMC2.FATOPERACAO_ORIGINAL = FMC.FATOPERACAO)") +
               grupos +
               QStringLiteral(" group by FMI.ITEM_ESTOQUE, FMC.TIPO_TRANSACAO, FCL.NOME, FMC.DTA_ENTRADA_SAIDA,"
                              " FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, ") +
               QLatin1String(kColunasItem) +
               QStringLiteral(", FMI.VAL_TOTAL_NOTA_ITEM, PIE.GRUPO, PIE.MARCA, PCF.CEST, PIE.CEST");

    // Block D: parts kept in customers' warehouses. Firebird does not unite a date with the invoices' timestamps.
    const QString dataFinal = pDataFinal.isEmpty() ? QStringLiteral("null")
                              : Aplicacao && Aplicacao->BancoDados() == QLatin1String("INTERBASE")
                                  ? QStringLiteral("CAST(") + pDataFinal + QStringLiteral(" AS TIMESTAMP)")
                                  : pDataFinal;
    // Block D is always added; with no end date its date column is a null literal. PAnoeMesTabela
    // is placed right after the dealer list, so it must be empty or start with " and"; the year
    // and month pick the warehouse rows.
    sql += QStringLiteral(" union select PIA.ITEM_ESTOQUE, '' NRO_OS, '' TIPO_TRANSACAO, PIA.QUANTIDADE, FCL.NOME, ") +
           dataFinal + QStringLiteral(" DTA_ENTRADA_SAIDA, 0 NUMERO_NOTA_FISCAL, FCL.CLIENTE, ") +
           QLatin1String(kColunasItem) +
           QStringLiteral(", PIR.VAL_ESTOQUE VAL_TOTAL_NOTA_ITEM, PIA.CLIENTE_ARMAZEM CLIENTE_NF, PIE.GRUPO,"
                          " PIE.MARCA, PCF.CEST, PIE.CEST CEST_ITEM from PEC_ITEM_ARMAZEM PIA inner join ") +
           tabela +
           QStringLiteral(" on (PIR.EMPRESA = PIA.EMPRESA and PIR.REVENDA = PIA.REVENDA and PIR.ITEM_ESTOQUE ="
                          " PIA.ITEM_ESTOQUE) inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = PIR.EMPRESA and"
                          " PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE)") +
           QLatin1String(kClasseFiscal) +
           QStringLiteral(" inner join FAT_CLIENTE FCL on (FCL.CLIENTE = PIA.CLIENTE_ARMAZEM) where PIA.EMPRESA = ") +
           e + QStringLiteral(" and PIA.REVENDA in (") + pRevenda + QLatin1Char(')') + PAnoeMesTabela +
           QStringLiteral(" and PIA.ANO = ") + rtl::IntToStr(PAno) + QStringLiteral(" and PIA.MES = ") +
           rtl::IntToStr(PMes) + grupos;
    // "order by 1" sorts the whole union by its first column, the item code.
    return sql + QStringLiteral(" order by 1 ");
}

// Lists invoice lines of the transactions of subtype "P"; with pMostrarPT "P" only entries still
// partly held are kept, and their quantity is what has not been sent back.
QString TdmFuncoesGerais::MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque,
                                                            const QString& pDataInicial, const QString& pDataFinal,
                                                            const QString& pMostrarPT, const QString& PGrupos,
                                                            const QString& PMarcas) {
    // The "P" mode changes three things together: the net quantity, the filter on entries only,
    // and the outstanding-quantity filter with its groups and brands.
    const bool soPT = pMostrarPT == QLatin1String("P");
    const QString item = rtl::IntToStr(pItemEstoque);
    // X: the quantity already sent back by the exits of subtype "P" tied to the entry.
    const QString devolvida =
        QStringLiteral("(select SUM(coalesce(FMI3.QUANTIDADE, 0)) from FAT_MOVIMENTO_CAPA FMC3, FAT_MOVIMENTO_ITEM"
                       " FMI3, FAT_TIPO_TRANSACAO FTT2 where FTT2.TIPO_TRANSACAO = FMI3.TIPO_TRANSACAO and"
                       " FTT2.SUBTIPO_TRANSACAO = 'P' and FTT2.TIPO = 'S' and FMI3.EMPRESA = FMI.EMPRESA and"
                       " FMI3.REVENDA = FMI.REVENDA and FMI3.ITEM_ESTOQUE = ") +
        (pItemEstoque > 0 ? item : QStringLiteral("FMI.ITEM_ESTOQUE")) + QStringLiteral(" and ") +
        LigaNota(QStringLiteral("FMC3"), QStringLiteral("FMI3"), QStringLiteral("and")) +
        QStringLiteral(" and FMC3.STATUS = 'F' and FMC3.FATOPERACAO_ORIGINAL_PT = FMC.FATOPERACAO)");
    // The correlated sum is null when nothing was sent back, hence the coalesce. For example, an
    // entry of 10 with returns of 4 and 3 shows QUANTIDADE 3 and is kept since 7 < 10, while
    // returns adding up to 10 drop it.
    const QString naoDevolvida = QStringLiteral("coalesce(") + devolvida + QStringLiteral(", 0)");

    // QUANTIDADE_TOTAL keeps the full line quantity beside the net one. The inner join on
    // PEC_GRUPO drops items with no group row, while CEST comes from a subselect that gives null
    // when no classification exists.
    QString sql =
        QStringLiteral("select FMC.DTA_ENTRADA_SAIDA, FMI.ITEM_ESTOQUE, FMC.TIPO_TRANSACAO, ") +
        (soPT ? QStringLiteral("FMI.QUANTIDADE - ") + naoDevolvida + QStringLiteral(" QUANTIDADE")
              : QStringLiteral("FMI.QUANTIDADE")) +
        QStringLiteral(", (select FTT.TIPO from FAT_TIPO_TRANSACAO FTT where FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO)"
                       " TIPO, FMI.QUANTIDADE QUANTIDADE_TOTAL, FCL.NOME, PIE.MARCA, PIE.GRUPO, PIE.UNIDADE_MEDIDA,"
                       " cast(GRP.DES_GRUPO as varchar (50)) DES_GRUPO, FMC.NUMERO_NOTA_FISCAL, FCL.CLIENTE, ") +
        QLatin1String(kColunasItem) +
        QStringLiteral(", FMI.VAL_TOTAL_NOTA_ITEM, 0 CLIENTE_NF, (select PCF.CEST from PEC_CLASS_FISCAL PCF where"
                       " PCF.CLASSIFICACAO = PIE.POSICAO_FISCAL) CEST, PIE.CEST CEST_ITEM"
                       " from FAT_MOVIMENTO_CAPA FMC inner join FAT_MOVIMENTO_ITEM FMI on (") +
        LigaNota(QStringLiteral("FMI"), QStringLiteral("FMC"), QStringLiteral("and")) +
        QStringLiteral(") inner join PEC_ITEM_ESTOQUE PIE on (PIE.EMPRESA = FMI.EMPRESA and PIE.ITEM_ESTOQUE ="
                       " FMI.ITEM_ESTOQUE) inner join PEC_GRUPO GRP on (GRP.MARCA = PIE.MARCA and GRP.GRUPO ="
                       " PIE.GRUPO) inner join FAT_CLIENTE FCL on (FCL.CLIENTE = FMC.CLIENTE)"
                       " where FMC.EMPRESA = ") +
        rtl::IntToStr(pEmpresa) + QStringLiteral(" and FMC.REVENDA in (") + pRevenda +
        QStringLiteral(") and FMC.STATUS = 'F'") +
        (pItemEstoque > 0 ? QStringLiteral(" and FMI.ITEM_ESTOQUE = ") + item : QString());
    // Both dates must be given; only the end date limits the rows.
    if (!pDataInicial.isEmpty() && !pDataFinal.isEmpty())
        sql += QStringLiteral(" and FMC.DTA_ENTRADA_SAIDA <= ") + pDataFinal;
    // Only transactions of subtype "P" are listed; in the "P" mode only those of type "E", the
    // entries.
    sql += QStringLiteral(" and FMC.INTEGRACAO_LIVRO_FISCAL = 'S' and exists (select FTT.TIPO_TRANSACAO from"
                          " FAT_TIPO_TRANSACAO FTT where FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO and"
                          " FTT.SUBTIPO_TRANSACAO = 'P'") +
           (soPT ? QStringLiteral(" and FTT.TIPO = 'E'") : QString()) + QLatin1Char(')');
    // Group and brand filters are added only in the "P" mode; otherwise PGrupos and PMarcas are
    // not used.
    if (soPT)
        sql += QStringLiteral(" and ") + naoDevolvida + QStringLiteral(" < FMI.QUANTIDADE") +
               GruposEMarcas(PGrupos, PMarcas);
    // Sorted by the first column, the entry or exit date.
    return sql + QStringLiteral(" order by 1 ");
}

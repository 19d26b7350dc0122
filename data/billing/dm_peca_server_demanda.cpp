// The line steps that keep the item's history and commercial data in its dealership: the monthly sales demand,
// future delivery, future sale and order-note quantities, the quantity ordered from the supplier, the counter
// reservations and workshop allocations a sale consumes, the contact's estimates, the automatic price, the last
// purchase, the entry and exit dates and the transaction order stamped on the invoice line.

#include <QRegularExpression>

#include "data/billing/dm_peca_server.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

const QString kSim = QStringLiteral("S");

using Int128 = __int128;

// A number written as decimal text ("9.333333333333334", "150.00", "1E-5") as a whole number and a power of ten.
bool Decimal(const QString& texto, Int128& inteiro, int& expoente) {
    static const QRegularExpression numero(QStringLiteral("^([-+]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([-+]?[0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = numero.match(texto.trimmed());
    const QString digitos = m.captured(2) + m.captured(3);
    if (!m.hasMatch() || digitos.isEmpty() || digitos.size() > 30) return false;
    inteiro = 0;
    for (const QChar c : digitos)
        inteiro = inteiro * 10 + (c.unicode() - u'0');
    if (m.captured(1) == QLatin1String("-")) inteiro = -inteiro;
    expoente = m.captured(4).toInt() - int(m.captured(3).size());
    return true;
}

// "base + (base * margem/100)" as the database computes it, exactly, rounded to the 4 decimals of the price
// columns with halves away from zero (as the engine assigns a longer scale); empty when a text is no number.
// Computed here, since the engine's exact arithmetic overflows on a base with many decimals.
QString PrecoComMargem(const QString& base, const QString& margem) {
    Int128 b = 0, g = 0;
    int eb = 0, eg = 0;
    if (!Decimal(base, b, eb) || !Decimal(margem, g, eg) || eg > 0 || eg < -8) return QString();
    // base * (100 + margem) / 100, in units of 10^-4: b * (100 * 10^-eg + g) * 10^(eb + eg - 2 + 4).
    Int128 fator = 100;
    for (int i = 0; i < -eg; ++i)
        fator *= 10;
    fator += g;
    const int escala = eb + eg + 2;
    if (escala > 20 || escala < -36) return QString();
    Int128 preco = b * fator;
    for (int i = 0; i < escala; ++i)
        preco *= 10;
    if (escala < 0) {
        Int128 divisor = 1;
        for (int i = 0; i < -escala; ++i)
            divisor *= 10;
        const Int128 resto = preco % divisor;
        preco /= divisor;
        if ((resto < 0 ? -resto : resto) * 2 >= divisor) preco += preco < 0 || resto < 0 ? -1 : 1;
    }
    const bool negativo = preco < 0;
    if (negativo) preco = -preco;
    QString digitos;
    do {
        digitos.prepend(QChar(u'0' + int(preco % 10)));
        preco /= 10;
    } while (preco != 0);
    digitos = digitos.rightJustified(5, QLatin1Char('0'));
    digitos.insert(digitos.size() - 4, QLatin1Char('.'));
    return negativo ? QLatin1Char('-') + digitos : digitos;
}

} // namespace

// Line step 2: the first posted movement of an item in the month restarts its five demand counters. Only in the
// database's month (months compared without the year); the invoice being moved does not count.
void TdmPecaServer::ZeraDemandaMensal(TContextoMovimento& m, TValoresLinha&) {
    if (rtl::MonthOf(m.MomentoProcessamento) != MesBanco(m)) return;
    const int item = cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    Abre(sdsBAux,
         QStringLiteral(
             "select count(fmi.item_estoque) qtd from fat_movimento_capa fmc inner join fat_movimento_item fmi "
             "on (fmi.empresa = fmc.empresa and fmi.revenda = fmc.revenda and "
             "fmi.numero_nota_fiscal = fmc.numero_nota_fiscal and "
             "fmi.serie_nota_fiscal = fmc.serie_nota_fiscal and fmi.tipo_transacao = fmc.tipo_transacao and "
             "fmi.contador = fmc.contador) "
             "where fmc.empresa = %1 and fmc.revenda = %2 and fmi.item_estoque = %3 and fmc.status = 'F' and "
             "fmc.dta_entrada_saida between %4 and %5 and fmc.numero_nota_fiscal not in "
             "(select numero_nota_fiscal from fat_movimento_capa where %6)")
             .arg(m.Empresa)
             .arg(m.Revenda)
             .arg(item)
             .arg(DataSql(m, PrimeiroDiaMes(m.MomentoProcessamento)), DataSql(m, UltimoDiaTdt(m.MomentoProcessamento)),
                  ChavesNota(m)));
    const bool movimentado = sdsBAux->Fields()[0]->AsInteger() != 0;
    sdsBAux->Close();
    if (movimentado) return;
    Executa(sdsBAux, QStringLiteral("update PEC_ITEM_REVENDA set DEMANDA_BALCAO = 0, DEMANDA_OFICINA = 0, "
                                    "DEMANDA_TELEMARK = 0, OCORRENCIA_VENDAS = 0, DEMANDA_MES = 0 where ") +
                         ChavesItem(m, item));
}

// Line step 11: quantities on order for future delivery (entries), future sale (exits) and order notes.
void TdmPecaServer::EncomendasOrdens(TContextoMovimento& m, TValoresLinha& l) {
    const QString chaves = ChavesItem(m, l.ItemEstoque);
    const QString tabela = QStringLiteral("PEC_ITEM_REVENDA"), piso = QStringLiteral("0.01");
    if (m.EncomendaEntregaFutura == kSim && m.Entrada())
        MovimentaComPiso(tabela, chaves, QStringLiteral("QTD_ENTREGA_FUTURA"), true, m.SinalContador, l.Q, piso, false,
                         true);
    if (m.EncomendaVendaFutura == kSim && m.Saida())
        MovimentaComPiso(tabela, chaves, QStringLiteral("QTD_VENDA_FUTURA"), true, m.SinalEstoque, l.Q, piso, false,
                         true);
    if (m.NotaOrdem != kSim || m.Marca != QLatin1String("CUMI") || !m.Saida()) return;
    if (m.Operacao != QLatin1String("C"))
        MovimentaComPiso(tabela, chaves, QStringLiteral("QTD_ORDEM"), true, m.SinalEstoque, l.Q, piso, false, true);
    else
        Executa(sdsTrNF03, QStringLiteral("update CUM_NF_ORDEM_ITEM set STATUS = 'C' where EMPRESA = %1 and "
                                          "REVENDA = %2 and CONTATO = %3")
                               .arg(m.Empresa)
                               .arg(m.Revenda)
                               .arg(m.Contato));
}

// Line step 12: a line that comes in against an order writes the quantity off what is on order.
void TdmPecaServer::QuantidadePedida(TContextoMovimento& m, TValoresLinha& l) {
    if (m.SinalEstoque != QLatin1String(" + ") || l.Pedido.trimmed().isEmpty()) return;
    const QString chaves = ChavesItem(m, l.ItemEstoque);
    Executa(sdsTrNF03,
            QStringLiteral("update PEC_ITEM_REVENDA set QTD_PEDIDA = 0 where %1 and QTD_PEDIDA < %2").arg(chaves, l.Q));
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set QTD_PEDIDA = QTD_PEDIDA%1%2 where %3 and "
                                      "QTD_PEDIDA >= %2")
                           .arg(m.SinalContador, l.Q, chaves));
}

// Line step 12 (subtypes "D", "I", "N", "T", letter "N"): the sale consumes the counter reservations or, for a
// workshop contact, the allocation; the contact's estimates close; an entry of subtype "N" prices the item and
// records the last purchase.
void TdmPecaServer::ReservasOrcamentosPrecos(TContextoMovimento& m, TValoresLinha& l) {
    if (m.OrigemContato != QLatin1String("O")) {
        ReservasBalcao(m, l);
    } else {
        const QString chaves = ChavesItem(m, l.ItemEstoque);
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set QTD_ALOCADA = 0 where %1 and QTD_ALOCADA <= %2")
                               .arg(chaves, l.Q));
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set QTD_ALOCADA = QTD_ALOCADA - %2 where %1 and "
                                          "QTD_ALOCADA > %2")
                               .arg(chaves, l.Q));
    }
    Executa(sdsTrNF03,
            QStringLiteral("update OFI_ORCAMENTO set SITUACAO = 9 where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3")
                .arg(m.Empresa)
                .arg(m.Revenda)
                .arg(m.Contato));
    if (m.Entrada() && m.Subtipo == QLatin1String("N")) PrecoAutomaticoUltimaCompra(m, l);
}

// The four counter-reservation statements: the counter and boutique reservations of the header's contact on
// the item are consumed by q (to 0 when they hold no more than q).
void TdmPecaServer::ReservasBalcao(TContextoMovimento& m, TValoresLinha& l) {
    const auto reservadas = [&](const char* boutique) {
        return QStringLiteral(" and ITEM_ESTOQUE in (select ITEM_ESTOQUE from PEC_PECA_BALCAO where EMPRESA = %1 and "
                              "REVENDA = %2 and ATENDE_BALCAO = %3 and CONTATO_BOUTIQUE = '%4' and COMPROMETIDO = 'S')")
            .arg(m.Empresa)
            .arg(m.Revenda)
            .arg(m.Contato)
            .arg(QLatin1String(boutique));
    };
    const QString chaves = ChavesItem(m, l.ItemEstoque);
    const struct {
        const char* coluna;
        const char* boutique;
        bool zera;
    } comandos[] = {{"QTD_NEGOCIACAO", "N", true},
                    {"QTD_NEGOCIACAO_BOUTIQUE", "S", true},
                    {"QTD_NEGOCIACAO", "N", false},
                    {"QTD_NEGOCIACAO_BOUTIQUE", "S", false}};
    for (const auto& c : comandos) {
        const QString coluna = QLatin1String(c.coluna);
        Executa(sdsTrNF03, c.zera ? QStringLiteral("update PEC_ITEM_REVENDA set %1 = 0 where %2 and %1 <= %3%4")
                                        .arg(coluna, chaves, l.Q, reservadas(c.boutique))
                                  : QStringLiteral("update PEC_ITEM_REVENDA set %1 = %1 - %3 where %2 and %1 > %3%4")
                                        .arg(coluna, chaves, l.Q, reservadas(c.boutique)));
    }
}

// The group's automatic price from the line's unit price (or unit cost), then the last purchase.
void TdmPecaServer::PrecoAutomaticoUltimaCompra(TContextoMovimento& m, TValoresLinha& l) {
    Abre(sdsBAux, QStringLiteral("select PGR.PRECO_AUTOMATICO, PGR.CALCULO_PRECO_AUTOMATICO, PGR.PCT_LUCRO "
                                 "from PEC_GRUPO PGR, PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = %1 and "
                                 "PIE.ITEM_ESTOQUE = %2 and PIE.GRUPO = PGR.GRUPO and PIE.MARCA = PGR.MARCA")
                      .arg(m.Empresa)
                      .arg(l.ItemEstoque));
    if (!sdsBAux->IsEmpty() && sdsBAux->FieldByName(QStringLiteral("PRECO_AUTOMATICO"))->AsString() == kSim) {
        const QString base =
            sdsBAux->FieldByName(QStringLiteral("CALCULO_PRECO_AUTOMATICO"))->AsString() == QLatin1String("C")
                ? l.CustoUnitario
                : l.PrecoUnitario;
        const QString margem =
            rtl::FormatFloat(QStringLiteral("###0.00"), sdsBAux->FieldByName(QStringLiteral("PCT_LUCRO"))->AsFloat())
                .replace(QLatin1Char(','), QLatin1Char('.'));
        // The price with the group's margin, worked out here before it reaches the statement (an unrounded cost
        // overflows the engine's exact arithmetic); a text that is no number keeps the expression in the SQL.
        QString preco = PrecoComMargem(base, margem);
        if (preco.isEmpty()) preco = QStringLiteral("%1 + (%1 * %2/100)").arg(base, margem);
        Executa(sdsBAux, QStringLiteral("update PEC_ITEM_ESTOQUE set DTA_PRECO_ANTER = DTA_PRECO_ATUAL, "
                                        "PRECO_PUBLICO_ANTER = PRECO_PUBLICO_ATUAL, DTA_PRECO_ATUAL = %1, "
                                        "PRECO_A_VISTA = %2, PRECO_PUBLICO_ATUAL = %2 where EMPRESA = %3 and "
                                        "ITEM_ESTOQUE = %4")
                             .arg(m.DataDocumentoSql, preco)
                             .arg(m.Empresa)
                             .arg(l.ItemEstoque));
    }
    sdsBAux->Close();
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set DTA_ULT_COMPRA = %1, QTD_ULT_COMPRA = %2, "
                                      "CUS_ULT_COMPRA = %3 where %4")
                           .arg(m.DataDocumentoSql, l.Q, l.PrecoUnitario, ChavesItem(m, l.ItemEstoque)));
}

// Line step 14: last entry, first entry and exit dates, the transaction order and the sales demand.
void TdmPecaServer::DatasDemanda(TContextoMovimento& m, TValoresLinha& l) {
    const QString chaves = ChavesItem(m, l.ItemEstoque);
    if (m.Entrada() && m.Postagem())
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set DTA_ULT_ENTRADA = %1, QTD_ULT_ENTRADA = %2, "
                                          "CUS_ULT_ENTRADA = %3 where %4")
                               .arg(m.DataEntradaSaidaSql, l.Q, l.CustoUnitario, chaves));
    // 01/01/1900 stands for an item that never came in.
    if (m.Entrada() && Em(m.Subtipo, "ANT"))
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set DTA_PRIM_ENTRADA = %1 where %2 and "
                                          "DTA_PRIM_ENTRADA = %3")
                               .arg(m.DataEntradaSaidaSql, chaves, DataSql(m, rtl::EncodeDate(1900, 1, 1))));
    if (m.Saida())
        Executa(
            sdsTrNF03,
            QStringLiteral("update PEC_ITEM_REVENDA set DTA_SAIDA = %1 where %2").arg(m.DataEntradaSaidaSql, chaves));
    if (m.Postagem()) OrdemTransacao(m, l);
    DemandaVendas(m, l);
}

// The item's transaction order and its availability after the line, stamped on the invoice's lines of it.
void TdmPecaServer::OrdemTransacao(TContextoMovimento& m, TValoresLinha& l) {
    Abre(sdsTrNF03, QStringLiteral("select ORDEM_TRANSACAO, ((QTD_CONTABIL+QTD_PEDIDA)-(QTD_NEGOCIACAO+QTD_BOUTIQUE+"
                                   "QTD_RES_OFICINA+QTD_ALOCADA+QTD_ORCADA+QTD_LITIGIO+QTD_TERCEIROS+QTD_CONFERENCIA+"
                                   "QTD_COMPROMETIDA)) DISPONIVEL from PEC_ITEM_REVENDA where ") +
                        ChavesItem(m, l.ItemEstoque));
    if (sdsTrNF03->IsEmpty()) return;
    const auto valor = [this](const char* nome) {
        const dal::TField* f = sdsTrNF03->FieldByName(QLatin1String(nome));
        return f->IsNull() ? QStringLiteral("null") : Num(f->AsFloat());
    };
    const QString ordem = valor("ORDEM_TRANSACAO"), disponivel = valor("DISPONIVEL");
    Executa(sdsTrNF03, QStringLiteral("update FAT_MOVIMENTO_ITEM set ORDEM_TRANSACAO = %1, QTD_DISPONIVEL = "
                                      "QUANTIDADE + %2 where %3 and ITEM_ESTOQUE = %4")
                           .arg(ordem, disponivel, ChavesNota(m), QString::number(l.ItemEstoque)));
}

// The month's sales demand of an exit, in the database's month: the total, the number of sales and the
// department's column.
void TdmPecaServer::DemandaVendas(TContextoMovimento& m, TValoresLinha& l) {
    if (cdsTrNF02->FieldByName(QStringLiteral("ATUALIZA_DEMANDA"))->AsString() != kSim || !m.Saida()) return;
    if (m.Subtipo == QLatin1String("T") &&
        cdsTrNF02->FieldByName(QStringLiteral("ATUALIZA_DEMANDA_TRANSF"))->AsString() != kSim)
        return;
    if (rtl::MonthOf(m.DtaEntradaSaida) != MesBanco(m)) return;
    const QString chaves = ChavesItem(m, l.ItemEstoque);
    const QString& s = m.SinalContador;
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set DEMANDA_MES = DEMANDA_MES%1%2, "
                                      "OCORRENCIA_VENDAS = OCORRENCIA_VENDAS%1%3 where %4")
                           .arg(s, l.Q, QStringLiteral("1"), chaves));
    const QString coluna = m.IdentificacaoDepartamento == QLatin1String("T")   ? QStringLiteral("DEMANDA_TELEMARK")
                           : m.IdentificacaoDepartamento == QLatin1String("O") ? QStringLiteral("DEMANDA_OFICINA")
                                                                               : QStringLiteral("DEMANDA_BALCAO");
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set %1 = %1%2%3 where %4").arg(coluna, s, l.Q, chaves));
}

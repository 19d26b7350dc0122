// Line step 15, entries only: price divergence notices, the receipt of the line's purchase order and the
// arrival of pending parts with its notices. Every notice is a GER_MENSAGEM row at a moment of its own.

#include <cmath>

#include "data/billing/dm_peca_server.h"
#include "data/general/dm_geral.h"
#include "data/general/mensagem_interna.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

void TdmPecaServer::EntradaPedidos(TContextoMovimento& m, TValoresLinha& l) {
    if (!m.Entrada()) return;
    AvisosDivergencia(m, l);
    RecebimentoPedido(m, l);
    ChegadaPendentes(m, l);
}

QString TdmPecaServer::CarimboLivre(TContextoMovimento& m, int origem, int destino) {
    for (;;) {
        m.MomentoProcessamento -= 1.0 / 86400; // one second
        const QString carimbo = DataHoraPSql(m.BancoDados, m.MomentoProcessamento);
        Abre(sdsAux2Mensagem, QStringLiteral("select USUARIO_ORIGEM from GER_MENSAGEM where DTA_MENSAGEM = %1 and "
                                             "USUARIO_ORIGEM = %2 and USUARIO_DESTINO = %3")
                                  .arg(carimbo)
                                  .arg(origem)
                                  .arg(destino));
        if (sdsAux2Mensagem->IsEmpty()) return carimbo;
    }
}

void TdmPecaServer::GravaMensagem(TContextoMovimento& m, int origem, int destino, const QString& assunto,
                                  const QString& texto) {
    CarimboLivre(m, origem, destino);
    // The free second as the probe wrote it (its milliseconds cut); a neighbour that takes it meanwhile moves
    // this notice on by a millisecond.
    QDateTime momento = rtl::ToQDateTime(m.MomentoProcessamento);
    momento = momento.addMSecs(-momento.time().msec());
    GravaMensagemInterna(sdsAux2Mensagem->CheckConnection(),
                         {.Momento = momento, .Origem = origem, .Destino = destino, .Assunto = assunto, .Mensagem = texto});
}

// Price divergence notices of a Ford or GM entry line with an order: the invoiced value against the value the
// system expects, reported to the brand's parameter user when it is above by more than the tolerance. Nobody
// is told (no notice) without a parameter row or its user, and a Ford part outside the loyalty rule (expected
// unit value below 0) is not compared.
void TdmPecaServer::AvisosDivergencia(TContextoMovimento& m, TValoresLinha& l) {
    const QString pedido = cdsTrNF02->FieldByName(QStringLiteral("PEDIDO"))->AsString().trimmed();
    const bool ford = m.Marca == QLatin1String("FORD"), gm = m.Marca == QLatin1String("GM");
    if (pedido.isEmpty() || (!ford && !gm)) return;
    const int itemLinha = cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    QString revendaPedido = cdsTrNF02->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->AsString().trimmed();
    if (revendaPedido.isEmpty()) revendaPedido = cdsTrNF02->FieldByName(QStringLiteral("REVENDA"))->AsString();

    Abre(sdsAuxMensagem, (ford ? QStringLiteral("select TOLERANCIA_FP9 TOLERANCIA, USU_EMAIL_FP9 DESTINO from "
                                                "FOR_PARAMETRO")
                               : QStringLiteral("select TOLERANCIA_NP TOLERANCIA, USU_EMAIL_NP DESTINO from "
                                                "GMC_PARAMETRO")) +
                             QStringLiteral(" where EMPRESA = %1 and REVENDA = %2").arg(m.Empresa).arg(m.Revenda));
    if (sdsAuxMensagem->IsEmpty()) return;
    const double tolerancia = sdsAuxMensagem->FieldByName(QStringLiteral("TOLERANCIA"))->AsFloat();
    const int destino = sdsAuxMensagem->FieldByName(QStringLiteral("DESTINO"))->AsString().trimmed().toInt();
    if (destino == 0) return;

    Abre(sdsAuxMensagem, QStringLiteral("select PERC_DESC_LOTE_ECONOMICO from PEC_ITEM_PEDIDO where EMPRESA = %1 and "
                                        "REVENDA = %2 and PEDIDO = %3 and ITEM_ESTOQUE = %4")
                             .arg(m.Empresa)
                             .arg(revendaPedido.toInt())
                             .arg(Txt(pedido))
                             .arg(l.ItemEstoque));
    const bool comLote = !sdsAuxMensagem->IsEmpty();
    const double lote = comLote ? sdsAuxMensagem->FieldByName(QStringLiteral("PERC_DESC_LOTE_ECONOMICO"))->AsFloat() : 0;

    double unitario = 0;
    if (ford) {
        const double custo = Geral().CalculaCustoFidelidade(m.Empresa, m.Revenda, itemLinha, lote, false);
        if (custo < 0) return;
        unitario = Centesimos(custo);
    } else {
        Abre(sdsAuxMensagem, QStringLiteral("select PRECO_ALTERNATIVO from PEC_ITEM_ESTOQUE where EMPRESA = %1 and "
                                            "ITEM_ESTOQUE = %2")
                                 .arg(m.Empresa)
                                 .arg(itemLinha));
        unitario = Centesimos(sdsAuxMensagem->IsEmpty()
                                  ? 0
                                  : sdsAuxMensagem->FieldByName(QStringLiteral("PRECO_ALTERNATIVO"))->AsFloat());
        if (comLote) unitario -= unitario * lote / 100;
    }
    const double quantidade = std::trunc(cdsTrNF02->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat());
    const double esperado = Centesimos(quantidade * unitario);
    const double valorNota = cdsTrNF02->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat();
    const double diferenca = valorNota - esperado;
    if (!(diferenca > tolerancia)) return;

    Abre(sdsAuxMensagem, QStringLiteral("select ITEM_EDICAO, DES_ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = %1 "
                                        "and ITEM_ESTOQUE = %2")
                             .arg(m.Empresa)
                             .arg(l.ItemEstoque));
    const QString edicao = sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("ITEM_EDICAO"))->AsString();
    const QString descricao =
        sdsAuxMensagem->IsEmpty() ? QString() : sdsAuxMensagem->FieldByName(QStringLiteral("DES_ITEM_ESTOQUE"))->AsString();
    const auto formata = [](const char* formato, double v) { return rtl::FormatFloat(QLatin1String(formato), v); };
    const QStringList linhas{
        QStringLiteral("DIVERGÊNCIA DE VALORES NA NOTA FISCAL %1 - %2").arg(m.NumeroNota).arg(m.Serie),
        QStringLiteral("ITEM %1 - %2").arg(edicao, descricao),
        QStringLiteral("VALOR DA NOTA FISCAL ") + formata("###,###,##0.00", valorNota),
        QStringLiteral("VALOR CALCULADO PELO SISTEMA ") + formata("###,###,##0.00", esperado),
        QStringLiteral("VALOR DA DIFERENÇA ") + formata("#,###,##0.00", diferenca),
        QStringLiteral("VALOR DE TOLERÂNCIA ") + formata("##0.00", tolerancia),
    };
    GravaMensagem(m, m.UsuarioCapa, destino,
                  ford ? QStringLiteral("DIVERGÊNCIA DE VALORES ENTR. PEÇAS FORD")
                       : QStringLiteral("DIVERGÊNCIA DE VALORES ENTR. PEÇAS GM"),
                  linhas.join(QStringLiteral("\n\n")));
}

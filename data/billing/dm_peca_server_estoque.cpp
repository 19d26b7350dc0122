// The line steps that move the stock of the line's item in the invoice's dealership: the line values, the
// availability refusals, the main update, transit, committed column, the quantities by subtype and the floor
// of the stock value.

#include <cmath>

#include "data/billing/dm_peca_server.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"

namespace {

// Moves one parts line of an invoice through the dealership's stock, one step at a time. Every
// step reads the current invoice line from cdsTrNF02 and writes with Executa, or with
// MovimentaComPiso for columns kept at a floor. The steps share the invoice context m, which lasts
// for the whole invoice, and the line values l, which are rebuilt for each line. The order of
// steps matters. CustoSaidaTotal sets the whole stock value that Custos uses, ValoresLinha sets
// the quantity text l.Q, ConferenciaPendente sets the pending values, and Custos sets the cost
// texts, all before BlocoSubtipo applies the main update. The work datasets are reused, so each
// step reads its fields before the next Abre on the same dataset.
constexpr double kTolerancia = 0.001;

} // namespace

// 1. The stock item is the line's item; the warranty-request values start empty.
void TdmPecaServer::IniciaLinha(TContextoMovimento&, TValoresLinha& l) {
    // Resetting the whole struct drops every value of the previous line: the warranty-request
    // fields, the pending values and QtdConferencia, which goes back to "0".
    l = TValoresLinha();
    // CodigoPublico may later replace this with the stock item the code stands for.
    l.ItemEstoque = cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
    l.Pedido = cdsTrNF02->FieldByName(QStringLiteral("PEDIDO"))->AsString();
    l.RevendaPedido = cdsTrNF02->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->Value();
}

// 4. A public code stands for the stock item it is related to.
void TdmPecaServer::CodigoPublico(TContextoMovimento& m, TValoresLinha& l) {
    // The lookup is keyed by the invoice line's own item, not by l.ItemEstoque, so running it
    // again gives the same result.
    Abre(sdsBAux, QStringLiteral("select PIR.ITEM_ESTOQUE, PIR.ITEM_PUBLICO, PIE.ITEM_ESTOQUE_PUB "
                                 "from PEC_ITEM_RELACAO PIR, PEC_ITEM_ESTOQUE PIE where PIR.EMPRESA = %1 and "
                                 "PIR.ITEM_PUBLICO = %2 and PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE")
                      .arg(m.Empresa)
                      .arg(cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger()));
    // When no relation row exists, the item read in IniciaLinha stays.
    if (!sdsBAux->IsEmpty()) l.ItemEstoque = sdsBAux->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
}

// 5. An exit posting that takes out the whole book quantity takes out the whole stock value as its cost.
void TdmPecaServer::CustoSaidaTotal(TContextoMovimento& m, TValoresLinha& l) {
    // Only a posted exit can take out the whole stock, meaning type "S" with operation "N".
    if (!m.Saida() || !m.Postagem()) return;
    // The keys come from the invoice line's fields, not from l.ItemEstoque, so a public-code
    // mapping from step 4 is not applied to this lookup.
    Abre(sdsTrNF03, QStringLiteral("select QTD_CONTABIL, VAL_ESTOQUE from PEC_ITEM_REVENDA where EMPRESA = %1 and "
                                   "REVENDA = %2 and ITEM_ESTOQUE = %3")
                        .arg(cdsTrNF02->FieldByName(QStringLiteral("EMPRESA"))->AsInteger())
                        .arg(cdsTrNF02->FieldByName(QStringLiteral("REVENDA"))->AsInteger())
                        .arg(cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger()));
    // With no item row, ValorEstoqueTotal stays 0, so Custos falls back to the line's own average
    // cost.
    if (sdsTrNF03->IsEmpty()) return;
    const double contabil = sdsTrNF03->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat();
    l.ValorEstoqueTotal = sdsTrNF03->FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat();
    const double quantidade = cdsTrNF02->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    if (std::abs(quantidade - contabil) <= kTolerancia + 1e-9)
        Executa(sdsTrNF03, QStringLiteral("update FAT_MOVIMENTO_ITEM set VAL_CUSTO_MEDIO = %1 where %2 and ORDEM = %3")
                               .arg(Num(l.ValorEstoqueTotal), ChavesNota(m),
                                    cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsString()));
    else
        l.ValorEstoqueTotal = 0;
}

// 6. The quantity and the retained ICMS the line moves with the stock value.
void TdmPecaServer::ValoresLinha(TContextoMovimento& m, TValoresLinha& l) {
    l.Quantidade = cdsTrNF02->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
    // l.Q is the quantity text that every later statement of the line splices into its SQL.
    l.Q = Num(l.Quantidade);
    // Exits, and entries with no retained-ICMS base, take the per-unit auxiliary columns. Only an
    // entry with a nonzero base moves the line's total retained values.
    const bool unitario = m.Saida() || cdsTrNF02->FieldByName(QStringLiteral("VAL_BASE_ICM_RETIDO"))->AsFloat() == 0;
    l.BaseICMSRetido = Num(cdsTrNF02
                               ->FieldByName(unitario ? QStringLiteral("BASE_ICMS_RETIDO_UNITARIO_AUX")
                                                      : QStringLiteral("VAL_BASE_ICM_RETIDO"))
                               ->AsFloat());
    l.ValorICMSRetido = Num(
        cdsTrNF02
            ->FieldByName(unitario ? QStringLiteral("VAL_ICMS_RETIDO_UNITARIO_AUX") : QStringLiteral("VAL_ICMS_RETIDO"))
            ->AsFloat());
}

// 9. The quantity in conference of an entry, and the pending order row the line's order may serve.
void TdmPecaServer::ConferenciaPendente(TContextoMovimento& m, TValoresLinha& l) {
    // Only an entry line marked for conference puts its quantity in conference. Otherwise
    // QtdConferencia stays "0", which the return check in VerificaDisponibilidade relies on.
    if (cdsTrNF02->FieldByName(QStringLiteral("CONFERENCIA"))->AsString() == QLatin1String("S") && m.Entrada()) {
        l.QtdConferencia = l.Q;
        // m lasts across lines, so one conference line turns off pending commitment for every
        // later line of the invoice.
        m.ComprometePendente = false; // for the rest of the invoice
    }
    // Without the flag or with a null order, PendenteEncontrado stays false and QtdPendente stays
    // 0.
    if (!m.ComprometePendente || cdsTrNF02->FieldByName(QStringLiteral("PEDIDO"))->IsNull()) return;
    // An empty order dealership means the order belongs to the invoice's own dealership.
    const QString revendaPedido = cdsTrNF02->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->AsString().trimmed();
    const QString comum = QStringLiteral("select PP.ITEM_ESTOQUE, IP.QTDE_PEDIDA, PP.QUANTIDADE "
                                         "from PEC_ITEM_PEDIDO IP, OFI_PECA_PENDENTE PP where IP.EMPRESA = %1 and "
                                         "IP.REVENDA = %2 and IP.ITEM_ESTOQUE = %3 and IP.PEDIDO = %4 and "
                                         "PP.EMPRESA = IP.EMPRESA and PP.REVENDA_PEDIDO = IP.REVENDA and "
                                         "PP.PEDIDO = IP.PEDIDO and PP.ITEM_ESTOQUE = IP.ITEM_ESTOQUE and ")
                              .arg(m.Empresa)
                              .arg(revendaPedido.isEmpty() ? m.Revenda : revendaPedido.toInt())
                              .arg(l.ItemEstoque)
                              .arg(Txt(l.Pedido));
    // With no order dealership, only pending rows of the same dealership with status 0, 2, 3 or 5
    // match. With one, the order dealership's own rows with status 0, 2, 3, 5 or 6 match, or rows
    // with status 1 from another dealership.
    Abre(sdsAuxMensagem,
         comum + (revendaPedido.isEmpty()
                      ? QStringLiteral("PP.REVENDA = IP.REVENDA and PP.STATUS_PROVIDENCIA in ('0','2','3','5')")
                      : QStringLiteral("((PP.REVENDA = PP.REVENDA_PEDIDO and "
                                       "PP.STATUS_PROVIDENCIA in ('0','2','3','5','6')) or "
                                       "(PP.STATUS_PROVIDENCIA = '1' and PP.REVENDA <> PP.REVENDA_PEDIDO))")));
    // An exit only records whether a pending row exists; the pending quantity is taken only on
    // entries.
    l.PendenteEncontrado = !sdsAuxMensagem->IsEmpty();
    if (l.PendenteEncontrado && m.Entrada())
        l.QtdPendente = sdsAuxMensagem->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
}

// 10. The invoice's cost totals, the cost texts the stock value moves by, the unit cost and the unit price.
void TdmPecaServer::Custos(TContextoMovimento& m, TValoresLinha& l) {
    const double custo = cdsTrNF02->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO"))->AsFloat();
    const dal::TField* semICMS = cdsTrNF02->FieldByName(QStringLiteral("VAL_CUSTO_MEDIO_SEM_ICMSRET"));
    // The invoice total takes the whole stock value from step 5 when it is nonzero, and the line's
    // average cost otherwise.
    m.TotCustoMedio += l.ValorEstoqueTotal != 0 ? l.ValorEstoqueTotal : custo;
    m.TotCustoMedioSemICMSRet += semICMS->AsFloat();

    const QString centavo = QStringLiteral("0.01");
    // A cost of 0.001 or less moves the stock value by one cent instead. The test looks at the
    // line's cost even when the whole stock value replaces it: cost 0 with ValorEstoqueTotal 120
    // gives "0.01".
    l.Custo = custo <= kTolerancia ? centavo : Num(l.ValorEstoqueTotal != 0 ? l.ValorEstoqueTotal : custo);
    // A null cost without retained ICMS moves nothing ("0"), while a tiny nonzero one moves one
    // cent.
    l.CustoSemICMSRet = semICMS->IsNull()                   ? QStringLiteral("0")
                        : semICMS->AsFloat() <= kTolerancia ? centavo
                                                            : Num(semICMS->AsFloat());
    // The unit cost divides the line's cost, never the whole stock value: cost 150 over quantity 4
    // gives 37.5. A zero quantity keeps the total cost.
    l.CustoUnitario = Num(l.Quantidade != 0 ? custo / l.Quantidade : custo);
    const double liquido = cdsTrNF02->FieldByName(QStringLiteral("VAL_TOTAL_NOTA_ITEM"))->AsFloat() -
                           cdsTrNF02->FieldByName(QStringLiteral("VAL_DESCONTO"))->AsFloat();
    // The unit price is net of discount and passed through Centesimos. For example, total 100 less
    // discount 10 over quantity 3 gives Centesimos(30).
    l.PrecoUnitario = Num(l.Quantidade != 0 ? Centesimos(liquido / l.Quantidade) : liquido);
}

// 12. Subtypes "A", "D", "I", "N", "T": ordered quantity, availability, the main update with its committed and
// manufacturing quantities, transit, the committed column, then reservations, estimates and prices.
void TdmPecaServer::BlocoSubtipo(TContextoMovimento& m, TValoresLinha& l) {
    // Lines of any other subtype skip every step of this block.
    if (!Em(m.Subtipo, "ADINT")) return;
    QuantidadePedida(m, l);
    // The availability refusals run before the main update, so a refused line leaves the book
    // quantity and value of this block untouched.
    VerificaDisponibilidade(m, l);
    // An entry returning an exit to third parties moves third parties only (line step 13).
    const bool retornoTerceiros = m.Entrada() && m.Subtipo == QLatin1String("D") &&
                                  m.TipoOrigem == QLatin1String("S") && m.SubtipoOrigem == QLatin1String("S");
    // A third-party return skips both the committed read and the main update. Its quantity moves
    // only through Terceiros in step 13.
    if (!retornoTerceiros) {
        ComprometidaFabricacao(m, l);
        AtualizacaoPrincipal(m, l);
    }
    // Transit and the committed column are tried for every subtype of the block; each checks its
    // own conditions.
    TransitoTransferencia(m, l);
    MovimentaColunaComprometida(m, l);
    // Reservations, estimates and prices run only on a posting, and never for subtype "A".
    if (Em(m.Subtipo, "DINT") && m.Postagem()) ReservasOrcamentosPrecos(m, l);
}

// Refuses, by throwing ERecusaMovimento, a line that would take out more than the item has free,
// or an item already negative. This applies only when undoing a movement or returning goods out.
void TdmPecaServer::VerificaDisponibilidade(TContextoMovimento& m, TValoresLinha& l) {
    // This covers any non-posting operation whose stock sign is minus, whatever the subtype.
    const bool desfazEntrada = !m.Postagem() && m.SinalEstoque == QLatin1String(" - ");
    // Returns under conference, repurchases and partner orders are not checked here; the latter
    // two move the committed column instead.
    const bool devolucao = m.Subtipo == QLatin1String("D") && m.SinalEstoque == QLatin1String(" - ") &&
                           l.QtdConferencia == QLatin1String("0") && !m.RecompraGMC && !m.RecompraMBB &&
                           !m.PedidoParceiro;
    if (!desfazEntrada && !devolucao) return;
    // Free quantity is the book quantity minus all reserved columns, plus the line's pending
    // quantity from step 9, which counts as free.
    Abre(sdsTrNF03, QStringLiteral("select PIE.ITEM_ESTOQUE_PUB, (((PIR.QTD_CONTABIL)-(PIR.QTD_NEGOCIACAO+"
                                   "PIR.QTD_BOUTIQUE+PIR.QTD_ALOCADA+PIR.QTD_ORCADA+PIR.QTD_LITIGIO+PIR.QTD_TERCEIROS+"
                                   "PIR.QTD_CONFERENCIA+PIR.QTD_COMPROMETIDA)) + %1) QTDE_DISPONIVEL, "
                                   "PIR.BASE_ICMS_RETIDO from PEC_ITEM_ESTOQUE PIE, PEC_ITEM_REVENDA PIR "
                                   "where PIE.EMPRESA = PIR.EMPRESA and PIE.ITEM_ESTOQUE = PIR.ITEM_ESTOQUE and "
                                   "PIR.EMPRESA = %2 and PIR.REVENDA = %3 and PIR.ITEM_ESTOQUE = %4")
                        .arg(Num(l.QtdPendente))
                        .arg(m.Empresa)
                        .arg(m.Revenda)
                        .arg(l.ItemEstoque));
    // With no item row, the free quantity is 0 and the refusal message shows an empty public code.
    const bool achou = !sdsTrNF03->IsEmpty();
    const QString publico = achou ? sdsTrNF03->FieldByName(QStringLiteral("ITEM_ESTOQUE_PUB"))->AsString() : QString();
    double disponivel = achou ? sdsTrNF03->FieldByName(QStringLiteral("QTDE_DISPONIVEL"))->AsFloat() : 0;
    // The counter reservation of this very attendance counts as free.
    Abre(sdsBAux, QStringLiteral("select count(EMPRESA) CONTA from PEC_PECA_BALCAO where EMPRESA = %1 and "
                                 "REVENDA = %2 and ATENDE_BALCAO = %3")
                      .arg(m.Empresa)
                      .arg(m.Revenda)
                      .arg(m.Contato));
    // Any counter row of this contact adds the whole line quantity back. With 2 free and a line of
    // 3, the free quantity becomes 5, so the line is not refused.
    if (sdsBAux->FieldByName(QStringLiteral("CONTA"))->AsInteger() > 0) disponivel += l.Quantidade;
    // Order types 450, 480 and 490 skip only this shortage check. A shortfall above 0.001 refuses:
    // a line of 3 against 2.9985 free gives 0.0015 and is refused.
    if (l.TipoPedidoRenault != 450 && l.TipoPedidoRenault != 480 && l.TipoPedidoRenault != 490 &&
        l.Quantidade - disponivel > kTolerancia)
        throw ERecusaMovimento(
            1, QStringLiteral("Quantidade em Estoque do Item [%1] não permite Cancelamento/Exclusão.").arg(publico));
    // The negative check uses the invoice line's own item, not the mapped l.ItemEstoque.
    if (ItemComQuantidadeNegativa(m.Empresa, m.Revenda,
                                  cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger()))
        throw ERecusaMovimento(2, QStringLiteral("Item [%1] possui quantidade negativa. Verificar!").arg(publico));
}

void TdmPecaServer::ComprometidaFabricacao(TContextoMovimento& m, TValoresLinha& l) {
    // The committed and manufacturing quantities are read before AtualizacaoPrincipal rewrites
    // them, since it computes from these values.
    Abre(sdsTrNF03, QStringLiteral("select QTD_COMPROMETIDA, QTD_FABRICACAO from PEC_ITEM_REVENDA where ") +
                        ChavesItem(m, l.ItemEstoque));
    if (!sdsTrNF03->IsEmpty()) {
        l.QtdComprometida = sdsTrNF03->FieldByName(QStringLiteral("QTD_COMPROMETIDA"))->AsFloat();
        l.QtdFabricacao = sdsTrNF03->FieldByName(QStringLiteral("QTD_FABRICACAO"))->AsFloat();
    }
    double total = 0;
    // Only a line with a pending quantity, which means an entry with a pending row, sums all
    // pending rows of the item across its orders.
    if (l.QtdPendente > 0) {
        Abre(sdsTrNF03, QStringLiteral("select SUM(PP.QUANTIDADE) TOTAL from PEC_ITEM_PEDIDO IP, OFI_PECA_PENDENTE PP "
                                       "where IP.EMPRESA = %1 and IP.REVENDA = %2 and IP.ITEM_ESTOQUE = %3 and "
                                       "PP.EMPRESA = IP.EMPRESA and PP.REVENDA_PEDIDO = IP.REVENDA and "
                                       "PP.PEDIDO = IP.PEDIDO and PP.ITEM_ESTOQUE = IP.ITEM_ESTOQUE and "
                                       "((PP.REVENDA = PP.REVENDA_PEDIDO and PP.STATUS_PROVIDENCIA in "
                                       "('0','2','3','5')) or (PP.STATUS_PROVIDENCIA = '1' and "
                                       "PP.REVENDA <> PP.REVENDA_PEDIDO))")
                            .arg(m.Empresa)
                            .arg(m.Revenda)
                            .arg(l.ItemEstoque));
        total = sdsTrNF03->IsEmpty() ? 0 : sdsTrNF03->FieldByName(QStringLiteral("TOTAL"))->AsFloat();
    }
    // The pending quantity is only raised, never lowered: a row of 2 against a sum of 5 gives 5.
    if (l.QtdPendente < total) l.QtdPendente = total;
    // This must run before AtualizacaoPrincipal, which reads SemEstoque and TipoPedidoRenault.
    SolicitacaoSemEstoque(m, l);
}

void TdmPecaServer::AtualizacaoPrincipal(TContextoMovimento& m, TValoresLinha& l) {
    // The sign carries its spaces, so concatenation gives text such as "QTD_CONTABIL - 3".
    const QString& s = m.SinalEstoque;
    const bool semEstoque = l.SemEstoque == QLatin1String("S");
    QStringList sets;
    // Without stock, the book quantity and the estimated quantity move together.
    if (semEstoque) {
        sets << QStringLiteral("QTD_CONTABIL = QTD_CONTABIL") + s + l.Q
             << QStringLiteral("QTD_ORCADA = QTD_ORCADA") + s + l.Q;
    } else if (l.TipoPedidoRenault == 480) {
        // Manufacturing: the book quantity does not move.
        const bool soma = s == QLatin1String(" - ") || l.QtdFabricacao <= 0;
        // The quantity is added when the sign is minus or there is no manufacturing quantity;
        // otherwise it is subtracted. An entry with 4 in manufacturing gives "QTD_FABRICACAO - q".
        sets << QStringLiteral("QTD_FABRICACAO = QTD_FABRICACAO %1 %2").arg(QLatin1Char(soma ? '+' : '-')).arg(l.Q);
    } else {
        sets << QStringLiteral("QTD_CONTABIL = QTD_CONTABIL") + s + l.Q;
        if (m.ContatoBoutique) sets << QStringLiteral("QTD_BOUTIQUE = QTD_BOUTIQUE") + s + l.Q;
    }
    // The stock value moves by the cost text from Custos, and conference moves by QtdConferencia,
    // which is "0" unless the line is an entry under conference.
    sets << QStringLiteral("VAL_ESTOQUE = VAL_ESTOQUE") + s + l.Custo
         << QStringLiteral("VAL_ESTOQUE_SEM_ICMSRET = coalesce(VAL_ESTOQUE_SEM_ICMSRET, 0)") + s + l.CustoSemICMSRet
         << QStringLiteral("QTD_CONFERENCIA = QTD_CONFERENCIA") + s + l.QtdConferencia;
    if (!semEstoque) {
        const bool compromete = m.ComprometePendente && l.PendenteEncontrado;
        const double soma = l.Quantidade + l.QtdComprometida;
        const double comprometida = !compromete ? l.QtdComprometida : l.QtdPendente < soma ? l.QtdPendente : soma;
        sets << QStringLiteral("QTD_COMPROMETIDA = ") + Num(comprometida);
    }
    sets << QStringLiteral("BASE_ICMS_RETIDO = BASE_ICMS_RETIDO") + s + l.BaseICMSRetido
         << QStringLiteral("VAL_ICMS_RETIDO = coalesce(VAL_ICMS_RETIDO, 0)") + s + l.ValorICMSRetido
         << QStringLiteral("ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1");
    // All columns change in one statement, so the computed committed value pairs with the same row
    // state.
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" where ") + ChavesItem(m, l.ItemEstoque));
}

// Goods in transit between dealerships: a transfer exit puts them in transit at the receiving dealership, the
// posted entry of a transfer takes them out at its own.
void TdmPecaServer::TransitoTransferencia(TContextoMovimento& m, TValoresLinha& l) {
    // Only transfers move transit.
    if (m.Subtipo != QLatin1String("T")) return;
    // An exit with a known receiving dealership may map the item through that dealership's
    // COD_ITEM_TRANSFERENCIA public code.
    if (m.Saida() && m.RevendaDestino != 0) {
        int item = l.ItemEstoque;
        Abre(sdsAuxPecas, QStringLiteral("select COD_ITEM_TRANSFERENCIA from PEC_ITEM_REVENDA where EMPRESA = %1 and "
                                         "REVENDA = %2 and ITEM_ESTOQUE = %3")
                              .arg(m.Empresa)
                              .arg(m.RevendaDestino)
                              .arg(l.ItemEstoque));
        // A missing row, a null code or an unknown public code keeps the line's own item.
        if (!sdsAuxPecas->IsEmpty() && !sdsAuxPecas->FieldByName(QStringLiteral("COD_ITEM_TRANSFERENCIA"))->IsNull()) {
            const QString codigo = sdsAuxPecas->FieldByName(QStringLiteral("COD_ITEM_TRANSFERENCIA"))->AsString();
            Abre(sdsAuxPecas, QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_ESTOQUE where EMPRESA = %1 and "
                                             "ITEM_ESTOQUE_PUB = %2")
                                  .arg(m.Empresa)
                                  .arg(Txt(codigo)));
            if (!sdsAuxPecas->IsEmpty()) item = sdsAuxPecas->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        }
        MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"),
                         QStringLiteral("EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3")
                             .arg(m.Empresa)
                             .arg(m.RevendaDestino)
                             .arg(item),
                         QStringLiteral("QTD_TRANSITO"), false, m.SinalContador, l.Q, QStringLiteral("0"), false);
    } else if (m.Entrada() && m.OperacaoOriginalTrans != 0) {
        // An entry tied to an original transfer moves nothing when that transfer's header is
        // cancelled ("C"). With no header row, the entry moves its own transit.
        Abre(sdsAuxPecas, QStringLiteral("select STATUS from FAT_MOVIMENTO_CAPA where EMPRESA = %1 and REVENDA = %2 "
                                         "and OPERACAO = %3")
                              .arg(m.EmpresaOriginalTrans)
                              .arg(m.RevendaOriginalTrans)
                              .arg(m.OperacaoOriginalTrans));
        if (!sdsAuxPecas->IsEmpty() &&
            sdsAuxPecas->FieldByName(QStringLiteral("STATUS"))->AsString() == QLatin1String("C"))
            return;
        MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"), ChavesItem(m, l.ItemEstoque),
                         QStringLiteral("QTD_TRANSITO"), false, m.SinalContador, l.Q, QStringLiteral("0"), false);
    }
}

// The committed column of a repurchase or partner order served from a parts-counter contact.
void TdmPecaServer::MovimentaColunaComprometida(TContextoMovimento& m, TValoresLinha& l) {
    // Origin "S" marks a parts-counter contact.
    const bool balcao = m.OrigemContato == QLatin1String("S");
    // A GMC repurchase counts only on returns, while MBB repurchases and partner orders count for
    // any subtype of the block.
    if (!((m.Subtipo == QLatin1String("D") && balcao && m.RecompraGMC) || (balcao && m.RecompraMBB) ||
          (balcao && m.PedidoParceiro)))
        return;
    // The column is m.ColunaComprometida, which is QTD_CONFERENCIA unless the preparation changed
    // it.
    MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"), ChavesItem(m, l.ItemEstoque), m.ColunaComprometida, false,
                     m.SinalEstoque, l.Q, QStringLiteral("0"), false);
    // A cancellation also releases the repurchase.
    if (m.Operacao == QLatin1String("C")) LiberaRecompra(m, l);
}

// 13. Third parties, belonging to third parties, customer warehouse and litigation.
void TdmPecaServer::QuantidadesSubtipo(TContextoMovimento& m, TValoresLinha& l) {
    // All four run for every line, and each returns early unless its subtype applies.
    Terceiros(m, l);
    PertenceTerceiros(m, l);
    Armazem(m, l);
    Litigio(m, l);
}

void TdmPecaServer::Terceiros(TContextoMovimento& m, TValoresLinha& l) {
    // This is the same third-party return test that BlocoSubtipo uses to skip the main update.
    const bool retorno = m.Entrada() && m.Subtipo == QLatin1String("D") && m.TipoOrigem == QLatin1String("S") &&
                         m.SubtipoOrigem == QLatin1String("S");
    const bool terceiros = m.Subtipo == QLatin1String("S");
    if (!retorno && !terceiros) return;
    // Third-party exits consume the contact's counter reservations before moving the third-party
    // quantity.
    if (terceiros) ReservasBalcao(m, l);
    MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"), ChavesItem(m, l.ItemEstoque), QStringLiteral("QTD_TERCEIROS"),
                     false, m.SinalContador, l.Q, QStringLiteral("0.01"), true);
}

void TdmPecaServer::PertenceTerceiros(TContextoMovimento& m, TValoresLinha& l) {
    if (m.Subtipo != QLatin1String("P")) return;
    MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"), ChavesItem(m, l.ItemEstoque),
                     QStringLiteral("QTD_PERTENCE_TERCEIROS"), true, m.SinalEstoque, l.Q, QStringLiteral("0.01"), true);
}

// The quantity kept for a customer warehouse, by month of the invoice's entry or exit date.
void TdmPecaServer::Armazem(TContextoMovimento& m, TValoresLinha& l) {
    const int clienteLinha = cdsTrNF02->FieldByName(QStringLiteral("CLIENTE_ARMAZEM"))->AsInteger();
    // Sales and returns going out, or returns coming in, move the warehouse quantity only when the
    // line names a warehouse customer. Storage ("Z") always does.
    const bool movimento =
        clienteLinha > 0 && ((m.Saida() && Em(m.Subtipo, "ND")) || (m.Entrada() && m.Subtipo == QLatin1String("D")));
    const bool armazenagem = m.Subtipo == QLatin1String("Z");
    if (!movimento && !armazenagem) return;
    // Storage without a line customer falls back to the header's customer.
    const int cliente = clienteLinha > 0 ? clienteLinha : m.Cliente;
    const int ano = rtl::YearOf(m.DtaEntradaSaida), mes = rtl::MonthOf(m.DtaEntradaSaida);
    const QString condicoes =
        ChavesItem(m, l.ItemEstoque) +
        QStringLiteral(" and CLIENTE_ARMAZEM = %1 and ANO = %2 and MES = %3").arg(cliente).arg(ano).arg(mes);
    // Storage accepts any row of the month. Other movements need a positive quantity, so a return
    // against an empty month moves nothing.
    Abre(sdsBAux, (armazenagem ? QStringLiteral("select QUANTIDADE, ITEM_ESTOQUE from PEC_ITEM_ARMAZEM where ")
                               : QStringLiteral("select ITEM_ESTOQUE, ANO, MES from PEC_ITEM_ARMAZEM where ")) +
                      condicoes + (armazenagem ? QString() : QStringLiteral(" and QUANTIDADE > 0")));
    // Storage with no row for the month inserts the line quantity as a new row, whatever the stock
    // sign.
    if (!sdsBAux->IsEmpty())
        MovimentaComPiso(QStringLiteral("PEC_ITEM_ARMAZEM"), condicoes, QStringLiteral("QUANTIDADE"), true,
                         m.SinalEstoque, l.Q, QStringLiteral("0.01"), false);
    else if (armazenagem)
        Executa(sdsTrNF03, QStringLiteral("insert into PEC_ITEM_ARMAZEM (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, "
                                          "CLIENTE_ARMAZEM, QUANTIDADE) values (%1, %2, %3, %4, %5, %6, %7)")
                               .arg(m.Empresa)
                               .arg(m.Revenda)
                               .arg(l.ItemEstoque)
                               .arg(ano)
                               .arg(mes)
                               .arg(cliente)
                               .arg(l.Q));
}

void TdmPecaServer::Litigio(TContextoMovimento& m, TValoresLinha& l) {
    if (m.Subtipo != QLatin1String("L")) return;
    // Litigation moves the book quantity and the transaction order directly, then the litigation
    // column with its floor.
    Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set QTD_CONTABIL = QTD_CONTABIL%1%2, "
                                      "ORDEM_TRANSACAO = ORDEM_TRANSACAO + 1 where %3")
                           .arg(m.SinalEstoque, l.Q, ChavesItem(m, l.ItemEstoque)));
    MovimentaComPiso(QStringLiteral("PEC_ITEM_REVENDA"), ChavesItem(m, l.ItemEstoque), QStringLiteral("QTD_LITIGIO"),
                     false, m.SinalEstoque, l.Q, QStringLiteral("0.01"), true);
}

// 16. A book quantity below 0.01 leaves no value; a remaining stock whose value fell below 0.01 is valued at one
// cent per unit. The line's item becomes the last item.
void TdmPecaServer::PisoValorEstoque(TContextoMovimento& m, TValoresLinha& l) {
    // This step runs after every movement of the line, so it sees the final book quantity and
    // value.
    Abre(sdsTrNF03, QStringLiteral("select QTD_CONTABIL, VAL_ESTOQUE from PEC_ITEM_REVENDA where ") +
                        ChavesItem(m, l.ItemEstoque));
    if (!sdsTrNF03->IsEmpty()) {
        const double contabil = sdsTrNF03->FieldByName(QStringLiteral("QTD_CONTABIL"))->AsFloat();
        const double valor = sdsTrNF03->FieldByName(QStringLiteral("VAL_ESTOQUE"))->AsFloat();
        // A book quantity of 0.004 zeroes the quantities and values. A book of 3 with a value of
        // 0.002 is revalued at 0.03.
        if (contabil < 0.01)
            Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set VAL_ESTOQUE = 0, BASE_ICMS_RETIDO = 0, "
                                              "VAL_ICMS_RETIDO = 0, VAL_ESTOQUE_SEM_ICMSRET = 0, QTD_BOUTIQUE = 0, "
                                              "QTD_CONTABIL = 0 where ") +
                                   ChavesItem(m, l.ItemEstoque));
        else if (valor < 0.01)
            Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set VAL_ESTOQUE = QTD_CONTABIL * 0.01, "
                                              "VAL_ESTOQUE_SEM_ICMSRET = QTD_CONTABIL * 0.01 where ") +
                                   ChavesItem(m, l.ItemEstoque));
    }
    // The last item comes from the invoice line as read, not from the mapped l.ItemEstoque.
    m.UltimoItem = cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->Value();
}

// The line steps that keep orders in step with the invoice: the warranty request a warranty order serves, the
// part requested without stock that comes in for its work order, the repurchase and partner-order lines a
// cancelled outgoing invoice gives back, and the receipt of the purchase order of an entry line.

#include "data/billing/dm_peca_server.h"

// Line step 3: on a warranty order (the order of type "G"), the values of the workshop request the line serves,
// its seller and service type; a posted entry stamps the request's order type on the line.
void TdmPecaServer::BuscaSolicitacaoGarantia(TContextoMovimento& m, TValoresLinha& l) {
    // Without an order or its dealership no order row can match.
    if (m.PedidoGarantia != QLatin1String("S") || l.Pedido.isEmpty() || l.RevendaPedido.isNull()) return;
    const int revendaPedido = l.RevendaPedido.toInt();
    Abre(sdsBAux, QStringLiteral("select PP.TIPO from PEC_PEDIDO PP where PP.EMPRESA = %1 and PP.REVENDA = %2 and "
                                 "PP.PEDIDO = %3")
                      .arg(m.Empresa)
                      .arg(revendaPedido)
                      .arg(Txt(l.Pedido)));
    const bool garantia =
        !sdsBAux->IsEmpty() && sdsBAux->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("G");
    sdsBAux->Close();
    if (!garantia) return;

    Abre(sdsBAux, QStringLiteral("select OPS.TIPO_PEDIDO_RENAULT, OPS.SEM_ESTOQUE, OPS.CONTATO, OPS.NRO_SOLICITACAO, "
                                 "OPS.NRO_LANCAMENTO, OPS.QUANTIDADE, OPS.VAL_DESCONTO, OPS.PER_DESCONTO, "
                                 "OPS.VAL_UNITARIO, OPS.TIPO_DESCONTO, PIP.NRO_OS from PEC_ITEM_PEDIDO PIP "
                                 "inner join OFI_PECA_SOLICITADA OPS on (OPS.EMPRESA = PIP.EMPRESA and "
                                 "OPS.REVENDA = PIP.REVENDA and OPS.CONTATO = PIP.CONTATO and "
                                 "OPS.ITEM_ESTOQUE = PIP.ITEM_ESTOQUE) where PIP.EMPRESA = %1 and PIP.REVENDA = %2 and "
                                 "PIP.ITEM_ESTOQUE = %3 and PIP.PEDIDO = %4")
                      .arg(m.Empresa)
                      .arg(revendaPedido)
                      .arg(l.ItemEstoque)
                      .arg(Txt(l.Pedido)));
    if (!sdsBAux->IsEmpty()) {
        const auto campo = [this](const char* nome) { return sdsBAux->FieldByName(QLatin1String(nome)); };
        l.TipoPedidoRenault = campo("TIPO_PEDIDO_RENAULT")->AsInteger();
        l.SemEstoque = campo("SEM_ESTOQUE")->AsString();
        l.ContatoSolicitacao = campo("CONTATO")->AsInteger();
        l.NroSolicitacao = campo("NRO_SOLICITACAO")->AsInteger();
        l.NroLancamento = campo("NRO_LANCAMENTO")->AsInteger();
        l.QuantidadeSolicitada = campo("QUANTIDADE")->AsFloat();
        l.ValDesconto = campo("VAL_DESCONTO")->AsFloat();
        l.PerDesconto = campo("PER_DESCONTO")->AsFloat();
        l.ValUnitario = campo("VAL_UNITARIO")->AsFloat();
        l.TipoDesconto = campo("TIPO_DESCONTO")->AsString();
        l.NroOSPedido = campo("NRO_OS")->AsInteger();
    }
    const QString contato = QStringLiteral("EMPRESA = %1 and REVENDA = %2 and CONTATO = %3")
                                .arg(m.Empresa)
                                .arg(m.Revenda)
                                .arg(l.ContatoSolicitacao);
    Abre(sdsBAux, QStringLiteral("select VENDEDOR from OFI_ATENDIMENTO where ") + contato);
    l.Vendedor = sdsBAux->IsEmpty() ? 0 : sdsBAux->FieldByName(QStringLiteral("VENDEDOR"))->AsInteger();
    Abre(sdsBAux, QStringLiteral("select TIPO_SERVICO from OFI_SOLICITACAO where %1 and NRO_SOLICITACAO = %2")
                      .arg(contato)
                      .arg(l.NroSolicitacao));
    if (!sdsBAux->IsEmpty()) l.TipoServico = sdsBAux->FieldByName(QStringLiteral("TIPO_SERVICO"))->AsString();
    sdsBAux->Close();

    if (m.Entrada() && m.Postagem() && l.TipoPedidoRenault != 0)
        Executa(sdsBAux, QStringLiteral("update FAT_MOVIMENTO_ITEM set TIPO_PEDIDO_RENAULT = %1, SEM_ESTOQUE = %2 "
                                        "where %3 and ORDEM = %4")
                             .arg(l.TipoPedidoRenault)
                             .arg(Txt(l.SemEstoque), ChavesNota(m),
                                  cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsString()));
}

// Line step 12: a part requested without stock that comes in is allocated to its request and put on the work
// order as a new part line; undoing the receipt puts the request back to waiting and takes the line off.
void TdmPecaServer::SolicitacaoSemEstoque(TContextoMovimento& m, TValoresLinha& l) {
    if (l.SemEstoque != QLatin1String("S")) return;
    const QString solicitada = QStringLiteral("EMPRESA = %1 and REVENDA = %2 and CONTATO = %3 and ITEM_ESTOQUE = %4")
                                   .arg(m.Empresa)
                                   .arg(m.Revenda)
                                   .arg(l.ContatoSolicitacao)
                                   .arg(l.ItemEstoque);
    if (m.SinalEstoque == QLatin1String(" + ")) {
        Executa(sdsTrNF03, QStringLiteral("update OFI_PECA_SOLICITADA set SITUACAO = 2, QTD_ALOCADA = QTD_ALOCADA + %1 "
                                          "where %2 and SITUACAO = 4")
                               .arg(l.Q, solicitada));
        const int lancamento = ProximoNumeroTran(m, QStringLiteral("OFI_PECA_OS"), QString::number(l.NroOSPedido));
        Executa(sdsTrNF03,
                QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
                               "NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, ITEM_ESTOQUE, VENDEDOR, TIPO_SERVICO, QUANTIDADE, "
                               "VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_LANCAMENTO, TIPO_DESCONTO, SITUACAO) "
                               "values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, 1, %15, 'A')")
                    .arg(m.Empresa)
                    .arg(m.Revenda)
                    .arg(l.NroOSPedido)
                    .arg(lancamento)
                    .arg(l.ContatoSolicitacao)
                    .arg(l.NroSolicitacao)
                    .arg(l.NroLancamento)
                    .arg(l.ItemEstoque)
                    .arg(l.Vendedor)
                    .arg(Txt(l.TipoServico), Num(l.QuantidadeSolicitada), Num(l.ValDesconto), Num(l.PerDesconto),
                         Num(l.ValUnitario), Txt(l.TipoDesconto)));
    } else {
        Executa(sdsTrNF03, QStringLiteral("update OFI_PECA_SOLICITADA set SITUACAO = 4, QTD_ALOCADA = QTD_ALOCADA - %1 "
                                          "where %2 and SITUACAO = 2")
                               .arg(l.Q, solicitada));
        Executa(sdsTrNF03, QStringLiteral("delete from OFI_PECA_OS where %1 and NRO_LANCAMENTO_SOL = %2")
                               .arg(solicitada)
                               .arg(l.NroLancamento));
    }
}

// Line step 12, cancellation: the repurchase lines the invoice served are released all at once; a partner
// order gets back the line of this item, its attended quantity less the selection.
void TdmPecaServer::LiberaRecompra(TContextoMovimento& m, TValoresLinha& l) {
    const QString saida = ChavesNotaSaida(m);
    const QString libera = QStringLiteral("NUMERO_NOTA_SAIDA = NULL, SERIE_NOTA_SAIDA = '', TIPO_TRANSACAO_SAIDA = '', "
                                          "CONTADOR_SAIDA = 0, ORDEM_NOTA_SAIDA = 0");
    if (m.RecompraGMC || m.RecompraMBB) {
        Executa(sdsTrNF03, QStringLiteral("update %1 set %2, SITUACAO_ITEM = 'C' where %3")
                               .arg(m.RecompraGMC ? QStringLiteral("GMC_RECOMPRA") : QStringLiteral("MBB_RECOMPRA"),
                                    libera, saida));
        return;
    }
    if (!m.PedidoParceiro) return;
    // The partner's item codes are texts: compared as texts.
    const QString item = Txt(QString::number(l.ItemEstoque));
    const QString linha = saida + QStringLiteral(" and ((ITEM_SUBSTITUTO_CUMMINS is not null and "
                                                 "ITEM_SUBSTITUTO_CUMMINS = %1) or (ITEM_SUBSTITUTO_CUMMINS is null "
                                                 "and ITEM_ESTOQUE_CUMMINS = %1))")
                                      .arg(item);
    Abre(sdsBAux, QStringLiteral("select QUANTIDADE_BO, QTD_ATENDIDA, QTD_SELECAO from CUM_PARTNET where ") + linha);
    if (sdsBAux->IsEmpty()) return;
    const int atendida = sdsBAux->FieldByName(QStringLiteral("QTD_ATENDIDA"))->AsInteger() -
                         sdsBAux->FieldByName(QStringLiteral("QTD_SELECAO"))->AsInteger();
    const bool semPendencia = sdsBAux->FieldByName(QStringLiteral("QUANTIDADE_BO"))->AsInteger() < 1;
    sdsBAux->Close();
    Executa(sdsTrNF03, QStringLiteral("update CUM_PARTNET set %1, QTD_ATENDIDA = %2, SITUACAO_ITEM = '%3' where %4")
                           .arg(libera)
                           .arg(atendida)
                           .arg(QLatin1Char(semPendencia ? 'S' : 'B'))
                           .arg(linha));
}

// Line step 15: a posted entry receives its purchase order line, completely ("3") or in part ("2"); undoing the
// entry opens the order line again and puts the quantity back on order.
void TdmPecaServer::RecebimentoPedido(TContextoMovimento& m, TValoresLinha& l) {
    if (l.Pedido.trimmed().isEmpty()) return;
    const QString revendaPedido = cdsTrNF02->FieldByName(QStringLiteral("REVENDA_PEDIDO"))->AsString().trimmed();
    const QString chaves =
        QStringLiteral("EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3 and PEDIDO = %4")
            .arg(m.Empresa)
            .arg(revendaPedido.isEmpty() ? cdsTrNF02->FieldByName(QStringLiteral("REVENDA"))->AsInteger()
                                         : revendaPedido.toInt())
            .arg(l.ItemEstoque)
            .arg(Txt(l.Pedido));
    if (m.Postagem()) {
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_PEDIDO set QTDE_BAIXADA = QTDE_PEDIDA, SITUACAO = '3', "
                                          "DTA_BAIXA = %1 where %2 and (QTDE_PEDIDA-QTDE_BAIXADA) <= %3")
                               .arg(m.DataEntradaSaidaSql, chaves, l.Q));
        Executa(sdsTrNF03,
                QStringLiteral("update PEC_ITEM_PEDIDO set QTDE_BAIXADA = QTDE_BAIXADA + %3, SITUACAO = '2', "
                               "DTA_BAIXA = %1 where %2 and QTDE_PEDIDA > (QTDE_BAIXADA+%3)")
                    .arg(m.DataEntradaSaidaSql, chaves, l.Q));
    } else {
        Executa(sdsTrNF03,
                QStringLiteral("update PEC_ITEM_PEDIDO set QTDE_BAIXADA = 0, SITUACAO = '0', DTA_BAIXA = null "
                               "where ") +
                    chaves);
        Executa(sdsTrNF03, QStringLiteral("update PEC_ITEM_REVENDA set QTD_PEDIDA = QTD_PEDIDA + %1 where %2")
                               .arg(l.Q, ChavesItem(m, l.ItemEstoque)));
    }
}

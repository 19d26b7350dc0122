// After the closing steps: for every item still on the invoice, the quantities other documents hold on it
// counted again from those documents (estimates, work orders, counter and boutique reservations), the
// invoice's own counter reservations released, the item's month-closing entry and the stock adjustment of the
// second parts module library.

#include "data/billing/dm_peca_server.h"
#include "data/billing/zq_pecas02_api.h"
#include "data/general/dm_geral.h"
#include "data/general/module_libraries.h"
#include "data/general/server_module_frame.h"
#include "connection/dm_conexao.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

// Both the recount and the stock adjustment reach the general module only through here, and it
// throws when that module or its connection is absent.
TdmGeral& TdmPecaServer::Geral() {
    if (!dmGeral || !dmGeral->Conexao()) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    return *dmGeral;
}

void TdmPecaServer::RecontagemReservas(TContextoMovimento& m) {
    Abre(sdsTrNF02, QStringLiteral("select ITEM_ESTOQUE from FAT_MOVIMENTO_ITEM where ") + ChavesNota(m));
    // No lines means nothing to recount.
    if (sdsTrNF02->IsEmpty()) return; // a deletion leaves no line
    // The loop walks the in-memory copy while every statement inside runs on sdsAuxPecas.
    CopiaParaMemoria(sdsTrNF02, cdsTrNF02);
    const QString empresaRevenda = QStringLiteral("EMPRESA = %1 and REVENDA = %2").arg(m.Empresa).arg(m.Revenda);
    for (cdsTrNF02->First(); !cdsTrNF02->Eof(); cdsTrNF02->Next()) {
        TValoresLinha l;
        l.ItemEstoque = cdsTrNF02->FieldByName(QStringLiteral("ITEM_ESTOQUE"))->AsInteger();
        // The item is taken after CodigoPublico, so whatever code it leaves in the line is the one
        // recounted.
        CodigoPublico(m, l);
        const int item = l.ItemEstoque;
        // doItem starts with " and " so it can follow any where condition.
        const QString doItem = QStringLiteral(" and ITEM_ESTOQUE = %1 and ").arg(item) + empresaRevenda;

        // Estimates are the allocated quantities of requests in situation 2 or 4, the two states
        // SolicitacaoSemEstoque moves between.
        Abre(sdsAuxPecas, QStringLiteral("select sum(QTD_ALOCADA) QTD_ALOCADA from OFI_PECA_SOLICITADA where "
                                         "SITUACAO in (2, 4)") + doItem);
        const double orcada = Soma(sdsAuxPecas, QStringLiteral("QTD_ALOCADA"));
        // Reserved work-order lines are counted only when both contact and work order differ from
        // this invoice's.
        Abre(sdsAuxPecas, QStringLiteral("select sum(QUANTIDADE) QUANTIDADE from OFI_PECA_OS where SITUACAO = 'R' and "
                                         "TIPO_LANCAMENTO in (1, 2)") + doItem +
                              QStringLiteral(" and CONTATO <> %1 and NRO_OS <> %2").arg(m.Contato).arg(m.NroOS));
        // A negative sum is clamped to zero.
        const double alocada = std::max(0.0, Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE")));
        // This contact's counter reservations of the item are zeroed before the totals are read,
        // so the counter sum below already leaves them out.
        Executa(sdsAuxPecas, QStringLiteral("update PEC_PECA_BALCAO set QTDE_COMPROMETIDA = 0 where ") + empresaRevenda +
                                 QStringLiteral(" and ATENDE_BALCAO = %1 and COMPROMETIDO = 'S' and ITEM_ESTOQUE = %2")
                                     .arg(m.Contato)
                                     .arg(item));
        // The boutique letter is left open in the template: N for counter and S for boutique.
        const QString reservas = QStringLiteral("select sum(QTDE_COMPROMETIDA) QUANTIDADE from PEC_PECA_BALCAO where "
                                                "COMPROMETIDO = 'S' and CONTATO_BOUTIQUE = '%1'") + doItem;
        Abre(sdsAuxPecas, reservas.arg(QLatin1Char('N')));
        const double balcao = Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE"));
        Abre(sdsAuxPecas, reservas.arg(QLatin1Char('S')));
        const double boutique = Soma(sdsAuxPecas, QStringLiteral("QUANTIDADE"));

        // A warranty order keeps the estimates (request without stock) or the work-order quantity (otherwise).
        bool semEstoque = false, garantia = false;
        // The warranty check uses the invoice's own dealership and order.
        if (m.PedidoGarantia == QLatin1String("S")) {
            Abre(sdsAuxPecas, QStringLiteral("select PP.TIPO from PEC_PEDIDO PP where PP.EMPRESA = %1 and PP.REVENDA = "
                                             "%2 and PP.PEDIDO = %3")
                                  .arg(m.Empresa)
                                  .arg(m.Revenda)
                                  .arg(Txt(m.PedidoNota)));
            garantia = !sdsAuxPecas->IsEmpty() && sdsAuxPecas->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("G");
        }
        if (garantia) {
            Abre(sdsAuxPecas,
                 QStringLiteral("select PIP.NRO_OS, PIP.CONTATO, OPS.SITUACAO, OPS.TIPO_PEDIDO_RENAULT, OPS.SEM_ESTOQUE "
                                "from PEC_ITEM_PEDIDO PIP inner join OFI_PECA_SOLICITADA OPS on (OPS.EMPRESA = "
                                "PIP.EMPRESA and OPS.REVENDA = PIP.REVENDA and OPS.CONTATO = PIP.CONTATO and "
                                "OPS.ITEM_ESTOQUE = PIP.ITEM_ESTOQUE) where PIP.EMPRESA = %1 and PIP.REVENDA = %2 and "
                                "PIP.PEDIDO = %3 and PIP.ITEM_ESTOQUE = %4")
                     .arg(m.Empresa)
                     .arg(m.Revenda)
                     .arg(Txt(m.PedidoNota))
                     .arg(item));
            // Only the first matching request row decides whether the item was requested without
            // stock.
            semEstoque = !sdsAuxPecas->IsEmpty() &&
                         sdsAuxPecas->FieldByName(QStringLiteral("SEM_ESTOQUE"))->AsString() == QLatin1String("S");
        }
        // Example: not a warranty order writes both estimate and allocation; warranty without
        // stock writes only QTD_ALOCADA; warranty with stock writes only QTD_ORCADA.
        QStringList colunas;
        if (!garantia || !semEstoque) colunas << QStringLiteral("QTD_ORCADA = ") + Num(orcada);
        if (!garantia || semEstoque) colunas << QStringLiteral("QTD_ALOCADA = ") + Num(alocada);
        colunas << QStringLiteral("QTD_NEGOCIACAO_BOUTIQUE = ") + Num(boutique)
                << QStringLiteral("QTD_NEGOCIACAO = ") + Num(balcao);
        Executa(sdsAuxPecas, QStringLiteral("update PEC_ITEM_REVENDA set ") + colunas.join(QStringLiteral(", ")) +
                                 QStringLiteral(" where ") + ChavesItem(m, item));

        TdmGeral& geral = Geral();
        // A failed month-closing entry throws with the general connection's message, or with a
        // fallback naming the item when that message is empty.
        if (!geral.LancaEncerramentoItem(m.Empresa, m.Revenda, item, m.DtaEntradaSaida, false)) {
            const QString erro = geral.Conexao()->GetMensagemErro();
            throw rtl::Exception(erro.isEmpty()
                                     ? QStringLiteral("O encerramento do item %1 não pôde ser lançado.").arg(item)
                                     : erro);
        }
        // The date is passed as text and converted back with StrToDateTime inside
        // AcertaEstoquePecas.
        AcertaEstoquePecas(m.Empresa, m.Revenda, item, rtl::DateToStr(m.DtaEntradaSaida));
    }
}

void TdmPecaServer::AcertaEstoquePecas(int PEmpresa, int PRevenda, int PItem, const QString& PData) {
    using namespace zqpecas02;
    const auto biblioteca = ModuleLibrary(QLatin1String(kBiblioteca), QLatin1String(kSufixo));
    const int sessao = TServerModule::IdSessaoServidor();
    // The library's application object is pointed at the general module's connection and this
    // server session before the adjustment entry is called.
    biblioteca->AtualizaTAplicacao(Aplicacao, Geral().Conexao()->SQLConnection, sessao);
    biblioteca->Lazy<AcertaEstoqueFn>(QStringLiteral("DLL_AcertaEstoque"))(PEmpresa, PRevenda, PItem,
                                                                           rtl::StrToDateTime(PData), 0);
}

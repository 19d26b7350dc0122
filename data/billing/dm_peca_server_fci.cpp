// The FCI batches of a line's item: what came in and went out per FCI code, when the batch entered and at what
// import price (PEC_ITEM_REVENDA_FCI, one row per item and code).

#include <QRegularExpression>

#include "data/billing/dm_peca_server.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace {

const QChar kSeparador = QLatin1Char(';');

// A number typed on the invoice line (decimal comma allowed) for the statement: written as it stands when it is
// a plain decimal number; anything else goes quoted into a conversion, so that the database refuses it with its
// own message and the text cannot change the statement.
QString NumeroDaLinha(const QString& linha) {
    QString texto = linha;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return numero.match(texto).hasMatch() ? texto
                                          : QStringLiteral("cast(%1 as double precision)").arg(rtl::QuotedStr(texto));
}

} // namespace

// Line step 7: every line with FCI codes moves its batches, stamped a minute later than the previous FCI line.
void TdmPecaServer::LotesFCI(TContextoMovimento& m, TValoresLinha& l) {
    const QString codigos = cdsTrNF02->FieldByName(QStringLiteral("CODIGO_FCI"))->AsString();
    if (codigos.isEmpty()) return;
    QString quantidades = cdsTrNF02->FieldByName(QStringLiteral("QTDE_CADA_FCI"))->AsString();
    if (quantidades.isEmpty()) quantidades = l.Q;
    ++m.LinhasFCI;
    const rtl::TDateTime carimbo = rtl::FromQDateTime(rtl::ToQDateTime(m.MomentoInicio).addSecs(60 * m.LinhasFCI));
    MovimentaFCIItem(m.Conexao, m.Operacao, QString::number(m.Empresa), QString::number(m.Revenda), m.Tipo, m.Subtipo,
                     QString::number(l.ItemEstoque), codigos,
                     cdsTrNF02->FieldByName(QStringLiteral("PRC_IMPORTACAO_CI"))->AsString(), quantidades,
                     DataHoraPSql(m.BancoDados, carimbo), l.Quantidade);
}

void TdmPecaServer::MovimentaFCIItem(dal::TSQLConnection* PConexao, const QString& POperacao, const QString& PEmpresa,
                                     const QString& PRevenda, const QString& PTipo, const QString& PSubtipo,
                                     const QString& PItem, const QString& PCodigos, const QString& PPrecos,
                                     const QString& PQuantidades, const QString& PCarimbo,
                                     double /*PQuantidadeLinha*/) {
    const int codigos = ContaPartes(PCodigos, kSeparador), precos = ContaPartes(PPrecos, kSeparador);
    if (codigos == 1) {
        MovimentaLoteFCI(PConexao, POperacao, PEmpresa, PRevenda, PTipo, PSubtipo, PItem, PCodigos, PPrecos, PCarimbo,
                         PQuantidades);
        return;
    }
    for (int i = 1; i <= codigos; ++i) {
        const QString codigo = ExtraiParte(PCodigos, i, kSeparador);
        const QString quantidade = ExtraiParte(PQuantidades, i, kSeparador);
        if (quantidade.trimmed().isEmpty())
            throw rtl::Exception(QStringLiteral("Quantidade do lote FCI [%1] não informada.").arg(codigo));
        // More prices than codes: the prices cannot be told apart, every batch gets none.
        const QString preco = codigos < precos ? QStringLiteral("0,00") : ExtraiParte(PPrecos, i, kSeparador);
        MovimentaLoteFCI(PConexao, POperacao, PEmpresa, PRevenda, PTipo, PSubtipo, PItem, codigo, preco, PCarimbo,
                         quantidade);
    }
}

// One batch. A posted entry of a code the item already holds adds to that batch (its first entry's date and
// price kept); undoing an entry takes its quantity out and deletes the batch only when nothing is left in it,
// so that undoing one invoice keeps what other invoices brought in.
void TdmPecaServer::MovimentaLoteFCI(dal::TSQLConnection* conexao, const QString& letra, const QString& empresa,
                                     const QString& revenda, const QString& tipo, const QString& subtipo,
                                     const QString& item, const QString& codigo, const QString& preco,
                                     const QString& carimbo, const QString& quantidade) {
    const QString q = NumeroDaLinha(quantidade);
    const QString p = preco.isEmpty() ? QStringLiteral("0") : NumeroDaLinha(preco);
    const QString lote =
        QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and ITEM_ESTOQUE = %3 and CODIGO_FCI = %4")
            .arg(empresa, revenda, item, Txt(codigo));
    const QString atualiza = QStringLiteral("update PEC_ITEM_REVENDA_FCI set ");
    const QString entrada = QStringLiteral("QTD_ENTRADA = coalesce(QTD_ENTRADA, 0)");
    const QString saida = QStringLiteral("QTD_SAIDA = coalesce(QTD_SAIDA, 0)");
    const bool desfaz = letra == QLatin1String("C") || letra == QLatin1String("E");
    const bool ehEntrada = tipo == QLatin1String("E"), devolucao = subtipo == QLatin1String("D");
    sdsFCI->SetSQLConnection(conexao);
    if (!desfaz && ehEntrada && !devolucao) {
        if (Executa(sdsFCI, atualiza + entrada + QStringLiteral(" + ") + q + lote) == 0)
            Executa(sdsFCI, QStringLiteral("insert into PEC_ITEM_REVENDA_FCI (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                           "DTA_ENTRADA, QTD_ENTRADA, CODIGO_FCI, PRC_IMPORTACAO_CI) "
                                           "values (%1, %2, %3, %4, %5, %6, %7)")
                                .arg(empresa, revenda, item, carimbo, q, Txt(codigo), p));
    } else if (desfaz && ehEntrada && !devolucao) {
        Executa(sdsFCI, atualiza + entrada + QStringLiteral(" - ") + q + lote);
        Executa(sdsFCI, QStringLiteral("delete from PEC_ITEM_REVENDA_FCI") + lote +
                            QStringLiteral(" and coalesce(QTD_ENTRADA, 0) <= 0 and coalesce(QTD_SAIDA, 0) <= 0"));
    } else {
        QString conjunto;
        if (!desfaz)
            conjunto = ehEntrada   ? entrada + QStringLiteral(" + ") + q // return in
                       : devolucao ? entrada + QStringLiteral(" - ") + q // return out
                                   : saida + QStringLiteral(" + ") + q;  // exit
        else
            conjunto = !ehEntrada && !devolucao ? saida + QStringLiteral(" - ") + q // exit undone
                       : ehEntrada              ? saida + QStringLiteral(" + ") + q + QStringLiteral(", ") + entrada +
                                         QStringLiteral(" - ") + q // return in undone
                                   : entrada + QStringLiteral(" + ") + q + QStringLiteral(", ") + saida +
                                         QStringLiteral(" - ") + q; // return out undone
        Executa(sdsFCI, atualiza + conjunto + lote);
    }
    Executa(sdsFCI,
            atualiza + QStringLiteral("QTD_SAIDA = 0") + lote + QStringLiteral(" and coalesce(QTD_SAIDA, 0) < 0"));
    Executa(sdsFCI,
            atualiza + QStringLiteral("QTD_ENTRADA = 0") + lote + QStringLiteral(" and coalesce(QTD_ENTRADA, 0) < 0"));
}

// The boutique stock document of a movement whose contact is a boutique contact: one header per movement and
// one line per invoice line, the quantity signed as the stock moves.

#include "data/billing/dm_peca_server.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

// Invoice step 9: the document header, numbered in the movement's transaction. A cancellation brings the goods
// back ("E"); a posting or a deletion writes the sale text and "S".
void TdmPecaServer::CapaBoutique(TContextoMovimento& m) {
    if (!m.ContatoBoutique) return;
    m.DocumentoBoutique = ProximoNumeroTran(m, QStringLiteral("PEC_BOUTIQUE_CAPA"), QStringLiteral("DOCUMENTO"));
    const bool cancelamento = m.Operacao == QLatin1String("C");
    InsereCapaBoutique(m,
                       (cancelamento ? QStringLiteral("CANCELAMENTO DE NOTA BOUTIQUE - CONTATO: ")
                                     : QStringLiteral("VENDA DA BOUTIQUE - CONTATO: ")) +
                           QString::number(m.Contato),
                       sdsBAux, QString::number(m.DocumentoBoutique),
                       cancelamento ? QStringLiteral("E") : QStringLiteral("S"));
}

// Line step 8: the document line of each invoice line.
void TdmPecaServer::LinhaBoutique(TContextoMovimento& m, TValoresLinha& l) {
    if (!m.ContatoBoutique) return;
    InsereItemBoutique(m, sdsAuxMensagem, QString::number(m.DocumentoBoutique),
                       cdsTrNF02->FieldByName(QStringLiteral("ORDEM"))->AsString(), m.SinalEstoque + l.Q,
                       QString::number(l.ItemEstoque));
}

// Dated with the session's processing date, by the session's user.
void TdmPecaServer::InsereCapaBoutique(const TContextoMovimento& m, const QString& observacao, dal::TSQLDataSet* sds,
                                       const QString& documento, const QString& entradaSaida) {
    const rtl::TDateTime emissao = Aplicacao ? Aplicacao->DataProcessamento() : m.MomentoProcessamento;
    Executa(sds, QStringLiteral("insert into PEC_BOUTIQUE_CAPA (EMPRESA, REVENDA, DOCUMENTO, DATA_EMISSAO, USUARIO, "
                                "TIPO, ENTRADA_SAIDA, OBSERVACAO) values (%1, %2, %3, %4, %5, 'A', %6, %7)")
                     .arg(m.Empresa)
                     .arg(m.Revenda)
                     .arg(documento, DataSql(m, emissao))
                     .arg(m.Usuario)
                     .arg(Txt(entradaSaida), Txt(observacao)));
}

void TdmPecaServer::InsereItemBoutique(const TContextoMovimento& m, dal::TSQLDataSet* sds, const QString& documento,
                                       const QString& sequencia, const QString& quantidade, const QString& item) {
    Executa(sds, QStringLiteral("insert into PEC_BOUTIQUE_ITEM (EMPRESA, REVENDA, DOCUMENTO, SEQUENCIA, ITEM_ESTOQUE, "
                                "QUANTIDADE) values (%1, %2, %3, %4, %5, %6)")
                     .arg(m.Empresa)
                     .arg(m.Revenda)
                     .arg(documento, sequencia, item, quantidade));
}

// The dealers and plans service of the marketplace client (service 11).

#include "marketplace/icarros_metodos.h"

#include "platform/data/sql_dataset.h"
#include "utilities/sql_builders.h"

namespace icarros {

// Runs service 11 through ExecutaServico with two callbacks. The first fills the request with the
// CNPJ found for the members Empresa and Revenda. The second writes every plan in the reply into
// ICA_PLANO_REVENDA.
void TICarrosMetodosClass::ICarrosServico11(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico11Class, TRetornoServico11Class>(
        11, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico11Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); },
        [&](TRetornoServico11Class& r) {
            // The reply's status is tested before the table is opened or any plan is written.
            TestaStatus(r.Status);
            // The table stays open in sdsAux1 for the whole walk and is handed to each MesclaLinha
            // call. It is closed once after the last dealer.
            AbreConsulta(*sdsAux1, QStringLiteral("select * from ICA_PLANO_REVENDA"));
            // Plans of every dealer in the reply are kept, not only of the dealer whose CNPJ was sent.
            for (const auto& dealer : r.Dealers) {
                // Null entries in the dealer list, and in each dealer's plan list below, are
                // skipped rather than dereferenced.
                if (!dealer) continue;
                for (const auto& plano : dealer->dealerPublishPlans) {
                    if (!plano) continue;
                    // A plan with zeroKm true is stored with NOVO_USADO 'N'; any other plan is
                    // stored with 'U'.
                    const QString novoUsado = plano->zeroKm ? QStringLiteral("N") : QStringLiteral("U");
                    const auto n = [](qint32 v) { return QString::number(v); };
                    // Only NOVO_USADO is quoted, because every other value is a number written in
                    // decimal. For dealerId 7 and id 3, the statement ends "where ID_DEALER = 7
                    // and   ID_PLANO  = 3".
                    const QString update = QStringLiteral("update ICA_PLANO_REVENDA  set ID_PROVEDOR = ") +
                                           n(plano->publishProviderId) + QStringLiteral(" ,   NOVO_USADO  = '") +
                                           novoUsado + QLatin1Char('\'') + QStringLiteral(" ,   PRIORIDADE1 = ") +
                                           n(plano->priority1Qty) + QStringLiteral(" ,   PRIORIDADE2 = ") +
                                           n(plano->priority2Qty) + QStringLiteral(" ,   PRIORIDADE3 = ") +
                                           n(plano->priority3Qty) + QStringLiteral(" ,   PRIORIDADE4 = ") +
                                           n(plano->priority4Qty) + QStringLiteral(" ,   PRIORIDADE5 = ") +
                                           n(plano->priority5Qty) + QStringLiteral(" ,   RECURSO1    = ") +
                                           n(plano->feature1Qty) + QStringLiteral(" ,   RECURSO2    = ") +
                                           n(plano->feature2Qty) + QStringLiteral(" ,   RECURSO3    = ") +
                                           n(plano->feature3Qty) + QStringLiteral(" where ID_DEALER = ") +
                                           n(plano->dealerId) + QStringLiteral(" and   ID_PLANO  = ") + n(plano->id);
                    // The key fields are separated by a semicolon, and their values follow in the
                    // same order. The update text and the insert builder carry the same eleven
                    // values, so either path leaves the same row.
                    MesclaLinha(*sdsAux1, QStringLiteral("ID_DEALER;ID_PLANO"),
                                QVariantList{plano->dealerId, plano->id}, update, QStringLiteral("ICA_PLANO_REVENDA"),
                                [&](TInsert& insert) {
                                    insert.AddCampo(QStringLiteral("ID_DEALER"), plano->dealerId);
                                    insert.AddCampo(QStringLiteral("ID_PLANO"), plano->id);
                                    insert.AddCampo(QStringLiteral("ID_PROVEDOR"), plano->publishProviderId);
                                    insert.AddCampo(QStringLiteral("NOVO_USADO"), novoUsado);
                                    insert.AddCampo(QStringLiteral("PRIORIDADE1"), plano->priority1Qty);
                                    insert.AddCampo(QStringLiteral("PRIORIDADE2"), plano->priority2Qty);
                                    insert.AddCampo(QStringLiteral("PRIORIDADE3"), plano->priority3Qty);
                                    insert.AddCampo(QStringLiteral("PRIORIDADE4"), plano->priority4Qty);
                                    insert.AddCampo(QStringLiteral("PRIORIDADE5"), plano->priority5Qty);
                                    insert.AddCampo(QStringLiteral("RECURSO1"), plano->feature1Qty);
                                    insert.AddCampo(QStringLiteral("RECURSO2"), plano->feature2Qty);
                                    insert.AddCampo(QStringLiteral("RECURSO3"), plano->feature3Qty);
                                });
                }
            }
            sdsAux1->Close();
        });
}

} // namespace icarros

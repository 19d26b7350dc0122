/*
 * Chooses between the remote and the local road for grid layout tables, names the remote layout
 * provider, and runs work inside a remote transaction that is committed or rolled back.
 */
#include "components/remote_road.h"

#include "connection/conexao_server_client.h"
#include "platform/data/data_module.h"
#include "platform/rtl/exceptions.h"

bool IsRemoteRoad(const QString& tecnologia) {
    // Spaces and letter case are ignored: " datasnap " also counts as remote.
    return tecnologia.trimmed().toUpper() == QLatin1String("DATASNAP");
}

dal::TDataSetProvider* GridLayoutProvider(QObject* remoteServer) {
    return dal::RemoteProvider(remoteServer, QStringLiteral("dspDBGridZubo"));
}

bool RunInRemoteTransaction(cnx::TdmConexaoServerClient* proxy, const std::function<void()>& work) {
    if (!proxy->IniciaTransacao()) return false;
    try {
        work();
        // A refused commit becomes EDatabaseError with the server's message, so it also takes the
        // rollback path.
        if (!proxy->ComitaTransacao()) throw rtl::EDatabaseError(proxy->GetMensagemErro());
    } catch (...) {
        proxy->RollbackTransacao();
        throw;
    }
    return true;
}

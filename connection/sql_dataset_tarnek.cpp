/*
 * A client data set that can also execute statements. ExecSQL branches on FTecnologia. tDataSnap
 * sends the text through a remote-server proxy built on the connection's transport and refuses
 * bound parameters. tClientServer runs it on a temporary child TSQLDataSet on the same connection.
 * Either way, the temporary object is published in a member for the duration of the call, and a
 * local guard resets that member to null on any exit.
 */
#include "connection/sql_dataset_tarnek.h"

#include <memory>

#include "connection/conexao_server_client.h"
#include "connection/dbx_transporte.h"

namespace cnx {

TSQLDataSetTarnek::TSQLDataSetTarnek(QObject* AOwner, const QString& name) : TClientDataSet(AOwner, name) {
    SetTecnologia(tClientServer);
}

void TSQLDataSetTarnek::PrepareForPairing(dal::TSQLConnection* connection) {
    SetSQLConnection(connection);
    // Pairing always returns the data set to tClientServer.
    SetTecnologia(tClientServer);
}

// The argument is ignored; execution is direct only when there are no parameters.
bool TSQLDataSetTarnek::ExecSQL(bool) {
    if (FTecnologia == tDataSnap) {
        TDBXConnection* transporte = FSQLConnection ? TransporteDe(FSQLConnection) : nullptr;
        if (!transporte) Error(QStringLiteral("SQLConnection property required for this operation"));
        auto proxy = std::make_unique<TdmConexaoServerClient>(transporte);
        xPbConexaoSC = proxy.get();
        // The guard is declared after the proxy, so the member is cleared before the proxy is
        // destroyed, on return or on exception alike.
        struct Limpa {
            TdmConexaoServerClient*& p;
            ~Limpa() { p = nullptr; }
        } limpa{xPbConexaoSC};
        // This check comes after the proxy exists; the guard still clears the member if Error
        // throws.
        if (Params().Count() > 0) Error(QStringLiteral("Bound parameters cannot travel to the remote server"));
        if (!proxy->ExecutaDML(CommandText, false)) throw rtl::EDatabaseError(proxy->GetMensagemErro());
        return true;
    }
    if (!FSQLConnection) Error(QStringLiteral("SQLConnection property required for this operation"));
    auto sds = std::make_unique<dal::TSQLDataSet>(this);
    sdsExecutaDML = sds.get();
    struct Limpa {
        dal::TSQLDataSet*& p;
        ~Limpa() { p = nullptr; }
    } limpa{sdsExecutaDML};
    sds->SetSQLConnection(FSQLConnection);
    // ParamCheck off keeps the parameter list from being rebuilt from the text, so the copied
    // Params are the ones bound.
    sds->GetMetadata = false;
    sds->ParamCheck = false;
    sds->SetCommandText(CommandText);
    if (Params().Count() > 0) {
        sds->Params() = Params();
        sds->ExecSQL(false);
    } else {
        sds->ExecSQL(true);
    }
    return true;
}

void TSQLDataSetTarnek::Refresh() {
    if (FTecnologia == tDataSnap) {
        // On tDataSnap a refresh is a full close and reopen.
        Close();
        Open();
    } else {
        TClientDataSet::Refresh();
    }
}

} // namespace cnx

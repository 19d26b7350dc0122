/*
 * Finds a module's providers and binds each client data set of a client module to the server
 * module's provider whose name pairs with it. The binding happens once now and again before each
 * open. The paired name replaces the data set's prefix with "dsp". The server can be given as a
 * function, so each rebind reaches whichever module that function returns at the time.
 */
#include "platform/data/data_module.h"

#include <QPointer>

#include "platform/data/client_dataset.h"
#include "platform/data/provider.h"

namespace dal {

TDataSetProvider* TDataModule::FindProvider(const QString& name) const {
    return FindComponentAs<TDataSetProvider>(name);
}

QStringList TDataModule::ProviderNames() const {
    QStringList names;
    for (TDataSetProvider* p : ComponentsOf<TDataSetProvider>())
        names << p->Name();
    return names;
}

// Only the first occurrence of the prefix is replaced, wherever it stands; for example,
// "cdsOrders" with prefix "cds" gives "dspOrders".
QString PairedProviderName(const QString& dataSetName, const QString& prefix, TNameCase nameCase) {
    const int at =
        int(dataSetName.indexOf(prefix, 0, nameCase == TNameCase::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive));
    if (at < 0) return dataSetName;
    QString name = dataSetName;
    return name.replace(at, int(prefix.size()), QStringLiteral("dsp"));
}

TDataSetProvider* RemoteProvider(QObject* remoteServer, const QString& providerName) {
    auto* module = qobject_cast<TDataModule*>(remoteServer);
    TDataSetProvider* p = module ? module->FindProvider(providerName) : nullptr;
    // A server that is not a data module and a module without the provider both give this same
    // error.
    if (!p) DatabaseError(QStringLiteral("Remote server has no provider '%1'").arg(providerName));
    return p;
}

void BindToServerProvider(TClientDataSet* dataSet, TDataModule* server, TNameCase nameCase) {
    const QString name = PairedProviderName(dataSet->Name(), dataSet->PairingPrefix(), nameCase);
    dataSet->SetProvider(server ? server->FindProvider(name) : nullptr);
}

void PairWithServer(TDataModule* client, std::function<TDataModule*()> server, TSQLConnection* connection,
                    TNameCase nameCase) {
    for (TClientDataSet* ds : client->ComponentsOf<TClientDataSet>()) {
        ds->PrepareForPairing(connection);
        BindToServerProvider(ds, server(), nameCase);
        // An existing BeforeOpen handler is kept, so that data set stays bound to the provider
        // found at this point.
        if (!ds->BeforeOpen)
            ds->BeforeOpen = [server, nameCase](TDataSet* d) {
                BindToServerProvider(static_cast<TClientDataSet*>(d), server(), nameCase);
            };
    }
}

void PairWithServer(TDataModule* client, TDataModule* server, TSQLConnection* connection, TNameCase nameCase) {
    // QPointer becomes null when the server module is destroyed, so later rebinds set no provider
    // rather than reach a freed module.
    QPointer<TDataModule> target(server);
    PairWithServer(
        client, [target] { return target.data(); }, connection, nameCase);
}

} // namespace dal

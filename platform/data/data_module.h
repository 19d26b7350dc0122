#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/data/component.h"

namespace dal {

class TClientDataSet;
class TDataSetProvider;
class TSQLConnection;

// A data module owns its components (data sets, providers, timers) by name. A server module offers its
// providers to a client module in the same process.
class TDataModule : public TComponent {
    Q_OBJECT
public:
    explicit TDataModule(QObject* owner = nullptr, const QString& name = QString()) : TComponent(owner, name) {}

    // Creates a component owned by this module.
    template <class T> T* Create(const QString& name) { return new T(this, name); }
    TDataSetProvider* FindProvider(const QString& name) const; // letter case ignored
    QStringList ProviderNames() const;
    // The components of a kind, in creation order.
    template <class T> QList<T*> ComponentsOf() const {
        QList<T*> out;
        for (QObject* c : children())
            if (T* t = qobject_cast<T*>(c)) out.append(t);
        return out;
    }
};

// Runs a module's creation step with the module as the program's instance of its kind (when none is set yet);
// a step that throws clears that instance again, so it never points at a module that failed to build.
template <class M, class F> void CreateAsInstance(M*& instance, M* module, F&& create) {
    if (!instance) instance = module;
    try {
        create();
    } catch (...) {
        if (instance == module) instance = nullptr;
        throw;
    }
}

// How the "cds"/"sds" part of a data set's name is matched when it becomes "dsp".
enum class TNameCase { Exact, IgnoreCase };

// The provider name of a client data set: its name with the first prefix ("cds", or "sds" for a DML data
// set) replaced by "dsp"; a name without the prefix stays as it is.
QString PairedProviderName(const QString& dataSetName, const QString& prefix, TNameCase nameCase);

// The provider of that name on a remote server (a server module reached in-process); EDatabaseError when the
// server is missing or has no such provider.
TDataSetProvider* RemoteProvider(QObject* remoteServer, const QString& providerName);

// Binds a client data set to the server module's provider of its paired name (none when absent).
void BindToServerProvider(TClientDataSet* dataSet, TDataModule* server, TNameCase nameCase);

// The in-process pairing of a client module with its server module: every client data set of the client
// module is bound to its provider (a DML data set also takes the connection), and a data set without a
// BeforeOpen handler gets one that binds it again before each open, to the server module in use then.
void PairWithServer(TDataModule* client, std::function<TDataModule*()> server, TSQLConnection* connection,
                    TNameCase nameCase);
void PairWithServer(TDataModule* client, TDataModule* server, TSQLConnection* connection, TNameCase nameCase);

} // namespace dal

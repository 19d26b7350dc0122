#pragma once

#include <QList>
#include <QPointer>

#include "platform/data/data_packet.h"
#include "platform/data/dataset.h"
#include "platform/data/param.h"

namespace dal {

class TDataSetProvider;
class TSQLConnection;

// A named summary kept with a client data set. The system uses only the names (a table and a key list
// travel with a data set that way); Expression is kept but never evaluated.
struct TAggregate {
    QString AggregateName;
    QString Expression;
    bool Active = false;
    bool Visible = false;
};

// In-memory rows from a provider (or from CreateDataSet / another data set's Data), with a change log:
// every post and delete is kept until ApplyUpdates writes it back, CancelUpdates undoes it or
// MergeChangeLog makes it the base.
class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* owner = nullptr, const QString& name = QString());
    ~TClientDataSet() override;

    QString ProviderName() const { return providerName_; }
    void SetProviderName(const QString& name) { providerName_ = name; }
    TDataSetProvider* Provider() const;
    // Binds the data set to a provider in the same process (null unbinds).
    void SetProvider(TDataSetProvider* provider);

    QString CommandText; // sent to the provider when not empty
    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    int PacketRecords = -1;
    TReconcileErrorEvent OnReconcileError;
    QList<TAggregate> Aggregates;

    bool LogChanges() const { return logChanges_; }
    void SetLogChanges(bool on) { logChanges_ = on; }

    // Creates an empty data set from FieldDefs (or, when there are none, from the persistent data fields).
    void CreateDataSet();
    // The data with its change log; assigning opens the data set on a copy of it.
    TDataPacket Data() const;
    void SetData(const TDataPacket& packet);
    TDelta Delta() const;
    int ChangeCount() const { return store_.ChangeCount(); }
    TUpdateStatus UpdateStatus() const;

    // Sends the delta to the provider; the records that fail go to OnReconcileError one by one and stay
    // pending (by default); the others become the base. Returns the number of errors.
    int ApplyUpdates(int maxErrors);
    // Reconciles the result of an apply made elsewhere (the delta must come from Delta()).
    void Reconcile(const TDelta& delta, const TApplyResult& result);
    void CancelUpdates();
    void MergeChangeLog();
    void EmptyDataSet();
    void FetchParams();
    void Execute();
    void Refresh() override;

    // The pairing of a client module with its server module: the part of the name that becomes "dsp", and
    // what else the data set takes from the client module (a DML data set takes the connection).
    virtual QString PairingPrefix() const { return QStringLiteral("cds"); }
    virtual void PrepareForPairing(TSQLConnection* connection) {}

protected:
    void InternalOpen() override;

private:
    TFieldDefs CurrentFieldDefs() const;
    TDataSetProvider* CheckProvider() const; // EDatabaseError when the data set has no provider
    QString providerName_;
    QPointer<TDataSetProvider> provider_;
    TParams params_;
    bool hasPending_ = false;
    TDataPacket pending_;
};

} // namespace dal

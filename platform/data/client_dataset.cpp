/*
 * Keeps a data set's rows in memory in store_, which also holds the change log of each post and
 * delete. Opening takes a packet left pending by CreateDataSet or SetData, or else asks the
 * provider for records with CommandText and the parameters. ApplyUpdates turns the log into a
 * delta, sends it to the provider and passes the result to Reconcile. Reconcile shows each failing
 * record to OnReconcileError, then reverts, corrects or keeps changes by the chosen action and
 * merges the rest into the base. CancelUpdates and MergeChangeLog drop the whole log or make the
 * whole log the base.
 */
#include "platform/data/client_dataset.h"

#include <QSet>

#include "platform/data/provider.h"
#include "platform/data/values.h"

namespace dal {

TClientDataSet::TClientDataSet(QObject* owner, const QString& name) : TDataSet(owner, name) {
    logChanges_ = true;
}
TClientDataSet::~TClientDataSet() = default;

TDataSetProvider* TClientDataSet::Provider() const {
    return provider_.data();
}

TDataSetProvider* TClientDataSet::CheckProvider() const {
    if (!provider_) Error(QStringLiteral("Missing data provider or data packet"));
    return provider_;
}

void TClientDataSet::SetProvider(TDataSetProvider* provider) {
    provider_ = provider;
    providerName_ = provider ? provider->Name() : QString();
}

void TClientDataSet::InternalOpen() {
    TDataPacket packet;
    // The pending packet is used once and then cleared, so the next open without a new packet goes
    // to the provider.
    if (hasPending_) {
        packet = std::move(pending_);
        pending_ = TDataPacket();
        hasPending_ = false;
    } else {
        packet = CheckProvider()->GetRecords(CommandText, &params_);
    }
    fieldDefs_ = std::move(packet.Fields);
    store_ = std::move(packet.Rows);
}

void TClientDataSet::CreateDataSet() {
    Close();
    TDataPacket packet;
    packet.Fields = fieldDefs_;
    // With no field definitions they are built from the data fields alone, so calculated and
    // lookup fields are skipped.
    if (packet.Fields.isEmpty()) {
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* f = Fields()[i];
            if (f->FieldKind != fkData) continue;
            TFieldDef& d = packet.Fields.Add(f->FieldName, f->DataType, f->Size, f->Required);
            d.Precision = f->Precision;
            d.ProviderFlags = f->ProviderFlags;
        }
    }
    // Close has already run, so when neither definitions nor data fields exist the data set stays
    // closed.
    if (packet.Fields.isEmpty()) Error(QStringLiteral("Field definitions are missing"));
    pending_ = packet;
    hasPending_ = true;
    Open();
}

TDataPacket TClientDataSet::Data() const {
    TDataPacket packet;
    if (!Active()) return packet;
    packet.Fields = CurrentFieldDefs();
    packet.Rows = store_;
    return packet;
}

TFieldDefs TClientDataSet::CurrentFieldDefs() const {
    TFieldDefs defs = fieldDefs_;
    // The flags the client's fields carry now are the ones the provider uses.
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields()[i];
        // FieldNo counts from 1 into the definitions; a field with FieldNo 0 has no definition and
        // is skipped.
        if (f->FieldKind == fkData && f->FieldNo() > 0) defs[f->FieldNo() - 1].ProviderFlags = f->ProviderFlags;
    }
    return defs;
}

void TClientDataSet::SetData(const TDataPacket& packet) {
    Close();
    // An empty packet leaves the data set closed instead of opening it.
    if (packet.IsEmpty()) return;
    pending_ = packet;
    hasPending_ = true;
    Open();
}

TDelta TClientDataSet::Delta() const {
    TDelta delta;
    delta.Fields = CurrentFieldDefs();
    const QList<TStoredRow> changes = store_.Changes();
    delta.Records.reserve(changes.size());
    for (const TStoredRow& r : changes) {
        TDeltaRecord d;
        d.Id = r.Id;
        switch (r.Status) {
        case usModified:
            d.UpdateKind = ukModify;
            d.OldValues = r.Original;
            d.NewValues = r.Values;
            break;
        case usInserted:
            d.UpdateKind = ukInsert;
            d.NewValues = r.Values;
            break;
        // Any status other than modified or inserted becomes a delete whose old values are the
        // row's current values.
        default:
            d.UpdateKind = ukDelete;
            d.OldValues = r.Values;
            break;
        }
        delta.Records.append(std::move(d));
    }
    return delta;
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    // A record being inserted but not yet posted already counts as inserted.
    if (State() == dsInsert) return usInserted;
    const int row = CurrentRow();
    // With no current row, as in an empty data set, the status is unmodified.
    return row >= 0 && row < store_.RowCount() ? store_.Status(row) : usUnmodified;
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckBrowseMode();
    // With nothing to send it returns before CheckProvider, so no provider is needed.
    if (ChangeCount() == 0) return 0;
    TDataSetProvider* provider = CheckProvider();
    const TDelta delta = Delta();
    const TApplyResult result = provider->ApplyUpdates(delta, maxErrors);
    Reconcile(delta, result);
    return result.ErrorCount;
}

namespace {

// A data set holding the failing record alone, so the handler reads its values, OldValue and NewValue.
void LoadReconcileRecord(TClientDataSet& target, const TDelta& delta, const TDeltaRecord& r) {
    TDataPacket packet;
    packet.Fields = delta.Fields;
    packet.Rows.SetColumns(delta.Fields);
    if (r.UpdateKind == ukInsert) {
        packet.Rows.Insert(0, r.NewValues, true);
    } else {
        packet.Rows.AppendBase(r.OldValues);
        if (r.UpdateKind == ukModify) packet.Rows.Modify(0, r.NewValues, true);
    }
    target.SetData(packet);
}

} // namespace

void TClientDataSet::Reconcile(const TDelta& delta, const TApplyResult& result) {
    QSet<qint32> keep;
    // After a rollback every record of the delta stays pending, not only the failing ones.
    if (result.RolledBack)
        for (const TDeltaRecord& r : delta.Records)
            keep.insert(r.Id);
    QList<qint32> revert;
    QList<QPair<qint32, QVariantList>> corrected;
    bool aborted = false;
    for (const TUpdateError& e : result.Errors) {
        keep.insert(e.Id);
        // After raAbort the remaining errors still keep their records pending, but the handler is
        // not called again.
        if (aborted || !OnReconcileError) continue;
        const TDeltaRecord* record = nullptr;
        for (const TDeltaRecord& r : delta.Records)
            if (r.Id == e.Id) record = &r;
        if (!record) continue;
        // The handler gets a fresh data set holding only this record, so its edits never touch
        // this data set's rows directly.
        TClientDataSet failing(nullptr, Name());
        LoadReconcileRecord(failing, delta, *record);
        TReconcileAction action = raSkip;
        OnReconcileError(&failing, EReconcileError(e.Message), e.UpdateKind, action);
        switch (action) {
        case raSkip:
            break;
        case raAbort:
            aborted = true;
            break;
        case raMerge:
            keep.remove(e.Id);
            break;
        case raCorrect:
            failing.CheckBrowseMode();
            // CheckBrowseMode posts any edit the handler left open, and those values replace the
            // row's current values below.
            if (failing.StoredRows().RowCount() > 0) corrected.append({e.Id, failing.StoredRows().Values(0)});
            break;
        case raCancel:
        // Both actions drop the record's change, and it is no longer kept pending.
        case raRefresh: // the record goes back to its values as loaded
            keep.remove(e.Id);
            revert.append(e.Id);
            break;
        }
    }
    // The position is saved before the store changes, and Resync restores it after Reorder.
    const TBookmark current = Bookmark();
    for (qint32 id : revert)
        store_.Revert(id);
    for (const auto& c : corrected) {
        const int row = store_.IndexOfId(c.first);
        if (row >= 0) store_.SetValues(row, c.second);
    }
    // Every change not in keep becomes the base. For delta ids 1, 2 and 3 with an error on 2 that
    // is skipped, 1 and 3 merge and 2 stays pending; raMerge on 2 lets all three merge.
    store_.MergeAll(keep);
    Reorder();
    Resync(current);
}

void TClientDataSet::CancelUpdates() {
    if (!Active()) return;
    // An unposted edit or insert is cancelled before the log is undone.
    Cancel();
    const TBookmark current = Bookmark();
    store_.CancelAll();
    Reorder();
    Resync(current);
}

void TClientDataSet::MergeChangeLog() {
    if (!Active()) return;
    CheckBrowseMode();
    // Passing no set of ids makes every change in the log the base.
    store_.MergeAll();
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    store_.Clear();
    Resync();
}

void TClientDataSet::FetchParams() {
    params_ = CheckProvider()->GetParams(CommandText);
}

void TClientDataSet::Execute() {
    CheckProvider()->Execute(CommandText, &params_);
}

void TClientDataSet::Refresh() {
    CheckBrowseMode();
    // Refreshing would replace the rows and lose the change log, so pending changes must be
    // applied first.
    if (ChangeCount() > 0) Error(QStringLiteral("Must apply updates before refreshing data"));
    CheckProvider();
    TDataSet::Refresh();
}

} // namespace dal

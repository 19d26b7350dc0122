/*
 * Gives client data sets the standard behaviour of applying each post and each delete at once, and
 * of showing refused records in the reconcile dialog. A Qt property marks the data sets whose
 * posts StandardAfterPost applies. While such a set is posting, DeferToApply keeps work in one
 * process-wide table, keyed by data set and tagged with its post serial. StandardAfterPost takes
 * that work and runs it with the apply in one all-or-nothing transaction; when there is none, it
 * only applies. Change-log hooks, set once for the whole process, run around posts and deletes.
 */
#include "platform/data/standard_handlers.h"

#include <QHash>
#include <QPointer>

#include "platform/data/client_dataset.h"
#include "platform/data/provider.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_dataset.h"
#include "platform/ui/dialog_service.h"

namespace dal {

// HandleReconcileError converts the dialog's answer by casting its integer, so these values must
// match.
static_assert(int(ui::ReconcileAction::Skip) == raSkip && int(ui::ReconcileAction::Refresh) == raRefresh,
              "the dialog's actions map one to one");

TReconcileAction HandleReconcileError(TDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind) {
    ui::ReconcileRequest request;
    request.message = E.Message;
    // Indexed by UpdateKind's value, so the order of these names must follow that enum's.
    static const char* kinds[] = {"Modify", "Insert", "Delete"};
    request.updateKind = QString::fromLatin1(kinds[UpdateKind]);
    for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i) {
        const TField* f = DataSet->Fields()[i];
        if (f->FieldKind != fkData) continue;
        // A deleted record has no edited value, so only its loaded value is shown.
        request.fields.push_back(
            {f->FieldName, UpdateKind == ukDelete ? QVariant() : f->Value(), f->OldValue(), QVariant()});
    }
    return TReconcileAction(int(ui::Dialogs().reconcileError(request)));
}

namespace {

// Name of the dynamic Qt property that SetAppliesEachPost writes on the data set.
const char* const kAppliesEachPost = "dal.appliesEachPost";

// The work deferred by the post under way of each data set.
struct TDeferred {
    // Compared with the raw key, so an entry left by a destroyed data set whose address is reused
    // reads as null and is not taken as the new one's.
    QPointer<TDataSet> DataSet;
    // The data set's PostSerial when the work was kept; a later post has another serial, which
    // marks this work as stale.
    quint64 Post = 0;
    QList<std::function<void()>> Work;
};

QHash<const TDataSet*, TDeferred>& Deferred() {
    static QHash<const TDataSet*, TDeferred> deferred;
    return deferred;
}

// The work kept for the data set's current post (stale work of an earlier post is dropped).
QList<std::function<void()>> TakeDeferred(TDataSet* DataSet) {
    // take removes the entry whatever the outcome, so kept work runs at most once: work kept at
    // serial 4 is returned at serial 4 but dropped at serial 5.
    const TDeferred d = Deferred().take(DataSet);
    if (d.DataSet != DataSet || d.Post != DataSet->PostSerial()) return {};
    return d.Work;
}

// Thrown only inside the transaction body so that RunAllOrNothing rolls back when the apply
// reports errors; caught just outside it.
struct TApplyRefused {};

// Runs the work, then applies the data set's changes, in one transaction (a savepoint inside the caller's):
// when the apply reports an error both are rolled back and every change stays pending.
int ApplyWithWork(TClientDataSet* cds, const QList<std::function<void()>>& work) {
    TDataSetProvider* provider = cds->Provider();
    // With no provider, no provider data set or nothing pending, there is no apply to share a
    // transaction with, so the work runs alone and the plain apply follows.
    if (!provider || !provider->DataSet() || cds->ChangeCount() == 0) {
        for (const auto& w : work)
            w();
        return cds->ApplyUpdates(-1);
    }
    TSQLConnection* connection = provider->DataSet()->CheckConnection();
    if (!connection->Connected()) connection->Open();
    // Taken once, so the same delta is applied and then reconciled.
    const TDelta delta = cds->Delta();
    TApplyResult result;
    try {
        RunAllOrNothing(connection, QStringLiteral("APLICA_POST"), [&] {
            for (const auto& w : work)
                w();
            result = provider->ApplyUpdates(delta, -1);
            if (result.ErrorCount > 0) throw TApplyRefused{};
        });
    } catch (const TApplyRefused&) {
        // Tells Reconcile that nothing was committed, so every change stays pending.
        result.RolledBack = true;
    }
    cds->Reconcile(delta, result);
    return result.ErrorCount;
}

} // namespace

bool DeferToApply(TDataSet* DataSet, std::function<void()> work) {
    if (!DataSet || !AppliesEachPost(DataSet)) return false;
    // Only while posting; otherwise false, and the caller runs the work at once.
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) return false;
    TDeferred& d = Deferred()[DataSet];
    // The first work of this post replaces an entry left by an earlier post.
    if (d.DataSet != DataSet || d.Post != DataSet->PostSerial()) d = TDeferred{DataSet, DataSet->PostSerial(), {}};
    d.Work.append(std::move(work));
    return true;
}

void SetAppliesEachPost(TDataSet* DataSet, bool on) {
    DataSet->setProperty(kAppliesEachPost, on);
    // Turning it off drops kept work, since no StandardAfterPost will take it.
    if (!on) Deferred().remove(DataSet);
}

bool AppliesEachPost(const TDataSet* DataSet) {
    // Needs both the flag and a client data set, because StandardAfterPost casts to one.
    return DataSet->property(kAppliesEachPost).toBool() && qobject_cast<const TClientDataSet*>(DataSet);
}

void StandardAfterPost(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    const QList<std::function<void()>> work = TakeDeferred(DataSet);
    if (work.isEmpty()) {
        // A refused apply puts the record back in edit state for the user to correct.
        if (cds->ApplyUpdates(-1) > 0) cds->Edit();
        return;
    }
    int erros = 0;
    try {
        erros = ApplyWithWork(cds, work);
    } catch (...) {
        // Nothing was kept: the record goes back to the user as after a refused apply.
        try {
            // A failing Edit is swallowed so that the original exception is the one rethrown.
            cds->Edit();
        } catch (...) {
        }
        throw;
    }
    if (erros > 0) cds->Edit();
}

namespace {

TChangeLogHooks& Hooks() {
    static TChangeLogHooks hooks;
    return hooks;
}

void Run(const TDataSetNotifyEvent& hook, TDataSet* DataSet) {
    if (hook) hook(DataSet);
}

} // namespace

void SetChangeLogHooks(TChangeLogHooks hooks) {
    Hooks() = std::move(hooks);
}
const TChangeLogHooks& ChangeLogHooks() {
    return Hooks();
}
void StandardBeforePost(TDataSet* DataSet) {
    Run(Hooks().BeforePost, DataSet);
}
void StandardBeforeDelete(TDataSet* DataSet) {
    Run(Hooks().BeforeDelete, DataSet);
}

void StandardAfterDelete(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    // A refused delete is undone by cancelling the pending changes, and the after-delete hook does
    // not run.
    if (cds->ApplyUpdates(-1) > 0) {
        cds->CancelUpdates();
        return;
    }
    Run(Hooks().AfterDelete, DataSet);
}

void StandardAfterCancel(TDataSet* DataSet) {
    // A cancelled post never reaches its after-post, so its kept work is dropped here.
    Deferred().remove(DataSet);
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (cds->ChangeCount() > 0) cds->CancelUpdates();
}

void StandardReconcileError(TClientDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                            TReconcileAction& Action) {
    Action = HandleReconcileError(DataSet, E, UpdateKind);
}

void InstallStandardHandlers(TClientDataSet* DataSet, unsigned which) {
    if (which & shAfterPost) {
        // Set only where StandardAfterPost is about to be installed; a data set with its own
        // after-post keeps the flag off, so its work runs at once.
        if (!DataSet->AfterPost) SetAppliesEachPost(DataSet, true);
        if (!DataSet->AfterPost) DataSet->AfterPost = StandardAfterPost;
        if (!DataSet->BeforePost) DataSet->BeforePost = StandardBeforePost;
    }
    if (which & shAfterDelete) {
        if (!DataSet->AfterDelete) DataSet->AfterDelete = StandardAfterDelete;
        if (!DataSet->BeforeDelete) DataSet->BeforeDelete = StandardBeforeDelete;
    }
    if ((which & shAfterCancel) && !DataSet->AfterCancel) DataSet->AfterCancel = StandardAfterCancel;
    if ((which & shReconcileError) && !DataSet->OnReconcileError) DataSet->OnReconcileError = StandardReconcileError;
}

} // namespace dal

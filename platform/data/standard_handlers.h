#pragma once

#include <QString>
#include <functional>

#include "platform/data/data_types.h"

namespace dal {

// Shows a refused update in the dialog service's update-error dialog (the failing record's fields with
// their values as edited and as loaded) and returns the action picked there; unattended runs take raSkip,
// which leaves the change pending.
TReconcileAction HandleReconcileError(TDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind);

// The standard behaviour of the client data sets of every module pair: each post and delete is applied
// at once with no error limit; a failed post goes back to edit state, a failed delete is undone; a
// cancel drops any pending change; a failing record is shown in the update-error dialog.
void StandardAfterPost(TDataSet* DataSet);
void StandardAfterDelete(TDataSet* DataSet);
void StandardAfterCancel(TDataSet* DataSet);
void StandardReconcileError(TClientDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                            TReconcileAction& Action);
// Which of the standard handlers a data set takes: the after-post apply (with the change log's before-post
// step), the after-cancel, the after-delete apply (with the change log's before-delete step), the reconcile.
enum TStandardHandler : unsigned {
    shAfterPost = 1,
    shAfterCancel = 2,
    shAfterDelete = 4,
    shReconcileError = 8,
    shAll = shAfterPost | shAfterCancel | shAfterDelete | shReconcileError,
};
// Installs the handlers above and the two change-log steps below (each only where the data set has none);
// with a set, only those it names.
void InstallStandardHandlers(TClientDataSet* DataSet, unsigned which = shAll);

// The change log of maintained tables, supplied by a higher layer at start-up: it runs before each post,
// before each delete and after each delete that was applied, on every data set with the standard handlers
// (one that does not declare a table is left alone by it). Empty members, or no hooks set, do nothing.
struct TChangeLogHooks {
    TDataSetNotifyEvent BeforePost, BeforeDelete, AfterDelete;
};
void SetChangeLogHooks(TChangeLogHooks hooks);
const TChangeLogHooks& ChangeLogHooks();
void StandardBeforePost(TDataSet* DataSet);
void StandardBeforeDelete(TDataSet* DataSet);

// Work that must be committed together with the apply of the post under way (the change log of a post). While
// a data set whose posts the standard after-post applies is being posted, the work is kept and returns true:
// the after-post runs it, then the apply, in one transaction, and rolls both back when the apply reports an
// error; a post that does not reach its after-post (refused later, cancelled) drops it. Otherwise nothing is
// kept and the answer is false: the caller runs the work at once.
bool DeferToApply(TDataSet* DataSet, std::function<void()> work);
// Whether the data set's posts are applied by StandardAfterPost (set by InstallStandardHandlers). A data set
// whose after-post no longer ends in StandardAfterPost clears it, so that its work is run at once.
void SetAppliesEachPost(TDataSet* DataSet, bool on);
bool AppliesEachPost(const TDataSet* DataSet);

} // namespace dal

#pragma once

#include <QString>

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
// Installs the four handlers above and the two change-log steps below (each only where the data set has none).
void InstallStandardHandlers(TClientDataSet* DataSet);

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

} // namespace dal

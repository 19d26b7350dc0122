#pragma once

#include <QString>
#include <functional>

#include "platform/data/data_types.h"

namespace dal {

// The update-error dialog: shows the failing record and its error and returns the action the user picks.
// The user-interface layer installs it at start-up; until then (and in unattended runs) the answer is
// raSkip, which leaves the change pending.
using TReconcileErrorDialog = std::function<TReconcileAction(TDataSet* DataSet, const EReconcileError& E,
                                                             TUpdateKind UpdateKind, const QString& caption)>;
void SetReconcileErrorDialog(TReconcileErrorDialog dialog);
TReconcileAction HandleReconcileError(TDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                                      const QString& caption = QStringLiteral("Erro na Alteração"));

// The standard behaviour of the client data sets of every module pair: each post and delete is applied
// at once with no error limit; a failed post goes back to edit state, a failed delete is undone; a
// cancel drops any pending change; a failing record is shown in the update-error dialog.
void StandardAfterPost(TDataSet* DataSet);
void StandardAfterDelete(TDataSet* DataSet);
void StandardAfterCancel(TDataSet* DataSet);
void StandardReconcileError(TClientDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                            TReconcileAction& Action);
// Installs the four handlers above (each only where the data set has none).
void InstallStandardHandlers(TClientDataSet* DataSet);

}  // namespace dal

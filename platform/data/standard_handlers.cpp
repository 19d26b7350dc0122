#include "platform/data/standard_handlers.h"

#include "platform/data/client_dataset.h"

namespace dal {

namespace {
TReconcileErrorDialog& Dialog() {
    static TReconcileErrorDialog dialog;
    return dialog;
}
}  // namespace

void SetReconcileErrorDialog(TReconcileErrorDialog dialog) { Dialog() = std::move(dialog); }

TReconcileAction HandleReconcileError(TDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                                      const QString& caption) {
    return Dialog() ? Dialog()(DataSet, E, UpdateKind, caption) : raSkip;
}

void StandardAfterPost(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (cds->ApplyUpdates(-1) > 0) cds->Edit();
}

void StandardAfterDelete(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (cds->ApplyUpdates(-1) > 0) cds->CancelUpdates();
}

void StandardAfterCancel(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (cds->ChangeCount() > 0) cds->CancelUpdates();
}

void StandardReconcileError(TClientDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind,
                            TReconcileAction& Action) {
    Action = HandleReconcileError(DataSet, E, UpdateKind);
}

void InstallStandardHandlers(TClientDataSet* DataSet) {
    if (!DataSet->AfterPost) DataSet->AfterPost = StandardAfterPost;
    if (!DataSet->AfterDelete) DataSet->AfterDelete = StandardAfterDelete;
    if (!DataSet->AfterCancel) DataSet->AfterCancel = StandardAfterCancel;
    if (!DataSet->OnReconcileError) DataSet->OnReconcileError = StandardReconcileError;
}

}  // namespace dal

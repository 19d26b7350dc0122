#include "platform/data/standard_handlers.h"

#include "platform/data/client_dataset.h"
#include "platform/ui/dialog_service.h"

namespace dal {

static_assert(int(ui::ReconcileAction::Skip) == raSkip && int(ui::ReconcileAction::Refresh) == raRefresh,
              "the dialog's actions map one to one");

TReconcileAction HandleReconcileError(TDataSet* DataSet, const EReconcileError& E, TUpdateKind UpdateKind) {
    ui::ReconcileRequest request;
    request.message = E.Message;
    static const char* kinds[] = {"Modify", "Insert", "Delete"};
    request.updateKind = QString::fromLatin1(kinds[UpdateKind]);
    for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i) {
        const TField* f = DataSet->Fields()[i];
        if (f->FieldKind != fkData) continue;
        request.fields.push_back(
            {f->FieldName, UpdateKind == ukDelete ? QVariant() : f->Value(), f->OldValue(), QVariant()});
    }
    return TReconcileAction(int(ui::Dialogs().reconcileError(request)));
}

void StandardAfterPost(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    if (cds->ApplyUpdates(-1) > 0) cds->Edit();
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
    if (cds->ApplyUpdates(-1) > 0) {
        cds->CancelUpdates();
        return;
    }
    Run(Hooks().AfterDelete, DataSet);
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
    if (!DataSet->BeforePost) DataSet->BeforePost = StandardBeforePost;
    if (!DataSet->BeforeDelete) DataSet->BeforeDelete = StandardBeforeDelete;
}

} // namespace dal

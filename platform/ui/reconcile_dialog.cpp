/*
 * Builds a modal dialog describing a refused update and reads back which action the user checked.
 * The constructor lays out, top to bottom, the kind label, the wrapped error text, a read-only
 * four-column table of the row's fields, a group with one radio button per action and the
 * OK/Cancel row. action() then maps the checked button back to a ReconcileAction through the ids
 * the button group holds.
 */
#include "platform/ui/reconcile_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/rtl/sysutils.h"

namespace ui {

namespace {

// A null value shows as "<Nulo>", so it can be told apart from an empty one.
QString shown(const QVariant& v) {
    return v.isNull() ? QStringLiteral("<Nulo>") : rtl::VarToStr(v);
}

// The kind of update as the user reads it.
QString kindShown(const QString& updateKind) {
    if (updateKind == QLatin1String("Insert")) return QStringLiteral("Inclusão");
    if (updateKind == QLatin1String("Modify")) return QStringLiteral("Alteração");
    if (updateKind == QLatin1String("Delete")) return QStringLiteral("Exclusão");
    // An unknown kind is shown as given, untranslated.
    return updateKind;
}

struct ActionInfo {
    ReconcileAction action;
    const char* name;
    const char* text;
};

// The table order is the left-to-right order of the radio buttons; each action's enum value
// becomes its button id.
constexpr ActionInfo kActions[] = {
    {ReconcileAction::Skip, "rbSkip", "Ignorar"},       {ReconcileAction::Abort, "rbAbort", "Abortar"},
    {ReconcileAction::Merge, "rbMerge", "Mesclar"},     {ReconcileAction::Correct, "rbCorrect", "Corrigir"},
    {ReconcileAction::Cancel, "rbCancel", "Cancelar"}, {ReconcileAction::Refresh, "rbRefresh", "Atualizar"},
};

} // namespace

ReconcileDialog::ReconcileDialog(const ReconcileRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReconcileDialog"));
    // One caption and one group title for every module's refused updates; the kind is told inside.
    setWindowTitle(QStringLiteral("Erro na Alteração"));
    setModal(true);

    auto* kind = new QLabel(QStringLiteral("Tipo: ") + kindShown(request.updateKind), this);
    kind->setObjectName(QStringLiteral("UpdateKind"));
    auto* message = new QLabel(request.message, this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);

    // One row per field; a request with no fields gives a table with headers only.
    auto* fields = new QTableWidget(int(request.fields.size()), 4, this);
    fields->setObjectName(QStringLiteral("Fields"));
    fields->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor Alterado"), QStringLiteral("Valor em Conflito"),
                                       QStringLiteral("Valor Original")});
    fields->verticalHeader()->hide();
    fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < int(request.fields.size()); ++row) {
        const ReconcileField& f = request.fields[size_t(row)];
        // Cells follow the header labels: field name, then new, current and old values.
        const QString cells[] = {f.name, shown(f.newValue), shown(f.currentValue), shown(f.oldValue)};
        for (int col = 0; col < 4; ++col)
            fields->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    fields->horizontalHeader()->setStretchLastSection(true);

    auto* box = new QGroupBox(QStringLiteral(" Ação de Ajuste "), this);
    auto* boxLayout = new QHBoxLayout(box);
    actions_ = new QButtonGroup(this);
    for (const ActionInfo& info : kActions) {
        auto* radio = new QRadioButton(QString::fromUtf8(info.text), box);
        radio->setObjectName(QString::fromLatin1(info.name));
        // Only the button whose action equals request.defaultAction starts checked; if none
        // matches, none is.
        radio->setChecked(info.action == request.defaultAction);
        // action() casts this id back to the enum, so ids must stay non-negative to be told apart
        // from the -1 checkedId gives when nothing is checked.
        actions_->addButton(radio, static_cast<int>(info.action));
        boxLayout->addWidget(radio);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    // Accepting makes exec() return Accepted, the only case in which QtDialogs reads action().
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kind);
    layout->addWidget(message);
    // Stretch factor 1 gives the fields table whatever height the dialog gains when resized.
    layout->addWidget(fields, 1);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

ReconcileAction ReconcileDialog::action() const {
    // With nothing checked (no default matched and the user picked none), Skip is returned.
    return actions_->checkedId() < 0 ? ReconcileAction::Skip : static_cast<ReconcileAction>(actions_->checkedId());
}

} // namespace ui

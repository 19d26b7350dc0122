/*
 * Links a control to one field of the data set behind a TDataSource. SetDataSource and the
 * source's DataSetReplaced signal both run Liga, which reconnects to the current data set's change
 * and record signals; each of them ends in Avisa, which calls OnDataChange unless Locked. DataSet
 * and Field give null while the data set is inactive or the field is missing. Escreve enters edit
 * mode and writes with Locked set.
 */
#include "components/field_data_link.h"

#include <QScopedValueRollback>

#include "components/data_source.h"
#include "components/frm_find_registro.h"
#include "platform/data/dataset.h"

TFieldDataLink::TFieldDataLink(QObject* control) : QObject(control) {}

TFieldDataLink::~TFieldDataLink() {
    // Only the data set connections are kept here; the connection to the source goes away with
    // this QObject.
    for (const auto& c : conexoes_)
        disconnect(c);
}

TDataSource* TFieldDataLink::DataSource() const {
    return FDataSource;
}

void TFieldDataLink::SetDataSource(TDataSource* Value) {
    if (FDataSource == Value) return;
    // Drops every signal of the old source to this link.
    if (FDataSource) FDataSource->disconnect(this);
    FDataSource = Value;
    if (FDataSource) connect(FDataSource, &TDataSource::DataSetReplaced, this, [this] { Liga(); });
    Liga();
}

void TFieldDataLink::SetFieldName(const QString& Value) {
    FFieldName = Value;
    Avisa();
}

void TFieldDataLink::Liga() {
    // Without this, a replaced data set would keep calling Avisa.
    for (const auto& c : conexoes_)
        disconnect(c);
    conexoes_.clear();
    FDataSet = FDataSource ? FDataSource->DataSet() : nullptr;
    if (FDataSet) {
        conexoes_ << connect(FDataSet, &dal::TDataSet::DataSetChanged, this, [this] { Avisa(); });
        conexoes_ << connect(FDataSet, &dal::TDataSet::CurrentRecordChanged, this, [this] { Avisa(); });
    }
    Avisa();
}

void TFieldDataLink::Avisa() {
    if (!Locked && OnDataChange) OnDataChange();
}

dal::TDataSet* TFieldDataLink::DataSet() const {
    return FDataSet && FDataSet->Active() ? FDataSet.data() : nullptr;
}

dal::TField* TFieldDataLink::Field() const {
    dal::TDataSet* ds = DataSet();
    return ds && !FFieldName.isEmpty() ? ds->FindField(FFieldName) : nullptr;
}

bool TFieldDataLink::Editing() const {
    const dal::TDataSet* ds = DataSet();
    return ds && (ds->State() == dal::dsEdit || ds->State() == dal::dsInsert);
}

bool TFieldDataLink::Edit() {
    dal::TDataSet* ds = DataSet();
    if (!ds) return false;
    // Edit mode is entered only when the data set allows changes; the result tells whether it is
    // editing now.
    if (!Editing() && ds->CanModify()) ds->Edit();
    return Editing();
}

bool TFieldDataLink::Escreve(const std::function<void(dal::TField*)>& escrita) {
    dal::TField* f = Field();
    if (!f || !Edit()) return false;
    bool ok = false;
    {
        // Locked keeps this write from refreshing the control it came from, and is restored when
        // the scope ends even on a throw; ok becomes true only if escrita returns.
        const QScopedValueRollback<bool> trava(Locked, true);
        MostraErroDe([&] {
            escrita(f);
            ok = true;
        });
    }
    // After a failed write, the control is refreshed from the field so it shows the stored value
    // again.
    if (!ok && OnDataChange) OnDataChange();
    return ok;
}

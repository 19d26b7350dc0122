/*
 * Runs a data set's command text on its connection: opening reads the whole result into the data
 * set's field definitions and row store, and ExecSQL runs the text as a statement.
 */
#include "platform/data/sql_dataset.h"

namespace dal {

void TSQLDataSet::SetCommandText(const QString& text) {
    // An open data set holds rows read for the old text, so it is closed before the text changes.
    if (Active()) Close();
    commandText_ = text;
    if (ParamCheck) params_.ParseSQL(text);
}

TSQLConnection* TSQLDataSet::CheckConnection() const {
    if (!connection_) Error(QStringLiteral("SQLConnection property required for this operation"));
    return connection_;
}

void TSQLDataSet::InternalOpen() {
    TSQLConnection* c = CheckConnection();
    if (commandText_.trimmed().isEmpty()) Error(QStringLiteral("No SQL statement available"));
    TQueryResult r = KeepStatements ? c->QueryKept(commandText_, params_) : c->Query(commandText_, params_);
    fieldDefs_ = std::move(r.Fields);
    store_ = std::move(r.Rows);
}

int TSQLDataSet::ExecSQL(bool ExecDirect) {
    TSQLConnection* c = CheckConnection();
    if (commandText_.trimmed().isEmpty()) Error(QStringLiteral("No SQL statement available"));
    return ExecDirect ? c->ExecuteDirect(commandText_) : c->Execute(commandText_, params_);
}

} // namespace dal

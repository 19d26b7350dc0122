/*
 * Serves a SQL data set's rows to clients and writes their deltas back. GetRecords, GetParams and
 * Execute each pass the client's command text and parameters through SetClientCommand first, which
 * refuses a changed text unless poAllowCommandText is set. ApplyUpdates resolves the target table
 * and checks every new value against the column ranges from the connection. It then builds one
 * positional statement per delta record with BuildStatement and runs them through a shared
 * statement cache inside a transaction. That transaction is rolled back when a statement hits
 * several rows or the errors pass the limit. Quote and UpdateMode decide how names and WHERE
 * conditions are written.
 */
#include "platform/data/provider.h"

#include <QRegularExpression>

#include "platform/data/value_range.h"
#include "platform/data/values.h"

namespace dal {

// Every public entry reaches this check before using dataSet_, either directly or through
// SetClientCommand; it throws with the component's name when no data set is attached.
TSQLDataSet* TDataSetProvider::CheckDataSet() const {
    if (!dataSet_) DatabaseError(QStringLiteral("Missing DataSet property"), Name());
    return dataSet_;
}

void TDataSetProvider::SetClientCommand(const QString& commandText, const TParams* params) {
    TSQLDataSet* ds = CheckDataSet();
    // An empty text, or one equal to the current text, keeps the data set's text and needs no
    // permission; only a real change is checked against poAllowCommandText.
    if (!commandText.isEmpty() && commandText != ds->CommandText()) {
        if (!Options.testFlag(poAllowCommandText))
            DatabaseError(QStringLiteral("CommandText changes are not allowed"), Name());
        ds->SetCommandText(commandText);
    }
    // A null or empty list leaves the current parameters as they are. An open data set is closed
    // first so the next Open runs with the new values.
    if (params && params->Count() > 0) {
        if (ds->Active()) ds->Close();
        ds->Params().Assign(*params);
    }
}

TDataPacket TDataSetProvider::GetRecords(const QString& commandText, const TParams* params) {
    TSQLDataSet* ds = CheckDataSet();
    SetClientCommand(commandText, params);
    // Taken before Open, so only a data set this call opened is closed again; one the caller had
    // open stays open.
    const bool opened = !ds->Active();
    ds->Open();
    TDataPacket packet;
    // Flags set by the data set's after-open handlers travel with the columns.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField* f = ds->Fields()[i];
        if (f->FieldKind != fkData) continue;
        // FieldNo counts from 1, hence the minus one. Only fkData fields go out, and the copied
        // definition takes the field's flags without changing the data set's own definitions.
        TFieldDef def = ds->FieldDefs().at(f->FieldNo() - 1);
        def.ProviderFlags = f->ProviderFlags;
        def.Required = f->Required;
        packet.Fields.append(def);
    }
    // The rows are taken before Close, while the data set still holds them.
    packet.Rows = ds->StoredRows();
    if (opened) ds->Close();
    return packet;
}

TParams TDataSetProvider::GetParams(const QString& commandText) {
    SetClientCommand(commandText, nullptr);
    // Returned by value: the TParams copy constructor builds a separate list through Assign, so
    // the caller's copy does not follow later changes to the data set.
    return dataSet_->Params();
}

void TDataSetProvider::Execute(const QString& commandText, const TParams* params) {
    SetClientCommand(commandText, params);
    dataSet_->ExecSQL();
}

QString TDataSetProvider::TableNameFromSQL(const QString& sql) {
    // Finds the first from, into or update in the text followed by a double-quoted name (kept with
    // its quotes) or a run of word characters, '$' and '.'. For example, "select * from sch.orders
    // o" gives sch.orders; \b stops a match inside a word such as "datefrom".
    static const QRegularExpression re(QStringLiteral(R"(\b(?:from|into|update)\s+("[^"]+"|[\w$.]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TDataSetProvider::Quote(const QString& name) const {
    // A name that already starts with a double quote, as TableNameFromSQL can return, is not
    // quoted again; for example, orders becomes "orders".
    if (!Options.testFlag(poUseQuoteChar) || name.startsWith(QLatin1Char('"'))) return name;
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString TDataSetProvider::ResolveTableName() {
    QString table = dataSet_ ? TableNameFromSQL(dataSet_->CommandText()) : QString();
    // The handler may replace or fill the name read from the text; the call fails only when the
    // result is blank after trimming.
    if (OnGetTableName) OnGetTableName(this, dataSet_, table);
    if (table.trimmed().isEmpty())
        DatabaseError(QStringLiteral("Unable to resolve record. Table name not found."), Name());
    return table.trimmed();
}

TDataSetProvider::TStatement TDataSetProvider::BuildStatement(const TDelta& delta, const TDeltaRecord& r,
                                                              const QString& tableName) const {
    const TFieldDefs& fields = delta.Fields;
    const QString table = Quote(tableName);
    // Two nulls count as unchanged, and a null on only one side counts as changed; otherwise
    // CompareValues decides. QList::value gives a null QVariant past the end of a short list.
    auto changed = [&](int i) {
        const QVariant& o = r.OldValues.value(i);
        const QVariant& n = r.NewValues.value(i);
        return IsNullValue(o) != IsNullValue(n) || (!IsNullValue(o) && CompareValues(o, n) != 0);
    };
    TStatement st;
    if (r.UpdateKind == ukInsert) {
        QStringList names, marks;
        for (int i = 0; i < fields.size(); ++i) {
            // Null new values are left out so the columns take their defaults. With fields ID and
            // NAME and NAME null, the text is "insert into T (ID) values (?)" with one value; no
            // columns at all gives "default values".
            if (!(fields.at(i).ProviderFlags & pfInUpdate) || IsNullValue(r.NewValues.value(i))) continue;
            names << Quote(fields.at(i).Name);
            marks << QStringLiteral("?");
            st.Values << r.NewValues.value(i);
        }
        st.Text = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                                  : QStringLiteral("insert into %1 (%2) values (%3)")
                                        .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        return st;
    }
    QStringList sets;
    if (r.UpdateKind == ukModify) {
        // Only changed pfInUpdate columns are set. Their values are appended before the WHERE
        // values, matching the order of the "?" marks in "set ... where ...".
        for (int i = 0; i < fields.size(); ++i) {
            if (!(fields.at(i).ProviderFlags & pfInUpdate) || !changed(i)) continue;
            sets << Quote(fields.at(i).Name) + QStringLiteral(" = ?");
            st.Values << r.NewValues.value(i);
        }
        // An empty Text tells ApplyUpdates to skip the record.
        if (sets.isEmpty()) return st; // nothing changed: no statement
    }
    QStringList where;
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields.at(i);
        // Blob and unknown-typed columns never enter the condition. The condition compares old
        // values, so it matches the row as it was loaded.
        if (IsBlobType(f.DataType) || f.DataType == ftUnknown) continue;
        bool use = false;
        switch (UpdateMode) {
        case upWhereAll:
            use = f.ProviderFlags & pfInWhere;
            break;
        case upWhereChanged:
            // For a delete, only key columns are used here, because changed columns count only for
            // ukModify.
            use = (f.ProviderFlags & pfInKey) ||
                  ((f.ProviderFlags & pfInWhere) && r.UpdateKind == ukModify && changed(i));
            break;
        case upWhereKeyOnly:
            use = f.ProviderFlags & pfInKey;
            break;
        }
        if (!use) continue;
        const QVariant& old = r.OldValues.value(i);
        // A null old value becomes "is null" with no value appended, which keeps Values aligned
        // with the "?" marks.
        if (IsNullValue(old)) {
            where << Quote(f.Name) + QStringLiteral(" is null");
        } else {
            where << Quote(f.Name) + QStringLiteral(" = ?");
            st.Values << old;
        }
    }
    // Never a statement without a condition: it would touch every row.
    if (where.isEmpty()) DatabaseError(QStringLiteral("Unable to find record. No key specified."));
    if (r.UpdateKind == ukModify)
        st.Text = QStringLiteral("update %1 set %2 where %3")
                      .arg(table, sets.join(QLatin1String(", ")), where.join(QLatin1String(" and ")));
    else
        st.Text = QStringLiteral("delete from %1 where %2").arg(table, where.join(QLatin1String(" and ")));
    return st;
}

namespace {

// Refuses every record whose new values their columns cannot hold (as the catalogue declares them), before
// anything of the delta is written: the whole delta is then kept for the user to correct. True when every value
// fits.
bool ValuesFitColumns(TSQLConnection* c, const QString& table, const TDelta& delta, TApplyResult& result) {
    // Looked up by the upper-cased field name. An empty map means no ranges are known, and nothing
    // is checked.
    const QHash<QString, TValueRange>& columns = c->ColumnRanges(table);
    if (columns.isEmpty()) return true;
    // Indexed by field position: null for columns that are not written or have no known range.
    QList<const TValueRange*> ranges(delta.Fields.size(), nullptr);
    bool any = false;
    for (int i = 0; i < delta.Fields.size(); ++i) {
        const TFieldDef& f = delta.Fields.at(i);
        if (!(f.ProviderFlags & pfInUpdate)) continue;
        const auto found = columns.constFind(f.Name.toUpper());
        if (found == columns.constEnd()) continue;
        ranges[i] = &*found;
        any = true;
    }
    if (!any) return true;
    for (const TDeltaRecord& r : delta.Records) {
        // Deleted records write no values, so there is nothing to check.
        if (r.UpdateKind == ukDelete) continue;
        for (int i = 0; i < ranges.size(); ++i) {
            // FitsValueRange is the quick test. CheckValueRange runs only for a failing value, to
            // obtain its message from the exception, and the break records at most one error per
            // record.
            if (!ranges.at(i) || FitsValueRange(r.NewValues.value(i), *ranges.at(i))) continue;
            try {
                CheckValueRange(r.NewValues.value(i), *ranges.at(i),
                                QStringLiteral("field '%1'").arg(delta.Fields.at(i).Name));
            } catch (const rtl::Exception& e) {
                ++result.ErrorCount;
                result.Errors.append({r.Id, r.UpdateKind, e.Message});
            }
            break;
        }
    }
    if (result.ErrorCount == 0) return true;
    // No transaction has been started yet. RolledBack tells the caller that nothing of the delta
    // was applied.
    result.RolledBack = true;
    return false;
}

} // namespace

TApplyResult TDataSetProvider::ApplyUpdates(const TDelta& delta, int maxErrors) {
    TApplyResult result;
    // An empty delta returns no errors without needing a data set, a table name or a connection.
    if (delta.IsEmpty()) return result;
    TSQLDataSet* ds = CheckDataSet();
    if (Options.testFlag(poReadOnly)) DatabaseError(QStringLiteral("Cannot modify a read-only dataset"), Name());
    TSQLConnection* c = ds->CheckConnection();
    const QString table = ResolveTableName();
    // Opened before the range check, which reads the column ranges through the connection.
    if (!c->Connected()) c->Open();
    if (!ValuesFitColumns(c, table, delta, result)) return result;
    // A transaction the caller already holds is neither committed nor rolled back here; the errors
    // are only reported.
    const bool ownTransaction = !c->InTransaction();
    if (ownTransaction) c->StartTransaction();
    bool abortAll = false;
    {
        // Kept inside the braces so its lifetime ends before the transaction is committed or
        // rolled back.
        TSQLConnection::TStatementCache cache(c);
        for (const TDeltaRecord& r : delta.Records) {
            try {
                const TStatement st = BuildStatement(delta, r, table);
                if (st.Text.isEmpty()) continue;
                const int rows = c->ExecutePositional(st.Text, st.Values, &cache);
                // No row affected means the old values in the WHERE clause no longer match the
                // stored row.
                if (rows == 0) throw EReconcileError(QStringLiteral("Record not found or changed by another user"));
                if (rows > 1) {
                    // Set before throwing so the catch below stops the loop and everything is
                    // rolled back.
                    abortAll = true;
                    throw EReconcileError(QStringLiteral("Update affected more than 1 record."));
                }
            } catch (const rtl::Exception& e) {
                ++result.ErrorCount;
                result.Errors.append({r.Id, r.UpdateKind, e.Message});
                // With maxErrors 0 the first error stops the loop; with maxErrors 2 the third one
                // does.
                if (abortAll || (maxErrors != -1 && result.ErrorCount > maxErrors)) break;
            }
        }
    }
    // Recomputed here because the loop can end either by break or by running out of records.
    const bool rollback = abortAll || (maxErrors != -1 && result.ErrorCount > maxErrors);
    if (ownTransaction) {
        if (rollback) {
            c->Rollback();
            result.RolledBack = true;
        } else {
            try {
                c->Commit();
            } catch (const rtl::Exception& e) {
                // A failing rollback is ignored, so the commit's error is the one reported.
                try {
                    c->Rollback();
                } catch (...) {
                }
                result.RolledBack = true;
                // Record errors below the limit may already be listed; the commit's message is
                // added only when the list is empty, against the first record.
                result.ErrorCount = std::max(result.ErrorCount, 1);
                if (result.Errors.isEmpty())
                    result.Errors.append({delta.Records.first().Id, delta.Records.first().UpdateKind, e.Message});
            }
        }
    }
    return result;
}

} // namespace dal

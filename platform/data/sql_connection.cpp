/*
 * Connects the data layer to a Firebird database through Qt SQL's QIBASE driver, or, while
 * recording, logs each statement and answers it from canned results without any database. Query
 * and QueryKept parse named parameters, check and bind the values, run the statement and pass it
 * to Fetch, which fills a TRowStore using the column shape Describe derived. Inside a transaction
 * a TStatementCache held in kept_ keeps prepared statements and shapes by text; starting,
 * committing or rolling back a transaction, closing, and definition statements drop it. Savepoint
 * texts and names per database kind come from one table. Every statement text goes to the trace
 * listeners, and TSQLMonitor adds one that collects them.
 */
#include "platform/data/sql_connection.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/data/firebird_parameters.h"
#include "platform/data/values.h"
#include "platform/os/termination_signals.h"

namespace dal {

namespace {

// Per database kind, the texts the connection needs; an empty release text makes Savepoint skip
// the release step for that kind.
struct KindInfo {
    TDatabaseKind kind;
    const char* name;        // the session's name
    const char* family;      // the driver family the platform reported
    const char* tracePrefix; // how the kind's own trace lines start
    const char* savepoint;   // the statements of a savepoint ("%1" its name); no release: empty
    const char* rollbackTo;
    const char* release;
};
// Searched in order by Info, each kind appearing once; for example Savepoint(Set, "SP1") on
// dkFirebird runs "SAVEPOINT SP1".
const KindInfo kKinds[] = {
    {dkFirebird, "INTERBASE", "Interbase", "INTERBASE - ", "SAVEPOINT %1", "ROLLBACK TO SAVEPOINT %1",
     "RELEASE SAVEPOINT %1"},
    {dkOracle, "ORACLE", "Oracle", "OCI - ", "SAVEPOINT %1", "ROLLBACK TO SAVEPOINT %1", ""},
    {dkSQLServer, "SQLSERVER", "MSSQL", "OLEDB - ", "SAVE TRANSACTION %1", "ROLLBACK TRANSACTION %1", ""},
    {dkDB2, "DB2", "DB2", "DB2 - ", "SAVEPOINT %1 ON ROLLBACK RETAIN CURSORS", "ROLLBACK TO SAVEPOINT %1",
     "RELEASE SAVEPOINT %1"},
};

// Driver names, compared without case, mapped to kinds; several names can lead to one kind, and an
// unlisted name gives dkUnknown.
const struct {
    const char* driver;
    TDatabaseKind kind;
} kDrivers[] = {
    {"Firebird", dkFirebird},   {"Interbase", dkFirebird}, {"DevartInterBase", dkFirebird},  {"Oracle", dkOracle},
    {"DevartOracle", dkOracle}, {"MSSQL", dkSQLServer},    {"DevartSQLServer", dkSQLServer}, {"DB2", dkDB2},
};

// Null for a kind without a row (dkUnknown included), so callers test the result before reading
// its texts.
const KindInfo* Info(TDatabaseKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Prefers the server's own message and falls back to Qt's combined text when the database gave
// none.
QString ErrorText(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Numbers each connection so that its Qt connection name is unique in the process; the atomic add
// keeps two connections built on different threads from drawing the same number.
QAtomicInt gConnectionCounter;

// The statement's first word (after any leading blanks): its verb.
QStringView LeadingWord(const QString& text) {
    // The view points into text, so the caller's string must outlive it; "  insert into T" gives
    // "insert", and a text starting with a symbol such as "(" gives an empty view.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    qsizetype j = i;
    while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
        ++j;
    return QStringView(text).mid(i, j - i);
}

// Compared without case, so "INSERT" and "insert" both match.
bool IsOneOf(QStringView word, std::initializer_list<QLatin1StringView> words) {
    for (const QLatin1StringView w : words)
        if (word.compare(w, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// DML with RETURNING and procedure calls answer one row without a cursor: the Firebird driver would hand that
// row back on every fetch, so reading stops after it.
bool AnswersOneRow(const QString& text) {
    // Only the leading word decides: a "select" text is fetched to its end.
    return IsOneOf(LeadingWord(text),
                   {QLatin1StringView("insert"), QLatin1StringView("update"), QLatin1StringView("delete"),
                    QLatin1StringView("merge"), QLatin1StringView("execute")});
}

// Refuses, before anything is bound, a value that its parameter cannot hold: the driver would wrap or cut it
// without a word. A parameter is named by its ":NAME" when the statement had names, else by its position.
void CheckBound(const QList<TValueRange>& ranges, const QVariantList& values, const QStringList& names = {}) {
    // Only pairs present on both sides are checked; surplus values or ranges are passed over here.
    const qsizetype n = std::min(ranges.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The quick fit test comes first; only a misfit reaches CheckValueRange, labelled for
        // example "parameter 'ID'" or, without names, "parameter 2" for the second value, since
        // positions count from one.
        if (FitsValueRange(values.at(i), ranges.at(i))) continue;
        CheckValueRange(values.at(i), ranges.at(i),
                        i < names.size() ? QStringLiteral("parameter '%1'").arg(names.at(i))
                                         : QStringLiteral("parameter %1").arg(i + 1));
    }
}

// Prepares the text, checks and binds the values in order and runs it; a failure raises the database's error
// text.
void RunPrepared(QSqlQuery& q, const QString& text, const QVariantList& values, const QStringList& names) {
    // Without values the text runs as it stands (prepared by the driver all the same, without looking for
    // placeholder names in it first).
    if (values.isEmpty()) {
        if (!q.exec(text)) DatabaseError(ErrorText(q.lastError()));
        return;
    }
    // Prepared before binding so the driver can report the parameters' ranges for the check.
    if (!q.prepare(text)) DatabaseError(ErrorText(q.lastError()));
    CheckBound(FirebirdParameterRanges(q), values, names);
    // Bound by position, so the values must come in the order their placeholders appear in the
    // parsed text.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) DatabaseError(ErrorText(q.lastError()));
}

} // namespace

// The name is trimmed and compared without case against the session names: " oracle " gives
// dkOracle, anything unlisted dkUnknown.
TDatabaseKind DatabaseKindFromName(const QString& bancoDados) {
    for (const KindInfo& k : kKinds)
        if (bancoDados.trimmed().compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.kind;
    return dkUnknown;
}

// Empty for a kind without a table row.
QString DatabaseKindName(TDatabaseKind kind) {
    const KindInfo* k = Info(kind);
    return k ? QString::fromLatin1(k->name) : QString();
}

// Unlike the session name, the driver name is compared untrimmed.
TDatabaseKind DatabaseKindFromDriver(const QString& driverName) {
    for (const auto& d : kDrivers)
        if (driverName.compare(QLatin1String(d.driver), Qt::CaseInsensitive) == 0) return d.kind;
    return dkUnknown;
}

// Empty for a kind without a table row.
QString DriverFamilyName(TDatabaseKind kind) {
    const KindInfo* k = Info(kind);
    return k ? QString::fromLatin1(k->family) : QString();
}

// "srv:/data/x.fdb" gives host "srv", a server; "C:\x.fdb" has its colon at 1 and "/data/x.fdb"
// none, both local; "./a:b" has host "./a", refused by its leading dot.
bool IsServerDatabase(const QString& database) {
    const int colon = int(database.indexOf(QLatin1Char(':')));
    if (colon <= 1) return false; // no host, or a drive letter
    const QString host = database.left(colon);
    return !host.startsWith(QLatin1Char('/')) && !host.startsWith(QLatin1Char('.')) &&
           !host.contains(QLatin1Char('\\'));
}

// Held through a shared pointer, so clones of a recording connection log into and answer from the
// same lists.
struct TSQLConnection::RecordingState {
    QList<TRecordedStatement> statements;
    QList<QPair<QString, TCannedResult>> canned;
};

// Each connection gets its own Qt connection name, ending in the counter's value (0 for the
// first).
TSQLConnection::TSQLConnection(QObject* owner, const QString& name)
    : TComponent(owner, name), qtName_(QStringLiteral("pelmar_dal_%1").arg(gConnectionCounter.fetchAndAddRelaxed(1))) {}

// Close can throw, and an exception leaving a destructor would end the program, so it is
// swallowed.
TSQLConnection::~TSQLConnection() {
    try {
        Close();
    } catch (...) {
    }
}

// Params hold "NAME=value" lines: the key is trimmed and compared without case, the value is
// everything after the first '=' untrimmed; the first matching line wins, and none gives a null
// string.
QString TSQLConnection::ParamValue(const QString& name) const {
    for (const QString& p : Params) {
        const int eq = int(p.indexOf(QLatin1Char('=')));
        if (eq >= 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return p.mid(eq + 1);
    }
    return QString();
}

// Keeps the existing key's spelling and replaces only its value, so "database = a" set to "b"
// under "Database" becomes "database = b"; a missing key is appended.
void TSQLConnection::SetParamValue(const QString& name, const QString& value) {
    for (QString& p : Params) {
        const int eq = int(p.indexOf(QLatin1Char('=')));
        if (eq >= 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            p = p.left(eq + 1) + value;
            return;
        }
    }
    Params.append(name + QLatin1Char('=') + value);
}

// An explicitly set kind wins over the one derived from DriverName.
TDatabaseKind TSQLConnection::DatabaseKind() const {
    return kind_ != dkUnknown ? kind_ : DatabaseKindFromDriver(DriverName);
}

// While recording this is an invalid database; otherwise the named connection is looked up without
// being opened.
QSqlDatabase TSQLConnection::Database() const {
    return recording_ ? QSqlDatabase() : QSqlDatabase::database(qtName_, false);
}

// Every failure the connection raises goes through here as rtl::EDatabaseError.
void TSQLConnection::Fail(const QString& text) const {
    throw rtl::EDatabaseError(text);
}

// Listeners are called in the order they were added.
void TSQLConnection::Trace(const QString& text) const {
    for (const auto& l : listeners_)
        l.second(text);
}

// Bound listeners get the text as sent to the driver, with placeholders, and the values in binding
// order.
void TSQLConnection::TraceBound(const QString& text, const QVariantList& values) const {
    for (const auto& l : boundListeners_)
        l.second(text, values);
}

// Opening an open connection does nothing.
void TSQLConnection::Open() {
    if (connected_) return;
    const KindInfo* info = Info(DatabaseKind());
    const QString prefix = info ? QString::fromLatin1(info->tracePrefix) : QString();
    // A recording connection skips the driver entirely and is only marked connected and traced.
    if (!recording_) {
        // Only the Firebird kind can open a real database; any other kind fails here.
        if (DatabaseKind() != dkFirebird)
            Fail(QStringLiteral("The driver \"%1\" is not available on this installation").arg(DriverName));
        const QString database = ParamValue(QStringLiteral("Database"));
        if (database.trimmed().isEmpty()) Fail(QStringLiteral("No database name given in the connection settings"));
        // A Qt connection of this name left by an earlier attempt is reused, otherwise one is
        // added with the QIBASE driver.
        QSqlDatabase db = QSqlDatabase::contains(qtName_)
                              ? QSqlDatabase::database(qtName_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), qtName_);
        db.setDatabaseName(database);
        db.setUserName(ParamValue(QStringLiteral("User_Name")));
        // An embedded (local) database takes no password.
        db.setPassword(IsServerDatabase(database) ? ParamValue(QStringLiteral("Password")) : QString());
        bool opened = false;
        {
            // The client library takes the signals that end the program when it attaches (its first) database:
            // they wait meanwhile and reach the program's own handler, installed again, once it has attached.
            const os::TerminationSignals::Held held;
            // The held signals are restored when the block ends, before any failure below is
            // raised.
            opened = db.open();
        }
        // The local handle is dropped before the name is removed, so no handle of this name is
        // alive when Qt removes it; the next Open then adds it afresh.
        if (!opened) {
            const QString err = ErrorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(qtName_);
            Fail(err);
        }
    }
    // Set before AfterConnect so statements the callback runs find the connection open instead of
    // calling Open again through CheckConnected.
    connected_ = true;
    Trace(prefix + QStringLiteral("attach"));
    if (AfterConnect) AfterConnect(this);
}

void TSQLConnection::Close() {
    if (!connected_) return;
    // Runs while still connected, so the callback can still issue statements.
    if (BeforeDisconnect) BeforeDisconnect(this);
    // Kept statements hold queries on the database, so they go before it closes.
    kept_.reset();
    columnRanges_.clear();
    // An open transaction is rolled back and any failure ignored, so closing always completes.
    if (inTransaction_) {
        try {
            Rollback();
        } catch (...) {
        }
    }
    if (!recording_) {
        {
            // Scoped so this handle is gone before removeDatabase, for the same reason as in Open.
            QSqlDatabase db = QSqlDatabase::database(qtName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(qtName_);
    }
    // Both flags are cleared even when the rollback above failed.
    connected_ = false;
    inTransaction_ = false;
}

void TSQLConnection::CheckConnected() {
    // Statements open the connection on first use.
    if (!connected_) Open();
}

// --- recording -------------------------------------------------------------------------------------------

void TSQLConnection::SetRecording(bool on) {
    // Switching mode closes the connection; turning recording off drops this connection's share of
    // the state, while clones keep theirs.
    if (on == bool(recording_)) return;
    Close();
    recording_ = on ? std::make_shared<RecordingState>() : nullptr;
}

QList<TRecordedStatement> TSQLConnection::RecordedStatements() const {
    return recording_ ? recording_->statements : QList<TRecordedStatement>();
}

void TSQLConnection::ClearRecorded() {
    if (recording_) recording_->statements.clear();
}

void TSQLConnection::AddCannedResult(const QString& textContains, const TCannedResult& result) {
    // Turns recording on if needed, which closes a live connection.
    if (!recording_) SetRecording(true);
    recording_->canned.append({textContains, result});
}

// Canned results are tried in the order they were added, and an empty fragment matches every
// statement, so an early catch-all hides later ones.
const TCannedResult* TSQLConnection::Canned(const QString& sql) const {
    for (const auto& c : recording_->canned)
        if (c.first.isEmpty() || sql.contains(c.first, Qt::CaseInsensitive)) return &c.second;
    return nullptr;
}

void TSQLConnection::Record(const QString& sql, const QVariantList& values) const {
    recording_->statements.append({sql, values});
}

int TSQLConnection::RecordStatement(const QString& sql, const QVariantList& values) const {
    // Logged before the lookup, so a statement whose canned result is an error is still recorded;
    // without a match it counts as one affected row.
    Record(sql, values);
    const TCannedResult* c = Canned(sql);
    if (c && !c->Error.isEmpty()) Fail(c->Error);
    return c ? c->RowsAffected : 1;
}

// --- transactions ----------------------------------------------------------------------------------------

void TSQLConnection::StartTransaction() {
    CheckConnected();
    // Transactions do not nest; a second start is refused.
    if (inTransaction_) Fail(QStringLiteral("A transaction is already active"));
    // Statements kept so far belong to no current transaction and are dropped.
    kept_.reset();
    if (!recording_) {
        QSqlDatabase db = Database();
        if (!db.transaction()) Fail(ErrorText(db.lastError()));
    }
    inTransaction_ = true;
}

void TSQLConnection::Commit() {
    if (!inTransaction_) Fail(QStringLiteral("No transaction is active"));
    kept_.reset(); // a kept statement holds the transaction it was prepared in
    if (!recording_) {
        QSqlDatabase db = Database();
        if (!db.commit()) Fail(ErrorText(db.lastError()));
    }
    // Cleared only after a successful commit, so a failed commit leaves the transaction active for
    // the caller to roll back, as RunInTransaction does.
    inTransaction_ = false;
}

void TSQLConnection::Rollback() {
    if (!inTransaction_) Fail(QStringLiteral("No transaction is active"));
    // Cleared before the driver call, so a failed rollback does not leave the connection claiming
    // a transaction; RunInTransaction's handler checks InTransaction before trying again.
    inTransaction_ = false;
    kept_.reset();
    if (!recording_) {
        QSqlDatabase db = Database();
        if (!db.rollback()) Fail(ErrorText(db.lastError()));
    }
}

void TSQLConnection::Savepoint(TSavepointStep step, const QString& name) {
    if (!inTransaction_) Fail(QStringLiteral("No transaction is active"));
    const KindInfo* info = Info(DatabaseKind());
    if (!info) Fail(QStringLiteral("Savepoints are not known for this database kind"));
    const char* text = step == TSavepointStep::Set          ? info->savepoint
                       : step == TSavepointStep::RollbackTo ? info->rollbackTo
                                                            : info->release;
    // An empty text means the kind has no statement for this step, so the release step is silently
    // skipped on those kinds.
    if (*text) ExecuteDirect(QString::fromLatin1(text).arg(name));
}

// Copies settings but not state: the clone starts closed, outside any transaction and without
// listeners or kept statements, but shares the recording state; with no owner it is held only by
// the returned pointer.
std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection() const {
    auto c = std::make_unique<TSQLConnection>(nullptr, Name());
    c->ConnectionName = ConnectionName;
    c->DriverName = DriverName;
    c->GetDriverFunc = GetDriverFunc;
    c->LibraryName = LibraryName;
    c->VendorLib = VendorLib;
    c->Params = Params;
    c->LoginPrompt = LoginPrompt;
    c->kind_ = kind_;
    c->recording_ = recording_;
    return c;
}

// --- statements ------------------------------------------------------------------------------------------

namespace {
// The text cut back to its declared characters when only the padding lies beyond them.
QString CutPadding(const QString& text, int chars) {
    // "E   " cut to 1 gives "E", while "E  x" stays whole; a text no longer than chars is returned
    // as it is.
    for (int i = chars; i < text.size(); ++i)
        if (text.at(i) != QLatin1Char(' ')) return text;
    return text.left(chars);
}

// The query's columns, from the statement where the engine describes them, otherwise as the driver does.
QSqlRecord ColumnsOf(const QSqlQuery& q) {
    // FirebirdColumns fills rec and returns true when it can describe the statement; otherwise
    // Qt's record is used.
    QSqlRecord rec;
    if (!FirebirdColumns(q, rec)) rec = q.record();
    return rec;
}
} // namespace

TSQLConnection::TResultShape TSQLConnection::Columns(const QString& text, const QSqlQuery& q) {
    // Outside a transaction the statement is described on every call; inside, the shape is kept by
    // text in kept_.
    if (!inTransaction_) return Describe(ColumnsOf(q));
    if (!kept_) kept_ = std::make_unique<TStatementCache>(this);
    auto it = kept_->shapes_.constFind(text);
    if (it == kept_->shapes_.constEnd()) {
        // Texts that carry their values are seldom run twice: a long transaction of them would keep a shape per
        // statement, so the cache starts over once it holds this many.
        if (kept_->shapes_.size() >= 512) kept_->shapes_.clear();
        it = kept_->shapes_.insert(text, Describe(ColumnsOf(q)));
    }
    return *it;
}

TSQLConnection::TResultShape TSQLConnection::Describe(const QSqlRecord& rec) {
    TResultShape s;
    const int n = rec.count();
    s.TextBlob = QList<bool>(n, false);
    // The driver scales NUMERIC values by multiplying with a power of ten that is no exact double, so 0.009
    // arrives as 0.009000000000000001; they are brought back to the double nearest their decimal value.
    s.Scale = QList<double>(n, 0);
    // Zero means the column's text is left uncut.
    s.FixedChars = QList<int>(n, 0);
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        TFieldDef def;
        def.Name = f.name();
        // The type code's low bit is cleared so both codes of a pair compare alike below.
        const int sqlType = f.typeID() & ~1;
        switch (f.metaType().id()) {
        case QMetaType::Int:
            // Only code 500 gives ftSmallint; every other Int column is ftInteger.
            def.DataType = sqlType == 500 ? ftSmallint : ftInteger;
            break;
        case QMetaType::LongLong:
            def.DataType = ftLargeint;
            break;
        case QMetaType::Double:
            // A scaled integer (NUMERIC, DECIMAL) is a BCD column whose size is its scale; a real one is a float.
            def.DataType = sqlType == 480 || sqlType == 482 ? ftFloat : ftFMTBcd;
            def.Precision = f.precision();
            // For a BCD column the field's precision is its scale, kept as Size.
            if (def.DataType == ftFMTBcd) def.Size = def.Precision;
            // Scales 1 to 15 get a factor, e.g. 3 gives 1000, so 0.009000000000000001 becomes
            // round(9.000000000000002) / 1000 = 0.009; other scales pass values as they come.
            if (def.DataType == ftFMTBcd && def.Precision > 0 && def.Precision <= 15)
                s.Scale[i] = std::pow(10.0, def.Precision);
            break;
        case QMetaType::QString:
            def.DataType = ftString;
            // A length divisible by four is read as bytes at four a character, so 40 gives 10; a
            // length of 10 stays 10.
            def.Size = f.length() > 0 && f.length() % 4 == 0 ? int(f.length() / 4) : int(f.length());
            // A fixed-width text (a literal such as 'E' TIPO) comes padded to its byte width: four bytes a
            // character under UTF8.
            if (sqlType == 452 && f.length() > 0 && f.length() % 4 == 0) s.FixedChars[i] = def.Size;
            break;
        case QMetaType::QDateTime:
            def.DataType = ftTimeStamp;
            break;
        case QMetaType::QDate:
            def.DataType = ftDate;
            break;
        case QMetaType::QTime:
            def.DataType = ftTime;
            break;
        case QMetaType::Bool:
            def.DataType = ftBoolean;
            break;
        case QMetaType::QByteArray:
            // A text blob carries its character set where a binary blob has none: its UTF-8 bytes become text.
            s.TextBlob[i] = sqlType == 520 && f.precision() != 0;
            def.DataType = s.TextBlob[i] ? ftMemo : ftBlob;
            break;
        default:
            // Any other type takes the field type FieldTypeOf gives for its meta type.
            def.DataType = FieldTypeOf(f.metaType());
            break;
        }
        s.Fields.append(def);
    }
    // A select list may name two columns alike; each field needs a name of its own.
    s.Fields.MakeNamesUnique();
    return s;
}

TQueryResult TSQLConnection::Fetch(QSqlQuery& q, bool atMostOneRow, const TResultShape& shape) {
    TQueryResult r;
    r.Fields = shape.Fields;
    const int n = shape.Fields.size();
    // A statement without columns has nothing to fetch (and the Firebird driver fails when asked to).
    if (n == 0) return r;
    // Raw pointers into the shape's lists, read for every value; the shape outlives the call.
    const bool* textBlob = shape.TextBlob.constData();
    const double* scale = shape.Scale.constData();
    const int* fixedChars = shape.FixedChars.constData();
    r.Rows.SetColumns(shape.Fields);
    {
        // Scoped so the appender's destructor runs before Squeeze.
        TRowStore::TAppender rows(r.Rows);
        while (q.next()) {
            // Checked before Begin, so a second row is never begun when one is wanted.
            if (atMostOneRow && r.Rows.RowCount() > 0) break;
            rows.Begin();
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                // A null is never set, and a column Begin started stays null; text blobs become
                // UTF-8 text, padded fixed texts are cut, and scaled doubles are rounded as
                // Describe arranged.
                if (v.isNull())
                    continue; // the column stays null
                else if (textBlob[i])
                    rows.Set(i, QString::fromUtf8(v.toByteArray()));
                else if (fixedChars[i] > 0 && v.metaType().id() == QMetaType::QString)
                    rows.Set(i, CutPadding(v.toString(), fixedChars[i]));
                else if (scale[i] > 0 && v.metaType().id() == QMetaType::Double)
                    rows.Set(i, std::round(v.toDouble() * scale[i]) / scale[i]);
                else
                    rows.Set(i, v);
            }
        }
    }
    // Gives back the room the appender kept for growth.
    r.Rows.Squeeze();
    return r;
}

TQueryResult TSQLConnection::Query(const QString& sql, const TParams& params) {
    CheckConnected();
    Trace(sql);
    // Named parameters become placeholders, and the values are gathered in the order of their
    // names.
    const TParsedSQL parsed = ParseParameters(sql);
    const QVariantList values = params.ValuesFor(parsed.Names);
    TraceBound(parsed.Text, values);
    // While recording, each column takes the type of its first non-null canned value (ftString
    // when all are null), and every value is coerced to it.
    if (recording_) {
        Record(sql, values);
        TQueryResult r;
        const TCannedResult* c = Canned(sql);
        // No matching canned result gives an empty result without fields.
        if (!c) return r;
        if (!c->Error.isEmpty()) Fail(c->Error);
        for (int col = 0; col < c->FieldNames.size(); ++col) {
            TFieldDef def;
            def.Name = c->FieldNames.at(col);
            def.DataType = ftString;
            for (const QVariantList& row : c->Rows)
                if (!IsNullValue(row.value(col))) {
                    def.DataType = FieldTypeOf(row.value(col).metaType());
                    break;
                }
            r.Fields.append(def);
        }
        r.Fields.MakeNamesUnique();
        r.Rows.SetColumns(r.Fields);
        for (const QVariantList& row : c->Rows) {
            QVariantList values;
            for (int col = 0; col < c->FieldNames.size(); ++col)
                values.append(CoerceValue(row.value(col), r.Fields.at(col).DataType));
            r.Rows.AppendBase(values);
        }
        return r;
    }
    QSqlQuery q(Database());
    // Rows are read once, in order, so no scrolling cursor is needed.
    q.setForwardOnly(true);
    RunPrepared(q, parsed.Text, values, parsed.Names);
    // The shape is taken from the statement after it has run.
    return Fetch(q, AnswersOneRow(parsed.Text), Columns(parsed.Text, q));
}

TQueryResult TSQLConnection::QueryKept(const QString& sql, const TParams& params) {
    // Recording or outside a transaction this is plain Query; kept statements live until the
    // transaction ends, a definition runs or the connection closes.
    if (recording_ || !inTransaction_) return Query(sql, params);
    CheckConnected();
    Trace(sql);
    if (!kept_) kept_ = std::make_unique<TStatementCache>(this);
    // Parsed, prepared and (after its first run) described once; afterwards only bound, run and fetched.
    auto found = kept_->kept_.find(sql);
    // Keyed by the text as given, not the parsed one.
    if (found == kept_->kept_.end()) {
        TStatementCache::TKept k;
        k.Parsed = ParseParameters(sql);
        k.OneRow = AnswersOneRow(k.Parsed.Text);
        k.Query = std::make_shared<QSqlQuery>(Database());
        k.Query->setForwardOnly(true);
        if (!k.Query->prepare(k.Parsed.Text)) Fail(ErrorText(k.Query->lastError()));
        // Ranges are asked for only when the statement has names; otherwise they stay empty and
        // CheckBound checks nothing.
        if (!k.Parsed.Names.isEmpty()) k.Ranges = FirebirdParameterRanges(*k.Query);
        found = kept_->kept_.emplace(sql, std::move(k)).first;
    }
    TStatementCache::TKept& k = found->second;
    const QVariantList values = params.ValuesFor(k.Parsed.Names);
    TraceBound(k.Parsed.Text, values);
    CheckBound(k.Ranges, values, k.Parsed.Names);
    QSqlQuery& q = *k.Query;
    // Bound by index, so each value replaces the one from the previous run.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) Fail(ErrorText(q.lastError()));
    // Described once, after the first run, and reused afterwards.
    if (!k.Shape) k.Shape = Columns(k.Parsed.Text, q);
    TQueryResult r = Fetch(q, k.OneRow, *k.Shape);
    // Releases the result so the statement can run again while keeping its preparation.
    q.finish();
    return r;
}

int TSQLConnection::Execute(const QString& sql, const TParams& params) {
    CheckConnected();
    const TParsedSQL parsed = ParseParameters(sql);
    // A statement without named parameters goes to ExecuteDirect, which traces it itself, so it is
    // not traced twice.
    if (parsed.Names.isEmpty()) return ExecuteDirect(sql);
    Trace(sql);
    const QVariantList values = params.ValuesFor(parsed.Names);
    TraceBound(parsed.Text, values);
    if (recording_) return RecordStatement(sql, values);
    QSqlQuery q(Database());
    RunPrepared(q, parsed.Text, values, parsed.Names);
    // The driver's count of affected rows.
    return q.numRowsAffected();
}

int TSQLConnection::ExecuteDirect(const QString& sql) {
    CheckConnected();
    Trace(sql);
    TraceBound(sql, {});
    if (recording_) return RecordStatement(sql, {});
    QSqlQuery q(Database());
    if (!q.exec(sql)) Fail(ErrorText(q.lastError()));
    // Definitions and savepoints affect no rows (and the driver has no count for them).
    const QStringView verb = LeadingWord(sql);
    const bool definition =
        IsOneOf(verb, {QLatin1StringView("create"), QLatin1StringView("alter"), QLatin1StringView("drop"),
                       QLatin1StringView("recreate"), QLatin1StringView("grant"), QLatin1StringView("revoke"),
                       QLatin1StringView("comment")});
    // Other verbs report the driver's count; definitions and savepoint statements return 0.
    if (!definition &&
        !IsOneOf(verb, {QLatin1StringView("savepoint"), QLatin1StringView("release"), QLatin1StringView("rollback")}))
        return q.numRowsAffected();
    // A definition may change what a kept statement or description stands for.
    if (definition) {
        // Kept statements and known column ranges may no longer match the changed definitions.
        kept_.reset();
        columnRanges_.clear();
    }
    return 0;
}

// With a cache, the prepared statement and its ranges are kept per text and owned by the cache;
// without one, the statement lives for this call only.
int TSQLConnection::ExecutePositional(const QString& sql, const QVariantList& values, TStatementCache* cache) {
    CheckConnected();
    Trace(sql);
    TraceBound(sql, values);
    if (recording_) return RecordStatement(sql, values);
    std::unique_ptr<QSqlQuery> local;
    QList<TValueRange> localRanges;
    // A cached statement is reused with its stored ranges; otherwise ranges point to the local
    // list.
    QSqlQuery* q = cache ? cache->queries_.value(sql, nullptr) : nullptr;
    const QList<TValueRange>* ranges = &localRanges;
    if (q) {
        ranges = &cache->ranges_[sql];
    } else {
        local = std::make_unique<QSqlQuery>(Database());
        if (!local->prepare(sql)) Fail(ErrorText(local->lastError()));
        q = local.get();
        // Ranges are asked for only when values are given.
        if (!values.isEmpty()) localRanges = FirebirdParameterRanges(*q);
        if (cache) {
            // The cache takes ownership; local becomes empty while q still points at the
            // statement.
            cache->queries_.insert(sql, local.release());
            ranges = &(cache->ranges_[sql] = localRanges);
        }
    }
    // Parameters have no names here, so a misfit is labelled by position.
    CheckBound(*ranges, values);
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values.at(i));
    if (!q->exec()) Fail(ErrorText(q->lastError()));
    return q->numRowsAffected();
}

TSQLConnection::TStatementCache::~TStatementCache() {
    // The cache owns the raw queries it holds.
    qDeleteAll(queries_);
}

int TSQLConnection::AddTraceListener(TTraceListener listener) {
    // Trace and bound listeners draw ids from one counter, so one id finds its listener in either
    // list.
    const int id = nextListener_++;
    listeners_.append({id, std::move(listener)});
    return id;
}

int TSQLConnection::AddBoundTraceListener(TBoundTraceListener listener) {
    const int id = nextListener_++;
    boundListeners_.append({id, std::move(listener)});
    return id;
}

void TSQLConnection::RemoveTraceListener(int id) {
    // An id is looked for in both lists, so either kind of listener is removed by its id.
    listeners_.removeIf([id](const auto& l) { return l.first == id; });
    boundListeners_.removeIf([id](const auto& l) { return l.first == id; });
}

// --- monitor ---------------------------------------------------------------------------------------------

TSQLMonitor::~TSQLMonitor() {
    // Detaching stops the connection from calling a listener that captures this monitor after it
    // is gone.
    Detach();
}

void TSQLMonitor::SetSQLConnection(TSQLConnection* connection) {
    // The old connection is left first; the new one is joined only while the monitor is active.
    if (connection == connection_) return;
    Detach();
    connection_ = connection;
    if (active_) Attach();
}

void TSQLMonitor::SetActive(bool on) {
    if (on == active_) return;
    active_ = on;
    if (on)
        Attach();
    else
        Detach();
}

void TSQLMonitor::Attach() {
    // A nonzero listener_ marks an attached listener, so attaching twice adds none.
    if (!connection_ || listener_) return;
    listener_ = connection_->AddTraceListener([this](const QString& text) {
        // Every traced text is appended, so TraceList grows for as long as the monitor stays
        // attached.
        TraceList.append(text);
        if (OnLogTrace) OnLogTrace(this, text);
    });
}

void TSQLMonitor::Detach() {
    // The id is cleared even without a connection, so a later Attach can add a fresh listener.
    if (connection_ && listener_) connection_->RemoveTraceListener(listener_);
    listener_ = 0;
}

} // namespace dal

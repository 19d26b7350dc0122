#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/data/component.h"
#include "platform/data/field_def.h"
#include "platform/data/param.h"
#include "platform/data/row_store.h"
#include "platform/data/value_range.h"

class QSqlQuery;

namespace dal {

// The database kinds the system knows. Only Firebird runs here; the others work through a recording
// connection that keeps the SQL text it is asked to run.
enum TDatabaseKind { dkUnknown, dkFirebird, dkOracle, dkSQLServer, dkDB2 };

// The session's names of the kinds: "INTERBASE", "ORACLE", "SQLSERVER", "DB2".
TDatabaseKind DatabaseKindFromName(const QString& bancoDados);
QString DatabaseKindName(TDatabaseKind kind);
// The kind a driver name stands for ("Firebird", "Interbase", "DevartOracle", "MSSQL", ...).
TDatabaseKind DatabaseKindFromDriver(const QString& driverName);
// The driver family names the platform reported: "Interbase", "Oracle", "MSSQL", "DB2".
QString DriverFamilyName(TDatabaseKind kind);
// True for "host:path" and "host/port:path"; false for a local path (embedded engine).
bool IsServerDatabase(const QString& database);

struct TQueryResult {
    TFieldDefs Fields;
    TRowStore Rows;
};

// A statement run through a recording connection, as it was given, with its parameter values in order.
struct TRecordedStatement {
    QString Text;
    QVariantList Values;
};

// What a recording connection answers to a statement whose text contains a given piece.
struct TCannedResult {
    QStringList FieldNames;
    QList<QVariantList> Rows;
    int RowsAffected = 1;
    QString Error{}; // when set, the statement fails with this text
};

enum class TSavepointStep { Set, RollbackTo, Release };

// The database connection: wraps a QSqlDatabase (driver QIBASE for Firebird) and keeps the settings the
// system configures (driver, parameter list "Name=Value"). A failing statement raises EDatabaseError with
// the database's error text.
class TSQLConnection : public TComponent {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject* owner = nullptr, const QString& name = QString());
    ~TSQLConnection() override;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;
    bool LoginPrompt = false;
    bool LoadParamsOnConnect = false;
    bool KeepConnection = true;
    std::function<void(TSQLConnection*)> AfterConnect, BeforeDisconnect;

    QString ParamValue(const QString& name) const; // "" when absent
    void SetParamValue(const QString& name, const QString& value);

    // The kind set explicitly, else the one the driver name stands for.
    TDatabaseKind DatabaseKind() const;
    void SetDatabaseKind(TDatabaseKind kind) { kind_ = kind; }

    bool Connected() const { return connected_; }
    void SetConnected(bool on) { on ? Open() : Close(); }
    void Open();
    void Close();

    // --- recording mode (the kinds that cannot run here, and tests) ---
    void SetRecording(bool on);
    bool Recording() const { return bool(recording_); }
    QList<TRecordedStatement> RecordedStatements() const;
    void ClearRecorded();
    // The first canned result whose piece the statement contains (letter case ignored) answers it; an empty
    // piece answers every statement. Without one, a query gives no rows and a statement one affected row.
    void AddCannedResult(const QString& textContains, const TCannedResult& result);

    // --- transactions ---
    bool InTransaction() const { return inTransaction_; }
    void StartTransaction();
    void Commit();
    void Rollback();
    // A savepoint of the transaction in progress, in the connected kind's words (a name of letters, digits and
    // "_"); a kind that has no release leaves that step out.
    void Savepoint(TSavepointStep step, const QString& name);

    // A new, closed connection with the same settings (a recording connection shares the record).
    std::unique_ptr<TSQLConnection> CloneConnection() const;

    // --- statements (":NAME" parameters) ---
    int ExecuteDirect(const QString& sql);
    int Execute(const QString& sql, const TParams& params);
    TQueryResult Query(const QString& sql, const TParams& params);

    // How the columns of a result become fields: their definitions and how each column's driver value is
    // brought to its field.
    struct TResultShape {
        TFieldDefs Fields;
        QList<bool> TextBlob;     // a text blob, read as UTF-8 bytes
        QList<double> Scale;      // a scaled number, rounded back to its decimals (0: none)
        QList<int> FixedChars;    // a fixed-width text, cut back to its characters (0: none)
    };

    // Prepared statements kept for one batch (a provider's apply); free it before committing.
    class TStatementCache {
    public:
        explicit TStatementCache(TSQLConnection* connection) : connection_(connection) {}
        ~TStatementCache();
        TStatementCache(const TStatementCache&) = delete;
        TStatementCache& operator=(const TStatementCache&) = delete;

    private:
        friend class TSQLConnection;
        TSQLConnection* connection_;
        // A query kept by QueryKept, by the text as given: parsed, prepared and described once.
        struct TKept {
            TParsedSQL Parsed;
            bool OneRow = false;
            std::shared_ptr<QSqlQuery> Query; // shared: QSqlQuery is incomplete here
            std::optional<TResultShape> Shape; // after its first run
            QList<TValueRange> Ranges;         // what its parameters can hold
        };
        QHash<QString, QSqlQuery*> queries_;
        QHash<QString, QList<TValueRange>> ranges_; // what the parameters of each kept query can hold
        QHash<QString, TResultShape> shapes_; // the columns of a query, as first described
        std::unordered_map<QString, TKept> kept_;
    };
    // A statement with "?" placeholders; returns the rows affected.
    int ExecutePositional(const QString& sql, const QVariantList& values, TStatementCache* cache = nullptr);
    // Query, with the statement prepared once in the transaction in progress and kept until the transaction
    // ends (commit, rollback or close): a text repeated inside one transaction is only bound and run again.
    // Outside a transaction it is Query.
    TQueryResult QueryKept(const QString& sql, const TParams& params);

    // --- trace ---
    using TTraceListener = std::function<void(const QString& text)>;
    int AddTraceListener(TTraceListener listener);
    // Also told each statement as it reaches the server: the text as prepared ("?" for its parameters) and the
    // values bound to them, in order (none for a plain text). Removed by RemoveTraceListener.
    using TBoundTraceListener = std::function<void(const QString& text, const QVariantList& values)>;
    int AddBoundTraceListener(TBoundTraceListener listener);
    void RemoveTraceListener(int id);

    QSqlDatabase Database() const; // the Qt connection (invalid in recording mode)

    // What the number columns of a table can hold (and whether they take a null), by column name in upper case, as
    // the catalogue declares them (Firebird); read once a table until a definition runs. Empty for a recording connection, another kind, a
    // name that is no plain identifier or a table the catalogue does not know.
    const QHash<QString, TValueRange>& ColumnRanges(const QString& table);

private:
    struct RecordingState;
    void CheckConnected();
    void Trace(const QString& text) const;
    void TraceBound(const QString& text, const QVariantList& values) const;
    const TCannedResult* Canned(const QString& sql) const;
    void Record(const QString& sql, const QVariantList& values) const;
    int RecordStatement(const QString& sql, const QVariantList& values) const; // canned rows affected
    [[noreturn]] void Fail(const QString& text) const;
    // The columns of a query. The driver describes a scaled column with a catalogue query of its own, so in a
    // transaction the description of a text is kept with QueryKept's statements.
    TResultShape Columns(const QString& text, const QSqlQuery& q);
    static TResultShape Describe(const QSqlRecord& rec);
    static TQueryResult Fetch(QSqlQuery& q, bool atMostOneRow, const TResultShape& shape);

    TDatabaseKind kind_ = dkUnknown;
    bool connected_ = false;
    bool inTransaction_ = false;
    QString qtName_;
    std::shared_ptr<RecordingState> recording_;
    // QueryKept's statements and the query descriptions of the transaction in progress
    std::unique_ptr<TStatementCache> kept_;
    QHash<QString, QHash<QString, TValueRange>> columnRanges_; // by table in upper case
    QList<QPair<int, TTraceListener>> listeners_;
    QList<QPair<int, TBoundTraceListener>> boundListeners_;
    int nextListener_ = 1;
};

// Keeps the trace of a connection while active: each traced text is added to TraceList, then OnLogTrace.
class TSQLMonitor : public TComponent {
    Q_OBJECT
public:
    explicit TSQLMonitor(QObject* owner = nullptr, const QString& name = QString()) : TComponent(owner, name) {}
    ~TSQLMonitor() override;

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection);
    bool Active() const { return active_; }
    void SetActive(bool on);

    QStringList TraceList;
    std::function<void(TSQLMonitor* Sender, const QString& text)> OnLogTrace;

private:
    void Attach();
    void Detach();
    QPointer<TSQLConnection> connection_;
    bool active_ = false;
    int listener_ = 0;
};

// Values bound by name, written where a statement runs: {{"EMPRESA", 1}, {"NOME", nome}}.
using TNamedValues = std::initializer_list<std::pair<const char*, QVariant>>;

inline TParams NamedParams(TNamedValues values) {
    TParams p;
    for (const auto& v : values) p.CreateParam(ftUnknown, QLatin1String(v.first))->SetValue(v.second);
    return p;
}

// The first value a statement gives back (a query's first row, the one row of an UPDATE ... RETURNING), null
// when it gives none. A failure raises the database's error.
inline QVariant FirstValue(TSQLConnection* connection, const QString& sql, TNamedValues values) {
    const TQueryResult r = connection->Query(sql, NamedParams(values));
    return r.Rows.RowCount() > 0 ? r.Rows.Value(0, 0) : QVariant();
}

} // namespace dal

#pragma once

#include <QPointer>
#include <functional>

#include "platform/data/component.h"
#include "platform/data/data_packet.h"
#include "platform/data/param.h"
#include "platform/data/sql_dataset.h"

namespace dal {

using TGetTableNameEvent = std::function<void(QObject* Sender, TDataSet* DataSet, QString& TableName)>;

// Serves a SQL data set to client data sets: data packets out, deltas written back as INSERT, UPDATE and
// DELETE statements on the data set's connection.
class TDataSetProvider : public TComponent {
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject* owner = nullptr, const QString& name = QString(), TSQLDataSet* dataSet = nullptr)
        : TComponent(owner, name), dataSet_(dataSet) {}

    TSQLDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TSQLDataSet* dataSet) { dataSet_ = dataSet; }
    TProviderOptions Options;
    TUpdateMode UpdateMode = upWhereAll;
    // Asked for the table the changes go to; TableName holds the name read from the command text.
    TGetTableNameEvent OnGetTableName;

    // Opens the data set (with the client's command text and parameters when given) and returns its rows;
    // a data set the provider opened is closed again.
    TDataPacket GetRecords(const QString& commandText = QString(), const TParams* params = nullptr);
    // The parameters of the data set (for the command text when given).
    TParams GetParams(const QString& commandText = QString());
    // Runs the command text (the client's when given) as a statement.
    void Execute(const QString& commandText = QString(), const TParams* params = nullptr);

    // Writes a delta back in one transaction of its own (unless the connection is in one already). With
    // maxErrors -1 every record is tried; otherwise the work stops and is rolled back once the errors pass
    // maxErrors. A statement that touches no row fails the record; one that touches more than one row
    // rolls the whole delta back.
    TApplyResult ApplyUpdates(const TDelta& delta, int maxErrors);

    // The first table named after FROM (or INTO / UPDATE) of a statement.
    static QString TableNameFromSQL(const QString& sql);

    // The statement and values for one changed record (used by ApplyUpdates; exposed for tests).
    struct TStatement {
        QString Text;
        QVariantList Values;
    };
    TStatement BuildStatement(const TDelta& delta, const TDeltaRecord& record, const QString& tableName) const;

private:
    TSQLDataSet* CheckDataSet() const;
    void SetClientCommand(const QString& commandText, const TParams* params);
    QString Quote(const QString& name) const;
    QString ResolveTableName();
    QPointer<TSQLDataSet> dataSet_;
};

} // namespace dal

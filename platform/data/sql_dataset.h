#pragma once

#include <QPointer>

#include "platform/data/dataset.h"
#include "platform/data/param.h"
#include "platform/data/sql_connection.h"

namespace dal {

// A query or statement on a connection: the command text with ":NAME" parameters. Opening reads every
// row into memory; the data set is read-only (changes go through a provider).
class TSQLDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSQLDataSet(QObject* owner = nullptr, const QString& name = QString()) : TDataSet(owner, name) {}

    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection) { connection_ = connection; }

    QString CommandText() const { return commandText_; }
    // Closes the data set and, with ParamCheck, rebuilds the parameter list from the text (values kept by name).
    void SetCommandText(const QString& text);
    bool ParamCheck = true;
    bool GetMetadata = false; // kept for the callers that set it; metadata is never read
    int MaxBlobSize = -1;
    // Inside a transaction, open through the connection's kept statements (QueryKept): for a data set opened
    // again and again with the same bound texts in one transaction, each text is prepared once.
    bool KeepStatements = false;

    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }

    // Runs the command text as a statement; returns the rows affected. ExecDirect ignores the parameters.
    int ExecSQL(bool ExecDirect = false);

    bool CanModify() const override { return false; }
    // The connection; EDatabaseError when none is set.
    TSQLConnection* CheckConnection() const;

protected:
    void InternalOpen() override;

private:
    QPointer<TSQLConnection> connection_;
    QString commandText_;
    TParams params_;
};

} // namespace dal

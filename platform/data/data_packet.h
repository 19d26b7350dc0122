#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

#include "platform/data/field_def.h"
#include "platform/data/param.h"
#include "platform/data/row_store.h"

namespace dal {

// What crosses from a provider to a client data set, and from one data set into another: the column
// definitions (with their provider flags) and the rows with their change log.
struct TDataPacket {
    TFieldDefs Fields;
    TRowStore Rows;
    bool IsEmpty() const { return Fields.isEmpty(); }
};

// One changed record of a delta: the values as loaded and the values as edited.
struct TDeltaRecord {
    qint32 Id = 0;
    TUpdateKind UpdateKind = ukModify;
    QVariantList OldValues; // modify and delete
    QVariantList NewValues; // modify and insert
};

// The pending changes of a client data set, in the order they were made.
struct TDelta {
    TFieldDefs Fields;
    QList<TDeltaRecord> Records;
    bool IsEmpty() const { return Records.isEmpty(); }
};

struct TUpdateError {
    qint32 Id = 0;
    TUpdateKind UpdateKind = ukModify;
    QString Message;
};

struct TApplyResult {
    int ErrorCount = 0;
    QList<TUpdateError> Errors;
    bool RolledBack = false; // nothing of the delta was kept in the database
};

} // namespace dal

Q_DECLARE_METATYPE(dal::TDataPacket)
Q_DECLARE_METATYPE(dal::TDelta)
Q_DECLARE_METATYPE(dal::TApplyResult)
Q_DECLARE_METATYPE(dal::TParams)

/*
 * Reads Firebird's own description of a prepared statement through the client library's describe
 * calls, using the statement handle the Qt driver exposes. StatementOf fetches that handle, and
 * DescribeInto fills an XSQLDA buffer that is enlarged until every entry fits. The two exported
 * functions turn the entries into value ranges for the parameters or into QSqlField columns.
 * Without a usable handle, or when describing fails, both give an empty result, and
 * FirebirdColumns leaves the record untouched.
 */
#include "platform/data/firebird_parameters.h"

#include <ibase.h>

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <vector>

namespace dal {

namespace {

TValueRange RangeOf(const XSQLVAR& v) {
    // Firebird stores the scale as a negative number, so an sqlscale of -2 means 2 decimal places.
    const int scale = v.sqlscale < 0 ? -v.sqlscale : 0;
    // The engine describes the parameter of a column that takes no null as not nullable.
    const bool nullable = (v.sqltype & 1) != 0;
    // The low bit of sqltype is the nullable flag, so it is masked off before matching the storage
    // type.
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        return TValueRange::Exact(2, scale, 0, nullable);
    case SQL_LONG:
        return TValueRange::Exact(4, scale, 0, nullable);
    case SQL_INT64:
        return TValueRange::Exact(8, scale, 0, nullable);
    case SQL_FLOAT:
        return TValueRange::Float(4, nullable);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TValueRange::Float(8, nullable);
    default:
        // Other storages, such as text, dates and blobs, get a default range.
        return {};
    }
}

// The value type the driver gives a column of this storage.
QMetaType TypeOf(const XSQLVAR& v) {
    const bool scaled = v.sqlscale < 0;
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
        return QMetaType(QMetaType::QString);
    case SQL_SHORT:
    case SQL_LONG:
        // A scaled integer storage holds a decimal and reads as Double; an unscaled one stays an
        // integer type.
        return QMetaType(scaled ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64:
        return QMetaType(scaled ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_ARRAY:
        return QMetaType(QMetaType::QVariantList);
    case SQL_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// The statement handle the Firebird driver hands out for the query; null when it is none.
isc_stmt_handle StatementOf(const QSqlQuery& q) {
    const QSqlResult* result = q.result();
    if (!result) return 0;
    const QVariant handle = result->handle();
    // The variant's size must equal that of isc_stmt_handle before its bytes are read as one; a
    // variant of any other size yields 0.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle))) return 0;
    return *static_cast<const isc_stmt_handle*>(handle.constData());
}

using TDescribe = ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short, XSQLDA*);

// The statement's parameters or columns, described into the buffer; null when the engine cannot.
XSQLDA* DescribeInto(TDescribe describe, isc_stmt_handle statement, std::vector<char>& buffer) {
    ISC_STATUS_ARRAY status;
    // Starts with room for 16 entries. When sqld reports more, the buffer is rebuilt for exactly
    // that many and the statement is described again, so a 20-column statement takes two calls.
    short wanted = 16;
    for (;;) {
        buffer.assign(XSQLDA_LENGTH(wanted), 0);
        auto* da = reinterpret_cast<XSQLDA*>(buffer.data());
        da->version = SQLDA_VERSION1;
        da->sqln = wanted;
        if (describe(status, &statement, SQLDA_VERSION1, da)) return nullptr;
        // The returned XSQLDA lives inside buffer, so it is valid only while the caller keeps that
        // vector unchanged.
        if (da->sqld <= da->sqln) return da;
        wanted = da->sqld;
    }
}

} // namespace

bool FirebirdColumns(const QSqlQuery& q, QSqlRecord& record) {
    isc_stmt_handle statement = StatementOf(q);
    if (!statement) return false;
    std::vector<char> buffer;
    const XSQLDA* da = DescribeInto(isc_dsql_describe, statement, buffer);
    if (!da) return false;
    // The record is cleared only once describing has succeeded.
    record.clear();
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        QSqlField f(QString::fromUtf8(v.aliasname, v.aliasname_length).simplified(), TypeOf(v),
                    QString::fromUtf8(v.relname, v.relname_length));
        f.setLength(v.sqllen);
        // The precision holds the positive scale, for example 2 for an sqlscale of -2.
        f.setPrecision(v.sqlscale < 0 ? -v.sqlscale : v.sqlscale);
        f.setRequiredStatus((v.sqltype & 1) == 0 ? QSqlField::Required : QSqlField::Optional);
        f.setSqlType(v.sqltype);
        record.append(f);
    }
    return true;
}

QList<TValueRange> FirebirdParameterRanges(const QSqlQuery& q) {
    QList<TValueRange> ranges;
    isc_stmt_handle statement = StatementOf(q);
    if (!statement) return ranges;
    std::vector<char> buffer;
    const XSQLDA* da = DescribeInto(isc_dsql_describe_bind, statement, buffer);
    if (!da) return ranges;
    ranges.reserve(da->sqld);
    for (int i = 0; i < da->sqld; ++i)
        ranges.append(RangeOf(da->sqlvar[i]));
    return ranges;
}

} // namespace dal

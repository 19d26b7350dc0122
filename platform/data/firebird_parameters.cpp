#include "platform/data/firebird_parameters.h"

#include <ibase.h>

#include <QSqlQuery>
#include <QSqlResult>
#include <vector>

namespace dal {

namespace {

TValueRange RangeOf(const XSQLVAR& v) {
    const int scale = v.sqlscale < 0 ? -v.sqlscale : 0;
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
        return TValueRange::Exact(2, scale);
    case SQL_LONG:
        return TValueRange::Exact(4, scale);
    case SQL_INT64:
        return TValueRange::Exact(8, scale);
    case SQL_FLOAT:
        return TValueRange::Float(4);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TValueRange::Float(8);
    default:
        return {};
    }
}

} // namespace

QList<TValueRange> FirebirdParameterRanges(const QSqlQuery& q) {
    QList<TValueRange> ranges;
    const QSqlResult* result = q.result();
    if (!result) return ranges;
    // The Firebird driver hands out the statement's handle.
    const QVariant handle = result->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_stmt_handle))) return ranges;
    isc_stmt_handle statement = *static_cast<const isc_stmt_handle*>(handle.constData());
    if (!statement) return ranges;
    ISC_STATUS_ARRAY status;
    short wanted = 8;
    std::vector<char> buffer;
    XSQLDA* da = nullptr;
    for (;;) {
        buffer.assign(XSQLDA_LENGTH(wanted), 0);
        da = reinterpret_cast<XSQLDA*>(buffer.data());
        da->version = SQLDA_VERSION1;
        da->sqln = wanted;
        if (isc_dsql_describe_bind(status, &statement, SQLDA_VERSION1, da)) return ranges;
        if (da->sqld <= da->sqln) break;
        wanted = da->sqld;
    }
    ranges.reserve(da->sqld);
    for (int i = 0; i < da->sqld; ++i)
        ranges.append(RangeOf(da->sqlvar[i]));
    return ranges;
}

} // namespace dal

/*
 * Runs a parameterized query on the held connection and returns each row as a map keyed by
 * upper-case column name. A failed prepare or exec raises rtl::EDatabaseError with the driver's
 * text.
 */
#include "updater/firebird_catalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/rtl/exceptions.h"

namespace updater {

QList<CatalogueRow> FirebirdCatalogue::rows(const QString& sql, const QVariantMap& params) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw rtl::EDatabaseError(q.lastError().text());
    // Keys come without the colon; it is added here to match ":name" placeholders in the SQL.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) throw rtl::EDatabaseError(q.lastError().text());
    QList<CatalogueRow> out;
    while (q.next()) {
        const QSqlRecord r = q.record();
        CatalogueRow row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), r.value(i));
        out << row;
    }
    return out;
}

} // namespace updater

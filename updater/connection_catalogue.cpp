/*
 * Runs a catalogue query on the held connection. Each map entry is bound as a string parameter
 * named by its key, and each result row becomes a map from upper-cased field name to value.
 */
#include "updater/connection_catalogue.h"

#include "platform/data/sql_connection.h"

namespace updater {

QList<CatalogueRow> ConnectionCatalogue::rows(const QString& sql, const QVariantMap& params) {
    dal::TParams bound;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bound.CreateParam(dal::ftString, it.key())->SetValue(it.value());
    const dal::TQueryResult result = connection_->Query(sql, bound);
    QList<CatalogueRow> out;
    for (const dal::TStoredRow& stored : result.Rows.Rows) {
        CatalogueRow row;
        // Columns are matched to fields by position; upper-casing the names lets callers read them
        // as the upper-case keys of CatalogueRow.
        for (int c = 0; c < result.Fields.size(); ++c)
            row.insert(result.Fields.at(c).Name.toUpper(), stored.Values.value(c));
        out << row;
    }
    return out;
}

} // namespace updater

#pragma once

#include "updater/catalogue_lookup.h"

namespace dal {
class TSQLConnection;
}

namespace updater {

// Catalogue lookups on the updater's connection, names bound as parameters. On Firebird they run for real;
// a recording connection answers them with its canned results.
class ConnectionCatalogue : public CatalogueLookup {
public:
    explicit ConnectionCatalogue(dal::TSQLConnection* connection) : connection_(connection) {}
    QList<CatalogueRow> rows(const QString& sql, const QVariantMap& params) override;

private:
    dal::TSQLConnection* connection_;
};

} // namespace updater

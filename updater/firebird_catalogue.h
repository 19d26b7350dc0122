#pragma once

#include <QSqlDatabase>

#include "updater/catalogue_lookup.h"

namespace updater {

// Catalogue lookups run on an open Firebird connection, names bound as parameters.
class FirebirdCatalogue : public CatalogueLookup {
public:
    explicit FirebirdCatalogue(QSqlDatabase db) : db_(std::move(db)) {}
    QList<CatalogueRow> rows(const QString& sql, const QVariantMap& params) override;

private:
    QSqlDatabase db_;
};

} // namespace updater

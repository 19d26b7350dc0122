#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace updater {

// One row of a catalogue query: column name (upper case) -> value.
using CatalogueRow = QVariantMap;

// The database catalogue as the DDL translation reads it. Names from the script reach the query only as
// bound parameters (":NAME" in the text). A failing query raises rtl::EDatabaseError.
class CatalogueLookup {
public:
    virtual ~CatalogueLookup() = default;
    virtual QList<CatalogueRow> rows(const QString& sql, const QVariantMap& params) = 0;
};

} // namespace updater

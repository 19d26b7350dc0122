#pragma once

#include <QStringList>
#include <vector>

#include "updater/catalogue_lookup.h"

// Catalogue answers for the kinds that cannot run here: a query whose text holds `sqlPart` and whose
// parameters include `params` gets `rows`. Every query is recorded.
class CannedCatalogue : public updater::CatalogueLookup {
public:
    struct Answer {
        QString sqlPart;
        QVariantMap params;
        QList<updater::CatalogueRow> rows;
    };
    std::vector<Answer> answers;
    QStringList queries;
    QList<QVariantMap> queryParams;

    QList<updater::CatalogueRow> rows(const QString& sql, const QVariantMap& params) override {
        queries << sql;
        queryParams << params;
        for (const Answer& a : answers) {
            if (!sql.contains(a.sqlPart)) continue;
            bool match = true;
            for (auto it = a.params.cbegin(); it != a.params.cend(); ++it)
                if (params.value(it.key()) != it.value()) match = false;
            if (match) return a.rows;
        }
        return {};
    }
};

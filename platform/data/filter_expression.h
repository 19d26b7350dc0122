#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/data/data_types.h"

namespace dal {

// A record filter such as "SITUACAO = 'N' OR (VALOR > 10 AND NOME = 'AB*')": comparisons (= <> < > <= >=,
// LIKE with %, IN (...), IS [NOT] NULL) of fields and constants joined by AND, OR and NOT. A text constant
// ending in "*" matches the texts that start with the rest, unless foNoPartialCompare.
class TFilterExpression {
public:
    struct Node;
    // Resolves a field name to its type (throws when the field does not exist).
    using FieldTypeOf = std::function<TFieldType(const QString& fieldName)>;
    using FieldValueOf = std::function<QVariant(const QString& fieldName)>;

    // Parses the text; EDatabaseError with the position for a malformed text.
    TFilterExpression(const QString& text, const FieldTypeOf& types);
    ~TFilterExpression();
    TFilterExpression(TFilterExpression&&) noexcept;
    TFilterExpression& operator=(TFilterExpression&&) noexcept;

    bool Evaluate(const FieldValueOf& values, TFilterOptions options) const;

private:
    std::unique_ptr<Node> root_;
};

} // namespace dal

/*
 * Holds named statement parameters and rewrites SQL from the :name form to the ? form. TParam
 * stores one value; its DataType is set by the typed setters or by the first non-null SetValue
 * when still unknown. TParams owns its parameters as unique pointers and finds them by name,
 * ignoring case. ParseSQL rebuilds the list from the names ParseParameters finds, keeping the old
 * values; ValuesFor then lists values in placeholder order, and ReplacePlaceholders puts text in
 * place of the nth '?'. Both scanners skip quoted texts and comments through the same helper.
 */
#include "platform/data/param.h"

#include "platform/data/values.h"

namespace dal {

// A null clears the value but keeps DataType. Otherwise an unset type is taken from the value's
// metatype, and the value is converted to DataType through CoerceValue.
void TParam::SetValue(const QVariant& v) {
    if (IsNullValue(v)) {
        value_ = QVariant();
        return;
    }
    if (DataType == ftUnknown) DataType = FieldTypeOf(v.metaType());
    value_ = CoerceValue(v, DataType);
}

bool TParam::IsNull() const {
    return IsNullValue(value_);
}
QString TParam::AsString() const {
    return ValueToText(value_);
}
void TParam::SetAsString(const QString& v) {
    // Unlike SetValue, each typed setter overwrites DataType on every call.
    DataType = ftString;
    value_ = v;
}
int TParam::AsInteger() const {
    return int(ValueToInt64(value_));
}
void TParam::SetAsInteger(int v) {
    DataType = ftInteger;
    value_ = v;
}
qint64 TParam::AsLargeInt() const {
    return ValueToInt64(value_);
}
void TParam::SetAsLargeInt(qint64 v) {
    DataType = ftLargeint;
    value_ = qlonglong(v);
}
double TParam::AsFloat() const {
    return ValueToFloat(value_);
}
void TParam::SetAsFloat(double v) {
    DataType = ftFloat;
    value_ = v;
}
rtl::TDateTime TParam::AsDateTime() const {
    return ValueToDateTime(value_);
}
void TParam::SetAsDateTime(rtl::TDateTime v) {
    DataType = ftDateTime;
    // The value is stored as a QDateTime, and SetAsDate stores a QDate.
    value_ = rtl::ToQDateTime(v);
}
void TParam::SetAsDate(rtl::TDateTime v) {
    DataType = ftDate;
    value_ = rtl::ToQDate(v);
}
bool TParam::AsBoolean() const {
    return ValueToBool(value_);
}
void TParam::SetAsBoolean(bool v) {
    DataType = ftBoolean;
    value_ = v;
}

// Returns the first parameter whose name matches with case ignored.
TParam* TParams::FindParam(const QString& name) const {
    for (const auto& p : items_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const {
    TParam* p = FindParam(name);
    if (!p) DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType) {
    auto p = std::make_unique<TParam>(name, type);
    p->ParamType = paramType;
    items_.push_back(std::move(p));
    return items_.back().get();
}

// Each parameter is copied into a new object, so the two lists share none.
void TParams::Assign(const TParams& other) {
    items_.clear();
    for (const auto& p : other.items_)
        items_.push_back(std::make_unique<TParam>(*p));
}

void TParams::AssignValues(const TParams& other) {
    for (const auto& p : other.items_)
        if (TParam* mine = FindParam(p->Name)) *mine = *p;
}

// Each distinct name (case ignored) appears once, in order of first use, so :A, :a, :B gives A and
// B. A parameter that already existed keeps its value and type but takes the SQL's spelling, and
// any parameter the SQL no longer names is dropped.
void TParams::ParseSQL(const QString& sql) {
    const TParsedSQL parsed = ParseParameters(sql);
    std::vector<std::unique_ptr<TParam>> next;
    for (const QString& name : parsed.Names) {
        bool seen = false;
        for (const auto& p : next)
            seen = seen || p->Name.compare(name, Qt::CaseInsensitive) == 0;
        if (seen) continue;
        if (TParam* old = FindParam(name)) {
            next.push_back(std::make_unique<TParam>(*old));
            next.back()->Name = name;
        } else {
            next.push_back(std::make_unique<TParam>(name));
        }
    }
    items_ = std::move(next);
}

// Gives one value per name, repeats included, so the values line up with each '?' in order; a name
// with no parameter gives a null.
QVariantList TParams::ValuesFor(const QStringList& names) const {
    QVariantList values;
    values.reserve(names.size());
    for (const QString& name : names) {
        const TParam* p = FindParam(name);
        values.append(p ? p->Value() : QVariant());
    }
    return values;
}

namespace {

// Where a quoted text or name (doubled quotes inside) or a comment that starts at i ends; i when none starts there.
int SkipQuotedOrComment(const QString& sql, int i) {
    const int n = int(sql.size());
    const QChar c = sql.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        int j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (j + 1 < n && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text, and min keeps the result at no more than
        // n.
        return std::min(j + 1, n);
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
        return j < 0 ? n : j + 2;
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const int j = int(sql.indexOf(QLatin1Char('\n'), i));
        // A line comment ends before its newline, which the caller then copies as plain text.
        return j < 0 ? n : j;
    }
    return i;
}

// These are the characters a plain-text run must stop at, so that the main loop can look at them.
bool MayStartSomething(QChar d) {
    return d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char('/') || d == QLatin1Char('-') ||
           d == QLatin1Char(':') || d == QLatin1Char('?');
}

} // namespace

TParsedSQL ParseParameters(const QString& sql) {
    TParsedSQL out;
    // Without a colon there is no parameter and nothing to rewrite.
    if (!sql.contains(QLatin1Char(':'))) {
        out.Text = sql;
        return out;
    }
    out.Text.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (const int skipped = SkipQuotedOrComment(sql, i); skipped > i) {
            out.Text += QStringView(sql).mid(i, skipped - i);
            i = skipped;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out.Text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n &&
                   (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            // A name runs over letters, digits, '_' and '$'. For example, WHERE ID = :ID gives the
            // text WHERE ID = ? and the names [ID].
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            out.Names.append(sql.mid(i + 1, j - i - 1));
            out.Text += QLatin1Char('?');
            i = j;
        } else {
            // Plain characters up to the next one that may start something, in one piece.
            int j = i + 1;
            while (j < n && !MayStartSomething(sql.at(j)))
                ++j;
            out.Text += QStringView(sql).mid(i, j - i);
            i = j;
        }
    }
    return out;
}

// The nth '?' outside quotes and comments, counted from 0, is replaced by replacements[n]. A '?'
// with no entry stays as written.
QString ReplacePlaceholders(const QString& text, const QHash<int, QString>& replacements) {
    QString out;
    // The reservation assumes about 64 characters per replacement.
    out.reserve(text.size() + 64 * replacements.size());
    const int n = int(text.size());
    int i = 0;
    int placeholder = 0;
    while (i < n) {
        if (const int skipped = SkipQuotedOrComment(text, i); skipped > i) {
            out += QStringView(text).mid(i, skipped - i);
            i = skipped;
        } else if (text.at(i) == QLatin1Char('?')) {
            out += replacements.value(placeholder++, QStringLiteral("?"));
            ++i;
        } else {
            int j = i + 1;
            while (j < n && !MayStartSomething(text.at(j)))
                ++j;
            out += QStringView(text).mid(i, j - i);
            i = j;
        }
    }
    return out;
}

} // namespace dal

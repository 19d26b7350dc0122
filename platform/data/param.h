#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/data/data_types.h"
#include "platform/rtl/date_time.h"

namespace dal {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A named parameter of a statement (":NAME" in the command text).
class TParam {
public:
    TParam() = default;
    explicit TParam(const QString& name, TFieldType type = ftUnknown) : Name(name), DataType(type) {}

    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptInput;

    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& v); // takes the value's type when the parameter has none yet
    bool IsNull() const;
    void Clear() { value_ = QVariant(); }

    QString AsString() const;
    void SetAsString(const QString& v);
    int AsInteger() const;
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime v);
    void SetAsDate(rtl::TDateTime v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);

private:
    QVariant value_;
};

// The parameters of a data set, found by name with letter case ignored.
class TParams {
public:
    TParams() = default;
    TParams(const TParams& other) { Assign(other); }
    TParams& operator=(const TParams& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    TParams(TParams&&) = default;
    TParams& operator=(TParams&&) = default;

    int Count() const { return int(items_.size()); }
    TParam* operator[](int i) const { return items_.at(size_t(i)).get(); }
    TParam* Items(int i) const { return items_.at(size_t(i)).get(); }
    TParam* FindParam(const QString& name) const;
    TParam* ParamByName(const QString& name) const; // EDatabaseError "Parameter 'X' not found"
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType = ptInput);
    void Clear() { items_.clear(); }
    void Assign(const TParams& other);       // a copy of the other list
    void AssignValues(const TParams& other); // values of the parameters of the same name

    // Rebuilds the list from the ":NAME" references of a command text, keeping the values of the names
    // that stay.
    void ParseSQL(const QString& sql);

    // The values in the order of the references of a parsed text (a name may repeat); a name without a
    // parameter gives null.
    QVariantList ValuesFor(const QStringList& names) const;

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// A command text with its ":NAME" references turned into "?" placeholders, as the driver takes them.
// References inside quoted texts, quoted names and comments are left alone.
struct TParsedSQL {
    QString Text;
    QStringList Names; // one entry per placeholder, in order
};
TParsedSQL ParseParameters(const QString& sql);

// The text with the "?" placeholders whose positions (0 the first, counted outside quoted texts, quoted names and
// comments) are keys of `replacements` replaced by their values.
QString ReplacePlaceholders(const QString& text, const QHash<int, QString>& replacements);

} // namespace dal

#pragma once

#include "marketplace/icarros_json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// Base of the marketplace message classes and the rules by which each kind of field becomes JSON and
// is read back. The classes themselves are declared as field tables in icarros_classes.h.
namespace icarros {

class JsonMessage;

// Field kinds of the message tables.
using Integer = qint32;
using Text = QString;
using Double = double;
using Extended = double;  // held and sent as a 64-bit double
using Boolean = bool;
using Date = QDate;       // a null QDate is day zero, 30 December 1899
using Variant = QVariant; // an invalid QVariant is unassigned and writes no member

// An owned object that may be absent (written null).
template <class T>
using Ref = std::unique_ptr<T>;

// An owned object that the containing object creates with itself.
template <class T>
struct Part : std::unique_ptr<T> {
    Part() : std::unique_ptr<T>(std::make_unique<T>()) {}
};

// A list of values, or of owned objects (an element may be absent).
template <class T>
using List = std::vector<std::conditional_t<std::is_base_of_v<JsonMessage, T>, std::unique_ptr<T>, T>>;

// The variant value null (as opposed to unassigned).
Variant VariantNull();

struct WriteOptions {
    bool UniversalTime = false;
};

class JsonMessage {
public:
    virtual ~JsonMessage() = default;

    // The object's JSON text; Ident gives an indented layout, UniversalTime writes dates in UTC marked "Z".
    QString AsJSON(bool Ident = false, bool UniversalTime = false) const;
    ordered_json AsJSONObject() const { return ToJsonObject({}); }
    // Fills the fields from a JSON object, member by member (exact names); missing members keep the
    // field's value. A text that is not a JSON object raises rtl::Exception.
    void AssignFromJSON(const QString& json);
    void AssignFromJSON(const ordered_json& json);

    ordered_json ToJsonObject(const WriteOptions& options) const;
    // Field tables generate these two.
    virtual void WriteMembers(ordered_json& out, const WriteOptions& options) const = 0;
    virtual void ReadMembers(const ordered_json& in) = 0;
};

// ---- writing one value --------------------------------------------------------------------------------
ordered_json ToJson(Integer v, const WriteOptions&);
ordered_json ToJson(double v, const WriteOptions&);
ordered_json ToJson(bool v, const WriteOptions&);
ordered_json ToJson(const QString& v, const WriteOptions&);
ordered_json ToJson(const QDate& v, const WriteOptions& options);
// Nothing for an unassigned variant or one of a kind JSON does not carry.
std::optional<ordered_json> ToJson(const QVariant& v, const WriteOptions& options);

template <class T>
ordered_json ToJson(const std::unique_ptr<T>& v, const WriteOptions& options)
{
    return v ? v->ToJsonObject(options) : ordered_json(nullptr);
}

template <class T>
ordered_json ToJson(const std::vector<T>& list, const WriteOptions& options)
{
    ordered_json array = ordered_json::array();
    for (const auto& e : list)
        array.push_back(ToJson(e, options));
    return array;
}

template <class T>
void WriteField(ordered_json& out, const char* name, const T& v, const WriteOptions& options)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        if (auto j = ToJson(v, options))
            out[name] = std::move(*j);
    } else {
        out[name] = ToJson(v, options);
    }
}

// ---- reading one value ----------------------------------------------------------------------------------
// A null or unconvertible JSON value leaves the field as it was.
void FromJson(const ordered_json& j, Integer& v);
void FromJson(const ordered_json& j, double& v);
void FromJson(const ordered_json& j, bool& v);
void FromJson(const ordered_json& j, QString& v);
void FromJson(const ordered_json& j, QDate& v);
void FromJson(const ordered_json& j, QVariant& v);

template <class T>
void FromJson(const ordered_json& j, std::unique_ptr<T>& v)
{
    if (!j.is_object())
        return;
    if (!v)
        v = std::make_unique<T>();
    v->ReadMembers(j);
}

template <class T>
void FromJson(const ordered_json& j, std::vector<T>& list)
{
    if (!j.is_array())
        return;
    list.clear();
    list.resize(j.size());
    for (size_t k = 0; k < j.size(); ++k)
        FromJson(j[k], list[k]);
}

template <class T>
void ReadField(const ordered_json& in, const char* name, T& v)
{
    const auto it = in.find(name);
    if (it != in.end())
        FromJson(*it, v);
}

// Date and time texts the reader recognises: "yyyy-mm-dd", "yyyy-mm-ddThh:nn[:ss[.zzz]][Z]" and
// "hh:nn[:ss[.zzz]]" (a time alone lies on day zero). Nothing for any other text.
std::optional<QDateTime> ParseJsonDateTime(const QString& text);

}  // namespace icarros

// Declares a message class from a field table: FIELDS(F) expands to F(kind, name) for every field in
// declaration order, which is also the JSON member order.
#define ICA_FIELD_DECLARE(kind, name) ::icarros::kind name{};
#define ICA_FIELD_WRITE(kind, name) ::icarros::WriteField(out_, #name, name, options_);
#define ICA_FIELD_READ(kind, name) ::icarros::ReadField(in_, #name, name);

#define ICA_MESSAGE_CLASS(Class, FIELDS)                                                              \
    class Class : public ::icarros::JsonMessage {                                                     \
    public:                                                                                           \
        FIELDS(ICA_FIELD_DECLARE)                                                                     \
        void WriteMembers(::icarros::ordered_json& out_,                                              \
                          const ::icarros::WriteOptions& options_) const override                     \
        {                                                                                             \
            FIELDS(ICA_FIELD_WRITE)                                                                   \
        }                                                                                             \
        void ReadMembers(const ::icarros::ordered_json& in_) override { FIELDS(ICA_FIELD_READ) }      \
    };

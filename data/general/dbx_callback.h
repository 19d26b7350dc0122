#pragma once

// The server-method callback: a server method (or a module library it calls) hands a JSON value to the
// client's sink and waits for the JSON value the sink answers. Object members keep their order.

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

using TJSONValue = nlohmann::ordered_json;

// The handling function a sink wraps.
using TDSCallbackMethod = std::function<TJSONValue(const TJSONValue& Arg)>;

class TDBXCallback {
public:
    virtual ~TDBXCallback() = default;
    virtual TJSONValue Execute(const TJSONValue& Arg) = 0;
};

// A JSON string holding the text.
inline TJSONValue JSONString(const QString& text) { return TJSONValue(text.toStdString()); }
// The text of a JSON value: a string's own text, any other value as JSON writes it (a number's digits).
inline QString JSONText(const TJSONValue& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

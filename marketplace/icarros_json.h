#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace icarros {

// JSON values keep their members in insertion order: the marketplace reads them in declaration order.
using ordered_json = nlohmann::ordered_json;

// The text of a JSON value in the exact form the marketplace module expects: compact, every character
// above 126 and every control character escaped as \u with four lower-case hex digits (UTF-16 units),
// the slash left alone, numbers through JsonNumberText. With indent, members go on their own lines
// (CR LF, two blanks per level). The result is plain ASCII.
std::string JsonText(const ordered_json& value, bool indent = false);

// A floating-point value as a JSON number: at most 15 significant digits, "." as separator, no decimal
// point for whole values, exponent form ("1E20", "1.5E-7") when the value has more than 15 integer
// digits or is below 0.0001. A value that is not finite, which JSON cannot hold, is written null.
std::string JsonNumberText(double value);

// Parses a JSON text; a malformed text raises rtl::Exception with the parser's message.
ordered_json ParseJson(const std::string& text);

}  // namespace icarros

/*
 * Converts an ordered_json value to ASCII JSON text and parses text back. AppendValue walks the
 * value recursively. Strings and object keys go through AppendString, which decodes UTF-8 with
 * NextCodePoint and escapes everything outside printable ASCII. Floating-point numbers go through
 * JsonNumberText, and AppendNewLine adds the optional indented layout. ParseJson wraps the library
 * parser so that its errors surface as rtl::Exception.
 */
#include "marketplace/icarros_json.h"

#include "platform/rtl/exceptions.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace icarros {

namespace {

void AppendUnitEscape(std::string& out, unsigned unit)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xFFFFu);
    out += buf;
}

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for U+FFFD and is skipped alone.
char32_t NextCodePoint(const std::string& s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The whole sequence must fit in the text, and its last continuation byte sits at i + extra. A
    // sequence truncated at the end of the text therefore yields U+FFFD and advances one byte.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void AppendString(std::string& out, const std::string& s)
{
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = NextCodePoint(s, i);
        switch (cp) {
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            AppendUnitEscape(out, 0xD800 + (v >> 10));
            AppendUnitEscape(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnitEscape(out, cp);
        }
    }
    out += '"';
}

void AppendNewLine(std::string& out, bool indent, int level)
{
    if (!indent)
        return;
    out += "\r\n";
    out.append(static_cast<size_t>(level) * 2, ' ');
}

void AppendValue(std::string& out, const ordered_json& v, bool indent, int level)
{
    using t = ordered_json::value_t;
    switch (v.type()) {
    case t::null:
    // Discarded and binary values have no JSON form and are written as null.
    case t::discarded: out += "null"; return;
    case t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    case t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    case t::number_float: out += JsonNumberText(v.get<double>()); return;
    case t::string: AppendString(out, v.get_ref<const std::string&>()); return;
    case t::binary: out += "null"; return;
    case t::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first)
                out += ',';
            first = false;
            AppendNewLine(out, indent, level + 1);
            AppendValue(out, e, indent, level + 1);
        }
        // An empty array or object closes on the same line, giving [] or {} even with indent.
        if (!v.empty())
            AppendNewLine(out, indent, level);
        out += ']';
        return;
    }
    case t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : v.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendNewLine(out, indent, level + 1);
            AppendString(out, key);
            out += indent ? ": " : ":";
            AppendValue(out, member, indent, level + 1);
        }
        if (!v.empty())
            AppendNewLine(out, indent, level);
        out += '}';
        return;
    }
    }
}

}  // namespace

std::string JsonText(const ordered_json& value, bool indent)
{
    std::string out;
    AppendValue(out, value, indent, 0);
    return out;
}

std::string JsonNumberText(double value)
{
    if (!std::isfinite(value))
        return "null";
    // Zero, including negative zero, is written as 0 with no sign or exponent.
    if (value == 0)
        return "0";
    // Fifteen significant digits: d.dddddddddddddde[+-]x
    char buf[40];
    // For example, 1234.5 prints as 1.23450000000000e+03. The exponent is 3, and the digits are
    // 12345 once the trailing zeros go. The middle branch splits them after exponent + 1 = 4
    // digits, giving 1234.5.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        // A whole value is padded with zeros. For example, 1.5e3 has digits 15 and whole 4, giving
        // 1500.
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        // Exponent -4 still lands here. For example, 0.00012 becomes "0." plus three zeros plus
        // 12, which is 0.00012.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

ordered_json ParseJson(const std::string& text)
{
    try {
        // Only the library's own exceptions are converted; anything else passes through unchanged.
        return ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw rtl::Exception(QString::fromUtf8(e.what()));
    }
}

}  // namespace icarros

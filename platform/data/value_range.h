#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace dal {

// The numbers a column or a bound parameter can hold. The driver converts a value to the column's storage
// without a check (a scaled 64-bit conversion wraps, a 16-bit one cuts, a text that is no number becomes 0), so
// a value is checked against this before it is bound.
struct TValueRange {
    enum TKind { vrAny, vrExact, vrFloat };
    TKind Kind = vrAny;   // vrAny: not a number column, nothing to check
    int StorageBytes = 0; // 2, 4 or 8 for an exact number; 4 or 8 for a floating-point one
    int Scale = 0;        // decimals of an exact number (NUMERIC(15,2): 2)
    int Precision = 0;    // declared digits of an exact number; 0: as many as its storage holds
    bool Nullable = true; // false: a parameter the engine will not take a null for (the driver would send 0)

    static TValueRange Exact(int storageBytes, int scale, int precision = 0, bool nullable = true) {
        return {vrExact, storageBytes, scale, precision, nullable};
    }
    static TValueRange Float(int storageBytes, bool nullable = true) {
        return {vrFloat, storageBytes, 0, 0, nullable};
    }
};

// How a value that fits its range is handed to the driver.
struct TBinding {
    enum TKind {
        bkAsIs,  // the value as it is: the driver stores it exactly
        bkValue, // Value in its place: a text read as a number, or a number the driver would scale inexactly
        bkText,  // Value is the exact decimal text, for the engine to convert: the driver would scale it through a
                 // double and lose digits
    };
    TKind Kind = bkAsIs;
    QVariant Value;
};

// The binding of a value its range can hold; none for a value it cannot: NaN, an infinity, a number whose
// whole number at the range's scale lies beyond the storage or has more digits than declared, or a text that
// is no number. A text is read as the engine reads a number literal (blanks around, a sign, "." as the decimal
// point, an exponent) and rounded half away from zero to the scale; an empty text is a null, which a range that
// is not nullable refuses. A double is rounded half away from zero to the scale as well, a negative as the mirror
// of its positive. Numbers are compared at the scale in exact arithmetic. Null and values of other kinds pass as
// they are.
std::optional<TBinding> BindingFor(const QVariant& value, const TValueRange& range);
// Whether BindingFor gives a binding (no message built).
bool FitsValueRange(const QVariant& value, const TValueRange& range);
// Raises EDatabaseError for a value that does not fit: "<value> is not a valid value for <what>. The allowed range
// is <low> to <high>" for a number, "'<text>' is not a valid number for <what>" for a text that is none. `what`
// names the field or parameter ("field 'VALOR'"); long values are cut in the message.
void CheckValueRange(const QVariant& value, const TValueRange& range, const QString& what);

} // namespace dal

#pragma once

#include <QString>
#include <QVariant>

namespace dal {

// The numbers a column or a bound parameter can hold. The driver converts a number to the column's storage
// without a check (a scaled 64-bit conversion wraps, a 16-bit one cuts), so a value is checked against this
// before it is bound.
struct TValueRange {
    enum TKind { vrAny, vrExact, vrFloat };
    TKind Kind = vrAny;   // vrAny: not a number column, nothing to check
    int StorageBytes = 0; // 2, 4 or 8 for an exact number; 4 or 8 for a floating-point one
    int Scale = 0;        // decimals of an exact number (NUMERIC(15,2): 2)
    int Precision = 0;    // declared digits of an exact number; 0: as many as its storage holds

    static TValueRange Exact(int storageBytes, int scale, int precision = 0) {
        return {vrExact, storageBytes, scale, precision};
    }
    static TValueRange Float(int storageBytes) { return {vrFloat, storageBytes, 0, 0}; }
};

// Raises EDatabaseError "<value> is not a valid value for <what>. The allowed range is <low> to <high>" for a
// number the range cannot hold: NaN, an infinity, or a value whose scaled whole number lies beyond the storage
// or has more digits than declared. `what` names the field or parameter ("field 'VALOR'"). A value that fits
// passes untouched; so do null, text that is no number and values of other kinds.
void CheckValueRange(const QVariant& value, const TValueRange& range, const QString& what);
// Whether CheckValueRange lets the value pass (no message built).
bool FitsValueRange(const QVariant& value, const TValueRange& range);

} // namespace dal

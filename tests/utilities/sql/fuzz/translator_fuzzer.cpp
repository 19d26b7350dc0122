// libFuzzer entry: the translator must return for any text, on every database kind and flag, and give back
// every quoted literal unchanged.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "quoted_literals.h"
#include "utilities/sql_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const char* const kKinds[] = {"SQLSERVER", "ORACLE", "INTERBASE", "DB2"};
    const QString kind = QString::fromLatin1(kKinds[data[0] % 4]);
    const bool flag = (data[0] & 4) != 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString once = TraduzSQL(sql, kind, 7, flag);
    if (once != TraduzSQL(sql, kind, 7, flag)) {
        __builtin_trap(); // the translation must be a pure function of its arguments
    }
    if (QuotedLiterals(once) != QuotedLiterals(sql)) {
        __builtin_trap(); // quoted values are data: none may be changed, lost or made up
    }
    return 0;
}

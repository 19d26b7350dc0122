#pragma once

// A stable text picture of an invoice object, for comparing invoices in tests (reading against golden
// files, writing and reading back). One line per value that differs from its initial value, as
// "path=value" in declaration order (numbers with "." and the shortest exact digits, date-times as
// "yyyy-mm-dd hh:nn:ss" with ".zzz" when they have milliseconds, enumerations by value name, list counts as
// "path.Count=n"). The stored access key is shown as it is; nothing is built or computed by the dump.

#include <QString>

namespace nfe {

class TNotaFiscalEletronica;

QString DumpNota(const TNotaFiscalEletronica& nota);

} // namespace nfe

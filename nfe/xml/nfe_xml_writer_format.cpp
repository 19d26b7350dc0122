/*
 * Turns numbers, dates and texts into the fixed forms the writers put in the document. Numero,
 * Data and DataHora all pass the runtime's invariant settings, so the process locale never changes
 * their output.
 */
#include "nfe/xml/nfe_xml_writer_format.h"

#include <cmath>

#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace nfe::escrita {

QString Numero(double valor, const char* padrao) {
    return rtl::FormatFloat(QLatin1String(padrao), valor, rtl::InvariantFormatSettings());
}

QString Data(rtl::TDateTime valor) {
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), valor, rtl::InvariantFormatSettings());
}

QString DataHora(rtl::TDateTime valor) {
    const auto& fs = rtl::InvariantFormatSettings();
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), valor, fs) + QLatin1Char('T') +
           rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), valor, fs);
}

QString Limpo(const QString& valor) {
    return rtl::Trim(LimpaTextoXML(valor, QString(), false));
}

bool NaoBranco(const QString& valor) {
    return !rtl::Trim(valor).isEmpty();
}

bool NaoZero(double valor) {
    // 0.0005 counts as zero, while 0.002 and -0.002 do not.
    return std::fabs(valor) > 0.001;
}

bool Um(const QString& texto, std::initializer_list<const char*> codigos) {
    // The comparison is exact and case-sensitive; an empty list gives false.
    for (const char* c : codigos)
        if (texto == QLatin1String(c)) return true;
    return false;
}

} // namespace nfe::escrita

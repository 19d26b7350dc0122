// libFuzzer entry of the NF-e reader: the input is an XML text (any of the three layouts the reader knows,
// by its version), read twice into fresh invoices. The reading must end with its result and error text, or
// the documented rtl::EConvertError of a document that read well but whose access key cannot be formed, and
// give the same invoice both times.
#include <QString>
#include <cstdint>

#include "nfe/nfe_dump.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/exceptions.h"

namespace {

QString Le(const QString& xml) {
    nfe::TNotaFiscalEletronica nota;
    QString erro;
    bool falhou = false;
    try {
        falhou = nfe::ConverteXMLNota(xml, nota, erro);
    } catch (const rtl::EConvertError& e) {
        return QStringLiteral("E:") + e.Message + QLatin1Char('\n') + nfe::DumpNota(nota);
    }
    return (falhou ? QStringLiteral("F:") : QStringLiteral("V:")) + erro + QLatin1Char('\n') + nfe::DumpNota(nota);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Le(xml) != Le(xml)) __builtin_trap(); // the reading depends on nothing but the text
    return 0;
}

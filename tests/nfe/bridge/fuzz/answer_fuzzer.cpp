// libFuzzer entry of the bridge's answer reader: the input is the module's answer text, read as an operation
// reads it (its elements, a date-time, the consumer-invoice results with the compressed XML decoded, then the
// status, reason, detail and documents), twice on fresh objects. Reading never raises, except the documented
// rtl::Exception of a compressed XML that is not base64 of gzip, and gives the same values both times.
#include <QStringList>
#include <cstdint>

#include "nfe/bridge/nfe_objeto.h"
#include "nfe/bridge/nfe_utilitarios.h"

namespace {

class Leitor : public nfe::TNfeObjeto {
public:
    QStringList Le(const QString& resposta) {
        QStringList lido;
        Processa([&] { return resposta; },
                 [&] {
                     lido << Elemento(QStringLiteral("NfeProtocolo")) << ElementoSemCDATA(QStringLiteral("NfeXml"));
                     // A date-time that is absent or unreadable is the current one: only its presence is compared.
                     lido << QString::number(ElementoDataHora(QStringLiteral("NfeDataHora")) > 0);
                     QString chave, danfe, url, compactado;
                     try {
                         LeResultadosNfce(chave, danfe, url, compactado);
                         lido << chave << danfe << url << compactado;
                     } catch (const rtl::Exception& e) {
                         lido << QStringLiteral("erro: ") + e.Message;
                     }
                 });
        lido << Status() << Motivo() << Detalhe() << XmlRetorno() << XmlEnvio()
             << QString::number(StatusSemFalha()) << QString::number(StatusDoServico());
        return lido;
    }
};

QStringList Le(const QString& resposta) {
    QStringList lido = Leitor().Le(resposta);
    try {
        lido << nfe::DescompactaXmlBase64(resposta);
    } catch (const rtl::Exception& e) {
        lido << QStringLiteral("erro: ") + e.Message;
    }
    return lido;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString resposta = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Le(resposta) != Le(resposta)) __builtin_trap(); // the reading depends on nothing but the text
    return 0;
}

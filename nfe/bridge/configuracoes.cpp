/*
 * Holds the bridge's settings. The save folder falls back to the program's folder when it is read.
 * Save writes a text file as UTF-8 with normalised line breaks. The certificate is found in the
 * store by serial number, or read from a PKCS#12 path with its password.
 */
#include "nfe/bridge/configuracoes.h"

#include <QDir>

#include "platform/os/dynamic_library.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"

namespace nfe {

QString TGeralConf::PathSalvar() {
    // A blank folder is replaced, and kept, as the program's folder followed by a separator.
    if (FPathSalvar.trimmed().isEmpty()) FPathSalvar = os::ProgramFolder() + QDir::separator();
    return FPathSalvar;
}

bool TGeralConf::Save(const QString& AXMLName, const QString& AXMLFile) {
    // Save does not apply that default: a blank folder makes it fail.
    if (FPathSalvar.trimmed().isEmpty()) return false;
    if (!QDir().mkpath(FPathSalvar)) return false;
    // One line break after every line, as a list of lines is written.
    QString texto = AXMLFile;
    // For example, "a\r\nb\rc" becomes "a\nb\nc\n".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n'))) texto += QLatin1Char('\n');
    try {
        os::WriteWholeFile(FPathSalvar + QLatin1Char('/') + AXMLName, texto.toUtf8());
        return true;
    } catch (const rtl::Exception&) {
        // A write error is reported as false rather than raised.
        return false;
    }
}

TCertificado TCertificadosConf::GetCertificado() const {
    for (TCertificado& c : CertificadosDoRepositorio())
        if (c.SerialNumber() == NumeroSerie) return c;
    throw rtl::Exception(QStringLiteral("Certificado Digital não encontrado!\r  Verique se o número de série foi "
                                        "informado corretamente."));
}

TCertificado TCertificadosConf::GetCertificadoWs() const {
    // Only a path and a password together select the file; otherwise the store is searched by
    // serial.
    if (!Path.isEmpty() && !Password.isEmpty()) return TCertificado::CarregaPkcs12(Path, Password);
    return GetCertificado();
}

TConfiguracoes::TConfiguracoes()
    : FGeral(std::make_unique<TGeralConf>()), FWebServices(std::make_unique<TWebServicesConf>()),
      FCertificados(std::make_unique<TCertificadosConf>()), FEmail(std::make_unique<TEmailConf>()) {}

TConfiguracoes::~TConfiguracoes() = default;

} // namespace nfe

/*
 * Handles the module answers shared by every bridge operation. Elements of the answer are found by
 * tag, and a module exception becomes a failure document with status 9000. After each call,
 * LeRetorno lifts the status, reason and detail, plus the inner sent and returned XML, out of the
 * answer.
 */
#include "nfe/bridge/nfe_objeto.h"

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "utilities/zubo_utils.h"

namespace nfe {

namespace {

const QString kModeloFalha = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TarnekDmNfeRet>  <NfeStatus>@STATUS@</NfeStatus>"
    "  <NfeMotivo>@MOTIVO@</NfeMotivo>  <NfeDetalhe><![CDATA[@DETALHE@]]></NfeDetalhe></TarnekDmNfeRet>");

} // namespace

QString DocumentoFalhaModulo(const QString& detalhe) {
    QString documento = kModeloFalha;
    // Status 9000 begins with "9", so both StatusSemFalha and StatusDoServico report failure for
    // the failure document.
    documento.replace(QStringLiteral("@STATUS@"), QStringLiteral("9000"), Qt::CaseInsensitive);
    documento.replace(QStringLiteral("@MOTIVO@"), QString::fromUtf8(kMotivoFalhaModulo), Qt::CaseInsensitive);
    documento.replace(QStringLiteral("@DETALHE@"), detalhe, Qt::CaseInsensitive);
    return documento;
}

void TNfeObjeto::set_Cnpj(const QString& value) {
    // Pads to 14 characters with leading zeros, e.g. "1234" becomes "00000000001234".
    FCnpj = CompletaTexto(value, 14, true, QLatin1Char('0'));
}

QString TNfeObjeto::Elemento(const QString& tag) const {
    return RetornaValorTag(FXmlRetorno, tag, false);
}

QString TNfeObjeto::ElementoSemCDATA(const QString& tag) const {
    return RetiraCDATA(Elemento(tag));
}

TDateTime TNfeObjeto::ElementoDataHora(const QString& tag) const {
    return ConverteDataHoraXML(Elemento(tag), QStringLiteral("yyyy/mm/dd hh:nn:ss"));
}

void TNfeObjeto::LeResultadosNfce(QString& chaveNfe, QString& danfe, QString& urlDanfe, QString& xmlCompactado) const {
    chaveNfe = Elemento(QStringLiteral("NfeChave"));
    danfe = ElementoSemCDATA(QStringLiteral("NfceDanfe"));
    urlDanfe = ElementoSemCDATA(QStringLiteral("NfceUrl"));
    xmlCompactado = ElementoSemCDATA(QStringLiteral("NfceXmlComp"));
    // Only a non-empty value is decoded, so a missing NfceXmlComp leaves xmlCompactado empty
    // instead of raising.
    if (!xmlCompactado.isEmpty()) xmlCompactado = DescompactaXmlBase64(xmlCompactado);
}

bool TNfeObjeto::StatusSemFalha() const {
    return !FStatus.startsWith(QLatin1Char('9'));
}

bool TNfeObjeto::StatusDoServico() const {
    // "100" passes, while "9000" fails on its first character and "1000" fails on its length.
    return FStatus.size() == 3 && StatusSemFalha();
}

void TNfeObjeto::LeRetorno() {
    FStatus = Elemento(QStringLiteral("NfeStatus"));
    FMotivo = Elemento(QStringLiteral("NfeMotivo"));
    // For status "0000", the authority's cStat and xMotivo replace the module's values, each only
    // when present.
    if (FStatus == QLatin1String("0000")) {
        const QString cStat = Elemento(QStringLiteral("NfeCStat"));
        const QString xMotivo = Elemento(QStringLiteral("NfeXMotivo"));
        if (!cStat.isEmpty()) FStatus = cStat;
        if (!xMotivo.isEmpty()) FMotivo = xMotivo;
    }
    FDetalhe = ElementoSemCDATA(QStringLiteral("NfeDetalhe"));
    // NfeEnv is read before FXmlRetorno is replaced, because Elemento searches FXmlRetorno; after
    // this point, Elemento searches the inner NfeXml instead.
    const QString xmlEnvio = ElementoSemCDATA(QStringLiteral("NfeEnv"));
    FXmlRetorno = ElementoSemCDATA(QStringLiteral("NfeXml"));
    FXmlEnvio = xmlEnvio;
}

} // namespace nfe

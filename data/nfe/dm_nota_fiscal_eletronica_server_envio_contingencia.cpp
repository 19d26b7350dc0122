// The contingency road of a send: the DPEC/EPEC registration of the contingency document when neither the
// authority nor the virtual authority can take it.
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/envio_nfe.h"
#include "data/nfe/envio_nfe_textos.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace envionfe;

// Chooses between three outcomes: a failure when mode "S" has already tried both authorities, a
// no-op when the invoice was already sent in DPEC, and otherwise a DPEC send of the contingency
// document.
void TdmNotaFiscalEletronicaServer::EstradaContingencia(TEnvioNfe& E) {
    const QString modo = Aplicacao ? Aplicacao->TipoContingenciaNFe() : QString();
    if (modo == QLatin1String("S")) {
        Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Recibo = E.Recibo, .Xml = E.XmlNfe});
        LogEnvio(E, QStringLiteral("Sefaz de Origem e Sefaz Virtual de Contingência estão com problema ou não estão "
                                   "ativos."));
        E.Resultado = false;
        return;
    }
    // Counts as already sent when the stored form is "D" and one of these holds: the caller's
    // situation was "C", the mode is not "D", or the key already equals the contingency key.
    // Nothing is written to the database; only E's status, reason and situation are set.
    if (E.FormaEnvio == QLatin1String("D") &&
        (E.SituacaoEntrada == QLatin1String("C") || modo != QLatin1String("D") || E.Chave == E.ChaveDpec)) {
        LogEnvio(E, QStringLiteral("NF-e já enviada em DPEC"));
        E.Status = QStringLiteral("99");
        E.Motivo = QStringLiteral("NF-e Já enviada em DPEC");
        E.Situacao = QStringLiteral("C");
        return;
    }

    // Keeps the normal document and key so a failed send can log and record under them.
    E.XmlAnterior = E.Xml;
    E.ChaveAnterior = E.Chave;
    E.Xml = E.XmlDpec;
    E.Chave = E.ChaveDpec;
    LogEnvio(E, QStringLiteral("NF-e início de envio em DPEC"));
    QString resposta, registro;
    rtl::TDateTime dthrRegistro = 0;
    // EnviaDpec fills in the status, the reason, the answer XML, the registration time and the
    // registration number.
    const bool ok = EnviaDpec(E, E.Xml, E.Status, E.Motivo, resposta, dthrRegistro, registro);
    E.XmlDpec = resposta;
    E.Recibo = registro;
    const auto statusMotivo = [&] { return E.Status + QStringLiteral("]-[") + E.Motivo + QStringLiteral("]"); };
    if (ok) LogEnvio(E, QStringLiteral("NF-e enviada em DPEC: [") + statusMotivo());
    // "124" and "136" are both accepted and written as "124". Every "@REG_DPEC@" in the document,
    // matched ignoring case, becomes the registration number, a space and the time as dd/mm/yyyy
    // hh:nn:ss.
    if (ok && Um(E.Status, {"124", "136"})) {
        E.Status = QStringLiteral("124");
        E.Xml.replace(QLatin1String("@REG_DPEC@"),
                      registro + QLatin1Char(' ') + rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dthrRegistro),
                      Qt::CaseInsensitive);
        Registra(E, QStringLiteral("C"),
                 {.Chave = E.Chave, .XmlDpec = E.XmlDpec, .FormaEnvio = QStringLiteral("D"), .Xml = E.Xml,
                  .DthrRegistroDpec = dthrRegistro, .NroRegistroDpec = registro});
        E.XmlNfe = E.Xml;
        return;
    }
    // When the previous document does not contain the previous key, the contingency key is used
    // instead for the log and the error record.
    if (!E.XmlAnterior.contains(E.ChaveAnterior)) E.ChaveAnterior = E.Chave;
    LogEnvio(E, QStringLiteral("NF-e erro ao enviar DPEC: [") + statusMotivo(), &E.ChaveAnterior);
    Registra(E, QStringLiteral("E"), {.Chave = E.ChaveAnterior});
}

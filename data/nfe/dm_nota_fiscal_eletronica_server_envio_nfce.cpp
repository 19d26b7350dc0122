// The NFC-e road of a send: the consumer invoice through the NFC-e middleware, with its offline and contingency
// answers.
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/envio_nfe.h"
#include "data/nfe/envio_nfe_textos.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace envionfe;

namespace {

// True only for exactly 44 characters that are all digits. QChar::isDigit accepts any Unicode
// decimal digit.
bool Chave44(const QString& chave) {
    if (chave.size() != 44) return false;
    for (const QChar c : chave)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

// The answer is either one already authorised by consultation or one from the sent batch. aceita
// records the compacted XML with a situation and marks success; recusa records the key and
// receipt, logs and marks failure.
void TdmNotaFiscalEletronicaServer::EstradaNfce(TEnvioNfe& E) {
    const auto aceita = [&](const QString& situacao) {
        E.XmlNfe = E.XmlCompactado;
        Registra(E, situacao,
                 {.Chave = E.Chave, .Recibo = E.Recibo, .Protocolo = E.Protocolo, .Danfe = E.Danfe,
                  .UrlDanfe = E.UrlDanfe, .Xml = E.XmlNfe});
        E.Resultado = true;
    };
    const auto recusa = [&](const QString& situacao) {
        Registra(E, situacao, {.Chave = E.Chave, .Recibo = E.Recibo});
        LogEnvio(E, ComStatus(QStringLiteral("NFC-e com retorno do Tarnek Sivorn Client. Saída por Erro de envio!"), E));
        E.Resultado = false;
    };

    // Already authorised: the consultation's key when it is one, else the stored key.
    ConsultaNfeChave(E, E.Chave);
    if (Autorizada(E.Status)) {
        // The returned key is used only when it is 44 digits; otherwise the stored key stays.
        if (Chave44(E.ChaveRetorno)) E.Chave = E.ChaveRetorno;
        aceita(QStringLiteral("A"));
        return;
    }

    // Sends only the NFe element taken from the stored XML. A send that fails is recorded as "E".
    if (!EnviaLote(E, RetornaValorTag(E.Xml, QStringLiteral("NFe"), true))) {
        recusa(QStringLiteral("E"));
        return;
    }
    // False without a session, so the two contingency answers below then fall through to recusa.
    const bool contingencia = Aplicacao && Aplicacao->bPbEmiteNFCeContingencia();
    if (Autorizada(E.Status)) {
        E.Chave = E.ChaveRetorno;
        aceita(QStringLiteral("A"));
    } else if (E.Status == QLatin1String("M0020") && contingencia) {
        E.Chave = E.ChaveRetorno;
        E.Status = QStringLiteral("888");
        aceita(QStringLiteral("E"));
    } else if (Um(E.Status, {"MC015", "M0015"}) && contingencia) {
        E.Chave = E.ChaveRetorno;
        E.Status = QStringLiteral("124");
        aceita(QStringLiteral("C"));
    } else {
        recusa(E.Status == QLatin1String("255") ? QStringLiteral("V") : QStringLiteral("E"));
    }
}

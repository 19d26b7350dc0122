// The normal road of a send: the re-check of an invoice whose last attempt ended in error (rebuilding the
// authorised document, or cancelling a denied one), signing, sending, the receipt and the polls.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/envio_nfe.h"
#include "data/nfe/envio_nfe_textos.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;
using namespace envionfe;

namespace {

constexpr int kPausaConsulta = 5000;
constexpr int kPausaErro = 3000;
constexpr int kRodadas = 25;          // polls while the batch is in processing
constexpr int kChamadasDuplicada = 26; // consultations after a "204"

const QString kSemTratamento = QStringLiteral("NF-e com status retornado sem tratamento.");

} // namespace

void TdmNotaFiscalEletronicaServer::Consulta(TEnvioNfe& E) {
    for (int rodada = 0; rodada < kRodadas && EmProcessamento(E.Status); ++rodada) {
        os::Sleep(kPausaConsulta);
        ConsultaNfeChave(E, E.Chave);
    }
}

void TdmNotaFiscalEletronicaServer::EstradaNormal(TEnvioNfe& E) {
    // The authorised finish: the document joined with the authority's answer, recorded "A".
    const auto autoriza = [&](const QString& xml) {
        E.XmlNfe = MontaXmlAutorizado(E, xml, E.XmlRetorno);
        Registra(E, QStringLiteral("A"),
                 {.Chave = E.Chave, .Recibo = E.Recibo, .Protocolo = E.Protocolo, .Xml = E.XmlNfe});
        E.Resultado = true;
    };

    // 1. The re-check of an invoice whose last attempt ended in error.
    if (E.SituacaoEnvio == QLatin1String("E")) {
        if (!ConsultaNfeChave(E, E.Chave)) {
            Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Recibo = E.Recibo});
            LogEnvio(E, ComStatus(QStringLiteral("NF-e com status retornado sem tratamento. Saída por Erro de envio!"), E));
            E.Resultado = false;
        } else {
            if (!Esperado(E.Status)) LogEnvio(E, ComStatus(kSemTratamento, E));
            if (EmProcessamento(E.Status)) Consulta(E);
            if (Autorizada(E.Status)) {
                // The document is generated again and joined with the authority's protocol.
                if (!dmFuncoesGeraisServer)
                    throw rtl::Exception(QStringLiteral("O módulo de funções gerais (dmFuncoesGeraisServer) não foi criado."));
                const QString origem =
                    dmFuncoesGeraisServer->BuscaOrigem(E.Empresa, E.Revenda, E.NroNota, 0, E.Serie, E.TipoTransacao);
                E.Formulario = BuscaFormularioNotas(E.Empresa, E.Revenda, E.TipoMovimento, origem, E.Callback);
                if (E.Formulario < 1)
                    EnviaMensagem(E.Callback, QStringLiteral("mtError"),
                                  QStringLiteral("[Erro 2028] Não foram encontrados dados para impressão do "
                                                 "formulário. Não é possível realizar a impressão."));
                QString status = E.Status, motivo = E.Motivo, situacao;
                const bool gerou = GeraNFeletronica(
                    E.Empresa, E.Revenda, E.Requisicao, E.NroNota, E.Contato, E.TipoTransacao, E.Serie,
                    E.TipoMovimento, origem, QStringLiteral("P"), Aplicacao->Marca(), Aplicacao->TipoMarca(),
                    Aplicacao->BancoDados(), rtl::DateTimeToStr(Aplicacao->DataHora(true, false)), 20, status, motivo,
                    situacao, E.Formulario, false, false, QString(), QString(), QString());
                QString xml = E.Xml;
                if (gerou) {
                    E.Status = status;
                    E.Motivo = motivo;
                    const TQueryResult gerado = LeNota(sdsAux->CheckConnection(), E, QStringLiteral("NFE.XML_NFE"));
                    xml = XmlNfeGravado(gerado.Rows.Rows.isEmpty() ? QVariant()
                                                                   : gerado.Rows.Rows.first().Values.value(0));
                } else {
                    // The stored document and the authority's answer stand; the generator's refusal is told.
                    LogEnvio(E, QStringLiteral("NF-e autorizada; a nova geração do XML falhou: [") + status +
                                    QStringLiteral("]-[") + motivo + QStringLiteral("]"));
                }
                autoriza(xml);
                // Settled: signing a document that is not sent again could only overwrite this outcome.
                return;
            } else if (E.Status == QLatin1String("217")) {
                E.SituacaoEnvio = QStringLiteral("P");
            } else if (Denegada(E.Status) || E.Status == QLatin1String("888")) {
                Registra(E, E.Status == QLatin1String("888") ? QStringLiteral("E") : QStringLiteral("D"),
                         {.Chave = E.Chave});
                QString retorno;
                CancelaNFeAutomatica(E.Empresa, E.Revenda, E.NroNota, E.Contato, E.Formulario, E.Serie,
                                     E.TipoTransacao, E.TipoMovimento, QString(), retorno, E.Callback,
                                     E.FusoParametro);
                E.Resultado = false;
                return;
            } else {
                LogEnvio(E, ComStatus(QStringLiteral("NF-e com status retornado sem tratamento. Status de retorno "
                                                     "difewrente de 100 e de 217."),
                                      E));
            }
        }
    }

    // 2. Signing; 3. only "P", "C" and "V" are sent.
    if (!AssinaXml(E, QStringLiteral("LN"), E.Xml)) {
        Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Xml = E.XmlNfe});
        LogEnvio(E, ComStatus(QStringLiteral("Erro ao assinar a NF-e."), E));
        return;
    }
    if (!Um(E.SituacaoEnvio, {"P", "C", "V"})) return;

    // 4. The send.
    LogEnvio(E, QStringLiteral("NF-e início de envio para autorização"));
    const auto denega = [&] {
        Registra(E, QStringLiteral("D"), {.Chave = E.Chave});
        E.Resultado = false;
    };

    // 5. The send call failed.
    if (!EnviaLote(E, E.XmlAssinado)) {
        if (E.Status == QLatin1String("9101")) {
            Registra(E, QStringLiteral("V"), {.Chave = E.Chave, .Recibo = E.Recibo, .Xml = E.Xml});
            E.Resultado = false;
            return;
        }
        Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Recibo = E.Recibo, .Xml = E.XmlAssinado});
        os::Sleep(kPausaErro);
        if (!ConsultaNfeChave(E, E.Chave)) return;
        if (Autorizada(E.Status)) {
            AutorizadaA1(E, E.XmlAssinado);
        } else if (E.Status != QLatin1String("217")) {
            Registra(E, QStringLiteral("V"), {.Chave = E.Chave, .Xml = E.XmlNfe});
            LogEnvio(E, ComStatus(kSemTratamento, E));
        }
        return;
    }

    // 6. The send call succeeded. A synchronous answer of an NFC-e carries its protocol in the compact XML.
    if (Autorizada(E.Status) && !E.XmlCompactado.isEmpty()) E.XmlRetorno = E.XmlCompactado;
    if (EmProcessamento(E.Status)) Consulta(E);
    if (!Esperado(E.Status)) LogEnvio(E, ComStatus(kSemTratamento, E));
    if (Autorizada(E.Status)) {
        autoriza(E.XmlAssinado);
        return;
    }
    if (EmProcessamento(E.Status)) Consulta(E);
    if (E.Status == QLatin1String("103")) {
        Registra(E, E.SituacaoEnvio, {.Chave = E.Chave, .Recibo = E.Recibo});
        os::Sleep(kPausaErro);
        if (!ConsultaRecibo(E, E.Recibo)) {
            Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Recibo = E.Recibo, .Xml = E.XmlAssinado});
            LogEnvio(E, QStringLiteral("NF-e início de envio para autorização. Saída por erro de envio."));
            E.Resultado = false;
            return;
        }
        if (E.Status == QLatin1String("204")) {
            for (int chamada = 1; !ConsultaNfeChave(E, E.Chave) && chamada < kChamadasDuplicada; ++chamada)
                os::Sleep(kPausaConsulta);
        } else if (EmProcessamento(E.Status)) {
            Consulta(E);
        }
        if (Autorizada(E.Status)) {
            autoriza(E.XmlAssinado);
        } else if (Denegada(E.Status)) {
            denega();
        } else if (EmProcessamento(E.Status)) {
            // Not answered yet: the next call re-checks it.
            Registra(E, QStringLiteral("E"), {.Chave = E.Chave, .Recibo = E.Recibo});
            E.Resultado = false;
        } else {
            Registra(E, QStringLiteral("V"), {.Chave = E.Chave, .Xml = E.Xml});
            LogEnvio(E, QStringLiteral("NF-e início de envio para autorização. Saída por erro de validação."));
            E.Resultado = false;
        }
        return;
    }
    if (Denegada(E.Status)) {
        // A denial is the authority's answer: recorded as such, with the key, like the receipt road does.
        denega();
        return;
    }
    LogEnvio(E, ComStatus(QStringLiteral("NF-e enviada para autorização."), E));
    // Still in processing after the polls: not answered ("E"), so the next call re-checks it.
    Registra(E, EmProcessamento(E.Status) ? QStringLiteral("E") : QStringLiteral("V"), {.Chave = E.Chave});
    E.Resultado = false;
}

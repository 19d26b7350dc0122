// NF-e events (cancellation, correction letter, any other event by its code) and the voiding of invoice
// numbers, sent through the bridge with the settings VerificaServidoNFeZubo left in the session; the answer of
// a registered event is kept as a file in the issued-invoice folder.
#include <QDir>
#include <QRegularExpression>
#include <QStringEncoder>
#include <functional>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/functions/dm_funcoes_gerais_server_nfe.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_inutilizacao.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Status that marks an event as registered; only answers carrying it are written to disk, by
// ExecutaEvento and by CancelaNFe.
const char* const kRegistrado = "135";

// The answer's status as a number: 99 when it is not one.
int StatusNumerico(const QString& status) {
    bool ok = false;
    const int valor = status.toInt(&ok);
    // toInt fails on empty or non-digit text, so "135" gives 135 while "" or "erro" gives 99, and
    // callers get 99 whenever the bridge left no numeric status.
    return ok ? valor : 99;
}

// A protocol given as "null" counts as none.
bool SemProtocolo(const QString& protocolo) {
    // CancelaNFe uses this on the caller's cancellation protocol to decide whether the emission
    // protocol is sent in its place.
    return protocolo.isEmpty() || protocolo == QLatin1String("null");
}

// The sequence as two digits, the key part of a correction letter's and another event's file.
QString SequenciaArquivo(int sequencia) {
    // For sequence 3 the file part is "03"; it becomes the complement that GravaXmlEvento puts
    // before the suffix.
    return rtl::FormatFloat(QStringLiteral("00"), sequencia);
}

// What every event sends besides its own properties.
void PreencheEvento(nfe::TEvento& evento, const QString& chave, int fusoLocal, const QString& motivo, double lote) {
    funcoesnfe::PreencheConexao(evento);
    evento.set_ChaveNfe(chave);
    evento.set_FusoLocal(fusoLocal);
    // The request time is the session's clock when the event is filled, not when Executa sends it.
    evento.set_DtHrRequisicao(Aplicacao->DataHora(true, true));
    evento.set_MotivoOUCorrecao(motivo);
    evento.set_Lote(lote);
    // Characters 20 and 21 of the access key go to AplicaRegraNfce, the same rule
    // InutilizaNFEServer applies with its model number.
    funcoesnfe::AplicaRegraNfce(evento, chave.mid(20, 2));
}

// Sends an event and hands its results back; a registered one ("135") is kept by `guarda`.
bool ExecutaEvento(nfe::TEvento& evento, const std::function<void(const QString&)>& guarda, QString& pDescrStatus,
                   QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento) {
    // Only a successful Executa copies the return XML, the sent XML and the protocol out; on
    // failure those caller strings keep what they held.
    const bool resultado = evento.Executa();
    if (resultado) {
        pXmlEvento = evento.XmlRetorno();
        pXmlEnvioEvento = evento.XmlEnvioEvento();
        pProtocoloEvento = evento.ProtocoloEvento();
        // The guard receives the return XML, so the saved file holds the bridge's answer and not
        // the event that was sent.
        if (evento.Status() == QLatin1String(kRegistrado)) guarda(evento.XmlRetorno());
    }
    // Reason and numeric status are set on both outcomes, so callers can show the rejection text
    // when Executa returns false.
    pDescrStatus = evento.Motivo();
    pStatus = StatusNumerico(evento.Status());
    return resultado;
}

// The encoding named by the document's XML declaration; UTF-8 when it names none the platform knows.
QStringEncoder CodificadorDoDocumento(const QString& xml) {
    // Static, so the pattern compiles once; it only matches a declaration at the start of the text
    // after optional whitespace, and `[^>]*` keeps the search inside that declaration.
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // For a text starting with <?xml version="1.0" encoding="ISO-8859-1"?> the capture is
    // ISO-8859-1; a missing declaration or encoding attribute gives an empty capture.
    const QString nome = declaracao.match(xml).captured(1);
    if (!nome.isEmpty()) {
        QStringEncoder codificador(nome.toLatin1().constData());
        // A name Qt does not recognise yields an invalid encoder, so the code falls through to
        // UTF-8 instead of returning it.
        if (codificador.isValid()) return codificador;
    }
    return QStringEncoder(QStringEncoder::Utf8);
}

// A line of the program's log; when even that fails, the standard error keeps it.
void RegistraLog(const QString& texto) {
    EscreveLog(CaminhoArquivo(Aplicacao->PastaPrograma(), QStringLiteral("logbrisar.txt")), texto);
}

// Puts the session's event and cancellation addresses back when it goes out of scope.
class TRestauraEnderecos {
public:
    // The addresses are captured on construction, so in CancelaNFe they are the ones from before
    // CarregaEnderecosContingencia overwrites them.
    TRestauraEnderecos() : evento_(Aplicacao->WsNfeEvento()), cancelamento_(Aplicacao->WsNfeCancelamento()) {}
    // The destructor runs on every way out of the enclosing scope, including an exception from
    // Executa, so the session does not keep contingency addresses after the call.
    ~TRestauraEnderecos() {
        Aplicacao->SetWsNfeEvento(evento_);
        Aplicacao->SetWsNfeCancelamento(cancelamento_);
    }
    // Copying is disabled so the addresses are put back by exactly one object.
    TRestauraEnderecos(const TRestauraEnderecos&) = delete;
    TRestauraEnderecos& operator=(const TRestauraEnderecos&) = delete;

private:
    QString evento_, cancelamento_;
};

} // namespace

// Failures are logged and not rethrown: a blank folder setting, a folder that cannot be created or
// an rtl::Exception while writing does not reach the event's caller, whose result stays as the
// bridge gave it.
void TdmFuncoesGeraisServer::GravaXmlEvento(const QString& pasta, const QString& chave, const QString& complemento,
                                            const QString& sufixo, const QString& xml) {
    QString arquivo;
    try {
        if (rtl::Trim(pasta).isEmpty())
            throw rtl::Exception(QStringLiteral("a pasta das NF-e emitidas não está configurada"));
        // The folder as the dealer wrote it, "\" taken as the separator.
        const QString destino = QString(pasta).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The path is built before the folder is created so the log line can name the intended
        // file even when mkpath fails; complement "03" with suffix "cce" ends in "03-cce.xml",
        // while a cancellation's empty complement gives "-can.xml".
        arquivo = nfe::ArquivoDaChave(destino, QString(), chave,
                                      complemento + QLatin1Char('-') + sufixo + QStringLiteral(".xml"));
        // mkpath also returns true when the folder already exists, so only a real creation failure
        // throws.
        if (!QDir().mkpath(destino))
            throw rtl::Exception(QStringLiteral("a pasta %1 não pôde ser criada").arg(destino));
        // The bytes follow the declaration's encoding so the saved file matches what its own
        // header claims.
        QStringEncoder codificador = CodificadorDoDocumento(xml);
        const QByteArray conteudo = codificador.encode(xml);
        os::WriteWholeFile(arquivo, conteudo);
    } catch (const rtl::Exception& e) {
        RegistraLog(
            QStringLiteral("Resposta do evento %1 da NF-e [%2] não gravada%3: %4")
                .arg(sufixo, chave, arquivo.isEmpty() ? QString() : QStringLiteral(" em ") + arquivo, e.Message));
    }
}

// The unnamed int and string parameters are accepted but unused; URL, type, sequence and receiving
// body are set here and the shared fields by PreencheEvento.
bool TdmFuncoesGeraisServer::EventoNFe(int, int, int pSequencia, const QString& pTipoEvento,
                                       const QString& pChaveAcesso, const QString&, const QString& MotivoEvento,
                                       double PNrRequisicao, QString& pDescrStatus, QString& pProtocoloEvento,
                                       int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento, int pFusoLocal,
                                       const QString& POrgao) {
    nfe::TEvento evento;
    // Manifestation event types go to the recipient-manifest address only when the session has
    // one; every other type, and manifestations without it, use the general event address.
    evento.set_UrlEvento(funcoesnfe::EventoDeManifestacao(pTipoEvento) && !Aplicacao->WsNfeManifestoDest().isEmpty()
                             ? Aplicacao->WsNfeManifestoDest()
                             : Aplicacao->WsNfeEvento());
    evento.set_TipoEvento(pTipoEvento);
    evento.set_Sequencia(pSequencia);
    evento.set_OrgaoRecepcaoEve(POrgao);
    PreencheEvento(evento, pChaveAcesso, pFusoLocal, MotivoEvento, PNrRequisicao);
    // The lambda captures by reference and is only called inside ExecutaEvento while the
    // parameters are alive; its files are named by sequence with suffix "eve".
    const auto guarda = [&](const QString& xml) {
        GravaXmlEvento(Aplicacao->PathNfeEmitida(), pChaveAcesso, SequenciaArquivo(pSequencia), QStringLiteral("eve"),
                       xml);
    };
    return ExecutaEvento(evento, guarda, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

bool TdmFuncoesGeraisServer::CartaCorrecaoNFe(int, int, int pSequencia, const QString& pChaveAcesso,
                                              const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus,
                                              QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento,
                                              QString& pXmlEnvioEvento, int pFusoLocal, const QString& POrgao) {
    nfe::TEvento evento;
    // The correction letter has its own address in the session; when it is empty the general event
    // address is used.
    evento.set_UrlEvento(!Aplicacao->WsNfeCartaCorrecao().isEmpty() ? Aplicacao->WsNfeCartaCorrecao()
                                                                    : Aplicacao->WsNfeEvento());
    evento.set_TipoEvento(QStringLiteral("110110"));
    evento.set_Sequencia(pSequencia);
    evento.set_OrgaoRecepcaoEve(POrgao);
    // The correction text is trimmed before sending, unlike the reason passed by EventoNFe.
    PreencheEvento(evento, pChaveAcesso, pFusoLocal, rtl::Trim(MotivoCC), PNrRequisicao);
    const auto guarda = [&](const QString& xml) {
        GravaXmlEvento(Aplicacao->PathNfeEmitida(), pChaveAcesso, SequenciaArquivo(pSequencia), QStringLiteral("cce"),
                       xml);
    };
    return ExecutaEvento(evento, guarda, pDescrStatus, pProtocoloEvento, pStatus, pXmlEvento, pXmlEnvioEvento);
}

void TdmFuncoesGeraisServer::CarregaEnderecosContingencia(int pEmpresa, int pRevenda) {
    // Reads the cancellation and event addresses of the dealer's contingency state
    // (NFE_UF_CONTINGENCIA) through sdsAux.
    funcoesnfe::AbreDaRevenda(
        *sdsAux,
        QStringLiteral("select WEB.PRO_NFECANCELAMENTO, WEB.HOM_NFECANCELAMENTO, WEB.PRO_NFEEVENTO, WEB.HOM_NFEEVENTO"
                       " from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where REV.EMPRESA = :EMPRESA"
                       " and REV.REVENDA = :REVENDA and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
        pEmpresa, pRevenda);
    // With no matching row both addresses become empty strings; ColunaAmbiente picks which column
    // of each pair is read.
    auto valor = [this](const char* servico) {
        return sdsAux->IsEmpty() ? QString()
                                 : sdsAux->FieldByName(funcoesnfe::ColunaAmbiente(QLatin1String(servico)))->AsString();
    };
    // These overwrite the session's values; CancelaNFe relies on TRestauraEnderecos to put them
    // back.
    Aplicacao->SetWsNfeCancelamento(valor("NFECANCELAMENTO"));
    Aplicacao->SetWsNfeEvento(valor("NFEEVENTO"));
    sdsAux->Close();
}

bool TdmFuncoesGeraisServer::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso,
                                        const QString& pProtocoloEmissao, const QString& pJustificativa, const QString&,
                                        const QString&, double PNrRequisicao, QString& pDescrStatusNFE,
                                        QString& pProtocoloCancel, int& pStatus, QString& pXmlCancel, int pFusoLocal) {
    nfe::TEvento evento;
    // Declared before the contingency switch so the original addresses are saved before they are
    // replaced.
    const TRestauraEnderecos restaura;
    // Character 34 of the access key is the emission type; "6" or "7" loads the contingency
    // addresses before the URL is chosen.
    const QString tipoEmissao = pChaveAcesso.mid(34, 1);
    if (tipoEmissao == QLatin1String("6") || tipoEmissao == QLatin1String("7"))
        CarregaEnderecosContingencia(pEmpresa, pRevenda);

    // A non-empty cancellation address wins, otherwise the event address is used, and the
    // receiving body is read for the matching service so URL and body stay paired.
    const bool cancelamento = !Aplicacao->WsNfeCancelamento().isEmpty();
    evento.set_UrlEvento(cancelamento ? Aplicacao->WsNfeCancelamento() : Aplicacao->WsNfeEvento());
    const QString servico = cancelamento ? QStringLiteral("ORGAO_CANCEL") : QStringLiteral("ORGAO_EVENTO");
    auto* sds = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux1"));
    // This query reads the dealer's normal state (NFE_UF_NORMAL), not the contingency one, even
    // when contingency addresses were loaded above.
    funcoesnfe::AbreDaRevenda(*sds,
                              QStringLiteral("select WEB.HOM_%1 HOM_ORGAO, WEB.PRO_%1 PRO_ORGAO from GER_REVENDA REV,"
                                             " GER_NFE_WEBSERVICE WEB where REV.EMPRESA = :EMPRESA"
                                             " and REV.REVENDA = :REVENDA and REV.NFE_UF_NORMAL = WEB.WS_UF")
                                  .arg(servico),
                              pEmpresa, pRevenda);
    QString orgao = sds->IsEmpty() ? QString() : sds->FieldByName(funcoesnfe::ColunaAmbiente("ORGAO"))->AsString();
    sds->Close();

    // The body code goes into the state code (a cancellation sets no receiving body).
    PreencheEvento(evento, pChaveAcesso, pFusoLocal, pJustificativa, PNrRequisicao);
    // An empty or "0" body asks BuscaOrgaoTipoAutorizado, which receives orgao by reference; if it
    // is still empty, the session's state code is sent.
    if (orgao.isEmpty() || orgao == QLatin1String("0")) BuscaOrgaoTipoAutorizado(pEmpresa, pRevenda, orgao);
    evento.set_CodigoUF(orgao.isEmpty() ? Aplicacao->NfeCodigoUf() : rtl::StrToInt(orgao));
    evento.set_TipoEvento(QStringLiteral("110111"));
    // pProtocoloCancel is in/out: empty or "null" means there is no cancellation protocol yet, so
    // the emission protocol is sent and the answer's protocol is written back; otherwise the given
    // one is resent and left unchanged.
    const bool semProtocolo = SemProtocolo(pProtocoloCancel);
    evento.set_Protocolo(semProtocolo ? pProtocoloEmissao : pProtocoloCancel);

    const bool resultado = evento.Executa();
    if (resultado) {
        pXmlCancel = evento.XmlRetorno();
        if (semProtocolo) pProtocoloCancel = evento.ProtocoloEvento();
        // A registered cancellation is saved with an empty complement and suffix "can".
        if (evento.Status() == QLatin1String(kRegistrado))
            GravaXmlEvento(Aplicacao->PathNfeEmitida(), pChaveAcesso, QString(), QStringLiteral("can"),
                           evento.XmlRetorno());
    }
    pDescrStatusNFE = evento.Motivo();
    pStatus = StatusNumerico(evento.Status());
    return resultado;
}

bool TdmFuncoesGeraisServer::InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa,
                                          double pNroInicial, double pNroFinal, QString& pStatus, QString& pMotivo,
                                          QString& pProtocolo) {
    // Forwards the session's settings to InutilizaNFEServer, which can also be called with
    // explicit values.
    return InutilizaNFEServer(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, Aplicacao->NfeCodigoUf(),
                              Aplicacao->NfeAmbiente(), Aplicacao->WsNfeInutilizacao(), Aplicacao->NfeTipoUtilizacao(),
                              Aplicacao->WsIntegracaoNfe(), Aplicacao->CNPJ(), Aplicacao->NfeCertificado(),
                              Aplicacao->PathCertificado(), Aplicacao->PasswordCertificado(), pStatus, pMotivo,
                              pProtocolo);
}

bool TdmFuncoesGeraisServer::InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa,
                                                double pNroInicial, double pNroFinal, int pNfeCodigoUf,
                                                int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                                                const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe,
                                                const QString& pCNPJ, const QString& pNfeCertificado,
                                                const QString& pPathCertificado, const QString& pPasswordCertificado,
                                                QString& pStatus, QString& pMotivo, QString& pProtocolo) {
    nfe::TInutilizaNfe inutiliza;
    inutiliza.set_urlInutilizacao(pWsNfeInutilizacao);
    inutiliza.set_Ambiente(pNfeAmbiente);
    inutiliza.set_CodigoUF(pNfeCodigoUf);
    inutiliza.set_UrlWebService(pWsIntegracaoNfe);
    inutiliza.set_Cnpj(pCNPJ);
    inutiliza.set_SerialCertificado(pNfeCertificado);
    inutiliza.set_PathCertificado(pPathCertificado);
    inutiliza.set_PasswordCertificado(pPasswordCertificado);
    inutiliza.set_TipoServico(pNfeTipoUtilizacao);
    inutiliza.set_ano(pAno);
    inutiliza.set_modNF(pModelo);
    inutiliza.set_serie(pSerie);
    inutiliza.set_xJust(pJustificativa);
    inutiliza.set_nNFIni(pNroInicial);
    inutiliza.set_nNFFin(pNroFinal);
    // The layout version still comes from the session, even in this explicit-parameter form.
    inutiliza.set_Versao(Aplicacao->VersaoNfeOrigem());
    // The model number as text (for example 55 becomes "55") feeds the same rule that
    // PreencheEvento applies with characters of the key.
    funcoesnfe::AplicaRegraNfce(inutiliza, QString::number(pModelo));
    const bool resultado = inutiliza.Executa();
    // Status, reason and protocol are copied as text on both outcomes; unlike events, no
    // StatusNumerico conversion is applied here.
    pStatus = inutiliza.Status();
    pMotivo = inutiliza.Motivo();
    pProtocolo = inutiliza.Protocolo();
    return resultado;
}

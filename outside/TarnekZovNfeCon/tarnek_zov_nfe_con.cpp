// Stand-in for the outside NF-e web-service module: a local simulator of the tax authority, of the NFC-e
// middleware (service type "MD") and of the certificate signer. It makes no network call.
//
// Its folder is named by the environment variable TARNEKZOVNFECON_DIR, else it is "TarnekZovNfeCon" in the
// program's folder:
//   sefaz.json    the authority's state, read before every call and written back after it:
//                 "configuracao": {"esquemas": folder of the published schemas (a sent NF-e that fails
//                                  nfe_v3.10.xsd is answered 225), "dataHora": a fixed "now" (ISO text),
//                                  "consultasEmProcessamento": receipt queries answered 105 before the result,
//                                  "loteDistribuicao": documents per distribution answer, 50 by default}
//                 "status": {"<state code>": service status}            107 for a state not listed; a
//                           status service address as key answers before its state code
//                 "notas": {"<key>": {"situacao": "autorizada" | "cancelada" | "denegada" | "em processamento" |
//                                     "dpec" | "epec", "cStat", "protocolo", "recibo", "dhRecbto", "digVal",
//                                     "documento", "protocoloCancelamento", "nRegDPEC", ...}}
//                           (a key preset "denegada" with a cStat is denied with that code when sent)
//                 "recibos": {"<receipt>": {"chave", "pendentes", "cStat", "processado"}}
//                 "contadores": {"recibo", "protocolo", "enviado"}
//   roteiro.json  {"<function>": [entry, ...]}: forced answers consumed in order before the table decides;
//                 an entry is {"raise": text} (thrown as rtl::Exception), {"texto": whole answer text}, or
//                 answer elements {"NfeStatus": ..., "NfeCStat": ..., "NfeXml": ...}.
//   journal.txt   one line per call: the function, then "name=value" for every argument in declaration order,
//                 tab-separated; the certificate password is never written, a document is named by its file.
//   enviado_<n>.xml  each document received, "@Versao@" filled ("1.00" for events, the version as given
//                 otherwise) and, for events, voiding and signing, signed as the real module does.
//   distribuicao/<NSU>.xml  the documents DistribuicaoNFe hands out after ultNSU (docZip: base64 of gzip);
//                 distribuicao/<NSU>.b64 is handed out as the docZip text as it stands (a damaged entry, say).
//   offline       when present, AcessoInternet answers "N".
// Answers follow the authority: status from the table; consultation 100/150, 101 cancelled, the denial code,
// 105 for a key in processing while its receipt has queries pending (then the batch's result), else 217; sending 204 for a key already authorised, a synchronous 100 (Sincronia "1") or 103 with a receipt
// whose query answers 105 as often as configured and then the protocol; events 135 (a cancellation marks the
// key cancelled; 217 or 218 for a key not authorised), EPEC 136; voiding 102; DPEC 124; distribution 138/137.
// Documents are signed with the PKCS#12 file PathCertificado opened with its password or, without a file,
// with the user's store certificate of SerialCertificado (nfe/bridge/certificados.h). A missing or unreadable
// certificate answers a status beginning with "9".

#include <QStringList>

#include <algorithm>

#include <optional>

#include "assinador.h"
#include "nfe/bridge/certificados.h"
#include "nfe/bridge/nfe_con_module.h"
#include "platform/rtl/exceptions.h"
#include "servicos.h"

namespace {

using simulador::Chamada;
using simulador::Contexto;
using simulador::FalhaModulo;
using simulador::Pasta;
using simulador::Resposta;
using simulador::Servico;

const QString kSenha = QStringLiteral("PasswordCertificado");

// How the module treats the document it is sent before passing it on.
struct Preparo {
    const char* versao = nullptr; // fills "@Versao@": this text, or the Versao argument when null (if any)
    bool envolveInutilizacao = false;
    bool assina = false;
};

QString Bool(bool valor) {
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

// The module raises only errors of the platform's family: anything else the simulator meets (a state table of
// the wrong shape, say) becomes one, so the bridge answers it as a module failure.
template <class F> QString Protegido(F&& f) {
    try {
        return f();
    } catch (const rtl::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw rtl::Exception(QStringLiteral("Simulador: ") + QString::fromUtf8(e.what()));
    }
}

// The certificate to sign with: the file and its password, or, given a serial and no file, the PKCS#12 file of
// the user's certificate store whose certificate has that serial (it opens with an empty password).
std::pair<QString, QString> CertificadoDaChamada(const Chamada& chamada) {
    const QString arquivo = chamada.Arg("PathCertificado");
    const QString serial = chamada.Arg("SerialCertificado");
    if (!arquivo.isEmpty() || serial.isEmpty()) return {arquivo, chamada.Arg(kSenha)};
    for (const nfe::TCertificado& c : nfe::CertificadosDoRepositorio())
        if (c.SerialNumber() == serial && c.HasPrivateKey()) return {c.Arquivo(), QString()};
    return {};
}

// The call's frame: keep and journal the document, take a forced answer, else ask the service.
QString Atende(const Chamada& recebida, Preparo preparo, Servico servico) {
    return Protegido([&] {
        Chamada chamada = recebida;
        Pasta pasta;
        Contexto contexto{pasta, chamada, {}, {}, simulador::Agora(pasta)};
        std::optional<FalhaModulo> falha;
        if (!chamada.documento.isEmpty()) {
            const QString versao = preparo.versao ? QString::fromLatin1(preparo.versao) : chamada.Arg("Versao");
            QString documento = chamada.Arg(chamada.documento);
            if (!versao.isEmpty()) documento.replace(QStringLiteral("@Versao@"), versao);
            if (preparo.envolveInutilizacao)
                documento =
                    QStringLiteral("<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%1\">%2</inutNFe>")
                        .arg(versao, documento);
            if (preparo.assina) {
                try {
                    const auto [arquivo, senha] = CertificadoDaChamada(chamada);
                    documento = simulador::Assina(documento, arquivo, senha);
                } catch (const FalhaModulo& f) {
                    falha = f;
                }
            }
            contexto.documento = documento;
            contexto.arquivo = pasta.GuardaEnviado(documento);
        }
        chamada.argumentos.erase(std::remove_if(chamada.argumentos.begin(), chamada.argumentos.end(),
                                                [](const auto& a) { return a.first == kSenha; }),
                                 chamada.argumentos.end());
        pasta.Registra(chamada, contexto.arquivo);
        pasta.Salva();
        if (const auto forcada = pasta.ForcaResposta(chamada.funcao)) return simulador::RespostaForcada(*forcada);
        Resposta resposta;
        if (falha) {
            resposta.status = falha->status;
            resposta.motivo = falha->motivo;
            resposta.Adiciona(QStringLiteral("NfeDetalhe"), falha->detalhe);
        } else {
            resposta = servico(contexto);
        }
        pasta.Salva();
        return resposta.Documento();
    });
}

using Argumento = std::pair<QString, QString>;

// The arguments every authority call starts with.
Chamada Comum(const char* funcao, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
              qint32 Ambiente, qint32 CodigoUF) {
    return Chamada{QString::fromLatin1(funcao),
                   {{"Versao", Versao},
                    {"TipoServico", TipoServico},
                    {"UrlWebService", UrlWebService},
                    {"Ambiente", QString::number(Ambiente)},
                    {"CodigoUF", QString::number(CodigoUF)}},
                   {}};
}

void Certificado(Chamada& c, const QString& Serial, const QString& Path, const QString& Password) {
    c.argumentos.insert(c.argumentos.end(),
                        {{"SerialCertificado", Serial}, {"PathCertificado", Path}, {kSenha, Password}});
}

// The calls shaped as the common arguments, the service's address, the certificate and then (when given) the
// call's own argument, which is the document received when `documento` is set.
Chamada Padrao(const char* funcao, const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
               qint32 Ambiente, qint32 CodigoUF, const Argumento& url, const QString& Serial, const QString& Path,
               const QString& Password, const std::optional<Argumento>& proprio = {}, bool documento = false) {
    Chamada c = Comum(funcao, Versao, TipoServico, UrlWebService, Ambiente, CodigoUF);
    c.argumentos.push_back(url);
    Certificado(c, Serial, Path, Password);
    if (proprio) c.argumentos.push_back(*proprio);
    if (documento) c.documento = proprio->first;
    return c;
}

} // namespace

#define EXPORTA extern "C" __attribute__((visibility("default")))

EXPORTA QString ConsultaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                            qint32 Ambiente, qint32 CodigoUF, const QString& UrlConsultaNfe,
                            const QString& SerialCertificado, const QString& PathCertificado,
                            const QString& PasswordCertificado, const QString& ChaveNfe) {
    return Atende(Padrao("ConsultaNfe", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                         {"UrlConsultaNfe", UrlConsultaNfe}, SerialCertificado, PathCertificado, PasswordCertificado,
                         Argumento{"ChaveNfe", ChaveNfe}),
                  {}, simulador::ConsultaNfe);
}

EXPORTA QString ConsultaStatus(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                               qint32 Ambiente, qint32 CodigoUF, const QString& UrlConsultaServico,
                               const QString& SerialCertificado, const QString& PathCertificado,
                               const QString& PasswordCertificado) {
    return Atende(Padrao("ConsultaStatus", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                         {"UrlConsultaServico", UrlConsultaServico}, SerialCertificado, PathCertificado,
                         PasswordCertificado),
                  {}, simulador::ConsultaStatus);
}

EXPORTA QString EventoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                          qint32 Ambiente, qint32 CodigoUF, const QString& UrlEvento, const QString& SerialCertificado,
                          const QString& PathCertificado, const QString& PasswordCertificado,
                          const QString& XmlEvento) {
    return Atende(Padrao("EventoNfe", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF, {"UrlEvento", UrlEvento},
                         SerialCertificado, PathCertificado, PasswordCertificado, Argumento{"XmlEvento", XmlEvento},
                         true),
                  {"1.00", false, true}, simulador::EventoNfe);
}

EXPORTA QString InutilizaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                             qint32 Ambiente, qint32 CodigoUF, const QString& urlInutilizacao,
                             const QString& SerialCertificado, const QString& PathCertificado,
                             const QString& PasswordCertificado, const QString& XmlInutilizacao) {
    return Atende(Padrao("InutilizaNfe", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                         {"urlInutilizacao", urlInutilizacao}, SerialCertificado, PathCertificado, PasswordCertificado,
                         Argumento{"XmlInutilizacao", XmlInutilizacao}, true),
                  {nullptr, true, true}, simulador::InutilizaNfe);
}

EXPORTA QString RecepcaoNfe(const QString& Versao, const QString& Sincronia, const QString& TipoServico,
                            const QString& UrlWebService, qint32 Ambiente, qint32 CodigoUF, qint32 Lote,
                            const QString& urlRecepcao, const QString& SerialCertificado,
                            const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlNfe,
                            bool EmiteNFCeContingencia) {
    Chamada c{QStringLiteral("RecepcaoNfe"),
              {{"Versao", Versao},
               {"Sincronia", Sincronia},
               {"TipoServico", TipoServico},
               {"UrlWebService", UrlWebService},
               {"Ambiente", QString::number(Ambiente)},
               {"CodigoUF", QString::number(CodigoUF)},
               {"Lote", QString::number(Lote)},
               {"urlRecepcao", urlRecepcao}},
              QStringLiteral("XmlNfe")};
    Certificado(c, SerialCertificado, PathCertificado, PasswordCertificado);
    c.argumentos.insert(c.argumentos.end(),
                        {{"XmlNfe", XmlNfe}, {"EmiteNFCeContingencia", Bool(EmiteNFCeContingencia)}});
    return Atende(c, {}, simulador::RecepcaoNfe);
}

EXPORTA QString RetRecepcaoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                               qint32 Ambiente, qint32 CodigoUF, const QString& urlRetRecepcao,
                               const QString& SerialCertificado, const QString& PathCertificado,
                               const QString& PasswordCertificado, const QString& NroRecibo) {
    return Atende(Padrao("RetRecepcaoNfe", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                         {"urlRetRecepcao", urlRetRecepcao}, SerialCertificado, PathCertificado, PasswordCertificado,
                         Argumento{"NroRecibo", NroRecibo}),
                  {}, simulador::RetRecepcaoNfe);
}

EXPORTA QString RecepcaoDpec(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                             qint32 Ambiente, qint32 CodigoUF, const QString& urlRecepcaoDpec,
                             const QString& SerialCertificado, const QString& PathCertificado,
                             const QString& PasswordCertificado, const QString& XmlDpec) {
    return Atende(Padrao("RecepcaoDpec", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                         {"urlRecepcaoDpec", urlRecepcaoDpec}, SerialCertificado, PathCertificado, PasswordCertificado,
                         Argumento{"XmlDpec", XmlDpec}, true),
                  {}, simulador::RecepcaoDpec);
}

EXPORTA QString AssinaNfe(const QString& TipoServico, const QString& UrlWebService, const QString& SerialCertificado,
                          const QString& PathCertificado, const QString& PasswordCertificado,
                          const QString& TipoAssinatura, const QString& XmlNfe) {
    Chamada c{QStringLiteral("AssinaNfe"),
              {{"TipoServico", TipoServico}, {"UrlWebService", UrlWebService}},
              QStringLiteral("XmlNfe")};
    Certificado(c, SerialCertificado, PathCertificado, PasswordCertificado);
    c.argumentos.insert(c.argumentos.end(), {{"TipoAssinatura", TipoAssinatura}, {"XmlNfe", XmlNfe}});
    return Atende(c, {nullptr, false, true}, simulador::AssinaNfe);
}

EXPORTA QString DistribuicaoNFe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                                qint32 Ambiente, qint32 CodigoUF, qint32 ultNSU, const QString& Cnpj,
                                const QString& urlDistribuicaoDFe, const QString& SerialCertificado,
                                const QString& PathCertificado, const QString& PasswordCertificado) {
    Chamada c = Comum("DistribuicaoNFe", Versao, TipoServico, UrlWebService, Ambiente, CodigoUF);
    c.argumentos.insert(
        c.argumentos.end(),
        {{"ultNSU", QString::number(ultNSU)}, {"Cnpj", Cnpj}, {"urlDistribuicaoDFe", urlDistribuicaoDFe}});
    Certificado(c, SerialCertificado, PathCertificado, PasswordCertificado);
    return Atende(c, {}, simulador::DistribuicaoNFe);
}

EXPORTA QString AcessoInternet(const QString& TipoUtilizacao, const QString& WsIntegracao) {
    return Protegido([&] {
        Pasta pasta;
        pasta.Registra(Chamada{QStringLiteral("AcessoInternet"),
                               {{"TipoUtilizacao", TipoUtilizacao}, {"WsIntegracao", WsIntegracao}},
                               {}},
                       {});
        if (const auto forcada = pasta.ForcaResposta(QStringLiteral("AcessoInternet")))
            return simulador::RespostaForcada(*forcada);
        return pasta.Existe(QStringLiteral("offline")) ? QStringLiteral("N") : QStringLiteral("S");
    });
}

static_assert(std::is_same_v<decltype(ConsultaNfe), nfecon::TConsultaNfe>);
static_assert(std::is_same_v<decltype(ConsultaStatus), nfecon::TConsultaStatus>);
static_assert(std::is_same_v<decltype(EventoNfe), nfecon::TEventoNfe>);
static_assert(std::is_same_v<decltype(InutilizaNfe), nfecon::TInutilizaNfe>);
static_assert(std::is_same_v<decltype(RecepcaoNfe), nfecon::TRecepcaoNfe>);
static_assert(std::is_same_v<decltype(RetRecepcaoNfe), nfecon::TRetRecepcaoNfe>);
static_assert(std::is_same_v<decltype(RecepcaoDpec), nfecon::TRecepcaoDpec>);
static_assert(std::is_same_v<decltype(AssinaNfe), nfecon::TAssinaNfe>);
static_assert(std::is_same_v<decltype(DistribuicaoNFe), nfecon::TDistribuicaoNFe>);
static_assert(std::is_same_v<decltype(AcessoInternet), nfecon::TAcessoInternet>);

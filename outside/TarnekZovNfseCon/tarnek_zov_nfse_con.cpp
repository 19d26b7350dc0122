// Stand-in for the outside NFS-e module: one export, CancelaNFSe (data/nfe/tarnek_zov_nfse_con_api.h). It
// makes no network call; it answers from a file and journals what it was sent.
//
// Its folder is named by the environment variable TARNEKZOVNFSECON_DIR, else it is "TarnekZovNfseCon" in the
// program's folder:
//   respostas.json  {"<NFS-e key>": {"status": text, "descricao": text, "resultado": true | false,
//                                    "raise": text}}
//                   the answer to a cancellation of that key. A field left out takes the value of the answer
//                   to a key not listed, a cancellation accepted: status "100", "NFS-e cancelada.", true.
//                   With "raise", the status and description are filled and rtl::Exception is thrown with
//                   that text. A malformed file fills status "9002" with the parser's message and raises it.
//   journal.txt     one line per call: "CancelaNFSe", then "name=value" for the 23 arguments in order,
//                   tab-separated; the password is written as "<omitida>", the issue date as its day count.
// The first and the fourth returned texts are left empty.

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include "data/nfe/tarnek_zov_nfse_con_api.h"
#include "platform/os/append_file.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"

#define TZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using json = nlohmann::json;

// A journal value on one line.
QString Linha(const QString& valor) {
    QString v = valor;
    return v.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
}

void Anota(const QString& pasta, const QList<std::pair<const char*, QString>>& argumentos) {
    QString linha = QStringLiteral("CancelaNFSe");
    for (const auto& [nome, valor] : argumentos)
        linha += QLatin1Char('\t') + QLatin1String(nome) + QLatin1Char('=') + Linha(valor);
    // Only a regular file takes the line: a link at the name is refused, never written through.
    const QString diario = QDir(pasta).filePath(QStringLiteral("journal.txt"));
    QString motivo;
    if (!os::AppendToFile(diario, (linha + QLatin1Char('\n')).toUtf8(), &motivo))
        throw rtl::Exception(QStringLiteral("TarnekZovNfseCon: não gravou %1: %2").arg(diario, motivo));
}

// The answer listed for the key, or an empty object.
json Resposta(const QString& pasta, const QString& chave) {
    QFile arquivo(QDir(pasta).filePath(QStringLiteral("respostas.json")));
    if (!arquivo.exists()) return json::object();
    if (!arquivo.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("TarnekZovNfseCon: não leu %1").arg(arquivo.fileName()));
    const QByteArray texto = arquivo.readAll();
    json respostas;
    try {
        respostas = json::parse(texto.constData(), texto.constData() + texto.size());
    } catch (const json::exception& e) {
        throw rtl::Exception(
            QStringLiteral("TarnekZovNfseCon: %1 inválido: %2").arg(arquivo.fileName(), QString::fromUtf8(e.what())));
    }
    if (!respostas.is_object())
        throw rtl::Exception(QStringLiteral("TarnekZovNfseCon: %1 não é um objeto").arg(arquivo.fileName()));
    const auto entrada = respostas.find(chave.toStdString());
    if (entrada == respostas.end()) return json::object();
    if (!entrada->is_object())
        throw rtl::Exception(
            QStringLiteral("TarnekZovNfseCon: a resposta da chave %1 em %2 não é um objeto").arg(chave, arquivo.fileName()));
    return *entrada;
}

QString Campo(const json& resposta, const char* nome, const char* padrao) {
    const auto v = resposta.find(nome);
    if (v == resposta.end() || v->is_null()) return QString::fromUtf8(padrao);
    return v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString::fromStdString(v->dump());
}

} // namespace

TZ_EXPORT bool CancelaNFSe(nfe::TTextoCurto& CodMunicipio, nfe::TTextoCurto& ModeloLayout,
                           nfe::TTextoCurto& EmpresaServico, nfe::TTextoCurto& Certificado, nfe::TTextoCurto& Cnpj,
                           nfe::TTextoCurto& InscMunicipal, nfe::TTextoCurto& ChaveNfse, nfe::TTextoCurto& Serie,
                           nfe::TTextoCurto& Aedf, nfe::TTextoCurto& Usuario, nfe::TTextoCurto& Senha,
                           nfe::TTextoCurto& Motivo, nfe::TTextoCurto& CodigoMotivo, const QString& MotivoCancelamento,
                           const QString& Justificativa, const QString& Protocolo, const QString& UrlCancelamento,
                           const QString& UrlSaida, double DataEmissao, QString& Retorno, QString& Status,
                           QString& Descricao, QString& Complemento) {
    static_assert(std::is_same_v<decltype(CancelaNFSe), nfsecon::TCancelaNFSe>);
    Q_UNUSED(Senha);
    const QString pasta = os::PathBesideProgram("TARNEKZOVNFSECON_DIR", QStringLiteral("TarnekZovNfseCon"));
    const auto falha = [&](const QString& status, const QString& descricao) {
        Status = status;
        Descricao = descricao;
        throw rtl::Exception(descricao);
    };
    QDir().mkpath(pasta);
    Anota(pasta, {{"CodMunicipio", CodMunicipio},
                  {"ModeloLayout", ModeloLayout},
                  {"EmpresaServico", EmpresaServico},
                  {"Certificado", Certificado},
                  {"Cnpj", Cnpj},
                  {"InscMunicipal", InscMunicipal},
                  {"ChaveNfse", ChaveNfse},
                  {"Serie", Serie},
                  {"Aedf", Aedf},
                  {"Usuario", Usuario},
                  {"Senha", QStringLiteral("<omitida>")},
                  {"Motivo", Motivo},
                  {"CodigoMotivo", CodigoMotivo},
                  {"MotivoCancelamento", MotivoCancelamento},
                  {"Justificativa", Justificativa},
                  {"Protocolo", Protocolo},
                  {"UrlCancelamento", UrlCancelamento},
                  {"UrlSaida", UrlSaida},
                  {"DataEmissao", QString::number(DataEmissao, 'g', 15)},
                  {"Retorno", Retorno},
                  {"Status", Status},
                  {"Descricao", Descricao},
                  {"Complemento", Complemento}});
    json resposta;
    try {
        resposta = Resposta(pasta, ChaveNfse.Texto());
    } catch (const rtl::Exception& e) {
        falha(QStringLiteral("9002"), e.Message);
    }
    Retorno.clear();
    Complemento.clear();
    Status = Campo(resposta, "status", "100");
    Descricao = Campo(resposta, "descricao", "NFS-e cancelada.");
    if (resposta.contains("raise")) throw rtl::Exception(Campo(resposta, "raise", ""));
    const auto resultado = resposta.find("resultado");
    return resultado == resposta.end() || !resultado->is_boolean() || resultado->get<bool>();
}

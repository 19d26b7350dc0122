// The general-functions module library: life cycle, the program's version report, SMS sending and the
// hand-over of vehicle evaluations. The SMS provider and the evaluation platform are remote services: here
// each message is appended as one JSON line to an outbox file ("sms_saida.txt", "vmotors_saida.txt") in the
// folder named by ZQFUNCOESGERAIS01_SAIDA (the program's folder when unset), and every call is journaled.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <type_traits>

#include "data/functions/zq_funcoes_gerais01_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/os/append_file.h"
#include "platform/data/values.h"

using namespace zqstandin;

namespace {

Modulo& modulo() {
    static Modulo& m = *new Modulo(QStringLiteral("FuncoesGerais01")); // never destroyed
    return m;
}

const QString kVersao = QStringLiteral("3.03.0001");
// The stand-in's sending frequency, in minutes.
constexpr int kFrequenciaSMS = 60;
const QString kEnviado = QStringLiteral("ENVIADO");

QString PastaSaida() {
    const QString pasta = qEnvironmentVariable("ZQFUNCOESGERAIS01_SAIDA");
    if (!pasta.isEmpty()) return pasta;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// Appends one record to an outbox file; a record that does not reach the file whole raises, and one cut short
// (a full disk) is taken out again, or the file it made removed, so nothing half-sent stays. Only a regular
// file is written: a link, a folder, a pipe or a device at the name is refused, never written through.
void Envia(const char* arquivo, const TJSONValue& registro) {
    const QString caminho = QDir(PastaSaida()).filePath(QLatin1String(arquivo));
    const std::string linha = registro.dump() + "\n";
    QString motivo;
    if (!os::AppendToFile(caminho, QByteArray(linha.data(), qsizetype(linha.size())), &motivo))
        throw rtl::Exception(QStringLiteral("ZqFuncoesGerais01: não foi possível gravar %1: %2").arg(caminho, motivo));
}

void Avisa(TDBXCallback* mensagem, const QString& tipo, const QString& texto) {
    if (mensagem) mensagem->Execute(JSONString(tipo + QStringLiteral("#$#") + texto));
}

std::string Texto(const QString& s) {
    return s.toStdString();
}

// Sends the SMS of a contact row or a follow-up row: its SMS text (the row's description when it has none yet)
// and the mobile number in its three parts. The row is marked as sent with the text that went; without a row,
// a text or a complete number nothing is sent and the answer is empty.
QString EnviaDaLinha(const Sessao& s, const QString& tabela, const QString& descricao, Valores chave, int empresa,
                     int revenda, int contato, int providencia, const QString& provedor, TDBXCallback* mensagem) {
    QString condicao;
    for (const auto& c : chave)
        condicao += (condicao.isEmpty() ? QString() : QStringLiteral(" and ")) + QLatin1String(c.first) +
                    QStringLiteral(" = :") + QLatin1String(c.first);
    const QVariantHash linha = Linha(
        s.conexao,
        QStringLiteral("select SMS, %3 DESCRICAO, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS from %1 where %2")
            .arg(tabela, condicao, descricao),
        chave);
    const QString identificacao = providencia > 0
                                      ? QStringLiteral("contato %1, providência %2").arg(contato).arg(providencia)
                                      : QStringLiteral("contato %1").arg(contato);
    if (linha.isEmpty()) {
        Avisa(mensagem, QStringLiteral("mtError"),
              QStringLiteral("SMS não enviado: %1 não encontrado.").arg(identificacao));
        return {};
    }
    const qint64 pais = dal::ValueToInt64(linha.value(QStringLiteral("PAIS_CELULAR_SMS")));
    const qint64 ddd = dal::ValueToInt64(linha.value(QStringLiteral("DDD_CELULAR_SMS")));
    const qint64 numero = dal::ValueToInt64(linha.value(QStringLiteral("CELULAR_SMS")));
    QString texto = dal::ValueToText(linha.value(QStringLiteral("SMS")));
    if (texto.trimmed().isEmpty()) texto = dal::ValueToText(linha.value(QStringLiteral("DESCRICAO")));
    if (pais <= 0 || ddd <= 0 || numero <= 0 || texto.trimmed().isEmpty()) {
        Avisa(mensagem, QStringLiteral("mtWarning"),
              QStringLiteral("SMS não enviado: %1 sem texto ou sem celular completo.").arg(identificacao));
        return {};
    }
    TJSONValue registro;
    registro["empresa"] = empresa;
    registro["revenda"] = revenda;
    registro["contato"] = contato;
    registro["providencia"] = providencia;
    registro["provedor"] = Texto(provedor);
    registro["destino"] = Texto(QStringLiteral("%1%2%3").arg(pais).arg(ddd).arg(numero));
    registro["mensagem"] = Texto(texto);
    Envia("sms_saida.txt", registro);
    dal::TParams parametros = NamedParams(chave);
    parametros.CreateParam(dal::ftUnknown, QStringLiteral("STATUS"))->SetValue(kEnviado);
    parametros.CreateParam(dal::ftUnknown, QStringLiteral("TEXTO"))->SetValue(texto);
    s.conexao->Execute(
        QStringLiteral("update %1 set STATUS_SMS = :STATUS, SMS = :TEXTO where %2").arg(tabela, condicao), parametros);
    return kEnviado;
}

} // namespace

ZQ_EXPORT bool DLL_InicializaFuncoesGerais01(const QString& versaoBD, int idSessao) {
    return modulo().Inicializa(versaoBD, idSessao);
}
ZQ_EXPORT void DLL_VersaoFuncoesGerais01(QString& versao) {
    versao = kVersao;
}
ZQ_EXPORT void DLL_AtualizaTAplicacaoFuncoesGerais01(TAplicacao* aplicacao, dal::TSQLConnection* conexao,
                                                     int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}
ZQ_EXPORT void DLL_FinalizaFuncoesGerais01(int idSessao) {
    modulo().Finaliza(idSessao);
}
// The calls received, in order ("Inicializa 0 3.03U01", "VerificaVersao 0", "VerificaVersao PELMAR 2024-05-01", ...).
ZQ_EXPORT void DLL_DiarioFuncoesGerais01(QStringList& linhas, bool limpa) {
    modulo().Diario(linhas, limpa);
}

ZQ_EXPORT void DLL_VerificaVersao(const QString& programa, const QString& versao, int idSessao) {
    modulo().Operacao("VerificaVersao", idSessao);
    modulo().Anota(QStringLiteral("VerificaVersao %1 %2").arg(programa, versao));
}

ZQ_EXPORT int DLL_BuscaFrequenciaSMS(int empresa, int revenda, int idSessao) {
    modulo().Operacao("BuscaFrequenciaSMS", idSessao);
    return kFrequenciaSMS;
}

ZQ_EXPORT QString DLL_EnviaSMS(int empresa, int revenda, int contato, const QString& provedor, TDBXCallback* mensagem,
                               int idSessao) {
    const Sessao& s = modulo().Operacao("EnviaSMS", idSessao);
    return EnviaDaLinha(s, QStringLiteral("CAC_CONTATO"), QStringLiteral("DES_CONTATO"),
                        {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", contato}}, empresa, revenda, contato,
                        0, provedor, mensagem);
}

ZQ_EXPORT QString DLL_EnviaSMSProvidencia(int empresa, int revenda, int contato, int providencia,
                                          const QString& provedor, TDBXCallback* mensagem, int idSessao) {
    const Sessao& s = modulo().Operacao("EnviaSMSProvidencia", idSessao);
    return EnviaDaLinha(
        s, QStringLiteral("CAC_PROVIDENCIA"), QStringLiteral("DES_PROVIDENCIA"),
        {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", contato}, {"PROVIDENCIA", providencia}}, empresa,
        revenda, contato, providencia, provedor, mensagem);
}

ZQ_EXPORT void DLL_AtualizaVMotors(int avaliacao, int idVMotors, const QString& json, int idSessao) {
    modulo().Operacao("AtualizaVMotors", idSessao);
    TJSONValue registro;
    registro["avaliacao"] = avaliacao;
    registro["id"] = idVMotors;
    registro["json"] = Texto(json);
    Envia("vmotors_saida.txt", registro);
}

#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqfuncoesgerais01::type>, #name)
#define ZQ_CHECK_MOD(name, type) static_assert(std::is_same_v<decltype(name), zqmodulo::type>, #name)
ZQ_CHECK_MOD(DLL_InicializaFuncoesGerais01, InicializaFn);
ZQ_CHECK_MOD(DLL_VersaoFuncoesGerais01, VersaoFn);
ZQ_CHECK_MOD(DLL_AtualizaTAplicacaoFuncoesGerais01, AtualizaTAplicacaoFn);
ZQ_CHECK_MOD(DLL_FinalizaFuncoesGerais01, FinalizaFn);
ZQ_CHECK(DLL_VerificaVersao, VerificaVersaoFn);
ZQ_CHECK(DLL_BuscaFrequenciaSMS, BuscaFrequenciaSMSFn);
ZQ_CHECK(DLL_EnviaSMS, EnviaSMSFn);
ZQ_CHECK(DLL_EnviaSMSProvidencia, EnviaSMSProvidenciaFn);
ZQ_CHECK(DLL_AtualizaVMotors, AtualizaVMotorsFn);

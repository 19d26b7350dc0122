/*
 * Holds what the bridge tests share: external tools (openssl, xmlsec1) run with a time limit, and
 * a self-signed certificate made once per program. It also has file, gzip and golden-text helpers.
 * The SimuladorTest fixture points the module at fresh temporary folders in SetUp. It reads back
 * the simulator's state, script and journal files from its folder, and TearDown clears the program
 * folder again.
 */
#include "bridge_test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <zlib.h>

#include "nfe/bridge/nfe_con_module.h"
#include "tests/support/test_database.h"

namespace bridgetest {

namespace {

QString Executa(const QString& programa, const QStringList& argumentos, int* saida = nullptr) {
    QProcess processo;
    // Merged channels put the tool's error output in the returned text, which callers print on
    // failure.
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    // Waits up to 120 seconds; on timeout *saida keeps the caller's value, so callers that start
    // it at -1 see the timeout as a failure.
    if (!processo.waitForFinished(120000)) return programa + QStringLiteral(" did not finish");
    if (saida) *saida = processo.exitCode();
    return QString::fromLocal8Bit(processo.readAll());
}

} // namespace

const Certificado& CertificadoTeste() {
    // Static, so the folder and the files in it live until the program ends while every test uses
    // them.
    static QTemporaryDir pasta;
    static const Certificado certificado = [] {
        const Certificado c{pasta.filePath("empresa.pfx"), QStringLiteral("segredo-do-teste-7319"),
                            pasta.filePath("empresa.pem")};
        const QString chave = pasta.filePath("empresa.key");
        int codigo = -1;
        // Serial 4660 and the CNPJ after the colon match the serial and Cnpj that Preenche sets.
        const QString req = Executa("openssl",
                                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", c.pem,
                                     "-days", "30", "-set_serial", "4660", "-subj",
                                     "/C=BR/O=EMPRESA FICTICIA LTDA/CN=EMPRESA FICTICIA LTDA:98765432000198"},
                                    &codigo);
        // ADD_FAILURE does not stop the lambda, so a failed openssl run is reported while the
        // paths are still returned.
        if (codigo != 0) ADD_FAILURE() << req.toStdString();
        const QString p12 =
            Executa("openssl",
                    {"pkcs12", "-export", "-in", c.pem, "-inkey", chave, "-out", c.pfx, "-passout", "pass:" + c.senha},
                    &codigo);
        if (codigo != 0) ADD_FAILURE() << p12.toStdString();
        return c;
    }();
    return certificado;
}

QString LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray Gzip(const QByteArray& dados) {
    z_stream fluxo{};
    // 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of a zlib wrapper.
    deflateInit2(&fluxo, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The output is sized by deflateBound plus a margin, so one deflate call with Z_FINISH writes
    // everything; it is then cut to total_out.
    QByteArray saida(static_cast<qsizetype>(deflateBound(&fluxo, static_cast<uLong>(dados.size()))) + 32, '\0');
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    fluxo.avail_in = static_cast<uInt>(dados.size());
    fluxo.next_out = reinterpret_cast<Bytef*>(saida.data());
    fluxo.avail_out = static_cast<uInt>(saida.size());
    deflate(&fluxo, Z_FINISH);
    saida.truncate(static_cast<qsizetype>(fluxo.total_out));
    deflateEnd(&fluxo);
    return saida;
}

void GravaArquivo(const QString& caminho, const QByteArray& conteudo) {
    // Missing parent folders are created, so goldens and simulator files can go into new
    // subfolders.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(conteudo);
}

QString Fonte(const QString& caminho) {
    return QStringLiteral(TEST_SOURCE_DIR "/") + caminho;
}

QString FixtureXml(const QString& nome) {
    return LeArquivo(QStringLiteral(NFE_XML_FIXTURES "/") + nome);
}

QString NfeSemAssinatura() {
    QString xml = FixtureXml(QStringLiteral("310_nfe_55.xml"));
    // Without DotMatchesEverything, '.' does not cross line breaks, so this removes from the first
    // '<Signature ' to the last '</Signature>' on the same line.
    xml.remove(QRegularExpression(QStringLiteral("<Signature .*</Signature>")));
    return xml;
}

void ComparaGolden(const QString& nome, const QString& texto) {
    const QString arquivo = Fonte(QStringLiteral("golden/") + nome);
    // With the variable set, the file is rewritten and nothing is compared, so the test passes.
    if (qEnvironmentVariableIsSet("NFE_UPDATE_GOLDEN")) {
        GravaArquivo(arquivo, texto.toUtf8());
        return;
    }
    // A missing golden reads as empty, so the comparison fails and prints the whole text.
    EXPECT_EQ(texto, LeArquivo(arquivo)) << nome.toStdString();
}

QString ErrosDeAssinatura(const QString& arquivo, const QString& elemento, const QString& certificadoPem) {
    int codigo = -1;
    const QStringList confianca =
        certificadoPem.isEmpty() ? QStringList{"--insecure"} : QStringList{"--trusted-pem", certificadoPem};
    const QString saida =
        Executa("xmlsec1",
                QStringList{"--verify"} + confianca +
                    QStringList{"--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:" + elemento, arquivo},
                &codigo);
    // Exit code 0 means the signature verified; a timeout leaves codigo at -1 and returns the
    // timeout message.
    return codigo == 0 ? QString() : saida;
}

void SimuladorTest::SetUp() {
    ASSERT_TRUE(sim_.isValid() && prog_.isValid());
    qputenv("TARNEKZOVNFECON_DIR", sim_.path().toLocal8Bit());
    // The module is loaded from the build's binary folder, while program files go to this test's
    // temporary folder.
    nfecon::DefinePastaModulo(testsupport::binDir());
    nfecon::DefinePastaPrograma(prog_.path());
}

void SimuladorTest::TearDown() {
    qunsetenv("TARNEKZOVNFECON_DIR");
    // The program folder is reset to empty; the module folder stays as it was set.
    nfecon::DefinePastaPrograma(QString());
}

void SimuladorTest::Sefaz(const json& estado) const {
    GravaArquivo(Simulador("sefaz.json"), QByteArray::fromStdString(estado.dump()));
}

json SimuladorTest::Sefaz() const {
    const QString texto = LeArquivo(Simulador("sefaz.json"));
    // A missing or empty file reads as an empty object; malformed text makes json::parse throw.
    return texto.isEmpty() ? json::object() : json::parse(texto.toStdString());
}

void SimuladorTest::Roteiro(const json& roteiro) const {
    GravaArquivo(Simulador("roteiro.json"), QByteArray::fromStdString(roteiro.dump()));
}

QStringList SimuladorTest::Diario() const {
    // Empty lines are dropped, so an absent journal gives an empty list.
    return LeArquivo(Simulador("journal.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace bridgetest

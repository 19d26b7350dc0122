/*
 * Tests certificate listing, lookup and selection against a store that openssl builds once in a
 * temporary folder. SetUp points the store variable at that folder before each test, and TearDown
 * clears it. The selection dialog runs modally, so a timer catches it once it becomes the active
 * modal widget and drives its widgets. Password-protected files go through GetCertificadoWs, and
 * file permissions are checked through the log warning. The last test covers the general settings'
 * save folder and Save.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <tuple>

#include "nfe/bridge/configuracoes.h"
#include "nfe/bridge/selecao_certificado.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/qt_print.h"

namespace {

// GetCertificado and GetCertificadoWs raise this text when no store certificate has the serial.
// The tests compare it whole, so it must match the raised text character for character.
const QString kNaoEncontrado =
    QStringLiteral("Certificado Digital não encontrado!\r  Verique se o número de série foi informado corretamente.");

// Waits up to 60 seconds for openssl. A timeout or a non-zero exit fails the running test with
// openssl's standard error. An ASSERT inside a void helper only leaves the helper, so the caller
// carries on after a failure.
void Openssl(const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Replaces the file's contents with conteudo. If the open fails, the test fails and nothing is
// written. The file closes when f leaves scope.
void Grava(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// A store made with the openssl command once for the program: fictitious companies, chosen serials. In name
// order: two PKCS#12 files without a password, a PEM and a DER certificate; besides them a PKCS#12 that needs
// a password, a file that is no certificate and a text file, which the store leaves out. A PKCS#12 file with a
// password lies outside the store.
struct Repositorio {
    // Deleting the object removes every generated file. Store() holds it in a static, so that
    // happens at program exit.
    QTemporaryDir dir;
    QString pasta = dir.filePath("certificados");
    QString comSenha = dir.filePath("externo.pfx");
    QString senha = QStringLiteral("senha-do-teste-4821");

    Repositorio() {
        QDir().mkpath(pasta);
        const QString chave = dir.filePath("chave.pem");
        // One 2048-bit RSA key signs every certificate, so every PKCS#12 file here carries the
        // same private key.
        Openssl({"genrsa", "-out", chave, "2048"});
        // Each certificate is self-signed and valid for 30 days, with nome as both O and CN. The
        // tests rely on this when they expect issuer equal to subject and 29 or 30 days of
        // validity.
        auto certificado = [&](const QString& serial, const QString& nome, const QString& saida, const char* formato) {
            Openssl({"req", "-new", "-x509", "-key", chave, "-days", "30", "-set_serial", serial, "-subj",
                     "/C=BR/O=" + nome + "/CN=" + nome, "-outform", formato, "-out", saida});
        };
        // Writes a PEM named after the serial, then bundles it with the key. The no-password files
        // are exported with an empty senhaP12.
        auto pkcs12 = [&](const QString& serial, const QString& nome, const QString& saida, const QString& senhaP12) {
            const QString pem = dir.filePath(serial + ".pem");
            certificado(serial, nome, pem, "PEM");
            Openssl({"pkcs12", "-export", "-in", pem, "-inkey", chave, "-out", saida, "-passout", "pass:" + senhaP12});
        };
        // The letter prefixes fix the name order of the listing. Serials are given with 0x, and
        // the store reports only the hex digits, so 0x0A1B2C is listed as "0A1B2C".
        pkcs12("0x0A1B2C", "EMPRESA UM LTDA:11222333000181", pasta + "/a-empresa.pfx", {});
        pkcs12("0xABCDEF01", "EMPRESA DOIS LTDA:44555666000172", pasta + "/b-empresa.p12", {});
        certificado("0x1234", "EMPRESA TRES LTDA:77888999000163", pasta + "/c-empresa.pem", "PEM");
        certificado("0x5678", "EMPRESA QUATRO LTDA:12345678000195", pasta + "/d-empresa.cer", "DER");
        pkcs12("0x9999", "EMPRESA CINCO LTDA:98765432000198", pasta + "/e-com-senha.pfx", senha);
        Grava(pasta + "/f-lixo.pfx", "isto não é um certificado");
        Grava(pasta + "/g-notas.txt", "nada");
        pkcs12("0x7777", "EMPRESA EXTERNA LTDA:11111111000191", comSenha, senha);
    }
};

// Builds the store on the first call only, so openssl runs once per program and all tests share
// the files. A failure while building is reported in whichever test called first.
Repositorio& Store() {
    static Repositorio r;
    return r;
}

class CertificadosTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("PELMAR_CERT_STORE", QFile::encodeName(Store().pasta)); }
    void TearDown() override { qunsetenv("PELMAR_CERT_STORE"); }

    // Runs the selection while `acao` handles the dialog once it shows.
    void Seleciona(nfe::TCertificadosConf& conf, std::function<void(nfe::TfrmSelecionaCertificado*)> acao) {
        // SelecionarCertificado runs the modal dialog's own event loop, and the 5 ms timer keeps
        // firing inside it. The first tick that finds the dialog as the active modal widget calls
        // acao, and visto turns every later tick into a no-op. acao must close the dialog, or
        // SelecionarCertificado never returns. If no dialog shows, acao never runs and the EXPECT
        // below fails.
        bool visto = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<nfe::TfrmSelecionaCertificado*>(QApplication::activeModalWidget());
            if (!d || visto) return;
            visto = true;
            acao(d);
        });
        timer.start();
        conf.SelecionarCertificado();
        EXPECT_TRUE(visto);
    }
};

// The password-protected file, the non-certificate and the text file are left out, so four
// certificates remain, in file-name order.
TEST_F(CertificadosTest, TheStoreListsReadableCertificatesInNameOrder) {
    QStringList seriais;
    for (const nfe::TCertificado& c : nfe::CertificadosDoRepositorio())
        seriais << c.SerialNumber();
    EXPECT_EQ(seriais, QStringList({"0A1B2C", "ABCDEF01", "1234", "5678"}));

    const std::vector<nfe::TCertificado> lista = nfe::CertificadosDoRepositorio();
    EXPECT_EQ(lista[0].SubjectName(), "C=BR, O=EMPRESA UM LTDA:11222333000181, CN=EMPRESA UM LTDA:11222333000181");
    EXPECT_EQ(lista[0].IssuerName(), lista[0].SubjectName());
    EXPECT_EQ(lista[0].SubjectCommonName(), "EMPRESA UM LTDA:11222333000181");
    // A PKCS#12 entry has a private key; the PEM entry at index 2 has none.
    EXPECT_TRUE(lista[0].HasPrivateKey());
    EXPECT_FALSE(lista[2].HasPrivateKey());
    // The certificate was made at most seconds before this line and is valid for 30 days.
    // Depending on how daysTo counts the part-day, it gives 29 or 30.
    const qint64 dias = QDateTime::currentDateTimeUtc().daysTo(lista[3].ValidToDate());
    EXPECT_TRUE(dias >= 29 && dias <= 30) << dias;
}

TEST_F(CertificadosTest, TheDialogKeepsTheChosenSerialAndCancelChangesNothing) {
    nfe::TConfiguracoes conf;
    // A value chosen with OK replaces this; Cancel and an empty choice leave it.
    conf.Certificados().NumeroSerie = QStringLiteral("ANTERIOR");
    Seleciona(conf.Certificados(), [](nfe::TfrmSelecionaCertificado* d) {
        EXPECT_EQ(d->windowTitle(), "Certificado(s) Digital(is) disponível(is)");
        EXPECT_EQ(d->findChild<QLabel*>("lblMensagem")->text(),
                  "Selecione o Certificado Digital para uso no aplicativo");
        auto* lista = d->findChild<QTreeWidget*>("lvCertificados");
        ASSERT_EQ(lista->topLevelItemCount(), 4);
        EXPECT_EQ(lista->selectionMode(), QAbstractItemView::SingleSelection);
        // Row 1 is b-empresa. Both name columns show the CN because subject and issuer match.
        // Column 2 is the validity end in local time as dd/MM/yyyy, and column 3 is the serial.
        const QTreeWidgetItem* segunda = lista->topLevelItem(1);
        EXPECT_EQ(segunda->text(0), "EMPRESA DOIS LTDA:44555666000172");
        EXPECT_EQ(segunda->text(1), "EMPRESA DOIS LTDA:44555666000172");
        EXPECT_EQ(segunda->text(2),
                  nfe::CertificadosDoRepositorio()[1].ValidToDate().toLocalTime().toString("dd/MM/yyyy"));
        EXPECT_EQ(segunda->text(3), "ABCDEF01");
        const QRect linha = lista->visualItemRect(segunda);
        // A real click at the row's centre selects it the way a user would, so OK stores that
        // row's serial.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linha.center());
        QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(conf.Certificados().NumeroSerie, "ABCDEF01");

    Seleciona(conf.Certificados(), [](nfe::TfrmSelecionaCertificado* d) {
        auto* lista = d->findChild<QTreeWidget*>("lvCertificados");
        // Selecting row 0 before Cancel shows that a selection is discarded on Cancel.
        lista->setCurrentItem(lista->topLevelItem(0));
        QTest::mouseClick(d->findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
    });
    EXPECT_EQ(conf.Certificados().NumeroSerie, "ABCDEF01");

    // OK with no line chosen, and an empty store: nothing changes.
    Seleciona(conf.Certificados(), [](nfe::TfrmSelecionaCertificado* d) {
        d->findChild<QTreeWidget*>("lvCertificados")->clearSelection();
        QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    QTemporaryDir vazio;
    // An empty existing folder still opens the dialog, with no rows. This variable stays set for
    // the missing-folder case below and is cleared in TearDown.
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(vazio.path()));
    Seleciona(conf.Certificados(), [](nfe::TfrmSelecionaCertificado* d) {
        EXPECT_EQ(d->findChild<QTreeWidget*>("lvCertificados")->topLevelItemCount(), 0);
        QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(conf.Certificados().NumeroSerie, "ABCDEF01");

    // A store folder that does not exist is named, and no dialog shows.
    const QString sumida = vazio.filePath("nao-existe");
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(sumida));
    // Here the folder is missing, so the error is raised before any dialog opens. That is why no
    // timer is needed.
    try {
        conf.Certificados().SelecionarCertificado();
        ADD_FAILURE() << "nothing raised";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Repositório de certificados não encontrado: " + sumida);
    }
    EXPECT_EQ(conf.Certificados().NumeroSerie, "ABCDEF01");
}

// Case matters: "abcdef01" is not found. "9999" belongs to the password-protected file the store
// leaves out. An unknown or empty serial is not found either.
TEST_F(CertificadosTest, GetCertificadoComparesSerialsExactly) {
    nfe::TCertificadosConf conf;
    conf.NumeroSerie = QStringLiteral("ABCDEF01");
    const nfe::TCertificado c = conf.GetCertificado();
    EXPECT_EQ(c.SerialNumber(), "ABCDEF01");
    // Arquivo gives the path of the file the certificate was read from.
    EXPECT_EQ(c.Arquivo(), Store().pasta + "/b-empresa.p12");
    EXPECT_TRUE(c.HasPrivateKey());
    conf.NumeroSerie = QStringLiteral("5678");
    EXPECT_EQ(conf.GetCertificado().Arquivo(), Store().pasta + "/d-empresa.cer");

    for (const char* serial : {"abcdef01", "9999", "DESCONHECIDO", ""}) {
        conf.NumeroSerie = QString::fromLatin1(serial);
        try {
            conf.GetCertificado();
            ADD_FAILURE() << serial;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, kNaoEncontrado) << serial;
        }
    }
}

TEST_F(CertificadosTest, GetCertificadoWsLoadsTheFileOnlyWithItsPassword) {
    nfe::TCertificadosConf conf;
    conf.Path = Store().comSenha;
    conf.Password = Store().senha;
    // With Path and Password both set, the file is loaded directly, even though it lies outside
    // the store.
    const nfe::TCertificado c = conf.GetCertificadoWs();
    EXPECT_EQ(c.SerialNumber(), "7777");
    EXPECT_TRUE(c.HasPrivateKey());

    // A wrong password fails with openssl's "mac verify failure" text, and the message must never
    // contain the password itself.
    conf.Password = QStringLiteral("senha-errada-5512");
    try {
        conf.GetCertificadoWs();
        ADD_FAILURE() << "a wrong password loaded";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("mac verify failure")) << e.Message.toStdString();
        EXPECT_FALSE(e.Message.contains("senha-errada-5512"));
    }
    // A file that is not a certificate also raises, even with a password given.
    conf.Path = Store().pasta + "/f-lixo.pfx";
    EXPECT_THROW(conf.GetCertificadoWs(), rtl::Exception);

    // A file without a password: the store is searched by serial instead.
    conf.Path = Store().comSenha;
    // With an empty Password, Path is not used. "7777" exists only in the outside file, so the
    // store search fails.
    conf.Password.clear();
    conf.NumeroSerie = QStringLiteral("0A1B2C");
    EXPECT_EQ(conf.GetCertificadoWs().Arquivo(), Store().pasta + "/a-empresa.pfx");
    conf.NumeroSerie = QStringLiteral("7777");
    try {
        conf.GetCertificadoWs();
        ADD_FAILURE() << "the file was loaded";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, kNaoEncontrado);
    }
}

// A PKCS#12 file with a private key that the group or others may read is used, with one warning line in
// "logeis.txt" naming it and its mode, once per run; one only its owner reads, or a certificate without a key,
// gives none.
TEST_F(CertificadosTest, APrivateKeyFileOthersMayReadIsUsedWithAWarning) {
    // Builds a private store of three copies with chosen modes: the PKCS#12 a-aberto at 0644, the
    // PKCS#12 b-fechado at 0600, and the PEM c-publico at 0644.
    QTemporaryDir dir;
    const QString pasta = dir.filePath("certificados"), aberto = pasta + "/a-aberto.pfx",
                  fechado = pasta + "/b-fechado.pfx", certificado = pasta + "/c-publico.pem";
    QDir().mkpath(pasta);
    const QFile::Permissions dono = QFile::ReadOwner | QFile::WriteOwner;
    for (const auto& [arquivo, origem, direitos] :
         {std::tuple{aberto, Store().pasta + "/a-empresa.pfx", dono | QFile::ReadGroup | QFile::ReadOther},
          std::tuple{fechado, Store().pasta + "/b-empresa.p12", dono},
          std::tuple{certificado, Store().pasta + "/c-empresa.pem", dono | QFile::ReadGroup | QFile::ReadOther}}) {
        ASSERT_TRUE(QFile::copy(origem, arquivo));
        ASSERT_TRUE(QFile::setPermissions(arquivo, direitos));
    }
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(pasta));
    // The log is written relative to the current folder, so the test moves into dir. It moves back
    // before any assertion, so a failed check cannot leave the working folder changed.
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const size_t lidos = nfe::CertificadosDoRepositorio().size();
    // A second listing in the same run must add no second warning line.
    nfe::CertificadosDoRepositorio();
    QDir::setCurrent(anterior);

    // All three files are read; the 0644 PKCS#12 is used despite the warning.
    EXPECT_EQ(lidos, 3u);
    QFile log(dir.filePath("logeis.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Blank lines are skipped, so a trailing newline does not count as a line.
    const QStringList linhas = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas[0].contains("Aviso: o arquivo [" + aberto + "] pode ser lido por outros usuários (permissões 0644)"))
        << linhas[0].toStdString();
}

TEST(GeralConf, PathSalvarAndSave) {
    nfe::TConfiguracoes conf;
    EXPECT_FALSE(conf.Geral().Salvar);
    EXPECT_EQ(conf.WebServices().UFCodigo, 0);
    EXPECT_FALSE(conf.Email().EnviaEmail);
    // With PathSalvar never set, Save returns false and writes nothing.
    EXPECT_FALSE(conf.Geral().Save("a.xml", "<a/>")); // a blank folder is not the program's for Save
    // A path of blanks falls back to the program folder with a trailing slash.
    conf.Geral().set_PathSalvar("   ");
    EXPECT_EQ(conf.Geral().PathSalvar(), os::ProgramFolder() + "/");

    QTemporaryDir dir;
    // Save creates the missing nested folders um/dois/tres.
    conf.Geral().set_PathSalvar(dir.filePath("um/dois/tres"));
    EXPECT_TRUE(conf.Geral().Save("nota.xml", "<?xml version=\"1.0\"?>\r\n<nota>ação</nota>"));
    QFile salvo(dir.filePath("um/dois/tres/nota.xml"));
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    // The CRLF becomes LF, a final newline is added, and the text is stored as UTF-8.
    EXPECT_EQ(QString::fromUtf8(salvo.readAll()), "<?xml version=\"1.0\"?>\n<nota>ação</nota>\n");

    Grava(dir.filePath("arquivo"), "x");
    // A plain file stands where a parent folder should be, so the folder cannot be created and
    // Save fails.
    conf.Geral().set_PathSalvar(dir.filePath("arquivo/pasta"));
    EXPECT_FALSE(conf.Geral().Save("nota.xml", "<nota/>"));
    conf.Geral().set_PathSalvar(dir.filePath("um"));
    EXPECT_FALSE(conf.Geral().Save("dois", "<nota/>")); // a folder stands where the file goes
}

} // namespace

// Automatic e-mails received by real SMTP servers on loopback: the scheduled report, the NFS-e notice, the
// rental receipt, the payment notice and the receivable titles, each with its headers, body and attachment;
// the provider mode over STARTTLS and the SSL flag over implicit TLS; refused and silent servers with the
// failure notice; the titles marked all or nothing, only after an accepted message.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <map>

#include "platform/data/client_dataset.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"
#include "tests/support/smtp_server.h"
#include "utilities/zubo_utils.h"

using testsupport::SmtpServer;

namespace {

// Keys for the four loopback servers the suite starts: plain, STARTTLS with authentication
// required, implicit TLS, and one started with the silent option so it accepts connections but
// never answers.
enum class Servidor { Claro, StartTls, Implicito, Silencioso };

const QString kRefusado = SmtpServer::RefusedRecipient();

// Shared fixture: the servers live for the whole suite, so each test counts only what arrived
// after its own Marca call, and every test starts from the same seeded company, users and account
// rows.
class Emails : public FuncoesFixture {
protected:
    // Runs once per suite, and TitulosReceber inherits it, so that suite gets its own fresh set of
    // servers; messages therefore pile up across the tests of one suite.
    static void SetUpTestSuite() {
        servidores_ = new std::map<Servidor, std::unique_ptr<SmtpServer>>;
        auto inicia = [](Servidor s, SmtpServer::Options o) { (*servidores_)[s] = std::make_unique<SmtpServer>(o); };
        inicia(Servidor::Claro, {});
        inicia(Servidor::StartTls, {.tls = SmtpServer::Tls::StartTls, .authRequired = true});
        inicia(Servidor::Implicito, {.tls = SmtpServer::Tls::Implicit});
        inicia(Servidor::Silencioso, {.silent = true});
        // Exported before any test runs and never unset, so every TLS account in the suite sees
        // the test servers' CA file.
        qputenv("PELMAR_SMTP_CA_FILE", SmtpServer::CaFile().toLocal8Bit());
    }
    // Deleting the map destroys each owned SmtpServer; the pointer is cleared so the next suite's
    // SetUpTestSuite starts from an empty slot.
    static void TearDownTestSuite() {
        delete servidores_;
        servidores_ = nullptr;
    }
    // map::at throws std::out_of_range for a key that was never started, rather than inserting a
    // null server.
    static SmtpServer& Srv(Servidor s) { return *servidores_->at(s); }

    void SetUp() override {
        // A fatal ASSERT here returns from SetUp at once, so no database work is done when a
        // server failed to start.
        for (const auto& [tipo, s] : *servidores_)
            ASSERT_TRUE(s->Running()) << s->Error().toStdString();
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The key file lives in the per-test folder and is created before Conta runs, because
        // Conta stores the password through Cript.
        const QString chave = QDir(pasta.path()).filePath(QStringLiteral("pelmar.key"));
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);
        // Menu 4100 and process 2 match the GER_AGENDAMENTO row seeded below, whose CORPO_MENSAGEM
        // becomes the scheduled report's body.
        aplicacao->SetMenuLoginAutomatico("4100");
        aplicacao->SetProcessoLoginAutomatico("2");
        // Two addresses separated by "; " arrive as two To recipients in the scheduled report
        // test.
        aplicacao->SetAgendDest("gerente@revenda.com.br; diretor@revenda.com.br");
        // User 7's address becomes the receivable titles' reply-to; user 9 is the return user, so
        // failure notices read "0>9". READTIMEOUT 0 is what the ten-second test relies on, and the
        // NFE template turns <@#> into a line break, e.g. "Nota 321 de 10/12/2026\nCliente Maria
        // Silva .\n".
        Executa({"insert into GER_USUARIO (USUARIO, NOME, LOGIN, EMAIL) values (7, 'Cobrança', 'COBRA', "
                 "'cobranca@revenda.com.br')",
                 "insert into GER_USUARIO (USUARIO, NOME, LOGIN) values (9, 'Suporte', 'SUP')",
                 "insert into GER_AGENDAMENTO (MENU, CONTADOR, CORPO_MENSAGEM) values (4100, 2, 'Relatório do dia')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, EMAIL_AGENDA, USUARIO_RETORNO, "
                 "READTIMEOUT, NFE_EMAIL_ENVIO, NFE_ASSUNTO_EMAIL, NFE_MENSAGEM_EMAIL) values (1, 1, 'Revenda Centro', "
                 "'agenda@revenda.com.br', 9, 0, 'nfe@revenda.com.br', 'Recibo de locação', 'Nota @numero_nota@ de "
                 "@DATA_EMISSAO@<@#>Cliente @nome_cliente@.')"});
        // Both the general account and the NFE_ account start on the plain server; a test that
        // needs another server calls Conta again itself.
        Conta(false, Servidor::Claro);
        Conta(true, Servidor::Claro);
    }
    void TearDown() override {
        FuncoesFixture::TearDown();
        qunsetenv("PELMAR_KEY_FILE");
    }

    // Points one account at a server: the provider mode for STARTTLS, the SSL flag for implicit TLS.
    void Conta(bool nfe, Servidor s) {
        const QString p = nfe ? "NFE_" : "";
        const bool startTls = s == Servidor::StartTls;
        // The chained arg calls fill placeholders lowest first: %1 and %2 take the column names,
        // .arg(port) takes %3, and the six-string call fills %4 to %9. For nfe with StartTls this
        // yields NFE_UTILIZA_SSL_EMAIL = 'N' and NFE_UTILIZA_OFFICE_365 = 'S'; user and encrypted
        // password go through QuotedStr so embedded quotes stay valid SQL.
        Executa({QStringLiteral("update GER_REVENDA set %1 = '127.0.0.1', %2 = %3, %4 = %5, %6 = %7, %8 = '%9', ")
                     .arg(nfe ? "NFE_SERVIDOR_EMAIL" : "HOST_EMAIL", nfe ? "NFE_PORTA_EMAIL" : "PORT_EMAIL")
                     .arg(Srv(s).Port())
                     .arg(p + "USUARIO_EMAIL", rtl::QuotedStr(SmtpServer::User()), p + "SENHA_EMAIL",
                          rtl::QuotedStr(Cript(SmtpServer::Password())), p + "UTILIZA_SSL_EMAIL",
                          s == Servidor::Implicito ? "S" : "N") +
                 QStringLiteral("%1 = '%2'").arg(p + "UTILIZA_OFFICE_365", startTls ? "S" : "N")});
    }
    // The messages a server received since the test began, read back by the mail parser.
    QList<QJsonObject> Recebidas(Servidor s) {
        QList<QJsonObject> r;
        const auto todas = Srv(s).Messages();
        // inicio_[s] inserts 0 when Marca was never called, so the list then holds every message
        // this suite's server received.
        for (qsizetype i = inicio_[s]; i < todas.size(); ++i)
            r << SmtpServer::Parse(todas[i].emlPath);
        return r;
    }
    // Same offset rule as Recebidas, but only counts, without parsing the .eml files.
    qsizetype Contagem(Servidor s) { return Srv(s).Messages().size() - inicio_[s]; }
    // Snapshot of every server's message count; call it just before the action under test so
    // earlier tests and earlier steps are excluded.
    void Marca() {
        for (const auto& [tipo, s] : *servidores_)
            inicio_[tipo] = s->Messages().size();
    }
    // Each entry is formatted "name <address>"; an address without a display name yields a leading
    // space, which is why many expected values start with " <".
    static QStringList Enderecos(const QJsonObject& m, const char* campo) {
        QStringList out;
        for (const QJsonValue& v : m[QLatin1String(campo)].toArray())
            out << v.toObject()["name"].toString() + " <" + v.toObject()["address"].toString() + ">";
        return out;
    }
    // Each notice reads "origin>destination subject | message", oldest first; an empty list means
    // no failure notice was written.
    QStringList Avisos() {
        QStringList out;
        std::unique_ptr<dal::TClientDataSet> ds;
        dal::TClientDataSet* cds = nullptr;
        conexao->RetornaDataset(cds, "select USUARIO_ORIGEM || '>' || USUARIO_DESTINO || ' ' || ASSUNTO || ' | ' || "
                                     "MENSAGEM from GER_MENSAGEM order by DTA_MENSAGEM", {}, {});
        // The dataset handed back through cds is owned here and freed when ds goes out of scope.
        ds.reset(cds);
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields()[0]->AsString();
        return out;
    }
    TdmFuncoesGeraisServer& Server() { return *Funcoes().dmFuncoesGeraisServer; }

    // Per-test offsets; the fixture object is rebuilt for each test, so this starts empty every
    // time.
    std::map<Servidor, qsizetype> inicio_;
    QList<int> pausas_;
    // Every pause routed through the sleeper during a test is appended to pausas_ in milliseconds;
    // the payment test checks that no pause was requested.
    os::ScopedSleeper sleeper_{[this](int ms) { pausas_ << ms; }};
    static inline std::map<Servidor, std::unique_ptr<SmtpServer>>* servidores_ = nullptr;
};

// Subject of the failure notice stored in GER_MENSAGEM for the return user.
const QString kAssuntoFalha = QStringLiteral("Erro ao enviar e-mail de geração autom.");

} // namespace

// One run with a real file and one with a blank name: the file name becomes the subject and
// attachment, while the blank name falls back to "E-mail Automático" with no attachment.
TEST_F(Emails, ScheduledReportWithAndWithoutItsFileName) {
    Marca();
    const QString anexo = pasta.path() + "/vendas_dia.pdf";
    {
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 relatorio");
    }
    Funcoes().EnviaEmails(anexo, "S");
    Funcoes().EnviaEmails("  ", "");
    const auto m = Recebidas(Servidor::Claro);
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(Enderecos(m[0], "from"), QStringList{"agenda@revenda.com.br <agenda@revenda.com.br>"});
    // The sender carries the agenda address as both name and address, while reply-to carries the
    // bare address.
    EXPECT_EQ(Enderecos(m[0], "reply_to"), QStringList{" <agenda@revenda.com.br>"});
    EXPECT_EQ(Enderecos(m[0], "to"),
              (QStringList{" <gerente@revenda.com.br>", " <diretor@revenda.com.br>"}));
    EXPECT_EQ(m[0]["subject"].toString(), "vendas_dia.pdf");
    EXPECT_EQ(m[0]["text"].toString().trimmed(), "Relatório do dia");
    const QJsonArray anexos = m[0]["attachments"].toArray();
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(anexos[0].toObject()["filename"].toString(), "vendas_dia.pdf");
    EXPECT_EQ(anexos[0].toObject()["size"].toInt(), 18);
    EXPECT_EQ(m[1]["subject"].toString(), "E-mail Automático");
    EXPECT_TRUE(m[1]["attachments"].toArray().isEmpty());
    EXPECT_TRUE(Avisos().isEmpty());

    // Marca is not called again, so the NFS-e message is the third one, index 2; each line given
    // ends with "\n" in the body.
    Funcoes().EnviaEmailsNFSe({"NFS-e 12 emitida", "Valor 100,00"});
    const auto n = Recebidas(Servidor::Claro);
    ASSERT_EQ(n.size(), 3);
    EXPECT_EQ(n[2]["subject"].toString(), "E-mail Automático");
    EXPECT_EQ(n[2]["text"].toString(), "NFS-e 12 emitida\nValor 100,00\n");
}

// Switches only the general account between servers; the STARTTLS server requires authentication,
// so its recorded AUTH login proves the credentials were sent after the upgrade.
TEST_F(Emails, ProviderModeOverStartTlsAndSslFlagOverImplicitTls) {
    Marca();
    Conta(false, Servidor::StartTls);
    Funcoes().EnviaEmails("", "");
    Conta(false, Servidor::Implicito);
    Funcoes().EnviaEmails("", "");
    // The snapshots are taken before the counts are checked, so last() refers to the message this
    // test produced.
    auto st = Srv(Servidor::StartTls).Messages();
    auto im = Srv(Servidor::Implicito).Messages();
    ASSERT_EQ(Contagem(Servidor::StartTls), 1);
    ASSERT_EQ(Contagem(Servidor::Implicito), 1);
    EXPECT_TRUE(st.last().tls);
    EXPECT_EQ(st.last().authLogin, SmtpServer::User());
    EXPECT_TRUE(im.last().tls);
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(Emails, GeneralAccountFailuresLeaveTheNoticeForTheReturnUser) {
    // Quotes are taken out of the notice's text.
    const QString anexo = pasta.path() + "/rel'atorio.pdf";
    // Each case breaks one thing after the loop has restored a working setup; nfseFalha tells
    // whether the same breakage also stops the NFS-e send.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString detalhe;
        bool nfseFalha = true; // the NFS-e notice has no attachment
    } casos[] = {
        {"refused recipient", [&] { aplicacao->SetAgendDest(kRefusado); },
         "O servidor de e-mail não aceitou a mensagem. O servidor de e-mail respondeu 550 5.1.1 Destinatario recusado"},
        {"silent server",
         [&] {
             Conta(false, Servidor::Silencioso);
             Executa({"update GER_REVENDA set READTIMEOUT = 1"});
         },
         "O servidor de e-mail não aceitou a mensagem. O servidor de e-mail não respondeu em 1 s."},
        {"server down", [&] { Executa({"update GER_REVENDA set PORT_EMAIL = 1"}); },
         "O servidor de e-mail não aceitou a mensagem. Não foi possível conectar ao servidor de e-mail 127.0.0.1 na "
         "porta 1."},
        {"no automatic login", [&] { aplicacao->SetMenuLoginAutomatico(""); }, "'' is not a valid integer value"},
        {"attachment missing", [&] { QFile::remove(anexo); },
         "Não foi possível ler o arquivo anexo \"" + anexo + "\".", false},
    };
    // Per case: clear notices, restore return user 9, plain account, one recipient and menu 4100,
    // and recreate an empty attachment, then apply the breakage and Marca.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from GER_MENSAGEM", "update GER_REVENDA set USUARIO_RETORNO = 9"});
        Conta(false, Servidor::Claro);
        aplicacao->SetAgendDest("gerente@revenda.com.br");
        aplicacao->SetMenuLoginAutomatico("4100");
        {
            // Opening with WriteOnly creates the file empty, so the "attachment missing" case has
            // something to remove.
            QFile f(anexo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        c.prepara();
        Marca();
        Funcoes().EnviaEmails(anexo, "");
        EXPECT_EQ(Contagem(Servidor::Claro), 0);
        // Both the file name and the detail lose their single quotes, e.g. "rel'atorio.pdf"
        // appears as "relatorio.pdf" in the notice.
        EXPECT_EQ(Avisos(), QStringList{"0>9 " + kAssuntoFalha + " | Ocorreu um erro ao enviar o relatório agendado " +
                                        QString(anexo).remove('\'') +
                                        "\nAbaixo seguem maiores detalhes sobre o ocorrido:\n" +
                                        QString(c.detalhe).remove('\'')});
        Executa({"delete from GER_MENSAGEM"});
        // The NFS-e send has no attachment, so a missing file does not stop it: that case expects
        // one delivered message and no notice.
        Funcoes().EnviaEmailsNFSe({"x"});
        if (!c.nfseFalha) {
            EXPECT_TRUE(Avisos().isEmpty());
            EXPECT_EQ(Contagem(Servidor::Claro), 1);
            continue;
        }
        // For the NFS-e failure the file name slot is empty, leaving "agendado " directly before
        // the newline.
        EXPECT_EQ(Avisos(), QStringList{"0>9 " + kAssuntoFalha +
                                        " | Ocorreu um erro ao enviar o relatório agendado \nAbaixo seguem maiores "
                                        "detalhes sobre o ocorrido:\n" +
                                        QString(c.detalhe).remove('\'')});
        // Nobody to tell: nothing written.
        Executa({"delete from GER_MENSAGEM", "update GER_REVENDA set USUARIO_RETORNO = null"});
        Funcoes().EnviaEmails("", "");
        EXPECT_TRUE(Avisos().isEmpty());
    }
}

// The receipt uses the NFE_ account and its sender address; the return string is preset to "x" to
// prove a successful send clears it.
TEST_F(Emails, RentalReceiptFillsItsTemplateOrTellsTheFailure) {
    Marca();
    const QString anexo = pasta.path() + "/recibo.pdf";
    {
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("recibo");
    }
    QString retorno = "x";
    Funcoes().EnviaEmailsLocacao(anexo, 5, rtl::EncodeDate(2026, 12, 10), retorno, "321", "U", "Maria Silva");
    EXPECT_EQ(retorno, "");
    auto m = Recebidas(Servidor::Claro);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(Enderecos(m[0], "from"), QStringList{"nfe@revenda.com.br <nfe@revenda.com.br>"});
    EXPECT_EQ(Enderecos(m[0], "reply_to"), QStringList{" <nfe@revenda.com.br>"});
    EXPECT_EQ(m[0]["subject"].toString(), "Recibo de locação");
    // Traced from the seeded template: @numero_nota@ becomes 321, @DATA_EMISSAO@ becomes
    // 10/12/2026, <@#> becomes a newline and @nome_cliente@ is followed by " .".
    EXPECT_EQ(m[0]["text"].toString(), "Nota 321 de 10/12/2026\nCliente Maria Silva .\n");
    EXPECT_EQ(m[0]["attachments"].toArray()[0].toObject()["filename"].toString(), "recibo.pdf");

    // Redirecting the recipient to the refused address makes the failure come back in retorno
    // only: no new message and no notice in GER_MENSAGEM.
    aplicacao->SetAgendDest(kRefusado);
    Funcoes().EnviaEmailsLocacao(anexo, 5, rtl::EncodeDate(2026, 12, 10), retorno, "321", "U", "Maria Silva");
    EXPECT_EQ(retorno, "Erro ao enviar e-mail do recibo de locação.\nAbaixo seguem maiores detalhes sobre o "
                       "ocorrido:\nO servidor de e-mail não aceitou a mensagem. O servidor de e-mail respondeu 550 "
                       "5.1.1 Destinatario recusado");
    EXPECT_EQ(Contagem(Servidor::Claro), 1);
    EXPECT_TRUE(Avisos().isEmpty());
}

TEST_F(Emails, PaymentNoticeGoesToTheFlaggedAddressesOnly) {
    // Client 50's name and flagged address carry surrounding spaces that must be trimmed; only
    // addresses flagged 'S' for payables are used, so client 51 has no usable address.
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME) values (50, ' Auto Peças Sul ')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (50, "
             "' financeiro@pecas.com.br ', 'S')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (50, "
             "'vendas@pecas.com.br', 'N')",
             "insert into FAT_CLIENTE (CLIENTE, NOME) values (51, 'Sem Email')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (51, "
             "'x@y.com.br', 'N')"});
    // A supplier without a flagged address: the silent server would hold a connection; it sees none.
    Conta(true, Servidor::Silencioso);
    Marca();
    Funcoes().EnviaEmailPagar("51", "1", "1", "777", "2", 1234.5, rtl::EncodeDate(2026, 12, 11));
    // No address means no attempt, so the silent server is never contacted and no pause was
    // requested.
    EXPECT_TRUE(pausas_.isEmpty());

    Conta(true, Servidor::Claro);
    const QDateTime antes = QDateTime::currentDateTime();
    // Arguments trace into the body: "1" and "2" become "Empresa: 1, Revenda:2", "777" and "2"
    // become "777/2", and 1234.5 prints as "1.234,50".
    Funcoes().EnviaEmailPagar("50", "1", "2", "777", "2", 1234.5, rtl::EncodeDate(2026, 12, 11));
    const auto m = Recebidas(Servidor::Claro);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(Enderecos(m[0], "from"), QStringList{SmtpServer::User() + " <" + SmtpServer::User() + ">"});
    EXPECT_EQ(Enderecos(m[0], "to"), QStringList{" <financeiro@pecas.com.br>"});
    EXPECT_EQ(Enderecos(m[0], "reply_to"), QStringList{" <financeiro@pecas.com.br>"});
    EXPECT_EQ(m[0]["subject"].toString(), "Pagamento de Título");
    EXPECT_EQ(m[0]["text"].toString(), "Prezado Fornecedor Auto Peças Sul, \n\nPagamento de seu Título: 777/2\n\n Pago "
                                       "em 11/12/2026\n\n Valor de 1.234,50\n\n Empresa: 1, Revenda:2.\n");
    // The Date header must fall within 5 seconds either way of the send time plus 3 hours.
    const QDateTime data = QDateTime::fromString(m[0]["date"].toString(), Qt::RFC2822Date);
    EXPECT_GE(data.secsTo(antes.addSecs(3 * 3600)), -5);
    EXPECT_LE(data.secsTo(antes.addSecs(3 * 3600)), 5);

    // A client argument that is not an integer raises EConvertError instead of reaching the query.
    EXPECT_THROW(Funcoes().EnviaEmailPagar("50 or 1=1", "1", "1", "1", "1", 1, 0), rtl::EConvertError);

    // A refused notice reaches nobody but the program's log.
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME) values (52, 'Recusa')",
             "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_EMAIL_TITULOS_PAGAR) values (52, '" + kRefusado +
                 "', 'S')"});
    // A refused payment notice goes neither to GER_MENSAGEM nor to the server's store; it appears
    // only in logemail.txt in the test folder.
    Funcoes().EnviaEmailPagar("52", "1", "1", "778", "1", 10, rtl::EncodeDate(2026, 12, 11));
    QFile log(pasta.path() + "/logemail.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains("Pagamento de Título 778/1 para " + kRefusado +
                              ": O servidor de e-mail não aceitou a mensagem."));
    EXPECT_EQ(Contagem(Servidor::Claro), 1);
}

// READTIMEOUT 0 waits 10 seconds for a server that does not answer (the rental receipt's rule: below 1).
TEST_F(Emails, ReadTimeOutOfZeroIsTenSeconds) {
    // READTIMEOUT is still 0 from SetUp, and the NFE_ account now points at the server that never
    // answers.
    Conta(true, Servidor::Silencioso);
    QElapsedTimer relogio;
    relogio.start();
    QString retorno;
    Funcoes().EnviaEmailsLocacao("", 1, rtl::EncodeDate(2026, 12, 10), retorno, "1", "U", "Maria");
    // The lower bound shows the ten-second wait was applied; the upper bound keeps a hung send
    // from passing.
    EXPECT_GE(relogio.elapsed(), 9000);
    EXPECT_LT(relogio.elapsed(), 60000);
    EXPECT_TRUE(retorno.startsWith("Erro ao enviar e-mail do recibo de locação."));
}

namespace {

// Row order is preserved exactly as given, which matters because the titles code groups
// consecutive rows of the same customer; EMPRESA and REVENDA are always 1.
dal::TDataPacket Titulos(std::initializer_list<std::tuple<int, QString, int, QString, QDate, double>> linhas) {
    dal::TClientDataSet cds;
    cds.FieldDefs().Add("EMPRESA", dal::ftInteger);
    cds.FieldDefs().Add("REVENDA", dal::ftInteger);
    cds.FieldDefs().Add("CLIENTE", dal::ftInteger);
    cds.FieldDefs().Add("NOME", dal::ftString, 60);
    cds.FieldDefs().Add("TITULO", dal::ftInteger);
    cds.FieldDefs().Add("DUPLICATA", dal::ftString, 4);
    cds.FieldDefs().Add("DTA_VENCIMENTO", dal::ftDate);
    cds.FieldDefs().Add("VAL_TITULO", dal::ftFloat);
    cds.CreateDataSet();
    for (const auto& [cliente, nome, titulo, duplicata, vencimento, valor] : linhas) {
        cds.Append();
        cds.FieldByName("EMPRESA")->SetAsInteger(1);
        cds.FieldByName("REVENDA")->SetAsInteger(1);
        cds.FieldByName("CLIENTE")->SetAsInteger(cliente);
        cds.FieldByName("NOME")->SetAsString(nome);
        cds.FieldByName("TITULO")->SetAsInteger(titulo);
        cds.FieldByName("DUPLICATA")->SetAsString(duplicata);
        cds.FieldByName("DTA_VENCIMENTO")->SetValue(vencimento);
        cds.FieldByName("VAL_TITULO")->SetAsFloat(valor);
        cds.Post();
    }
    return cds.Data();
}

} // namespace

// Adds the receivable titles template, four customers' address setups and the matching FIN_TITULO
// rows; Carla has both a work address and a flagged one, Ana both work and home.
class TitulosReceber : public Emails {
protected:
    void SetUp() override {
        Emails::SetUp();
        if (HasFatalFailure()) return;
        // The template's \r\n line breaks and the <nome_cliente> and <RELACAO_TITULOS> tags are
        // what the HTML checks below trace.
        Executa({"insert into FIN_PARAMETRO (EMPRESA, REVENDA, EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO) values "
                 "(1, 1, 'Títulos em aberto', 'Prezado <nome_cliente>,\r\nseus títulos:\r\n<RELACAO_TITULOS>')",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO, E_MAIL_CASA) values (10, 'Ana & <Filhos>', "
                 "' ana@trabalho.com.br ', 'ana@casa.com.br')",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_CASA) values (11, 'Bruno', 'bruno@casa.com.br')",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO) values (12, 'Carla', 'carla@trabalho.com.br')",
                 "insert into FAT_CLIENTE_EMAIL (CLIENTE, E_MAIL, RECEBE_EMAIL_TITULOS_RECEBER) values (12, "
                 "'carla@flag.com.br', 'S')"});
        for (auto [cliente, titulo, dup] : {std::tuple{10, 100, "1"}, std::tuple{10, 100, "2"}, std::tuple{11, 200, "1"},
                                            std::tuple{12, 300, "1"}})
            Executa({QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values "
                                    "(1, 1, %1, '%2', %3, 'CR')")
                         .arg(titulo)
                         .arg(dup)
                         .arg(cliente)});
    }
    // Only titles with both the 'S' flag and a send date count as marked, listed as
    // "titulo/duplicata" sorted by title and duplicate.
    QString Marcados() {
        return Valor("select list(TITULO || '/' || DUPLICATA, ',') from (select TITULO, DUPLICATA from FIN_TITULO "
                     "where ENVIADO_EMAIL_AUTOMATICO = 'S' and DTA_ENVIO_EMAIL_AUTOMATICO is not null order by "
                     "TITULO, DUPLICATA)");
    }
};

// Four runs give four messages: Ana's work address (trimmed) over her home one, Bruno's home
// address, and Carla's flagged address over her work one.
TEST_F(TitulosReceber, EachCustomerRunIsNotifiedWithAllItsTitlesAndMarked) {
    Marca();
    // Ana's rows are split by Bruno's: Ana is notified twice, all her titles each time.
    Server().PreparaEmailTitulosReceber(Titulos({{10, "Ana & <Filhos>", 100, "1", QDate(2026, 12, 20), 1500.5},
                                                 {11, "Bruno", 200, "1", QDate(2026, 12, 21), 80},
                                                 {10, "Ana & <Filhos>", 100, "2", QDate(2027, 1, 20), 1500.5},
                                                 {12, "Carla", 300, "1", QDate(2027, 2, 1), 10}}));
    const auto m = Recebidas(Servidor::Claro);
    ASSERT_EQ(m.size(), 4);
    QStringList para;
    for (const auto& r : m)
        para << Enderecos(r, "to").join(",");
    EXPECT_EQ(para, (QStringList{" <ana@trabalho.com.br>", " <bruno@casa.com.br>", " <ana@trabalho.com.br>",
                                 " <carla@flag.com.br>"}));
    EXPECT_EQ(Enderecos(m[0], "from"), QStringList{"Revenda Centro <agenda@revenda.com.br>"});
    EXPECT_EQ(Enderecos(m[0], "reply_to"), QStringList{" <cobranca@revenda.com.br>"});
    EXPECT_EQ(m[0]["subject"].toString(), "Títulos em aberto");
    EXPECT_EQ(m[0]["content_type"].toString(), "multipart/mixed");
    EXPECT_EQ(m[0]["text_type"].toString(), "text/html");
    const QString html = m[0]["text"].toString();
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""));
    // The customer name is HTML-escaped, e.g. "Ana & <Filhos>" becomes "Ana &amp; &lt;Filhos&gt;",
    // and \r\n in the template becomes <br>.
    EXPECT_TRUE(html.contains("<p>Prezado <span class=rvts1><b>Ana &amp; &lt;Filhos&gt;</span></b>,<br>seus "
                              "títulos:<br><div><table border=1"))
        << html.toStdString();
    EXPECT_EQ(html.count("<tr valign=top>"), 3);
    EXPECT_TRUE(html.contains("<p align=center><b>T&#237;tulo</b></p>"));
    // The first message already contains title 100/2 (1.500,50, due 20/01/2027), a row that came
    // after Bruno's, so each run carries all of the customer's titles.
    EXPECT_TRUE(html.contains("<p align=right>1.500,50</p></td></tr>"));
    EXPECT_TRUE(html.contains("<p align=center>20/01/2027</p>"));
    EXPECT_TRUE(html.trimmed().endsWith("</p><br></body></html>"));
    // Ana's second message is identical to her first.
    EXPECT_EQ(m[2]["text"].toString(), html);
    // Every title of every accepted message is marked.
    EXPECT_EQ(Marcados(), "100/1,100/2,200/1,300/1");
}

TEST_F(TitulosReceber, RefusedMessagesLeaveTitlesUnmarked) {
    // Ana's only address becomes the refused one, Bruno loses his only address, and the return
    // user is cleared so no notice can be written.
    Executa({"update FAT_CLIENTE set E_MAIL_TRABALHO = null, E_MAIL_CASA = '" + kRefusado + "' where CLIENTE = 10",
             "update FAT_CLIENTE set E_MAIL_CASA = null where CLIENTE = 11", "update GER_REVENDA set USUARIO_RETORNO = null"});
    Marca();
    Server().PreparaEmailTitulosReceber(Titulos({{10, "Ana", 100, "1", QDate(2026, 12, 20), 1},
                                                 {10, "Ana", 100, "2", QDate(2026, 12, 20), 1},
                                                 {11, "Bruno", 200, "1", QDate(2026, 12, 21), 80},
                                                 {12, "Carla", 300, "1", QDate(2027, 2, 1), 10}}));
    // Ana's message was refused, Bruno has no address: only Carla's titles are marked.
    EXPECT_EQ(Contagem(Servidor::Claro), 1);
    EXPECT_EQ(Marcados(), "300/1");
    EXPECT_TRUE(Avisos().isEmpty());
    // The direct call returns false on refusal; with the return user restored, the same refusal
    // writes exactly one notice, and an accepted recipient returns true.
    EXPECT_FALSE(Server().EnviaEmailsTitulosReceber("a", "b", "c@d.com", kRefusado));
    Executa({"update GER_REVENDA set USUARIO_RETORNO = 9"});
    EXPECT_FALSE(Server().EnviaEmailsTitulosReceber("a", "b", "c@d.com", kRefusado));
    EXPECT_EQ(Avisos().size(), 1);
    EXPECT_TRUE(Server().EnviaEmailsTitulosReceber("a", "b", "c@d.com", "c@d.com"));
}

TEST_F(TitulosReceber, AFailedMarkUndoesTheCustomersMarksAndReachesTheCaller) {
    // The trigger raises only when title 100/2 is being marked, so Carla's run, processed first,
    // completes before Ana's mark fails.
    Executa({"create exception E_TITULO 'titulo bloqueado'",
             "create trigger T_TITULO for FIN_TITULO before update as begin if (new.TITULO = 100 and new.DUPLICATA = "
             "'2' and new.ENVIADO_EMAIL_AUTOMATICO = 'S') then exception E_TITULO; end"});
    EXPECT_THROW(Server().PreparaEmailTitulosReceber(Titulos({{12, "Carla", 300, "1", QDate(2027, 2, 1), 10},
                                                               {10, "Ana", 100, "1", QDate(2026, 12, 20), 1},
                                                               {10, "Ana", 100, "2", QDate(2026, 12, 20), 1}})),
                 rtl::Exception);
    // Carla keeps her mark while Ana's 100/1 mark is undone along with the failed 100/2, and the
    // exception still reaches the caller.
    EXPECT_EQ(Marcados(), "300/1");
}

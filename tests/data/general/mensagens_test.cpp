// E-mail from the session dealer's account (against a real SMTP server on loopback, and through a recording
// sender for the settings it is handed), its failures told to the dealer's return user, and the periodic check
// of messages, approvals and answered requests.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "data/general/enviador_email.h"
#include "data/general/mensagem_interna.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/general/usuarios_fixture.h"
#include "tests/support/smtp_server.h"

using testsupport::SmtpServer;

namespace {

// The dealers' mail password in these tests. FailuresBecomeAnInternalMessage looks for its UTF-8
// bytes in every message and file, and SenderSettings expects the sender to be handed it back
// unchanged.
const QString kSenha = QStringLiteral("S3nh@-Secreta-9q");

// One recorded send: the entry point used ("Enviar" or "Enviar365") and the settings it was
// handed. Only the counts of recipients and attachments are kept, not the lists.
struct TEnvio {
    QString via, host, usuario, senha;
    int porta = 0;
    bool ssl = false;
    int timeOut = 0;
    QString assunto;
    int destinatarios = 0, anexos = 0;
};

// Keeps what each send was handed and answers as told.
class TEnviadorGravador : public IEnviadorEmail {
public:
    // The recorder keeps a reference to the fixture's list, so that list must outlive every
    // recorder the factory hands out. resposta is what both entry points return, which lets a test
    // make every send fail.
    TEnviadorGravador(QList<TEnvio>& envios, bool resposta) : envios_(envios), resposta_(resposta) {}
    bool Enviar(const QString& host, const QString& usuario, const QString& senha, int porta, bool ssl,
                const TMensagemEmail& m, int timeOut) override {
        envios_.append({"Enviar", host, usuario, senha, porta, ssl, timeOut, m.Subject, m.Recipients.Count(),
                        int(m.Anexos().size())});
        return resposta_;
    }
    bool Enviar365(const QString& host, const QString& usuario, const QString& senha, int porta,
                   const TMensagemEmail& m, int timeOut) override {
        // The Office 365 entry point takes no TLS flag, so it is recorded as false. This is why
        // SenderSettings expects sslEsperado false for the case "S", "S".
        envios_.append({"Enviar365", host, usuario, senha, porta, false, timeOut, m.Subject, m.Recipients.Count(),
                        int(m.Anexos().size())});
        return resposta_;
    }

private:
    QList<TEnvio>& envios_;
    bool resposta_;
};

} // namespace

class Mensagens : public UsuariosFixture {
protected:
    // User 7 (login CAIO) is the session user and the dealers' return user. Function 901 has
    // TRATAMENTO 'A' and 902 has none, and PeriodicCheck relies on that difference. The empty
    // factory installed last lets sends reach the real SMTP sender; the factory it replaces is
    // kept for TearDown.
    void SetUp() override {
        UsuariosFixture::SetUp();
        aplicacao->SetUsuario(7);
        Limpa({"GER_MENSAGEM", "GER_APROVACAO", "OFI_APROVACAO", "OFI_DEPARTAMENTO_USUARIO_APROV"});
        Executa({"delete from GER_REVENDA where EMPRESA = 1 and REVENDA in (1, 2)",
                 "delete from GER_FUNCAO where FUNCAO in (901, 902)", "delete from GER_USUARIO where USUARIO = 7",
                 "insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'CAIO')",
                 "insert into GER_FUNCAO (FUNCAO, TRATAMENTO) values (901, 'A')",
                 "insert into GER_FUNCAO (FUNCAO, TRATAMENTO) values (902, null)"});
        anterior_ = DefineFabricaEnviadorEmail({});
    }
    void TearDown() override {
        // The saved factory goes back first, so a recorder bound to this fixture's envios never
        // survives the fixture.
        DefineFabricaEnviadorEmail(anterior_);
        Executa({"delete from GER_REVENDA where EMPRESA = 1 and REVENDA in (1, 2)",
                 "delete from GER_FUNCAO where FUNCAO in (901, 902)", "delete from GER_USUARIO where USUARIO = 7"});
        UsuariosFixture::TearDown();
    }

    // The dealer's mail settings; retorno 0 leaves USUARIO_RETORNO empty.
    void Revenda(int revenda, const QString& host, int porta, const QString& usuario, const QString& senha,
                 const char* ssl = "N", const char* office365 = "N", int timeOut = 0, int retorno = 7) {
        Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, HOST_EMAIL, PORT_EMAIL, USUARIO_EMAIL, SENHA_EMAIL,"
                    " UTILIZA_SSL_EMAIL, UTILIZA_OFFICE_365, READTIMEOUT, EMAIL_AGENDA, USUARIO_RETORNO) values"
                    " (1, %1, '%2', %3, '%4', '%5', '%6', '%7', %8, 'agenda@revenda.com.br', %9)")
                .arg(revenda)
                .arg(host)
                .arg(porta)
                .arg(usuario, Cript(senha), ssl, office365)
                .arg(timeOut)
                .arg(retorno ? QString::number(retorno) : "null"));
    }
    void Grava(bool resposta = true) {
        // Each send gets a new recorder, and all of them append to the same envios. Passing false
        // makes every send report failure.
        DefineFabricaEnviadorEmail([this, resposta] { return std::make_unique<TEnviadorGravador>(envios, resposta); });
    }
    // The internal messages as "from>to|subject|text".
    QStringList Internas() {
        // The dataset filled by RetornaDataset belongs to the caller and is deleted here. Ordering
        // by DTA_MENSAGEM returns the rows in the order they were written.
        dal::TClientDataSet* cds = nullptr;
        EXPECT_TRUE(conexao->RetornaDataset(cds,
                                            "select USUARIO_ORIGEM || '>' || USUARIO_DESTINO || '|' || ASSUNTO || '|'"
                                            " || MENSAGEM from GER_MENSAGEM order by DTA_MENSAGEM",
                                            "", ""));
        QStringList linhas;
        for (cds->First(); !cds->Eof(); cds->Next())
            linhas << cds->Fields()[0]->AsString();
        delete cds;
        return linhas;
    }

    // Filled by the recorders; each test clears it before a send whose entries it counts.
    QList<TEnvio> envios;
    // Installed for the fixture's lifetime with a callable that does nothing.
    os::ScopedSleeper semPausa{[](int) {}};

private:
    // The sender factory that was in place before SetUp, restored by TearDown.
    TFabricaEnviadorEmail anterior_;
};

// The message as the server receives it: sender, reply-to, recipients, subject, body and the attachment's bytes;
// blanks for an attachment send none.
// Every writer of an internal message goes through one insert: a key (moment, sender, recipient) that is taken
// moves the moment on by a millisecond, inside the caller's transaction too, whose own rows stay; a failure of
// another kind is raised as it is.
TEST_F(Mensagens, AMessageOfATakenMomentMovesOnByAMillisecond) {
    dal::TSQLConnection* c = conexao->SQLConnection;
    // All writes share one moment, so only the recipient tells their keys apart.
    const QDateTime momento(QDate(2024, 3, 15), QTime(10, 20, 30));
    // The four inserts run in one uncommitted transaction, so the taken keys are the caller's own
    // rows.
    c->StartTransaction();
    QStringList gravados;
    // Trace: the first 5 takes .000. The second 5 finds .000 taken and moves to .001. 6 is a new
    // key and gets .000. The last 5 finds .000 and .001 taken and ends at .002.
    for (int destino : {5, 5, 6, 5})
        gravados << GravaMensagemInterna(c, {.Momento = momento, .Origem = 7, .Destino = destino, .Assunto = "A"})
                        .toString("hh:mm:ss.zzz");
    c->Commit();
    EXPECT_EQ(gravados, (QStringList{"10:20:30.000", "10:20:30.001", "10:20:30.000", "10:20:30.002"}));
    // All four rows are kept after the commit, each written unread ('N').
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM where SITUACAO = 'N'"), "4");

    // A refusal of another kind (a trigger's, here) is raised as it is, not tried again.
    Executa({"create exception TST_MENSAGEM 'mensagem recusada'",
             "create trigger TST_MENSAGEM for GER_MENSAGEM before insert as begin if (new.ASSUNTO = 'X') then "
             "exception TST_MENSAGEM; end"});
    try {
        // Moment and recipient 5 are taken here too, yet the trigger's error must come out as it
        // is instead of moving the moment on.
        GravaMensagemInterna(c, {.Momento = momento, .Origem = 7, .Destino = 5, .Assunto = "X"});
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("mensagem recusada")) << e.Message.toStdString();
    }
    // The trigger and exception are dropped before counting, so later inserts are not refused.
    Executa({"drop trigger TST_MENSAGEM", "drop exception TST_MENSAGEM"});
    // Still 4, so the refused row left nothing behind.
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM"), "4");
    Executa({"delete from GER_MENSAGEM"}); // the other tests of the program count these rows
}

TEST_F(Mensagens, SendsFromTheDealersAccount) {
    // Authentication is required, so a successful send also proves the dealer's login reached the
    // server.
    SmtpServer server({.authRequired = true});
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    // The user and password are the ones the test server accepts, with a time-out of 5.
    Revenda(1, "127.0.0.1", server.Port(), SmtpServer::User(), SmtpServer::Password(), "N", "N", 5);
    // The length is given explicitly so the bytes after the embedded zero are part of the
    // attachment.
    const QByteArray bytes("%PDF-1.4\n\x00\x01\xff relatório", 24);
    // The accented file name checks that the attachment's name survives encoding.
    const QString anexo = QDir(pasta.path()).filePath("Orçamento 15.pdf");
    {
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Recipients separated by "; " and a body with CRLF line ends.
    geral->EnviaEmail("Orçamento nº 15", "Prezado João,\r\nsegue o orçamento.", "cliente@x.com; outro@y.com", anexo);
    // An attachment path of blanks only must send no attachment.
    geral->EnviaEmail("Sem anexo", "Texto", "cliente@x.com", "   ");
    // A successful send writes no internal message.
    EXPECT_TRUE(Internas().isEmpty()) << Internas().join('\n').toStdString();

    const auto recebidas = server.Messages();
    ASSERT_EQ(recebidas.size(), 2);
    EXPECT_EQ(recebidas[0].authLogin, SmtpServer::User());
    EXPECT_EQ(recebidas[0].mailFrom, "agenda@revenda.com.br");
    // The two addresses arrive as separate RCPT TO commands.
    EXPECT_EQ(recebidas[0].rcptTos, (QStringList{"cliente@x.com", "outro@y.com"}));
    const QJsonObject m = SmtpServer::Parse(recebidas[0].emlPath);
    EXPECT_TRUE(m["defects"].toArray().isEmpty());
    auto enderecos = [](const QJsonObject& p, const char* h) {
        QStringList out;
        for (const QJsonValue& v : p[h].toArray())
            out << v.toObject()["name"].toString() + "<" + v.toObject()["address"].toString() + ">";
        return out;
    };
    // The account address appears as both name and address in From. Reply-To carries the address
    // with no name.
    EXPECT_EQ(enderecos(m, "from"), QStringList{"agenda@revenda.com.br<agenda@revenda.com.br>"});
    EXPECT_EQ(enderecos(m, "reply_to"), QStringList{"<agenda@revenda.com.br>"});
    EXPECT_EQ(enderecos(m, "to"), (QStringList{"<cliente@x.com>", "<outro@y.com>"}));
    EXPECT_EQ(m["subject"].toString(), "Orçamento nº 15");
    // The CRLF comes back as a newline once parsed, and the body ends with one.
    EXPECT_EQ(m["text"].toString(), "Prezado João,\nsegue o orçamento.\n");
    EXPECT_EQ(m["content_type"].toString(), "multipart/mixed");
    const QJsonArray anexos = m["attachments"].toArray();
    ASSERT_EQ(anexos.size(), 1);
    EXPECT_EQ(anexos[0].toObject()["filename"].toString(), "Orçamento 15.pdf");
    // Comparing SHA-256 hashes proves every attachment byte, including the zero and 0xff, arrived
    // unchanged.
    EXPECT_EQ(anexos[0].toObject()["sha256"].toString(),
              QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const QJsonObject semAnexo = SmtpServer::Parse(recebidas[1].emlPath);
    EXPECT_TRUE(semAnexo["attachments"].toArray().isEmpty());
    EXPECT_EQ(semAnexo["text"].toString(), "Texto\n");
}

// What the sender is handed: the deciphered password, the time-out (10 when not positive), the TLS flag, and
// the Office 365 send when the dealer asks for it.
TEST_F(Mensagens, SenderSettings) {
    // Worked case {"S", "N", -5}: Enviar is called with TLS on and the time-out raised to 10
    // because -5 is not positive. In {"S", "S", 30} the Office 365 send is chosen whatever the TLS
    // flag says.
    struct Caso {
        const char *ssl, *office365;
        int timeOut;
        const char* via;
        bool sslEsperado;
        int timeOutEsperado;
    } casos[] = {
        {"N", "N", 0, "Enviar", false, 10},    {"N", "N", 30, "Enviar", false, 30},
        {"S", "N", -5, "Enviar", true, 10},    {"S", "S", 30, "Enviar365", false, 30},
        {"N", "S", 0, "Enviar365", false, 10},
    };
    Grava();
    for (const Caso& c : casos) {
        // Dealer 1 is removed before each case so the insert below does not collide with the
        // previous case's row.
        Executa({"delete from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"});
        Revenda(1, "smtp.revenda.com.br", 465, "agenda", kSenha, c.ssl, c.office365, c.timeOut);
        envios.clear();
        // Comma-separated here, and the sender must still be handed 2 recipients.
        geral->EnviaEmail("Assunto", "Texto", "a@x.com, b@y.com", "");
        ASSERT_EQ(envios.size(), 1);
        const TEnvio& e = envios[0];
        EXPECT_EQ(e.via, c.via);
        EXPECT_EQ(e.ssl, c.sslEsperado) << c.ssl << c.office365;
        EXPECT_EQ(e.timeOut, c.timeOutEsperado) << c.timeOut;
        // The password arrives equal to kSenha even though the table holds Cript's output.
        EXPECT_EQ(QStringList({e.host, e.usuario, e.senha, e.assunto}),
                  QStringList({"smtp.revenda.com.br", "agenda", kSenha, "Assunto"}));
        EXPECT_EQ(e.porta, 465);
        EXPECT_EQ(e.destinatarios, 2);
        EXPECT_EQ(e.anexos, 0);
    }
    // Without a company (before a login) the first dealer of the first company sends.
    Revenda(2, "smtp.outra.com.br", 25, "outra", kSenha);
    aplicacao->SetEmpresa(0);
    aplicacao->SetRevenda(2);
    envios.clear();
    geral->EnviaEmail("Assunto", "Texto", "a@x.com", "");
    // The company is restored before any ASSERT can end the test, so the fixture's session is not
    // left at company 0.
    aplicacao->SetEmpresa(1);
    ASSERT_EQ(envios.size(), 1);
    EXPECT_EQ(envios[0].host, "smtp.revenda.com.br");
}

// Failures never reach the caller: they become one internal message to the return user (none without one),
// and the password shows up nowhere: not in a message, the statement monitor or any log file.
TEST_F(Mensagens, FailuresBecomeAnInternalMessage) {
    // With the monitor on, every statement is written to monitor.txt in pasta, which is checked
    // for the password at the end.
    conexao->HabilitaMonitor(true);
    const QString faltando = QDir(pasta.path()).filePath("nao_existe.pdf");
    Grava();
    Revenda(1, "smtp.revenda.com.br", 587, "agenda", kSenha);
    // A missing attachment stops the send before the sender is reached (envios stays empty). It
    // becomes a message from user 0 to return user 7 that names the file.
    EXPECT_NO_THROW(geral->EnviaEmail("Assunto", "Texto", "a@x.com", faltando));
    EXPECT_TRUE(envios.isEmpty());
    QStringList internas = Internas();
    ASSERT_EQ(internas.size(), 1);
    EXPECT_TRUE(internas[0].startsWith("0>7|Erro ao enviar e-mail|")) << internas[0].toStdString();
    EXPECT_TRUE(internas[0].contains("nao_existe.pdf")) << internas[0].toStdString();

    // A send the sender refuses is told too, naming the server and the recipients.
    Grava(false);
    // Messages are emptied before each part so each part counts exactly one.
    Limpa({"GER_MENSAGEM"});
    EXPECT_NO_THROW(geral->EnviaEmail("Assunto", "Texto", "a@x.com", ""));
    internas = Internas();
    ASSERT_EQ(internas.size(), 1);
    EXPECT_TRUE(internas[0].startsWith("0>7|Erro ao enviar e-mail|")) << internas[0].toStdString();
    EXPECT_TRUE(internas[0].contains("smtp.revenda.com.br") && internas[0].contains("a@x.com"))
        << internas[0].toStdString();

    // A real server that refuses the password.
    DefineFabricaEnviadorEmail({});
    SmtpServer server({.authRequired = true});
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    Executa({"delete from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"});
    // The server accepts only SmtpServer::Password(), so kSenha is refused with a 535 and nothing
    // is delivered.
    Revenda(1, "127.0.0.1", server.Port(), SmtpServer::User(), kSenha);
    Limpa({"GER_MENSAGEM"});
    EXPECT_NO_THROW(geral->EnviaEmail("Assunto", "Texto", "a@x.com", ""));
    EXPECT_TRUE(server.Messages().isEmpty());
    ASSERT_EQ(Internas().size(), 1);
    // With the sender's reason: the server's answer.
    EXPECT_TRUE(Internas()[0].contains("não aceitou o e-mail para a@x.com. O servidor de e-mail respondeu 535"))
        << Internas()[0].toStdString();

    // Without a return user nothing is written.
    Executa({"update GER_REVENDA set USUARIO_RETORNO = null"});
    Limpa({"GER_MENSAGEM"});
    EXPECT_NO_THROW(geral->EnviaEmail("Assunto", "Texto", "a@x.com", faltando));
    EXPECT_NO_THROW(geral->EnviaEmail("Assunto", "Texto", "a@x.com", ""));
    EXPECT_TRUE(Internas().isEmpty());

    conexao->HabilitaMonitor(false);
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath("monitor.txt")));
    // Every file under pasta, subfolders included, is scanned for the plain password.
    for (QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(kSenha.toUtf8())) << f.fileName().toStdString();
    }
    // The stored column never contains even the start of the plain password.
    EXPECT_EQ(Valor("select count(*) from GER_REVENDA where SENHA_EMAIL containing 'S3nh@'"), "0");
}

// The periodic check answers for the session's user; it only sets flags, and a user who opens the approval
// screens by hand is not prompted for approvals or answers.
TEST_F(Mensagens, PeriodicCheck) {
    // Case rules: an unread message to user 7 sets the first flag. An approval addressed to 7 that
    // has no APROVADO, or a workshop approval in a department 7 approves, sets the second. A
    // request by 7 answered 'B' or 'C' for function 901 sets the third; an answer 'A', or function
    // 902, does not. With screen type 'M', only messages are flagged.
    struct Caso {
        const char* nome;
        QStringList dados;
        const char* tela;     // TIPO_TELA_AUTORIZACAO of user 7
        const char* esperado; // pAbreMensagem pAbreAutoriza pAbreSolicita
    } casos[] = {
        {"nothing", {}, nullptr, "000"},
        {"unread",
         {"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) values ('2024-03-01', 3, "
          "7, 'N')"},
         nullptr,
         "100"},
        {"read",
         {"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) values ('2024-03-01', 3, "
          "7, 'L')"},
         nullptr,
         "000"},
        {"unread by another",
         {"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) values ('2024-03-01', 7, "
          "3, 'N')"},
         nullptr,
         "000"},
        {"pending",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, FUNCAO) values (1, 1, "
          "1, 7, 3, 902)"},
         nullptr,
         "010"},
        {"answered",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 1, 7, 3, 'A', 902)"},
         nullptr,
         "000"},
        {"workshop approver",
         {"insert into OFI_APROVACAO (ID_OFI_APROVACAO, EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 1, 4)",
          "insert into OFI_DEPARTAMENTO_USUARIO_APROV (EMPRESA, REVENDA, DEPARTAMENTO, USUARIO) values (1, 1, 4, 7)"},
         nullptr,
         "010"},
        {"workshop, other department",
         {"insert into OFI_APROVACAO (ID_OFI_APROVACAO, EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 1, 5)",
          "insert into OFI_DEPARTAMENTO_USUARIO_APROV (EMPRESA, REVENDA, DEPARTAMENTO, USUARIO) values (1, 1, 4, 7)"},
         nullptr,
         "000"},
        {"answer B",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 1, 3, 7, 'B', 901)"},
         nullptr,
         "001"},
        {"answer C",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 1, 3, 7, 'C', 901)"},
         nullptr,
         "001"},
        {"answer A",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 1, 3, 7, 'A', 901)"},
         nullptr,
         "000"},
        {"answer, function not shown",
         {"insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 1, 3, 7, 'B', 902)"},
         nullptr,
         "000"},
        {"by hand",
         {"insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, SITUACAO) values ('2024-03-01', 3, "
          "7, 'N')",
          "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, FUNCAO) values (1, 1, "
          "1, 7, 3, 902)",
          "insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, USUARIO_APROV, USUARIO_SOLIC, APROVADO, FUNCAO) "
          "values (1, 1, 2, 3, 7, 'C', 901)"},
         "M",
         "100"},
    };
    for (const Caso& c : casos) {
        // Every case starts from empty message and approval tables, so cases cannot affect one
        // another.
        Limpa({"GER_MENSAGEM", "GER_APROVACAO", "OFI_APROVACAO", "OFI_DEPARTAMENTO_USUARIO_APROV"});
        for (const QString& d : c.dados)
            Sql(d);
        // The screen type is quoted, or written as null when the case has none.
        Sql(QString("update GER_USUARIO set TIPO_TELA_AUTORIZACAO = %1 where USUARIO = 7")
                .arg(c.tela ? QString("'%1'").arg(c.tela) : "null"));
        bool mensagem = false, autoriza = false, solicita = false;
        geral->IntervaloMsgTimer(99, mensagem, autoriza, solicita);
        // The flags are written as digits; for example, "pending" gives "010".
        EXPECT_EQ(QString("%1%2%3").arg(int(mensagem)).arg(int(autoriza)).arg(int(solicita)), c.esperado) << c.nome;
        // Flags already set stay set.
        mensagem = autoriza = solicita = true;
        geral->IntervaloMsgTimer(99, mensagem, autoriza, solicita);
        if (!c.tela) {
            EXPECT_TRUE(mensagem && autoriza && solicita) << c.nome;
        }
    }
}

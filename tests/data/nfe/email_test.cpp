// The NF-e e-mail against a real SMTP server on loopback: what each kind of invoice sends, the log row of
// every call, the history row of a send, and the failure road of a refused or unreachable server.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/nfe/fixture.h"
#include "tests/support/numerador_recusado.h"
#include "tests/support/smtp_server.h"
#include "utilities/zubo_utils.h"

namespace {

const QString kChave = QStringLiteral("35150698765432000198550010000043211123456786");

class EmailNfe : public NfeModuloTest {
public:
    void SetUp() override {
        NfeModuloTest::SetUp();
        ASSERT_TRUE(servidor.Running()) << servidor.Error().toStdString();
        Executa({"delete from GER_LOG_ENVIO_XML", "delete from GER_NFE_HISTORICO", "delete from FAT_DADO_ADICIONAL",
                 "delete from GER_DEPARTAMENTO"});
        SemeiaNota();
        emitidas = QDir(pasta.path()).filePath("emitidas");
        QDir().mkpath(emitidas);
        QFile::copy(NFE_XML_FIXTURES "/310_nfeproc_55.xml", QDir(emitidas).filePath(kChave + "-nfe.xml"));
        Executa({"update FAT_MOVIMENTO_CAPA set DTA_DOCUMENTO = '2016-03-05', STATUS = 'F', NFE_CHAVE_ACESSO = '" +
                     kChave + "', DEPARTAMENTO = 10, CONTATO = 55",
                 "insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
                 "CONTADOR) values (1, 1, 4321, '1', 'P21', 0)",
                 "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NFE_ENVIA_PDF) values (1, 1, 10, 'S')",
                 QString("update GER_REVENDA set NFE_ENVIA_EMAIL = 'S', NFE_SERVIDOR_EMAIL = '127.0.0.1', "
                         "NFE_PORTA_EMAIL = %1, NFE_EMAIL_ENVIO = 'nfe@revenda.com.br', READTIMEOUT = 5, "
                         "NFE_ASSUNTO_EMAIL = 'NF-e @numero_nota@ de @NOME_CLIENTE@', NFE_MENSAGEM_EMAIL = "
                         "'Prezado @nome_cliente@,<@#>nota @NUMERO_NOTA@ de @DATA_EMISSAO@, chave @CHAVE_NOTA@.', "
                         "NFE_EMAIL_COPIA = ' copia@revenda.com.br ', PASTA_NFE_EMITIDA = '%2', NFE_ENVIA_PDF = 'S'")
                     .arg(servidor.Port())
                     .arg(emitidas)});
        cliente = std::make_unique<TdmNotaFiscalEletronica>(nullptr, conexao.get());
    }
    void TearDown() override {
        cliente.reset();
        qunsetenv("PELMAR_SMTP_CA_FILE");
        qunsetenv("PELMAR_KEY_FILE");
        NfeModuloTest::TearDown();
    }
    bool Envia(const QString& lista, bool altera = false, bool enviar = true, const QByteArray& carta = {},
               const QString& cartaPdf = {}) {
        return cliente->EnviaEmailNFe(1, 1, 4321, 0, "1", "P21", kChave, lista, altera, enviar, carta, cartaPdf);
    }
    QString LogRow() {
        return Valor("select NUMERO_NOTA_FISCAL || '|' || SERIE_NOTA_FISCAL || '|' || CLIENTE || '|' || E_MAIL || '|' "
                     "|| OCORRENCIA_ENVIO from GER_LOG_ENVIO_XML order by SEQUENCIA desc rows 1");
    }
    QJsonObject Ultima() {
        const auto recebidas = servidor.Messages();
        return recebidas.isEmpty() ? QJsonObject() : testsupport::SmtpServer::Parse(recebidas.last().emlPath);
    }
    static QStringList Enderecos(const QJsonValue& v) {
        QStringList l;
        for (const QJsonValue& a : v.toArray()) l << a.toObject()["address"].toString();
        return l;
    }
    static QStringList Anexos(const QJsonObject& m) {
        QStringList l;
        for (const QJsonValue& a : m["attachments"].toArray())
            l << a.toObject()["filename"].toString() + ":" + a.toObject()["content_type"].toString();
        return l;
    }

    testsupport::SmtpServer servidor;
    QString emitidas;
    std::unique_ptr<TdmNotaFiscalEletronica> cliente;
};

}  // namespace

// A complete NF-e to two recipients separated by ";": both reached, the copy, the subject and body with their
// placeholders, the XML and the PDF, the log keeping the list as typed and the history row.
TEST_F(EmailNfe, AnIssuedInvoiceSendsItsXmlAndPdf) {
    EXPECT_TRUE(Envia("cliente@empresa.com.br;compras@empresa.com.br"));
    ASSERT_EQ(servidor.Messages().size(), 1);
    const auto recebida = servidor.Messages().first();
    EXPECT_EQ(recebida.rcptTos,
              (QStringList{"cliente@empresa.com.br", "compras@empresa.com.br", "copia@revenda.com.br"}));
    const QJsonObject m = Ultima();
    EXPECT_EQ(Enderecos(m["cc"]), QStringList{"copia@revenda.com.br"});
    EXPECT_EQ(m["subject"].toString(), "NF-e 4321 de Oficina Modelo Ltda");
    EXPECT_EQ(m["text"].toString().trimmed(),
              "Prezado Oficina Modelo Ltda ,\nnota 4321 de 05/03/2016, chave " + kChave + ".");
    EXPECT_EQ(Anexos(m), (QStringList{kChave + "-nfe.xml:application/xml", kChave + "-nfe.pdf:application/pdf"}))
        << QStringList(Anexos(m)).join(" ").toStdString();
    // The DANFE as received: the invoice's key and its total, as the PDF reader sees them.
    const QString recebidos = QDir(pasta.path()).filePath("recebidos");
    QDir().mkpath(recebidos);
    const QJsonArray salvos = testsupport::SmtpServer::Parse(recebida.emlPath, recebidos)["attachments"].toArray();
    ASSERT_EQ(salvos.size(), 2);
    const QString danfe = TextoDoPdf(salvos[1].toObject()["saved"].toString());
    EXPECT_TRUE(QString(danfe).remove(' ').contains(kChave)) << danfe.toStdString();
    EXPECT_TRUE(danfe.contains("51.373,88")) << danfe.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(kChave + "-nfe.pdf")));
    EXPECT_EQ(LogRow(), "4321|1|100|cliente@empresa.com.br;compras@empresa.com.br|E-mail enviado.");
    EXPECT_EQ(Valor("select CHAVE_ACESSO || '|' || DES_MOVIMENTO || '|' || DES_OBSERVACAO || '|' || TIPO from "
                    "GER_NFE_HISTORICO"),
              kChave + "|Envio de email da NFe|Destinatário(s): cliente@empresa.com.br,compras@empresa.com.br|E");
}

// Subject and body without placeholders go out as they are typed.
TEST_F(EmailNfe, ATextWithoutPlaceholdersIsSentAsItIs) {
    Executa({"update GER_REVENDA set NFE_ASSUNTO_EMAIL = 'Sua nota fiscal', NFE_MENSAGEM_EMAIL = "
             "'Segue a nota fiscal eletrônica (100% conferida) em anexo.'"});
    EXPECT_TRUE(Envia("a@b.com"));
    const QJsonObject m = Ultima();
    EXPECT_EQ(m["subject"].toString(), "Sua nota fiscal");
    EXPECT_EQ(m["text"].toString().trimmed(), "Segue a nota fiscal eletrônica (100% conferida) em anexo.");
}

// The cases that send nothing or only part, each with its log row.
TEST_F(EmailNfe, EdgeCases) {
    struct TCaso {
        const char* nome;
        QStringList sql;
        std::function<bool(EmailNfe&)> envia;
        bool resultado;
        QString ocorrencia;
        QStringList anexos;  // empty: nothing received
        QString inicioLog = {}, assunto = {};  // when given: the log row's start, the subject received
        QStringList copia = {};                // when given: the copy list received
    };
    const QString xml = kChave + "-nfe.xml:application/xml", pdf = kChave + "-nfe.pdf:application/pdf";
    const QList<TCaso> casos{
        {"sem chave", {}, [](EmailNfe& t) { return t.cliente->EnviaEmailNFe(1, 1, 4321, 0, "1", "P21", "", "a@b.com", false, true, {}, {}); },
         true, "E-mail enviado.", {}},
        {"sem lista", {}, [](EmailNfe& t) { return t.Envia(""); }, true, "E-mail enviado.", {}},
        {"altera sem enviar", {}, [](EmailNfe& t) { return t.Envia("a@b.com", true, false); }, false,
         "E-mail enviado.", {}},
        {"e-mail desligado", {"update GER_REVENDA set NFE_ENVIA_EMAIL = 'N'"},
         [](EmailNfe& t) { return t.Envia("a@b.com"); }, true,
         "E-mail não enviado.(Parâmentro <Envia E-Mail da NF-e> desmarcado.)", {}},
        {"cancelada", {"update FAT_MOVIMENTO_CAPA set STATUS = 'C'"},
         [](EmailNfe& t) {
             QFile::copy(NFE_XML_FIXTURES "/310_nfeproc_55.xml", QDir(t.emitidas).filePath(kChave + "-can.xml"));
             return t.Envia("a@b.com");
         },
         true, "E-mail enviado.", {kChave + "-can.xml:application/xml"}},
        {"PDF só pela revenda", {"update GER_DEPARTAMENTO set NFE_ENVIA_PDF = 'N'"},
         [](EmailNfe& t) { return t.Envia("a@b.com"); }, true, "E-mail enviado.", {xml}},
        {"B2B sem raiz", {"update FAT_CLIENTE set CONSIDERA_NFE_B2B = 'S'", "update GER_REVENDA set NFE_ENVIA_PDF = 'N'"},
         [](EmailNfe& t) {
             QFile f(QDir(t.emitidas).filePath(kChave + "-nfe.xml"));
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("<outro/>");
             f.close();
             return t.Envia("a@b.com");
         },
         true, "E-mail enviado.", {xml}},
        // An invoice for a fiscal-printer receipt is found by its key; its own number and series are used.
        {"série ECF", {},
         [](EmailNfe& t) { return t.cliente->EnviaEmailNFe(1, 1, 0, 0, "ECF", "P21", kChave, "a@b.com", false, true, {}, {}); },
         true, "E-mail enviado.", {xml, pdf}, "4321|1|100|", "NF-e 4321 de Oficina Modelo Ltda"},
        // An invoice referring to a receipt takes customer, PDF flag and carrier from the receipt's movement.
        {"nota de cupom",
         {"update FAT_MOVIMENTO_CAPA set NOTA_REFERENTE_CUPOM = 'S', NUMERO_CUPOM = 880",
          "update GER_REVENDA set ENVIA_NFE_TRANSPORTADORA = 'S'",
          "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO) values (200, 'Maria do Cupom', 'maria@cupom.com.br')",
          "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_TRABALHO) values (300, 'Transportes Rapidos', "
          "'frete@transportes.com.br')",
          "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NFE_ENVIA_PDF) values (1, 1, 20, 'N')",
          "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
          "CONTADOR, CLIENTE, CONTATO, DEPARTAMENTO, STATUS) values (1, 1, 880, 'ECF', 'P21', 0, 200, 66, 20, 'F')",
          "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, TRANSPORTADOR) values (1, 1, 66, 'F', 300)"},
         [](EmailNfe& t) { return t.Envia("a@b.com"); }, true, "E-mail enviado.", {xml}, "4321|1|200|",
         "NF-e 4321 de Maria do Cupom", {"copia@revenda.com.br", "frete@transportes.com.br"}},
        {"sem XML", {}, [](EmailNfe& t) {
             QFile::remove(QDir(t.emitidas).filePath(kChave + "-nfe.xml"));
             return t.Envia("a@b.com");
         },
         false, "", {}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& s : c.sql) Executa({s});
        const int antes = servidor.Messages().size();
        dialogs->queueAnswer(ui::mrOk);
        EXPECT_EQ(c.envia(*this), c.resultado);
        const QString log = LogRow();
        if (c.ocorrencia.isEmpty())
            EXPECT_TRUE(log.contains("Arquivo XML da NF-e não encontrado no PATH: <" + emitidas)) << log.toStdString();
        else
            EXPECT_TRUE(log.endsWith("|" + c.ocorrencia)) << log.toStdString();
        if (c.anexos.isEmpty()) {
            EXPECT_EQ(servidor.Messages().size(), antes);
        } else {
            ASSERT_EQ(servidor.Messages().size(), antes + 1);
            const QJsonObject m = Ultima();
            EXPECT_EQ(Anexos(m), c.anexos);
            if (!c.assunto.isEmpty()) EXPECT_EQ(m["subject"].toString(), c.assunto);
            if (!c.copia.isEmpty()) EXPECT_EQ(Enderecos(m["cc"]), c.copia);
        }
        if (!c.inicioLog.isEmpty()) EXPECT_TRUE(log.startsWith(c.inicioLog)) << log.toStdString();
        // Back to the complete invoice.
        Executa({"update GER_REVENDA set NFE_ENVIA_EMAIL = 'S', NFE_ENVIA_PDF = 'S'",
                 "update GER_DEPARTAMENTO set NFE_ENVIA_PDF = 'S'", "update FAT_MOVIMENTO_CAPA set STATUS = 'F'",
                 "update FAT_CLIENTE set CONSIDERA_NFE_B2B = null", "update GER_REVENDA set ENVIA_NFE_TRANSPORTADORA = 'N'",
                 "delete from FAT_MOVIMENTO_CAPA where SERIE_NOTA_FISCAL = 'ECF'",
                 "update FAT_MOVIMENTO_CAPA set NOTA_REFERENTE_CUPOM = null, NUMERO_CUPOM = null"});
        QFile::remove(QDir(emitidas).filePath(kChave + "-nfe.xml"));
        QFile::copy(NFE_XML_FIXTURES "/310_nfeproc_55.xml", QDir(emitidas).filePath(kChave + "-nfe.xml"));
    }
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ENVIO_XML"), QString::number(casos.size()));
}

// A DANFE the module could not make is not left out silently: the e-mail takes the failure road with the
// module's text (error dialog, false, the text in the log, nothing sent, no history row).
TEST_F(EmailNfe, APdfThatCouldNotBeMadeFailsTheEmail) {
    // A folder where the PDF should be written in the program's folder.
    const QString bloqueio = QDir(pasta.path()).filePath(kChave + "-nfe.pdf");
    ASSERT_TRUE(QDir().mkpath(bloqueio));
    dialogs->queueAnswer(ui::mrOk);
    EXPECT_FALSE(Envia("a@b.com"));
    EXPECT_EQ(LogRow(), "4321|1|100|a@b.com|Não foi possível gravar o arquivo " + bloqueio + ": o nome é de uma pasta");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(servidor.Messages().isEmpty());
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "0");
    EXPECT_TRUE(QFileInfo(bloqueio).isDir());
}

// A correction letter sends only the letter and its PDF, under its own subject.
TEST_F(EmailNfe, ACorrectionLetterSendsOnlyTheLetter) {
    const QString cartaPdf = QDir(pasta.path()).filePath("carta.pdf");
    QFile f(cartaPdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 carta");
    f.close();
    EXPECT_TRUE(Envia("a@b.com", false, true, "<envEvento>corre\xe7\xe3o</envEvento>", cartaPdf));
    const QJsonObject m = Ultima();
    EXPECT_EQ(m["subject"].toString(), "Carta de correção - NF-e 4321 de Oficina Modelo Ltda");
    const QStringList anexos = Anexos(m);
    ASSERT_EQ(anexos.size(), 2) << anexos.join(" ").toStdString();
    EXPECT_TRUE(anexos[0].startsWith("Carta_Correcao_") && anexos[0].contains("_" + kChave + ".xml"))
        << anexos[0].toStdString();
    EXPECT_FALSE(anexos[0].contains(":") && anexos[0].indexOf(':') < anexos[0].indexOf(".xml"));
    EXPECT_EQ(anexos[1], "carta.pdf:application/pdf");
}

// The carrier gets a copy and a line in the body only where the template names the customer.
TEST_F(EmailNfe, TheCarriersCopyAndLine) {
    Executa({"update GER_REVENDA set ENVIA_NFE_TRANSPORTADORA = 'S', NFE_ENVIA_PDF = 'N'",
             "insert into FAT_CLIENTE (CLIENTE, NOME, E_MAIL_CASA) values (300, 'Transportes Rapidos', "
             "'frete@transportes.com.br')",
             "insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, TRANSPORTADOR) values (1, 1, 55, 'F', "
             "300)"});
    EXPECT_TRUE(Envia("a@b.com"));
    QJsonObject m = Ultima();
    EXPECT_EQ(Enderecos(m["cc"]), (QStringList{"copia@revenda.com.br", "frete@transportes.com.br"}));
    EXPECT_TRUE(m["text"].toString().startsWith("Prezado Oficina Modelo Ltda \nTransportador: Transportes Rapidos,"))
        << m["text"].toString().toStdString();

    Executa({"update GER_REVENDA set NFE_MENSAGEM_EMAIL = 'Segue a nota.'"});
    EXPECT_TRUE(Envia("a@b.com"));
    m = Ultima();
    EXPECT_EQ(m["text"].toString().trimmed(), "Segue a nota.");
    EXPECT_EQ(Enderecos(m["cc"]).size(), 2);

    // A carrier without e-mail leaves the dealer's copy alone.
    Executa({"update FAT_CLIENTE set E_MAIL_CASA = '  ' where CLIENTE = 300"});
    EXPECT_TRUE(Envia("a@b.com"));
    EXPECT_EQ(Enderecos(Ultima()["cc"]), QStringList{"copia@revenda.com.br"});
}

// A log number the numbering could not give (-1) is never used as the row's key: no row, and the call fails.
TEST_F(EmailNfe, AFailingLogNumberWritesNoLogRow) {
    testsupport::NumeradorRecusado recusado(conexao->SQLConnection, {"GER_LOG_ENVIO_XML"});
    dialogs->queueAnswer(ui::mrOk);
    EXPECT_THROW(cliente->GravaLogEnvioEmailXML(1, 1, 4321, 100, rtl::EncodeDate(2016, 3, 5), "1", "a@b.com",
                                                "E-mail enviado."),
                 rtl::Exception);
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ENVIO_XML"), "0");
}

// A refused recipient and a server that is not listening take the failure road: error dialog, false, the
// reply in the log, no history row.
TEST_F(EmailNfe, ARefusedOrUnreachableServerFails) {
    Executa({"update GER_REVENDA set NFE_ENVIA_PDF = 'N'"});
    dialogs->queueAnswer(ui::mrOk);
    EXPECT_FALSE(Envia(testsupport::SmtpServer::RefusedRecipient()));
    const QString log = LogRow();
    EXPECT_TRUE(log.contains("Endereço de e-mail: " + testsupport::SmtpServer::RefusedRecipient() +
                             "\r\nResposta do Servidor: 127.0.0.1\r\nCódigo: 550\r\nDescricao: "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Destinatario recusado")) << log.toStdString();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "0");

    // Port 1 of the loopback: nothing listens there.
    Executa({"update GER_REVENDA set NFE_PORTA_EMAIL = 1"});
    dialogs->queueAnswer(ui::mrOk);
    EXPECT_FALSE(Envia("a@b.com"));
    EXPECT_TRUE(LogRow().endsWith("|E-mail não enviado. Verifique as configurações")) << LogRow().toStdString();
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "0");
}

// The dealer's Office 365 setting sends through the STARTTLS sender, signed in with the deciphered password. The
// ordinary sender with SSL off takes the STARTTLS that server offers too; without credentials it is refused: the
// reply and the configuration hint are logged, never the password.
TEST_F(EmailNfe, Office365SendsThroughStartTls) {
    using testsupport::SmtpServer;
    SmtpServer seguro({.tls = SmtpServer::Tls::StartTls, .authRequired = true});
    ASSERT_TRUE(seguro.Running()) << seguro.Error().toStdString();
    qputenv("PELMAR_SMTP_CA_FILE", SmtpServer::CaFile().toLocal8Bit());
    const QString chave = QDir(pasta.path()).filePath("pelmar.key");
    qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
    GeraArquivoChaveCript(chave);
    Executa({QString("update GER_REVENDA set NFE_UTILIZA_OFFICE_365 = 'S', NFE_ENVIA_PDF = 'N', "
                     "NFE_SERVIDOR_EMAIL = 'localhost', NFE_PORTA_EMAIL = %1, NFE_USUARIO_EMAIL = %2, "
                     "NFE_SENHA_EMAIL = %3")
                 .arg(seguro.Port())
                 .arg(rtl::QuotedStr(SmtpServer::User()), rtl::QuotedStr(Cript(SmtpServer::Password())))});
    EXPECT_TRUE(Envia("a@b.com"));
    ASSERT_EQ(seguro.Messages().size(), 1);
    const SmtpServer::Received r = seguro.Messages().first();
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.authLogin, SmtpServer::User());
    EXPECT_EQ(r.rcptTos, (QStringList{"a@b.com", "copia@revenda.com.br"}));
    EXPECT_TRUE(servidor.Messages().isEmpty());
    EXPECT_TRUE(LogRow().endsWith("|E-mail enviado.")) << LogRow().toStdString();
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "1");

    Executa({"update GER_REVENDA set NFE_UTILIZA_OFFICE_365 = 'N'"});
    EXPECT_TRUE(Envia("a@b.com"));
    ASSERT_EQ(seguro.Messages().size(), 2);
    EXPECT_TRUE(seguro.Messages().last().tls);
    EXPECT_TRUE(seguro.Messages().last().authTls);
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "2");

    Executa({"update GER_REVENDA set NFE_USUARIO_EMAIL = null"});
    dialogs->queueAnswer(ui::mrOk);
    EXPECT_FALSE(Envia("a@b.com"));
    EXPECT_EQ(seguro.Messages().size(), 2);
    const QString log = LogRow();
    EXPECT_TRUE(log.contains("\r\nCódigo: 530\r\n")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("\r\nSolução: Verifique a configuração de e-mail do cadastro de Empresa/Revenda."))
        << log.toStdString();
    EXPECT_FALSE(log.contains(SmtpServer::Password()));
    EXPECT_EQ(Valor("select count(*) from GER_NFE_HISTORICO"), "2");
}

// The correction letter and the B2B document are written only to be attached: whether the send went or was
// refused, they are gone afterwards. The issued XML is never removed, also when the program's folder is the
// folder of issued invoices.
TEST_F(EmailNfe, TheFilesWrittenForTheMessageAreRemovedAfterTheSend) {
    Executa({"update GER_REVENDA set NFE_ENVIA_PDF = 'N'"});
    const QString emitido = QDir(emitidas).filePath(kChave + "-nfe.xml");
    auto sobras = [&] {
        return QDir(pasta.path()).entryList({"Carta_Correcao_*", kChave + "-nfe.xml"}, QDir::Files);
    };
    struct TCaso {
        const char* nome;
        QString sql;
        QByteArray carta;
        QString destinatario;
        bool resultado;
        QString anexo;  // the first attachment received; empty: nothing received
    };
    const QString refusado = testsupport::SmtpServer::RefusedRecipient();
    const TCaso casos[] = {
        {"carta enviada", {}, "<envEvento/>", "a@b.com", true, "Carta_Correcao_"},
        {"carta recusada", {}, "<envEvento/>", refusado, false, {}},
        {"B2B enviado", "update FAT_CLIENTE set CONSIDERA_NFE_B2B = 'S'", {}, "a@b.com", true, kChave + "-nfe.xml"},
        {"B2B recusado", "update FAT_CLIENTE set CONSIDERA_NFE_B2B = 'S'", {}, refusado, false, {}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.sql.isEmpty()) Executa({c.sql});
        const qsizetype antes = servidor.Messages().size();
        if (!c.resultado) dialogs->queueAnswer(ui::mrOk);
        EXPECT_EQ(Envia(c.destinatario, false, true, c.carta), c.resultado);
        if (c.anexo.isEmpty()) {
            EXPECT_EQ(servidor.Messages().size(), antes);
        } else {
            ASSERT_EQ(servidor.Messages().size(), antes + 1);
            EXPECT_TRUE(Anexos(Ultima()).value(0).startsWith(c.anexo)) << Anexos(Ultima()).join(" ").toStdString();
        }
        EXPECT_EQ(sobras(), QStringList());
        EXPECT_TRUE(QFile::exists(emitido));
        Executa({"update FAT_CLIENTE set CONSIDERA_NFE_B2B = null"});
    }

    // The issued invoices kept in the program's folder itself: the B2B document goes out under the XML's name,
    // and the issued XML stays as it was.
    const QString noPrograma = QDir(pasta.path()).filePath(kChave + "-nfe.xml");
    QFile::copy(emitido, noPrograma);
    auto le = [](const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray autorizado = le(noPrograma);
    ASSERT_TRUE(autorizado.contains("<nfeProc"));
    Executa({"update FAT_CLIENTE set CONSIDERA_NFE_B2B = 'S'",
             "update GER_REVENDA set PASTA_NFE_EMITIDA = " + rtl::QuotedStr(pasta.path())});
    EXPECT_TRUE(Envia("a@b.com"));
    EXPECT_EQ(le(noPrograma), autorizado);
    const QString recebidos = QDir(pasta.path()).filePath("recebidos");
    QDir().mkpath(recebidos);
    const QJsonArray salvos =
        testsupport::SmtpServer::Parse(servidor.Messages().last().emlPath, recebidos)["attachments"].toArray();
    ASSERT_EQ(salvos.size(), 1);
    EXPECT_EQ(salvos[0].toObject()["filename"].toString(), kChave + "-nfe.xml");
    EXPECT_TRUE(le(salvos[0].toObject()["saved"].toString()).contains("<nfeProcB2B"));
}

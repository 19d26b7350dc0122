// Every operation against the tax-authority simulator: the arguments the module receives, the results read
// back, the files the bridge and the simulator keep.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bridge_operacoes.h"
#include "bridge_test_support.h"
#include "nfe/bridge/nfe_assinatura.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_consulta.h"
#include "nfe/bridge/nfe_distribuicao.h"
#include "nfe/bridge/nfe_dpec.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_inutilizacao.h"
#include "nfe/bridge/nfe_recepcao.h"
#include "nfe/bridge/nfe_status.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"

using namespace bridgetest;

namespace {

// Adds helpers to the simulator fixture that sign the NF-e fixture, read the journal and format
// dates.
class Servicos : public SimuladorTest {
protected:
    // The NF-e fixture signed by the simulator.
    QString NfeAssinada() {
        // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's ASSERT macros need a void
        // function. A failed signing therefore still returns whatever XmlRetorno holds, and the
        // caller goes on.
        nfe::TAssinaNFe assina;
        Preenche(assina);
        assina.set_XmlNfe(NfeSemAssinatura());
        EXPECT_TRUE(assina.Executa()) << assina.Motivo().toStdString() << assina.Detalhe().toStdString();
        return assina.XmlRetorno();
    }
    // The names of the arguments of the journal's line for a function, in the order received.
    QStringList Argumentos(const QString& funcao) const {
        // Journal lines are tab-separated: the function name first, then name=value fields. Only
        // the first line for the function counts; later calls are ignored. section(…, 0, 0) keeps
        // the text before the first '='. A function never called gives an empty list.
        for (const QString& linha : Diario()) {
            QStringList campos = linha.split(QLatin1Char('\t'));
            if (campos.takeFirst() != funcao) continue;
            for (QString& campo : campos)
                campo = campo.section(QLatin1Char('='), 0, 0);
            return campos;
        }
        return {};
    }
    // Formats to text so simulator timestamps compare exactly. The expected strings ("14:30:00")
    // show "nn" is minutes.
    QString Data(const rtl::TDateTime valor) const {
        return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), valor);
    }
};

// kComum holds the argument names that most services send first, in this order. The service URL
// follows, then kCertificado, then the operation's own document. RecepcaoNfe and AssinaNfe use
// other orders, which are checked in full.
const QStringList kComum = {"Versao", "TipoServico", "UrlWebService", "Ambiente", "CodigoUF"};
const QStringList kCertificado = {"SerialCertificado", "PathCertificado"};

} // namespace

TEST_F(Servicos, SendingAuthorisesSynchronouslyAndTheKeyThenAnswersConsultation) {
    // Fixing the simulator's date and time lets the received and processed timestamps be compared
    // to the second.
    Sefaz({{"configuracao", {{"dataHora", "2016-05-10T14:30:00"}}}});
    const QString assinada = NfeAssinada();
    nfe::TRecepcaoNFe envio;
    Preenche(envio);
    envio.set_XmlNfe(assinada);
    // Sincronia "1" makes the authorisation arrive in the same call (100). Without it, the
    // asynchronous test below gets 103 and a receipt.
    envio.set_Sincronia(QStringLiteral("1"));
    envio.set_Lote(17);
    envio.set_urlRecepcao(QStringLiteral("https://sefaz.local/autorizacao"));
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "100");
    EXPECT_EQ(envio.Motivo(), "Autorizado o uso da NF-e");
    EXPECT_EQ(envio.ChaveNfe(), kChave);
    EXPECT_EQ(envio.Protocolo().size(), 15);
    EXPECT_EQ(Data(envio.DtHrRecebimento()), "2016-05-10 14:30:00");
    EXPECT_TRUE(envio.XmlRetorno().contains("<protNFe versao=\"3.10\">"));
    EXPECT_EQ(envio.XmlEnvio(), assinada);
    // The order of arguments is part of what the module receives, so it is compared as a list.
    // EmiteNFCeContingencia comes last.
    EXPECT_EQ(Argumentos("RecepcaoNfe"),
              (QStringList{"Versao", "Sincronia", "TipoServico", "UrlWebService", "Ambiente", "CodigoUF", "Lote",
                           "urlRecepcao", "SerialCertificado", "PathCertificado", "XmlNfe", "EmiteNFCeContingencia"}));
    EXPECT_TRUE(Diario().last().contains("\tLote=17\t"));
    // The journal records the sent XML as a file name, not its content.
    EXPECT_TRUE(Diario().last().contains("\tXmlNfe=enviado_2.xml\t"));
    // The simulator's state file now holds the key as authorised, which the duplicate and
    // consultation checks below depend on.
    EXPECT_EQ(Sefaz()["notas"][kChave.toStdString()]["situacao"], "autorizada");

    // The same key again is a duplicate.
    const QString protocolo = envio.Protocolo();
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "204");

    nfe::TConsultaNFe consulta;
    Preenche(consulta);
    consulta.set_ChaveNfe(kChave);
    consulta.set_UrlConsultaNfe(QStringLiteral("https://sefaz.local/consulta"));
    ASSERT_TRUE(consulta.Executa());
    EXPECT_EQ(consulta.Status(), "100");
    EXPECT_EQ(consulta.Protocolo(), protocolo);
    EXPECT_EQ(Data(consulta.DtHrProcessamento()), "2016-05-10 14:30:00");
    EXPECT_EQ(Argumentos("ConsultaNfe"),
              (kComum + QStringList{"UrlConsultaNfe"} + kCertificado + QStringList{"ChaveNfe"}));

    // The password reached the module but never its journal.
    EXPECT_FALSE(LeArquivo(Simulador("journal.txt")).contains(CertificadoTeste().senha));
    // Both the journal and the simulator's state file are searched, since either could hold a copy
    // of the arguments.
    EXPECT_FALSE(LeArquivo(Simulador("sefaz.json")).contains(CertificadoTeste().senha));
}

TEST_F(Servicos, AsynchronousSendingIsPolledByItsReceiptAndJoinsTheProtocol) {
    // With two polls configured "in processing", the simulator answers 105 twice before deciding,
    // which the loop of two calls matches.
    Sefaz({{"configuracao", {{"consultasEmProcessamento", 2}}}});
    const QString assinada = NfeAssinada();
    nfe::TRecepcaoNFe envio;
    Preenche(envio);
    envio.set_XmlNfe(assinada);
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "103");
    ASSERT_EQ(envio.NroRecibo().size(), 15);

    nfe::TRetRecepcaoNFe retorno;
    Preenche(retorno);
    retorno.set_NroRecibo(envio.NroRecibo());
    retorno.set_urlRetRecepcao(QStringLiteral("https://sefaz.local/retorno"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(retorno.Executa());
        EXPECT_EQ(retorno.Status(), "105");
        EXPECT_EQ(retorno.Protocolo(), "");
    }
    ASSERT_TRUE(retorno.Executa());
    EXPECT_EQ(retorno.Status(), "100");
    EXPECT_EQ(retorno.Protocolo().size(), 15);
    EXPECT_EQ(Argumentos("RetRecepcaoNfe"),
              (kComum + QStringList{"urlRetRecepcao"} + kCertificado + QStringList{"NroRecibo"}));

    // The authorised document validates, and the signature survives it.
    QString proc;
    // Joins the signed NF-e with the returned protocol into an nfeProc. It is then written to disk
    // so the schema and signature checks can read it as a file.
    nfe::MontaNfeProc(assinada, retorno.XmlRetorno(), proc);
    GravaArquivo(Programa("proc.xml"), proc.toUtf8());
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(Programa("proc.xml"), "procNFe_v3.10.xsd"), "");
    EXPECT_EQ(ErrosDeAssinatura(Programa("proc.xml"), "infNFe", CertificadoTeste().pem), "");
}

TEST_F(Servicos, ScriptForcesThePollsBeforeTheTableDecides) {
    Sefaz(json::object());
    // Scripted answers are consumed before the simulator's table: first 105, then 104. The
    // scripted 105 carries no reason, yet Motivo reads "Lote em processamento", so a missing
    // reason is filled from the code.
    Roteiro({{"RetRecepcaoNfe", {{{"NfeCStat", "105"}}, {{"NfeCStat", 104}, {"NfeXMotivo", "Lote processado"}}}}});
    nfe::TRetRecepcaoNFe retorno;
    Preenche(retorno);
    retorno.set_NroRecibo(QStringLiteral("350000000000099"));
    ASSERT_TRUE(retorno.Executa());
    EXPECT_EQ(retorno.Status(), "105");
    EXPECT_EQ(retorno.Motivo(), "Lote em processamento");
    ASSERT_TRUE(retorno.Executa());
    EXPECT_EQ(retorno.Status(), "104");
    // The queue is empty: the table answers an unknown receipt.
    ASSERT_TRUE(retorno.Executa());
    EXPECT_EQ(retorno.Status(), "106");
}

// A schema folder in the configuration makes the simulator validate the sent NF-e. The same object
// then passes once given the signed document.
TEST_F(Servicos, SchemaFolderMakesAnUnsignedNfeFailWith225) {
    const QString esquema = testsupport::EsquemaNfe("nfe_v3.10.xsd");
    Sefaz({{"configuracao", {{"esquemas", QFileInfo(esquema).path().toStdString()}}}});
    nfe::TRecepcaoNFe envio;
    Preenche(envio);
    envio.set_XmlNfe(NfeSemAssinatura());
    envio.set_Sincronia(QStringLiteral("1"));
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "225");
    EXPECT_TRUE(envio.Detalhe().contains("Signature")) << envio.Detalhe().toStdString();
    envio.set_XmlNfe(NfeAssinada());
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "100");
}

TEST_F(Servicos, MiddlewareAnswersTheConsumerInvoiceExtras) {
    Sefaz(json::object());
    nfe::TRecepcaoNFe envio;
    // With the "MD" option, the answer also carries the compressed nfeProc, a base64 PDF and a URL
    // containing the key.
    Preenche(envio, QStringLiteral("MD"));
    envio.set_XmlNfe(NfeAssinada());
    envio.set_Sincronia(QStringLiteral("1"));
    envio.set_EmiteNFCeContingencia(true);
    ASSERT_TRUE(envio.Executa());
    EXPECT_EQ(envio.Status(), "100");
    EXPECT_TRUE(envio.XmlCompactado().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
    EXPECT_TRUE(envio.XmlCompactado().contains("<nProt>" + envio.Protocolo() + "</nProt>"));
    EXPECT_TRUE(QByteArray::fromBase64(envio.Danfe().toLatin1()).startsWith("%PDF-"));
    EXPECT_TRUE(envio.UrlDanfe().contains(kChave));
    // A true flag is written to the journal as "S".
    EXPECT_TRUE(Diario().last().endsWith("\tEmiteNFCeContingencia=S"));

    nfe::TConsultaNFe consulta;
    Preenche(consulta, QStringLiteral("MD"));
    consulta.set_ChaveNfe(kChave);
    ASSERT_TRUE(consulta.Executa());
    EXPECT_EQ(consulta.XmlCompactado(), envio.XmlCompactado());
    EXPECT_FALSE(consulta.Danfe().isEmpty());
}

// A consumer invoice whose compressed XML would inflate past the limit of the distribution download (a few
// kilobytes expanding to megabytes) is refused with that road's message.
TEST_F(Servicos, CompressedXmlThatDoesNotDecodeOrIsTooLargeRaisesBeforeTheStatusIsRead) {
    // The document is the decompression limit plus the 19 bytes of its tags, so it inflates one
    // tag's width past the limit. Its compressed base64 stays under 16 KB. A fresh consulta per
    // case keeps Status at its default, so the empty status shows the error was raised before any
    // status was read.
    const QByteArray grande = "<nfeProc>" + QByteArray(nfe::kLimiteXmlDescompactado, ' ') + "</nfeProc>";
    const std::string grandeCompactado = Gzip(grande).toBase64().toStdString();
    ASSERT_LT(grandeCompactado.size(), 16384u);
    const std::pair<std::string, const char*> casos[] = {
        {"não é base64!", "XML compactado inválido: o texto não é base64"},
        {"bWVyYW1lbnRlIHRleHRv", "XML compactado inválido: os dados não são gzip"},
        {grandeCompactado, "XML compactado recusado: passa de 4194304 bytes descompactado"},
    };
    for (const auto& [compactado, mensagem] : casos) {
        Roteiro({{"ConsultaNfe", {{{"NfeCStat", "100"}, {"NfceXmlComp", compactado}}}}});
        nfe::TConsultaNFe consulta;
        Preenche(consulta);
        try {
            consulta.Executa();
            ADD_FAILURE() << "no exception for " << compactado.substr(0, 40);
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(mensagem));
        }
        EXPECT_EQ(consulta.Status(), "");
    }
}

TEST_F(Servicos, ServiceStatusComesFromTheTableByState) {
    // The status table lists only state 41. The object's answer of 107 shows that the state filled
    // in by Preenche falls outside it, while the direct call below passes 41 and gets the listed
    // 108.
    Sefaz({{"status", {{"41", 108}}}});
    nfe::TConsultaServico status;
    Preenche(status);
    status.set_UrlConsultaServico(QStringLiteral("https://sefaz.local/status"));
    ASSERT_TRUE(status.Executa());
    EXPECT_EQ(status.Status(), "107");
    EXPECT_TRUE(status.XmlRetorno().contains("<cStat>107</cStat>"));
    EXPECT_EQ(Argumentos("ConsultaStatus"), (kComum + QStringList{"UrlConsultaServico"} + kCertificado));

    QString codigo, motivo;
    // The free function returns the code and reason through its last two parameters, not as a
    // return value.
    nfe::ConsultaStatusServico("3.10", "https://sefaz.local/status", 2, 41, "https://integracao.local/nfe",
                               "98765432000198", "4660", CertificadoTeste().pfx, CertificadoTeste().senha, "", codigo,
                               motivo);
    EXPECT_EQ(codigo, "108");
    EXPECT_EQ(motivo, "Servico Paralisado Momentaneamente (curto prazo)");
}

TEST_F(Servicos, CancellationMarksTheKeyAndKeepsACopyOfTheSentEvent) {
    // The note is seeded as authorised with a protocol, so cancellation event 110111 is accepted
    // (135) and moves the note to "cancelada".
    Sefaz({{"notas", {{kChave.toStdString(), {{"situacao", "autorizada"}, {"protocolo", "135150000000001"}}}}}});
    nfe::TEvento evento;
    Preenche(evento);
    evento.set_TipoEvento(QStringLiteral("110111"));
    evento.set_ChaveNfe(kChave);
    evento.set_Protocolo(QStringLiteral("135150000000001"));
    evento.set_MotivoOUCorrecao(QStringLiteral("Cliente desistiu da compra"));
    evento.set_FusoLocal(3);
    evento.set_DtHrRequisicao(rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(14, 30, 0, 0));
    evento.set_Lote(1);
    evento.set_UrlEvento(QStringLiteral("https://sefaz.local/evento"));
    ASSERT_TRUE(evento.Executa());
    EXPECT_EQ(evento.Status(), "135");
    EXPECT_EQ(evento.ProtocoloEvento().size(), 15);
    EXPECT_EQ(Sefaz()["notas"][kChave.toStdString()]["situacao"], "cancelada");
    EXPECT_EQ(Argumentos("EventoNfe"), (kComum + QStringList{"UrlEvento"} + kCertificado + QStringList{"XmlEvento"}));
    EXPECT_TRUE(evento.XmlEnvio().contains("<verEvento>1.00</verEvento>"));

    const QStringList copias = QDir(Programa("work")).entryList({"*-eve.xml"}, QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    // Copy names are a 14-digit timestamp, a 3-digit counter and "-eve.xml": 14 + 3 + 8 = 25
    // characters.
    EXPECT_EQ(copias.first().size(), 14 + 3 + 8);
    EXPECT_EQ(LeArquivo(Programa("work/" + copias.first())), evento.XmlEnvio());

    // Cancelled: consultation answers 101; a second cancellation 218. Each call keeps its own copy.
    nfe::TConsultaNFe consulta;
    Preenche(consulta);
    consulta.set_ChaveNfe(kChave);
    ASSERT_TRUE(consulta.Executa());
    EXPECT_EQ(consulta.Status(), "101");
    ASSERT_TRUE(evento.Executa());
    EXPECT_EQ(evento.Status(), "218");
    // The rejected second cancellation (218) still leaves its own copy, giving two files.
    EXPECT_EQ(QDir(Programa("work")).entryList({"*-eve.xml"}, QDir::Files).size(), 2);
}

TEST_F(Servicos, EventCopyTakesTheNextFreeNameWithinTheSameSecond) {
    // Freezing the clock makes every name begin with 20160510143000. Counters 000 to 699 are taken
    // except 123, which is 699 files.
    const rtl::ScopedClock relogio(QDateTime(QDate(2016, 5, 10), QTime(14, 30)));
    for (int numero = 0; numero < 700; ++numero)
        if (numero != 123)
            GravaArquivo(Programa(QStringLiteral("work/20160510143000%1-eve.xml").arg(numero, 3, 10, QLatin1Char('0'))),
                         "ocupado");
    nfe::TEvento evento;
    Preenche(evento);
    evento.set_TipoEvento(QStringLiteral("210210"));
    evento.set_ChaveNfe(kChave);
    ASSERT_TRUE(evento.Executa());
    // The search runs upward from 000, so the first free counter 123 is used rather than 700. The
    // neighbour 124 keeps its content, and the total reaches exactly 700.
    EXPECT_EQ(LeArquivo(Programa("work/20160510143000123-eve.xml")), evento.XmlEnvio());
    EXPECT_EQ(LeArquivo(Programa("work/20160510143000124-eve.xml")), "ocupado");
    EXPECT_EQ(QDir(Programa("work")).entryList(QDir::Files).size(), 700);
}

TEST_F(Servicos, MalformedSentEventIsNotCopied) {
    // The scripted sent event has unclosed elements, so it is not well-formed XML.
    Roteiro({{"EventoNfe", {{{"NfeCStat", "135"}, {"NfeEnv", "<envEvento><evento>"}}}}});
    nfe::TEvento evento;
    Preenche(evento);
    evento.set_TipoEvento(QStringLiteral("210210"));
    evento.set_ChaveNfe(kChave);
    ASSERT_TRUE(evento.Executa());
    EXPECT_EQ(evento.Status(), "135");
    EXPECT_EQ(evento.XmlEnvio(), "<envEvento><evento>");
    // This holds whether the work folder was never created or exists with no files.
    EXPECT_FALSE(QDir(Programa("work")).exists() && !QDir(Programa("work")).entryList(QDir::Files).isEmpty());
}

TEST_F(Servicos, VoidingAnswers102WithItsProtocol) {
    nfe::TInutilizaNfe inutiliza;
    Preenche(inutiliza);
    PreencheInutilizacao(inutiliza);
    inutiliza.set_urlInutilizacao(QStringLiteral("https://sefaz.local/inutilizacao"));
    // The simulator echoes the voided range given by PreencheInutilizacao, ending at 10.
    ASSERT_TRUE(inutiliza.Executa());
    EXPECT_EQ(inutiliza.Status(), "102");
    EXPECT_EQ(inutiliza.Protocolo().size(), 15);
    EXPECT_TRUE(inutiliza.XmlRetorno().contains("<nNFFin>10</nNFFin>"));
    EXPECT_EQ(Argumentos("InutilizaNfe"),
              (kComum + QStringList{"urlInutilizacao"} + kCertificado + QStringList{"XmlInutilizacao"}));
}

TEST_F(Servicos, DpecAnswerIsKeptUnderTheKeyAndItsRegistrationRead) {
    Sefaz({{"configuracao", {{"dataHora", "2016-05-10T14:30:00"}}}});
    nfe::TRecepcaoDpec dpec;
    Preenche(dpec);
    dpec.set_chNFe(kChave);
    dpec.set_CpfCnpj(QStringLiteral("12345678000195"));
    dpec.set_UF(QStringLiteral("SP"));
    dpec.set_vNF(1500);
    dpec.set_verProc(QStringLiteral("Pelmar 1.0"));
    dpec.set_urlRecepcaoDpec(QStringLiteral("https://sefaz.local/dpec"));
    ASSERT_TRUE(dpec.Executa());
    EXPECT_EQ(dpec.Status(), "124");
    EXPECT_EQ(dpec.NroRegDpec().size(), 15);
    EXPECT_EQ(Data(dpec.DtHrRegDpec()), "2016-05-10 14:30:00");
    // The answer document is written into the program folder under the key's name, with an
    // ISO-8859-1 XML header.
    const QString arquivo = Programa("Ret_DPec_" + kChave + ".xml");
    EXPECT_TRUE(LeArquivo(arquivo).startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TarnekDmNfeRet>"));
    EXPECT_TRUE(LeArquivo(arquivo).contains("<nRegDPEC>" + dpec.NroRegDpec() + "</nRegDPEC>"));
    EXPECT_EQ(Argumentos("RecepcaoDpec"),
              (kComum + QStringList{"urlRecepcaoDpec"} + kCertificado + QStringList{"XmlDpec"}));
    // The note's state in the simulator becomes "dpec".
    EXPECT_EQ(Sefaz()["notas"][kChave.toStdString()]["situacao"], "dpec");

    // A key that is not 44 digits names no file: the write fails and the error goes on.
    dpec.set_chNFe(QStringLiteral("../../fora"));
    // The key-to-file-name check raises for any key that is not 44 digits. The exception leaves
    // Executa, so nothing is written outside the folder.
    EXPECT_THROW(dpec.Executa(), rtl::Exception);
    EXPECT_FALSE(QFile::exists(Programa("../../foraRet_DPec_.xml")));
}

TEST_F(Servicos, DistributionHandsOutTheDocumentsAfterTheLastNsu) {
    // Each file's number in the simulator's distribution folder is its NSU.
    GravaArquivo(Simulador("distribuicao/1.xml"), "<resNFe versao=\"1.00\"><chNFe>1</chNFe></resNFe>");
    GravaArquivo(Simulador("distribuicao/2.xml"), FixtureXml("310_nfeproc_55.xml").toUtf8());
    GravaArquivo(Simulador("distribuicao/3.xml"), "<resEvento versao=\"1.00\"><chNFe>3</chNFe></resEvento>");
    nfe::TDistribuicaoDFe distribuicao;
    Preenche(distribuicao);
    distribuicao.set_ultNSU(1);
    distribuicao.set_urlDistribuicaoDFe(QStringLiteral("https://dfe.local/distribuicao"));
    // With ultNSU 1, only NSUs 2 and 3 are handed out (138). NSUs are padded to 15 digits.
    ASSERT_TRUE(distribuicao.Executa());
    EXPECT_EQ(distribuicao.Status(), "138");
    const QString retorno = distribuicao.XmlRetorno();
    EXPECT_TRUE(retorno.contains("<ultNSU>000000000000003</ultNSU><maxNSU>000000000000003</maxNSU>"));
    EXPECT_FALSE(retorno.contains("NSU=\"000000000000001\""));
    const QString prefixo = "<docZip NSU=\"000000000000003\" schema=\"resEvento_v1.00.xsd\">";
    const qsizetype inicio = retorno.indexOf(prefixo) + prefixo.size();
    // indexOf gives -1 when the prefix is missing, making inicio one less than the prefix size.
    // The assertion therefore fails before mid() reads the wrong text.
    ASSERT_GT(inicio, prefixo.size());
    // Each docZip holds base64 of a gzip document. The schema attribute follows its root element:
    // resEvento gets resEvento_v1.00.xsd and nfeProc gets procNFe_v3.10.xsd.
    EXPECT_EQ(nfe::DescompactaXmlBase64(retorno.mid(inicio, retorno.indexOf("</docZip>", inicio) - inicio)),
              "<resEvento versao=\"1.00\"><chNFe>3</chNFe></resEvento>");
    EXPECT_TRUE(retorno.contains("NSU=\"000000000000002\" schema=\"procNFe_v3.10.xsd\""));
    EXPECT_EQ(Argumentos("DistribuicaoNFe"),
              (kComum + QStringList{"ultNSU", "Cnpj", "urlDistribuicaoDFe"} + kCertificado));

    distribuicao.set_ultNSU(3);
    ASSERT_TRUE(distribuicao.Executa());
    // Nothing lies after NSU 3, so the answer is 137.
    EXPECT_EQ(distribuicao.Status(), "137");
}

TEST_F(Servicos, InternetCheckAnswersTheModuleOrItsError) {
    // On success the error text is cleared, so "antigo" becomes empty.
    QString erro = "antigo";
    EXPECT_TRUE(nfe::VerificaAcessoInternet("NFe", "https://integracao.local/nfe", erro));
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Diario().last(), "AcessoInternet\tTipoUtilizacao=NFe\tWsIntegracao=https://integracao.local/nfe");
    // The "offline" file makes the simulator report no access. That gives false with an empty
    // error, while a raised module error gives false with the prefixed message.
    GravaArquivo(Simulador("offline"), "");
    EXPECT_FALSE(nfe::VerificaAcessoInternet("NFe", "", erro));
    EXPECT_EQ(erro, "");
    Roteiro({{"AcessoInternet", {{{"raise", "Tempo de conexão esgotado"}}}}});
    EXPECT_FALSE(nfe::VerificaAcessoInternet("NFe", "", erro));
    EXPECT_EQ(erro, "Erro ao executar módulo [TarnekZovNfeCon]: Tempo de conexão esgotado");
}

TEST_F(Servicos, SigningWithoutAUsableCertificateAnswersANineStatus) {
    nfe::TAssinaNFe assina;
    Preenche(assina);
    assina.set_XmlNfe(NfeSemAssinatura());
    assina.set_PathCertificado(Programa("nao-existe.pfx"));
    // A missing pfx gives 9100 and a wrong password gives 9101. Executa returns false in both, and
    // the wrong password appears neither in the detail nor in the journal.
    EXPECT_FALSE(assina.Executa());
    EXPECT_EQ(assina.Status(), "9100");
    EXPECT_EQ(assina.Motivo(), "Certificado digital não encontrado");
    assina.set_PathCertificado(CertificadoTeste().pfx);
    assina.set_PasswordCertificado(QStringLiteral("senha errada"));
    EXPECT_FALSE(assina.Executa());
    EXPECT_EQ(assina.Status(), "9101");
    EXPECT_FALSE(assina.Detalhe().contains("senha errada"));
    EXPECT_FALSE(LeArquivo(Simulador("journal.txt")).contains("senha errada"));
}

TEST_F(Servicos, SignedDocumentVerifiesAndIsNotSignedTwice) {
    const QString assinada = NfeAssinada();
    GravaArquivo(Programa("assinada.xml"), assinada.toUtf8());
    EXPECT_EQ(ErrosDeAssinatura(Programa("assinada.xml"), "infNFe", CertificadoTeste().pem), "");
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(Programa("assinada.xml"), "nfe_v3.10.xsd"), "");
    EXPECT_TRUE(assinada.contains("<X509Certificate>"));

    // Signing sends fewer arguments than the services: no Versao, Ambiente or CodigoUF.
    EXPECT_EQ(Argumentos("AssinaNfe"), (QStringList{"TipoServico", "UrlWebService", "SerialCertificado",
                                                    "PathCertificado", "TipoAssinatura", "XmlNfe"}));
    // An already signed document comes back unchanged with an empty Status, and the journal size
    // shows the module was not called.
    const qsizetype chamadas = Diario().size();
    nfe::TAssinaNFe assina;
    Preenche(assina);
    assina.set_XmlNfe(assinada);
    EXPECT_TRUE(assina.Executa());
    EXPECT_EQ(assina.XmlRetorno(), assinada);
    EXPECT_EQ(assina.Status(), "");
    EXPECT_EQ(Diario().size(), chamadas);
}

TEST_F(Servicos, GivenASerialAndNoFileTheStoreCertificateSigns) {
    // The test certificate as a PKCS#12 file without a password in the user's certificate store.
    QTemporaryDir loja;
    const QString pem = Programa("certificado-e-chave.pem");
    // The first openssl run writes the test certificate and key to an unencrypted PEM. The second
    // exports it as a pfx with an empty password into the temporary store. Each run must finish
    // within 60 seconds and exit 0.
    for (const QStringList& argumentos :
         {QStringList{"pkcs12", "-in", CertificadoTeste().pfx, "-passin", "pass:" + CertificadoTeste().senha, "-nodes",
                      "-out", pem},
          QStringList{"pkcs12", "-export", "-in", pem, "-out", loja.filePath("empresa.pfx"), "-passout", "pass:"}}) {
        QProcess openssl;
        openssl.start("openssl", argumentos);
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    }
    // The environment variable points certificate lookup at the temporary store. It is set before
    // signing and removed at the end.
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(loja.path()));
    nfe::TAssinaNFe assina;
    Preenche(assina);
    assina.set_PathCertificado(QString());
    assina.set_PasswordCertificado(QString());
    assina.set_SerialCertificado(QStringLiteral("1234")); // 4660 as the store shows it
    assina.set_XmlNfe(NfeSemAssinatura());
    const bool assinou = assina.Executa();
    EXPECT_TRUE(assinou) << assina.Motivo().toStdString() << assina.Detalhe().toStdString();
    GravaArquivo(Programa("assinada.xml"), assina.XmlRetorno().toUtf8());
    EXPECT_EQ(ErrosDeAssinatura(Programa("assinada.xml"), "infNFe", CertificadoTeste().pem), "");

    assina.set_SerialCertificado(QStringLiteral("4660"));
    // No store certificate matches serial "4660", so signing fails with the same 9100 as a missing
    // file.
    EXPECT_FALSE(assina.Executa());
    EXPECT_EQ(assina.Status(), "9100");
    qunsetenv("PELMAR_CERT_STORE");
}

// NF-e events, cancellation, correction letter and number voiding through the general-functions pair, against
// the simulator: what each call sends, what it answers and the answer files it leaves.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <functional>

#include "platform/rtl/sysutils.h"
#include "tests/data/functions/nfe_fixture.h"

namespace {

// The text of the first element of that name in a document.
QString Tag(const QString& xml, const QString& nome) {
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(xml).captured(1);
}

QString Cp1252(const QByteArray& texto) {
    return QStringDecoder("windows-1252").decode(texto);
}

struct Resultado {
    bool ok = false;
    int status = 0;
    QString descricao, protocolo, xml, envio;
};

} // namespace

class NfeEventosTest : public NfeFuncoesTest {
protected:
    void SetUp() override {
        NfeFuncoesTest::SetUp();
        Carrega();
    }
    // The dealer's settings into the session, as a screen does before these operations.
    void Carrega() {
        QString descricao, status;
        ASSERT_TRUE(Funcoes().VerificaServidoNFeZubo(1, 1, descricao, status, false, "NFe"));
    }

    Resultado Evento(const QString& tipo, const QString& chave, int sequencia = 1, const QByteArray& motivo = {}) {
        Resultado r;
        QByteArray xml, envio;
        r.ok = Funcoes().EventoNFe(1, 1, sequencia, tipo, chave, "ignorado", motivo, 7, r.descricao, r.protocolo,
                                   r.status, xml, envio);
        r.xml = Cp1252(xml);
        r.envio = Cp1252(envio);
        return r;
    }
    Resultado Carta(const QString& chave, int sequencia, const QByteArray& correcao = "Corrige o endereco") {
        Resultado r;
        QByteArray xml, envio;
        r.ok = Funcoes().CartaCorrecaoNFe(1, 1, sequencia, chave, correcao, 8, r.descricao, r.protocolo, r.status, xml,
                                          envio);
        r.xml = Cp1252(xml);
        r.envio = Cp1252(envio);
        return r;
    }
    Resultado Cancela(const QString& chave, const QString& protocoloEmissao = "135240000000001",
                      const QString& protocoloCancel = {}) {
        Resultado r;
        QByteArray xml;
        r.protocolo = protocoloCancel;
        r.ok = Funcoes().CancelaNFe(1, 1, chave, protocoloEmissao, "Venda desfeita pelo cliente", "ignorado", "9.99", 9,
                                    r.descricao, r.protocolo, r.status, xml);
        r.xml = Cp1252(xml);
        return r;
    }
    // The document the simulator received in the last EventoNfe call.
    QString UltimoEnvio() const {
        const auto chamadas = Chamadas("EventoNfe");
        return chamadas.isEmpty() ? QString() : bridgetest::LeArquivo(sim.Simulador(chamadas.last()["XmlEvento"]));
    }
    QString Emitidas(const QString& nome = {}) const { return QDir(Arquivo("emitidas/nfe")).filePath(nome); }
};

// A registered event ("135") leaves the authority's answer in the issued-invoice folder (created), named after
// the key; a rejection and a module failure leave none.
TEST_F(NfeEventosTest, RegisteredEventsLeaveTheirAnswerFile) {
    const QString chave = Chave();
    Autorizada(chave, "135240000000001");
    ASSERT_FALSE(QDir(Emitidas()).exists());
    struct Caso {
        const char* nome;
        std::function<Resultado()> chama;
        QString arquivo;
    };
    const QList<Caso> casos = {
        {"event", [&] { return Evento("210210", chave, 1); }, chave + "01-eve.xml"},
        {"correction letter", [&] { return Carta(chave, 3); }, chave + "03-cce.xml"},
        {"cancellation", [&] { return Cancela(chave); }, chave + "-can.xml"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = c.chama();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.status, 135) << r.descricao.toStdString();
        EXPECT_FALSE(r.protocolo.isEmpty());
        EXPECT_TRUE(r.xml.contains("<cStat>135</cStat>")) << r.xml.toStdString();
        // The simulator signs every event with the certificate: the password reached it deciphered.
        EXPECT_TRUE(UltimoEnvio().contains("<Signature")) << UltimoEnvio().toStdString();
        EXPECT_EQ(QString::fromUtf8(LeBytes(Emitidas(c.arquivo))), r.xml);
    }
    EXPECT_EQ(QDir(Emitidas()).entryList(QDir::Files).size(), 3);

    // Rejected: the key is cancelled now (218); a correction letter of an unknown key (217).
    const Resultado rejeitada = Cancela(chave);
    EXPECT_TRUE(rejeitada.ok);
    EXPECT_EQ(rejeitada.status, 218);
    EXPECT_FALSE(rejeitada.descricao.isEmpty());
    const QString outra = chave.left(25) + "99999" + chave.mid(30);
    const Resultado desconhecida = Carta(outra, 1);
    EXPECT_TRUE(desconhecida.ok);
    EXPECT_EQ(desconhecida.status, 217);
    EXPECT_FALSE(QFile::exists(Emitidas(outra + "01-cce.xml")));

    // A module failure: false, 9000 and the module's reason.
    sim.Roteiro({{"EventoNfe", {{{"raise", "sem comunicação"}}}}});
    const Resultado falha = Evento("210200", outra, 2);
    EXPECT_FALSE(falha.ok);
    EXPECT_EQ(falha.status, 9000);
    EXPECT_EQ(falha.descricao, "Erro ao executar módulo [TarnekZovNfeCon]");
    EXPECT_FALSE(QFile::exists(Emitidas(outra + "02-eve.xml")));
    EXPECT_EQ(QDir(Emitidas()).entryList(QDir::Files).size(), 3);
}

// The answer file is written in the encoding its declaration names, UTF-8 when it names none.
TEST_F(NfeEventosTest, AnswerFileKeepsTheDocumentsEncoding) {
    const QString corpo = "<retEnvEvento><cStat>135</cStat><xMotivo>Evento registrado e vinculado à NF-e, ação "
                          "concluída</xMotivo></retEnvEvento>";
    struct Caso {
        QString xml;
        const char* codificacao;
    };
    const QList<Caso> casos = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo, "ISO-8859-1"},
        {"<?xml version='1.0' encoding='windows-1252'?>" + corpo, "windows-1252"},
        {"<?xml version=\"1.0\"?>" + corpo, "UTF-8"},
        {corpo, "UTF-8"},
    };
    int sequencia = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codificacao);
        ++sequencia;
        sim.Roteiro({{"EventoNfe",
                      {{{"NfeCStat", "135"}, {"NfeProtocolo", "135240000000777"}, {"NfeXml", c.xml.toStdString()}}}}});
        const Resultado r = Evento("210200", Chave(), sequencia);
        ASSERT_EQ(r.status, 135);
        const QString arquivo = Emitidas(Chave() + QStringLiteral("%1-eve.xml").arg(sequencia, 2, 10, QChar('0')));
        EXPECT_EQ(LeBytes(arquivo), QStringEncoder(c.codificacao).encode(c.xml));
    }
}

// A key that is not 44 digits never names a file: the event's result stands and the log says why.
TEST_F(NfeEventosTest, KeyThatIsNotFortyFourDigitsWritesNoFile) {
    for (const QString& chave : {QStringLiteral("123"), QStringLiteral("../../../../tmp/") + Chave().left(29)}) {
        SCOPED_TRACE(chave.toStdString());
        const Resultado r = Evento("210210", chave);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.status, 135);
        EXPECT_FALSE(QDir(Emitidas()).exists() && !QDir(Emitidas()).entryList(QDir::Files).isEmpty());
        const QString log = QString::fromUtf8(LeBytes(Arquivo("logbrisar.txt")));
        EXPECT_TRUE(log.contains("Chave de acesso inválida para nome de arquivo: \"" + chave + "\""))
            << log.toStdString();
    }
    EXPECT_FALSE(QFile::exists("/tmp/" + Chave().left(29) + "01-eve.xml"));
}

// A cancellation of a key issued in contingency (type 6 or 7) goes to the contingency state's addresses, which
// the session gets back afterwards; the receiving body comes from the normal state's cancellation column.
TEST_F(NfeEventosTest, CancellationInContingencyUsesTheContingencyAddresses) {
    struct Caso {
        QChar tipoEmissao;
        QString url;
    };
    for (const Caso& c :
         {Caso{'7', Endereco("RS", "hom", "NFECANCELAMENTO")}, Caso{'6', Endereco("RS", "hom", "NFECANCELAMENTO")},
          Caso{'1', Endereco("SP", "hom", "NFECANCELAMENTO")}}) {
        SCOPED_TRACE(c.tipoEmissao.toLatin1());
        LimpaDiario();
        const QString chave = Chave("55", c.tipoEmissao);
        Autorizada(chave, "135240000000001");
        EXPECT_EQ(Cancela(chave).status, 135);
        ASSERT_EQ(Chamadas("EventoNfe").size(), 1);
        EXPECT_EQ(Chamadas("EventoNfe")[0]["UrlEvento"], c.url);
        EXPECT_EQ(aplicacao->WsNfeCancelamento(), Endereco("SP", "hom", "NFECANCELAMENTO"));
        EXPECT_EQ(aplicacao->WsNfeEvento(), Endereco("SP", "hom", "NFEEVENTO"));
    }
    // Without a cancellation address of its own the event address is used (and restored as it was).
    Executa({"update GER_NFE_WEBSERVICE set HOM_NFECANCELAMENTO = NULL"});
    Carrega();
    LimpaDiario();
    Cancela(Chave("55", '7'));
    EXPECT_EQ(Chamadas("EventoNfe")[0]["UrlEvento"], Endereco("RS", "hom", "NFEEVENTO"));
    EXPECT_EQ(aplicacao->WsNfeCancelamento(), "");
}

// The cancellation's body code goes into the state code the module gets.
TEST_F(NfeEventosTest, CancellationBodyCode) {
    struct Caso {
        const char* cancel;   // HOM_ORGAO_CANCEL
        const char* evento;   // HOM_ORGAO_EVENTO
        const char* tipo;     // TIPO_AUTORIZADO
        bool semCancelamento; // no cancellation address: the event columns count
        const char* esperado;
    };
    const Caso casos[] = {
        {"41", "77", "", false, "41"}, {"0", "", "N", false, "35"}, {"", "", "SV", false, "90"},
        {"0", "", "SV", false, "90"},  {"", "77", "", true, "77"},  {"", "", "", true, "35"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_CANCEL = %1, HOM_ORGAO_EVENTO = %2,"
                                " TIPO_AUTORIZADO = %3, HOM_NFECANCELAMENTO = %4 where WS_UF = 'SP'")
                     .arg(rtl::QuotedStr(c.cancel), rtl::QuotedStr(c.evento), rtl::QuotedStr(c.tipo),
                          c.semCancelamento ? QStringLiteral("NULL")
                                            : rtl::QuotedStr(Endereco("SP", "hom", "NFECANCELAMENTO")))});
        Carrega();
        LimpaDiario();
        Cancela(Chave());
        ASSERT_EQ(Chamadas("EventoNfe").size(), 1);
        EXPECT_EQ(Chamadas("EventoNfe")[0]["CodigoUF"], c.esperado);
        EXPECT_EQ(Tag(UltimoEnvio(), "cOrgao"), c.esperado);
    }
}

// A body code that is not a number raises the conversion error after the session's addresses are restored.
TEST_F(NfeEventosTest, BodyCodeThatIsNotANumberRaises) {
    Executa({"update GER_NFE_WEBSERVICE set HOM_ORGAO_CANCEL = 'X9' where WS_UF = 'SP'"});
    EXPECT_THROW(Cancela(Chave("55", '7')), rtl::EConvertError);
    EXPECT_EQ(aplicacao->WsNfeCancelamento(), Endereco("SP", "hom", "NFECANCELAMENTO"));
    EXPECT_EQ(aplicacao->WsNfeEvento(), Endereco("SP", "hom", "NFEEVENTO"));
    EXPECT_TRUE(Chamadas("EventoNfe").isEmpty());
}

// pProtocoloCancel empty or "null" sends the emission protocol and comes back as the event's; a protocol
// passed in is sent and left as it was.
TEST_F(NfeEventosTest, CancellationProtocol) {
    for (const QString& dado : {QString(), QStringLiteral("null"), QStringLiteral("135240000000555")}) {
        SCOPED_TRACE(dado.toStdString());
        const QString chave = Chave("55", '1').left(30) + QString::number(dado.size()) + Chave().mid(31);
        Autorizada(chave, "135240000000001");
        const Resultado r = Cancela(chave, "135240000000001", dado);
        ASSERT_EQ(r.status, 135);
        const bool semProtocolo = dado.isEmpty() || dado == "null";
        EXPECT_EQ(Tag(UltimoEnvio(), "nProt"), semProtocolo ? "135240000000001" : dado);
        EXPECT_EQ(r.protocolo, semProtocolo ? Tag(r.xml, "nProt") : dado);
        EXPECT_FALSE(r.protocolo.isEmpty());
    }
}

// The address and the receiving body of an event: the manifestation events have their own when set.
TEST_F(NfeEventosTest, EventAddressAndBody) {
    struct Caso {
        const char* tipo;
        const char* mandest; // HOM_ORGAO_MANDEST
        const char* evento;  // HOM_ORGAO_EVENTO
        bool enderecoManifesto;
        QString url;
        const char* orgao;
    };
    const QString manifesto = Endereco("SP", "hom", "MANIFESTO_DEST");
    const QString evento = Endereco("SP", "hom", "NFEEVENTO");
    const Caso casos[] = {
        {"210210", "91", "43", true, manifesto, "91"}, {"210210", "", "43", true, manifesto, "35"},
        {"210240", "", "", false, evento, "35"},       {"110110", "91", "43", true, evento, "43"},
        {"110110", "91", "", true, evento, "35"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.orgao);
        Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_MANDEST = %1, HOM_ORGAO_EVENTO = %2,"
                                " HOM_MANIFESTO_DEST = %3 where WS_UF = 'SP'")
                     .arg(rtl::QuotedStr(c.mandest), rtl::QuotedStr(c.evento),
                          c.enderecoManifesto ? rtl::QuotedStr(manifesto) : QStringLiteral("NULL"))});
        Carrega();
        LimpaDiario();
        const Resultado r = Evento(c.tipo, Chave(), 1, "Operação não realizada");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Chamadas("EventoNfe")[0]["UrlEvento"], c.url);
        EXPECT_EQ(Tag(r.envio, "cOrgao"), c.orgao);
        EXPECT_EQ(Tag(r.envio, "tpEvento"), c.tipo);
    }
}

// The correction letter's body: its own column when the dealer has a correction-letter address, else the
// event column; "0" or empty gives "91" for a virtual authority, else the state's receiving body.
TEST_F(NfeEventosTest, CorrectionLetterBody) {
    struct Caso {
        bool enderecoCarta;
        const char* ccorrecao;
        const char* evento;
        const char* tipo;
        const char* orgao;
    };
    const Caso casos[] = {
        {true, "44", "45", "", "44"}, {false, "44", "45", "", "45"}, {true, "0", "45", "SV", "91"},
        {false, "", "", "", "35"},    {true, "", "", "N", "35"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.orgao);
        Executa({QStringLiteral("update GER_NFE_WEBSERVICE set HOM_ORGAO_CCORRECAO = %1, HOM_ORGAO_EVENTO = %2,"
                                " TIPO_AUTORIZADO = %3, HOM_CARTA_CORRECAO = %4 where WS_UF = 'SP'")
                     .arg(rtl::QuotedStr(c.ccorrecao), rtl::QuotedStr(c.evento), rtl::QuotedStr(c.tipo),
                          c.enderecoCarta ? rtl::QuotedStr(Endereco("SP", "hom", "CARTA_CORRECAO"))
                                          : QStringLiteral("NULL"))});
        Carrega();
        LimpaDiario();
        const Resultado r = Carta(Chave(), 2, "  Endereço do destinatário corrigido  ");
        EXPECT_EQ(Tag(r.envio, "cOrgao"), c.orgao);
        EXPECT_EQ(Chamadas("EventoNfe")[0]["UrlEvento"],
                  c.enderecoCarta ? Endereco("SP", "hom", "CARTA_CORRECAO") : Endereco("SP", "hom", "NFEEVENTO"));
        EXPECT_TRUE(Tag(r.envio, "xCorrecao").startsWith("Endere")) << r.envio.toStdString();
    }
}

// The local offset: the dealer's FUSO_HORARIO (1 to 4 hours, 60 and more minutes), else the system's bias.
TEST_F(NfeEventosTest, LocalTimeZoneOffset) {
    const QByteArray tz = qgetenv("TZ");
    struct Caso {
        const char* fuso;
        const char* zona;
        const char* sufixo;
    };
    const Caso casos[] = {
        {"NULL", "<-03>3", "-03:00"},
        {"0", "<-04>4", "-04:00"},
        {"2", "<-04>4", "-02:00"},
        {"120", "<-05>5", "-02:00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fuso);
        qputenv("TZ", c.zona);
        Executa({QStringLiteral("update GER_REVENDA set FUSO_HORARIO = %1").arg(QLatin1String(c.fuso))});
        const Resultado r = Evento("210210", Chave());
        EXPECT_TRUE(Tag(r.envio, "dhEvento").endsWith(QLatin1String(c.sufixo))) << r.envio.toStdString();
    }
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
}

// An answer whose status is not a number gives 99; the module's result stands.
TEST_F(NfeEventosTest, StatusThatIsNotANumberGives99) {
    sim.Roteiro({{"EventoNfe", {{{"NfeCStat", "A35"}}}}});
    const Resultado r = Evento("210210", Chave());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 99);
}

// A consumer invoice key (model 65) goes to the NFC-e middleware only when the dealer uses NFC-e; so does the
// voiding of model 65.
TEST_F(NfeEventosTest, ConsumerInvoicesGoToTheMiddlewareWhenUsed) {
    for (const bool usa : {false, true}) {
        SCOPED_TRACE(usa);
        Executa({QStringLiteral("update GER_REVENDA set USA_NFCE = '%1'").arg(usa ? "S" : "N")});
        Carrega();
        LimpaDiario();
        Evento("210210", Chave("65"));
        QString status, motivo, protocolo;
        Funcoes().InutilizaNFE(2024, 65, 1, "Numeracao pulada", 10, 12, status, motivo, protocolo);
        Evento("210210", Chave("55"));
        const auto eventos = Chamadas("EventoNfe");
        const auto inutilizacoes = Chamadas("InutilizaNfe");
        ASSERT_EQ(eventos.size(), 2);
        ASSERT_EQ(inutilizacoes.size(), 1);
        for (const auto& chamada : {eventos[0], inutilizacoes[0]}) {
            EXPECT_EQ(chamada["TipoServico"], usa ? "MD" : "1");
            EXPECT_EQ(chamada["UrlWebService"], usa ? "https://sivorn.local/client" : "https://integracao.local/nfe");
        }
        EXPECT_EQ(eventos[1]["TipoServico"], "1");
    }
}

// Voiding from the session's settings, or from the settings passed in (version from the session).
TEST_F(NfeEventosTest, NumberVoiding) {
    QString status, motivo, protocolo;
    EXPECT_TRUE(Funcoes().InutilizaNFE(2024, 55, 2, "Numeracao pulada por falha", 100, 105, status, motivo, protocolo));
    EXPECT_EQ(status, "102");
    EXPECT_FALSE(protocolo.isEmpty());
    auto chamada = Chamadas("InutilizaNfe").last();
    EXPECT_EQ(chamada["urlInutilizacao"], Endereco("SP", "hom", "NFEINUTILIZACAO"));
    EXPECT_EQ(chamada["CodigoUF"], "35");
    EXPECT_EQ(chamada["Versao"], "3.10");
    const QString enviado = bridgetest::LeArquivo(sim.Simulador(chamada["XmlInutilizacao"]));
    EXPECT_EQ(Tag(enviado, "nNFIni"), "100");
    EXPECT_EQ(Tag(enviado, "nNFFin"), "105");
    EXPECT_EQ(Tag(enviado, "ano"), "24");

    EXPECT_TRUE(Funcoes().InutilizaNFEServer(2024, 55, 3, "Numeracao pulada por falha", 7, 7, 43, 1,
                                             "https://rs.pro/inutilizacao", "2", "https://outra.integracao/nfe",
                                             "11222333000181", "4660", bridgetest::CertificadoTeste().pfx, senha,
                                             status, motivo, protocolo));
    chamada = Chamadas("InutilizaNfe").last();
    EXPECT_EQ(chamada["urlInutilizacao"], "https://rs.pro/inutilizacao");
    EXPECT_EQ(chamada["CodigoUF"], "43");
    EXPECT_EQ(chamada["Ambiente"], "1");
    EXPECT_EQ(chamada["TipoServico"], "2");
    EXPECT_EQ(chamada["UrlWebService"], "https://outra.integracao/nfe");
    EXPECT_EQ(chamada["Versao"], "3.10");
    EXPECT_EQ(Tag(bridgetest::LeArquivo(sim.Simulador(chamada["XmlInutilizacao"])), "CNPJ"), "11222333000181");

    sim.Roteiro({{"InutilizaNfe", {{{"raise", "falhou"}}}}});
    EXPECT_FALSE(Funcoes().InutilizaNFE(2024, 55, 2, "Numeracao pulada", 1, 1, status, motivo, protocolo));
    EXPECT_EQ(status, "9000");
    EXPECT_EQ(motivo, "Erro ao executar módulo [TarnekZovNfeCon]");
}

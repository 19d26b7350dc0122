// The contingency roads of a send (the virtual authority, DPEC and EPEC registrations with the automatic
// activation, the manual mode) and the NFC-e road through the middleware.
#include <QDir>
#include <QFile>

#include "tests/data/nfe/envio/envio_fixture.h"

namespace {

const QString kConsultando = QStringLiteral("NF-e consultando situação da NF-e antes do envio.");


} // namespace

class Contingencia : public NfeEnvioTest {
protected:
    // The dealer's contingency mode and settings, the session reloaded and the invoice generated for them.
    void Modo(const QString& modo, const QString& extra = {}) {
        Executa({"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = '" + modo + "'" + extra});
        CarregaSessao();
        Reinicia();
    }
    static QString StatusSp() { return Endereco("SP", "hom", "NFESTATUSSERVICO"); }
    static QString StatusSvc() { return Endereco("RS", "hom", "NFESTATUSSERVICO"); }
    QString Coluna(const QString& coluna) {
        return Valor("select " + coluna + " from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321").trimmed();
    }
    // The document the simulator received in the journal's call.
    QString Recebido(const QHash<QString, QString>& chamada, const QString& argumento) {
        return bridgetest::LeArquivo(sim.Simulador(chamada.value(argumento)));
    }
};

// The normal authority down in mode "S": the virtual authority is asked and, when up, takes the contingency
// key and XML at its own addresses; down too, the run records "E" and stops.
TEST_F(Contingencia, VirtualAuthority) {
    StatusServico(StatusSp(), 108);
    StatusServico(StatusSvc(), 107);
    Saida s = Envia();
    EXPECT_TRUE(s.resultado) << s.status.toStdString() << " " << s.motivo.toStdString();
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(s.chave, chaveDpec);
    EXPECT_EQ(Coluna("NFE_CHAVE_ACESSO"), chaveDpec);
    EXPECT_EQ(Chamadas("ConsultaStatus").value(1).value("UrlConsultaServico"), StatusSvc());
    const auto envio = Chamadas("RecepcaoNfe").value(0);
    EXPECT_EQ(envio.value("urlRecepcao"), Endereco("RS", "hom", "NFERECEPCAO"));
    EXPECT_EQ(envio.value("Versao"), "4.00");
    EXPECT_TRUE(Recebido(envio, "XmlNfe").contains("Id=\"NFe" + chaveDpec + "\""));
    EXPECT_EQ(Chamadas("RetRecepcaoNfe").value(0).value("urlRetRecepcao"), Endereco("RS", "hom", "NFERETRECEPCAO"));
    EXPECT_EQ(pausas, QList<int>{3000});
    EXPECT_TRUE(QFile::exists(ArquivoEmitido(chaveDpec)));

    Reinicia();
    sim.Sefaz(bridgetest::json::object());
    StatusServico(StatusSp(), 108);
    StatusServico(StatusSvc(), 108);
    s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.situacao, "E");
    EXPECT_EQ(Capa().section('|', 0, 1), "E|108");
    EXPECT_EQ(Historico().last(),
              "Sefaz de Origem e Sefaz Virtual de Contingência estão com problema ou não estão ativos.");
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));
    EXPECT_FALSE(Servicos().contains("RecepcaoDpec"));
}

// DPEC with automatic activation: the web-service row made inactive, one notice per responsible user, the
// registration written into the XML, sending form "D", situation "C" and a False result. Then the row stays
// inactive: a service answering "107" still goes to contingency; a registered invoice is not registered again.
TEST_F(Contingencia, AutomaticDpec) {
    Executa({"update GER_NFE_WEBSERVICE set ATIVO = 'S'"});
    Modo("D", ", ATIVA_DPEC_AUTOMATICO = 'S'");
    StatusServico(StatusSp(), 108);
    Saida s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.situacao, "C");
    EXPECT_EQ(s.status, "124");
    EXPECT_EQ(s.chave, chaveDpec);
    EXPECT_EQ(Valor("select ATIVO from GER_NFE_WEBSERVICE where WS_UF = 'SP'"), "N");
    const QStringList mensagens = Mensagens();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith("3|Ativação de DPEC|O WebService: [SP] entrou em DPEC automatico"));
    EXPECT_TRUE(mensagens[1].startsWith("7|Ativação de DPEC|"));
    const QString registro = Coluna("DPEC_NRO_REGISTRO");
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_EQ(Coluna("NFE_FORMA_ENVIO"), "D");
    EXPECT_EQ(Capa().section('|', 0, 1), "C|124");
    EXPECT_FALSE(XmlGravado().contains("@REG_DPEC@"));
    EXPECT_TRUE(XmlGravado().contains(registro + " 05/03/2024 ")) << XmlGravado().toStdString();
    EXPECT_EQ(s.xml, XmlGravado());
    EXPECT_TRUE(Valor("select XML_NFE_DPEC from FAT_MOVIMENTO_NFE").contains("retDPEC"));
    EXPECT_EQ(Chamadas("RecepcaoDpec").value(0).value("urlRecepcaoDpec"), "https://dpec.hom/recepcao");
    const QStringList h = Historico();
    ASSERT_EQ(h.size(), 4);
    EXPECT_EQ(h[1], "NF-e início de envio em DPEC");
    EXPECT_TRUE(h[2].startsWith("NF-e enviada em DPEC: [124]-["));
    EXPECT_TRUE(h[3].startsWith("Chave: [" + chaveDpec + "]\r\nStatus: [124]-["));
    EXPECT_TRUE(h[3].endsWith("NF-e foi enviada em contingência DPEC."));
    EXPECT_FALSE(QDir(Arquivo("emitidas/nfe")).exists());

    // Registered already, the caller passing "C": nothing is sent.
    LimpaDiario();
    StatusServico(StatusSp(), 107);
    s = Envia("P", "C");
    EXPECT_EQ(s.status + "|" + s.motivo + "|" + s.situacao, "99|NF-e Já enviada em DPEC|C");
    EXPECT_EQ(Historico().last(), "NF-e já enviada em DPEC");
    EXPECT_FALSE(Servicos().contains("RecepcaoDpec"));
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));

    // The service answers "107" but the row is inactive: the registration again, not a send.
    Reinicia();
    s = Envia();
    EXPECT_EQ(s.situacao, "C");
    EXPECT_EQ(Chamadas("RecepcaoDpec").size(), 1);
    EXPECT_FALSE(Servicos().contains("RecepcaoNfe"));
    EXPECT_TRUE(Mensagens().isEmpty());
}

// EPEC by its address: the event answered "136" is stored as "124"/"C" and leaves the event file of the key.
TEST_F(Contingencia, EpecByItsAddress) {
    Executa({"update GER_REVENDA set WS_RECEPCAO_DPEC_HOM = 'https://hom.epec/RecepcaoEvento'"});
    Modo("D");
    StatusServico(StatusSp(), 108);
    const Saida s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.situacao, "C");
    EXPECT_EQ(Capa().section('|', 0, 1), "C|124");
    const auto evento = Chamadas("EventoNfe").value(0);
    EXPECT_EQ(evento.value("UrlEvento"), "https://hom.epec/RecepcaoEvento");
    EXPECT_TRUE(QFile::exists(Arquivo("emitidas/nfe/" + chaveDpec + "01-eve.xml")));
    EXPECT_FALSE(Coluna("DPEC_NRO_REGISTRO").isEmpty());
    EXPECT_FALSE(QFile::exists(ArquivoEmitido(chaveDpec)));
}

// Mode "T" with the service down: "98"/"P" first, then the registration decides; once registered, "99". No
// authorised file in this mode.
TEST_F(Contingencia, ManualModeWithTheServiceDown) {
    Modo("T");
    StatusServico(StatusSp(), 108);
    Saida s = Envia();
    EXPECT_FALSE(s.resultado);
    EXPECT_EQ(s.status + "|" + s.situacao, "124|C");
    EXPECT_EQ(Chamadas("RecepcaoDpec").size(), 1);

    LimpaDiario();
    s = Envia();
    EXPECT_EQ(s.status + "|" + s.motivo + "|" + s.situacao, "99|NF-e Já enviada em DPEC|C");
    EXPECT_FALSE(Servicos().contains("RecepcaoDpec"));
    EXPECT_FALSE(QDir(Arquivo("emitidas/nfe")).exists());
}

class Nfce : public Contingencia {
protected:
    void SetUp() override {
        Contingencia::SetUp();
        Executa({"update FAT_MOVIMENTO_CAPA set COD_MODELO_NF_USOFISCAL = '65'",
                 "update GER_REVENDA set USA_NFCE = 'S'"});
        CarregaSessao();
        LimpaDiario();
    }
};

// Authorised by the middleware: the compact XML is the document, with its DANFE; nothing signed, no status check.
TEST_F(Nfce, AuthorisedWithTheCompactXml) {
    const Saida s = Envia();
    ASSERT_TRUE(s.resultado) << s.status.toStdString() << " " << s.motivo.toStdString();
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(s.chave, chave);
    EXPECT_EQ(Servicos(), (QStringList{"ConsultaNfe", "RecepcaoNfe"}));
    const auto envio = Chamadas("RecepcaoNfe").value(0);
    EXPECT_EQ(envio.value("TipoServico"), "MD");
    EXPECT_EQ(envio.value("UrlWebService"), "https://sivorn.local/client");
    EXPECT_TRUE(s.xml.contains("<nfeProc")) << s.xml.left(200).toStdString();
    EXPECT_EQ(XmlGravado(), s.xml);
    EXPECT_TRUE(Valor("select NFCE_URL_DANFE from FAT_MOVIMENTO_NFE").startsWith("https://nfce.simulador.local/"));
    EXPECT_TRUE(QFile::exists(ArquivoEmitido(chave)));
}

// The middleware's other answers, with and without the contingency switch.
TEST_F(Nfce, MiddlewareAnswers) {
    struct Caso {
        const char* status;
        bool contingencia;
        bool resultado;
        QString saida; // status|situation
    };
    const QList<Caso> casos = {
        {"M0020", true, true, "888|E"},  {"M0020", false, false, "M0020|E"}, {"MC015", true, true, "124|C"},
        {"M0015", true, true, "124|C"},  {"MC015", false, false, "MC015|E"}, {"255", false, false, "255|V"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.status) + (c.contingencia ? " S" : " N"));
        Reinicia();
        aplicacao->SetbPbEmiteNFCeContingencia(c.contingencia);
        const bridgetest::json resposta = QString(c.status).startsWith('M')
                                              ? bridgetest::json{{"NfeStatus", c.status}, {"NfeMotivo", "Offline"},
                                                                 {"NfeChave", chave.toStdString()}}
                                              : bridgetest::json{{"NfeCStat", c.status}};
        sim.Roteiro({{"RecepcaoNfe", {resposta}}});
        const Saida s = Envia();
        EXPECT_EQ(s.resultado, c.resultado);
        EXPECT_EQ(s.status + "|" + s.situacao, c.saida);
        EXPECT_EQ(Chamadas("RecepcaoNfe").value(0).value("EmiteNFCeContingencia"), c.contingencia ? "S" : "N");
        if (!c.resultado)
            EXPECT_TRUE(Historico().last().startsWith(
                "NFC-e com retorno do Tarnek Sivorn Client. Saída por Erro de envio!\r\n Status: ["));
    }
}

// An answer key that is not 44 digits names no file.
TEST_F(Nfce, AnswerKeyThatIsNoKeyWritesNoFile) {
    sim.Roteiro({{"RecepcaoNfe", {{{"NfeCStat", "100"}, {"NfeChave", "123"}}}}});
    const Saida s = Envia();
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(s.chave, "123");
    EXPECT_TRUE(!QDir(Arquivo("emitidas/nfe")).exists() || QDir(Arquivo("emitidas/nfe")).isEmpty());
}

// Known as authorised at the first consultation: the consultation's key is recorded, never the empty value the
// caller passes.
TEST_F(Nfce, AlreadyAuthorisedKeepsTheKey) {
    Autorizada(chave, "135240000000045");
    const Saida s = Envia();
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.situacao, "A");
    EXPECT_EQ(s.chave, chave);
    EXPECT_EQ(Coluna("NFE_CHAVE_ACESSO"), chave);
    EXPECT_EQ(Servicos(), QStringList{"ConsultaNfe"});
}

// Known as authorised under the contingency key: the authorised document is the contingency XML's, with that key.
TEST_F(Contingencia, AuthorisedUnderTheContingencyKey) {
    Autorizada(chaveDpec, "135240000000046");
    const Saida s = Envia();
    EXPECT_TRUE(s.resultado);
    EXPECT_EQ(s.chave, chaveDpec);
    EXPECT_TRUE(s.xml.contains("Id=\"NFe" + chaveDpec + "\""));
    EXPECT_FALSE(s.xml.contains("Id=\"NFe" + chave + "\""));
    EXPECT_EQ(Coluna("NFE_CHAVE_ACESSO"), chaveDpec);
    EXPECT_TRUE(QFile::exists(ArquivoEmitido(chaveDpec)));
}

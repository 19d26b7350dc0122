// NF-e settings into the session and the availability of the tax authority (VerificaServidoNFeZubo), through
// the client module, against the simulator.
#include <QDirIterator>
#include <QFile>
#include <functional>

#include "platform/data/sql_connection.h"
#include "tests/data/functions/nfe_fixture.h"

namespace {

using Leitura = std::function<QString(const TAplicacao&)>;

// One expected session property: its name labels failures, the reader fetches the value from the
// session, and the two expected texts are picked by NFE_AMBIENTE.
struct Propriedade {
    const char* nome;
    Leitura le;
    QString producao, homologacao; // expected with NFE_AMBIENTE 1 and 2
};

// Both overloads turn a session value into text, so string and int properties compare the same
// way; NfeAmbiente 2 becomes "2".
QString Texto(const QString& v) {
    return v;
}
QString Texto(int v) {
    return QString::number(v);
}

// A session property read by its name; the same value in both environments, or a service address of a state.
#define LEITOR(nome) #nome, [](const TAplicacao& a) { return Texto(a.nome()); }
// The expected value is the same in both environments. LEITOR supplies the name and a lambda that
// calls a.nome() on the session.
#define FIXO(nome, valor)                                                                                              \
    Propriedade {                                                                                                      \
        LEITOR(nome), valor, valor                                                                                     \
    }
// Expects the fixture's address for the state in each environment. ENDERECO(WsNfeEvento, "SP",
// "NFEEVENTO") expects Endereco("SP", "pro", "NFEEVENTO") when NFE_AMBIENTE is 1 and the "hom" one
// when it is 2.
#define ENDERECO(nome, uf, s)                                                                                          \
    Propriedade {                                                                                                      \
        LEITOR(nome), Endereco(uf, "pro", s), Endereco(uf, "hom", s)                                                   \
    }

} // namespace

class NfeStatusTest : public NfeFuncoesTest {
protected:
    // Always asks about company 1, dealer 1. By default it checks issuing an NF-e. descricao and
    // status are out parameters, and the return value is the function's own answer.
    bool Verifica(QString& descricao, QString& status, bool emissao = true,
                  const QString& tipoNota = QStringLiteral("NFe")) {
        return Funcoes().VerificaServidoNFeZubo(1, 1, descricao, status, emissao, tipoNota);
    }
};

// Every session property the settings load writes, for production and for homologation.
TEST_F(NfeStatusTest, SettingsAreCopiedPropertyByProperty) {
    const QList<Propriedade> propriedades = {
        FIXO(NfeTipoUtilizacao, "1"),
        FIXO(WsIntegracaoNfe, "https://integracao.local/nfe"),
        FIXO(PathSchemaNfe, "/esquemas/nfe"),
        Propriedade{LEITOR(NfeAmbiente), "1", "2"},
        FIXO(NfeCodigoUf, "35"),
        FIXO(NfeCertificado, "4660"),
        FIXO(PathNfeEmitida, Arquivo("emitidas/nfe")),
        FIXO(PathCertificado, bridgetest::CertificadoTeste().pfx),
        FIXO(PasswordCertificado, senha),
        FIXO(UsaNFCe, "0"),
        FIXO(UrlSivornClient, "https://sivorn.local/client"),
        FIXO(TipoContingenciaNFe, "S"),
        FIXO(VersaoNfeOrigem, "3.10"),
        FIXO(SincroniaNfeOrigem, "1"),
        FIXO(DiretorioTxtContigencia, "/contingencia/txt"),
        Propriedade{LEITOR(WsRecepcaoDpec), "https://dpec.pro/recepcao", "https://dpec.hom/recepcao"},
        ENDERECO(WsNfeRecepcao, "SP", "NFERECEPCAO"),
        ENDERECO(WsNfeRetRecepcao, "SP", "NFERETRECEPCAO"),
        ENDERECO(WsNfeCancelamento, "SP", "NFECANCELAMENTO"),
        ENDERECO(WsNfeInutilizacao, "SP", "NFEINUTILIZACAO"),
        ENDERECO(WsNfeConsultaProtocolo, "SP", "NFECONSULTAPROTOCOLO"),
        ENDERECO(WsNfeStatusServico, "SP", "NFESTATUSSERVICO"),
        ENDERECO(WsNfeEvento, "SP", "NFEEVENTO"),
        ENDERECO(WsNfeCartaCorrecao, "SP", "CARTA_CORRECAO"),
        ENDERECO(WsNfeManifestoDest, "SP", "MANIFESTO_DEST"),
        ENDERECO(WsNfeDistribuicaoDFe, "SP", "DISTRIBUICAO_NFE"),
        FIXO(TipoContingenciaSVC, "SVC-RS"),
        FIXO(VersaoNfeSVC, "4.00"),
        FIXO(SincroniaNfeSVC, "0"),
        ENDERECO(WsNfeRecepcaoSVC, "RS", "NFERECEPCAO"),
        ENDERECO(WsNfeRetRecepcaoSVC, "RS", "NFERETRECEPCAO"),
        ENDERECO(WsNfeCancelamentoSVC, "RS", "NFECANCELAMENTO"),
        ENDERECO(WsNfeInutilizacaoSVC, "RS", "NFEINUTILIZACAO"),
        ENDERECO(WsNfeConsultaProtocoloSVC, "RS", "NFECONSULTAPROTOCOLO"),
        ENDERECO(WsNfeStatusServicoSVC, "RS", "NFESTATUSSERVICO"),
        ENDERECO(WsNfeEventoSVC, "RS", "NFEEVENTO"),
        ENDERECO(WsNfeCartaCorrecaoSVC, "RS", "CARTA_CORRECAO"),
    };
    // Production first, then homologation. The update has no where clause, so every dealer row
    // changes before each settings load.
    for (const int ambiente : {1, 2}) {
        SCOPED_TRACE(ambiente);
        Executa({QStringLiteral("update GER_REVENDA set NFE_AMBIENTE = %1").arg(ambiente)});
        QString descricao, status;
        // With emissao false the check asks the authority nothing ("no issue asked" only reaches
        // AcessoInternet), yet the settings are still loaded.
        ASSERT_TRUE(Verifica(descricao, status, false));
        // Each mismatch names its property, so one bad column does not hide the others.
        for (const Propriedade& p : propriedades)
            EXPECT_EQ(p.le(*aplicacao), ambiente == 1 ? p.producao : p.homologacao) << p.nome;
    }

    // Without contingency the SVC settings are not read (those of the last load stay); the flag is a text.
    Executa({"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'N', USA_NFCE = 'S', NFE_UF_CONTINGENCIA = NULL"});
    // This load follows the homologation pass, so any SVC values left over are the "hom" ones from
    // that pass.
    QString descricao, status;
    ASSERT_TRUE(Verifica(descricao, status, false));
    EXPECT_TRUE(aplicacao->UsaNFCe());
    EXPECT_EQ(aplicacao->VersaoNfeSVC(), "4.00");
    // The contingency state was set to NULL, yet the RS address remains from the earlier load.
    EXPECT_EQ(aplicacao->WsNfeStatusServicoSVC(), Endereco("RS", "hom", "NFESTATUSSERVICO"));

    // A dealer without settings gives empty texts and zeros, silently.
    ASSERT_TRUE(Funcoes().VerificaServidoNFeZubo(1, 2, descricao, status, false, "NFe"));
    // Dealer 2 of company 1 has no settings row.
    EXPECT_EQ(aplicacao->WsNfeEvento(), "");
    EXPECT_EQ(aplicacao->PasswordCertificado(), "");
    EXPECT_EQ(aplicacao->NfeAmbiente(), 0);
    EXPECT_EQ(aplicacao->NfeCodigoUf(), 0);
    EXPECT_FALSE(aplicacao->UsaNFCe());
}

// The availability decision in its order, with what the authority and the module were asked.
TEST_F(NfeStatusTest, AvailabilityFollowsTheAuthoritiesAnswers) {
    // These addresses key the simulator's "status" answers, mapping an address to its status code.
    // Some cases instead key by the state code "35".
    const QString normal = Endereco("SP", "hom", "NFESTATUSSERVICO");
    const QString svc = Endereco("RS", "hom", "NFESTATUSSERVICO");
    // The authority's text for code 108. The "both down" and "DPEC set" cases expect it inside the
    // description.
    const QString motivo108 = "Servico Paralisado Momentaneamente (curto prazo)";
    // statusEsperado is matched exactly. descricaoContem only has to occur somewhere in the
    // description.
    struct Caso {
        const char* nome;
        QString ajuste;          // statement on GER_REVENDA before the call
        bridgetest::json status; // sefaz.json "status"
        bool offline;
        bool emissao;
        QString tipoNota;
        bool resultado;
        QString statusEsperado;
        QString descricaoContem;
        QStringList chamadas; // module functions called, in order
    };
    const QList<Caso> casos = {
        {"normal 113",
         {},
         {{normal.toStdString(), 113}},
         false,
         true,
         "NFe",
         true,
         "113",
         "",
         {"AcessoInternet", "ConsultaStatus"}},
        {"normal 107",
         {},
         {},
         false,
         true,
         "NFe",
         true,
         "107",
         "Servico em Operacao",
         {"AcessoInternet", "ConsultaStatus"}},
        {"SVC answers",
         {},
         {{normal.toStdString(), 108}, {svc.toStdString(), 107}},
         false,
         true,
         "NFe",
         true,
         "107",
         "Servico em Operacao",
         {"AcessoInternet", "ConsultaStatus", "ConsultaStatus"}},
        {"both down",
         {},
         {{normal.toStdString(), 108}, {svc.toStdString(), 109}},
         false,
         true,
         "NFe",
         false,
         "999",
         "Motivo do Sefaz de Origem: [108]-[" + motivo108 + "]\r\nMotivo do Sefaz Virtual de Contigência: [109]-[",
         {"AcessoInternet", "ConsultaStatus", "ConsultaStatus"}},
        {"DPEC blank",
         "update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'N', WS_RECEPCAO_DPEC_HOM = '   '",
         {{"35", 108}},
         false,
         true,
         "NFe",
         false,
         "108",
         "Sefaz de Origem desativada e sem endereço de DPEC.",
         {"AcessoInternet", "ConsultaStatus"}},
        {"DPEC set",
         "update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'N'",
         {{"35", 108}},
         false,
         true,
         "NFe",
         true,
         "108",
         motivo108,
         {"AcessoInternet", "ConsultaStatus"}},
        {"no issue asked", {}, {{"35", 108}}, false, false, "NFe", true, "", "", {"AcessoInternet"}},
        {"offline", {}, {}, true, true, "NFe", false, "9909", "Sem acesso a internet.", {"AcessoInternet"}},
        {"NFCe without NFC-e", {}, {}, false, true, "NFCe", true, "107", "", {"AcessoInternet", "ConsultaStatus"}},
        {"NFCe middleware",
         "update GER_REVENDA set USA_NFCE = 'S'",
         {{"35", 108}},
         true,
         true,
         "NFCe",
         true,
         "",
         "",
         {"ConsultaNfe"}},
    };
    // Each case first restores contingency on, NFC-e off and a DPEC address, then applies its own
    // statement, so no case inherits another's settings.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"update GER_REVENDA set NFE_TIPO_CONTINGENCIA = 'S', USA_NFCE = 'N',"
                 " WS_RECEPCAO_DPEC_HOM = 'https://dpec.hom/recepcao'"});
        if (!c.ajuste.isEmpty()) Executa({c.ajuste});
        // Replaces all status answers. An address with no answer gets 107, as "normal 107" shows.
        sim.Sefaz({{"status", c.status}});
        // While the offline marker file exists the simulator reports no internet. Removing it
        // keeps an earlier offline case from leaking into the next.
        if (c.offline)
            bridgetest::GravaArquivo(sim.Simulador("offline"), "");
        else
            QFile::remove(sim.Simulador("offline"));
        // Clears the journal, so it holds only the module calls of this one check.
        LimpaDiario();
        // The "antes" seeds show whether the function clears its out parameters. "no issue asked"
        // expects status "", not "antes".
        QString descricao = "antes", status = "antes";
        EXPECT_EQ(Verifica(descricao, status, c.emissao, c.tipoNota), c.resultado);
        EXPECT_EQ(status, c.statusEsperado);
        // contains("") always holds, so when nothing is expected the description must be exactly
        // empty.
        if (QString(c.descricaoContem).isEmpty() && c.statusEsperado.isEmpty()) EXPECT_EQ(descricao, "");
        EXPECT_TRUE(descricao.contains(c.descricaoContem)) << descricao.toStdString();
        QStringList chamadas;
        // The first tab-separated field of each journal line is the module function's name.
        for (const QString& l : sim.Diario())
            chamadas << l.section('\t', 0, 0);
        EXPECT_EQ(chamadas, c.chamadas);
    }
}

// The second status query of a dealer in contingency: its own version and address; the probe of the NFC-e
// middleware: service type "MD", the middleware's address, a model-65 key, no certificate.
TEST_F(NfeStatusTest, QueriesCarryTheirOwnSettings) {
    // Only the SP address answers 108. The RS contingency address falls back to 107, so exactly
    // two status queries are made.
    sim.Sefaz({{"status", {{Endereco("SP", "hom", "NFESTATUSSERVICO").toStdString(), 108}}}});
    QString descricao, status;
    EXPECT_TRUE(Verifica(descricao, status));
    const auto consultas = Chamadas("ConsultaStatus");
    ASSERT_EQ(consultas.size(), 2);
    // The first query uses VersaoNfeOrigem (3.10) and the second VersaoNfeSVC (4.00), as loaded
    // from the dealer's settings.
    EXPECT_EQ(consultas[0]["Versao"], "3.10");
    EXPECT_EQ(consultas[1]["Versao"], "4.00");
    EXPECT_EQ(consultas[1]["UrlConsultaServico"], Endereco("RS", "hom", "NFESTATUSSERVICO"));
    // The contingency query is sent to the RS address but keeps SP's code 35 and the dealer's
    // certificate.
    EXPECT_EQ(consultas[1]["CodigoUF"], "35");
    EXPECT_EQ(consultas[1]["TipoServico"], "1");
    EXPECT_EQ(consultas[1]["PathCertificado"], bridgetest::CertificadoTeste().pfx);

    // With NFC-e on, an NFCe check only probes the middleware through ConsultaNfe.
    Executa({"update GER_REVENDA set USA_NFCE = 'S'"});
    LimpaDiario();
    // Scripts the middleware's answer: status M9999 and its motive.
    sim.Roteiro({{"ConsultaNfe", {{{"NfeStatus", "M9999"}, {"NfeMotivo", "Middleware fora do ar"}}}}});
    descricao = status = "";
    EXPECT_FALSE(Verifica(descricao, status, true, "NFCe"));
    EXPECT_EQ(status, "M9999");
    // The middleware's motive comes back wrapped in brackets, and its status is passed through
    // unchanged.
    EXPECT_EQ(descricao, "Tarnek Sivorn Retornou: [Middleware fora do ar]");
    const auto sonda = Chamadas("ConsultaNfe");
    ASSERT_EQ(sonda.size(), 1);
    EXPECT_EQ(sonda[0]["TipoServico"], "MD");
    EXPECT_EQ(sonda[0]["UrlWebService"], "https://sivorn.local/client");
    // Characters 20 and 21 of the 44-digit key hold the model, so "65" marks an NFC-e key.
    EXPECT_EQ(sonda[0]["ChaveNfe"].size(), 44);
    EXPECT_EQ(sonda[0]["ChaveNfe"].mid(20, 2), "65");
    EXPECT_EQ(sonda[0]["PathCertificado"], "");
}

// A false answer still leaves the dealer's settings in the session.
TEST_F(NfeStatusTest, SettingsStayAfterAFalseAnswer) {
    // The offline marker makes the check fail with 9909, no internet access.
    bridgetest::GravaArquivo(sim.Simulador("offline"), "");
    // This stale value has to be overwritten, which shows the settings load ran before the
    // internet check failed.
    aplicacao->SetWsNfeEvento("anterior");
    QString descricao, status;
    EXPECT_FALSE(Verifica(descricao, status));
    EXPECT_EQ(status, "9909");
    EXPECT_EQ(aplicacao->WsNfeEvento(), Endereco("SP", "hom", "NFEEVENTO"));
    EXPECT_EQ(aplicacao->PasswordCertificado(), senha);
    EXPECT_EQ(aplicacao->NfeCodigoUf(), 35);
}

// The password reaches the module deciphered (the simulator signs with it) and is written nowhere: not in the
// SQL monitor's trace, the simulator's journal or any file of the program's folder.
TEST_F(NfeStatusTest, CertificatePasswordIsNeverTraced) {
    // The monitor on the test's own connection collects every traced statement of both calls that
    // follow.
    dal::TSQLMonitor monitor;
    monitor.SetSQLConnection(conexao->SQLConnection);
    monitor.SetActive(true);
    QString descricao, status;
    ASSERT_TRUE(Verifica(descricao, status));
    const QString chave = Chave();
    QByteArray xml, envio;
    QString protocolo;
    int codigo = 0;
    // Sends event 210210 for an SP key. The simulator signs with the password it receives, so code
    // 135 shows the deciphered password reached the module.
    ASSERT_TRUE(Funcoes().EventoNFe(1, 1, 1, "210210", chave, {}, {}, 1, descricao, protocolo, codigo, xml, envio));
    EXPECT_EQ(codigo, 135) << descricao.toStdString();
    monitor.SetActive(false);
    // A non-empty trace keeps the check below from passing on an empty list.
    ASSERT_FALSE(monitor.TraceList.isEmpty());
    EXPECT_FALSE(monitor.TraceList.join('\n').contains(senha));
    EXPECT_FALSE(sim.Diario().join('\n').contains(senha));
    // Walks every file under the program's folder, subfolders included, such as the log and the
    // issued invoices.
    for (QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_FALSE(LeBytes(it.next()).contains(senha.toUtf8())) << it.filePath().toStdString();
}

// A stored password that is not a ciphertext stops the call with the cipher's message; nothing is sent.
TEST_F(NfeStatusTest, PasswordThatIsNotACiphertextSendsNothing) {
    // The stored password is plain text, not a ciphertext.
    Executa({"update GER_REVENDA set PASSWORD_CERTIFICADO = 'segredo-em-claro'"});
    // A marker to show the session's password is not replaced when deciphering fails.
    aplicacao->SetPasswordCertificado("anterior");
    QString descricao, status;
    // Only rtl::EConvertError is caught, so any other exception type fails the test.
    try {
        Verifica(descricao, status);
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_FALSE(e.Message.isEmpty());
        // The error must not repeat the stored text.
        EXPECT_FALSE(e.Message.contains("segredo-em-claro")) << e.Message.toStdString();
    }
    EXPECT_EQ(aplicacao->PasswordCertificado(), "anterior");
    // An empty journal means no module function was reached.
    EXPECT_TRUE(sim.Diario().isEmpty());
}

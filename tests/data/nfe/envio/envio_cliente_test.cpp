// The two sends through the NF-e client module: each reaches the program's server module with the general
// module's callback, the dealer's time zone (or the machine's) and the XML as windows-1252 bytes, and is followed
// by the sales notice of the invoice's vehicle for the situation the send returned.
#include <QRegularExpression>
#include <QStringEncoder>

#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "tests/data/nfe/envio/envio_fixture.h"

namespace {

class EnvioCliente : public NfeEnvioTest {
protected:
    void SetUp() override {
        NfeEnvioTest::SetUp();
        // A new vehicle on the invoice, with its notice pending: the notice's checks leave their list as a message.
        Executa({"insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, TIPO_TRANSACAO_NFSAIDA) values (1, 'V1', "
                 "'N', 'V99')",
                 "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, 4321, '1', 'P21', 0, 1, 'V1')",
                 "insert into GMC_AVISO_VENDA (EMPRESA, VEICULO) values (1, 'V1')"});
        cliente = std::make_unique<TdmNotaFiscalEletronica>(nullptr, conexao.get());
    }
    void TearDown() override {
        cliente.reset();
        qunsetenv("TZ");
        NfeEnvioTest::TearDown();
    }
    // The sales-notice messages left so far.
    QStringList Avisos() { return Mensagens().filter("Veículo: V1"); }
    // The UTC offsets written in the cancellation events sent to the authority.
    QStringList FusosDosEventos() {
        QStringList fusos;
        static const QRegularExpression dhEvento("<dhEvento>[^<]*T\\d\\d:\\d\\d:\\d\\d([^<]*)</dhEvento>");
        for (const auto& chamada : Chamadas("EventoNfe"))
            fusos << dhEvento.match(bridgetest::LeArquivo(sim.Simulador(chamada.value("XmlEvento")))).captured(1);
        return fusos;
    }

    std::unique_ptr<TdmNotaFiscalEletronica> cliente;
};

}  // namespace

// The re-check finds the invoice authorised: the missing invoice form is told through the general module's
// callback (a dialog), the document comes back as windows-1252 bytes, and the notice of the vehicle follows.
// Sent again, the stored document (with accents) comes back byte for byte, and the notice follows again.
TEST_F(EnvioCliente, EnviaNfeCarriesTheCallbackAndTheXmlAndIsFollowedByTheNotice) {
    Executa({"update FAT_MOVIMENTO_NFE set XML_NFE = null"});
    Autorizada(chave, "135240000000043");
    sim.Roteiro({{"ConsultaNfe", {{{"NfeCStat", "217"}}, {{"NfeCStat", "217"}}}}});
    QString status, motivo, situacao, email, chaveSaida;
    QByteArray xml = "<antigo>\xe7</antigo>";
    EXPECT_TRUE(cliente->EnviaNfe(1, 1, 77, 4321, "P21", "1", "E", status, motivo, situacao, email, chaveSaida, xml));
    EXPECT_EQ(situacao + "|" + status, "A|100");
    EXPECT_EQ(chaveSaida, chave);
    EXPECT_EQ(email, "compras@modelo.example");
    EXPECT_TRUE(XmlGravado().contains("<nfeProc"));
    EXPECT_EQ(xml, QStringEncoder("windows-1252").encode(XmlGravado()));
    EXPECT_TRUE(dialogs->texts().join("\n").contains("[Erro 2028] Não foram encontrados dados para impressão"))
        << dialogs->texts().join("\n").toStdString();
    EXPECT_TRUE(mensagensCallback.isEmpty());
    EXPECT_EQ(Avisos().size(), 1) << Mensagens().join("\n").toStdString();
    EXPECT_EQ(Valor("select ORIGEM_AVISO from GMC_AVISO_VENDA"), "V");

    const QByteArray guardado = "<nfeProc><xBairro>Jardim S\xe3o Jo\xe3o</xBairro></nfeProc>";
    Executa({"update FAT_MOVIMENTO_NFE set XML_NFE = x'" + QString::fromLatin1(guardado.toHex()) + "'"});
    xml.clear();
    relogio.reset();  // a message of the next minute
    relogio = std::make_unique<rtl::ScopedClock>(QDateTime(QDate(2024, 3, 5), QTime(14, 3, 33)));
    EXPECT_TRUE(cliente->EnviaNfe(1, 1, 77, 4321, "P21", "1", "P", status, motivo, situacao, email, chaveSaida, xml));
    EXPECT_EQ(xml, guardado);
    EXPECT_EQ(Avisos().size(), 2) << Mensagens().join("\n").toStdString();
}

// The denial road cancels with the pFuso the client passes: the dealer's offset when set (the machine's zone
// differs), else the machine's; a denied invoice sends no notice. The numbers reach the server joined.
TEST_F(EnvioCliente, EnviaNfeServerPassesTheDealersOrTheMachinesZone) {
    struct TCaso {
        const char* fusoRevenda;
        const char* zona;
        QString esperado;
    };
    for (const TCaso& c : {TCaso{"120", "Asia/Tokyo", "-02:00"}, TCaso{"0", "America/Sao_Paulo", "-03:00"},
                           TCaso{"null", "America/Manaus", "-04:00"}}) {
        SCOPED_TRACE(c.zona);
        Reinicia();
        Executa({QStringLiteral("update GER_REVENDA set FUSO_HORARIO = ") + c.fusoRevenda});
        qputenv("TZ", c.zona);
        bridgetest::json estado = bridgetest::json::object();
        estado["notas"][chave.toStdString()] = {{"situacao", "denegada"}, {"cStat", 110}, {"protocolo", "135240000000044"}};
        sim.Sefaz(estado);
        QString status, motivo, situacao, email, chaveSaida;
        QByteArray xml;
        TAplicacao& s = *aplicacao;
        EXPECT_FALSE(cliente->EnviaNfeServer(
            1, 1, 77, 4321, "P21", "1", "E", s.CNPJ(), s.NfeTipoUtilizacao(), s.WsIntegracaoNfe(), s.PathSchemaNfe(),
            s.NfeAmbiente(), s.NfeCodigoUf(), s.NfeCertificado(), s.PathCertificado(), s.PasswordCertificado(),
            s.WsRecepcaoDpec(), s.WsNfeRecepcao(), s.WsNfeRetRecepcao(), s.WsNfeCancelamento(),
            s.WsNfeInutilizacao(), s.WsNfeConsultaProtocolo(), s.WsNfeStatusServico(), s.WsNfeEvento(),
            s.WsNfeCartaCorrecao(), s.PathNfeEmitida(), status, motivo, situacao, email, chaveSaida, xml));
        EXPECT_EQ(situacao, "D");
        EXPECT_EQ(Capa().section('|', 0, 1), "D|110");
        const QStringList fusos = FusosDosEventos();
        ASSERT_FALSE(fusos.isEmpty());
        for (const QString& f : fusos) EXPECT_EQ(f, c.esperado);
        EXPECT_TRUE(Avisos().isEmpty()) << Mensagens().join("\n").toStdString();
    }
    // The notice is left pending for the authorised send.
    EXPECT_EQ(Valor("select count(*) from GMC_AVISO_VENDA where ORIGEM_AVISO is null"), "1");
}

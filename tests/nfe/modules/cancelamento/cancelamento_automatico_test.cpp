// Cancelling a denied NF-e at the authority: the tries against the simulator (pauses recorded, never waited),
// the message to the responsible user, the header's cancellation columns and the reversals after an accepted
// cancellation.
#include <QFile>

#include "finance/dm_integracao_financeira_server.h"
#include "nfe/modules/dm_nota_fiscal_eletronica_server.h"
#include "platform/os/sleeper.h"
#include "tests/data/functions/nfe_fixture.h"

class NfeCancelamentoTest : public NfeFuncoesTest {
protected:
    void SetUp() override {
        NfeFuncoesTest::SetUp();
        Funcoes();
        nfe = std::make_unique<TdmNotaFiscalEletronicaServer>(nullptr, conexao.get());
        financeiro = std::make_unique<TdmIntegracaoFinanceiraServer>(nullptr, conexao.get(), geral.get());
        chave = Chave();
        Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('P21', 'S', 'V')"});
    }
    void TearDown() override {
        financeiro.reset();
        nfe.reset();
        NfeFuncoesTest::TearDown();
    }

    // The denied invoice 4321 series "1" type "P21" of company 1, dealer 1, with its NF-e row.
    void Nota(const QString& situacao, const QString& chaveNota, const QString& protocolo, int formulario = 0) {
        Executa({QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, NFE_SITUACAO, NFE_CHAVE_ACESSO, "
                                "NFE_PROTOCOLO_EMISSAO, FORMULARIO, TOT_NOTA_FISCAL) values (1, 1, 4321, '1', 'P21', "
                                "0, '%1', %2, %3, %4, 0)")
                     .arg(situacao, chaveNota.isEmpty() ? "null" : "'" + chaveNota + "'",
                          protocolo.isEmpty() ? "null" : "'" + protocolo + "'")
                     .arg(formulario),
                 QStringLiteral("insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) values (1, 1, 4321, '1', 'P21', 0)")});
    }
    void Cancela(int formulario = 12) {
        QString retorno = QStringLiteral("intocado");
        nfe->CancelaNFeAutomatica(1, 1, 4321, 55, formulario, "1", "P21", "P", "P", retorno, nullptr, -3);
        EXPECT_EQ(retorno, "intocado");
    }
    // GER_MENSAGEM as "destination|subject|text" rows.
    QStringList Mensagens() {
        QStringList linhas;
        const auto r = conexao->SQLConnection->Query(
            "select USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO from GER_MENSAGEM order by DTA_MENSAGEM", {});
        for (const auto& row : r.Rows.Rows)
            linhas << row.Values.value(0).toString() + "|" + row.Values.value(1).toString() + "|" +
                          row.Values.value(2).toString() + "|" + row.Values.value(3).toString();
        return linhas;
    }
    QStringList Cabecalho() {
        const auto r = conexao->SQLConnection->Query(
            "select NFE_PROTOCOLO_CANCEL, CSTAT, NFE_JUSTIFICA_CANCEL, INTEGRACAO_LIVRO_FISCAL, "
            "INTEGRA_SPED_PIS_COFINS, NFE_SITUACAO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321",
            {});
        QStringList valores;
        if (!r.Rows.Rows.isEmpty())
            for (const QVariant& v : r.Rows.Rows.first().Values)
                valores << v.toString().trimmed();
        return valores;
    }

    std::unique_ptr<TdmNotaFiscalEletronicaServer> nfe;
    std::unique_ptr<TdmIntegracaoFinanceiraServer> financeiro;
    QString chave;
    QList<int> pausas;
    os::ScopedSleeper sono{[this](int ms) { pausas << ms; }};
};

namespace {
const QString kNaoCancelou = QStringLiteral("Não foi possivel cancelar a NF-e: 4321 série: 1");
}

// The roads that end before or in the tries, as one table: what reaches the authority, the pauses, the message.
TEST_F(NfeCancelamentoTest, TriesAndMessages) {
    struct Caso {
        const char* nome;
        QString situacao, chave, protocolo;
        bridgetest::json roteiro;
        bool cancelada; // the authority knows the key as cancelled already
        int consultas, eventos;
        QString mensagem; // the text of the one message row; empty: none
        QString cstat;    // the header's status afterwards
    };
    const QString faltam = QStringLiteral(
        "Esta N.F. não possui as informações necessárias \r\nde uma nota fiscal eletrônica (número do \r\n"
        "protocolo da emissão ou número da chave de \r\nacesso) que possibilitem o seu cancelamento junto à "
        "Receita!Não foi possivel cancelar a NF-e: 4321 série: 1");
    bridgetest::json sete = bridgetest::json::array();
    for (int i = 0; i < 7; ++i)
        sete.push_back({{"NfeCStat", "155"}});
    const QList<Caso> casos = {
        {"already cancelled", "D", chave, "135240000000001", {}, true, 1, 0, {}, {}},
        {"no protocol, situation A", "A", chave, {}, {}, false, 0, 0, faltam, {}},
        {"accepted on the third try",
         "D",
         chave,
         "135240000000001",
         {{"EventoNfe", {{{"NfeCStat", "155"}}, {{"raise", "sem comunicação"}}}}},
         false,
         1,
         3,
         {},
         "135"},
        {"seven failures", "D", chave, "135240000000001", {{"EventoNfe", sete}}, false, 1, 7, kNaoCancelou, {}},
        {"no key, situation D", "D", {}, "135240000000001", {}, false, 0, 7, kNaoCancelou, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from GER_MENSAGEM", "delete from FAT_MOVIMENTO_NFE", "delete from FAT_MOVIMENTO_CAPA"});
        pausas.clear();
        LimpaDiario();
        Nota(c.situacao, c.chave, c.protocolo);
        if (c.cancelada) {
            bridgetest::json estado = sim.Sefaz();
            estado["notas"][chave.toStdString()] = {
                {"situacao", "cancelada"}, {"cStat", 101}, {"protocolo", "135240000000001"}};
            sim.Sefaz(estado);
        } else if (!c.chave.isEmpty()) {
            Autorizada(chave, "135240000000001");
        }
        sim.Roteiro(c.roteiro.is_null() ? bridgetest::json::object() : c.roteiro);
        Cancela();
        EXPECT_EQ(Chamadas("ConsultaNfe").size(), c.consultas);
        EXPECT_EQ(Chamadas("EventoNfe").size(), c.eventos);
        EXPECT_EQ(pausas, QList<int>(c.eventos, 4000));
        const QStringList mensagens = Mensagens();
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
        else
            EXPECT_EQ(mensagens, QStringList{"0|Erro na tentativa de cancelar NF-e.|" + c.mensagem + "|N"});
        EXPECT_EQ(Cabecalho().value(1), c.cstat);
    }
}

// The authority accepts: the header holds the cancellation, the reversals ran, no message; the invoice of
// dealer 1 is the one updated although the session works for dealer 2.
TEST_F(NfeCancelamentoTest, AcceptedCancellationWritesTheInvoicesHeader) {
    Nota("D", chave, "135240000000001");
    Autorizada(chave, "135240000000001");
    aplicacao->SetRevenda(2);
    Cancela();
    EXPECT_EQ(Chamadas("EventoNfe").size(), 1);
    EXPECT_EQ(Mensagens(), QStringList());
    EXPECT_EQ(Cabecalho(),
              (QStringList{"135240000000001", "135", "Erro na emissao de nota de servico", "S", "S", "D"}));
}

// The destination of the messages: the first user of group 0 or with the NF-e menu; 0 when none.
TEST_F(NfeCancelamentoTest, ResponsibleUserGetsTheMessage) {
    Executa({"delete from GER_USUARIO_MENU", "update GER_USUARIO set GRUPO = 1",
             "insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (31, 15195, 1, 1)"});
    Nota("A", chave, {});
    Cancela();
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens().first().startsWith("31|"));
}

// The service check answering false (no internet) ends before anything is asked or written.
TEST_F(NfeCancelamentoTest, OfflineEndsSilently) {
    Nota("D", chave, "135240000000001");
    QFile f(sim.Simulador("offline"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Cancela();
    EXPECT_TRUE(Chamadas("ConsultaNfe").isEmpty());
    EXPECT_TRUE(Chamadas("EventoNfe").isEmpty());
    EXPECT_TRUE(pausas.isEmpty());
    EXPECT_TRUE(Mensagens().isEmpty());
}

// After the authority accepted: a reversal that cannot run (no financial module) leaves the header with the
// cancellation and tells the cause; a header that cannot be written tells so and reverses nothing.
TEST_F(NfeCancelamentoTest, FailuresAfterTheAuthorityAcceptedAreTold) {
    Nota("D", chave, "135240000000001");
    Autorizada(chave, "135240000000001");
    financeiro.reset();
    Cancela();
    EXPECT_EQ(Cabecalho().value(1), "135");
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens().first().contains("A NF-e 4321 série: 1 foi cancelada na Receita, mas o estorno de "
                                             "estoque, financeiro e contabilidade falhou: "))
        << Mensagens().first().toStdString();
    EXPECT_TRUE(Mensagens().first().contains("dmIntegracaoFinanceiraServer"));
    // The stock movement was rolled back with the rest: the invoice is not marked cancelled by it.
    EXPECT_NE(conexao->SQLConnection->Query("select STATUS from FAT_MOVIMENTO_CAPA", {})
                  .Rows.Rows.first()
                  .Values.value(0)
                  .toString(),
              "C");

    Executa({"delete from GER_MENSAGEM", "delete from FAT_MOVIMENTO_NFE", "delete from FAT_MOVIMENTO_CAPA"});
    Nota("D", chave, "135240000000001");
    bridgetest::json estado = sim.Sefaz();
    estado["notas"][chave.toStdString()] = {
        {"situacao", "autorizada"}, {"cStat", 100}, {"protocolo", "135240000000001"}};
    sim.Sefaz(estado);
    Executa({"create or alter exception TST_FALHA 'Falha injetada'",
             "create or alter trigger TST_FALHA_CAPA for FAT_MOVIMENTO_CAPA active before update as "
             "begin exception TST_FALHA; end"});
    Cancela();
    Executa({"drop trigger TST_FALHA_CAPA"});
    EXPECT_EQ(Cabecalho().value(1), "");
    ASSERT_EQ(Mensagens().size(), 1);
    EXPECT_TRUE(Mensagens().first().contains(kNaoCancelou + " - ")) << Mensagens().first().toStdString();
    EXPECT_TRUE(Mensagens().first().contains("Falha injetada"));
}

// Cancelling a denied NF-e at the authority: the tries against the simulator (pauses recorded, never waited),
// the message to the responsible user, the header's cancellation columns and the reversals after an accepted
// cancellation.
#include <QFile>
#include <QTimer>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/nfe_fixture.h"
#include "tests/support/numerador_recusado.h"

// The financial module with the invoice flag of its last call open to the tests.
class FinanceiroAberto : public TdmIntegracaoFinanceiraServer {
public:
    using TdmIntegracaoFinanceiraServer::EnviaMensagemFuncao;
    using TdmIntegracaoFinanceiraServer::NotaFiscalFatura;
    using TdmIntegracaoFinanceiraServer::TdmIntegracaoFinanceiraServer;
};

class NfeCancelamentoTest : public NfeFuncoesTest {
protected:
    void SetUp() override {
        NfeFuncoesTest::SetUp();
        Funcoes();
        nfe = std::make_unique<TdmNotaFiscalEletronicaServer>(nullptr, conexao.get());
        financeiro = std::make_unique<FinanceiroAberto>(nullptr, conexao.get(), geral.get());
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
    void Cancela(int formulario = 12) { CancelaEm(*nfe, formulario); }
    void CancelaEm(TdmNotaFiscalEletronicaServer& modulo, int formulario = 12) {
        QString retorno = QStringLiteral("intocado");
        modulo.CancelaNFeAutomatica(1, 1, 4321, 55, formulario, "1", "P21", "P", "P", retorno, nullptr, -3);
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
    std::unique_ptr<FinanceiroAberto> financeiro;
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
        // Cancelled at the authority already: no event; what is missing here is completed.
        {"already cancelled", "D", chave, "135240000000001", {}, true, 1, 0, {}, "101"},
        // Right after a consultation answering "101": that answer is not this invoice's.
        {"no key, situation D", "D", {}, "135240000000001", {}, false, 0, 7, kNaoCancelou, {}},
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

// Writers of internal messages, each writing twice for one sender and recipient with the clock held still:
// both messages are kept, the second a millisecond after the first.
TEST_F(NfeCancelamentoTest, MessagesOfOneInstantAreAllKept) {
    struct Caso {
        const char* nome;
        std::function<void()> escreve;
        QString onde; // the messages of the writer
    };
    const QList<Caso> casos = {
        {"NF-e cancellation without the data it needs",
         [&] {
             Executa({"delete from FAT_MOVIMENTO_NFE", "delete from FAT_MOVIMENTO_CAPA"});
             Nota("A", chave, {});
             Cancela();
         },
         "ASSUNTO = 'Erro na tentativa de cancelar NF-e.'"},
        {"financial integration's notice to a function's users",
         [&] {
             Executa({"update or insert into GER_FUNCAO_USUARIO (FUNCAO, USUARIO) values (77, 31) matching "
                      "(USUARIO, FUNCAO)"});
             financeiro->EnviaMensagemFuncao(77, "AVISO", "Texto do aviso", "INTERBASE");
         },
         "ASSUNTO = 'AVISO'"},
    };
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from GER_MENSAGEM"});
        c.escreve();
        c.escreve();
        // Messages, sender and recipient pairs, and the milliseconds between the first and the last.
        const auto r = conexao->SQLConnection->Query(
            "select count(*), count(distinct USUARIO_ORIGEM || '>' || USUARIO_DESTINO), "
            "datediff(millisecond, min(DTA_MENSAGEM), max(DTA_MENSAGEM)) from GER_MENSAGEM where " + c.onde,
            {});
        ASSERT_EQ(r.Rows.Rows.size(), 1);
        QStringList valores;
        for (const QVariant& v : r.Rows.Rows.first().Values)
            valores << v.toString();
        EXPECT_EQ(valores, (QStringList{"2", "1", "1"}));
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

// A denied parts sale that was integrated: two units of item 1 left the stock (8 remain, worth 80.00), a
// receivable of 100.00 was launched for operation 8750 (invoice operation 7500, one condition of 30 days) and
// the accounting was posted. The service check, consultation and event run against the simulator.
class NfeEstornoTest : public NfeCancelamentoTest {
protected:
    void SetUp() override {
        NfeCancelamentoTest::SetUp();
        Nota("D", chave, "135240000000001");
        Autorizada(chave, "135240000000001");
        QStringList quantidades;
        for (const char* c : {"QTD_NEGOCIACAO", "QTD_BOUTIQUE", "QTD_ALOCADA", "QTD_ORCADA", "QTD_LITIGIO",
                              "QTD_TERCEIROS", "QTD_CONFERENCIA", "QTD_COMPROMETIDA", "QTD_TRANSITO",
                              "QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA", "QTD_ORDEM",
                              "QTD_NEGOCIACAO_BOUTIQUE", "QTD_FABRICACAO", "QTD_PEDIDA", "QTD_RES_OFICINA",
                              "VAL_ESTOQUE_SEM_ICMSRET", "BASE_ICMS_RETIDO", "VAL_ICMS_RETIDO", "ORDEM_TRANSACAO"})
            quantidades << c;
        Executa({"update FAT_TIPO_TRANSACAO set SUBTIPO_TRANSACAO = 'N' where TIPO_TRANSACAO = 'P21'",
                 "update FAT_MOVIMENTO_CAPA set FATOPERACAO = 7500, OPERACAO = 8750, DEPARTAMENTO = 10, "
                 "CLIENTE = 100, USUARIO = 7, CONTATO = 0, STATUS = 'F', TOT_NOTA_FISCAL = 100.00, TOT_MERCADORIA = "
                 "100.00, DTA_ENTRADA_SAIDA = '2024-03-10', DTA_DOCUMENTO = '2024-03-10'",
                 "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO, "
                 "VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_BASE_ICM_RETIDO, "
                 "VAL_ICMS_RETIDO, BASE_ICMS_RETIDO_UNITARIO_AUX, VAL_ICMS_RETIDO_UNITARIO_AUX, CONFERENCIA, "
                 "ATUALIZA_DEMANDA) values (1, 1, 4321, '1', 'P21', 0, 1, 1, 2, 20, 20, 100.00, 0, 0, 0, 0, 0, "
                 "'N', 'N')",
                 "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 1, 'P1')",
                 "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, " +
                     quantidades.join(", ") + ") values (1, 1, 1, 8, 80" + QString(", 0").repeated(quantidades.size()) +
                     ")",
                 "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO, COBRA_TAXA) "
                 "values (1, 1, 10, 'Pecas', 'P', 'N')",
                 "update or insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, TIPO_COBRANCA, COBRA_TAXA) values (100, "
                 "'Joao da Silva', 'F', 'C', 'N') matching (CLIENTE)",
                 "update or insert into FIN_PARAMETRO (EMPRESA, REVENDA, TITULO_PECA_SERVICO_SEPARADO, "
                 "TITULO_UNICO_OS_GARANTIA) values (1, 1, 'N', 'N') matching (EMPRESA, REVENDA)",
                 "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO, TIPO_PAGTO, ORIGEM, "
                 "REVENDA_ORIGEM) values (1, 2, '30 dias', 'F', 1, 1)",
                 "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, "
                 "VAL_OPERACAO_CONDICAO, FAT_NUMCONDICAO) values (1, 1, 7500, 2, 1, 100.00, 1)",
                 "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, "
                 "VAL_TITULO, STATUS, OPERACAO, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 4321, '01', 100, 'CR', "
                 "'R', 100.00, 'EM', 8750, 'S')",
                 "insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO, HIS_COMPLEMENTAR, OPERACAO, "
                 "REVENDA_OPERACAO) values (1, 1, 202403, 1, 'INTEGRACAO N NF 4321', 8750, 1)"});
    }
    void TearDown() override {
        Executa({"drop trigger TST_FALHA_CAPA", "drop trigger TST_FALHA_CTB", "drop exception TST_FALHA"}, false);
        NfeCancelamentoTest::TearDown();
    }
    void Executa(const QStringList& comandos, bool exige = true) {
        for (const QString& c : comandos) {
            if (exige)
                NfeCancelamentoTest::Executa({c});
            else
                conexao->ExecutaDML(c);
        }
    }
    QString Valor(const QString& sql) {
        const auto r = conexao->SQLConnection->Query(sql, {});
        return r.Rows.Rows.isEmpty() ? QString() : r.Rows.Rows.first().Values.value(0).toString().trimmed();
    }
    // Stock, invoice status, the receivable and the reversing postings, in one line.
    QString Estado() {
        return Valor("select cast(QTD_CONTABIL as integer) || ' ' || VAL_ESTOQUE from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 1") +
               " | " + Valor("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321") + " | " +
               Valor("select STATUS from FIN_TITULO where TITULO = 4321") + " | " +
               Valor("select count(*) from CTB_LANCAMENTO where HIS_COMPLEMENTAR starting with 'INTEGRACAO C'");
    }
};

namespace {
const QString kIntacto = QStringLiteral("8 80.00 | F | EM | 0");
// The request numbers drawn so far.
const QString kNumero = QStringLiteral(
    "select coalesce(max(PROXIMO_NUMERO), 0) from GER_NUMERADOR where TABELA = 'FAT_REQUISICAO_NFE'");
}

// The authority accepts: stock back, the receivable cancelled, the accounting reversed, the header of the
// invoice's own dealer written although the session works for dealer 2, and nobody told.
TEST_F(NfeEstornoTest, AcceptedCancellationReversesStockTitlesAndAccounting) {
    const QString xml = "select XML_NFE from FAT_MOVIMENTO_NFE";
    Executa({"update FAT_MOVIMENTO_NFE set XML_NFE = '<nfeProc versao=\"3.10\"/>'"});
    aplicacao->SetRevenda(2);
    Cancela();
    // The authorised document stays as it was: the event's answer is kept in its own file.
    EXPECT_EQ(Valor(xml), "<nfeProc versao=\"3.10\"/>");
    EXPECT_EQ(Mensagens(), QStringList());
    EXPECT_EQ(Estado(), "10 100.00 | C | CA | 1");
    // The reversing entry is the invoice's company and dealer's, as the header is.
    EXPECT_EQ(Valor("select EMPRESA || '/' || REVENDA || '/' || REVENDA_OPERACAO from CTB_LANCAMENTO "
                    "where HIS_COMPLEMENTAR starting with 'INTEGRACAO C'"),
              "1/1/1");
    EXPECT_EQ(Cabecalho(),
              (QStringList{"135240000000001", "135", "Erro na emissao de nota de servico", "S", "S", "D"}));
}

// Two runs of one invoice at once, from two connections: the second starts while the first waits on the
// authority (after the first has read the invoice) and runs to its end; the first then finds, under the
// invoice's lock, the authority's answer recorded and the reversals done. Stock, receivable and accounting are
// reversed exactly once, and nobody is told of a failure.
TEST_F(NfeEstornoTest, TwoRunsOfOneInvoiceAtOnceReverseOnce) {
    cnx::TdmConexao segundaConexao(nullptr, sessao.get());
    segundaConexao.AtribuiConexao();
    segundaConexao.SQLConnection->Open();
    TdmNotaFiscalEletronicaServer segunda(nullptr, &segundaConexao);
    bool correu = false;
    // Runs in the first run's pass of pending window messages before it consults the authority.
    QTimer::singleShot(0, [&] {
        correu = true;
        CancelaEm(segunda);
        EXPECT_EQ(Estado(), "10 100.00 | C | CA | 1");
    });
    Cancela();
    EXPECT_TRUE(correu);
    EXPECT_EQ(Chamadas("EventoNfe").size(), 1);
    EXPECT_EQ(Estado(), "10 100.00 | C | CA | 1");
    EXPECT_EQ(Cabecalho().value(1), "135");
    EXPECT_EQ(Mensagens(), QStringList());
}

// A request number the numbering could not give (-1) is never sent: the cancellation fails before any try, and
// nothing of the invoice changes.
TEST_F(NfeEstornoTest, AFailingRequestNumberStopsBeforeTheAuthority) {
    const QString antes = Valor(kNumero);
    testsupport::NumeradorRecusado recusado(conexao->SQLConnection, {"FAT_REQUISICAO_NFE"});
    EXPECT_THROW(Cancela(), rtl::Exception);
    EXPECT_TRUE(pausas.isEmpty());
    EXPECT_EQ(Estado(), kIntacto);
    EXPECT_EQ(Cabecalho().value(1), "");
    EXPECT_EQ(Valor(kNumero), antes);
}

// All or nothing: a reversal that fails leaves stock, titles and accounting as they were, the header keeps the
// authority's answer and the responsible user is told the cause; a header that cannot be written reverses
// nothing.
TEST_F(NfeEstornoTest, FailuresLeaveEverythingAsItWas) {
    struct Caso {
        const char* nome;
        QStringList semente;
        QString cstat, causa;
    };
    const QString falhou = "A NF-e 4321 série: 1 foi cancelada na Receita, mas o estorno de estoque, financeiro e "
                           "contabilidade falhou: ";
    const QList<Caso> casos = {
        {"the financial integration answers false (a paid receivable)",
         {"insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO, "
          "VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 4321, '01', 100, 'CR', 1, 0.50, 'C')"},
         "135",
         falhou + "a integração financeira não foi desfeita."},
        {"the accounting reversal fails",
         {"create exception TST_FALHA 'Falha contabil injetada'",
          "create trigger TST_FALHA_CTB for CTB_LANCAMENTO active before insert as begin if "
          "(new.HIS_COMPLEMENTAR starting with 'INTEGRACAO C') then exception TST_FALHA; end"},
         "135",
         falhou},
        {"the header cannot be written",
         {"create exception TST_FALHA 'Falha contabil injetada'",
          "create trigger TST_FALHA_CAPA for FAT_MOVIMENTO_CAPA active before update as begin if "
          "(new.CSTAT is not null) then exception TST_FALHA; end"},
         "",
         kNaoCancelou + " - "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from GER_MENSAGEM", "delete from FIN_TITULO_PAGAMENTO",
                 "update FAT_MOVIMENTO_CAPA set CSTAT = null, NFE_PROTOCOLO_CANCEL = null"});
        Executa({"drop trigger TST_FALHA_CAPA", "drop trigger TST_FALHA_CTB", "drop exception TST_FALHA"}, false);
        Executa(c.semente);
        Autorizada(chave, "135240000000001");
        Cancela();
        EXPECT_EQ(Estado(), kIntacto);
        EXPECT_EQ(Cabecalho().value(1), c.cstat);
        const QStringList mensagens = Mensagens();
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens.first().contains(c.causa)) << mensagens.first().toStdString();
        if (c.causa.endsWith(": ") || c.causa.endsWith(" - ")) {
            EXPECT_TRUE(mensagens.first().contains("Falha contabil injetada")) << mensagens.first().toStdString();
        }
    }
}

// The invoice flag handed to the financial integration: the invoice's own form, else the one the send looked
// up; "N" without a form row.
TEST_F(NfeEstornoTest, InvoiceFlagComesFromTheForm) {
    Executa({"insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, TIPO_FORMULARIO, NF_FATURA) values "
             "(1, 12, 'NF', 'S')",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, TIPO_FORMULARIO, NF_FATURA) values "
             "(1, 30, 'NF', 'X')"});
    struct Caso {
        int formularioNota, formularioEnvio;
        QChar esperado;
    } casos[] = {{0, 12, 'S'}, {30, 12, 'X'}, {0, 44, 'N'}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formularioNota * 100 + c.formularioEnvio);
        Executa({QStringLiteral("update FAT_MOVIMENTO_CAPA set STATUS = 'F', FORMULARIO = %1").arg(c.formularioNota),
                 "update FIN_TITULO set STATUS = 'EM', DTA_CANCELAMENTO = null"});
        Autorizada(chave, "135240000000001");
        financeiro->NotaFiscalFatura = QChar();
        Cancela(c.formularioEnvio);
        EXPECT_EQ(Mensagens(), QStringList());
        EXPECT_EQ(financeiro->NotaFiscalFatura, c.esperado);
    }
}

// An invoice that does not exist takes the missing-data road: one message, nothing asked of the authority.
TEST_F(NfeEstornoTest, MissingInvoiceGetsTheMissingDataMessage) {
    Executa({"delete from FAT_MOVIMENTO_NFE", "delete from FAT_MOVIMENTO_ITEM", "delete from FAT_MOVIMENTO_CAPA"});
    LimpaDiario();
    Cancela();
    EXPECT_EQ(sim.Diario(), QStringList());
    EXPECT_EQ(Valor(kNumero), "0");
    EXPECT_TRUE(pausas.isEmpty());
    const QStringList mensagens = Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().contains("que possibilitem o seu cancelamento junto à Receita!" + kNaoCancelou));
}

// The service check answering false ends before a request number is drawn.
TEST_F(NfeEstornoTest, OfflineDrawsNoRequestNumber) {
    const QString antes = Valor(kNumero);
    QFile f(sim.Simulador("offline"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Cancela();
    EXPECT_EQ(Valor(kNumero), antes);
    EXPECT_EQ(Estado(), kIntacto);
    EXPECT_TRUE(Mensagens().isEmpty());
    QFile::remove(sim.Simulador("offline"));
    Autorizada(chave, "135240000000001");
    Cancela();
    EXPECT_NE(Valor(kNumero), antes); // the same road online draws one
}

// A run whose steps after the authority's acceptance failed is finished by running it again: the next run finds
// the NF-e cancelled at the authority (101), sends no event and does only what is missing here, once; a run
// that finds everything done changes nothing and tells nobody.
class NfeReexecucaoTest : public NfeEstornoTest {
protected:
    void Reexecuta(const QStringList& falha, const QString& cstatDaFalha, const QString& cstatFinal) {
        Executa(falha);
        Cancela();
        EXPECT_EQ(Chamadas("EventoNfe").size(), 1);
        EXPECT_EQ(Estado(), kIntacto);
        EXPECT_EQ(Cabecalho().value(1), cstatDaFalha);
        ASSERT_EQ(Mensagens().size(), 1);
        Executa({"drop trigger TST_FALHA_CAPA", "drop trigger TST_FALHA_CTB", "drop exception TST_FALHA"}, false);

        for (int vez = 2; vez <= 3; ++vez) {
            SCOPED_TRACE(vez);
            LimpaDiario();
            Cancela();
            EXPECT_EQ(Chamadas("ConsultaNfe").size(), 1);
            EXPECT_TRUE(Chamadas("EventoNfe").isEmpty());
            // Stock back once (8 + 2), the receivable cancelled, one reversing posting.
            EXPECT_EQ(Estado(), "10 100.00 | C | CA | 1");
            const QStringList cabecalho = Cabecalho();
            EXPECT_EQ(cabecalho.value(1), cstatFinal);
            EXPECT_FALSE(cabecalho.value(0).isEmpty());
            EXPECT_EQ(cabecalho.mid(2), (QStringList{"Erro na emissao de nota de servico", "S", "S", "D"}));
            EXPECT_EQ(Mensagens().size(), 1);
        }
    }
};

TEST_F(NfeReexecucaoTest, AfterARefusedReversalOnlyTheReversalsRun) {
    Reexecuta({"create exception TST_FALHA 'Falha contabil injetada'",
               "create trigger TST_FALHA_CTB for CTB_LANCAMENTO active before insert as begin if "
               "(new.HIS_COMPLEMENTAR starting with 'INTEGRACAO C') then exception TST_FALHA; end"},
              "135", "135");
}

TEST_F(NfeReexecucaoTest, AfterARefusedHeaderTheHeaderThenTheReversalsRun) {
    Reexecuta({"create exception TST_FALHA 'Falha injetada'",
               "create trigger TST_FALHA_CAPA for FAT_MOVIMENTO_CAPA active before update as begin if "
               "(new.CSTAT is not null) then exception TST_FALHA; end"},
              "", "101");
}


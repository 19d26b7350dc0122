// Rental documents and the outside credit check on embedded Firebird: the form models, the consistency report
// left as an internal message (replaced all or nothing), and the credit check with the ERP integration played
// on a connection of its own from the sleeper.
#include <QApplication>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/os/sleeper.h"
#include "tests/data/functions/fixture.h"

namespace {

// Subject that ConsisteMovimentosLocacoes files its report under; Mensagens filters GER_MENSAGEM
// on it, so only messages from the check are counted.
const QString kAssunto = QStringLiteral("[INCONSISTÊNCIAS MOVIMENTAÇÕES LOCAÇÕES]");
const QString kAviso = QStringLiteral("Encontrada inconsistências nas referências das Notas Fisicais de locações com "
                                      "as movimentações dos contratos.");
// Text of the label that Integracao::Pausa looks for to confirm that the waiting window was on
// screen during the polls.
const QString kEspera = QStringLiteral("Aguardando Verificação de crédito no SAP...");

// SetUp inserts one dealer with a wait of 10 and form models 12 and 34. It also adds three launch
// types: 1 and 2 are billed with natures 'C' and 'D', and 3 is not billed.
class Locacao : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        Executa(
            {"insert into GER_REVENDA (EMPRESA, REVENDA, TEMPOESPERA_SAP) values (1, 1, 10)",
             "insert into LOC_PARAMETRO (EMPRESA, REVENDA, MODELO_NFLOCACAO, MODELO_BLOQUETO) values (1, 1, 12, 34)",
             "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, NATUREZA, FATURAR) values "
             "(1, 1, 1, 'C', 'S')",
             "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, NATUREZA, FATURAR) values "
             "(1, 1, 2, 'D', 'S')",
             "insert into LOC_TIPO_LANCAMENTO (EMPRESA, REVENDA, TIPO_LANCAMENTO, NATUREZA, FATURAR) values "
             "(1, 1, 3, 'C', 'N')"});
    }
    // Each invoice gets series 'U', counter 0 and status 'F'. After .arg(numero) fills %1, the
    // three-string arg fills %2, %3 and %4 in order, and the last .arg fills %5. The transaction
    // is pasted inside quotes, so a caller must double any quote itself.
    void Nota(int numero, const char* modalidade, const char* total, int contato = 0, const char* transacao = "L01") {
        Executa({QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, STATUS, MODALIDADE, TOT_NOTA_FISCAL, CONTATO) values (1, 1, %1, "
                         "'U', '%2', 0, 'F', '%3', %4, %5)")
                     .arg(numero)
                     .arg(transacao, modalidade, total)
                     .arg(contato)});
    }
    // The value is pasted unquoted, so it must be a valid SQL number. Every movement hangs on
    // invoice series 'U', transaction 'L01', counter 0.
    void Movimento(int numero, int tipo, const char* valor) {
        Executa({QString("insert into LOC_CONTRATO_MOVIMENTO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, TIPO_LANCAMENTO, VAL_LANCAMENTO) values (1, 1, %1, 'U', 'L01', 0, "
                         "%2, %3)")
                     .arg(numero)
                     .arg(tipo)
                     .arg(valor)});
    }
    // The argument is raw SQL, so it is passed already quoted ("'N'") or as null.
    void Metodo(const char* metodo) {
        Executa({QString("update LOC_PARAMETRO set METODO_CONSISTE_MOV = %1").arg(metodo)});
    }
    // The internal messages of the check: situation and text.
    QList<QPair<QString, QString>> Mensagens() {
        // Used by the tests to compare the stored report before and after a run; an empty list
        // means the check left nothing.
        QList<QPair<QString, QString>> lista;
        QSqlQuery q(conexao->SQLConnection->Database());
        q.prepare("select SITUACAO, MENSAGEM from GER_MENSAGEM where USUARIO_ORIGEM = 7 and USUARIO_DESTINO = 0 "
                  "and ASSUNTO = ?");
        q.addBindValue(kAssunto);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        while (q.next())
            lista.append({q.value(0).toString(), q.value(1).toString()});
        return lista;
    }
};

// Builds the expected report: five header lines, one line per invoice, and a closing line without
// CRLF. Each line is 55 characters, so the fixed part is 5×57+55 = 340 characters.
QString Relatorio(const QStringList& linhas) {
    QString r = "+-----------------------------------------------------+\r\n"
                "|Inconsistências de movimentações de locações         |\r\n"
                "+------+------+--------------+-------+--------+-------+\r\n"
                "| Emp. | Rev. | Nota         | Série | Trans. | Cont. |\r\n"
                "+------+------+--------------+-------+--------+-------+\r\n";
    for (const QString& l : linhas)
        r += l + "\r\n";
    return r + "+------+------+--------------+-------+--------+-------+";
}

// The negative field width left-aligns the number in 12 columns, e.g. 2 becomes "2" plus 11
// spaces, keeping every line at 55 characters.
QString Linha(int nota) {
    return QString("| 1    | 1    | %1 | U     | L01    | 0     |").arg(QString::number(nota), -12);
}

} // namespace

// Only a contact whose invoices all have modality 'O' gets the models 12 and 34; a mixed contact
// (6), a contact with only 'V' (8) or no invoice (99) gets 0.
TEST_F(Locacao, FormModelsOfARentalInvoice) {
    TdmFuncoesGerais& f = Funcoes();
    Nota(1, "O", "10", 5);
    Nota(2, "O", "10", 6);
    Nota(3, "V", "10", 6); // the contact has two kinds of invoice
    Nota(4, "V", "10", 8);
    // The last case passes the raw X'1, showing that the lookup handles a quote inside the
    // transaction.
    Nota(5, "O", "10", 9, "X''1"); // written as X'1
    struct Caso {
        const char* transacao;
        int contato, nota, bloqueto;
    } casos[] = {{"L01", 5, 12, 34}, {"L01", 6, 0, 0}, {"L01", 8, 0, 0}, {"L01", 99, 0, 0}, {"X'1", 9, 12, 34}};
    for (const auto& c : casos) {
        EXPECT_EQ(f.BuscaFormularioNotaLocacao(c.transacao, c.contato), c.nota) << c.contato;
        EXPECT_EQ(f.BuscaFormularioBloquetoLocacao(c.transacao, c.contato), c.bloqueto) << c.contato;
    }
    // Without parameters the lookup falls back to 0 instead of failing.
    Executa({"delete from LOC_PARAMETRO"});
    EXPECT_EQ(f.BuscaFormularioNotaLocacao("L01", 5), 0);
}

// Invoice 1 balances (150 credit minus 50 debit, the 999 is skipped), invoice 2 has 150 against
// 200, invoice 4 has 300 with no movement, and invoice 5 has modality 'V'. So the report holds
// exactly invoices 2 and 4.
TEST_F(Locacao, ConsistencyReportLeftAsAMessage) {
    TdmFuncoesGerais& f = Funcoes();
    Nota(1, "O", "100");
    Movimento(1, 1, "150");
    Movimento(1, 2, "50");
    Movimento(1, 3, "999"); // not billed
    Nota(2, "O", "200");
    Movimento(2, 1, "150");
    // Shows that an invoice without billed movements is not reported when its total is -1, while
    // invoice 4 with 300 is.
    Nota(3, "O", "-1"); // no billed movement, and a total of -1
    Nota(4, "O", "300");
    Nota(5, "V", "400");
    const QString relatorio = Relatorio({Linha(2), Linha(4)});

    // The method decides two things independently: the situation of the stored message, and
    // whether the warning dialog is shown. 'X' and null leave no message and show nothing.
    struct Caso {
        const char* metodo;
        const char* situacao; // empty: nothing left
        bool avisa;
    } casos[] = {{"'N'", "N", false}, {"'A'", "L", true}, {"'E'", "L", false},
                 {"'L'", "N", true},  {"'X'", "", false}, {"null", "", false}};
    for (const auto& c : casos) {
        // Messages are cleared on every case so each method is judged alone.
        Executa({"delete from GER_MENSAGEM"});
        Metodo(c.metodo);
        dialogs->clear();
        f.ConsisteMovimentosLocacoes();
        const auto mensagens = Mensagens();
        if (!*c.situacao) {
            EXPECT_TRUE(mensagens.isEmpty()) << c.metodo;
        } else {
            ASSERT_EQ(mensagens.size(), 1) << c.metodo;
            EXPECT_EQ(mensagens[0].first, c.situacao) << c.metodo;
            EXPECT_EQ(mensagens[0].second, relatorio) << c.metodo;
        }
        EXPECT_EQ(dialogs->texts(), c.avisa ? QStringList{kAviso} : QStringList{}) << c.metodo;
    }

    // A second run replaces the earlier message.
    Metodo("'N'");
    f.ConsisteMovimentosLocacoes();
    Executa({"delete from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4"});
    f.ConsisteMovimentosLocacoes();
    auto mensagens = Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].second, Relatorio({Linha(2)}));

    // Nothing inconsistent: nothing is left, the earlier message stays.
    Executa({"update FAT_MOVIMENTO_CAPA set TOT_NOTA_FISCAL = 150 where NUMERO_NOTA_FISCAL = 2"});
    // Invoice 2 now totals 150, matching its movement, so nothing is inconsistent. The run must
    // neither delete the previous message nor raise the dialog.
    dialogs->clear();
    f.ConsisteMovimentosLocacoes();
    EXPECT_EQ(Mensagens(), mensagens);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// 40 invoices give 340 + 40×57 = 2620 characters. The stored text keeps the first 1956 and adds a
// 44-character CRLF plus notice, exactly 2000.
TEST_F(Locacao, ConsistencyReportOverTheLimitIsCut) {
    TdmFuncoesGerais& f = Funcoes();
    Metodo("'E'");
    // 5 header lines and the closing line of 55 characters, 57 per invoice: 29 invoices fit, 40 do not.
    QStringList linhas;
    for (int n = 1; n <= 40; ++n) {
        Nota(n, "O", "10");
        linhas << Linha(n);
    }
    f.ConsisteMovimentosLocacoes();
    const auto mensagens = Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    const QString inteiro = Relatorio(linhas);
    ASSERT_GT(inteiro.size(), 1956);
    EXPECT_EQ(mensagens[0].second, inteiro.left(1956) + "\r\nResultado maior que o tamanho permitido...");
    EXPECT_EQ(mensagens[0].second.size(), 2000);

    // Five invoices give 340 + 5×57 = 625 characters, well under the cut, so the whole report is
    // stored.
    Executa({"delete from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL > 5"});
    f.ConsisteMovimentosLocacoes();
    EXPECT_EQ(Mensagens()[0].second, Relatorio(linhas.mid(0, 5)));
    EXPECT_LT(Mensagens()[0].second.size(), 1956);
}

// A trigger that raises on every insert into GER_MENSAGEM makes the new report fail after the old
// one would be removed.
TEST_F(Locacao, AFailedNewMessageKeepsTheEarlierOne) {
    TdmFuncoesGerais& f = Funcoes();
    Metodo("'N'");
    Nota(1, "O", "100");
    f.ConsisteMovimentosLocacoes();
    const auto antes = Mensagens();
    ASSERT_EQ(antes.size(), 1);
    Nota(2, "O", "200");
    Executa({"create exception E_MENSAGEM_TESTE 'mensagem recusada'",
             "create trigger T_MENSAGEM_TESTE for GER_MENSAGEM active before insert position 0 as "
             "begin exception E_MENSAGEM_TESTE; end"});
    // The call must propagate the failure and undo the removal of the previous message, leaving no
    // open transaction on the connection.
    EXPECT_THROW(f.ConsisteMovimentosLocacoes(), rtl::Exception);
    EXPECT_EQ(Mensagens(), antes);
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

namespace {

// The ERP integration on a connection of its own: on the given pause it marks the queued command done and
// writes the answer, committed. It also notes what it saw on each pause.
class Integracao {
public:
    // Opens a second connection named "integracao_sap", so it only sees what the code under test
    // has committed.
    Integracao(testsupport::TestDatabase& db, int responde, QStringList resposta)
        : db_(db.open("integracao_sap")), responde_(responde), resposta_(std::move(resposta)) {}
    // The handle is released before removeDatabase, since Qt warns if a QSqlDatabase still refers
    // to the connection being removed.
    ~Integracao() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase("integracao_sap");
    }
    // Runs in place of each sleep. It counts the pauses, records the requested length, and checks
    // from the other connection whether a pending credit command is visible.
    void Pausa(int ms) {
        ++pausas;
        milissegundos << ms;
        QSqlQuery q(db_);
        q.exec("select count(*) from IWS_COMANDO where PROCESSO = 'LIM CRED' and STATUS is null");
        comandoVisivel = comandoVisivel || (q.next() && q.value(0).toInt() > 0);
        // The flags stay true once set, so a window or command seen on any pause counts.
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QLabel* l : w->findChildren<QLabel*>())
                janelaVisivel = janelaVisivel || (l->text() == kEspera && w->isVisible());
        // Answers only on pause number responde_; since pausas starts at 1, a responde_ of 0 never
        // answers.
        if (pausas != responde_) return;
        EXPECT_TRUE(q.exec("update IWS_COMANDO set STATUS = 'OK' where PROCESSO = 'LIM CRED'"))
            << q.lastError().text().toStdString();
        // The five strings are bound in order to ID_REGISTRO and MESSAGE_V1..V4.
        q.prepare("insert into IWS_SAP_RETORNO (ID_REGISTRO, MESSAGE_V1, MESSAGE_V2, MESSAGE_V3, MESSAGE_V4) "
                  "values (?, ?, ?, ?, ?)");
        for (const QString& v : resposta_)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    int pausas = 0;
    QList<int> milissegundos;
    bool comandoVisivel = false, janelaVisivel = false;

private:
    QSqlDatabase db_;
    int responde_;
    QStringList resposta_;
};

// Matches by object name even when hidden, so a false result means the waiting window was
// destroyed, not just hidden.
bool JanelaAberta() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmAguardeSAP") return true;
    return false;
}

} // namespace

TEST_F(Locacao, CreditCheckWaitsForTheAnswerUpToTheDealersTime) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into FAT_CLIENTE (CLIENTE, COD_CLIENTE_SAP) values (77, 'S0050')"});
    // With the dealer's wait of 10, the check polls 20 times at 500 ms. An answer on pause 20
    // still counts, an answer on pause 1 stops polling at once, and no answer fails with limit -1
    // and the others zeroed.
    struct Caso {
        int responde; // the pause after which the integration answers (0: never)
        int pausas;
        bool ok;
        double limite;
    } casos[] = {{20, 20, true, 1500.5}, {0, 20, false, -1}, {1, 1, true, 1500.5}};
    for (const auto& c : casos) {
        Executa({"delete from IWS_SAP_RETORNO", "delete from IWS_COMANDO"});
        // The third and fifth answer values carry spaces, which must be trimmed before conversion
        // and customer lookup.
        Integracao erp(db, c.responde, {"LC50", "1500.50", "500.25", " 1000.25 ", "S0050@ "});
        os::ScopedSleeper dorme([&](int ms) { erp.Pausa(ms); });
        double limite = 9, usado = 9, disponivel = 9;
        int codigo = 0;
        EXPECT_EQ(f.VerificaClienteSAP(50, limite, usado, disponivel, codigo), c.ok) << c.responde;
        EXPECT_EQ(erp.pausas, c.pausas) << c.responde;
        EXPECT_EQ(erp.milissegundos, QList<int>(c.pausas, 500));
        EXPECT_TRUE(erp.comandoVisivel) << "the command was committed before the polls";
        EXPECT_TRUE(erp.janelaVisivel);
        EXPECT_FALSE(JanelaAberta());
        EXPECT_EQ(limite, c.limite);
        EXPECT_EQ(usado, c.ok ? 500.25 : 0);
        EXPECT_EQ(disponivel, c.ok ? 1000.25 : 0);
        // Customer 77 is found through its code S0050; without an answer the caller's code 50 is
        // left as passed.
        EXPECT_EQ(codigo, c.ok ? 77 : 50);
        // The command stays queued for the integration.
        EXPECT_EQ(Valor("select COMPLEMENTO_SQL || '|' || coalesce(STATUS, '-') from IWS_COMANDO"),
                  c.responde ? "50|OK" : "50|-");
    }
}

TEST_F(Locacao, CreditCheckAnswers) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into FAT_CLIENTE (CLIENTE, COD_CLIENTE_SAP) values (77, 'S0050')"});
    struct Caso {
        QStringList resposta;
        bool ok;
        double limite;
        int codigo;
    } casos[] = {
        {{"LC50", "1500.50", "1", "2", "S0050@"}, true, 1500.5, 77},   // a code and "@" alone
        {{"LC50", "1500.50", "1", "2", "S0050@X"}, false, 1500.5, 77}, // blocked, although read
        {{"LC50", "1500.50", "1", "2", "S0050@N"}, true, 1500.5, 77},
        {{"LC50", "1.500,50", "1", "2", "S0050@"}, false, 0, 77}, // thousands points do not convert
        {{"LC50", "abc", "1", "2", "S0050@"}, false, 0, 77},
        {{"LC50", "10", "1", "2", "X"}, false, 10, 50},     // no "@": no code, the first character marks
        {{"LC50", "10", "1", "2", "Q9999@"}, true, 10, 50}, // a code of no customer
        {{"LC51", "10", "1", "2", "S0050@"}, false, 0, 50}, // no answer for the customer
    };
    // Each case answers on the first pause and calls the server object directly.
    for (const auto& c : casos) {
        Executa({"delete from IWS_SAP_RETORNO", "delete from IWS_COMANDO"});
        Integracao erp(db, 1, c.resposta);
        os::ScopedSleeper dorme([&](int ms) { erp.Pausa(ms); });
        double limite = 9, usado = 9, disponivel = 9;
        int codigo = 0;
        // The last case answers under a different ID, so it is treated as no answer for customer
        // 50, with limit 0 instead of the -1 of a timeout.
        EXPECT_EQ(f.dmFuncoesGeraisServer->VerificaClienteSAP(50, limite, usado, disponivel, codigo), c.ok)
            << c.resposta.join('|').toStdString();
        EXPECT_EQ(limite, c.limite) << c.resposta.join('|').toStdString();
        EXPECT_EQ(codigo, c.codigo) << c.resposta.join('|').toStdString();
    }
}

// A wait of 2 allows 4 polls; the answer comes on the third.
TEST_F(Locacao, CreditCheckInsideTheCallersTransaction) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"update GER_REVENDA set TEMPOESPERA_SAP = 2"});
    Integracao erp(db, 3, {"LC50", "10", "1", "2", "S0050@"});
    os::ScopedSleeper dorme([&](int ms) { erp.Pausa(ms); });
    // The customer row 78 is inserted inside the caller's transaction and never committed.
    ASSERT_TRUE(conexao->IniciaTransacao());
    Executa({"insert into FAT_CLIENTE (CLIENTE, COD_CLIENTE_SAP) values (78, 'S0050')"});
    double limite = 0, usado = 0, disponivel = 0;
    int codigo = 0;
    // Finding customer 78 proves the lookup runs on the caller's connection, while comandoVisivel
    // proves the command was committed elsewhere.
    EXPECT_TRUE(f.dmFuncoesGeraisServer->VerificaClienteSAP(50, limite, usado, disponivel, codigo));
    EXPECT_TRUE(erp.comandoVisivel);
    EXPECT_EQ(erp.pausas, 3);
    EXPECT_EQ(codigo, 78); // the caller's own customer row is seen
    EXPECT_TRUE(conexao->SQLConnection->InTransaction());
    ASSERT_TRUE(conexao->RollbackTransacao());
    // The command and its number were committed on their own.
    EXPECT_EQ(Valor("select count(*) from IWS_COMANDO"), "1");
    // The numerator advanced from 1 to 2 and survived the rollback together with the command row.
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'IWS_COMANDO'"), "2");
}

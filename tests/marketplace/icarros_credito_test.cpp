/*
 * Tests the credit-analysis methods against the simulated module and a test database, with the
 * clock fixed at nine in the morning. AnaliseCreditoRealizada first looks for a stored analysis of
 * the CPF within five days. Failing that, it creates a transaction with service 51, asks for the
 * analysis with service 54 and stores the answer. AnaliseCreditoCPF is checked for its outcomes
 * and error messages. Services 50 to 54 are checked for their exact requests and for refusing CPFs
 * and customers that are not digits before anything is sent.
 */
#include "tests/marketplace/metodos_fixture.h"

#include "platform/rtl/clock.h"

using namespace icarros;

namespace {

// Builds a service 51 reply: the transaction's status and id under Retorno, with the description
// in Status.
QByteArray Criada(const char* status, const char* id, const char* descricao = "Criada") {
    return QStringLiteral(R"({"Status":{"Codigo":0,"Descricao":"%3"},"Retorno":{"id":"%2","status":"%1"}})")
        .arg(QLatin1String(status), QLatin1String(id), QLatin1String(descricao))
        .toUtf8();
}
// Builds a service 54 reply: the analysis status under Retorno, and a description whose exact case
// decides whether the answer counts.
QByteArray Analise(const char* descricao, const char* status) {
    return QStringLiteral(R"({"Retorno":{"Bank":"ITAU","Status":"%2"},"Status":{"Codigo":0,"Descricao":"%1"}})")
        .arg(QLatin1String(descricao), QLatin1String(status))
        .toUtf8();
}

class CreditoFixture : public MetodosFixture {
protected:
    // A stored analysis of a CPF, some days back.
    void Guarda(qint64 cpf, int diasAtras, const char* preAprovado) {
        // Rows belong to customer 1 and carry the transaction id OLD, dated diasAtras days before
        // the fixed clock's day, so they are told apart from rows written by the methods.
        Exec(QStringLiteral("insert into FAT_CLIENTE_ANALISE_CREDITO (CLIENTE, CPF, DTA_ANALISE, PRE_APROVADO, "
                            "VALOR_APROVADO, TRANSACION_ID) values (1, %1, '%2', '%3', 0, 'OLD')")
                 .arg(cpf)
                 .arg(QDate(2026, 3, 10).addDays(-diasAtras).toString(Qt::ISODate), QLatin1String(preAprovado)));
    }
    // Keeps only the journal lines for services 51 and 54, each being the service number, a tab
    // and the request JSON.
    QStringList Requests() {
        QStringList out;
        for (const QString& l : Journal())
            if (l.startsWith("51\t") || l.startsWith("54\t")) out << l;
        return out;
    }

    // The fixed clock makes the five-day window and the stored DTA_ANALISE predictable.
    rtl::ScopedClock relogio{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
};

} // namespace

// A stored analysis of the last five days decides without a call; otherwise the transaction is created, the bank
// "ITAU" asked, and an answered analysis stored.
TEST_F(CreditoFixture, AnalysisIsReusedForFiveDaysElseAskedAndStored) {
    // The five-day-old row still counts and the six-day-old one does not; for the third CPF the
    // refused row from one day back wins over the older approval.
    Guarda(11111111111, 5, "S");
    Guarda(22222222222, 6, "S");
    Guarda(33333333333, 4, "S");
    Guarda(33333333333, 1, "N");
    // gravado is CLIENTE, DTA_ANALISE, VALOR_APROVADO, CPF, PRE_APROVADO and TRANSACION_ID joined
    // by bars, with customer 7 taken from the call.
    const struct {
        const char* nome;
        double cpf;
        QByteArray r51, r54;
        bool resultado, aprovada;
        QStringList enviados;
        const char* gravado; // the row stored for the CPF today, if any
    } casos[] = {
        {"five days old", 11111111111., {}, {}, true, true, {}, nullptr},
        {"six days old", 22222222222., Criada("OK", "T-2"), Analise("Ok", "PRE_APPROVED"), true, true,
         {R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"22222222222"}}})",
          R"(54	{"Banco":"ITAU","CNPJ":"12345678000199","TransacaoID":"T-2"})"},
         "7|2026-03-10|0|22222222222|S|T-2"},
        {"two in the window, the newer refused", 33333333333., {}, {}, true, false, {}, nullptr},
        {"answered, not pre-approved", 44444444444., Criada("OK", "T'4"), Analise("Ok", "DENIED"), true, false,
         {R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"44444444444"}}})",
          R"(54	{"Banco":"ITAU","CNPJ":"12345678000199","TransacaoID":"T'4"})"},
         "7|2026-03-10|0|44444444444|N|T'4"},
        {"OK in capitals is no answer", 55555555555., Criada("OK", "T-5"), Analise("OK", "PRE_APPROVED"), false, false,
         {R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"55555555555"}}})",
          R"(54	{"Banco":"ITAU","CNPJ":"12345678000199","TransacaoID":"T-5"})"},
         nullptr},
        {"CPF beginning with 0", 1234567890., Criada("OK", "T-6"), Analise("Ok", "PRE_APPROVED"), true, true,
         {R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"1234567890"}}})",
          R"(54	{"Banco":"ITAU","CNPJ":"12345678000199","TransacaoID":"T-6"})"},
         "7|2026-03-10|0|1234567890|S|T-6"},
    };
    TICarrosMetodosClass metodos(true);
    metodos.SetaConexao(&conn, 1, 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Reply(51, c.r51);
        Reply(54, c.r54);
        // Reading the journal empties it, so each case sees only its own requests.
        Journal();
        // Starting from the opposite of the expected flag shows that the method wrote it.
        bool aprovada = !c.aprovada;
        // The CPF travels as a double, so one with a leading zero is sent and stored as
        // 1234567890.
        EXPECT_EQ(metodos.AnaliseCreditoRealizada(c.cpf, 7, 1, 1, aprovada), c.resultado);
        EXPECT_EQ(aprovada, c.aprovada);
        EXPECT_EQ(Requests(), c.enviados);
        const QStringList hoje = Rows(QStringLiteral("select CLIENTE, DTA_ANALISE, VALOR_APROVADO, CPF, PRE_APROVADO, "
                                                     "TRANSACION_ID from FAT_CLIENTE_ANALISE_CREDITO where CPF = %1 "
                                                     "and DTA_ANALISE = '2026-03-10'")
                                          .arg(qint64(c.cpf)));
        EXPECT_EQ(hoje, c.gravado ? QStringList{c.gravado} : QStringList{});
    }
}

// The outcomes of AnaliseCreditoCPF: no second call without a transaction id, the reasons in MensagemErro, and
// nothing stored.
TEST_F(CreditoFixture, AnalysisOfACpfTellsWhyItFailed) {
    // mensagem starts as antes so that a case expecting an empty message proves it was cleared;
    // chamadas counts the 51 and 54 requests, one whenever service 51 gave no usable transaction.
    const struct {
        const char* nome;
        QByteArray r51, r54;
        bool resultado, aprovada;
        QString mensagem;
        int chamadas;
    } casos[] = {
        {"OK with an empty id", Criada("OK", "", "Sem id"), {}, false, false, "Sem id", 1},
        {"not created", Criada("ERRO", "T-1", "CPF bloqueado"), {}, false, false, "CPF bloqueado", 1},
        {"no Retorno group", R"({"Status":{"Codigo":9,"Descricao":"x"}})", {}, false, false,
         QString::fromUtf8("Erro de comunicação: \r\n{\"Status\":{\"Codigo\":9,\"Descricao\":\"x\"}}"), 1},
        {"not JSON", "Bad Gateway", {}, false, false, QString::fromUtf8("Erro de comunicação: \r\nBad Gateway"), 1},
        {"answered", Criada("OK", "T-9"), Analise("Ok", "PRE_APPROVED"), true, true, "", 2},
        {"analysis not JSON", Criada("OK", "T-9"), "<html/>", false, false, "", 2},
    };
    TICarrosMetodosClass metodos(true);
    metodos.SetaConexao(&conn, 1, 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Reply(51, c.r51);
        Reply(54, c.r54);
        Journal();
        bool aprovada = !c.aprovada;
        QString mensagem = "antes";
        EXPECT_EQ(metodos.AnaliseCreditoCPF(1234567890., 1, 1, aprovada, mensagem), c.resultado);
        EXPECT_EQ(aprovada, c.aprovada);
        EXPECT_EQ(mensagem, c.mensagem);
        EXPECT_EQ(Requests().size(), c.chamadas);
    }
    // None of the cases, answered or not, left a row in the analysis table.
    EXPECT_EQ(Rows("select count(*) from FAT_CLIENTE_ANALISE_CREDITO"), QStringList{"0"});
}

// Services 50 to 54 one by one: their requests, the transaction stored by 51, and CPF and customer that are not
// digits refused before the module is called.
TEST_F(CreditoFixture, TransactionServices) {
    TICarrosMetodosClass metodos(true);
    Journal();
    // The creation stores a row for customer 42 with the CPF as a number, its leading zero gone,
    // and no PRE_APROVADO yet.
    Reply(51, Criada("OK", "TX-1"));
    metodos.ICarrosServico51(&conn, 1, 1, "01234567890", "42");
    EXPECT_EQ(Rows("select CLIENTE, DTA_ANALISE, CPF, PRE_APROVADO, TRANSACION_ID from FAT_CLIENTE_ANALISE_CREDITO"),
              QStringList{"42|2026-03-10|1234567890|null|TX-1"});
    Reply(51, Criada("Ok", "TX-2"));
    metodos.ICarrosServico51(&conn, 1, 1, "1", "42");
    // The second creation, with status Ok and CPF 1, left the count at one.
    EXPECT_EQ(Rows("select count(*) from FAT_CLIENTE_ANALISE_CREDITO"), QStringList{"1"});
    metodos.ICarrosServico50(&conn, 1, 1);
    metodos.ICarrosServico52(&conn, 1, 1, "TX-1");
    metodos.ICarrosServico53(&conn, 1, 1);
    metodos.ICarrosServico54(&conn, 1, 1, "BRADESCO", "TX-1");
    // Service 53 sends an empty transaction whose client and request are null.
    EXPECT_EQ(Journal(),
              QStringList({R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"01234567890"}}})",
                           R"(51	{"CNPJ":"12345678000199","Transacao":{"client":{"cpf":"1"}}})",
                           R"(50	{"CNPJ":"12345678000199"})",
                           R"(52	{"CNPJ":"12345678000199","TransacaoID":"TX-1"})",
                           R"(53	{"CNPJ":"12345678000199","Transacao":{"client":null,"id":"","operationRequest":null}})",
                           R"(54	{"Banco":"BRADESCO","CNPJ":"12345678000199","TransacaoID":"TX-1"})"}));

    // Each pair has a CPF or a customer that is not all digits, or an empty CPF.
    for (const auto& [cpf, cliente] : {std::pair{"1,2); delete from LOG; --", "42"}, std::pair{"123", "4 2"},
                                       std::pair{"", "42"}}) {
        SCOPED_TRACE(cpf);
        const QString erro = Raised([&] { metodos.ICarrosServico51(&conn, 1, 1, cpf, cliente); });
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Cria transação]: O "))) << qPrintable(erro);
        EXPECT_TRUE(erro.contains("somente dígitos"));
    }
    // None of the refused calls reached the journal.
    EXPECT_TRUE(Journal().isEmpty());
}

// The open receivable account by month (ValorTitulosAbertoMensal) and the unbilled sales
// (BuscaValoresNaoFaturados) on embedded Firebird.
#include <functional>

#include "platform/data/client_dataset.h"
#include "tests/data/general/credito_fixture.h"

namespace {

// The month rows of a packet as "MES VALOR SALDO".
QStringList Meses(const dal::TDataPacket& pacote) {
    // The packet is loaded into a local data set only to walk its rows. Values are printed with
    // two decimals, so rounding shows up in the strings compared.
    dal::TClientDataSet cds;
    cds.SetData(pacote);
    QStringList linhas;
    for (cds.First(); !cds.Eof(); cds.Next())
        linhas << QStringLiteral("%1 %2 %3")
                      .arg(cds.FieldByName("MES")->AsString())
                      .arg(cds.FieldByName("VALOR")->AsFloat(), 0, 'f', 2)
                      .arg(cds.FieldByName("SALDO")->AsFloat(), 0, 'f', 2);
    return linhas;
}

} // namespace

TEST_F(Credito, ValorTitulosAbertoMensal) {
    // Each case builds its titles in monta, asks for a customer or a group, and lists the expected
    // month rows, newest month first.
    struct Caso {
        const char* nome;
        std::function<void()> monta;
        int cliente, grupo;
        QStringList esperado;
    };
    // In every case the customer has a limit of 1000. Each row's SALDO is that limit minus that
    // month's value alone, not a running balance: March's 150 gives 850, then January's 30 gives
    // 970.
    const QList<Caso> casos = {
        {"no open title", [&] { Titulo({1, 300, "2024-04-10", "LQ"}); }, kCliente, 0, {}},
        {"one title", [&] { Titulo({1, 300, "2024-04-10"}); }, kCliente, 0, {"04/2024 300.00 700.00"}},
        {"two in March, one in January", [&] {
             Titulo({1, 100, "2024-03-10"});
             Titulo({2, 30, "2024-01-05", "PP"});
             Titulo({3, 50, "2024-03-20"});
         }, kCliente, 0, {"03/2024 150.00 850.00", "01/2024 30.00 970.00"}},
        {"a month change in the middle, the last month of two rows", [&] {
             Titulo({1, 100, "2024-04-10"});
             Titulo({2, 30, "2024-03-05"});
             Titulo({3, 50, "2024-03-20"});
         }, kCliente, 0, {"04/2024 100.00 900.00", "03/2024 80.00 920.00"}},
        {"three months, one row each", [&] {
             Titulo({1, 100, "2025-01-10"});
             Titulo({2, 30, "2024-12-05"});
             Titulo({3, 50, "2024-11-20"});
         }, kCliente, 0, {"01/2025 100.00 900.00", "12/2024 30.00 970.00", "11/2024 50.00 950.00"}},
        {"a partly paid title is open for what is left", [&] {
             const TTitulo t{1, 400, "2024-04-10", "PP"};
             Titulo(t);
             // The two payments leave 400 − 150 − 100.5 = 149.5 open, and 1000 − 149.5 = 850.5.
             Pagamento(t, 1, 150);
             Pagamento(t, 2, 100.5);
         }, kCliente, 0, {"04/2024 149.50 850.50"}},
        {"sales-origin, other kinds and other customers left out", [&] {
             // Only title 5 counts. Title 1 has sales origin 77, title 2 is of kind CT, title 3
             // has status CA and title 4 belongs to customer 9002.
             VendaOrigem(77);
             Titulo({1, 300, "2024-04-10", "EM", "CR", kCliente, 77});
             Titulo({2, 20, "2024-04-10", "EM", "CT"});
             Titulo({3, 20, "2024-04-10", "CA"});
             Titulo({4, 20, "2024-04-10", "EM", "CR", 9002});
             Titulo({5, 10, "2024-04-11"});
         }, kCliente, 0, {"04/2024 10.00 990.00"}},
        {"the balance rounded to cents (0.30 - (0.20 + 0.10) is -5.5e-17 in floating point)", [&] {
             Executa("update FAT_CLIENTE set LIMITE_CREDITO = 0.30 where CLIENTE = 9001");
             Titulo({1, 0.10, "2024-04-10"});
             Titulo({2, 0.20, "2024-04-11"});
         }, kCliente, 0, {"04/2024 0.30 0.00"}},
        {"a group: its customers and its limit", [&] {
             // Customer 9002 joins group 50, whose limit of 2000 is used instead of the
             // customer's, so 300 + 200 = 500 leaves 1500.
             Cliente({9002, "", "", 5, 50});
             Grupo(50, "", "", 2000);
             Titulo({1, 300, "2024-04-10"});
             Titulo({2, 200, "2024-04-10", "EM", "CR", 9002});
         }, 0, 50, {"04/2024 500.00 1500.00"}},
        {"group -1 is the customer", [&] {
             // With group -1 only the named customer counts and its own limit of 1000 applies, so
             // 9002's 200 is left out.
             Cliente({9002, "", "", 5, -1});
             Titulo({1, 300, "2024-04-10"});
             Titulo({2, 200, "2024-04-10", "EM", "CR", 9002});
         }, kCliente, -1, {"04/2024 300.00 700.00"}},
        {"a customer without a row has the limit 0", [&] { Titulo({1, 300, "2024-04-10", "EM", "CR", 9003}); }, 9003, 0,
         {"04/2024 300.00 -300.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Recomeca clears the data each case, so titles never leak into the next case. The
        // customer row is written again before monta adds the case's rows.
        Recomeca();
        Cliente({kCliente, "", "", 1000, 50});
        c.monta();
        dal::TDataPacket pacote;
        // The call returns true exactly when at least one month row comes back.
        EXPECT_EQ(servidor().ValorTitulosAbertoMensal(pacote, c.cliente, c.grupo), !c.esperado.isEmpty());
        EXPECT_EQ(Meses(pacote), c.esperado);
    }

    // A group without customers: no packet.
    dal::TDataPacket pacote;
    // kCliente belongs to group 50, but asking for group 77 uses the group instead of the
    // customer. Group 77 has no customers, so nothing is returned.
    EXPECT_FALSE(servidor().ValorTitulosAbertoMensal(pacote, kCliente, 77));
    EXPECT_TRUE(pacote.IsEmpty());
}

// The client's data set, owned by the module, is open on the rows in the order written; without a packet it
// stays closed.
TEST_F(Credito, ValorTitulosAbertoMensalOnTheClient) {
    Cliente({kCliente, "", "", 1000});
    Titulo({1, 100, "2024-02-10"});
    Titulo({2, 200, "2024-05-10"});
    dal::TClientDataSet* cds = nullptr;
    // cds starts null; the call creates the data set itself under geral and opens it.
    EXPECT_TRUE(geral->ValorTitulosAbertoMensal(cds, kCliente, 0));
    ASSERT_NE(cds, nullptr);
    EXPECT_EQ(cds->parent(), geral.get());
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(Meses(cds->Data()), QStringList({"05/2024 200.00 800.00", "02/2024 100.00 900.00"}));
    cds->First();
    EXPECT_EQ(cds->FieldByName("MES")->AsString(), "05/2024");

    dal::TClientDataSet* vazio = nullptr;
    // Even with nothing to show, a data set is handed back, but closed.
    EXPECT_FALSE(geral->ValorTitulosAbertoMensal(vazio, 0, 77));
    ASSERT_NE(vazio, nullptr);
    EXPECT_FALSE(vazio->Active());
}

// Customer 9001 (group 50): counter attendances, a workshop order, quotes valid and expired, an order made
// from a quote, and a counter sale of customer 9002 (group 50).
TEST_F(Credito, BuscaValoresNaoFaturados) {
    // Builds every row once; the cases below differ only in the FIN_PARAMETRO flags and in the
    // customer or group asked for.
    auto monta = [&] {
        Cliente({kCliente, "", "", 0, 50});
        Cliente({9002, "", "", 0, 50});
        Condicao(10, "P", "S");
        Condicao(11, "P", "N");
        // Adds a counter attendance with one payment form under condition 10 and one part row
        // carrying the given total.
        auto balcao = [&](int contato, int situacao, double forma, double total) {
            Atendimento(contato, "P", situacao);
            Forma(contato, 10, forma);
            Executa(QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, VAL_TOTAL)"
                                   " values (1, 1, %1, 1, %2)")
                        .arg(contato)
                        .arg(total));
        };
        balcao(600, 0, 100, 250);
        Forma(600, 11, 40);                        // does not block the credit
        Forma(600, 10, -1, "P", 1, 5);             // no value
        Forma(600, 10, 15, "G", 1, 6);             // not of origin "P"
        Executa("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM) values (1, 1, 600, 2)");
        balcao(601, 1, 20, 70);
        balcao(602, 2, 1000, 1000);                // billed
        balcao(0, 0, 500, 500);                    // not a real attendance
        // A workshop order: service kind "E" active, "R" closed (9), "F" not set.
        Atendimento(610, "O");
        Ordem(8000, 610, "S", "9");
        FormaOS(8000, "E", 10, 300);
        FormaOS(8000, "R", 10, 500);
        FormaOS(8000, "F", 10, 700);
        FormaOS(8000, "E", 11, 33);
        Solicitacao(610, 1, "E", 0, 20, 30);
        Solicitacao(610, 2, "R", 0, 100, 0);
        // Quotes without an order: valid on 15/03, expired.
        Atendimento(620, "O");
        Orcamento(620, 1, "2024-03-15");
        Forma(620, 10, 400);
        Solicitacao(620, 1, "E", 1, 80, 0);
        Atendimento(630, "O");
        Orcamento(630, 1, "2024-03-14");
        Forma(630, 10, 1000);
        Solicitacao(630, 1, "E", 1, 900, 0);
        // An order made from a quote.
        Atendimento(640, "O");
        Ordem(8001, 640, "S");
        Orcamento(640, 2, "2024-01-01");
        FormaOS(8001, "E", 10, 60);
        Solicitacao(640, 1, "E", 2, 45, 0);
        // Another customer of the group.
        Atendimento(650, "P", 0, 9002);
        Forma(650, 10, 5);
    };
    struct Caso {
        const char* nome;
        QString flags;  // null: no parameter row
        int cliente, grupo;
        double esperado;
    };
    const QString todo = " SOMAR_TODO_ATENDIMENTO";
    // Counter forms give 100 from 600 plus 20 from 601 = 120; the whole counter attendance takes
    // only 600's total of 250. Workshop forms give the 300 of kind E; whole, the requests give 20
    // + 30 + 100 = 150. Quotes give 400 from 620 plus 60 from order 8001 = 460; whole, 80 + 45 =
    // 125. Together: 120 + 300 + 460 = 880 and 250 + 150 + 125 = 525.
    const QList<Caso> casos = {
        {"counter: blocking forms of open attendances", "SOMAR_VENDAS_BALCAO", kCliente, 0, 120},
        {"counter, whole attendance: open ones only", "SOMAR_VENDAS_BALCAO" + todo, kCliente, 0, 250},
        {"workshop: blocking forms of active service kinds", "SOMAR_VENDAS_OFICINA", kCliente, 0, 300},
        {"workshop, whole attendance: items of kinds E and R", "SOMAR_VENDAS_OFICINA" + todo, kCliente, 0, 150},
        {"quotes: valid ones without an order, and orders from quotes", "SOMAR_VENDAS_ORCAMENTOS", kCliente, 0, 460},
        {"quotes, whole attendance", "SOMAR_VENDAS_ORCAMENTOS" + todo, kCliente, 0, 125},
        {"all three", "SOMAR_VENDAS_BALCAO SOMAR_VENDAS_OFICINA SOMAR_VENDAS_ORCAMENTOS", kCliente, 0, 880},
        {"all three, whole attendance", "SOMAR_VENDAS_BALCAO SOMAR_VENDAS_OFICINA SOMAR_VENDAS_ORCAMENTOS" + todo,
         kCliente, 0, 525},
        {"only the whole-attendance flag", todo, kCliente, 0, 0},
        {"all off", "", kCliente, 0, 0},
        {"no parameter row", QString(), kCliente, 0, 0},
        {"the group", "SOMAR_VENDAS_BALCAO", kCliente, 50, 125},
        {"the group, whole attendance", "SOMAR_VENDAS_BALCAO" + todo, 0, 50, 250},
        {"group -1 is a group", "SOMAR_VENDAS_BALCAO SOMAR_VENDAS_OFICINA SOMAR_VENDAS_ORCAMENTOS", kCliente, -1, 0},
        {"another customer", "SOMAR_VENDAS_BALCAO", 9002, 0, 5},
    };
    // monta runs once and each case only rewrites the parameter row, so every case reads the same
    // attendances.
    monta();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The parameter rows are deleted first, so a case with a null flags string runs with no
        // row at all.
        Executa("delete from FIN_PARAMETRO");
        if (!c.flags.isNull()) Parametro("CR", c.flags);
        // For group 50, customer 9002's counter form of 5 is added to 120, giving 125. Group -1
        // matches no customer and sums to 0.
        EXPECT_NEAR(servidor().BuscaValoresNaoFaturados(c.cliente, c.grupo), c.esperado, 0.001);
    }

    // A quote valid no longer on the next day.
    Executa("delete from FIN_PARAMETRO");
    Parametro("CR", "SOMAR_VENDAS_ORCAMENTOS");
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 16));
    // With the processing date one day later, quote 620 is no longer valid and only the order's 60
    // is left.
    EXPECT_NEAR(servidor().BuscaValoresNaoFaturados(kCliente, 0), 60, 0.001);
}

// The credit check with the customer's open amounts (VerificaCreditoClienteB) on embedded Firebird: the amounts
// on term and overdue to the cent, total and monthly mode, unbilled sales, the own code 14 and the merge of A.
#include <QGuiApplication>
#include <cmath>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "tests/data/general/credito_fixture.h"

namespace {

struct CasoB {
    const char* nome;
    QString flags;     // FIN_PARAMETRO flags set to "S" beside the receivable account kind
    int dias;          // DIAS_BLOQUEIO_CREDITO (-2: null)
    double limite;     // the customer's limit (negative: no customer row)
    QString bloqueio;  // the customer's block
    int status;
    QString parcelas;
    int codigo;
    double prazo, vencido;
    std::function<void()> extra{};
};

} // namespace

// Processing date 15/03/2024. Receivable account titles of the customer (kinds counted: "CR"):
//   1  EM 10/04  300        2  EM 20/04  200 of sales origin   3  EM 01/03  150 (overdue)
//   4  PP 05/04  400, paid 100                                5  PP 05/05  100, paid 150 + 100
//   6  EM 15/04   80, returned 30                             7  CD 01/02   70 (overdue)
//   11 EM 05/03   90 of sales origin (overdue)
// and titles that never count: a "BC" title, a payable one, a card title (kind not chosen).
// Total mode: on term = 580 open from the date on - 200 sales - 30 returned + (500 partly paid - 350 paid)
// = 500; overdue = 150 + 70 + 90 - 90 sales = 220, the sales part 90 kept aside.
TEST_F(Credito, OpenAmountsOnTermAndOverdue) {
    auto monta = [&](const CasoB& c) {
        Parametro("CR", c.flags, c.dias);
        if (c.limite >= 0) Cliente({kCliente, "", c.bloqueio, c.limite});
        VendaOrigem(77);
        VendaOrigem(78);
        const TTitulo t4{4, 400, "2024-04-05", "PP"}, t5{5, 100, "2024-05-05", "PP"}, t6{6, 80, "2024-04-15"};
        for (const TTitulo& t : {TTitulo{1, 300, "2024-04-10"}, TTitulo{2, 200, "2024-04-20", "EM", "CR", kCliente, 77},
                                 TTitulo{3, 150, "2024-03-01"}, t4, t5, t6, TTitulo{7, 70, "2024-02-01", "CD"},
                                 TTitulo{8, 999, "2024-04-10", "EM", "BC"},
                                 TTitulo{9, 888, "2024-04-10", "EM", "CR", kCliente, 0, "P"},
                                 TTitulo{10, 55, "2024-04-10", "EM", "CT"},
                                 TTitulo{11, 90, "2024-03-05", "EM", "CR", kCliente, 78}})
            Titulo(t);
        Pagamento(t4, 1, 100);
        Pagamento(t5, 1, 150);
        Pagamento(t5, 2, 100);
        Devolucao(t6, 1, 30);
        // A counter sale under way with a credit-blocking form of 120.
        Atendimento(600, "P");
        Condicao(10, "P", "S");
        Forma(600, 10, 120);
        if (c.extra) c.extra();
    };
    const QList<CasoB> casos = {
        {"total mode", "SOMAR_VENDAS_BALCAO", -2, 1000, "1", 2, {}, 0, 500, 220},
        {"unbilled sales added", "SOMAR_VENDAS_NAOREALIZADAS SOMAR_VENDAS_BALCAO", -2, 1000, "1", 2, {}, 0, 620, 220},
        {"sales invoice of another customer is not a sales part of open titles", "", -2, 1000, "1", 2, {}, 0, 700, 220,
         [&] { Executa("update FAT_MOVIMENTO_CAPA set CLIENTE = 9002 where OPERACAO = 77"); }},
        {"sales attendance of another customer is no sales part", "", -2, 1000, "1", 2, {}, 0, 500, 310,
         [&] { Executa("update CAC_CONTATO set CLIENTE = 9002 where CONTATO = 7078"); }},
        {"payments above the partly paid titles are not subtracted", "", -2, 1000, "1", 2, {}, 0, 850, 220,
         [&] { Pagamento({4, 400, "2024-04-05", "PP"}, 2, 300); }},
        {"no kind chosen: no kind filter", "", -2, 1000, "1", 2, {}, 0, 555, 220,
         [&] { Executa("update FIN_PARAMETRO set CONS_LIMITECRED_CTARECEBER = 'N'"); }},
        // The own code and the merge of A (tolerance 0 makes A give 4 for Status 1 and 4).
        {"over the limit: 14, A not run for Status 2", "", 0, 400, "1", 2, {}, 14, 500, 220},
        {"over the limit, Status 4: A's 4 replaces 14 and adds the sales overdue", "", 0, 400, "1", 4, {}, 4, 500, 310},
        {"over the limit, Status 4: A's 8 does not replace 14", "", -2, 400, "1", 4, {}, 14, 500, 220},
        {"within the limit: A's 10 replaces 0", "", -2, 1000, "2", 2, {}, 10, 500, 220},
        {"Status 1: A's 4 without the sales overdue", "", 0, 1000, "1", 1, {}, 4, 500, 220},
        {"block 0 never gives 14", "", -2, 0, "0", 2, {}, 0, 500, 220},
        {"no customer row: 14 as soon as anything is open", "", -2, -1, {}, 2, {}, 14, 500, 220},
        // Monthly mode: April (20 days) = 580 - 200 - 30 + (400 - 100), then every partly paid title again.
        {"monthly: one instalment", "LIMITE_CREDITO_MENSAL", -2, 1000, "1", 2, "20||100,00", 0, 800, 220},
        {"monthly: the last month read counts", "LIMITE_CREDITO_MENSAL", -2, 1000, "1", 2, "20||1\n50||1", 0, 250, 220},
        {"monthly: the first month over the limit ends the loop", "LIMITE_CREDITO_MENSAL", -2, 600, "1", 2,
         "20||1\n50||1\nnot read||1", 14, 800, 220},
        {"monthly: the current month's overdue sales part counts twice", "LIMITE_CREDITO_MENSAL", 0, 1000, "1", 4,
         "0||1", 4, 300, 400},
        {"monthly with unbilled sales", "LIMITE_CREDITO_MENSAL SOMAR_VENDAS_NAOREALIZADAS SOMAR_VENDAS_BALCAO", -2, 1000,
         "1", 2, "20||1", 0, 920, 220},
    };
    for (const CasoB& c : casos) {
        SCOPED_TRACE(c.nome);
        Recomeca();
        monta(c);
        double prazo = -1, vencido = -1;
        // Its own date and kind arguments are not used.
        EXPECT_EQ(servidor().VerificaCreditoClienteB(1, 1, kContato, 1, 0, kCliente, c.status, "E", "not a date",
                                                     "NOT A KIND", prazo, vencido, c.parcelas),
                  c.codigo);
        EXPECT_NEAR(prazo, c.prazo, 0.001);
        EXPECT_NEAR(vencido, c.vencido, 0.001);
    }
}

// An instalment day that does not convert reaches the caller, and the hourglass is given back.
TEST_F(Credito, BGivesTheCursorBackOnError) {
    Parametro("CR", "LIMITE_CREDITO_MENSAL");
    Cliente({kCliente, "", "1", 100});
    double prazo = 0, vencido = 0;
    EXPECT_THROW(servidor().VerificaCreditoClienteB(1, 1, kContato, 1, 0, kCliente, 2, "E", {}, {}, prazo, vencido,
                                                    "trinta||10,00"),
                 rtl::EConvertError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // B reads only the days; A, run after it with the same lines, reads the values too.
    APrazo();
    EXPECT_THROW(servidor().VerificaCreditoClienteB(1, 1, kContato, 1, 0, kCliente, 2, "E", {}, {}, prazo, vencido,
                                                    "30||dez"),
                 rtl::EConvertError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

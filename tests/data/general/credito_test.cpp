// The credit check's rule chain (VerificaCreditoClienteA) and the billing-customer check
// (ValidaClienteFaturamento) on embedded Firebird.
#include <functional>

#include "platform/rtl/exceptions.h"
#include "tests/data/general/credito_fixture.h"

// Each case builds its rows from empty tables, then runs A with its status, instalment lines and
// order number and compares the returned code.
TEST_F(Credito, RuleChainCodes) {
    struct Caso {
        const char* nome;
        std::function<void()> monta;
        int status;
        int esperado;
        // Empty instalments and order 0 by default, so only monthly cases and order cases set
        // them.
        QString parcelas{};
        int nroOS = 0;
    };
    // The limit defaults to 100 and the group to 0, which the limit cases compare open amounts
    // against.
    auto cliente = [&](const QString& situacao, const QString& bloqueio, double limite = 100, int grupo = 0) {
        Cliente({kCliente, situacao, bloqueio, limite, grupo});
    };
    const QList<Caso> casos = {
        // A block "0" or none: only the visit rule counts.
        {"block 0 ignores situation, limit and overdue", [&] {
             // Tolerance 0 with a title overdue since 10/01: with block "0" this still returns 0,
             // so the block decides before the overdue rule.
             Parametro("CR", {}, 0);
             cliente("0", "0");
             APrazo();
             Titulo({1, 500, "2024-01-10"});
         }, 1, 0},
        {"empty block", [&] { Parametro("CR", {}, 0); cliente("0", ""); APrazo(); Titulo({1, 500, "2024-01-10"}); }, 1, 0},
        {"no customer row", [&] { Parametro("CR", {}, 0); APrazo(); Titulo({1, 500, "2024-01-10"}); }, 1, 0},
        {"no parameter row: the NOT IN list", [&] { cliente("", "1", 0); APrazo(); Titulo({1, 10, "2024-04-10", "EM", "DP"}); }, 2, 3},
        // The block's own codes.
        {"block 2", [&] { Parametro("CR"); cliente("", "2"); }, 2, 10},
        {"block 3", [&] { Parametro("CR"); cliente("", "3"); }, 2, 11},
        {"block 4", [&] { Parametro("CR"); cliente("", "4"); }, 2, 12},
        {"block 5", [&] { Parametro("CR"); cliente("", "5"); }, 2, 13},
        {"block 9 sets nothing", [&] { Parametro("CR"); cliente("", "9"); }, 2, 0},
        // Credit situation, with and without a term payment.
        {"block 3, situation 0, cash sale", [&] { Parametro("CR"); cliente("0", "3"); Condicao(2, "A"); Forma(kContato, 2, 0, "X"); }, 2, 11},
        {"block 3, situation 0, term sale within the limit: 1 wins", [&] { Parametro("CR"); cliente("0", "3"); APrazo(); }, 2, 1},
        {"block 3, situation 1, term sale", [&] { Parametro("CR"); cliente("1", "3"); APrazo(); }, 2, 2},
        {"block 1, situation 1, term sale", [&] { Parametro("CR"); cliente("1", "1"); APrazo(); }, 2, 0},
        {"order's term form counts", [&] { Parametro("CR"); cliente("1", "3"); Condicao(1, "F"); FormaOS(kOS, "E", 1, 0, "X"); }, 2, 2, {}, kOS},
        {"order's form of another service kind", [&] { Parametro("CR"); cliente("1", "3"); Condicao(1, "N"); FormaOS(kOS, "R", 1, 0, "X"); }, 2, 11, {}, kOS},
        // The limit: titles - (payments + returns) + returned cheques + pending.
        {"open equal to the limit passes", [&] { Parametro("CR"); cliente("", "1"); APrazo(); Titulo({1, 100}); }, 2, 0},
        {"a cent over the limit", [&] { Parametro("CR"); cliente("", "1"); APrazo(); Titulo({1, 100.01}); }, 2, 3},
        {"block 2, situation 0, over the limit: the limit rule comes last", [&] { Parametro("CR"); cliente("0", "2"); APrazo(); Titulo({1, 150}); }, 2, 3},
        {"payments, returns and returned cheques", [&] {
             Parametro("CR CH");
             // 300 − (100 + 50) + 20 = 170, exactly the limit, so this case passes.
             cliente("", "1", 170);
             APrazo();
             const TTitulo t{1, 300};
             Titulo(t);
             Pagamento(t, 1, 100);
             Devolucao(t, 1, 50);
             DevolucaoCheque(t, 20);
         }, 2, 0},
        {"payments, returns and returned cheques a cent over", [&] {
             Parametro("CR CH");
             // The same 170 is one cent above 169.99, which gives 3.
             cliente("", "1", 169.99);
             APrazo();
             const TTitulo t{1, 300};
             Titulo(t);
             Pagamento(t, 1, 100);
             Devolucao(t, 1, 50);
             DevolucaoCheque(t, 20);
         }, 2, 3},
        {"returned cheque of a card title is not in the cheque list", [&] {
             Parametro("CT CR");
             cliente("", "1", 250);
             APrazo();
             const TTitulo t{1, 200, "2024-04-10", "EM", "CT"};
             Titulo(t);
             // Counting the cheque would make 200 + 60 = 260, above 250. A result of 0 shows that
             // only the 200 counts.
             DevolucaoCheque(t, 60);
         }, 2, 0},
        {"sales-origin title left out", [&] { Parametro("CR"); cliente("", "1"); APrazo(); VendaOrigem(77); Titulo({1, 500, "2024-04-10", "EM", "CR", kCliente, 77}); }, 2, 0},
        {"cancelled title left out", [&] { Parametro("CR"); cliente("", "1"); APrazo(); Titulo({1, 500, "2024-04-10", "CA"}); }, 2, 0},
        {"kind not chosen", [&] { Parametro("CR"); cliente("", "1"); APrazo(); Titulo({1, 500, "2024-04-10", "EM", "CT"}); }, 2, 0},
        {"no kind chosen: the NOT IN list", [&] {
             // No kind chosen writes 'N' in all three columns, and 500 + 101 open stands against
             // the limit 100.
             Parametro("");
             cliente("", "1");
             APrazo();
             Titulo({1, 500, "2024-04-10", "EM", "CR"});
             Titulo({2, 101, "2024-04-10", "EM", "DP"});
         }, 2, 3},
        {"pending forms of the attendance", [&] { Parametro("CR"); cliente("", "1"); APrazo(); Forma(kContato, 1, 60, "P", 1, 30); Titulo({1, 50}); }, 2, 3},
        {"pending forms of the order", [&] { Parametro("CR"); cliente("", "1"); Condicao(1, "P"); FormaOS(kOS, "E", 1, 60, "G"); Titulo({1, 50}); }, 2, 3, {}, kOS},
        {"no limit check without a term payment", [&] { Parametro("CR"); cliente("", "1"); Titulo({1, 500}); }, 2, 0},
        // Overdue titles and returned cheques.
        {"overdue by a day, tolerance 0", [&] { Parametro("CR", {}, 0); cliente("", "1", 1000); Titulo({1, 10, "2024-03-14"}); }, 1, 4},
        {"null tolerance never gives 4", [&] { Parametro("CR"); cliente("", "1", 1000); Titulo({1, 10, "2020-01-01"}); }, 4, 0},
        {"overdue within the tolerance", [&] { Parametro("CR", {}, 30); cliente("", "1", 1000); Titulo({1, 10, "2024-02-24"}); }, 1, 0},
        {"overdue beyond the tolerance", [&] { Parametro("CR", {}, 10); cliente("", "1", 1000); Titulo({1, 10, "2024-02-24"}); }, 4, 4},
        {"status 2 without a term payment skips overdue", [&] { Parametro("CR", {}, 0); cliente("", "1", 1000); Titulo({1, 10, "2024-03-01"}); }, 2, 0},
        {"status 3 with a term payment checks overdue", [&] { Parametro("CR", {}, 0); cliente("", "1", 1000); APrazo(); Titulo({1, 10, "2024-03-01"}); }, 3, 4},
        {"overdue card title is not in the cheque list", [&] { Parametro("CT CR", {}, 0); cliente("", "1", 1000); Titulo({1, 10, "2024-03-01", "EM", "CT"}); }, 1, 0},
        {"returned cheque", [&] { Parametro("CH"); cliente("", "1", 1000); Titulo({1, 10, "2024-04-30", "CD", "CH"}); }, 1, 8},
        {"returned cheque of a card title", [&] { Parametro("CT CH"); cliente("", "1", 1000); Titulo({1, 10, "2024-04-30", "CD", "CT"}); }, 1, 0},
        {"overdue wins over the returned cheque", [&] { Parametro("CH", {}, 0); cliente("", "1", 1000); Titulo({1, 10, "2024-03-01", "CD", "CH"}); }, 1, 4},
        // Approval.
        {"status 3, latest approval granted", [&] { Parametro("CR"); cliente("", "2"); Aprovacao(1, kContato, "N"); Aprovacao(2, kContato, "S"); }, 3, 0},
        {"status 3, latest approval pending", [&] { Parametro("CR"); cliente("", "2"); Aprovacao(1, kContato, "S"); Aprovacao(2, kContato, {}); }, 3, 10},
        {"status 2 ignores the approval", [&] { Parametro("CR"); cliente("", "2"); Aprovacao(1, kContato, "S"); }, 2, 10},
        {"status 3, the order's attendance approved", [&] { Parametro("CR"); cliente("", "2"); Ordem(kOS, 501, "S"); Aprovacao(1, 501, "S"); }, 3, 0, {}, kOS},
        // Group mode.
        {"group mode, group 0: the customer's row", [&] { Parametro("CR", "UTILIZAR_LIMITE_GRUPO"); cliente("", "2", 100, 0); Grupo(0, "", "4", 0); }, 2, 10},
        {"group mode: the group's row", [&] { Parametro("CR", "UTILIZAR_LIMITE_GRUPO"); cliente("", "0", 100, 50); Grupo(50, "", "4", 0); }, 2, 12},
        {"group mode: titles of the whole group", [&] {
             Parametro("CR", "UTILIZAR_LIMITE_GRUPO");
             cliente("", "0", 1000, 50);
             Cliente({9002, "", "0", 1000, 50});
             // The customer's own limit of 1000 is replaced by the group's 100, so another
             // member's 150 title goes over it.
             Grupo(50, "", "1", 100);
             APrazo();
             Titulo({1, 150, "2024-04-10", "EM", "CR", 9002});
         }, 2, 3},
        {"no group mode: another customer's titles", [&] {
             Parametro("CR");
             cliente("", "1", 100, 50);
             Cliente({9002, "", "0", 1000, 50});
             APrazo();
             // Without group mode, the other member's 150 is not set against this customer's 100.
             Titulo({1, 150, "2024-04-10", "EM", "CR", 9002});
         }, 2, 0},
        // Monthly mode: the instalment months from the processing date 15/12/2024.
        {"monthly: instalment month across the year end", [&] {
             // 30 days from 15/12/2024 falls on 14/01/2025, so January is checked. The 150 due on
             // 10/01 exceeds 100.
             aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 12, 15));
             Parametro("CR", "LIMITE_CREDITO_MENSAL");
             cliente("", "1");
             APrazo();
             Titulo({1, 150, "2025-01-10"});
         }, 2, 3, "30||50,00"},
        {"monthly: a month without titles", [&] {
             aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 12, 15));
             Parametro("CR", "LIMITE_CREDITO_MENSAL");
             cliente("", "1");
             APrazo();
             // 5 days lands on 20/12, and December has no title. The trailing "\r\n" adds no line
             // that is read.
             Titulo({1, 150, "2025-01-10"});
         }, 2, 0, "5||50,00\r\n"},
        {"monthly: the second month over the limit ends the loop", [&] {
             aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 12, 15));
             Parametro("CR", "LIMITE_CREDITO_MENSAL");
             cliente("", "1");
             APrazo();
             Titulo({1, 90, "2024-12-31"});
             // December's 90 passes and January's 150 fails. The third line is never read, so its
             // value does not raise a conversion error.
             Titulo({2, 150, "2025-01-01"});
         }, 2, 3, "5||1,00\n30||1,00\nnot read||x"},
        {"monthly: no pending value", [&] {
             Parametro("CR", "LIMITE_CREDITO_MENSAL");
             cliente("", "1");
             APrazo();
             Forma(kContato, 1, 60, "P", 1, 30);
             // In total mode the 60 pending plus the 50 title gives 3, as in the case of the
             // attendance's pending forms. 20 days reaches April, where only the 50 counts.
             Titulo({1, 50});
         }, 2, 0, "20||60,00"},
        {"monthly without instalments: total mode", [&] { Parametro("CR", "LIMITE_CREDITO_MENSAL"); cliente("", "1"); APrazo(); Titulo({1, 150, "2030-01-01"}); }, 2, 3, "  "},
        // Visits (processing date 15/03/2024).
        {"visit: person not seen for 43 days, limit 30", [&] { Visita(true, 30, 0, "O"); Cliente({kCliente, "", "0", 0, 0, "F", "2024-02-01"}); }, 2, 9},
        {"visit: person seen 14 days ago", [&] { Visita(true, 30, 0, "O"); Cliente({kCliente, "", "0", 0, 0, "F", "2024-03-01"}); }, 2, 0},
        {"visit: company beyond its own limit", [&] { Visita(true, 30, 10, "O"); Cliente({kCliente, "", "0", 0, 0, "J", "2024-03-01"}); }, 2, 9},
        {"visit: company without a limit", [&] { Visita(true, 10, 0, "O"); Cliente({kCliente, "", "0", 0, 0, "J", "2024-01-01"}); }, 2, 0},
        {"visit: not a workshop department", [&] { Visita(true, 30, 30, "V"); Cliente({kCliente, "", "0", 0, 0, "F", "2023-01-01"}); }, 2, 0},
        {"visit: rule not armed", [&] { Visita(false, 30, 30, "O"); Cliente({kCliente, "", "0", 0, 0, "F", "2023-01-01"}); }, 2, 0},
        {"visit overrides an earlier code", [&] { Parametro("CR"); Visita(true, 30, 30, "O"); Cliente({kCliente, "", "2", 0, 0, "F", "2023-01-01"}); }, 2, 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp runs once per test, so each case resets the tables and the date that monthly cases
        // move.
        Recomeca();
        c.monta();
        EXPECT_EQ(A(c.status, c.parcelas, c.nroOS), c.esperado);
    }
}

// What does not convert reaches the caller as the runtime's conversion error.
TEST_F(Credito, UnreadableInstalmentsAndDateRaise) {
    Parametro("CR", "LIMITE_CREDITO_MENSAL", 0);
    Cliente({kCliente, "", "1", 100});
    APrazo();
    // A day that is not a number raises.
    EXPECT_THROW(A(2, "trinta||10,00"), rtl::EConvertError);
    // A value that does not convert raises, so A reads the values as well as the days.
    EXPECT_THROW(A(2, "30||dez"), rtl::EConvertError);
    // A line without the separator raises.
    EXPECT_THROW(A(2, "30"), rtl::EConvertError);
    // A date that does not convert raises.
    EXPECT_THROW(A(1, {}, 0, "32/13/2024"), rtl::EConvertError);
    // With a well-formed line and nothing open, the limit of 100 is not reached.
    EXPECT_EQ(A(1, "30||10,00"), 0);
}

TEST_F(Credito, ValidaClienteFaturamento) {
    // Company 1, dealer 1 and the sale's contact are fixed. Order 0 means the counter attendance.
    auto valida = [&](int nroOS, int clienteFat, const QString& tipo = "E") {
        return servidor().ValidaClienteFaturamento(1, 1, kContato, nroOS, clienteFat, tipo);
    };
    // A counter attendance of the customer, with a cash form and a pending approval.
    Executa("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, CLIENTE_ATENDIMENTO) values (1, 1, 500, 1, 9001)");
    // A cash condition ("A") with a form of 100 and a pending approval of function 368.
    Condicao(2, "A");
    Forma(kContato, 2, 100);
    Aprovacao(1, kContato, {}, 368);
    EXPECT_EQ(valida(0, kCliente), 0) << "same customer, approval pending";
    // Another customer while the approval is still pending gives 2.
    EXPECT_EQ(valida(0, 9002), 2);
    struct Caso {
        QString aprovado;
        int esperado;
    };
    // "N" and "C" give 3, and "S" and "B" give 4.
    for (const Caso& c : QList<Caso>{{"N", 3}, {"C", 3}, {"S", 4}, {"B", 4}}) {
        Executa("update GER_APROVACAO set APROVADO = '" + c.aprovado + "'");
        EXPECT_EQ(valida(0, 9002), c.esperado) << c.aprovado.toStdString();
    }
    // With no approval of function 368 left, the change of customer gives 1.
    Executa("update GER_APROVACAO set FUNCAO = 367");
    EXPECT_EQ(valida(0, 9002), 1) << "no approval of function 368";

    // Without a cash form: 0 whatever the approval.
    Executa("update FAT_CONDICAO_PAGAMENTO set TIPO_PAGTO = 'P'");
    EXPECT_EQ(valida(0, 9002), 0);

    // An order: the contact's customer and the order's forms of the quoted service kind.
    Executa("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 500, 9003)");
    Condicao(3, "A");
    // A cash form of 100 for the order in the quoted service kind "O'X".
    FormaOS(kOS, "O'X", 3, 100);
    EXPECT_EQ(valida(kOS, 9003, "O'X"), 0) << "same customer";
    EXPECT_EQ(valida(kOS, 9001, "O'X"), 1);
    // Kind "E" has no cash form on the order, so 0 is returned even for another customer.
    EXPECT_EQ(valida(kOS, 9001, "E"), 0) << "no cash form of that kind";
}

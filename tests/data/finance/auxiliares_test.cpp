// The title writers' shared helpers: the literals of the statements, the accounting cross reference and its
// message, the origin check, the gate release, retention shares, the collection fee, the customer of a
// financed sale, the history complements and the working days with their bounded walks.
#include "data/finance/literais_sql.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

using rtl::EncodeDate;

// The format settings are switched to comma decimals and dot thousands to show that none of the
// literals use them. The guard restores the settings when the test ends.
TEST(LiteraisSql, AmountsDatesAndNumbersAreWrittenTheSameWhateverTheSettings) {
    rtl::ScopedFormatSettings guarda;
    rtl::FormatSettings().DecimalSeparator = ',';
    rtl::FormatSettings().ThousandSeparator = '.';
    // SqlValor writes two decimals with a dot and no grouping, so 1234567.891 becomes 1234567.89.
    EXPECT_EQ(fin::SqlValor(1234567.891), "1234567.89");
    EXPECT_EQ(fin::SqlValor(-0.1), "-0.10");
    EXPECT_EQ(fin::SqlValor(0), "0.00");
    // The double nearest 2.675 lies just below it, so the expected 2.68 shows that the retention
    // literal rounds on the decimal text.
    EXPECT_EQ(fin::SqlValorRetencao(2.675), "2.68");
    EXPECT_EQ(fin::SqlNumero(5000), "5000");
    // As a double, 0.1 + 0.2 is 0.30000000000000004, yet SqlNumero writes "0.3" rather than the
    // full binary value.
    EXPECT_EQ(fin::SqlNumero(0.1 + 0.2), "0.3");
    EXPECT_EQ(fin::SqlNumero(1234.56), "1234.56");
    EXPECT_EQ(fin::SqlTexto("JOAO D'ARC"), "'JOAO D''ARC'");
    // The date literal depends on the dialect given first: TO_DATE with day/month/year for Oracle,
    // CONVERT style 120 for SQL Server.
    EXPECT_EQ(fin::SqlData("ORACLE", EncodeDate(2016, 3, 5)), "TO_DATE('05/03/2016','DD/MM/YYYY')");
    EXPECT_EQ(fin::SqlData("SQLSERVER", EncodeDate(2016, 3, 5)), "CONVERT(DATETIME,'2016-03-05',120)");
    // Halves away from zero, on the decimal text (banker's rounding would give 2.67, 0.12, 1.00).
    for (auto [valor, esperado] : {std::pair{2.675, 2.68}, {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.01}, {2.4, 2.4}})
        EXPECT_DOUBLE_EQ(fin::ArredondaCentavos(valor), esperado) << valor;
    EXPECT_DOUBLE_EQ(fin::TruncaCasas(1.2349, 2), 1.23);
    // Values from data that are not whole numbers never reach a statement.
    EXPECT_EQ(fin::InteiroOuMenosUm(QVariant()), -1);
    EXPECT_EQ(fin::InteiroOuMenosUm(QString("abc")), -1);
    EXPECT_EQ(fin::InteiroOuMenosUm(12), 12);
    // Text that is not a whole number becomes the literal null, so a value read from data cannot
    // carry a second statement. Surrounding spaces are trimmed, so " 7 " gives 7.
    EXPECT_EQ(fin::SqlInteiroOuNulo(QString("3; delete from FIN_TITULO")), "null");
    EXPECT_EQ(fin::SqlInteiroOuNulo(QString(" 7 ")), "7");
}

// This fixture uses the finance database seeded with "caixa" and "proposta"; M() reaches the
// TModuloAberto module under test.
class Auxiliares : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("caixa");
        Semeia("proposta");
    }
    TModuloAberto& M() { return Modulo<TModuloAberto>(); }
    // The statements the connection runs while the function does.
    QStringList Rastro(const std::function<void()>& f) {
        QStringList textos;
        const int id = conexao->SQLConnection->AddTraceListener([&](const QString& t) { textos << t; });
        f();
        conexao->SQLConnection->RemoveTraceListener(id);
        return textos;
    }
};

// Dealer 1 gets row 510 with a null box and bank. Dealer 3 integrates into dealer 5, which holds
// row 520 for box 1.
TEST_F(Auxiliares, CrossReferenceMatchesBoxBankAndOriginExactlyUnderThePostingDealer) {
    Executa(
        {"insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
         " BANCO, ORIGEM) values (1, 1, 510, 'CX', 'LC', 'C', null, null, 1)",
         "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, REVENDA_INTEGRACAO_CONTABIL) values (1, 3, 'X', 5)",
         "insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
         " BANCO, ORIGEM) values (1, 5, 520, 'CX', 'LC', 'C', 1, null, 1)"});
    const QString falta = "mtError#$#Referência cruzada não cadastrada\npara inclusão de título \n"
                          "Revenda      : %1\nTipo Lcto    : %2\nOperação     : %3\nTipo Cobrança: %4\n"
                          "Caixa        : %5\nBanco        : %6\nOrigem       : %7";
    // A box, bank or origin of -1 stands for none and shows as Null in the message. codigo is the
    // expected reference, or -1 when none matches, and revendaLancamento is the dealer it is
    // posted under.
    struct Caso {
        int revenda, caixa, banco, origem;
        const char *tipo, *operacao, *cobranca;
        int codigo, revendaLancamento;
        QString mensagem;
    } casos[] = {
        {1, 3, -1, 1, "CX", "LC", "C", -1, 1, falta.arg("1", "CX - Caixa", "LC - Lançamento", "C", "3", "Null", "1")},
        {1, -1, -1, 1, "CX", "LC", "C", 510, 1, {}},
        {1, 1, -1, 1, "CX", "LC", "C", 501, 1, {}},
        {1, 1, -1, -1, "CX", "LC", "C", -1, 1,
         falta.arg("1", "CX - Caixa", "LC - Lançamento", "C", "1", "Null", "Null")},
        {1, -1, -1, 1, "CR", "LC", "V", 502, 1, {}}, // "V" is looked up as "S"
        {1, -1, 341, 1, "CR", "PG", "V", -1, 1,
         falta.arg("1", "CR - Titulo a Receber", "PG - Baixa de Título", "V", "Null", "341", "1")},
        {1, -1, -1, -1, "ZZ", "XX", "C", -1, 1,
         falta.arg("1", "CF - Conta Corrente Fábrica", "RL - Reabertura de Lucros e Perdas", "C", "Null", "Null",
                   "Null")},
        {2, 1, -1, 1, "CX", "LC", "C", 501, 1, {}}, // dealer 2 posts under dealer 1
        {3, 1, -1, 1, "CX", "LC", "C", 520, 5, {}},
    };
    // The match is exact: box 3 does not fall back to the null-box row 510, and a box of -1
    // matches only that row. Dealer 2 posts under dealer 1, and dealer 3 under dealer 5. Unknown
    // type and operation codes are labelled CF and RL in the message.
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.revenda).arg(c.caixa).arg(c.tipo, c.cobranca).toStdString());
        // mensagens collects what callback reports across calls, so it is cleared before each
        // case.
        mensagens.clear();
        // The output is set to the posting dealer even when no reference is found, which is why
        // the failing cases expect 1.
        int revendaLancamento = 0;
        EXPECT_EQ(M().BuscaRefCruzadaTitulo(1, c.revenda, c.caixa, c.banco, c.origem, c.tipo, c.operacao, c.cobranca,
                                            revendaLancamento, callback.get(), true),
                  c.codigo);
        EXPECT_EQ(revendaLancamento, c.revendaLancamento);
        EXPECT_EQ(mensagens, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
    mensagens.clear();
    int revendaLancamento = 0;
    // With the last argument false, the same missing reference still returns -1 but reports no
    // message.
    EXPECT_EQ(M().BuscaRefCruzadaTitulo(1, 1, 3, -1, 1, "CX", "LC", "C", revendaLancamento, callback.get(), false), -1);
    EXPECT_TRUE(mensagens.isEmpty());
}

// Numeric codes are looked up for the dealer. Origin 1 exists only for dealer 1 and 9 exists
// nowhere; any code not found gives the literal null.
TEST_F(Auxiliares, OriginIsCheckedOnlyWhenItIsANumber) {
    EXPECT_EQ(M().ValidaOrigem(1, 1, "1"), "1");
    EXPECT_EQ(M().ValidaOrigem(1, 1, "9"), "null");
    EXPECT_EQ(M().ValidaOrigem(1, 2, "1"), "null");
    // Empty, non-numeric or injected text is answered with null without running any statement, as
    // the empty trace shows.
    for (const char* codigo : {"", "1 or 1=1", "abc"}) {
        QString resposta;
        EXPECT_TRUE(Rastro([&] { resposta = M().ValidaOrigem(1, 1, codigo); }).isEmpty()) << codigo;
        EXPECT_EQ(resposta, "null") << codigo;
    }
}

// The existing row holds counter 3 for operation 4001, so new rows continue at 4 and 5. Operation
// 4002 starts at 1.
TEST_F(Auxiliares, GateReleaseCountsPerOperationForWorkshopAndVehicleDepartmentsOnly) {
    Executa({"insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, SITUACAO) values (1, 1, 4001, 3, 'N')"});
    EXPECT_TRUE(NaChamada("N", 4001, [](TModuloAberto& m) {
        // The negative -35.5 is stored as 35.50. A last argument of 2 gives REVENDA_TITULO 2,
        // while 0 gives the posting dealer 1.
        m.GravaPortaria(1, 1, 77, 4001, 200, 20, "00", "null", "CX", "N", -35.5, 0);
        m.GravaPortaria(1, 1, 78, 4001, 200, 30, "01", "null", "CR", "N", 12, 2);
        m.GravaPortaria(1, 1, 79, 4001, 200, 10, "00", "null", "CX", "N", 1, 0); // department "P"
        m.GravaPortaria(1, 1, 80, 4001, 200, 99, "00", "null", "CX", "N", 1, 0); // no department row
        m.GravaPortaria(1, 1, 81, 4002, 300, 20, "00", "null", "CH", "N", 5, 0); // another operation
    }));
    // The filter on TITULO leaves out the row inserted above. Departments 10 ("P") and 99 (no
    // department row) write nothing.
    EXPECT_EQ(Linhas("select OPERACAO || '/' || CONTADOR || ' ' || TITULO || '-' || DUPLICATA || ' ' || CLIENTE || ' '"
                     " || TIPO || ' ' || VAL_PAGAMENTO || ' ' || SITUACAO || ' ' || REVENDA_TITULO || ' '"
                     " || coalesce(cast(NRO_APROVACAO as varchar(10)), 'null') || ' ' || coalesce(cast(USUARIO as "
                     "varchar(10)), 'null') from GER_PORTARIA"
                     " where TITULO is not null order by OPERACAO, CONTADOR"),
              QStringList({"4001/4 77-00 200 CX 35.50 N 1 null null", "4001/5 78-01 200 CR 12.00 N 2 null null",
                           "4002/1 81-00 300 CH 5.00 N 1 null null"}));
}

// Each share is the tax times valor/total, rounded to cents half away from zero. For example,
// 100/300 of 6.5 is 2.1666…, giving 2.17, and 50/200 of 0.1 is 0.025, giving 0.03.
TEST_F(Auxiliares, RetentionSharesAreProportionalAndRoundedHalfAwayFromZero) {
    struct Caso {
        double valor, total, csll, pis, cofins;
        double eCsll, ePis, eCofins;
    } casos[] = {
        {100, 300, 30, 6.5, 30, 10, 2.17, 10},
        {50, 200, 0.1, 0.1, 0.02, 0.03, 0.03, 0.01}, // 0.025 goes up
        {100, 0, 30, 6.5, 30, 0, 0, 0},              // no total, no share
    };
    for (const Caso& c : casos) {
        // The outputs start at -1 so that every case shows all three are written, even as 0 when
        // the total is 0.
        double csll = -1, pis = -1, cofins = -1;
        M().CalculaRetencoes(c.valor, c.total, c.csll, c.pis, c.cofins, csll, pis, cofins);
        EXPECT_DOUBLE_EQ(csll, c.eCsll) << c.valor << "/" << c.total;
        EXPECT_DOUBLE_EQ(pis, c.ePis) << c.valor << "/" << c.total;
        EXPECT_DOUBLE_EQ(cofins, c.eCofins) << c.valor << "/" << c.total;
    }
}

// Only bank 341, customer 200 and department 20 together give the 3.5 fee. A zero or unknown bank,
// department 10 or 99, or customer 100 gives 0.
TEST_F(Auxiliares, CollectionFeeNeedsTheBankTheDepartmentAndTheCustomer) {
    struct Caso {
        int banco, cliente, departamento;
        double taxa;
    } casos[] = {
        {341, 200, 20, 3.5}, {0, 200, 20, 0},   {341, 100, 20, 0}, // customer 100 is not charged
        {341, 200, 10, 0},   {999, 200, 20, 0}, {341, 200, 99, 0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(M().BuscaTaxaCobranca(1, 1, c.banco, c.cliente, c.departamento), c.taxa)
            << c.banco << " " << c.cliente << " " << c.departamento;
}

// Both loads of invoice 5001 must succeed first, because the lookups depend on the condition
// currently located in cdsCondicoesNota.
TEST_F(Auxiliares, FinancedSaleGoesToTheFinanceCompanyOnlyForTheFinancingCondition) {
    ASSERT_TRUE(M().CarregaInformacaoNota(1, 1, 5001, ""));
    ASSERT_TRUE(M().CarregaCondicoesNota(1, 1, 5001, ""));
    auto condicao = [&](int c) { ASSERT_TRUE(M().cdsCondicoesNota->Locate("CONDICAO", c)); };
    condicao(2);
    // Under condition 2, 71 goes to finance company 900. For leasing, 71 gives 0 and 72 gives
    // customer 200, and an unknown 99 gives 0.
    EXPECT_EQ(M().BuscaClienteCDC(1, 1, 71), 900);
    EXPECT_EQ(M().BuscaClienteLeasing(1, 1, 71), 0);   // a consumer-credit sale
    EXPECT_EQ(M().BuscaClienteLeasing(1, 1, 72), 200); // billing "C": the customer, whatever the condition
    EXPECT_EQ(M().BuscaClienteCDC(1, 1, 99), 0);
    condicao(1);
    // Under condition 1 the sale stays with customer 100.
    EXPECT_EQ(M().BuscaClienteCDC(1, 1, 71), 100);
    // Without the dealer's vehicle parameters no sale is financed.
    Executa({"delete from VEI_PARAMETRO"});
    // Once VEI_PARAMETRO is emptied, condition 2 no longer redirects the sale and the lookup gives
    // 0.
    condicao(2);
    EXPECT_EQ(M().BuscaClienteCDC(1, 1, 71), 0);
}

TEST_F(Auxiliares, HistoryComplementsTellTheClaimOrTheVehicle) {
    struct Caso {
        bool veiculo;
        int operacao;
        bool achou;
        const char* texto;
    } casos[] = {
        {false, 4001, true, "  SINISTRO: SIN-77  PLACA SINISTRO: ABC1D23"},
        {false, 4003, true, "  PLACA SINISTRO: XYZ9A87"},
        {false, 4002, true, ""},
        {false, 9999, false, ""},
        {true, 5001, true, "  COD. VEICULO: V-1001  CHASSI: 9BWZZZ377VT004251"},
        {true, 4001, false, ""},
    };
    for (const Caso& c : casos) {
        // sPvVeiculo is preset to a stale text so each case shows that the call overwrites it,
        // leaving an empty text when nothing is found or when there is nothing to add.
        M().sPvVeiculo = "anterior";
        // Both lookups return whether the operation was found. Each part of the text begins with
        // two spaces.
        EXPECT_EQ(c.veiculo ? M().BuscaVeiculoNota(1, 1, c.operacao) : M().BuscaSinistro(1, 1, c.operacao), c.achou)
            << c.operacao;
        EXPECT_EQ(M().sPvVeiculo, c.texto) << c.operacao;
    }
}

TEST_F(Auxiliares, WorkingDayByCalendarRowElseByWeekday) {
    // 05/03/2016 is a Saturday.
    Executa(
        {"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2016-03-13', 'N')",
         "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2016-03-07', '1')",
         "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2016-03-09', '2')",
         "insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, '2016-03-10', "
         "'F')"});
    struct Caso {
        int dia;
        bool util;
    } casos[] = {{6, false}, {13, true}, {7, false}, {8, true}, {5, false}, {9, false}, {10, false}, {11, true}};
    for (const Caso& c : casos)
        EXPECT_EQ(M().DiaUtil(1, 1, EncodeDate(2016, 3, c.dia) + 0.5, "INTERBASE"), c.util) << c.dia;

    // From Saturday 5 the walk skips 6 and 7 and lands on Tuesday 8. Starting from 8 at 06:00
    // returns 8 itself, without the time.
    EXPECT_EQ(M().ProximoDiaUtil(1, 1, EncodeDate(2016, 3, 5), "INTERBASE"), EncodeDate(2016, 3, 8));
    EXPECT_EQ(M().ProximoDiaUtil(1, 1, EncodeDate(2016, 3, 8) + 0.25, "INTERBASE"), EncodeDate(2016, 3, 8));
    struct Soma {
        int dia, dias, esperado;
    } somas[] = {{4, 1, 8}, {4, 2, 11}, {4, 3, 13}, {4, 0, 4}, {4, -5, 4}, {8, 1, 11}};
    // Counting starts the day after the start: Friday 4 plus one is 8, plus two is 11, and plus
    // three is 13, the Sunday marked 'N'. A zero or negative count returns the start day
    // unchanged.
    for (const Soma& s : somas)
        EXPECT_EQ(M().SomaDiasUteis(1, 1, EncodeDate(2016, 3, s.dia), s.dias, "INTERBASE"),
                  EncodeDate(2016, 3, s.esperado))
            << s.dia << " + " << s.dias;
}

// A calendar that marks every day far ahead as a day off ends the walk with the calendar's message.
TEST_F(Auxiliares, WorkingDayWalkIsBounded) {
    // This marks 3700 consecutive days from 05/03/2016 as days off, reaching past the walks'
    // bound.
    conexao->SQLConnection->ExecuteDirect(
        "execute block as declare d date = '2016-03-05'; declare i integer = 0; begin"
        " while (i < 3700) do begin"
        " insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, :d, 'F');"
        " d = d + 1; i = i + 1; end end");
    // Both walks must throw rtl::Exception with a message naming the company, the dealer and the
    // start date. Reaching ADD_FAILURE means the walk returned a value instead.
    for (bool soma : {false, true}) {
        try {
            soma ? M().SomaDiasUteis(1, 1, EncodeDate(2016, 3, 4), 2, "INTERBASE")
                 : M().ProximoDiaUtil(1, 1, EncodeDate(2016, 3, 5), "INTERBASE");
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message,
                      soma ? "O calendário da empresa 1, revenda 1 não tem dias suficientes após 04/03/2016."
                           : "O calendário da empresa 1, revenda 1 não tem dias suficientes após 05/03/2016.");
        }
    }
    // One working day within the bound is found.
    Executa({"update GER_CALENDARIO set TIPO_DA_DATA = 'N' where DTA_CALENDARIO = '2026-03-01'"});
    // With 2026-03-01 marked 'N', the walk from 05/03/2016 reaches it, so the bound spans at least
    // that many days.
    EXPECT_EQ(M().ProximoDiaUtil(1, 1, EncodeDate(2016, 3, 5), "INTERBASE"), EncodeDate(2026, 3, 1));
}

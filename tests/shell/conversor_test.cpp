/*
 * Drives the monthly-close converter form TForm1 against a test database prepared by JobsFixture.
 * Each test seeds dealers, stock items and opening-stock rows, fixes the form's clock through
 * DataHora, and runs GeraEstoqueInicial directly or through the Gerar button. It then checks the
 * PEC_ESTOQUEINICIAL rows of the target month, the ATUALIZADO flag in GER_DBVERSAO and the
 * messages the dialog service recorded. The flag also stops a second run, so tests that run a form
 * again set it back to 'N' first.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/rtl/date_time.h"
#include "session/aplicacao.h"
#include "shell/frm_conversor.h"
#include "tests/shell/jobs_fixture.h"

namespace {

// Company 1 with dealers 1 and 2, company 2 with dealer 1 (no stock). Dealer 1/1 has items 100 and 101,
// dealer 1/2 item 100.
class ConversorTest : public JobsFixture {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        // Child stock tables are emptied before GER_REVENDA, and ATUALIZADO is set to 'N' so the
        // converter sees the database as not yet converted; every test starts from the rows below.
        for (const char* t : {"PEC_ESTOQUEINICIAL", "PEC_ITEM_REVENDA", "PEC_ITEM_ESTOQUE", "GER_REVENDA"})
            Sql(QString("delete from ") + t);
        Sql("update GER_DBVERSAO set ATUALIZADO = 'N'");
        for (const char* r : {"(1, 1)", "(1, 2)", "(2, 1)"})
            Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA) values ") + r);
        Sql("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) values "
            "(1, 100, 55.5, 20)");
        Sql("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) values "
            "(1, 101, 9.9, 3)");
        // Item 100 of dealer 1/1 fills every copied column but leaves QTD_PERTENCE_TERCEIROS null,
        // which the first test expects to become 0.
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL, "
            "QTD_PERTENCE_TERCEIROS, QTD_ENTREGA_FUTURA, ORDEM_TRANSACAO, CUS_ULT_COMPRA) values "
            "(1, 1, 100, 150.25, 7, null, 2, 33, 18.5)");
        // Item 101 leaves QTD_ENTREGA_FUTURA null and gives no CUS_ULT_COMPRA; the tests expect 0
        // for the first and a PRECO_CUSTO of 3, the item's own cost.
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL, "
            "QTD_ENTREGA_FUTURA) values (1, 1, 101, 10, 1, null)");
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values "
            "(1, 2, 100, 40, 2)");
        // Rows of other months stay; rows of the target month are replaced.
        Sql("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, VAL_ESTOQUE) values "
            "(1, 1, 999, 2025, 1, 1)");
        // Company 2 has no stock, yet its target-month row 998 is expected to be gone after a run,
        // so the delete still runs for a dealer with nothing to insert.
        Sql("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, VAL_ESTOQUE) values "
            "(2, 1, 998, 2025, 1, 1)");
        // December 2024 is not the target month, so this row must survive a run.
        Sql("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, VAL_ESTOQUE) values "
            "(1, 1, 100, 2024, 12, 1)");
        form = new TForm1(nullptr, dm.get());
        // The clock is injected so the target month does not depend on the day the tests run.
        form->DataHora = [this] { return data; };
    }
    void TearDown() override {
        delete form;
        JobsFixture::TearDown();
    }
    // Counts opening-stock rows that match a raw SQL condition.
    int Linhas(const QString& onde) { return Inteiro("select count(*) from PEC_ESTOQUEINICIAL where " + onde); }

    // Noon of 15 December 2024, whose next month, January 2025, falls in the following year.
    rtl::TDateTime data = rtl::EncodeDate(2024, 12, 15) + 0.5;
    TForm1* form;
};

TEST_F(ConversorTest, RebuildsTheNextMonthOfEveryDealerAndMarksTheVersion) {
    EXPECT_EQ(form->windowTitle(), "Conversor Encerramento Mensal");
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->lblInformacao->text(), "Informações");
    // The company box is not editable; after a run it shows the last dealer handled.
    EXPECT_FALSE(form->edtEmpresa->isEnabled());
    // The click runs the whole conversion before returning, so the checks below see its final
    // state.
    QTest::mouseClick(form->btnGerar, Qt::LeftButton);

    EXPECT_EQ(Linhas("ANO = 2025 and MES = 1"), 3);  // 2 items of dealer 1/1, 1 of 1/2; none of 2/1
    EXPECT_EQ(Linhas("ITEM_ESTOQUE in (998, 999)"), 0);
    EXPECT_EQ(Linhas("ANO = 2024 and MES = 12"), 1);
    const QString item = " from PEC_ESTOQUEINICIAL where EMPRESA = 1 and REVENDA = 1 and ITEM_ESTOQUE = 100 "
                         "and ANO = 2025 and MES = 1";
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat("select VAL_ESTOQUE" + item), 150.25);
    EXPECT_EQ(Inteiro("select QTD_PERTENCE_TERCEIROS" + item), 0);  // null becomes 0
    EXPECT_EQ(Inteiro("select QTD_ENTREGA_FUTURA" + item), 2);
    EXPECT_EQ(Inteiro("select ORDEM_TRANSACAO" + item), 33);
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat("select PRECO_CUSTO" + item), 18.5);  // the replacement cost
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat("select PRECO_PUBLICO" + item), 55.5);
    EXPECT_DOUBLE_EQ(
        dm->ExecutaSQLFloat("select PRECO_CUSTO from PEC_ESTOQUEINICIAL where REVENDA = 1 and ITEM_ESTOQUE = 101"), 3);
    EXPECT_EQ(Inteiro("select QTD_ENTREGA_FUTURA from PEC_ESTOQUEINICIAL where ITEM_ESTOQUE = 101"), 0);

    // Success flips the flag, shows one message and disables both buttons, leaving the boxes on
    // the last dealer, 2/1, and the label on the last step.
    EXPECT_EQ(Texto("select ATUALIZADO from GER_DBVERSAO"), "S");
    EXPECT_EQ(dialogs->texts(), QStringList({"Conversão realizada!"}));
    EXPECT_FALSE(form->btnGerar->isEnabled());
    EXPECT_FALSE(form->btnSair->isEnabled());
    EXPECT_EQ(form->edtEmpresa->text(), "2");
    EXPECT_EQ(form->edtRevenda->text(), "1");
    EXPECT_EQ(form->lblInformacao->text(), "Inserindo dados PEC_ESTOQUEINICIAL");

    // Already converted: only the notice, nothing runs.
    Sql("delete from PEC_ESTOQUEINICIAL where ANO = 2025");
    // A new form over the same database sees ATUALIZADO = 'S' and stops before any dealer, so the
    // deleted 2025 rows are not rebuilt.
    TForm1 outro(nullptr, dm.get());
    outro.DataHora = [this] { return data; };
    outro.GeraEstoqueInicial();
    EXPECT_EQ(dialogs->texts().last(), "Conversor já executado!");
    EXPECT_EQ(Linhas("ANO = 2025"), 0);
    EXPECT_FALSE(outro.btnGerar->isEnabled());
}

// Each case gives a database date and the expected year and month: December rolls into January of
// the next year, and the last day of a month still leads to the month after, in leap and common
// years alike.
TEST_F(ConversorTest, TargetMonthFollowsTheDatabaseDate) {
    struct Caso {
        int ano, mes, dia, anoAlvo, mesAlvo;
    };
    for (const Caso& c : {Caso{2024, 12, 15, 2025, 1}, Caso{2024, 1, 31, 2024, 2}, Caso{2023, 1, 31, 2023, 2},
                          Caso{2024, 6, 30, 2024, 7}}) {
        // Both resets are needed each round: the flag would stop the run, and leftover rows would
        // spoil the total checked at the end of the round.
        Sql("update GER_DBVERSAO set ATUALIZADO = 'N'");
        Sql("delete from PEC_ESTOQUEINICIAL");
        // 0.99 of a day puts the time near midnight of the same day; the expected month still
        // follows from that day.
        data = rtl::EncodeDate(c.ano, c.mes, c.dia) + 0.99;
        TForm1 f(nullptr, dm.get());
        f.DataHora = [this] { return data; };
        f.GeraEstoqueInicial();
        EXPECT_EQ(Linhas(QString("ANO = %1 and MES = %2").arg(c.anoAlvo).arg(c.mesAlvo)), 3) << c.ano << "-" << c.mes;
        EXPECT_EQ(Linhas("1 = 1"), 3);
    }
}

// The second run targets the same month, so it must delete the first run's rows for each dealer
// before inserting.
TEST_F(ConversorTest, ASecondRunInTheSameMonthRebuildsRatherThanDuplicates) {
    form->GeraEstoqueInicial();
    // Changing item 101's value and removing dealer 1/2's stock shows that the rows are rebuilt
    // from the current stock and not kept.
    Sql("update PEC_ITEM_REVENDA set VAL_ESTOQUE = 99 where ITEM_ESTOQUE = 101");
    Sql("delete from PEC_ITEM_REVENDA where REVENDA = 2");
    Sql("update GER_DBVERSAO set ATUALIZADO = 'N'");
    TForm1 f(nullptr, dm.get());
    f.DataHora = [this] { return data; };
    f.GeraEstoqueInicial();
    EXPECT_EQ(Linhas("ANO = 2025 and MES = 1"), 2);  // dealer 1/2 has no stock now: emptied
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat("select VAL_ESTOQUE from PEC_ESTOQUEINICIAL where ITEM_ESTOQUE = 101"), 99);
}

TEST_F(ConversorTest, AFailingDealerStopsTheRunAndLeavesTheFlagPending) {
    // Inserted before the trigger exists; this is the row whose delete must be rolled back.
    Sql("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES) values (1, 2, 777, 2025, 1)");
    // The script form is used because set term moves the statement end to ^, so the semicolons of
    // the trigger body stay inside one statement.
    Isql("create exception EX_ESTOQUE 'estoque recusado';\n"
         "set term ^ ;\n"
         "create trigger TR_ESTOQUE_TESTE for PEC_ESTOQUEINICIAL before insert as begin\n"
         "  if (new.REVENDA = 2) then exception EX_ESTOQUE;\n"
         "end^\n"
         "set term ; ^\n");
    // The checks below show that dealers run in the order 1/1, 1/2, 2/1, each in its own
    // transaction.
    form->GeraEstoqueInicial();
    EXPECT_EQ(Linhas("REVENDA = 1 and EMPRESA = 1 and ANO = 2025"), 2);  // the dealer before it is done
    EXPECT_EQ(Linhas("REVENDA = 2 and ITEM_ESTOQUE = 777"), 1);        // its own delete is undone
    EXPECT_EQ(Linhas("EMPRESA = 2 and ITEM_ESTOQUE = 998"), 1);        // the dealers after it are not run
    EXPECT_EQ(Texto("select ATUALIZADO from GER_DBVERSAO"), "N");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Empresa 1, revenda 2: "));
    EXPECT_TRUE(dialogs->shown()[0].text.contains("estoque recusado"));
    EXPECT_FALSE(dm->EmTransacao());
    // Dropped again so the rerun and later tests can insert freely.
    Isql("drop trigger TR_ESTOQUE_TESTE;\ndrop exception EX_ESTOQUE;\n");

    // Run again once the cause is gone: everything converts.
    TForm1 f(nullptr, dm.get());
    f.DataHora = [this] { return data; };
    f.GeraEstoqueInicial();
    EXPECT_EQ(Linhas("ANO = 2025 and MES = 1"), 3);
    EXPECT_EQ(Texto("select ATUALIZADO from GER_DBVERSAO"), "S");
}

TEST_F(ConversorTest, WithoutTheDatabaseDateNothingIsConverted) {
    TAplicacao sessao;  // no general module to ask the database date from
    // The form gets this bare session instead of the global one, so reading the date fails on the
    // first dealer, 1/1.
    TForm1 f(nullptr, dm.get(), &sessao);
    f.GeraEstoqueInicial();
    // The two seeded 2025 rows, 998 and 999, are untouched, because nothing was deleted.
    EXPECT_EQ(Linhas("ANO = 2025"), 2);
    EXPECT_EQ(Texto("select ATUALIZADO from GER_DBVERSAO"), "N");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Empresa 1, revenda 1: "));
    EXPECT_FALSE(dm->EmTransacao());
}

// The SQL builders are static and need no connection: the ORACLE kind reads the cost function
// through dual, the other kinds call it with a dbo. prefix over ger_dbversao, and the insert ends
// by restricting PIR to the company and dealer.
TEST_F(ConversorTest, CostComesFromTheFunctionOfEachDatabaseKind) {
    EXPECT_TRUE(TForm1::ComandoInclusao("ORACLE", 1, 2, 2025, 1)
                    .contains("  (select distinct custo_repos(PIR.EMPRESA,PIR.REVENDA,PIR.ITEM_ESTOQUE) from dual) , "));
    for (const char* banco : {"SQLSERVER", "INTERBASE", "DB2"})
        EXPECT_TRUE(TForm1::ComandoInclusao(banco, 1, 2, 2025, 1)
                        .contains("  (select distinct dbo.custo_repos(PIR.EMPRESA,PIR.REVENDA,PIR.ITEM_ESTOQUE) from "
                                  "ger_dbversao) , "))
            << banco;
    EXPECT_EQ(TForm1::ComandoExclusao(1, 2, 2025, 1),
              "Delete from Pec_estoqueinicial  where empresa = 1   and revenda = 2   and ano = 2025   and mes = 1");
    EXPECT_TRUE(TForm1::ComandoInclusao("INTERBASE", 1, 2, 2025, 1)
                    .endsWith("   and PIR.EMPRESA = 1   and PIR.REVENDA = 2"));
}

TEST_F(ConversorTest, CloseFreesTheForm) {
    // QPointer turns null once the form is destroyed; QTRY_VERIFY keeps processing events until
    // then, so a deletion deferred to the event loop also counts.
    QPointer<TForm1> f = new TForm1(nullptr, dm.get());
    f->show();
    QTest::mouseClick(f->btnSair, Qt::LeftButton);
    QTRY_VERIFY(f.isNull());
}

} // namespace

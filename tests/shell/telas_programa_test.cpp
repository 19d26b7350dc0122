// The main window's pop-up entry "Abre tela programa": the report tools over the session dealer's parts stock.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "components/cx_db_grid_zubo.h"
#include "platform/data/client_dataset.h"
#include "shell/frm_telas_programa.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/fecha_modal.h"

namespace {

class TelasPrograma : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        for (int item : {1, 2, 3})
            Sql(QString("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM_ESTOQUE) values (1, %1, "
                        "'Peça %1')")
                    .arg(item));
        // Two parts in stock at dealer 1 (one entered 40 days ago), one without stock, one at the other dealer.
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE, "
            "DTA_ULT_ENTRADA) values (1, 1, 1, 5, 50, dateadd(-40 day to current_date))");
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 1, 2, 2, 30)");
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 1, 3, 0, 0)");
        Sql("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE) "
            "values (1, 2, 3, 9, 90)");
        Sql("insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (269, 'Abrir planilha exportada')");
    }
};

TEST_F(TelasPrograma, PopUpEntryOpensTheStockOnlyAfterALogin) {
    QAction* entrada = nullptr;
    for (QAction* a : tela->popMenu->actions())
        if (a->text() == "Abre tela programa") entrada = a;
    ASSERT_NE(entrada, nullptr);

    QStringList abertas;
    int linhas = -1;
    testsupport::FechaModal<QDialog> fecha([&](QDialog* d) {
        abertas << d->objectName();
        if (auto* t = dynamic_cast<TfrmTelasPrograma*>(d)) linhas = t->cdsEstoque->RecordCount();
    });
    aplicacao->SetUsuario(0);
    entrada->trigger();
    EXPECT_TRUE(abertas.isEmpty());
    aplicacao->SetUsuario(1);
    entrada->trigger();
    EXPECT_EQ(abertas, QStringList("frmTelasPrograma"));
    EXPECT_EQ(linhas, 2);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(TelasPrograma, ToolsOpenTheirDialogsAndWriteTheirFiles) {
    TfrmTelasPrograma t(nullptr, conexao.get(), funcoes.get(), aplicacao.get());
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    // scripts/screenshots.sh renders the dialog.
    if (const QByteArray pasta = qgetenv("PELMAR_SCREENSHOTS"); !pasta.isEmpty())
        EXPECT_TRUE(t.grab().save(QDir(QString::fromLocal8Bit(pasta)).filePath("telas_programa.png")));
    ASSERT_EQ(t.cdsEstoque->RecordCount(), 2);
    t.cdsEstoque->First();
    EXPECT_EQ(t.cdsEstoque->FieldByName("DIAS")->AsInteger(), 40);

    // Legend, function list and print preview each open as a modal dialog of their own.
    QStringList abertas;
    int funcoesListadas = -1;
    {
        testsupport::FechaModal<QDialog> fecha([&](QDialog* d) {
            abertas << d->objectName();
            if (d->objectName() == "frmFuncoes") funcoesListadas = d->findChildren<QWidget*>("grdFuncoes").size();
        });
        for (const char* botao : {"btnLegenda", "btnFuncoes", "btnImprimir"})
            t.findChild<QPushButton*>(botao)->click();
    }
    ASSERT_EQ(abertas.size(), 3) << abertas.join(",").toStdString();
    EXPECT_EQ(abertas[0], "frmLegenda");
    EXPECT_EQ(abertas[1], "frmFuncoes");
    EXPECT_EQ(funcoesListadas, 1);
    EXPECT_FALSE(t.pnlLegenda->isVisible());
    EXPECT_EQ(t.pnlLegenda->parentWidget(), &t);

    // The stored layout: one row for the user and the dialog, however often it is stored.
    t.findChild<QPushButton*>("btnGravaLayout")->click();
    t.findChild<QPushButton*>("btnGravaLayout")->click();
    EXPECT_EQ(Inteiro("select count(*) from GER_GRID_USUARIO where USUARIO = 1"), 1);
    t.findChild<QPushButton*>("btnRestauraLayout")->click();

    // The spreadsheet goes to the file given; nothing is written when the name is cancelled.
    const QString planilha = QDir(pasta.path()).filePath("estoque.xlsx");
    dialogs->queueInputCancel();
    t.findChild<QPushButton*>("btnPlanilha")->click();
    EXPECT_FALSE(QFileInfo::exists(planilha));
    dialogs->queueInput(planilha);
    t.findChild<QPushButton*>("btnPlanilha")->click();
    EXPECT_GT(QFileInfo(planilha).size(), 0);
    for (const auto& d : dialogs->shown())
        if (d.kind != ui::ScriptedDialogs::Kind::Input) ADD_FAILURE() << d.text.toStdString();
}

} // namespace

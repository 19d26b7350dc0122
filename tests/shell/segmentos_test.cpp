/*
 * Drives the segments wizard against the test database through its four pages: registering the
 * default segment names from a checklist, mapping customer categories to segments through a
 * chooser dialog, and relating customers to the mapped segments. SegmentosTest empties the
 * segment, category, customer and link tables, then builds the wizard inside a host widget. Its
 * helpers read FAT_SEGMENTO back, step the wizard to a page, find a grid row by value, and answer
 * the modal chooser from a zero-delay timer. MapeamentoTest adds categories, segments and
 * customers and opens the mapping page, where Mapa reads the wizard's mapping dataset.
 * Confirmations are answered from answers queued on dialogs beforehand, and the messages shown are
 * checked afterwards.
 */
#include <QAbstractButton>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "platform/data/client_dataset.h"
#include "session/aplicacao.h"
#include "shell/frm_segmentos.h"
#include "tests/shell/jobs_fixture.h"

namespace {

// Each test starts with no segments, categories, customers or links, so the codes and counts it
// checks come only from what the test itself inserts.
class SegmentosTest : public JobsFixture {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        // Link rows are removed before the customers and segments they name, and categories last.
        for (const char* t : {"FAT_CLIENTE_SEGMENTO", "FAT_CLIENTE", "FAT_SEGMENTO", "FAT_CATEGORIA_CLIENTE"})
            Sql(QString("delete from ") + t);
        // The grids report this widget's name as their parent form (NomeFormPai), so saved grid
        // layouts are keyed by it.
        host.setObjectName("frmTela");
        host.resize(900, 600);
        // Built before host.show(), so it appears with the host; the tests then move it between
        // pages with Pagina.
        wizard = new TfrmSegmentos(&host, dm.get());
        wizard->resize(900, 600);
        host.show();
    }

    // Reads the segments from the database, not from the wizard's grid, as "code:description"
    // ordered by code, for example "1:OFICINA MECÂNICA CNPJ".
    QStringList Segmentos() {
        dal::TClientDataSet* ds = nullptr;
        EXPECT_TRUE(dm->RetornaDataset(ds, "select SEGMENTO, DES_SEGMENTO from FAT_SEGMENTO order by SEGMENTO", "", ""));
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields()[0]->AsString() + ":" + ds->Fields()[1]->AsString();
        // The dataset that RetornaDataset fills belongs to the caller, so it is freed here.
        delete ds;
        return out;
    }
    // Moves one page at a time with next() or back(), so each page's leave and enter handling runs
    // as a user's clicks would. For example, from page 0, Pagina(2) calls next() twice.
    void Pagina(int id) {
        while (wizard->currentId() < id) wizard->next();
        while (wizard->currentId() > id) wizard->back();
    }
    // The row a grid shows a value on (rows come in the database's own order).
    static int Linha(TcxGridDBTableView* v, const QString& coluna, int valor) {
        // Returns the first matching row, or -1 when no row holds the value.
        for (int r = 0; r < v->RowCount(); ++r)
            if (v->Value(r, coluna).toInt() == valor) return r;
        return -1;
    }
    // Chooses, in the chooser dialog, the segment for the category.
    void Mapeia(int categoria, int segmento) {
        // The category row is focused first, because the include action works on the focused
        // category.
        wizard->tvCategoria->SetFocusedRow(Linha(wizard->tvCategoria, "tvCategoriaCATEGORIA", categoria));
        // The chooser is modal, so trigger() below returns only after it closes. This timer is
        // queued before the trigger, so it fires inside the dialog's own event loop, picks the
        // segment and presses btnSelecionar.
        QTimer::singleShot(0, [this, segmento] {
            const int linhaSegmento = Linha(wizard->tvSelecionar, "tvSelecionarSEGMENTO", segmento);
            // While the chooser is open, pnlSelecionar is lent to the dialog. Its window() is that
            // dialog, sized 2 pixels larger each way than the panel: a 300x200 panel gives a
            // 302x202 dialog.
            auto* d = qobject_cast<QDialog*>(wizard->pnlSelecionar->window());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "Seleção de Segmentos");
            EXPECT_EQ(d->size(), wizard->pnlSelecionar->size() + QSize(2, 2));
            wizard->tvSelecionar->SetFocusedRow(linhaSegmento);
            QTest::mouseClick(wizard->btnSelecionar, Qt::LeftButton);
        });
        // Returns once the dialog has closed and the chosen segment has been stored for the
        // focused category.
        wizard->miIncluir->trigger();
    }

    QWidget host;
    TfrmSegmentos* wizard;
};

// On the last page, Next is shown but disabled and Finish stays hidden. Cancel there leaves the
// wizard open on the same page.
TEST_F(SegmentosTest, PagesButtonsAndCancel) {
    EXPECT_EQ(wizard->objectName(), "JvWizard1");
    EXPECT_EQ(wizard->currentId(), 0);
    EXPECT_EQ(wizard->currentPage()->title(), "Segmentos");
    QStringList titulos;
    for (int id : wizard->pageIds()) titulos << wizard->page(id)->title();
    EXPECT_EQ(titulos, QStringList({"Segmentos", "Padrão", "De -> Para", "Concluído"}));
    // The subtitle keeps its line break as the two characters CR LF.
    EXPECT_TRUE(wizard->page(2)->subTitle().contains("cadastrados.\r\nPara fazer"));
    EXPECT_EQ(wizard->buttonText(QWizard::BackButton), "< &Back");
    EXPECT_EQ(wizard->buttonText(QWizard::NextButton), "&Next >");
    EXPECT_EQ(wizard->JvWizardRouteMapNodes1->width(), 145);
    EXPECT_EQ(wizard->clbSegmentosPadrao->count(), 14);
    EXPECT_EQ(wizard->clbSegmentosPadrao->item(12)->text(), "Oficina Especializada – Elétrica");
    // Page 3 is the last of the four pages, "Concluído".
    Pagina(3);
    EXPECT_FALSE(wizard->button(QWizard::FinishButton)->isVisible());
    EXPECT_TRUE(wizard->button(QWizard::NextButton)->isVisible());
    EXPECT_FALSE(wizard->button(QWizard::NextButton)->isEnabled());
    QTest::mouseClick(wizard->button(QWizard::CancelButton), Qt::LeftButton);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->currentId(), 3);
}

// Answering Yes inserts every checked name in capitals, with codes 1 to 14 in list order, and then
// reports once.
TEST_F(SegmentosTest, RegisteringAllFourteenNumbersThemInListOrderInCapitals) {
    Pagina(1);
    ASSERT_NE(wizard->cdsSegmentos, nullptr);
    EXPECT_EQ(wizard->tvSegmentos->RowCount(), 0);
    // The answer is queued before the click, because the confirmation is modal and takes its reply
    // from the queue.
    dialogs->queueAnswer(ui::mrYes);
    QTest::mouseClick(wizard->btnCadastrarSegmentos, Qt::LeftButton);
    const QStringList s = Segmentos();
    ASSERT_EQ(s.size(), 14);
    EXPECT_EQ(s[0], "1:OFICINA MECÂNICA CNPJ");
    EXPECT_EQ(s[1], "2:OFICINA MECÂNICA CPF");
    EXPECT_EQ(s[5], "6:FUNCIONÁRIO");
    EXPECT_EQ(s[12], "13:OFICINA ESPECIALIZADA – ELÉTRICA");
    // The trailing blank of the list item "Outros " is stored as it is.
    EXPECT_EQ(s[13], "14:OUTROS ");
    // Two dialogs are shown: the Yes/Cancel confirmation, then the completion message.
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].text, "Continuar o cadastro dos Segmentos?");
    EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbYes | ui::mbCancel);
    EXPECT_EQ(dialogs->shown()[1].text, "Os segmentos selecionados foram cadastrados.");
    EXPECT_EQ(wizard->tvSegmentos->RowCount(), 14);  // the grid is reloaded

    // Registering again inserts nothing: every name is there already.
    dialogs->queueAnswer(ui::mrYes);
    // It still asks and still reports success, although nothing new is written.
    wizard->btnCadastrarSegmentosClick();
    EXPECT_EQ(Segmentos().size(), 14);
    EXPECT_EQ(dialogs->shown().back().text, "Os segmentos selecionados foram cadastrados.");
}

TEST_F(SegmentosTest, CancelUncheckedItemsAndExistingNames) {
    // Lower-case "seguradora" and "OUTROS" without its trailing blank still count as already
    // registered; codes 5 and 7 leave 7 as the highest code.
    Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (5, 'seguradora')");
    Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (7, 'OUTROS')");
    Pagina(1);
    // The current dataset pointer is kept so the reload after Cancel can be detected.
    dal::TClientDataSet* antes = wizard->cdsSegmentos;
    // Cancel writes nothing, yet the grid's dataset is replaced and the data source is pointed at
    // the new one.
    dialogs->queueAnswer(ui::mrCancel);
    wizard->btnCadastrarSegmentosClick();
    EXPECT_EQ(Segmentos().size(), 2);
    EXPECT_NE(wizard->cdsSegmentos, antes);  // reloaded all the same
    EXPECT_EQ(wizard->dtsSegmentos->DataSet(), wizard->cdsSegmentos);

    wizard->clbSegmentosPadrao->item(8)->setCheckState(Qt::Unchecked);  // "Rede Volkswagen"
    dialogs->queueAnswer(ui::mrYes);
    wizard->btnCadastrarSegmentosClick();
    const QStringList s = Segmentos();
    // 13 checked, "Seguradora" and "Outros " registered already (letter case and a trailing blank aside).
    ASSERT_EQ(s.size(), 2 + 11);
    // New codes continue after the highest existing code: 7 + 1 = 8 for the first new name, and 18
    // for the eleventh.
    EXPECT_EQ(s[2], "8:OFICINA MECÂNICA CNPJ");
    EXPECT_EQ(s.last(), "18:OFICINA ESPECIALIZADA – ELÉTRICA");
    EXPECT_FALSE(s.join(",").contains("REDE VOLKSWAGEN"));

    // Entering the page again checks every item.
    Pagina(0);
    // Re-entering page 1 from page 0 runs its entry handling again.
    Pagina(1);
    EXPECT_EQ(wizard->clbSegmentosPadrao->item(8)->checkState(), Qt::Checked);
}

// The trigger refuses one of the default names. The whole registration is undone, including names
// inserted before the refused one, so no segment is left.
TEST_F(SegmentosTest, AFailedInsertUndoesTheRegistrationAndShowsTheError) {
    // "set term" changes the statement terminator, so the semicolons inside the trigger body do
    // not end the script statement.
    Isql("create exception EX_SEGMENTO 'segmento recusado';\n"
         "set term ^ ;\n"
         "create trigger TR_SEGMENTO_TESTE for FAT_SEGMENTO before insert as begin\n"
         "  if (new.DES_SEGMENTO = 'FROTISTA') then exception EX_SEGMENTO;\n"
         "end^\n"
         "set term ; ^\n");
    Pagina(1);
    dialogs->queueAnswer(ui::mrYes);
    wizard->btnCadastrarSegmentosClick();
    EXPECT_EQ(Segmentos().size(), 0);
    ASSERT_EQ(dialogs->shown().size(), 2u);
    // The second dialog is an error whose text carries the database exception's message.
    EXPECT_EQ(dialogs->shown()[1].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[1].text.contains("segmento recusado")) << dialogs->shown()[1].text.toStdString();
    // No transaction is left open after the rollback.
    EXPECT_FALSE(dm->EmTransacao());
    Isql("drop trigger TR_SEGMENTO_TESTE;\ndrop exception EX_SEGMENTO;\n");
}

// A layout saved by user 5 for tvSegmentos under the parent form "frmTela" is applied to a later
// wizard that shows that grid.
TEST_F(SegmentosTest, GridsTakeTheLoggedUsersSavedLayout) {
    TAplicacao sessao;
    sessao.SetUsuario(5);
    // No saved layout is left, so exactly one row is written below.
    Sql("delete from GER_GRID_USUARIO");
    {
        QWidget outro;
        outro.setObjectName("frmTela");
        // The session passed here supplies the user, 5, that the grids use.
        TfrmSegmentos w(&outro, dm.get(), &sessao);
        w.next();
        EXPECT_EQ(w.grdSegmentos->Usuario, 5);
        EXPECT_EQ(w.grdSegmentos->NomeFormPai(), "frmTela");
        w.next();
        EXPECT_EQ(w.grdSelecionar->NomeFormPai(), "frmTela");  // not the dialog it is lent to
        // Back to page 1, where tvSegmentos is shown, before hiding a column and saving.
        w.back();
        w.tvSegmentos->ColumnByName("tvSegmentosSEGMENTO")->Visible = false;
        // With the argument false, the current layout is written to GER_GRID_USUARIO.
        ASSERT_TRUE(w.grdSegmentos->GravaPadraoGrid(false));
    }
    // The form and grid names are stored in capitals, with CONTADOR 0.
    EXPECT_EQ(Inteiro("select count(*) from GER_GRID_USUARIO where USUARIO = 5 and NOME_UNIT = 'FRMTELA' and "
                      "NOME_GRID = 'TVSEGMENTOS' and CONTADOR = 0"),
              1);
    QWidget tela;
    tela.setObjectName("frmTela");
    tela.resize(800, 500);
    TfrmSegmentos w(&tela, dm.get(), &sessao);
    w.resize(tela.size());
    tela.show();
    // The layout is applied only after the window is on screen, so the test waits for it to be
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    w.next();
    // QTRY_VERIFY polls, because the saved layout may be applied after next() returns.
    QTRY_VERIFY(!w.tvSegmentos->ColumnByName("tvSegmentosSEGMENTO")->Visible);
    EXPECT_TRUE(w.tvSegmentos->ColumnByName("tvSegmentosDES_SEGMENTO")->Visible);
}

// Three categories and three segments. Six customers all start with the default segment 99, which
// matches no inserted segment, so any default that relating sets can be seen.
class MapeamentoTest : public SegmentosTest {
protected:
    void SetUp() override {
        SegmentosTest::SetUp();
        Sql("insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (1, 'Oficinas')");
        Sql("insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (2, 'Frotas')");
        Sql("insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (3, 'Governo')");
        Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (10, 'OFICINA MECÂNICA CNPJ')");
        Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (20, 'FROTISTA')");
        Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (30, "
            "'OFICINA ESPECIALIZADA - FUNILARIA E PINTURA')");
        // Customers 1-3 of category 1, 4-5 of category 2, 6 of category 3; customer 6 is linked to 20 already.
        for (int c = 1; c <= 6; ++c)
            Sql(QString("insert into FAT_CLIENTE (CLIENTE, CATEGORIA, SEGMENTO_PADRAO) values (%1, %2, 99)")
                    .arg(c)
                    .arg(c <= 3 ? 1 : c <= 5 ? 2 : 3));
        // Customer 6 is linked to segment 20 before any relation runs.
        Sql("insert into FAT_CLIENTE_SEGMENTO (CLIENTE, SEGMENTO) values (6, 20)");
        // Page 2 is the mapping page, "De -> Para".
        Pagina(2);
    }
    // Each row is category, segment, description, in the dataset's own order.
    QList<QVariantList> Mapa() {
        QList<QVariantList> out;
        dal::TClientDataSet* m = wizard->cdsDEPARACategoria;
        for (m->First(); !m->Eof(); m->Next())
            out << QVariantList{m->Fields()[0]->AsInteger(), m->Fields()[1]->AsInteger(), m->Fields()[2]->AsString()};
        return out;
    }
};

TEST_F(MapeamentoTest, ChoosingReplacingDeletingAndLeavingThePage) {
    ASSERT_EQ(wizard->tvCategoria->RowCount(), 3);
    EXPECT_EQ(wizard->tvCategoria->PopupMenu(), wizard->pmCategoria);
    EXPECT_EQ(wizard->pmCategoria->actions()[0]->text(), "Selecionar Segmento");
    EXPECT_EQ(wizard->pmCategoria->actions()[1]->text(), "Excluir Segmento");

    Mapeia(1, 10);
    Mapeia(2, 20);
    Mapeia(1, 30);  // category 1 again: replaces, the description cut to 30 characters
    EXPECT_EQ(Mapa(), (QList<QVariantList>{{1, 30, "OFICINA ESPECIALIZADA - FUNILA"}, {2, 20, "FROTISTA"}}));
    // This confirms that the expected description is exactly the 30-character cut.
    EXPECT_EQ(QString("OFICINA ESPECIALIZADA - FUNILA").size(), 30);
    EXPECT_FALSE(wizard->pnlSelecionar->isVisible());
    // After the chooser closes, the panel is back on the mapping page and hidden.
    EXPECT_EQ(wizard->pnlSelecionar->parentWidget(), wizard->JvWizardInteriorPage3);

    // The detail rows under each category show its mapping.
    const int linha1 = Linha(wizard->tvCategoria, "tvCategoriaCATEGORIA", 1);
    // Expanding a category row creates its detail view, which lists that category's mapping.
    wizard->tvCategoria->SetExpanded(linha1, true);
    ASSERT_TRUE(wizard->tvCategoria->DetailView(linha1));
    EXPECT_EQ(wizard->tvCategoria->DetailView(linha1)->DisplayText(0, "tvDeParaSEGMENTO"), "30");

    // Cancelling the chooser changes nothing.
    wizard->tvCategoria->SetFocusedRow(Linha(wizard->tvCategoria, "tvCategoriaCATEGORIA", 3));
    // Pressing Cancel in the chooser closes it without storing anything for category 3.
    QTimer::singleShot(0, [this] { QTest::mouseClick(wizard->btnCancelar, Qt::LeftButton); });
    wizard->miIncluirClick();
    EXPECT_EQ(Mapa().size(), 2);

    // "Excluir Segmento" removes the mapping of the category right-clicked, whichever row is current.
    wizard->cdsDEPARACategoria->First();
    wizard->tvCategoria->SetFocusedRow(Linha(wizard->tvCategoria, "tvCategoriaCATEGORIA", 2));
    wizard->miExcluir->trigger();
    EXPECT_EQ(Mapa(), (QList<QVariantList>{{1, 30, "OFICINA ESPECIALIZADA - FUNILA"}}));
    wizard->miExcluirClick();  // category 2 has none left: nothing happens
    EXPECT_EQ(Mapa().size(), 1);

    // Leaving the mapping page and coming back starts it with no mappings.
    Pagina(3);
    Pagina(2);
    EXPECT_TRUE(Mapa().isEmpty());
    // No message was shown at any step of the test.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MapeamentoTest, RelatingLinksEachCustomerOnceAndSetsTheDefaultSegment) {
    Mapeia(1, 10);
    Mapeia(2, 20);
    ASSERT_EQ(Mapa(), (QList<QVariantList>{{1, 10, "OFICINA MECÂNICA CNPJ"}, {2, 20, "FROTISTA"}}));
    // Customers 1-3 are linked to segment 10 and customers 4-5 to segment 20, and each customer's
    // SEGMENTO_PADRAO is set to its mapped segment.
    wizard->btnRelacionarSegmentosClick();
    const QString links = "select count(*) from FAT_CLIENTE_SEGMENTO";
    // There are 3 + 2 new links plus customer 6's existing one.
    EXPECT_EQ(Inteiro(links), 3 + 2 + 1);
    EXPECT_EQ(Inteiro("select count(*) from FAT_CLIENTE_SEGMENTO where SEGMENTO = 10 and CLIENTE <= 3"), 3);
    EXPECT_EQ(Inteiro("select count(*) from FAT_CLIENTE where SEGMENTO_PADRAO = 20"), 2);
    // The customer of the unmapped category keeps its link and its default segment.
    EXPECT_EQ(Inteiro("select SEGMENTO_PADRAO from FAT_CLIENTE where CLIENTE = 6"), 99);

    // Twice: no new links, the same default segments.
    QTest::mouseClick(wizard->btnRelacionarSegmentos, Qt::LeftButton);
    // The count stays at 6 because existing pairs are not inserted again.
    EXPECT_EQ(Inteiro(links), 6);
    EXPECT_EQ(Inteiro("select count(*) from FAT_CLIENTE where SEGMENTO_PADRAO = 10"), 3);

    // Mapping category 3 to segment 20: customer 6, linked already, is not linked again but gets the default.
    Mapeia(3, 20);
    wizard->btnRelacionarSegmentosClick();
    // Still 6: customer 6 already had the link to segment 20.
    EXPECT_EQ(Inteiro(links), 6);
    EXPECT_EQ(Inteiro("select SEGMENTO_PADRAO from FAT_CLIENTE where CLIENTE = 6"), 20);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MapeamentoTest, AFailedRelationIsUndoneAndShown) {
    Isql("create exception EX_VINCULO 'vinculo recusado';\n"
         "set term ^ ;\n"
         "create trigger TR_VINCULO_TESTE for FAT_CLIENTE_SEGMENTO before insert as begin\n"
         "  if (new.CLIENTE = 5) then exception EX_VINCULO;\n"
         "end^\n"
         "set term ; ^\n");
    // The mapping page is left and re-entered after the trigger is created.
    Pagina(1);
    Pagina(2);
    Mapeia(1, 10);  // customers 1-3: fine
    Mapeia(2, 20);  // customers 4-5: customer 5 is refused
    // The links for customers 1-3 are written first, then customer 5 is refused. Everything is
    // undone, so only customer 6's original link remains and no default segment changes.
    wizard->btnRelacionarSegmentosClick();
    EXPECT_EQ(Inteiro("select count(*) from FAT_CLIENTE_SEGMENTO"), 1);
    EXPECT_EQ(Inteiro("select count(*) from FAT_CLIENTE where SEGMENTO_PADRAO = 10"), 0);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("vinculo recusado"));
    // No transaction is left open after the failure.
    EXPECT_FALSE(dm->EmTransacao());
    Isql("drop trigger TR_VINCULO_TESTE;\ndrop exception EX_VINCULO;\n");
}

} // namespace

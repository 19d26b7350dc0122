// A table view on screen as the user meets it: the current record is always a row it shows (a find text, a
// filter or a reload that leaves it out makes the first shown row current, and with none shown there is no
// focused row), the focused row is in sight after a sort, a find, a filter and an expansion, and a loop run with
// the controls disabled is caught up with once they are enabled. A dragged header moves its column in the one
// order the view has: the workbook, the printed page and the saved layout follow it, and a cell-drawing handler
// still reads its column by the place it was created at.
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_export.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/dx_grid_report_link.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/qt_print.h"

namespace {

// 200 parts on screen in a window too small for them, each with one move under it (a detail level).
struct Tela {
    QObject dono;
    dal::TClientDataSet* pecas;
    dal::TClientDataSet* movimentos;
    TDataSource fontePecas, fonteMovimentos;
    TcxDBGridZubo grade;
    TcxGridDBTableView* view = new TcxGridDBTableView(nullptr, QStringLiteral("tvPecas"));

    Tela() {
        QList<QVariantList> linhas, moves;
        for (int i = 1; i <= 200; ++i) {
            linhas.append({i, QStringLiteral("Peça %1").arg(i, 3, 10, QLatin1Char('0'))});
            moves.append({i, i % 9});
        }
        pecas = gridtest::Dados(&dono, {{"NUM", dal::ftInteger}, {"NOME", dal::ftString, 30}}, linhas);
        movimentos = gridtest::Dados(&dono, {{"NUM", dal::ftInteger}, {"QTD", dal::ftInteger}}, moves);
        fontePecas.SetDataSet(pecas);
        fonteMovimentos.SetDataSet(movimentos);
        view->CreateColumn("colNum", "NUM", QStringLiteral("Número"));
        view->CreateColumn("colNome", "NOME", "Nome");
        view->SetDataSource(&fontePecas);
        gridtest::MostraComMovimentos(grade, view, fonteMovimentos, "NUM", 400, 260);
        gridtest::Processa();
    }
    int Atual() const { return pecas->FieldByName("NUM")->AsInteger(); }
    void Vai(int num) {
        ASSERT_TRUE(pecas->Locate("NUM", num));
        gridtest::Processa();
    }
    void Procura(const QString& texto) {
        view->SetFindText(texto);
        view->ApplyFindFilter();
    }
    // The focused row lies wholly inside the rows' area.
    bool EmVista() const {
        QTableView* site = view->Site();
        const QRect r = site->visualRect(site->currentIndex());
        return site->currentIndex().isValid() && r.top() >= 0 && r.bottom() < site->viewport()->height();
    }
};

} // namespace

TEST(GradeNaTela, TheCurrentRecordIsAShownRowAndTheFocusedRowIsInSight) {
    const struct Caso {
        const char* nome;
        std::function<void(Tela&)> faz;
        int atual;  // the current record afterwards (NUM)
        int focada; // the focused row afterwards (-1: none)
    } casos[] = {
        {"a find text that hides the current record",
         [](Tela& t) {
             t.Vai(1);
             t.Procura("peça 150");
         },
         150, 0},
        {"a filter that hides it",
         [](Tela& t) {
             t.Vai(5);
             t.view->SetFilterText("NUM > 120");
         },
         121, 0},
        {"a sort that takes it to the end",
         [](Tela& t) {
             t.Vai(10);
             const int secao = t.view->SectionOfColumn(t.view->ColumnByName("colNum"));
             emit t.view->Site()->horizontalHeader()->sectionClicked(secao);
             emit t.view->Site()->horizontalHeader()->sectionClicked(secao);
         },
         10, 190},
        {"a reload that leaves it out (edited out of the find text)",
         [](Tela& t) {
             t.Vai(50);
             t.Procura("-descartada");
             t.pecas->Edit();
             t.pecas->FieldByName("NOME")->SetAsString("Descartada");
             t.pecas->Post();
         },
         1, 0},
        {"a find text that leaves no row",
         [](Tela& t) {
             t.Vai(7);
             t.Procura("zzz");
         },
         7, -1},
        {"code that moves the cursor to a hidden record on purpose",
         [](Tela& t) {
             t.Procura("peça 150");
             t.Vai(2);
         },
         2, -1},
        {"a loop with the controls disabled",
         [](Tela& t) {
             t.Vai(3);
             t.pecas->DisableControls();
             t.pecas->Locate("NUM", 180);
             t.pecas->EnableControls();
         },
         180, 179},
        {"every row expanded",
         [](Tela& t) {
             t.Vai(30);
             t.view->FullExpand();
         },
         30, 29},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tela t;
        c.faz(t);
        EXPECT_EQ(t.view->FocusedRow(), c.focada);
        gridtest::Processa();
        EXPECT_EQ(t.Atual(), c.atual);
        EXPECT_EQ(t.view->FocusedRow(), c.focada);
        if (c.focada >= 0) {
            EXPECT_TRUE(t.EmVista());
        }
    }
}

namespace {

// What a command prints (stdout), or "" when it cannot run.
QString Saida(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(GradeNaTela, ADraggedHeaderOrdersTheWorkbookThePrintedPageAndTheSavedLayout) {
    QObject dono;
    dal::TClientDataSet* dados = gridtest::Dados(
        &dono,
        {{"ITEM", dal::ftInteger}, {"DESCRICAO", dal::ftString, 30}, {"VALOR", dal::ftFloat}, {"DIAS", dal::ftInteger}},
        {{1, "Filtro de ar", 12.5, 10}, {2, "Vela", 8.0, 120}});
    TDataSource fonte;
    fonte.SetDataSet(dados);
    TcxDBGridZubo grade;
    auto* view = new TcxGridDBTableView(nullptr, QStringLiteral("tvEstoque"));
    view->CreateColumn("colItem", "ITEM", "Item");
    view->CreateColumn("colDescricao", "DESCRICAO", QStringLiteral("Descrição"))->Width = 160;
    view->CreateColumn("colValor", "VALOR", "Valor");
    view->CreateColumn("colDias", "DIAS", "Dias");
    // Colours by the days in stock, read by the place the column was created at.
    view->OnCustomDrawCell = [](TcxGridDBTableView*, TcxCanvas& canvas, const TcxGridTableDataCellViewInfo& c) {
        canvas.FontColor = c.Value(3).toInt() > 90 ? clRed : clBlack;
    };
    view->SetDataSource(&fonte);
    grade.AddLevel(view);
    grade.RestauraConfig = false;
    grade.resize(600, 300);
    grade.show();
    gridtest::Processa();

    // The user drags "Valor" to the front, then "Dias" before "Descrição".
    QHeaderView* header = view->Site()->horizontalHeader();
    header->moveSection(header->visualIndex(view->SectionOfColumn(view->ColumnByName("colValor"))), 0);
    header->moveSection(header->visualIndex(view->SectionOfColumn(view->ColumnByName("colDias"))), 2);
    gridtest::Processa();
    const QStringList ordem{"colValor", "colItem", "colDias", "colDescricao"};
    const auto nomes = [](const QList<TcxGridDBColumn*>& colunas) {
        QStringList out;
        for (const TcxGridDBColumn* c : colunas)
            out << c->Name();
        return out;
    };
    EXPECT_EQ(nomes(view->VisibleColumns()), ordem);
    EXPECT_EQ(view->CellFontColor(1, view->ColumnByName("colItem")), clRed); // still "Dias" of "Vela"
    EXPECT_EQ(view->CellFontColor(0, view->ColumnByName("colItem")), clBlack);

    QTemporaryDir pasta;
    const QString planilha = pasta.filePath("estoque.xlsx");
    ExportGridViewToExcel(planilha, view);
    EXPECT_EQ(testsupport::LinhasDaPlanilha(planilha),
              (QStringList{"Valor|Item|Dias|Descrição", "12.5|1|10|Filtro de ar", "8|2|120|Vela"}));

    TdxGridReportLink link(&dono, &grade);
    const QString pdf = pasta.filePath("estoque.pdf");
    link.PrintToPdf(pdf);
    const QStringList pagina = Saida("pdftotext", {"-layout", pdf, "-"}).split('\n');
    const auto linhaCom = [&](const QString& trecho) {
        for (const QString& l : pagina)
            if (l.contains(trecho)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(linhaCom("Descrição"), QStringLiteral("Valor Item Dias Descrição"));
    EXPECT_EQ(linhaCom("Vela"), QStringLiteral("8 2 120 Vela"));

    // The saved layout holds the same order, and the order survives a sort (the header then shows it as is).
    const QByteArray layout = view->StoreToStream();
    emit header->sectionClicked(view->SectionOfColumn(view->ColumnByName("colItem")));
    EXPECT_EQ(nomes(view->VisibleColumns()), ordem);
    for (int s = 0; s < header->count(); ++s)
        EXPECT_EQ(header->visualIndex(s), s);
    TcxGridDBTableView outra(nullptr, QStringLiteral("tvEstoque"));
    for (const char* c : {"colItem", "colDescricao", "colValor", "colDias"})
        outra.CreateColumn(c);
    outra.RestoreFromStream(layout);
    EXPECT_EQ(nomes(outra.VisibleColumns()), ordem);
}

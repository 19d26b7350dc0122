#include <QAbstractItemModel>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "components/cx_grid_banded_table_view.h"
#include "platform/data/values.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/brazilian_locale.h"

using namespace gridtest;

namespace {

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        categorias = Dados(&owner, {{"CATEGORIA", dal::ftInteger}, {"DES_CATEGORIA_CLIENTE", dal::ftString, 60}},
                           {{3, "Varejo"}, {1, "Atacado"}, {2, "Governo"}});
        mapa = Dados(&owner, {{"CATEGORIA", dal::ftInteger}, {"SEGMENTO", dal::ftInteger},
                              {"DES_SEGMENTO", dal::ftString, 30}},
                     {{1, 10, "FROTISTA"}, {3, 11, "GOVERNO"}});
        dtsCategoria.SetDataSet(categorias);
        dtsMapa.SetDataSet(mapa);
        master = new TcxGridDBTableView(nullptr, "tvCategoria");
        master->CreateColumn("colCategoria", "CATEGORIA", "Categoria");
        master->CreateColumn("colDescricao", "DES_CATEGORIA_CLIENTE", "Descrição");
        master->SetDataSource(&dtsCategoria);
        detalhe = new TcxGridDBTableView(nullptr, "tvDePara");
        detalhe->CreateColumn("colSegmento", "SEGMENTO", "Segmento");
        detalhe->CreateColumn("colDesSegmento", "DES_SEGMENTO", "Descrição");
        detalhe->MasterKeyFieldNames = "CATEGORIA";
        detalhe->DetailKeyFieldNames = "CATEGORIA";
        detalhe->SetDataSource(&dtsMapa);
        TcxGridLevel* nivel = grid.AddLevel(master);
        grid.AddDetailLevel(nivel, detalhe);
        grid.RestauraConfig = false;
        grid.resize(500, 400);
        grid.show();
    }

    QObject owner;
    TDataSource dtsCategoria, dtsMapa;
    dal::TClientDataSet *categorias, *mapa;
    TcxDBGridZubo grid;
    TcxGridDBTableView *master, *detalhe;
};

TEST_F(TableViewTest, ExpandedMasterRowShowsOnlyItsDetailRowsAndFollowsChanges) {
    ASSERT_EQ(master->RowCount(), 3);
    EXPECT_EQ(master->DisplayText(0, "colDescricao"), "Varejo");
    EXPECT_FALSE(master->Expanded(0));
    master->SetExpanded(0, true);
    master->SetExpanded(1, true);
    master->SetExpanded(2, true);
    TcxGridDBTableView* varejo = master->DetailView(0);
    TcxGridDBTableView* atacado = master->DetailView(1);
    TcxGridDBTableView* governo = master->DetailView(2);
    ASSERT_TRUE(varejo && atacado && governo);
    EXPECT_EQ(varejo->RowCount(), 1);
    EXPECT_EQ(varejo->DisplayText(0, "colDesSegmento"), "GOVERNO");
    EXPECT_EQ(atacado->DisplayText(0, "colSegmento"), "10");
    EXPECT_EQ(governo->RowCount(), 0);
    EXPECT_EQ(master->RowCount(), 3);  // detail rows are not data rows

    // A mapping added to the data set appears under its category only.
    mapa->Append();
    mapa->FieldByName("CATEGORIA")->SetAsInteger(2);
    mapa->FieldByName("SEGMENTO")->SetAsInteger(12);
    mapa->FieldByName("DES_SEGMENTO")->SetAsString("RETIFICA");
    mapa->Post();
    EXPECT_EQ(master->DetailView(2)->RowCount(), 1);
    EXPECT_EQ(master->DetailView(0)->RowCount(), 1);
    // Expansion survives a reload of the master rows; collapsing removes the detail.
    master->SetFilterText("CATEGORIA > 0");
    EXPECT_TRUE(master->Expanded(2));
    master->SetExpanded(2, false);
    EXPECT_EQ(master->DetailView(2), nullptr);
    EXPECT_EQ(master->Site()->model()->rowCount(), 5);
}

TEST_F(TableViewTest, CursorFollowsTheFocusedRowBothWays) {
    master->SetFocusedRow(2);
    EXPECT_EQ(categorias->FieldByName("CATEGORIA")->AsInteger(), 2);
    ASSERT_TRUE(categorias->Locate("CATEGORIA", 1));
    EXPECT_EQ(master->FocusedRow(), 1);
    // The row indicator marks the current row only.
    QAbstractItemModel* m = master->Site()->model();
    EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), "▶");
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), "");
    // A right click makes the row under the mouse the current one.
    QTableView* site = master->Site();
    const QPoint linha0 = site->visualRect(m->index(0, 1)).center();
    emit site->customContextMenuRequested(linha0);
    EXPECT_EQ(categorias->FieldByName("CATEGORIA")->AsInteger(), 3);
}

// Expanding or collapsing every row at once keeps the focused cell and leaves the cursor alone; afterwards the
// shown rows, the focused row, the row indicator and the detail views all read the rows as they now lie.
TEST_F(TableViewTest, ExpandingEveryRowKeepsTheFocusedCellAndTheRowsFindEachOther) {
    QTableView* site = master->Site();
    QAbstractItemModel* m = site->model();
    master->SetFocusedRow(1);
    site->setCurrentIndex(m->index(1, 2));  // Atacado, the description column
    master->SetExpanded(0, true);           // one row expanded already
    master->FullExpand();
    EXPECT_EQ(m->rowCount(), 6);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(master->Expanded(r)) << r;
    EXPECT_EQ(master->FocusedRow(), 1);
    EXPECT_EQ(site->currentIndex().row(), 2);
    EXPECT_EQ(site->currentIndex().column(), 2);
    EXPECT_EQ(categorias->FieldByName("CATEGORIA")->AsInteger(), 1);
    EXPECT_EQ(master->DisplayText(2, "colDescricao"), "Governo");
    ASSERT_TRUE(master->DetailView(0) && master->DetailView(1) && master->DetailView(2));
    EXPECT_EQ(master->DetailView(0)->DisplayText(0, "colDesSegmento"), "GOVERNO");
    EXPECT_EQ(master->DetailView(1)->DisplayText(0, "colDesSegmento"), "FROTISTA");
    EXPECT_EQ(master->DetailView(2)->RowCount(), 0);

    // The cursor moved by code: the focused row and the indicator follow it past the detail rows.
    ASSERT_TRUE(categorias->Locate("CATEGORIA", 2));
    EXPECT_EQ(master->FocusedRow(), 2);
    EXPECT_EQ(site->currentIndex().row(), 4);
    EXPECT_EQ(m->headerData(4, Qt::Vertical).toString(), "▶");
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), "");

    master->FullCollapse();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(master->FocusedRow(), 2);
    EXPECT_EQ(site->currentIndex().column(), 2);
    EXPECT_EQ(master->DetailView(0), nullptr);
    ASSERT_TRUE(categorias->Locate("CATEGORIA", 3));
    EXPECT_EQ(master->FocusedRow(), 0);
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), "▶");

    // Nothing to collapse: the rows are left as they are.
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    master->FullCollapse();
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(TableViewTest, SortFilterAndZebraRows) {
    QHeaderView* header = master->Site()->horizontalHeader();
    const int secCategoria = master->SectionOfColumn(master->ColumnByName("colCategoria"));
    emit header->sectionClicked(secCategoria);
    EXPECT_EQ(master->DisplayText(0, "colCategoria"), "1");
    EXPECT_EQ(master->DisplayText(2, "colCategoria"), "3");
    emit header->sectionClicked(secCategoria);
    EXPECT_EQ(master->DisplayText(0, "colCategoria"), "3");
    EXPECT_EQ(master->ColumnByName("colCategoria")->SortOrder, soDescending);

    master->SetFilterText("CATEGORIA >= 2");
    EXPECT_EQ(master->RowCount(), 2);
    master->SetFilterText("CAMPO_QUE_NAO_EXISTE = 1");  // unreadable: every row stays
    EXPECT_EQ(master->RowCount(), 3);
    master->SetFilterText("");

    grid.AjustaZebra(true);
    QAbstractItemModel* m = master->Site()->model();
    const int c = master->SectionOfColumn(master->ColumnByName("colDescricao"));
    EXPECT_FALSE(m->data(m->index(0, c), Qt::BackgroundRole).isValid());
    EXPECT_EQ(m->data(m->index(1, c), Qt::BackgroundRole).value<QColor>(), QColor(0xD7, 0xE4, 0xF2));
    grid.AjustaZebra(false);
    EXPECT_EQ(m->data(m->index(1, c), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    grid.cxEstiloLinha->SetColor(clYellow);
    EXPECT_EQ(m->data(m->index(0, c), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

// Sorting by a text column orders the rows as a Brazilian reader does, whatever the process locale: accented
// words among their unaccented neighbours, case and accents breaking ties only; numbers and dates by value; a
// null first going up and last going down.
TEST(TableViewSortTest, TextInPortugueseOrderNumbersAndDatesByValue) {
    testsupport::AplicaLocaleC();
    QObject owner;
    TDataSource fonte;
    const auto dia = [](int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(8, 0)); };
    fonte.SetDataSet(Dados(&owner, {{"NOME", dal::ftString, 40}, {"NUM", dal::ftFloat}, {"DATA", dal::ftDateTime}},
                           {{"Seguradoras", 10, dia(2024, 3, 5)},
                            {"Órgãos públicos", 9, dia(2023, 12, 31)},
                            {"ônibus", -2, dia(2024, 1, 10)},
                            {"Oficina", 2.5, dia(2024, 2, 1)},
                            {"Ébano", 100, dia(2025, 1, 1)},
                            {"escola", 0, dia(2024, 11, 30)},
                            {"Empresa", 11, dia(2022, 6, 15)},
                            {"açougue", 1.25, dia(2024, 1, 2)},
                            {"Zebra", 99, dia(2024, 12, 1)},
                            {"abacaxi", 20, dia(2024, 1, 9)},
                            {"Onibus", 50, dia(2024, 1, 11)},
                            {QVariant(), 3, QVariant()}}));
    TcxGridDBTableView v(nullptr, "tvOrdem");
    v.CreateColumn("colNome", "NOME");
    v.CreateColumn("colNum", "NUM");
    v.CreateColumn("colData", "DATA");
    v.SetDataSource(&fonte);
    const QStringList porNome = {"",       "abacaxi", "açougue", "Ébano",           "Empresa",     "escola",
                                 "Oficina", "Onibus",  "ônibus",  "Órgãos públicos", "Seguradoras", "Zebra"};
    const QStringList porNumero = {"ônibus", "escola",      "açougue", "Oficina", "",      "Órgãos públicos",
                                   "Seguradoras", "Empresa", "abacaxi", "Onibus",  "Zebra", "Ébano"};
    const QStringList porData = {"",       "Empresa", "Órgãos públicos", "açougue", "abacaxi", "ônibus",
                                 "Onibus", "Oficina", "Seguradoras",     "escola",  "Zebra",   "Ébano"};
    const struct {
        const char* coluna;
        QStringList subindo;
    } casos[] = {{"colNome", porNome}, {"colNum", porNumero}, {"colData", porData}};
    for (const auto& c : casos)
        for (const TcxSortOrder ordem : {soAscending, soDescending}) {
            SCOPED_TRACE(std::string(c.coluna) + (ordem == soAscending ? " ascending" : " descending"));
            for (TcxGridDBColumn* col : v.Columns()) col->SortOrder = soNone;
            v.ColumnByName(c.coluna)->SortOrder = ordem;
            v.ColumnByName(c.coluna)->SortIndex = 0;
            v.ColumnsChanged();
            QStringList mostradas;
            for (int r = 0; r < v.RowCount(); ++r) mostradas << v.DisplayText(r, "colNome");
            QStringList esperadas = c.subindo;
            if (ordem == soDescending) std::reverse(esperadas.begin(), esperadas.end());
            EXPECT_EQ(mostradas.join(" | ").toStdString(), esperadas.join(" | ").toStdString());
        }
}

// A long text (a memo) is ordered by the Portuguese order of its first few thousand characters; texts whose starts
// are alike are ordered by what follows, a text that ends sooner first.
TEST(TableViewSortTest, LongTextsByTheirStartInPortugueseOrderThenByWhatFollows) {
    const QString longo(5000, QLatin1Char('x'));
    const QString mesmo = "m" + longo;
    const QStringList subindo = {"ábaco" + longo, mesmo, mesmo + "a", mesmo + "b", mesmo + "b" + longo,
                                 QString::fromUtf8("Ônibus") + longo, "Zebra" + longo};
    const QList<int> carregadas = {3, 6, 1, 4, 0, 2, 5};  // the data set's order, by place in subindo
    QList<QVariantList> linhas;
    for (const int i : carregadas) linhas.append({subindo[i], i});
    QObject owner;
    TDataSource fonte;
    fonte.SetDataSet(Dados(&owner, {{"TEXTO", dal::ftMemo}, {"LUGAR", dal::ftInteger}}, linhas));
    TcxGridDBTableView v(nullptr, "tvLongos");
    v.CreateColumn("colTexto", "TEXTO");
    v.CreateColumn("colLugar", "LUGAR");
    v.SetDataSource(&fonte);
    for (const TcxSortOrder ordem : {soAscending, soDescending}) {
        v.ColumnByName("colTexto")->SortOrder = ordem;
        v.ColumnByName("colTexto")->SortIndex = 0;
        v.ColumnsChanged();
        QStringList lugares;
        for (int r = 0; r < v.RowCount(); ++r) lugares << v.DisplayText(r, "colLugar");
        EXPECT_EQ(lugares.join(' ').toStdString(), ordem == soAscending ? "0 1 2 3 4 5 6" : "6 5 4 3 2 1 0");
    }
}

TEST_F(TableViewTest, LayoutStreamRestoresColumnsAndCreatesMissingOnes) {
    master->ColumnByName("colDescricao")->Width = 222;
    master->ColumnByName("colCategoria")->SortOrder = soDescending;
    master->ColumnByName("colCategoria")->SortIndex = 0;
    master->ColumnsChanged();
    const QByteArray stream = master->StoreToStream();

    TcxGridDBTableView outra(nullptr, "tvCategoria");
    outra.CreateColumn("colDescricao", "DES_CATEGORIA_CLIENTE");
    outra.CreateColumn("colSobra", "CATEGORIA");  // not in the stream: kept as it is
    outra.SetDataSource(&dtsCategoria);
    outra.RestoreFromStream(stream);
    ASSERT_EQ(outra.Columns().size(), 3);
    EXPECT_TRUE(outra.ColumnByName("colCategoria"));
    EXPECT_EQ(outra.ColumnByName("colDescricao")->Width, 222);
    EXPECT_EQ(outra.Columns()[0]->Name(), "colCategoria");
    EXPECT_EQ(outra.DisplayText(0, "colCategoria"), "3");
    EXPECT_EQ(outra.ColumnByName("colSobra")->Name(), outra.Columns()[2]->Name());

    for (const char* ruim : {"não é json", "[1,2]", R"({"kind":"chart"})", R"({"kind":"table","filter":"A = = 1"})"})
        EXPECT_THROW(outra.RestoreFromStream(ruim), rtl::Exception) << ruim;
    EXPECT_EQ(outra.ColumnByName("colDescricao")->Width, 222);  // a refused stream changes nothing
}

TEST(BandedTableViewTest, ColumnsStayUnderTheirBandsAndBandsTravelInTheStream) {
    QObject owner;
    TDataSource fonte;
    fonte.SetDataSet(Dados(&owner, {{"A", dal::ftInteger}, {"B", dal::ftInteger}, {"C", dal::ftInteger}}, {{1, 2, 3}}));
    TcxGridDBBandedTableView v(nullptr, "bvTeste");
    v.AddBand("Primeira");
    v.AddBand("Segunda");
    v.CreateColumn("colA", "A")->BandIndex = 1;
    v.CreateColumn("colB", "B")->BandIndex = 0;
    v.CreateColumn("colC", "C")->BandIndex = 1;
    v.SetDataSource(&fonte);
    v.ColumnsChanged();
    EXPECT_EQ(v.SectionOfColumn(v.ColumnByName("colB")), 0);
    EXPECT_EQ(v.SectionOfColumn(v.ColumnByName("colA")), 1);
    EXPECT_EQ(v.SectionOfColumn(v.ColumnByName("colC")), 2);
    v.Bands[1].Caption = "Alterada";
    v.Bands[0].Visible = false;
    const QByteArray stream = v.StoreToStream();
    TcxGridDBBandedTableView w(nullptr, "bvTeste");
    w.SetDataSource(&fonte);
    w.RestoreFromStream(stream);
    ASSERT_EQ(w.Bands.size(), 2);
    EXPECT_EQ(w.Bands[1].Caption, "Alterada");
    EXPECT_EQ(w.SectionOfColumn(w.ColumnByName("colB")), -1);  // its band is hidden
    EXPECT_EQ(w.DisplayText(0, "colC"), "3");
    TcxGridDBTableView plana(nullptr, "bvTeste");
    EXPECT_THROW(plana.RestoreFromStream(stream), rtl::Exception);  // a banded layout is not a plain one
}

// The find panel, the editable check-box column and incremental search of a table view.
class FindPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dados = Dados(&owner, {{"Sel", dal::ftBoolean}, {"COD", dal::ftInteger}, {"NOME", dal::ftString, 40}},
                      {{false, 1, "Auto Sul Matriz"}, {false, 2, "Auto Sul Canoas"}, {true, 3, "Serrana Caxias"},
                       {false, 12, "Pneus Sulinos"}});
        fonte.SetDataSet(dados);
        vista = new TcxGridDBTableView(nullptr, "tvBusca");
        vista->FindPanel.Visible = true;
        vista->ApplyOptions();
        marca = vista->CreateColumn("colSel", "Sel", "Sel.");
        marca->CheckBox = true;
        marca->Editing = true;
        vista->CreateColumn("colCod", "COD", "Código");
        vista->CreateColumn("colNome", "NOME", "Nome");
        vista->SetDataSource(&fonte);
        grid.AddLevel(vista);
        grid.RestauraConfig = false;
        grid.resize(400, 300);
        grid.show();
    }
    QList<int> Codigos() const {
        QList<int> out;
        for (int r = 0; r < vista->RowCount(); ++r) out << vista->Value(r, "colCod").toInt();
        return out;
    }
    QObject owner;
    TDataSource fonte;
    dal::TClientDataSet* dados;
    TcxDBGridZubo grid;
    TcxGridDBTableView* vista;
    TcxGridDBColumn* marca;
};

TEST_F(FindPanelTest, TheExtendedSyntaxFiltersTheShownRows) {
    const QList<QPair<const char*, QList<int>>> casos = {
        {"", {1, 2, 3, 12}},
        {"SUL", {1, 2, 12}},
        {"auto canoas", {2}},
        {"\"sul matriz\"", {1}},
        {"\"sul  matriz\"", {}},
        {"sul -auto", {12}},
        {"-\"auto sul\" s", {3, 12}},
        {"sul 2", {2, 12}},
        {"true", {}},  // check boxes are not searched
        {"-", {}},
        {"  caxias   ", {3}},
    };
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        vista->SetFindText(texto);
        vista->ApplyFindFilter();
        EXPECT_EQ(Codigos(), esperado);
        QList<int> linhas;
        for (int r : vista->ShownDataRows()) linhas << dal::ValueToInt64(dados->ViewValue(r, dados->FieldByName("COD")));
        EXPECT_EQ(linhas, esperado);
    }
}

TEST_F(FindPanelTest, TypedTextAppliesAfterTheDelay) {
    ASSERT_TRUE(vista->FindEdit()->isVisible());
    QTest::keyClicks(vista->FindEdit(), "caxias");
    EXPECT_EQ(vista->RowCount(), 4);
    QTest::qWait(vista->FindPanel.Delay + 200);
    EXPECT_EQ(Codigos(), QList<int>{3});
}

TEST_F(FindPanelTest, TickingACheckBoxPostsTheRowAndTypingSearchesTheFocusedColumn) {
    int mudancas = 0;
    marca->OnChange = [&](TcxGridDBColumn* c) {
        EXPECT_EQ(c, marca);
        EXPECT_EQ(dados->State(), dal::dsEdit);
        ++mudancas;
    };
    QAbstractItemModel* m = vista->Site()->model();
    EXPECT_EQ(m->data(m->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(m->flags(m->index(1, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(dados->State(), dal::dsBrowse);
    EXPECT_EQ(dados->RecNo(), 2);
    EXPECT_TRUE(dados->FieldByName("Sel")->AsBoolean());
    EXPECT_FALSE(m->setData(m->index(1, 2), "x", Qt::EditRole));  // other columns are read-only

    vista->Site()->setFocus();
    vista->Site()->setCurrentIndex(m->index(0, 2));
    QTest::keyClicks(vista->Site(), "Se");
    EXPECT_EQ(vista->FocusedRow(), 2);
    EXPECT_EQ(dados->FieldByName("COD")->AsInteger(), 3);
}

} // namespace

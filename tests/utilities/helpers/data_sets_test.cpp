/*
 * Tests the helpers that load a TStringLista from a client data set, copy a data set, and order a
 * grid when its title row is clicked. Dados builds a data set with MES, VENDEDOR and VALOR fields
 * and appends the given rows, setting each field by position. GradeSimples wraps the data set in a
 * TDataSetModel shown by an offscreen QTableView and turns a column number into the point at the
 * centre of that column's title. OrdenaGridTitulo is then driven with those points, and the tests
 * read the resulting IndexFieldNames and title texts.
 */
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "utilities/zubo_lists.h"
#include "utilities/zubo_utils.h"

namespace {

// Rows of (MES text, VENDEDOR text, VALOR number).
std::unique_ptr<dal::TClientDataSet> Dados(const QList<QVariantList>& linhas) {
    auto ds = std::make_unique<dal::TClientDataSet>();
    ds->FieldDefs().Add("MES", dal::ftString, 6);
    ds->FieldDefs().Add("VENDEDOR", dal::ftString, 20);
    ds->FieldDefs().Add("VALOR", dal::ftFloat);
    ds->CreateDataSet();
    for (const QVariantList& l : linhas) {
        ds->Append();
        // Values go to fields by position; a null QVariant leaves the field null, as the copy test
        // checks.
        for (int i = 0; i < l.size(); ++i) ds->Fields()[i]->SetValue(l[i]);
        ds->Post();
    }
    return ds;
}

TEST(StringListaDados, CarregaQueryKeepsDistinctValuesInOrderOfFirstAppearance) {
    auto ds = Dados({{"202401", "Ana", 1.0}, {"202402", "Bia", 2.0}, {"202401", "Ana", 3.0}, {"202403", QVariant(), 4.0}});
    struct Caso {
        int campo;
        QStringList esperado;
    };
    // Field 0 gives distinct months in order of first appearance; field 1's null shows as an empty
    // item; fields 3 and -1 lie outside the three fields and give an empty list. The preloaded
    // "velho" shows each load replaces the list.
    for (const Caso& c : {Caso{0, {"202401", "202402", "202403"}}, Caso{1, {"Ana", "Bia", ""}}, Caso{3, {}},
                          Caso{-1, {}}}) {
        TStringLista l{"velho"};
        l.CarregaQuery(ds.get(), c.campo);
        EXPECT_EQ(l, c.esperado) << c.campo;
    }
    TStringLista l;
    // Four rows give four items.
    l.CarregaDataSet(ds.get(), 2);
    EXPECT_EQ(l.size(), 4);
    auto vazio = Dados({});
    l.CarregaDataSet(vazio.get(), 0);
    EXPECT_EQ(l, QStringList({""}));  // an empty data set gives one empty item
    // A null data set empties the list.
    l.CarregaQuery(nullptr, 0);
    EXPECT_TRUE(l.isEmpty());
}

TEST(StringListaDados, CarregaQueryGrupoMakesOneLinePerRowPositionAndOneColumnPerGroup) {
    // Months are the groups; each month's sellers become one column.
    auto ds = Dados({{"202401", "Ana", 0.0},
                     {"202401", "", 0.0},
                     {"202401", "Bia", 0.0},
                     {"202402", "Caio", 0.0},
                     {"202402", "Davi", 0.0},
                     {"202402", "Eva", 0.0},
                     {"202402", "Fabi", 0.0}});
    TStringLista l{"velho"};
    // Groups are values of field 0 and items come from field 1, joined by ";". 202401 yields Ana
    // and Bia, its empty seller skipped; 202402 yields four sellers. The first group is shorter,
    // so its slot is empty in the last two lines.
    l.CarregaQueryGrupo(ds.get(), 1, 0, ";");
    EXPECT_EQ(l, QStringList({"Ana;Caio", "Bia;Davi", ";Eva", ";Fabi"}));
    // A group field outside the data set empties the list.
    l.CarregaQueryGrupo(ds.get(), 9, 0, ";");
    EXPECT_TRUE(l.isEmpty());
}

TEST(CopiaDataSetTest, CopiesFieldsAndRowsAndStandsOnTheFirstRow) {
    auto ds = Dados({{"202401", "Ana", 1.5}, {"202402", QVariant(), 2.0}});
    // Moving the source to its last row shows the copy still starts on row 1.
    ds->Last();
    dal::TClientDataSet* copia = nullptr;
    ASSERT_TRUE(CopiaDataSet(copia, ds.get()));
    // The copy has no owner, so the test frees it through this pointer.
    std::unique_ptr<dal::TClientDataSet> dono(copia);
    ASSERT_EQ(copia->FieldCount(), 3);
    EXPECT_EQ(copia->Fields()[1]->FieldName, "VENDEDOR");
    EXPECT_EQ(copia->Fields()[1]->Size, 20);
    EXPECT_EQ(copia->Fields()[2]->DataType, dal::ftFloat);
    EXPECT_EQ(copia->RecordCount(), 2);
    EXPECT_EQ(copia->RecNo(), 1);
    EXPECT_EQ(copia->FieldByName("VALOR")->AsFloat(), 1.5);
    copia->Next();
    EXPECT_TRUE(copia->FieldByName("VENDEDOR")->IsNull());
    EXPECT_EQ(copia->Owner(), nullptr);

    dal::TClientDataSet* falha = nullptr;
    EXPECT_FALSE(CopiaDataSet(falha, nullptr));
    EXPECT_NE(falha, nullptr);  // made before the failure: the caller frees it
    delete falha;
}

// A plain grid over a client data set, shown offscreen so that its title row has a geometry.
struct GradeSimples {
    // The model is declared before the view, so the view is destroyed first and never outlives its
    // model. Showing the grid gives its header a geometry.
    explicit GradeSimples(dal::TClientDataSet* ds) : modelo(ds) {
        grade.setModel(&modelo);
        grade.resize(600, 300);
        grade.show();
    }
    QPoint Titulo(int coluna) const {
        const QHeaderView* h = grade.horizontalHeader();
        // Header position plus the section's offset and half its width, at half the header height:
        // the centre of that column's title in grid coordinates.
        return h->pos() + QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
    }
    void Clica(QPoint p) { OrdenaGridTitulo(&grade, p.x(), p.y()); }
    QString TituloDe(int coluna) const { return modelo.headerData(coluna, Qt::Horizontal).toString(); }
    dal::TDataSetModel modelo;
    QTableView grade;
};

TEST(OrdenaGridTituloTest, TitleClickOrdersByTheColumnAndMovesTheMark) {
    auto ds = Dados({{"202402", "Bia", 1.0}, {"202401", "Ana", 3.0}});
    GradeSimples g(ds.get());
    g.Clica(g.Titulo(2));
    // The click orders by the field and marks its title with "[*]".
    EXPECT_EQ(ds->IndexFieldNames(), "VALOR");
    EXPECT_EQ(g.TituloDe(2), "VALOR[*]");
    g.Clica(g.Titulo(0));
    EXPECT_EQ(ds->IndexFieldNames(), "MES");
    EXPECT_EQ(g.TituloDe(0), "MES[*]");
    EXPECT_EQ(g.TituloDe(2), "VALOR");
    // Ordered by MES, the row appended second now comes first.
    ds->First();
    EXPECT_EQ(ds->FieldByName("MES")->AsString(), "202401");

    // A click on the data rows, off the grid or on a grid without a client data set changes nothing.
    const QHeaderView* h = g.grade.horizontalHeader();
    // A point below the header falls on the data rows.
    g.Clica(g.Titulo(1) + QPoint(0, h->height() + 10));
    g.Clica(QPoint(-5, -5));
    OrdenaGridTitulo(nullptr, 0, 0);
    EXPECT_EQ(ds->IndexFieldNames(), "MES");
    EXPECT_EQ(g.TituloDe(0), "MES[*]");
}

TEST(OrdenaGridTituloTest, OrderFieldsAndCalculatedColumns) {
    struct Caso {
        const char* extra;  // an extra data field of the data set
        QString ordem;      // the order a click on MES gives
    };
    // With a MES_ORD field, a click on MES orders by MES_ORD instead; with _ORDEMLINHA, that field
    // goes before MES.
    for (const Caso& c : {Caso{"MES_ORD", "MES_ORD"}, Caso{"_ORDEMLINHA", "_ORDEMLINHA;MES"}}) {
        dal::TClientDataSet ds;
        ds.FieldDefs().Add("MES", dal::ftString, 6);
        ds.FieldDefs().Add(c.extra, dal::ftInteger);
        // The calculated field is column 2, the one clicked below.
        ds.AddField("CALC", dal::ftFloat, 0, dal::fkCalculated);
        ds.CreateDataSet();
        GradeSimples g(&ds);
        g.Clica(g.Titulo(0));
        EXPECT_EQ(ds.IndexFieldNames(), c.ordem);
        EXPECT_EQ(g.TituloDe(0), "MES[*]");
        // A calculated column takes the mark away and orders nothing.
        g.Clica(g.Titulo(2));
        EXPECT_EQ(ds.IndexFieldNames(), c.ordem);
        EXPECT_EQ(g.TituloDe(0), "MES");
        EXPECT_EQ(g.TituloDe(2), "CALC");
    }
}

} // namespace

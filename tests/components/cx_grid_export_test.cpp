// A grid's spreadsheet export in a folder that another user can write too: a link at the file's name is replaced
// by the workbook, never written through; the export folder swapped for a link while the export runs changes
// nothing outside it; and a second process that swaps the export's temporary file for a link or a file of its own
// as soon as it appears never gets the workbook into its victim file nor its own file published: the export says
// it failed instead. The workbook holds the rows as the view shows them, whatever changed them before; a view with
// nothing to show, and a data set closed while the rows are written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_export.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "platform/rtl/exceptions.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/planilha_lida.h"
#include "tests/support/planted_name.h"
#include "tests/support/test_database.h"

namespace {

const QByteArray kVitima = "export PATH=$HOME/bin:$PATH\n";

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

using testsupport::Arquivos;
using testsupport::Erro;

// A workbook under the name: a regular file (not a link) that is a zip archive.
::testing::AssertionResult Planilha(const QString& arquivo) {
    if (QFileInfo(arquivo).isSymLink()) return ::testing::AssertionFailure() << "a link under the name";
    if (!Le(arquivo).startsWith("PK\x03\x04")) return ::testing::AssertionFailure() << "not a workbook";
    return ::testing::AssertionSuccess();
}

class ExportaPlanilha : public ::testing::Test {
protected:
    void SetUp() override {
        QList<QVariantList> linhas;
        for (int i = 1; i <= 200; ++i)
            linhas.append({i, QStringLiteral("Veículo %1").arg(i)});
        dados = gridtest::Dados(&dono, {{"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 40}}, linhas);
        fonte.SetDataSet(dados);
        view.CreateColumn("colCodigo", "CODIGO", QStringLiteral("Código"));
        view.CreateColumn("colNome", "NOME", "Nome");
        view.SetDataSource(&fonte);
        view.ColumnsChanged();
    }

    QObject dono;
    dal::TClientDataSet* dados = nullptr;
    TDataSource fonte;
    TcxGridDBTableView view{nullptr, QStringLiteral("tvVendas")};
};

using testsupport::LinhasDaPlanilha;

// A master view of parts, in a grid on screen, with a detail level of their moves under each expanded row.
class ExportaMestre : public ::testing::Test {
protected:
    void SetUp() override {
        pecas = gridtest::Dados(&dono, {{"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 20}, {"PRECO", dal::ftFloat}},
                                {{1, "Filtro", 12.5},
                                 {2, "Vela", 8.0},
                                 {3, "Correia", 40.0},
                                 {4, "Pastilha", 95.0},
                                 {5, "Disco", 180.0},
                                 {6, QString::fromUtf8("Lâmpada"), 6.5},
                                 {7, "Palheta", 30.0},
                                 {8, "Bateria", 450.0}});
        movimentos = gridtest::Dados(&dono, {{"CODIGO", dal::ftInteger}, {"QTD", dal::ftInteger}},
                                     {{1, 3}, {3, 1}, {3, 2}, {4, 7}, {8, 1}});
        fontePecas.SetDataSet(pecas);
        fonteMovimentos.SetDataSet(movimentos);
        mestre = new TcxGridDBTableView(nullptr, "tvPecas");
        mestre->CreateColumn("colCodigo", "CODIGO", QString::fromUtf8("Código"));
        mestre->CreateColumn("colNome", "NOME", "Nome");
        mestre->CreateColumn("colPreco", "PRECO", QString::fromUtf8("Preço"));
        mestre->SetDataSource(&fontePecas);
        gridtest::MostraComMovimentos(grade, mestre, fonteMovimentos, "CODIGO", 500, 400);
    }
    QStringList Exporta() {
        const QString planilha = pasta.filePath("pecas.xlsx");
        const QString erro = testsupport::Erro([&] { ExportGridViewToExcel(planilha, mestre); });
        EXPECT_EQ(erro, "<sem erro>");
        return LinhasDaPlanilha(planilha);
    }

    QObject dono;
    dal::TClientDataSet *pecas = nullptr, *movimentos = nullptr;
    TDataSource fontePecas, fonteMovimentos;
    TcxDBGridZubo grade;
    TcxGridDBTableView* mestre = nullptr;
    QTemporaryDir pasta;
};

} // namespace

// A link at the name, to another user's file or to a name not yet made, and a pipe or a device there: the workbook
// takes the name itself, and what the link pointed to stays as it was. A folder at the name is told.
TEST_F(ExportaPlanilha, WhatIsPlantedAtTheNameIsReplacedNeverWrittenThrough) {
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, fora;
        const QString planilha = pasta.filePath("vendas.xlsx");
        const testsupport::PlantedAtName plantado(tipo, planilha, fora.path());
        if (!plantado.Made()) continue;
        const QString erro = Erro([&] { ExportGridViewToExcel(planilha, &view); });
        if (tipo == testsupport::Planted::Folder) {
            EXPECT_EQ(erro, "Não foi possível gerar a planilha [" + planilha + "]: Não foi possível gravar o arquivo " +
                                planilha + ": o nome é de uma pasta");
            EXPECT_TRUE(plantado.Untouched());
        } else {
            EXPECT_EQ(erro, "<sem erro>");
            EXPECT_TRUE(Planilha(planilha));
        }
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{"vendas.xlsx"});
        EXPECT_EQ(Arquivos(fora.path()),
                  tipo == testsupport::Planted::LinkToFile ? QStringList{".profile"} : QStringList());
        if (tipo == testsupport::Planted::LinkToFile) EXPECT_EQ(Le(fora.filePath(".profile")), kVitima);
    }
}

// While the rows are written, the export folder is moved away and a link to another user's folder put under its
// name: the workbook goes where the export began, nothing appears in the other folder.
TEST_F(ExportaPlanilha, AFolderSwappedForALinkDuringTheExportChangesNothingOutsideIt) {
    QTemporaryDir pasta, fora;
    ASSERT_TRUE(QDir(pasta.path()).mkdir("saida"));
    bool armado = false, trocou = false;
    dados->FieldByName("NOME")->OnGetText = [&](dal::TField* campo, QString& texto, bool) {
        texto = campo->AsString();
        if (!armado || trocou) return;
        trocou = QDir(pasta.path()).rename("saida", "movida") && QFile::link(fora.path(), pasta.filePath("saida"));
    };
    armado = true;
    const QString erro = Erro([&] { ExportGridViewToExcel(pasta.filePath("saida/vendas.xlsx"), &view); });
    ASSERT_TRUE(trocou);
    EXPECT_EQ(erro, "<sem erro>");
    EXPECT_EQ(Arquivos(fora.path()), QStringList());
    EXPECT_EQ(Arquivos(pasta.filePath("movida")), QStringList{"vendas.xlsx"});
    EXPECT_TRUE(Planilha(pasta.filePath("movida/vendas.xlsx")));
}

// A second process watches the export folder and swaps each new hidden file there, as soon as it appears, for a
// link to its victim or for a regular file of its own. Over many exports: the victim never changes, the name
// never ends up a link nor the other's file and keeps the workbook it held before a swapped export, what the other
// put under the temporary name stays there, and every swapped export is told as failed (some are swapped, so the
// race was run).
TEST_F(ExportaPlanilha, TwoProcessesSwappingTheTemporaryNeverGetTheirFilePublished) {
    for (const char* modo : {"link", "file"}) {
        SCOPED_TRACE(modo);
        QTemporaryDir pasta, fora;
        const QString vitima = fora.filePath(".profile");
        {
            QFile f(vitima);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kVitima);
        }
        // A workbook of an earlier export under the name, which a swapped export must leave as it is.
        const QString planilha = pasta.filePath("vendas.xlsx");
        ASSERT_EQ(Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
        QProcess outro;
        outro.start(testsupport::binDir() + "/temp_swapper", {pasta.path(), vitima, modo});
        ASSERT_TRUE(outro.waitForStarted());
        ASSERT_TRUE(outro.waitForReadyRead(30000));
        ASSERT_EQ(outro.readLine().trimmed(), "PRONTO");

        // Until a few exports were swapped (each swap leaves the file it took away as "levado-<n>"), however
        // slowly the other process wakes on a loaded machine.
        constexpr int kMaximoRodadas = 500, kTrocasBastam = 5;
        int falhas = 0;
        for (int n = 0; n < kMaximoRodadas && QDir(pasta.path()).entryList({"levado-*"}).size() < kTrocasBastam;
             ++n) {
            const QByteArray antes = Le(planilha);
            const QString erro = Erro([&] { ExportGridViewToExcel(planilha, &view); });
            if (erro != "<sem erro>") {
                ++falhas;
                EXPECT_TRUE(erro.startsWith("Não foi possível gerar a planilha [" + planilha + "]: "))
                    << erro.toStdString();
                EXPECT_EQ(Le(planilha), antes) << "round " << n;
            }
            EXPECT_EQ(Le(vitima), kVitima) << "round " << n;
            EXPECT_TRUE(Planilha(planilha)) << "round " << n;
        }
        outro.closeWriteChannel();
        ASSERT_TRUE(outro.waitForFinished(30000));
        const QStringList trocados = QString::fromUtf8(outro.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_GT(trocados.size(), 0);
        EXPECT_EQ(falhas, trocados.size());
        for (const QString& linha : trocados) {
            const QString nome = pasta.filePath(linha.section(' ', 1));
            EXPECT_EQ(QFileInfo(nome).isSymLink(), modo == std::string("link")) << linha.toStdString();
            EXPECT_EQ(Le(nome), modo == std::string("link") ? kVitima : QByteArray("arquivo do outro\n"));
        }
        EXPECT_EQ(Arquivos(fora.path()), QStringList{".profile"});
    }
}

// The rows change under the view in every way (detail rows come and go between them, they are sorted, filtered,
// one is inserted and one deleted, the cursor moves): the view still finds each shown row, and the workbook holds
// exactly the rows it shows, in its order.
TEST_F(ExportaMestre, TheWorkbookHoldsTheRowsAsShownAfterEveryChangeOfRows) {
    const QString titulos = QString::fromUtf8("Código|Nome|Preço");
    mestre->SetExpanded(0, true);  // Filtro
    mestre->SetExpanded(2, true);  // Correia
    EXPECT_EQ(Exporta(), QStringList({titulos, "1|Filtro|12.5", "2|Vela|8", "3|Correia|40", "4|Pastilha|95",
                                      "5|Disco|180", QString::fromUtf8("6|Lâmpada|6.5"), "7|Palheta|30",
                                      "8|Bateria|450"}));

    mestre->ColumnByName("colNome")->SortOrder = soDescending;
    mestre->ColumnByName("colNome")->SortIndex = 0;
    mestre->ColumnsChanged();
    mestre->SetFilterText("PRECO < 200");
    // Vela, Pastilha, Palheta, Lâmpada, Filtro (expanded), Disco, Correia (expanded)
    ASSERT_EQ(mestre->RowCount(), 7);
    EXPECT_TRUE(mestre->Expanded(4));
    mestre->SetExpanded(1, true);   // Pastilha
    mestre->SetExpanded(4, false);  // Filtro
    EXPECT_EQ(mestre->DetailView(1)->DisplayText(0, "colQtd"), "7");
    EXPECT_EQ(mestre->DetailView(6)->RowCount(), 2);

    pecas->Append();
    pecas->FieldByName("CODIGO")->SetAsInteger(9);
    pecas->FieldByName("NOME")->SetAsString("Amortecedor");
    pecas->FieldByName("PRECO")->SetAsFloat(150);
    pecas->Post();
    ASSERT_TRUE(pecas->Locate("CODIGO", 2));
    pecas->Delete();
    ASSERT_TRUE(pecas->Locate("CODIGO", 6));
    EXPECT_EQ(mestre->FocusedRow(), 2);
    EXPECT_EQ(mestre->DisplayText(mestre->FocusedRow(), "colNome"), QString::fromUtf8("Lâmpada"));
    EXPECT_EQ(mestre->DisplayText(6, "colNome"), "Amortecedor");
    EXPECT_EQ(mestre->Value(5, "colPreco").toDouble(), 40.0);

    const QStringList mostradas = {titulos,         "4|Pastilha|95", "7|Palheta|30",    QString::fromUtf8("6|Lâmpada|6.5"),
                                   "1|Filtro|12.5", "5|Disco|180",   "3|Correia|40",    "9|Amortecedor|150"};
    EXPECT_EQ(Exporta(), mostradas);
    mestre->FullExpand();
    mestre->SetExpanded(0, false);
    EXPECT_EQ(Exporta(), mostradas);
}

// A view with nothing to show gives a sheet of its titles (or an empty one without visible columns), a closed data
// set too; a data set closed while the rows are written is told, and no file is left.
TEST_F(ExportaPlanilha, NothingToShowAndADataSetClosedDuringTheExport) {
    QTemporaryDir pasta;
    const QString planilha = pasta.filePath("vendas.xlsx");
    const QString titulos = QString::fromUtf8("Código|Nome");
    view.SetFilterText("CODIGO < 0");
    ASSERT_EQ(testsupport::Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
    EXPECT_EQ(LinhasDaPlanilha(planilha), QStringList{titulos});
    view.SetFilterText("");
    for (TcxGridDBColumn* c : view.Columns()) c->Visible = false;
    view.ColumnsChanged();
    ASSERT_EQ(testsupport::Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
    EXPECT_EQ(LinhasDaPlanilha(planilha), QStringList());
    for (TcxGridDBColumn* c : view.Columns()) c->Visible = true;
    view.ColumnsChanged();

    QFile::remove(planilha);
    dados->FieldByName("NOME")->OnGetText = [&](dal::TField* campo, QString& texto, bool) {
        texto = campo->AsString();
        if (texto == QString::fromUtf8("Veículo 50")) dados->Close();
    };
    EXPECT_EQ(testsupport::Erro([&] { ExportGridViewToExcel(planilha, &view); }),
              "Não foi possível gerar a planilha [" + planilha + "]: os dados da grade mudaram durante a exportação");
    EXPECT_EQ(Arquivos(pasta.path()), QStringList());
    ASSERT_FALSE(dados->Active());
    ASSERT_EQ(testsupport::Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
    EXPECT_EQ(LinhasDaPlanilha(planilha), QStringList{titulos});
}

// A name that leaves nothing to call the file (empty or blank, a folder, an extension alone, dots alone) is refused
// with the reason, and nothing appears in the working folder nor in the target's; the view's own export, which takes the
// name as it stands, refuses a blank one too. A good name gets its extension replaced.
TEST_F(ExportaMestre, ANameWithoutAFileNameIsRefusedAndWritesNothing) {
    struct VoltaPasta {
        QString antes = QDir::currentPath();
        ~VoltaPasta() { QDir::setCurrent(antes); }
    } volta;
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    ASSERT_TRUE(QDir(pasta.path()).mkdir("alvo"));
    const QString branco = QString::fromUtf8("o nome do arquivo está em branco");
    const QString semNome = QString::fromUtf8("falta o nome do arquivo antes da extensão");
    const struct {
        const char* nome;
        QString motivo;
    } casos[] = {{"", branco},          {"   ", branco},        {"alvo/", branco},     {"alvo/   ", branco},
                 {".xls", semNome},     {"   .xlsx", semNome}, {"alvo/.xls", semNome}, {"alvo/.", semNome},
                 {".", semNome},        {"..", semNome},       {"...", semNome},       {"alvo/..", semNome},
                 {"x.xlsx/..", semNome}, {"alvo/ . .", semNome}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString esperado = QString::fromUtf8("Não foi possível gerar a planilha [") + c.nome + "]: " + c.motivo;
        EXPECT_EQ(Erro([&] { ExportGridToExcel(c.nome, &grade); }).toStdString(), esperado.toStdString());
        if (c.motivo == branco)
            EXPECT_EQ(Erro([&] { ExportGridViewToExcel(c.nome, mestre); }).toStdString(), esperado.toStdString());
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{"alvo"});
        EXPECT_EQ(Arquivos(pasta.filePath("alvo")), QStringList());
    }
    // The view's own export: more than two dots are no folder but no file's name either.
    EXPECT_EQ(Erro([&] { ExportGridViewToExcel("alvo/...", mestre); }).toStdString(),
              ("Não foi possível gerar a planilha [alvo/...]: " + semNome).toStdString());
    EXPECT_EQ(Arquivos(pasta.filePath("alvo")), QStringList());
    EXPECT_EQ(ExportGridToExcel("alvo/vendas.xls", &grade), "alvo/vendas.xlsx");
    EXPECT_EQ(ExportGridToExcel("alvo/a..b", &grade), "alvo/a..xlsx");
    EXPECT_EQ(ExportGridToExcel("alvo/c..d.xlsx", &grade), "alvo/c..d.xlsx");
    EXPECT_EQ(Arquivos(pasta.filePath("alvo")), (QStringList{"a..xlsx", "c..d.xlsx", "vendas.xlsx"}));
}

// A text that ends in half a surrogate pair keeps its fault to its own cell: the next cell, in its row or in the
// next, holds exactly its own text.
TEST(ExportaTexto, AHalfSurrogatePairAtATextsEndStaysInItsCell) {
    QObject dono;
    TDataSource fonte;
    const QString meio(QChar(0xD83D));
    fonte.SetDataSet(gridtest::Dados(&dono, {{"A", dal::ftString, 20}, {"B", dal::ftString, 20}},
                                     {{"Nota " + meio, "Seguinte " + meio}, {"Outra", "Fim"}}));
    TcxGridDBTableView view(nullptr, QStringLiteral("tvTexto"));
    view.CreateColumn("colA", "A");
    view.CreateColumn("colB", "B");
    view.SetDataSource(&fonte);
    view.ColumnsChanged();
    QTemporaryDir pasta;
    const QString planilha = pasta.filePath("texto.xlsx");
    ASSERT_EQ(Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
    EXPECT_EQ(LinhasDaPlanilha(planilha).join('\n').toStdString(),
              QString::fromUtf8("A|B\nNota \uFFFD|Seguinte \uFFFD\nOutra|Fim").toStdString());
}

// The characters XML 1.0 forbids (U+FFFE, U+FFFF) and NUL, in a cell's text or a column's caption, each become a
// replacement character: the workbook opens, and every text is kept whole around them.
TEST(ExportaTexto, ACharacterXmlForbidsBecomesAReplacementCharacterAndTheWorkbookOpens) {
    const QString ffff(QChar(0xFFFF)), fffe(QChar(0xFFFE)), nul(QChar(0));
    const QString r(QChar::ReplacementCharacter);
    const struct {
        QString texto, lido;
    } casos[] = {
        {"fim" + ffff, "fim" + r},
        {fffe + "meio" + ffff + "fim", r + "meio" + r + "fim"},
        {"nul[" + nul + "]fim", "nul[" + r + "]fim"},
        {nul + nul + "a" + ffff + fffe, r + r + "a" + r + r},
        {QString::fromUtf8("Peça comum"), QString::fromUtf8("Peça comum")},
    };
    QList<QVariantList> linhas;
    QStringList esperadas{"Pre" + r + QString::fromUtf8("ço|Descrição") + r + "x"};
    for (const auto& c : casos) {
        linhas.append({c.texto, c.texto});
        esperadas.append(c.lido + "|" + c.lido);
    }
    QObject dono;
    TDataSource fonte;
    fonte.SetDataSet(gridtest::Dados(&dono, {{"A", dal::ftString, 40}, {"B", dal::ftMemo}}, linhas));
    TcxGridDBTableView view(nullptr, QStringLiteral("tvProibidos"));
    view.CreateColumn("colA", "A", "Pre" + ffff + QString::fromUtf8("ço"));
    view.CreateColumn("colB", "B", QString::fromUtf8("Descrição") + nul + "x");
    view.SetDataSource(&fonte);
    view.ColumnsChanged();
    QTemporaryDir pasta;
    const QString planilha = pasta.filePath("proibidos.xlsx");
    ASSERT_EQ(Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
    EXPECT_EQ(LinhasDaPlanilha(planilha).join('\n').toStdString(), esperadas.join('\n').toStdString());
}

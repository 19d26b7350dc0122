// A grid to a spreadsheet (read back with openpyxl: numbers, dates and texts as such; opened only with function 269) and the standard page of
// a printed grid or chart (printed to PDF, read with pdftotext).
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/dx_grid_report_link.h"
#include "platform/os/default_application.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/planted_name.h"
#include "tests/data/functions/fixture.h"

using gridtest::Dados;

namespace {

// Fixture with a five-column sales view: code sorted ascending, OCULTA hidden, and rows inserted
// as 3, 1, 2, so sorted output differs from insert order.
class Impressao : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // Opening a file only records its path in abertos and returns true, so tests can check
        // what would have been opened; TearDown sets an empty opener back.
        os::SetOpener([this](const QString& p) {
            abertos << p;
            return true;
        });
        // Row 2 has a null name and a null date. Row 1's date is at midnight and row 3's carries a
        // time, so both date formats appear.
        dados =
            Dados(&dono,
                  {{"CODIGO", dal::ftInteger},
                   {"NOME", dal::ftString, 20},
                   {"VALOR", dal::ftFloat},
                   {"OCULTA", dal::ftString, 5},
                   {"DATA", dal::ftDateTime}},
                  {{3, QString::fromUtf8("Ônibus"), 1234.5, "x", QDateTime(QDate(2024, 3, 5), QTime(14, 2, 33))},
                   {1, "Carro", 10.0, "y", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
                   {2, QString(), 0.25, "z", QVariant()}});
        // The spreadsheet uses this as the cells' number format, and the print shows 1234.5 as
        // 1.234,50.
        dados->FieldByName("VALOR")->DisplayFormat = QStringLiteral("#,##0.00");
        fonte.SetDataSet(dados);
        view = new TcxGridDBTableView(nullptr, QStringLiteral("tvVendas"));
        view->CreateColumn("colCodigo", "CODIGO", QString::fromUtf8("Código"));
        view->CreateColumn("colNome", "NOME", "Nome");
        view->CreateColumn("colValor", "VALOR", "Valor");
        view->CreateColumn("colOculta", "OCULTA", "Oculta")->Visible = false;
        view->CreateColumn("colData", "DATA", "Data");
        view->Columns()[0]->SortOrder = soAscending;
        view->Columns()[0]->SortIndex = 0;
        view->SetDataSource(&fonte);
        view->ColumnsChanged();
        // The table level is named Tabela; the print test later adds a Gráfico level as index 1.
        grade.AddLevel(view, QStringLiteral("Tabela"));
        grade.RestauraConfig = false;
        grade.resize(600, 400);
    }
    void TearDown() override {
        os::SetOpener({});
        FuncoesFixture::TearDown();
    }
    // Starts a program, waits at most 30000 ms and returns its standard output read as UTF-8. A
    // program that cannot start or is still running yields whatever was read, possibly nothing.
    static QString Roda(const QString& programa, const QStringList& argumentos) {
        QProcess p;
        p.start(programa, argumentos);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QObject dono;
    dal::TClientDataSet* dados = nullptr;
    TDataSource fonte;
    TcxDBGridZubo grade;
    TcxGridDBTableView* view = nullptr;
    // Paths handed to the opener, in call order.
    QStringList abertos;
};

} // namespace

// Exports the grid under a .xls name and checks the written cells, formats and widths. Opening
// follows the open flag only for a user holding function 269.
TEST_F(Impressao, GridToSpreadsheet) {
    Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"});
    TdmFuncoesGerais& f = Funcoes();
    const QString arquivo = pasta.path() + QStringLiteral("/vendas.xls");
    f.ExportaGridExcel(arquivo, &grade, true); // the user does not hold 269
    // The .xls extension given is written as .xlsx.
    const QString planilha = pasta.path() + QStringLiteral("/vendas.xlsx");
    ASSERT_TRUE(QFile::exists(planilha));
    // Opening was asked for, but user 7 lacks 269, so nothing is opened.
    EXPECT_TRUE(abertos.isEmpty());

    // The interpreter of the Debian package python3-openpyxl (a python3 earlier in PATH may lack it).
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // Each cell as its kind, its value and, for numbers and dates, its cell format.
    const QString lido = Roda(python, {QStringLiteral("-c"),
                                       QStringLiteral("import openpyxl,sys,datetime\n"
                                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                      "def cell(c):\n"
                                                      "    v = c.value\n"
                                                      "    if v is None: return ''\n"
                                                      "    if isinstance(v, str): return 'str:' + v\n"
                                                      "    if isinstance(v, datetime.datetime):\n"
                                                      "        return 'date:' + v.isoformat(' ') + ':' + c.number_format\n"
                                                      "    return 'num:' + repr(v) + ':' + c.number_format\n"
                                                      "for r in ws.iter_rows():\n"
                                                      "    print('|'.join(cell(c) for c in r))\n"
                                                      "print('widths', ' '.join(str(round(ws.column_dimensions[k].width)) for k in 'ABCD'))\n"),
                                       planilha});
    // Numbers are numbers with the column's display format, dates are dates, texts are texts.
    EXPECT_EQ(lido.trimmed().split('\n'),
              QStringList({QString::fromUtf8("str:Código|str:Nome|str:Valor|str:Data"),
                           "num:1:General|str:Carro|num:10:#,##0.00|date:2024-01-31 00:00:00:dd/mm/yyyy",
                           "num:2:General||num:0.25:#,##0.00|",
                           QString::fromUtf8("num:3:General|str:Ônibus|num:1234.5:#,##0.00|"
                                             "date:2024-03-05 14:02:33:dd/mm/yyyy hh:mm:ss"),
                           "widths 9 9 11 22"}));
    // A date column's own display format, minutes and literals included, is its cells' format.
    dados->FieldByName("DATA")->DisplayFormat = QString::fromUtf8("dd/mm/yy 'às' hh:nn");
    // The second export, without the open flag, rewrites the same file with the new date format.
    f.ExportaGridExcel(arquivo, &grade, false);
    // D4 is the date of the third data row, code 3 at 14:02:33, below the header row.
    const QString formatoData = Roda(python, {QStringLiteral("-c"),
                                              QStringLiteral("import openpyxl,sys\n"
                                                             "print(openpyxl.load_workbook(sys.argv[1]).active['D4'].number_format)\n"),
                                              planilha});
    // nn, the minutes in this format, becomes mm, and the quoted literal 'às' becomes a
    // double-quoted one.
    EXPECT_EQ(formatoData.trimmed(), QString::fromUtf8("dd/mm/yy \"às\" hh:mm"));

    // Grants user 7 function 269.
    Executa({"insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (269, 'Planilhas')",
             "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 269)"});
    geral->DescartaPermissoes(); // the rights are read again
    // Allowed now, but the open flag is false, so still nothing is opened.
    f.ExportaGridExcel(arquivo, &grade, false);
    EXPECT_TRUE(abertos.isEmpty());
    f.ExportaGridExcel(arquivo, &grade, true);
    // With both the right and the flag, the path opened is the .xlsx one, not the .xls name given.
    EXPECT_EQ(abertos, QStringList({planilha}));
}

// A name that leaves nothing to call the file is refused with the reason: nothing is written, in the working folder
// or the target's, and nothing is opened.
TEST_F(Impressao, ASpreadsheetWithoutAFileNameIsRefused) {
    // User 7 holds 269, so only the name check can stop these exports.
    Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')",
             "insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (269, 'Planilhas')",
             "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 269)"});
    QTemporaryDir trabalho;
    // Restores the working folder at scope end, also when the ASSERT below returns early.
    struct VoltaPasta {
        QString antes = QDir::currentPath();
        ~VoltaPasta() { QDir::setCurrent(antes); }
    } volta;
    // The working folder is fresh and empty, so any file a refused export wrote would show in the
    // listing.
    ASSERT_TRUE(QDir::setCurrent(trabalho.path()));
    const QString branco = QString::fromUtf8("o nome do arquivo está em branco");
    const QString semNome = QString::fromUtf8("falta o nome do arquivo antes da extensão");
    // Empty, blank and a folder with a trailing slash give no name at all; .xls and /.xlsx give an
    // extension with nothing before it.
    const QList<QPair<QString, QString>> casos = {{"", branco},
                                                  {"  ", branco},
                                                  {trabalho.path() + "/", branco},
                                                  {".xls", semNome},
                                                  {trabalho.path() + "/.xlsx", semNome}};
    for (const auto& [nome, motivo] : casos) {
        SCOPED_TRACE(nome.toStdString());
        // The message puts the name given in brackets, followed by the reason.
        EXPECT_EQ(testsupport::Erro([&] { Funcoes().ExportaGridExcel(nome, &grade, true); }),
                  QString::fromUtf8("Não foi possível gerar a planilha [") + nome + "]: " + motivo);
        EXPECT_EQ(testsupport::Arquivos(trabalho.path()), QStringList());
    }
    // None of the refused exports opened anything.
    EXPECT_TRUE(abertos.isEmpty());
}

// PadraoRelatorio fills the link's page header from title, user, company, dealer and up to five
// filter lines. The filters given set the number of header lines and the top margin.
TEST_F(Impressao, StandardPageAndPreview) {
    TdxGridReportLink link(&dono, &grade);
    TdmFuncoesGerais::PadraoRelatorio(&link, QStringLiteral("Vendas do mês"), QStringLiteral("ANA"),
                                      QStringLiteral("1 - Matriz"), QStringLiteral("2 - Filial"),
                                      QStringLiteral("Período: 03/2024"), QString(), QStringLiteral("Todas"), QString(),
                                      QString());
    // With the fourth and fifth filters empty, the top margin is 25000, with five left lines and
    // three centre lines, the title last.
    EXPECT_EQ(link.PrinterPage.Margins.Top, 25000);
    EXPECT_TRUE(link.ReportTitleText.isEmpty());
    EXPECT_EQ(link.PrinterPage.PageHeader.LeftTitle.size(), 5);
    EXPECT_EQ(link.PrinterPage.PageHeader.CenterTitle,
              QStringList({QString(), QString(), QString::fromUtf8("Vendas do mês")}));
    const QString pdf = pasta.path() + QStringLiteral("/vendas.pdf");
    link.PrintToPdf(pdf);
    // -layout keeps the page's columns side by side on one text line, which the same-line check
    // below relies on.
    const QString texto = Roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const QString& esperado :
         {QStringLiteral("Empresa: 1 - Matriz"), QStringLiteral("Revenda: 2 - Filial"),
          QString::fromUtf8("Período: 03/2024"), QStringLiteral("Todas"), QString::fromUtf8("Página: 1"),
          QStringLiteral("Data: ") + rtl::DateToStr(rtl::Now()), QStringLiteral("ANA"), QStringLiteral("Carro"),
          QString::fromUtf8("1.234,50")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    // The hidden column is not printed.
    EXPECT_FALSE(texto.contains(QStringLiteral("Oculta")));
    // The title stands on the line of the third line from the bottom of the left block.
    for (const QString& linha : texto.split('\n'))
        if (linha.contains(QString::fromUtf8("Vendas do mês")))
            EXPECT_TRUE(linha.contains(QString::fromUtf8("Período")));

    // Margins and lines for the fourth and fifth filters.
    const struct {
        const char *f4, *f5;
        int margem, linhas;
    } casos[] = {{"", "", 25000, 5}, {"quatro", "", 28000, 6}, {"", "cinco", 31000, 6}, {"quatro", "cinco", 31000, 7}};
    for (const auto& c : casos) {
        // The same link is reused, and each call sets margin and header afresh, as the per-case
        // checks show.
        TdmFuncoesGerais::PadraoRelatorio(&link, "T", "U", "E", "R", "", "", "", c.f4, c.f5);
        EXPECT_EQ(link.PrinterPage.Margins.Top, c.margem) << c.f4 << c.f5;
        EXPECT_EQ(link.PrinterPage.PageHeader.LeftTitle.size(), c.linhas);
        EXPECT_EQ(link.PrinterPage.PageHeader.CenterTitle.size(), c.linhas - 2);
    }

    // The preview of a chart level prints at its size, then the link is left fit to page.
    auto* grafico = new TcxGridDBChartView(nullptr, QStringLiteral("chvVendas"));
    grafico->CreateDataGroup("dgNome", "NOME");
    grafico->CreateSeries("serValor_VLR", "VALOR");
    grafico->SetDataSource(&fonte);
    TcxGridLevel* nivelGrafico = grade.AddLevel(grafico, QString::fromUtf8("Gráfico"));
    // Level 1 is the chart and 0 the table; the chart level is passed to ImprimeGridGrafico either
    // way.
    for (int nivel : {1, 0}) {
        grade.SetActiveLevel(nivel);
        // Reset before each run so the final check is not left over from the previous one.
        link.PrinterPage.ScaleMode = smFit;
        TdxScaleMode naPrevia = smFit;
        bool previa = false;
        // Runs while the modal is open: confirms it is a print preview and notes the scale mode in
        // force at that moment.
        AoAbrirModal([&](QWidget* janela) {
            previa = qobject_cast<QPrintPreviewDialog*>(janela) != nullptr;
            naPrevia = link.PrinterPage.ScaleMode;
        });
        TdmFuncoesGerais::ImprimeGridGrafico(&link, nivelGrafico, "T", "U", "E", "R", "", "", "", "", "");
        EXPECT_TRUE(previa);
        // With the chart active the preview is adjusted to its size; with the table active it is
        // fit to page.
        EXPECT_EQ(naPrevia, nivel == 1 ? smAdjust : smFit);
        EXPECT_EQ(link.PrinterPage.ScaleMode, smFit);
    }
}

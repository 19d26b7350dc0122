// The data grid's text export and the two export file boxes.

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "components/busca_dir_exp.h"
#include "platform/data/client_dataset.h"
#include "tests/components/db_grid_fixture.h"

using namespace gridtest;

namespace {

// An unopenable file reads as an empty byte array, so the output and the golden file are compared
// by their bytes alone.
QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The members are destroyed in reverse order, so `owner` goes last: the data sets it owns outlive
// the grid and the data source in `tela` that point to them.
class GradeExportaTest : public ::testing::Test {
protected:
    // A selection grid with accents, ";" inside a title and in values, nulls and a character windows-1252 lacks.
    dal::TClientDataSet* Grade() {
        // The second row has a null price and the third is null except for its price, so the
        // golden file also fixes how nulls are written.
        auto* ds = Dados(&owner,
                         {{"SEL", dal::ftBoolean}, {"CODIGO", dal::ftInteger}, {"DESCRICAO", dal::ftString, 40},
                          {"PRECO", dal::ftFloat}},
                         {{true, 1, "Pneu; aro 15", 10.5},
                          {false, 2, "Óleo câmbio – 1L €", QVariant()},
                          {QVariant(), QVariant(), QVariant(), 0.25},
                          {true, 4, "Ímã 中", 1234.0}});
        tela.fonte.SetDataSet(ds);
        tela.grid->GridSelecao = true;
        tela.grid->ImageListSelecao = TDBGridZubo::ImagensSelecaoPadrao(&owner);
        // Columns follow the field order, so 2 is DESCRICAO and 3 is PRECO; the ';' in this title
        // puts the separator inside a header.
        tela.grid->SetColumnTitle(2, "Descrição; peça");
        tela.grid->SetColumnTitle(3, "Preço");
        tela.Mostra();
        // The cursor is moved off the first record so that the test can check afterwards that the
        // export left it on record 2.
        ds->SetRecNo(2);
        return ds;
    }
    // Exports through the box: the name typed (or the box cancelled) when it opens; what the box showed.
    struct Caixa {
        bool aberta = false;
        QString titulo, grupo;
        bool forcarCsv = false;
        int idioma = 0;
    };
    // Shift+E on the grid opens the box modally; the `AoAbrir` watcher polls every 5 ms, records
    // the box and presses a button. `keyClick` returns only after that modal loop ends, so `caixa`
    // is filled by then. When no box opens, as with an empty data set, `caixa` keeps its defaults
    // and `aberta` stays false.
    Caixa Exporta(const std::optional<QString>& nome) {
        Caixa caixa;
        AoAbrir<TBuscaDirExp> ao([&caixa, nome](TBuscaDirExp* b) {
            // The box is read before a button is pressed, because the click ends its exec.
            caixa = {true, b->windowTitle(), b->gpbArquivo->title(), b->bPbForcarCSV, b->iPbIdioma};
            if (!nome) {
                b->btnCancelar->click();
                return;
            }
            b->edtArquivo->setText(*nome);
            b->btnOK->click();
        });
        tela.grid->setFocus();
        QTest::keyClick(tela.grid, Qt::Key_E, Qt::ShiftModifier);
        return caixa;
    }

    QObject owner;
    GradeNaTela tela;
    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
};

// The grid sets up the box before showing it. A bare box has `bPbForcarCSV` false and a title
// ending in a space, but here CSV is forced, the language is 1 and the title has no trailing
// space.
TEST_F(GradeExportaTest, ExportWritesTheGoldenFileAndRestoresTheGrid) {
    dal::TClientDataSet* ds = Grade();
    const QString arquivo = pasta.filePath("itens.csv");
    const Caixa c = Exporta(arquivo);
    EXPECT_TRUE(c.aberta);
    EXPECT_EQ(c.titulo, "Seleciona Diretório de exportação");
    EXPECT_EQ(c.grupo, "Diretório/Nome do Arquivo ");
    EXPECT_TRUE(c.forcarCsv);
    EXPECT_EQ(c.idioma, 1);
    EXPECT_EQ(Le(arquivo), Le(QString(TEST_SOURCE_DIR) + "/golden/db_grid_export.csv"));
    EXPECT_EQ(dialogs->texts(), QStringList({"Arquivo Texto [" + arquivo + "] gerado."}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Information);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_TRUE(tela.grid->isVisible());

    // Exported again over the same file: replaced whole.
    ds->Last();
    ds->Delete();
    EXPECT_TRUE(tela.grid->ExportToFile(arquivo));
    EXPECT_EQ(Le(arquivo).count("\r\n"), 4);
}

TEST_F(GradeExportaTest, NothingToExportEmptyNameCancelAndUnwritableFolder) {
    // An empty data set: no box, nothing shown.
    dal::TClientDataSet* vazio = Dados(&owner, {{"CODIGO", dal::ftInteger}}, {});
    tela.fonte.SetDataSet(vazio);
    tela.Mostra();
    EXPECT_FALSE(Exporta(pasta.filePath("nada.csv")).aberta);
    // Pending events are processed so that any message the export queued would be recorded before
    // the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->shown().empty());

    Grade();
    EXPECT_TRUE(Exporta(std::nullopt).aberta); // cancelled: silent
    EXPECT_TRUE(dialogs->shown().empty());
    // A name of only spaces counts as missing and gives the required-field warning.
    Exporta("  ");
    EXPECT_EQ(dialogs->texts(), QStringList({"Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]"}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);

    // The record is cleared so that `texts()` holds only the message from the next export.
    dialogs->clear();
    const QString semPasta = pasta.filePath("nao/existe/itens.csv");
    Exporta(semPasta);
    EXPECT_EQ(dialogs->texts(), QStringList({"Não foi possível gerar o arquivo de exportação!"}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_FALSE(QFile::exists(semPasta));
    EXPECT_TRUE(tela.grid->isVisible());
    // The temporary folder stays completely empty, so the failed export left no partial file or
    // folder behind.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(GradeExportaTest, SpanishTexts) {
    Grade();
    tela.grid->Idioma = 2;
    // An empty name gives the Spanish required-field warning; the three exports that follow add
    // their messages in order.
    const Caixa c = Exporta("");
    EXPECT_EQ(c.titulo, "Seleccionar el Directorio de exportación");
    EXPECT_EQ(c.grupo, "Directorio/Nombre del Archivo ");
    EXPECT_EQ(c.idioma, 2);
    const QString arquivo = pasta.filePath("itens.csv");
    Exporta(arquivo);
    Exporta(pasta.filePath("no/existe.csv"));
    EXPECT_EQ(dialogs->texts(), QStringList({"Campo necesario no informado: [Directorio/Nombre del archivo de exportación]",
                                             "Archivo Texto [" + arquivo + "] generado.",
                                             "¡No fue posible generar el archivo de exportación!"}));
}

// --- the two export boxes -------------------------------------------------------------------------------------

class CaixaExportacaoTest : public ::testing::Test {
protected:
    // Opens the box's save dialog, types the file name in it and confirms; the dialog is closed if it stays open.
    void Escolhe(TExportFileBox& caixa, const QString& arquivo) {
        // The typed name goes into the dialog's "fileNameEdit" line edit. If accepting leaves the
        // dialog open, as when a name is refused, it is rejected, so the `btnExplora` click can
        // return.
        AoAbrir<TSaveTextDialog> ao([arquivo](TSaveTextDialog* d) {
            d->findChild<QLineEdit*>("fileNameEdit")->setText(arquivo); // typed in
            d->accept();
            if (d->isVisible()) d->reject();
        });
        caixa.btnExplora->click();
    }
    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
};

TEST_F(CaixaExportacaoTest, BothBoxesShareTheirShapeAndReturnTheirResults) {
    TBuscaDirExp grade;
    TfrmBuscaDiretorioExportacao relatorio;
    EXPECT_FALSE(grade.bPbForcarCSV);
    EXPECT_EQ(grade.iPbIdioma, 1);
    // Both box types are checked through their shared base `TExportFileBox`.
    for (TExportFileBox* b : {static_cast<TExportFileBox*>(&grade), static_cast<TExportFileBox*>(&relatorio)}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->windowTitle(), "Seleciona Diretório de exportação ");
        EXPECT_EQ(b->findChild<QGroupBox*>("gpbArquivo")->title(), "Diretório/Nome do Arquivo ");
        EXPECT_EQ(b->findChild<QLineEdit*>("edtArquivo")->toolTip(), "Arquivo texto");
        EXPECT_EQ(b->btnCancelar->text(), "Cancelar");
        EXPECT_EQ(b->sdArqTexto->windowTitle(), "Save");
        EXPECT_TRUE(b->sdArqTexto->isSizeGripEnabled());

        {
            AoAbrir<TExportFileBox> ao([](TExportFileBox* x) { x->btnOK->click(); });
            EXPECT_EQ(b->exec(), ui::mrOk);
        }
        // OK with an empty name still ends the box with `mrOk`.
        EXPECT_EQ(b->edtArquivo->text(), ""); // the box checks nothing
        AoAbrir<TExportFileBox> ao([](TExportFileBox* x) { x->btnCancelar->click(); });
        EXPECT_EQ(b->exec(), ui::mrCancel);
    }
}

TEST_F(CaixaExportacaoTest, BrowsingSetsTheFiltersAndAsksBeforeOverwriting) {
    struct Caso {
        bool relatorio, forcarCsv;
        QString filtro, extensao;
        QStringList filtrosQt;
        QString sufixo;
    };
    // Each filter is a pipe-separated list of description/pattern pairs, which the dialog turns
    // into Qt name filters "description (pattern)". Only a forced-CSV grid box gets the "csv"
    // suffix, so "novo" comes back as "novo.csv". The report box ignores `forcarCsv`.
    const QList<Caso> casos = {
        {false, true, "*.csv|*.csv|*.*|*.*", "*.csv", {"*.csv (*.csv)", "*.* (*.*)"}, "csv"},
        {false, false, "*.*", "*.*", {"*.* (*.*)"}, ""},
        {true, false, "*.*", "*.*", {"*.* (*.*)"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro.toStdString());
        TBuscaDirExp grade;
        TfrmBuscaDiretorioExportacao relatorio;
        grade.bPbForcarCSV = c.forcarCsv;
        TExportFileBox& b = c.relatorio ? static_cast<TExportFileBox&>(relatorio) : grade;
        Escolhe(b, pasta.filePath("novo"));
        EXPECT_EQ(b.sdArqTexto->Filter(), c.filtro);
        EXPECT_EQ(b.sdArqTexto->DefaultExt(), c.extensao);
        EXPECT_EQ(b.sdArqTexto->nameFilters(), c.filtrosQt);
        EXPECT_EQ(b.sdArqTexto->defaultSuffix(), c.sufixo);
        EXPECT_EQ(b.edtArquivo->text(), pasta.filePath(c.sufixo.isEmpty() ? "novo" : "novo.csv"));
    }
    EXPECT_TRUE(dialogs->shown().empty());

    // An existing file: asked first; No keeps the name that was there, Yes takes the file.
    const QString existente = pasta.filePath("velho.txt");
    QFile(existente).open(QIODevice::WriteOnly);
    TfrmBuscaDiretorioExportacao b;
    b.edtArquivo->setText("antes");
    // Each queued answer is used by the next overwrite confirmation: No leaves "antes" in the
    // edit, and Yes takes the existing path.
    dialogs->queueAnswer(ui::mrNo);
    Escolhe(b, existente);
    EXPECT_EQ(b.edtArquivo->text(), "antes");
    dialogs->queueAnswer(ui::mrYes);
    Escolhe(b, existente);
    EXPECT_EQ(b.edtArquivo->text(), existente);
    // Both choices asked first, so two confirmations are recorded, and the second one names the
    // file.
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[1].type, ui::MsgType::Confirmation);
    EXPECT_TRUE(dialogs->shown()[1].text.contains(existente));

    // A folder that does not exist is refused. (The box opens its dialog on the name it holds; an existing
    // file there would be selected again when the folder's listing arrives, racing the typed name.)
    dialogs->clear();
    b.edtArquivo->setText("antes");
    // The missing folder is refused with a warning, and the edit keeps "antes".
    Escolhe(b, pasta.filePath("falta/novo.txt"));
    EXPECT_EQ(b.edtArquivo->text(), "antes");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
}

} // namespace

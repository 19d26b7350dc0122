// TDBGridZubo: the ";"-separated text export and the selection column's mark-all and unmark-all.

#include <QGroupBox>
#include <QLineEdit>

#include "components/busca_dir_exp.h"
#include "components/db_grid_zubo.h"
#include "platform/data/dataset.h"
#include "platform/data/values.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "utilities/ansi_text.h"
#include "utilities/zubo_utils.h"

namespace {

// Every ";" is removed so that a title or value cannot split its cell into extra fields of the
// exported line.
QString SemPontoEVirgula(QString text) {
    return text.remove(QLatin1Char(';'));
}

} // namespace

// Returns without a word when there is no data set, it is closed or it is empty. Idioma 2 picks
// the Spanish texts; any other value picks the Portuguese ones.
void TDBGridZubo::ExportToTxt() {
    dal::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    ui::BusyCursor ampulheta;
    const bool es = Idioma == 2;
    TBuscaDirExp caixa(this);
    caixa.bPbForcarCSV = true;
    caixa.iPbIdioma = Idioma;
    caixa.gpbArquivo->setTitle(es ? QStringLiteral("Directorio/Nombre del Archivo ")
                                  : QStringLiteral("Diretório/Nome do Arquivo "));
    caixa.setWindowTitle(es ? QStringLiteral("Seleccionar el Directorio de exportación")
                            : QStringLiteral("Seleciona Diretório de exportação"));
    // A cancelled dialog ends the export with nothing written.
    if (caixa.exec() != ui::mrOk) return;
    const QString arquivo = caixa.edtArquivo->text();
    // A name of only blanks is refused with a warning, before any file is touched.
    if (arquivo.trimmed().isEmpty()) {
        ExibeMensagem(es ? QStringLiteral("Campo necesario no informado: [Directorio/Nombre del archivo de exportación]")
                         : QStringLiteral("Campo requerido não informado: [Diretorio/Nome do arquivo de exportação]"),
                      ui::MsgType::Warning, ui::mbOK);
        return;
    }
    // The result is not needed here, since ExportToFile shows its own success or error message.
    ExportToFile(arquivo);
}

// The grid is hidden while the rows are written. The file is written aside and put in place only when
// complete, so a failure leaves no file (or the one that was there) instead of a cut one.
bool TDBGridZubo::ExportToFile(const QString& fileName) {
    dal::TDataSet* ds = DataSet();
    // Unlike ExportToTxt, an empty but open data set is not refused: the file then holds only the
    // title line.
    if (!ds || !ds->Active()) return false;
    const bool es = Idioma == 2;
    // The earlier visibility is kept so that a grid that was already hidden is not shown at the
    // end.
    const bool oculta = isHidden();
    const int registro = ds->RecNo();
    bool ok = false;
    hide();
    // Paired with EnableControls below on every path that ends in a std::exception, so the walk
    // over the records does not update the linked controls record by record.
    ds->DisableControls();
    try {
        os::PendingFile arquivo(fileName);
        TAnsiText ansi;
        const QString fimLinha = QStringLiteral("\r\n");
        QString linha;
        for (int i = 0; i < ColumnCount(); ++i) {
            if (i > 0) linha += QLatin1Char(';');
            linha += SemPontoEVirgula(ColumnTitle(i));
        }
        arquivo.write(ansi(linha + fimLinha));
        QList<dal::TField*> campos;
        // Fields are looked up once, in the order shown. A column whose field is missing gives a
        // null entry and so an empty cell.
        for (int i = 0; i < ColumnCount(); ++i) campos << ColumnField(i);
        QByteArray bloco;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            linha.clear();
            for (int i = 0; i < campos.size(); ++i) {
                // The separator is added before any skip, so an empty cell still keeps its place:
                // three columns with a null middle value give "a;;c".
                if (i > 0) linha += QLatin1Char(';');
                const dal::TField* f = campos[i];
                if (!f) continue;
                const QVariant v = f->Value();
                if (dal::IsNullValue(v)) continue;
                // The selection column is written as "X" when marked and left empty otherwise,
                // instead of as its boolean text.
                if (IsSelectionField(f)) {
                    if (f->AsBoolean()) linha += QLatin1Char('X');
                } else {
                    linha += SemPontoEVirgula(dal::ValueToText(v));
                }
            }
            linha += fimLinha;
            bloco += ansi(linha);
            // Lines are gathered and written once the block reaches 1 << 20 = 1048576 bytes, then
            // once more for the rest after the loop.
            if (bloco.size() >= 1 << 20) {
                arquivo.write(bloco);
                bloco.clear();
            }
        }
        arquivo.write(bloco);
        arquivo.publish(os::ExistingFile::Replace);
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    try {
        // Only a record number above 0 is restored. A failure to go back is ignored, so that it
        // cannot hide the export's own result.
        if (registro > 0) ds->SetRecNo(registro);
    } catch (const std::exception&) {
    }
    ds->EnableControls();
    setHidden(oculta);
    if (ok)
        ExibeMensagem((es ? QStringLiteral("Archivo Texto [%1] generado.") : QStringLiteral("Arquivo Texto [%1] gerado."))
                          .arg(fileName),
                      ui::MsgType::Information, ui::mbOK);
    else
        ExibeMensagem(es ? QStringLiteral("¡No fue posible generar el archivo de exportación!")
                         : QStringLiteral("Não foi possível gerar o arquivo de exportação!"),
                      ui::MsgType::Error, ui::mbOK);
    return ok;
}

void TDBGridZubo::MarcarTodos() {
    MarcaTodos(true);
}

void TDBGridZubo::DesMarcarTodos() {
    MarcaTodos(false);
}

// Every record from the first gets the mark, with the grid detached from its source meanwhile; the record
// that was current is current again afterwards.
void TDBGridZubo::MarcaTodos(bool marca) {
    dal::TDataSet* ds = DataSet();
    // Does nothing when the grid has no selection column, or when its data set is absent, closed
    // or empty.
    if (!GridSelecao || !ds || !ds->Active() || ds->IsEmpty()) return;
    const int registro = ds->RecNo();
    // The source is kept in DataSourceAux because SetDataSource(nullptr) detaches the grid, and it
    // must be attached again afterwards.
    DataSourceAux = dataSource_;
    SetDataSource(nullptr);
    try {
        dal::TField* sel = ds->FieldByName(QStringLiteral("SEL"));
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Each record is edited and posted on its own, so a failure part way leaves the
            // records before it already marked.
            ds->Edit();
            sel->SetAsBoolean(marca);
            ds->Post();
        }
        ds->SetRecNo(registro);
    } catch (...) {
        SetDataSource(DataSourceAux);
        throw;
    }
    SetDataSource(DataSourceAux);
}

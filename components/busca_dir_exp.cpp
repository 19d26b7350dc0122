/*
 * A save dialog and two file-name boxes for exports, built on Qt's file dialog and QDialog. The
 * save dialog turns the platform's "description|pattern" filters and "*.ext" extensions into Qt
 * name filters and a default suffix. Before it closes on a file, it asks through the dialog
 * service about a missing folder or an existing file. The boxes share one layout: a line edit, a
 * browse button, OK and "Cancelar". Each browse first lets the subclass's PreparaDialogo set the
 * filter and extension, then writes the chosen path back into the edit with native separators.
 */
#include "components/busca_dir_exp.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialog_service.h"

namespace {

const QString kFiltroCsv = QStringLiteral("*.csv|*.csv|*.*|*.*");
// With a single part, NameFilters uses it as both description and pattern, so "*.*" gives the one
// filter "*.* (*.*)".
const QString kTodos = QStringLiteral("*.*");

} // namespace

// --- the save dialog -----------------------------------------------------------------------------------------

TSaveTextDialog::TSaveTextDialog(QWidget* parent, const QString& name) : QFileDialog(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Save"));
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The overwrite question goes through the dialog service (accept below), not Qt's own message box.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);
}

// Walks the parts two at a time as description and pattern; a trailing odd part serves as both. Qt
// separates patterns with spaces, so "Texto|*.txt;*.csv" gives "Texto (*.txt *.csv)". An empty
// filter splits into one empty part and gives the single entry " ()".
QStringList TSaveTextDialog::NameFilters(const QString& filter) {
    const QStringList partes = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        const QString descricao = partes[i];
        const QString padrao = i + 1 < partes.size() ? partes[i + 1] : partes[i];
        QString padroes = padrao;
        padroes.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << descricao + QStringLiteral(" (") + padroes + QLatin1Char(')');
    }
    return out;
}

void TSaveTextDialog::SetFilter(const QString& filter) {
    // The raw platform string is kept so Filter() returns it unchanged.
    filter_ = filter;
    setNameFilters(NameFilters(filter));
}

// The platform's extension reads "*.csv" or "csv"; Qt appends its suffix after a dot, and "*.*" (any
// extension) appends nothing.
void TSaveTextDialog::SetDefaultExt(const QString& ext) {
    // The raw form is kept for DefaultExt(), and only the Qt suffix is derived. Traces: "*.csv"
    // and ".csv" give "csv"; "*.*" loses "*." to leave "*", which holds a wildcard and so clears
    // the suffix.
    defaultExt_ = ext;
    QString sufixo = ext;
    if (sufixo.startsWith(QStringLiteral("*."))) sufixo = sufixo.mid(2);
    if (sufixo.startsWith(QLatin1Char('.'))) sufixo = sufixo.mid(1);
    if (sufixo.contains(QLatin1Char('*')) || sufixo.contains(QLatin1Char('?'))) sufixo.clear();
    setDefaultSuffix(sufixo);
}

void TSaveTextDialog::accept() {
    const QStringList arquivos = selectedFiles();
    // With nothing selected, or with a folder (the check below), Qt's own accept handles it.
    if (arquivos.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo info(arquivos.first());
    if (info.isDir()) { // the file dialog opens the folder
        QFileDialog::accept();
        return;
    }
    // Returning without calling QFileDialog::accept keeps the dialog open on the same name after
    // the warning.
    if (PathMustExist && !info.absoluteDir().exists()) {
        ui::Dialogs().messageDlg(QStringLiteral("O caminho [%1] não existe.\r\nVerifique o caminho informado.")
                                     .arg(QDir::toNativeSeparators(info.absolutePath())),
                                 ui::MsgType::Warning, ui::mbOK, windowTitle());
        return;
    }
    // The question defaults to No, and any answer but Yes keeps the dialog open so another name
    // can be picked.
    if (OverwritePrompt && info.exists() &&
        ui::Dialogs().messageDlg(QStringLiteral("O arquivo [%1] já existe.\r\nDeseja substituí-lo?")
                                     .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                                 ui::MsgType::Confirmation, ui::mbYesNo, windowTitle(), {}, ui::mbNo) != ui::mrYes)
        return;
    QFileDialog::accept();
}

// --- the export boxes ---------------------------------------------------------------------------------------

TExportFileBox::TExportFileBox(QWidget* parent, const QString& name) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Seleciona Diretório de exportação "));
    setSizeGripEnabled(true);
    gpbArquivo = new QGroupBox(QStringLiteral("Diretório/Nome do Arquivo "), this);
    gpbArquivo->setObjectName(QStringLiteral("gpbArquivo"));
    edtArquivo = new QLineEdit(gpbArquivo);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->setToolTip(QStringLiteral("Arquivo texto"));
    edtArquivo->setMinimumWidth(360);
    btnExplora = new QPushButton(QStringLiteral("..."), gpbArquivo);
    btnExplora->setObjectName(QStringLiteral("btnExplora"));
    // Only OK is the default button, so Enter in the edit closes the box instead of opening the
    // browser.
    btnExplora->setAutoDefault(false);
    btnExplora->setMaximumWidth(36);
    auto* linha = new QHBoxLayout(gpbArquivo);
    linha->addWidget(edtArquivo, 1);
    linha->addWidget(btnExplora);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gpbArquivo);
    layout->addLayout(botoes);
    // The save dialog is a child of the box and starts with the CSV filter; PreparaDialogo
    // replaces the filter and extension before every browse.
    sdArqTexto = new TSaveTextDialog(this, QStringLiteral("sdArqTexto"));
    sdArqTexto->SetFilter(kFiltroCsv);
    connect(btnExplora, &QPushButton::clicked, this, &TExportFileBox::btnExploraClick);
    // done gives exec the platform result ui::mrOk, not QDialog::Accepted; callers compare against
    // the ui:: codes.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, &TExportFileBox::reject);
}

// Escape and the window's close both end up here, so every way of leaving without OK returns
// ui::mrCancel.
void TExportFileBox::reject() {
    done(ui::mrCancel);
}

void TExportFileBox::btnExploraClick() {
    PreparaDialogo();
    // A name already typed is preselected, trimmed, so the dialog opens at that folder and name.
    if (!edtArquivo->text().trimmed().isEmpty()) sdArqTexto->selectFile(edtArquivo->text().trimmed());
    // The edit changes only when the user confirms a file; cancelling leaves the typed name as it
    // was.
    if (sdArqTexto->exec() == QDialog::Accepted && !sdArqTexto->selectedFiles().isEmpty())
        edtArquivo->setText(QDir::toNativeSeparators(sdArqTexto->selectedFiles().first()));
}

TBuscaDirExp::TBuscaDirExp(QWidget* parent) : TExportFileBox(parent, QStringLiteral("BuscaDirExp")) {}

void TBuscaDirExp::PreparaDialogo() {
    // When CSV is forced, the dialog offers "*.csv" first and appends "csv" to a bare name.
    // Otherwise "*.*" gives one filter and no suffix.
    sdArqTexto->SetFilter(bPbForcarCSV ? kFiltroCsv : kTodos);
    sdArqTexto->SetDefaultExt(bPbForcarCSV ? QStringLiteral("*.csv") : kTodos);
}

TfrmBuscaDiretorioExportacao::TfrmBuscaDiretorioExportacao(QWidget* parent)
    : TExportFileBox(parent, QStringLiteral("frmBuscaDiretorioExportacao")) {}

// No preference at all: the "*.*" filter, and a default extension that derives to an empty suffix.
void TfrmBuscaDiretorioExportacao::PreparaDialogo() {
    sdArqTexto->SetFilter(kTodos);
    sdArqTexto->SetDefaultExt(kTodos);
}

#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The save dialog of the export boxes: a file dialog of our own (so it runs anywhere) whose filter and
// default extension are kept in the platform's form ("desc|pattern|desc|pattern", "*.csv"). It asks through
// the dialog service before a file is overwritten and refuses a name whose folder does not exist.
class TSaveTextDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TSaveTextDialog(QWidget* parent = nullptr, const QString& name = QString());

    QString Filter() const { return filter_; }
    void SetFilter(const QString& filter);
    QString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const QString& ext);
    bool OverwritePrompt = true;
    bool PathMustExist = true;

    // The platform filter as Qt name filters: "*.csv|*.csv|*.*|*.*" gives "*.csv (*.csv)" and "*.* (*.*)".
    static QStringList NameFilters(const QString& filter);

public slots:
    void accept() override;

private:
    QString filter_;
    QString defaultExt_;
};

// The shape both export boxes share: the file name under "Diretório/Nome do Arquivo ", a browse button that
// opens the save dialog, OK and "Cancelar" closing with their results. The box checks nothing; the caller
// reads edtArquivo after OK.
class TExportFileBox : public QDialog {
    Q_OBJECT
public:
    explicit TExportFileBox(QWidget* parent, const QString& name);

    QGroupBox* gpbArquivo;
    QLineEdit* edtArquivo;
    QPushButton* btnExplora;
    QPushButton* btnOK;
    QPushButton* btnCancelar;
    TSaveTextDialog* sdArqTexto;

    // The browse button: the save dialog set up for this box, its name taken when the user confirms one.
    void btnExploraClick();

public slots:
    void reject() override; // closing the box is "Cancelar"

protected:
    // Filter and default extension of the save dialog, set each time it opens.
    virtual void PreparaDialogo() = 0;
};

// The export box of the data grid: bPbForcarCSV offers "*.csv" files first; iPbIdioma is the grid's
// language (the grid sets the captions by it).
class TBuscaDirExp : public TExportFileBox {
    Q_OBJECT
public:
    explicit TBuscaDirExp(QWidget* parent = nullptr);
    bool bPbForcarCSV = false;
    int iPbIdioma = 1;

protected:
    void PreparaDialogo() override;
};

// The export box of the report exports of the general modules: any file name.
class TfrmBuscaDiretorioExportacao : public TExportFileBox {
    Q_OBJECT
public:
    explicit TfrmBuscaDiretorioExportacao(QWidget* parent = nullptr);

protected:
    void PreparaDialogo() override;
};

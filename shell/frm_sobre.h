#pragma once

// The about box "Sobre": the product title, the program and database versions, the build date and the
// connection's driver; the history of program versions with their notes for customers (from GER_SOBRE); the
// versions of the NF-e and NFS-e module libraries; and, for a user of group 0, the internal notices of a
// version's changes to every user who may use a changed menu option. It has no meta-object code of its own
// (found with dynamic_cast).

#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataSource;
class TDBGridZubo;
class TDBMemo;
class TdmGeral;
namespace dal {
class TClientDataSet;
}

class TFrmSobre : public QWidget {
public:
    // Creation: the picture (the VW one for a VW dealer with the VW presentation on), then the history.
    explicit TFrmSobre(QWidget* parent = nullptr, TdmGeral* geral = nullptr); // null: the program's dmGeral
    ~TFrmSobre() override;

    // The show steps: the version lines, the message panel for group 0, the first page, the module versions.
    void FormShow();
    // Builds the history set again from GER_SOBRE (the versions in the reverse order of the query).
    void CarregaHistorico();
    // Empties the module set and fills it with the six libraries in their order.
    void CarregaModulos();
    // OK: closes the window, the main window's sub-window with it, and so frees the box.
    void Fecha();
    // Runs the user picker; on OK its codes replace the list.
    void btnSelUsuariosClick();
    // Sends the notices of the current history row's version, all in one transaction.
    void btnEnviaMensagemClick();

    // The six module libraries, in the order shown.
    static const QStringList& Modulos();
    // Where the module libraries are loaded from (empty: the program's folder).
    QString PastaModulos;

    QLabel *imgProduto, *lblTitulo, *lblVersaoPrograma, *lblVersaoBD, *lblDataCompilacao, *lblDriver;
    QPushButton* btnOK;
    QTabWidget* pgcSobre;
    TDBGridZubo *grdVersoes, *grdModulos;
    TDBMemo* memNotas;
    QGroupBox* pnlMensagem;
    QLineEdit* edtUsuarios;
    QPushButton *btnSelUsuarios, *btnEnviaMensagem;
    QLabel* lblContador;
    dal::TClientDataSet *cdsHistorico, *cdsModulos;
    TDataSource *dtsHistorico, *dtsModulos;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TdmGeral* geral_;
    bool mostrado_ = false;
};

// True when the text is empty or a list of user codes (integers separated by ",").
bool ListaUsuariosValida(const QString& lista);

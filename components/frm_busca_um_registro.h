#pragma once

#include <QDialog>
#include <QStringList>

#include "platform/data/data_types.h"
#include "utilities/zubo_lists.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TcxDBGridZubo;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TDataSource;
namespace dal {
class TClientDataSet;
}

// A modal form for picking rows the caller prepares: the caller defines the columns (CriaCampos), fills
// cdsConsRegistro or lets the form fetch the rows with a typed search (LinhaSELECT, LinhaJOIN, CampoBUSCA,
// LinhaORDEM, run on the connection module's cdsAux), shows the form and reads the ticked rows, the current
// row or the rows collected in cdsSelecionado. A detail grid can follow the current row (TemDetalhes), or a
// "selected" list can collect rows one by one (EscolhaSelecao).
class TfrmBuscaUmRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaUmRegistro(QWidget* parent = nullptr);
    ~TfrmBuscaUmRegistro() override;

    // --- components ---
    QWidget* pnlSELECAO;
    QLabel* lblCampoBusca;
    QLineEdit* edtSeleciona;
    QToolButton* SpdBuscaCli;
    TcxDBGridZubo* grdConsulta;
    TcxGridDBTableView* cxgrdtvConsulta;
    TcxGridDBColumn* columnCheck;
    QWidget* pnlDetalhe;
    TcxDBGridZubo* cxgrdDetalhe;
    TcxGridDBTableView* cxgrdtvDetalhe;
    QWidget* pnlSelecionado;
    QPushButton* btnSelecionar;
    QPushButton* btnRemover;
    TcxDBGridZubo* cxgrdSelecionado;
    TcxGridDBTableView* cxgrdtvSelecionado;
    QWidget* pnlBotoes;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnMarcaTodos;
    QPushButton* btnNenhum;
    dal::TClientDataSet* cdsConsRegistro;
    TDataSource* dtsConsRegistro;
    dal::TClientDataSet* cdsConsDetalhe;
    TDataSource* dtsConDetalhe;
    dal::TClientDataSet* cdsSelecionado;
    TDataSource* dtsSelecionado;

    // --- what the caller sets or reads ---
    bool SelecaoMultipla = false;
    bool EscolhaSelecao = false;
    bool TemDetalhes = false;
    bool VAbrirOrdenada = false;
    QString LinhaSELECT;
    QString LinhaJOIN; // FROM/JOIN part; when set it also holds the WHERE clause
    QString CampoBUSCA;
    QString LinhaORDEM;
    QString LinhaSELECT_Detalhe;
    // Master fields that link the detail, and the keys to pre-tick: lists of whole items separated by ","
    // or ";".
    QString CamposChave;
    QString NomeCampoSelecionados;
    QString CamposSelecionados;
    QString SQL_Busca; // the typed search with the placeholder %s for the text
    QString vIndice;
    QStringList LstCampos, LstCamposDetalhe; // "field;source column" per line
    QStringList LstNomeCol;
    TStringLista ListaCamposChave;
    QString SelecaoString;
    int iColuna = 0, iColunaDetalhe = 0, iColunaSelecao = 0;

    void CriaCampos(const QString& TNome, dal::TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
    void CriaCamposDetalhe(const QString& TNome, dal::TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
    void CriaDataSet();
    void CriaIndice(const QString& TIndice);
    void MontaSQLBusca();
    void FinalizaSelecao();
    void SelecionaRegistros(const QString& RegSelecionados);
    // The typed search: the rows of SQL_Busca for the text of edtSeleciona (and the detail rows).
    void ExecutaBusca();
    // The command of the typed search for that text (its quotes doubled, "%" appended).
    QString ComandoBusca(const QString& texto) const;

    void FormCreate();
    void FormShow();
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void columnCheckPropertiesChange();
    void cdsConsRegistroAfterScroll();
    void SpdBuscaCliClick();
    void btnSelecionarClick();
    void btnRemoverClick();
    void edtSelecionaKeyDown(int Key);
    // A click in a cell of the column showing that field: the "Sel" column toggles the row's tick.
    void grdConsultaCellClick(const QString& ColumnFieldName);

public slots:
    // OK of a single choice with no row shown (a find text that leaves none) chooses nothing, as Cancelar does.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PanelPreenche(QWidget* painel);

    QVBoxLayout* layout_;
};

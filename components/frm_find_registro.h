#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/data/data_types.h"
#include "utilities/zubo_lists.h"

class QPushButton;
class TcxDBGridZubo;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TCamposColumns;
class TDataSource;
namespace dal {
class TClientDataSet;
class TDataSet;
class TField;
class TSQLDataSet;
} // namespace dal

// The selection form of the record pickers: the rows of an in-memory data set in a grid with a find panel,
// a "Sel." check box per row in a multiple selection, "&Todos" and "&Nenhum" to tick or clear the rows the
// find text leaves, OK and Cancelar. The pickers fill it through CriaCamposGrid, CriaCampos and CriaDataSet
// and read the ticked rows (or the current one) after ShowModal; FinalizaSelecao ends its use.
class TfrmFindRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindRegistro(QWidget* parent = nullptr);
    ~TfrmFindRegistro() override;

    TcxDBGridZubo* grdConsulta;
    TcxGridDBTableView* cxgrdbtblvwConsulta;
    TcxGridDBColumn* columnCheck;
    QWidget* pnlBotoes;
    QPushButton* btnMarcaTodos;
    QPushButton* btnNenhum;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    dal::TClientDataSet* cdsConsRegistro;
    TDataSource* dtsConsRegistro;
    dal::TSQLDataSet* sdsBuscaInativo;
    dal::TClientDataSet* cdsBuscaInativo;

    bool SelecaoMultipla = false;
    bool EscolhaSelecao = false; // true: no "Sel" field
    bool VAbrirOrdenada = false; // open ordered by the first column's field
    QString Tecnologia;
    QString BancoDados;
    QStringList LstNomeCol, LstCampos, LstCamposDetalhe;
    TStringLista ListaCamposChave;
    QString SelecaoString, vIndice, LinhaSELECT, LinhaSELECT_Detalhe, LinhaJOIN, LinhaORDEM, CamposSelecionados,
        NomeCampoSelecionados, CamposChave;
    bool TemDetalhes = false;
    // Runs after FormShow has made the first row current (a caller that opens the form on another row).
    std::function<void()> OnShow;

    void CriaCampos(const QString& TNome, dal::TFieldType TTipo, int TTamanho, const QString& TCampoSQL);
    void CriaDataSet();
    void CriaCamposGrid(const QString& TituloCampo, int Index);
    void CriaIndice(const QString& TIndice);
    void FinalizaSelecao();
    // The command with the inactive-records filter of a maintenance screen (unchanged on other screens).
    QString VerificaColunaInativo(const QString& pCommandText);
    bool VerificaTipoTelaManutencao();
    void SelecionaRegistros(const QString& RegSelecionados);

    // The grid columns and in-memory fields for the fields of a source data set, titled by the columns'
    // lists (extra fields take their own names), with display widths and numeric formats.
    void MontaCampos(const dal::TDataSet* origem, const TCamposColumns& colunas);
    // A selection form for one use by a picker: FinalizaSelecao runs and the form is freed however the use ends.
    struct TFinalizaFindRegistro {
        void operator()(TfrmFindRegistro* form) const;
    };
    using TUsoFindRegistro = std::unique_ptr<TfrmFindRegistro, TFinalizaFindRegistro>;
    TUsoFindRegistro CriaFindRegistro(const QString& caption, bool selecaoMultipla);

    // Appends every row of the open source, field i into in-memory field i (after "Sel"), with controls
    // disabled and no change log; porLinha runs on each new row before it is posted.
    void CopiaRegistros(dal::TDataSet* origem, const std::function<void()>& porLinha = {});

    void FormCreate();
    void FormShow();
    void btnMarcaTodosClick();
    void btnNenhumClick();
    void cxgrdbtblvwConsultaColumn1PropertiesChange();

public slots:
    // OK of a single choice with no row shown (a find text that leaves none) chooses nothing, as Cancelar does.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// A selection form for one use by a picker: FinalizaSelecao runs and the form is freed however the use ends.
struct TFinalizaFindRegistro {
    void operator()(TfrmFindRegistro* form) const;
};
using TUsoFindRegistro = std::unique_ptr<TfrmFindRegistro, TFinalizaFindRegistro>;
TUsoFindRegistro CriaFindRegistro(const QString& caption, bool selecaoMultipla);

// Appends every row of the open source to the destination, source field i into destination field
// i + deslocamento, with controls disabled and no change log; porLinha runs on each new row before its post.
void CopiaRegistrosPara(dal::TDataSet* origem, dal::TClientDataSet* destino, int deslocamento,
                        const std::function<void()>& porLinha = {});
// The view row of the data set whose field holds exactly the text, or -1 (the cursor does not move).
int LinhaComTexto(const dal::TDataSet* ds, const dal::TField* campo, const QString& texto);
// What "&Todos" and "&Nenhum" of the selection forms do: with a find text, the rows it leaves get "Sel"
// (then the first row becomes current); without one, every row does, walked from the last to the first
// (ultimoParaPrimeiro) or from the first to the last. The grid is unbound meanwhile.
void MarcaRegistros(TcxGridDBTableView* view, TDataSource* fonte, bool marca, bool ultimoParaPrimeiro);
// The bottom panel of the selection forms: "&Todos" and "&Nenhum", then OK (accepts the form) and Cancelar.
struct TBotoesSelecao {
    QWidget* painel;
    QPushButton *todos, *nenhum, *ok, *cancelar;
};
TBotoesSelecao CriaBotoesSelecao(QDialog* form);
// Whether a single choice has a row to take: the focused row, after a find text still waiting for its delay is
// applied (the current record is always a shown row, so it is the one chosen).
bool TemLinhaEscolhida(TcxGridDBTableView* view);
// Runs what a button or key of a form does; an error it raises is shown in a dialog and goes no further (a
// silent abort is dropped).
void MostraErroDe(const std::function<void()>& acao);
// The change of a "Sel." check box: the row is posted at once.
void PostaMarca(dal::TDataSet* ds);
// SelecionaRegistros of the selection forms: ticks the rows whose key fields (chaves) match one of the
// comma-separated keys of the text (their values separated by "."; "-1" stands for selecaoString).
void SelecionaRegistrosPorChave(dal::TDataSet* ds, const QStringList& chaves, const QString& selecaoString,
                                const QString& regSelecionados);

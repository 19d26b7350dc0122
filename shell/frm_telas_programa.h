#pragma once
// "Abre tela programa" of the main window's pop-up menu: the session dealer's parts stock in a grid with the
// report tools the report screens use on their grids (field choice and ";" text export, spreadsheet,
// printed page and preview, stored layouts, legend and function list).
#include <QDialog>
#include <QFrame>

namespace dal {
class TClientDataSet;
}
class TcxDBGridZubo;
class TcxGridDBTableView;
class TDataSource;
class TdmFuncoesGerais;
class TAplicacao;
namespace cnx {
class TdmConexao;
}

class TfrmTelasPrograma : public QDialog {
public:
    TfrmTelasPrograma(QWidget* parent, cnx::TdmConexao* conexao, TdmFuncoesGerais* funcoes, TAplicacao* aplicacao);
    ~TfrmTelasPrograma() override;

    TcxDBGridZubo* grdEstoque;
    TcxGridDBTableView* tvEstoque;
    dal::TClientDataSet* cdsEstoque = nullptr;
    TDataSource* dtsEstoque;
    QFrame* pnlLegenda;

    // The buttons' actions, each guarded: an error goes to the error dialog.
    void btnCamposTextoClick();
    void btnPlanilhaClick();
    void btnImprimirClick();
    void btnGravaLayoutClick();
    void btnRestauraLayoutClick();
    void btnLegendaClick();
    void btnFuncoesClick();

private:
    void AbreEstoque();
    cnx::TdmConexao* conexao_;
    TdmFuncoesGerais* funcoes_;
    TAplicacao* aplicacao_;
};

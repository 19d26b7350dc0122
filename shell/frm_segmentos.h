#pragma once

#include <QPointer>
#include <QWizard>
#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TAplicacao;
class TDataSource;
class TcxDBGridZubo;
class TcxGridDBTableView;
namespace cnx {
class TdmConexao;
}
namespace dal {
class TClientDataSet;
}

// The segment wizard that fills the main window's client area (component JvWizard1): registers the
// standard customer segments in FAT_SEGMENTO, maps each customer category to one segment, and links every
// customer of a mapped category to its segment (FAT_CLIENTE_SEGMENTO) and sets it as the customers'
// default segment. Every statement runs through the connection module; a failure is shown with the
// database's text and undone, and a segment whose name is registered already is not inserted again.
class TfrmSegmentos : public QWizard {
    Q_OBJECT
public:
    // The session object gives the user of the grids' saved layouts (the global one when null).
    TfrmSegmentos(QWidget* parent, cnx::TdmConexao* dmConexao, TAplicacao* aplicacao = nullptr);
    ~TfrmSegmentos() override;

    // The 14 standard segment names, in the order of the check list.
    static const QStringList& SegmentosPadrao();

    // --- handlers and steps ---
    void JvWizardInteriorPage2EnterPage();
    void JvWizardInteriorPage3EnterPage();
    void btnCadastrarSegmentosClick();
    void btnRelacionarSegmentosClick();
    void miIncluirClick();
    void miExcluirClick();
    void btnSelecionarClick();
    void CadastraSegmentos();
    void BuscaSegmentos();
    void BuscaCategorias();
    void CriaTabelaDePara();
    // Both run inside the caller's transaction; false (with the error text kept) at the first failure.
    bool RelacionaClientesSegmentos();
    bool AtualizaSegmentoPadrao();

    // --- components ---
    QWizardPage *JvWizardInteriorPage1, *JvWizardInteriorPage2, *JvWizardInteriorPage3, *JvWizardInteriorPage4;
    QListWidget* JvWizardRouteMapNodes1;
    QGroupBox *gbSegmentosCadastrados, *gbSegmentosPadrao, *gbCategoria;
    TcxDBGridZubo *grdSegmentos, *grdCategoria, *grdSelecionar;
    TcxGridDBTableView *tvSegmentos, *tvCategoria, *tvDePara, *tvSelecionar;
    QListWidget* clbSegmentosPadrao;
    QPushButton *btnCadastrarSegmentos, *btnRelacionarSegmentos, *btnSelecionar, *btnCancelar;
    QMenu* pmCategoria;
    QAction *miIncluir, *miExcluir;
    QFrame* pnlSelecionar;
    QLabel* lblSelecione;

    dal::TClientDataSet* cdsSegmentos = nullptr;
    dal::TClientDataSet* cdsCategoria = nullptr;
    dal::TClientDataSet* cdsDEPARACategoria;
    TDataSource *dtsSegmentos, *dtsCategoria, *dtsDEPARACategoria;

    // The error text of the last failed step (empty after a success).
    QString UltimoErro() const { return ultimoErro_; }

public slots:
    // "Cancel" runs nothing: the wizard stays where it is (so does Escape).
    void reject() override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AjustaCabecalho();
    void MontaPaginas();
    void MontaSeletor();
    void AtualizaRoteiro(int id);
    void Busca(dal::TClientDataSet*& cds, TDataSource* dts, const QString& sql);
    bool Executa(const QString& sql);
    bool NumaTransacao(const std::function<bool()>& passos);
    void ConfiguraGrade(TcxDBGridZubo* grade);
    int UsuarioSessao() const;

    QPointer<cnx::TdmConexao> dmConexao_;
    TAplicacao* aplicacao_;
    QString ultimoErro_;
};

#pragma once

// The company and dealer maintenance form: the company pages above, the company's dealers with their
// navigator and pages below. Its boxes come from the field table through the form builder; the form
// itself opens the lists they read, sets up the head-office dealer's key edit, hides what the database
// has no column or use for, and keeps the password boxes: each shows its column deciphered, and a
// changed text goes back into the column enciphered.

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

#include "shell/empresa_revenda/construtor_formulario.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class TDataSource;
class TDBNavigator;
class TDBEditSelRegistro;
class TDatePicker;
class TdmGeral;
class TdmFaturamento;
class TdmNotaFiscalEletronica;
namespace dal {
class TClientDataSet;
class TDataSet;
class TField;
class TDataSetModel;
}

class TfrmMntEmpresaRevenda : public QDialog {
    Q_OBJECT
public:
    // Uses the program's general module, its billing module (created when missing) and its NF-e module
    // (created, owned by the application, when missing). Runs the creation steps.
    explicit TfrmMntEmpresaRevenda(QWidget* parent = nullptr);
    ~TfrmMntEmpresaRevenda() override;

    // --- components ---
    TDataSource *dsEmpresa, *dsRevenda, *dsEstado, *dsMarca, *dsTipoVia, *dsFormularios, *dsCodFiscalOperacao,
        *dsCodigoTributacao, *dsObservacaoPadrao, *dsRevendaCon, *dsUsuarioCon, *dsCondicaoPagto, *dsMotivoCanNFSe,
        *dsWebServices;
    QTabWidget *pgcEmpresa, *pgcRevenda;
    QGroupBox* grpRevendas;  // "Revendas [Matriz e Filiais]"
    QTableView* grdRevendas;
    TDBNavigator* navRevenda;
    TDBNavigator *navEmpresa, *navMobile, *navControle;
    QList<QPushButton*> btnFechaJanela;  // one per company page
    QPushButton* btnLegendaBancoDados;
    QWidget* pnlMotivoCancelamento;     // the cancellation reasons, on the hidden NFS-e page
    TDBNavigator* navMotivoCancelamento;
    TDBEditSelRegistro* edtRevendaMatriz;  // NFS_REVENDA_MATRIZ
    QLineEdit *edtEmpresaEIS, *edtRevendaEIS;
    QAbstractButton* chkLogaSQL;
    TDatePicker* dtpDataTrocaSenha;  // the date "Inicializar" writes, bound to no column
    QPushButton* btnInicializar;
    QPushButton *btnBuscaPlanos, *btnEnviaCredenciais;                    // "iCarros"
    QPushButton *btnEnviaCredenciaisCheckauto, *btnComprarCreditos;       // "Checkauto": no action here
    // The legend panels, each shown alone in a dialog by its button (btnLegenda + the panel's name).
    // The database legend shows the rotation legend's panel with its own lines.
    QWidget *pnlSegurancaSenha, *pnlTrocaSenha, *pnlTributacaoFrete, *pnlLegendaNFSe, *pnlVariaveisNFe,
        *pnlVariaveisNFSe, *pnlHelpServidor;

    // The builder that made the pages and boxes: pages by path, groups, the boxes of a column.
    const empresa_revenda::TConstrutorFormulario& Construtor() const { return *construtor_; }

    // --- fields ---
    int iPvEmpresa = 0, iPvRevenda = 0;  // the dealer row last handled
    int iPvEmpresa1 = 0;                 // the company row last handled
    int iPvEmpresaEIS = 0, iPvRevendaEIS = 0;  // the EIS codes typed for the dealer, read before each post

    // Picks a file to open (filter in the "Description|*.ext" form, default extension); empty when cancelled.
    // Tests replace it.
    std::function<QString(const QString& filtro, const QString& extensao)> EscolheArquivo;

    // The dealer row changed: when its keys differ from the last ones handled, the lists of the row are
    // reopened and the password boxes show its passwords.
    void RevendaMudou();
    // The company row changed: its forms reopened, the head-office box set up, its navigator's buttons.
    void EmpresaMudou();
    // Writes the dealer's EIS mapping from iPvEmpresaEIS and iPvRevendaEIS (after a dealer post).
    void AtualizaRevendaEIS();
    // The navigators' checks before an action; false stops it.
    bool ChecaNavegadorRevenda(int botao);
    bool ChecaNavegadorEmpresa();
    // The rules of the NFS-e provider and layout.
    void RegrasPrestadora();
    void PrestadoraMudou();

    // The columns of the password boxes, in the form's order.
    static const QStringList& ColunasSenha();

    // Closing (by the close box, Esc or a close button) closes the form, payment-term and web-service lists.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void MontaTela();
    void MontaBotoes();
    void MontaLegendas();
    void LigaRegras();
    void AbreListasDaRevenda();
    void ConfiguraRevendaMatriz();
    void MostraCodigosEIS();
    void PaginaRevendaMudou();
    void AjustaAreaEmpresa();
    // --- dependent controls (frm_mnt_empresa_revenda_regras.cpp) ---
    QWidget* W(const QString& nome) const;
    QAbstractButton* Marca(const QString& coluna) const;
    dal::TField* CampoRevenda(const char* coluna) const;
    bool EditandoRevenda() const;
    void RegraTrocaSenha();
    void RegraUsuarioNotificacao(const char* marca, const char* coluna);
    void RegraFormularios(int opcao);
    void RegraContingencia();
    void RegraSerieServicos(bool mostraPagina);
    bool SeriesIguais();
    void RegraMarcaHyundai();
    void RegraIntegracaoSAP();
    void TrocaMenuMontadora();
    void LigaMonitor(bool ligar);
    void GravaDadosPaf();
    // --- buttons (frm_mnt_empresa_revenda_acoes.cpp) ---
    void SelecionaUsuario(const QString& coluna);
    void SelecionaUsuariosMensagem();
    void SelecionaRevendasRodape();
    void SelecionaEstadosIsento();
    void SelecionaNFSe(const QString& coluna, const QString& tipo, const QString& titulo);
    void SelecionaObservacaoNFSe(const QString& coluna);
    void CarregaLogo();
    void CarregaBrasao();
    void EscolheCaminhoCertificado();
    void EscolheCertificado();
    void Inicializar();
    bool CamposICarros();
    void BuscaPlanos();
    void EnviaCredenciais();
    // --- password boxes ---
    struct TSenha {
        QLineEdit* Caixa = nullptr;
        QString Armazenada;  // the column's value when the box was filled
        QString Clara;       // its deciphered text (empty when it cannot be read)
        QString Atual;       // the column's value the box stands for now
    };
    void MostraSenhas(bool todas);
    void SenhaEditada(const QString& coluna);

    TdmGeral* geral_;
    TdmFaturamento* faturamento_;
    TdmNotaFiscalEletronica* nfe_;
    dal::TClientDataSet *cdsFormularios_, *cdsRevendaCon_;
    dal::TDataSetModel* modeloRevendas_ = nullptr;
    std::unique_ptr<empresa_revenda::TConstrutorFormulario> construtor_;
    QHash<QString, TSenha> senhas_;
    bool mostrandoSenhas_ = false;
    QString layoutVisto_, prestadoraVista_;  // what the provider rules last ran for
    std::function<void(dal::TDataSet*)> beforePostAnterior_, afterInsertAnterior_;
};

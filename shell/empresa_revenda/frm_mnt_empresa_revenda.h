#pragma once

// The company and dealer maintenance form: the company pages above, the company's dealers with their
// navigator and pages below. Its boxes come from the field table through the form builder; the form
// itself opens the lists they read, sets up the head-office dealer's key edit, hides what the database
// has no column or use for, and keeps the password boxes: each shows its column deciphered, and a
// changed text goes back into the column enciphered.

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>

#include "shell/empresa_revenda/construtor_formulario.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class TDataSource;
class TDBNavigator;
class TDBEditSelRegistro;
class TdmGeral;
class TdmFaturamento;
class TdmNotaFiscalEletronica;
namespace dal {
class TClientDataSet;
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

    // The builder that made the pages and boxes: pages by path, groups, the boxes of a column.
    const empresa_revenda::TConstrutorFormulario& Construtor() const { return *construtor_; }

    // --- fields ---
    int iPvEmpresa = 0, iPvRevenda = 0;  // the dealer row last handled

    // The dealer row changed: when its keys differ from the last ones handled, the lists of the row are
    // reopened and the password boxes show its passwords.
    void RevendaMudou();

    // The columns of the password boxes, in the form's order.
    static const QStringList& ColunasSenha();

    // Closing (by the close box, Esc or a close button) closes the form, payment-term and web-service lists.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void MontaTela();
    void AbreListasDaRevenda();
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
};

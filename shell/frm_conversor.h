#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

#include "platform/rtl/date_time.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TAplicacao;
namespace cnx {
class TdmConexao;
}
namespace dal {
class TClientDataSet;
}

// The monthly-closing converter "Conversor Encerramento Mensal" (an MDI child of the main window, freed when
// closed): once per database version (GER_DBVERSAO.ATUALIZADO = "N") it rebuilds, for every dealer of every
// company, the opening parts stock of the month after the database date (PEC_ESTOQUEINICIAL) from the
// current stock (PEC_ITEM_REVENDA), then marks the conversion as done. Each dealer's delete and insert run
// in one transaction; the first failure is undone and shown (logged in an unattended run), the run stops and
// the flag stays "N" so that it can run again. A signal that asks the program to end stops the run the same
// way at its next safe point (between the statements of a dealer, between dealers, before the flag).
class TForm1 : public QMdiSubWindow {
    Q_OBJECT
public:
    // The session object gives the database kind (the global one when null).
    TForm1(QWidget* parent, cnx::TdmConexao* dmConexao, TAplicacao* aplicacao = nullptr);
    ~TForm1() override;

    void btnGerarClick();
    void btnSairClick();
    void GeraEstoqueInicial();
    bool BuscaRevendas();

    // The date-time of the database server in the session's time zone: the session's DataHora with DataBanco
    // and FusoHorario set (tests put their own); asked again for each dealer.
    std::function<rtl::TDateTime()> DataHora;

    // The statements of one dealer's month: the delete and the insert ... select, as they are run.
    static QString ComandoExclusao(int empresa, int revenda, int ano, int mes);
    static QString ComandoInclusao(const QString& bancoDados, int empresa, int revenda, int ano, int mes);

    // --- components ---
    QLabel *lblProgresso, *lblEmpresa, *lblRevenda, *lblInformacao;
    QLineEdit *edtEmpresa, *edtRevenda;
    QProgressBar* ProgressBar1;
    QPushButton *btnGerar, *btnSair;
    QStatusBar* StatusBar1;
    dal::TClientDataSet* cdsRevendas = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Falha(const QString& texto);
    bool Interrompido(const QString& revenda);
    QString BancoDados() const;

    QPointer<cnx::TdmConexao> dmConexao_;
    TAplicacao* aplicacao_;
    bool centrado_ = false;
};

#pragma once

// The environment dialog "Ambiente": the logged-in user picks another processing date and another company
// and dealer without logging in again. Closing with OK refuses the change while a session of the chosen dealer
// runs the stock count, moves the session row to the new company and dealer and sets the user's seller,
// department and cash box for it; the caller then takes NovaData, NovaEmpresa and NovaRevenda into the session.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/rtl/date_time.h"

class QLabel;
class QListWidget;
class QPushButton;
class TDatePicker;
class TdmGeral;

class TfrmMntAmbiente : public QDialog {
public:
    explicit TfrmMntAmbiente(QWidget* parent = nullptr, TdmGeral* geral = nullptr); // null: the program's dmGeral

    // The show steps: the general module's sets, the date, the list of dealers, the preselection, the labels.
    void FormShow();
    // FormShow, then the modal loop.
    int exec() override;
    // The closing steps of OK; the dialog closes accepted, or cancelled after a refusal.
    void btnOKClick();

    // The company and dealer of the chosen entry (false when none is chosen).
    bool Escolhida(int& empresa, int& revenda) const;

    // Results for the caller.
    rtl::TDateTime NovaData = 0;
    int NovaEmpresa = 0, NovaRevenda = 0;

    TDatePicker* dtpDataProcessamento;
    QListWidget* lstRevenda;
    QLabel *lblBancoDados, *lblUsuarioLocal;
    QPushButton *btnOK, *btnCancelar;

private:
    // The first session of the dealer that runs the stock count: false when the change may go on.
    bool RecusaPorAcertoEstoque(int empresa, int revenda);

    TdmGeral* geral_;
    QList<QPair<int, int>> revendas_; // company and dealer of each entry
};

// Moves the session row of this program (RetornaIDSessaoUsuario) to the company and dealer; false with the
// database's error text when the statement failed.
bool MoveSessaoUsuario(int empresa, int revenda, QString& erro);

#pragma once

// The error dialog "Aviso de Erro": writes a reported error to the error log GER_LOG_ERRO (through the
// general module's log data set) and shows the screen, the time and the message. It lives beside the
// general module, which creates it for each report.

#include <QDialog>
#include <QPointer>

#include "platform/data/client_dataset.h"
#include "platform/rtl/date_time.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmMsgErro : public QDialog {
    Q_OBJECT
public:
    // logErro: the log data set ("select * from GER_LOG_ERRO where USUARIO is not null").
    explicit TfrmMsgErro(dal::TClientDataSet* logErro, QWidget* parent = nullptr);

    // Appends one log row and fills the dialog. A text longer than its log column is cut to fit, so the row
    // is written. A failure of the write reaches the caller.
    void GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, rtl::TDateTime PDataHora);

    QLabel* labFormulario;
    QLabel* labDataErro;
    QPlainTextEdit* memoLog;
    QPushButton* btnOK;
    QPointer<dal::TClientDataSet> dtsLogErro;
};

// The dialog on screen (null when none is).
extern TfrmMsgErro* frmMsgErro;

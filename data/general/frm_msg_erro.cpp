/*
 * A fixed-size error dialog that also records each error in the error log. GravaLogErro appends
 * one row through the client data set given to the constructor, cutting texts to their field
 * sizes. It then shows the form, the time and the message in the dialog, and the OK button accepts
 * it.
 */
#include "data/general/frm_msg_erro.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/rtl/sysutils.h"

TfrmMsgErro* frmMsgErro = nullptr;

TfrmMsgErro::TfrmMsgErro(dal::TClientDataSet* logErro, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      dtsLogErro(logErro) {
    setObjectName(QStringLiteral("frmMsgErro"));
    setWindowTitle(QStringLiteral("Aviso de Erro"));
    setFixedSize(456, 263);

    auto* icone = new QLabel(this);
    icone->setObjectName(QStringLiteral("imgErro"));
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    labFormulario = new QLabel(this);
    labFormulario->setObjectName(QStringLiteral("labFormulario"));
    labDataErro = new QLabel(this);
    labDataErro->setObjectName(QStringLiteral("labDataErro"));
    memoLog = new QPlainTextEdit(this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    auto* painel = new QLabel(QStringLiteral("Consultar Configuração/Log de erros para maiores detalhes"), this);
    painel->setObjectName(QStringLiteral("pnlAviso"));
    painel->setFrameShape(QFrame::Panel);
    painel->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // Being the default button, OK also answers Enter.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* grade = new QGridLayout;
    // The icon spans both rows, so it sits beside the Form and Data lines.
    grade->addWidget(icone, 0, 0, 2, 1, Qt::AlignTop);
    grade->addWidget(new QLabel(QStringLiteral("Form:"), this), 0, 1);
    grade->addWidget(labFormulario, 0, 2);
    grade->addWidget(new QLabel(QStringLiteral("Data:"), this), 1, 1);
    grade->addWidget(labDataErro, 1, 2);
    grade->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    // Stretch 1 gives the message box all spare height.
    layout->addWidget(memoLog, 1);
    layout->addWidget(painel);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    btnOK->setFocus();

    // Centers the dialog on the primary screen's free area using the fixed 456 by 263 size. On a
    // 1920 by 1040 area at the origin, the centers are (959,519) and (227,131), so it moves to
    // (732,388). With no screen, it keeps its default position.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

namespace {

void Grava(dal::TDataSet* ds, const char* campo, const QVariant& valor) {
    dal::TField* f = ds->FieldByName(QLatin1String(campo));
    // Only strings going into text fields with a positive size are cut, so a 300-character message
    // into a 255-character field keeps its first 255 characters. Numbers and dates pass unchanged.
    if (valor.typeId() == QMetaType::QString && dal::IsTextType(f->DataType) && f->Size > 0)
        f->SetValue(valor.toString().left(f->Size));
    else
        f->SetValue(valor);
}

}  // namespace

void TfrmMsgErro::GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL,
                               const QString& PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                               rtl::TDateTime PDataHora) {
    dal::TClientDataSet* ds = dtsLogErro.data();
    // Closing first makes Open re-read the log even if it was left open.
    ds->Close();
    ds->Open();
    ds->Append();
    Grava(ds, "USUARIO", PUsuario);
    Grava(ds, "DTA_ERRO", rtl::ToQDateTime(PDataHora));
    Grava(ds, "FORMULARIO", PForm);
    Grava(ds, "MENSAGEM", PMens);
    Grava(ds, "SQL", PSQL);
    Grava(ds, "EMESSAGE", PEmesage);
    Grava(ds, "EMPRESA", PEmpresa);
    Grava(ds, "REVENDA", PRevenda);
    ds->Post();
    // Left closed, so the next call starts from the same state.
    ds->Close();
    // The labels change only after Post succeeds, so a failed write leaves the previous text on
    // screen.
    labFormulario->setText(PForm);
    labDataErro->setText(rtl::DateTimeToStr(PDataHora));
    memoLog->setPlainText(PMens);
}

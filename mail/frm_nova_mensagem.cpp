/*
 * Implements the compose dialog: it builds the fields and buttons, loads and saves the body as
 * text files, and sends the message. Sending runs btnEnviarClick, then Requerido for each field,
 * then a lookup of each login in the users list, then Grava. Grava opens a transaction on the
 * connection and appends one row per recipient to the sent list. It commits, or on any failure
 * rolls back and reopens the list. The Para, Abrir, Salvar and Enviar handlers and FormShow run
 * inside ui::ShowErrors, so what they throw is shown to the user rather than leaving the event
 * loop.
 */
#include "mail/frm_nova_mensagem.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "components/maiusculas.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "mail/frm_sel_usuario.h"
#include "platform/data/client_dataset.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_lists.h"

using dal::TClientDataSet;

namespace {

// A text file's contents: UTF-8 when it is valid UTF-8, else the 8-bit code page; line ends as "\n".
QString LeTexto(const QByteArray& bytes) {
    // Stateless, so the decoder carries no partial sequence between calls; hasError then says
    // whether the whole buffer was valid UTF-8, and if not, the same bytes are decoded again from
    // scratch as windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        texto = ansi.decode(bytes);
    }
    // Only CRLF pairs become "\n"; a lone "\r" is left in the text.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto;
}

// Builds the open or save dialog without showing it, using Qt's own dialog. Open mode accepts only
// an existing file. Save mode accepts any name and adds ".txt" when the user types none; the
// filter list offers text files first.
QFileDialog* DialogoArquivo(QWidget* dono, const char* nome, const QString& titulo, QFileDialog::AcceptMode modo) {
    auto* d = new QFileDialog(dono, titulo);
    d->setObjectName(QLatin1String(nome));
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setAcceptMode(modo);
    d->setFileMode(modo == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d->setDefaultSuffix(QStringLiteral("txt"));
    d->setNameFilters({QStringLiteral("Arquivos texto (*.txt)"), QStringLiteral("Todos os arquivos (*)")});
    return d;
}

// The file the user chose in the dialog (empty when cancelled).
QString EscolheArquivo(QWidget* dono, const char* nome, const QString& titulo, QFileDialog::AcceptMode modo) {
    QFileDialog* d = DialogoArquivo(dono, nome, titulo, modo);
    QString arquivo;
    // Only an accepted dialog with a selection gives a file, and then only the first selected one;
    // the dialog is deleted right after exec, so it never outlives the call.
    if (d->exec() == QDialog::Accepted && !d->selectedFiles().isEmpty()) arquivo = d->selectedFiles().first();
    delete d;
    return arquivo;
}

} // namespace

TfrmNovaMensagem::TfrmNovaMensagem(QWidget* parent, TdmGeral* geral, TdmGeralBD* geralBD)
    : QDialog(parent), geral_(geral ? geral : dmGeral), geralBD_(geralBD ? geralBD : dmGeralBD) {
    setObjectName(QStringLiteral("frmNovaMensagem"));
    setWindowTitle(QStringLiteral("Nova Mensagem"));
    resize(560, 400);
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setToolTip(dica);
        // With autoDefault off, pressing Enter in a field presses none of these buttons, so a
        // half-written message is not sent by accident.
        b->setAutoDefault(false);
        return b;
    };
    btnPara = botao("btnPara", QStringLiteral("&Para"), QString());
    edtPara = new QLineEdit(this);
    edtPara->setObjectName(QStringLiteral("edtPara"));
    edtPara->setValidator(new TValidadorMaiusculas(edtPara));
    lblAssunto = new QLabel(QStringLiteral("Assunto"), this);
    lblAssunto->setObjectName(QStringLiteral("lblAssunto"));
    edtAssunto = new QLineEdit(this);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    edtAssunto->setMaxLength(kMaxAssunto);
    lblAssunto->setBuddy(edtAssunto);
    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoMensagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box takes at most kMaxMensagem characters: what goes beyond is dropped as it is typed or pasted.
    connect(mmoMensagem, &QPlainTextEdit::textChanged, this, [this] {
        // characterCount includes the document's closing paragraph separator, hence the -1. Over
        // the limit, the text is replaced by its first kMaxMensagem characters, so pasting into
        // the middle drops the end of the whole text, not the pasted part. Example: 2010
        // characters give 2011 - 1 = 2010 > 2000, and 2000 are kept. The replacement fires
        // textChanged again, but that count is no longer over the limit, so it stops there.
        if (mmoMensagem->document()->characterCount() - 1 > kMaxMensagem) SetMensagem(Mensagem());
    });
    btnAbrir = botao("btnAbrir", QStringLiteral("&Abrir"), QStringLiteral("Abri arquivo de mensagem"));
    btnSalvar = botao("btnSalvar", QStringLiteral("&Salvar"), QStringLiteral("Salva mensagem em arquivo"));
    btnEnviar = botao("btnEnviar", QStringLiteral("&Enviar"), QStringLiteral("Envia mensagem"));
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancela mensagem"));

    auto* campos = new QGridLayout;
    campos->addWidget(btnPara, 0, 0);
    campos->addWidget(edtPara, 0, 1);
    campos->addWidget(lblAssunto, 1, 0);
    campos->addWidget(edtAssunto, 1, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnAbrir, btnSalvar})
        botoes->addWidget(b);
    botoes->addStretch();
    for (QPushButton* b : {btnEnviar, btnCancelar})
        botoes->addWidget(b);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addWidget(mmoMensagem, 1);
    principal->addLayout(botoes);

    // Turns a member handler into a slot that runs it inside ui::ShowErrors.
    auto protegido = [this](void (TfrmNovaMensagem::*metodo)()) {
        return [this, metodo] { ui::ShowErrors([&] { (this->*metodo)(); }); };
    };
    connect(btnPara, &QPushButton::clicked, this, protegido(&TfrmNovaMensagem::btnParaClick));
    connect(btnAbrir, &QPushButton::clicked, this, protegido(&TfrmNovaMensagem::btnAbrirClick));
    connect(btnSalvar, &QPushButton::clicked, this, protegido(&TfrmNovaMensagem::btnSalvarClick));
    connect(btnEnviar, &QPushButton::clicked, this, protegido(&TfrmNovaMensagem::btnEnviarClick));
    // Cancel closes the dialog with reject directly, outside ShowErrors, and stores nothing.
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNovaMensagem::~TfrmNovaMensagem() = default;

void TfrmNovaMensagem::Prepara(const QString& para, const QString& assunto, const QString& mensagem) {
    edtPara->setText(para);
    edtAssunto->setText(assunto);
    // Going through SetMensagem cuts a prepared body longer than kMaxMensagem.
    SetMensagem(mensagem);
}

QString TfrmNovaMensagem::Mensagem() const {
    return mmoMensagem->toPlainText();
}

void TfrmNovaMensagem::SetMensagem(const QString& texto) {
    mmoMensagem->setPlainText(texto.left(kMaxMensagem));
}

void TfrmNovaMensagem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous show events, those the program causes such as exec, run FormShow; show
    // events from the window system, such as restoring a minimized window, do not.
    if (!event->spontaneous()) ui::ShowErrors([this] { FormShow(); });
}

void TfrmNovaMensagem::FormShow() {
    auto* usuarios = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsUsuarioConUsuLog"));
    // The users list is refreshed only when it is open and has rows; a closed list stays closed
    // here and is opened by btnEnviarClick. Focus goes to Para when it is empty, else to the body,
    // as when a reply comes with its recipient prepared.
    if (usuarios->Active() && !usuarios->IsEmpty()) usuarios->Refresh();
    if (edtPara->text().isEmpty()) edtPara->setFocus();
    else mmoMensagem->setFocus();
}

// --- recipients and files -----------------------------------------------------------------------------------

void TfrmNovaMensagem::btnParaClick() {
    TfrmSelUsuario selecao(this, geral_);
    if (selecao.exec() != QDialog::Accepted) return;
    // The chosen logins, joined by ",", replace whatever Para held rather than being added to it.
    edtPara->setText(selecao.lstUsuarios.join(QLatin1Char(',')));
    edtAssunto->setFocus();
}

void TfrmNovaMensagem::btnAbrirClick() {
    const QString arquivo = EscolheArquivo(this, "dlgAbrir", QStringLiteral("Abrir"), QFileDialog::AcceptOpen);
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    // Both a failure to open and a failure while reading raise an exception that names the file
    // and gives Qt's error text; the body is left unchanged then.
    if (!f.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(arquivo, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo [%1]: %2").arg(arquivo, f.errorString()));
    // A file longer than the box's limit is cut by SetMensagem.
    SetMensagem(LeTexto(bytes));
}

void TfrmNovaMensagem::btnSalvarClick() {
    const QString arquivo = EscolheArquivo(this, "dlgSalvar", QStringLiteral("Salvar"), QFileDialog::AcceptSave);
    if (arquivo.isEmpty()) return;
    // Written to a side file and put in place only when complete, so a failure leaves any old file whole.
    os::WriteWholeFile(arquivo, Mensagem().toUtf8());
}

// --- sending ------------------------------------------------------------------------------------------------

bool TfrmNovaMensagem::Requerido(QWidget* campo, const QString& texto, const QString& nome) {
    // A text of only blanks counts as empty; the warning names the field and focus moves to it.
    if (!texto.trimmed().isEmpty()) return true;
    ui::Dialogs().messageDlg(QStringLiteral("Campo requerido não informado. [%1]").arg(nome), ui::MsgType::Warning,
                             ui::mbOK);
    campo->setFocus();
    return false;
}

void TfrmNovaMensagem::btnEnviarClick() {
    // The checks short-circuit, so only the first empty field is reported.
    if (!Requerido(edtPara, edtPara->text(), QStringLiteral("Para")) ||
        !Requerido(edtAssunto, edtAssunto->text(), QStringLiteral("Assunto")) ||
        !Requerido(mmoMensagem, Mensagem(), QStringLiteral("Mensagem")))
        return;
    TStringLista lista;
    lista.CarregaDeStringVirgula(edtPara->text());
    auto* usuarios = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsUsuarioConUsuLog"));
    if (!usuarios->Active()) usuarios->Open();
    QList<int> destinos;
    // Every recipient must be found before anything is written. An empty entry, or a login with no
    // LOGIN match, stops the send with a warning that names it and puts focus on Para. The ids
    // keep the typed order, and a repeated login gives a repeated id.
    for (const QString& login : lista) {
        if (login.isEmpty() || !usuarios->Locate(QStringLiteral("LOGIN"), login)) {
            ui::Dialogs().messageDlg(QStringLiteral("Usuário não encontrado. [%1].").arg(login), ui::MsgType::Warning,
                                     ui::mbOK);
            edtPara->setFocus();
            return;
        }
        destinos << usuarios->FieldByName(QStringLiteral("USUARIO"))->AsInteger();
    }
    // Only a successful write closes the dialog; on failure it stays open with its text for
    // another try.
    if (Grava(destinos)) accept();
}

bool TfrmNovaMensagem::Grava(const QList<int>& destinos) {
    TClientDataSet* enviadas = geralBD_->cdsMensagemEnv;
    QString erro;
    // A refused row is told here, once, with the database's text; its apply is rolled back with the others.
    const dal::TReconcileErrorEvent anterior = enviadas->OnReconcileError;
    enviadas->OnReconcileError = [&erro](TClientDataSet*, const dal::EReconcileError& e, dal::TUpdateKind,
                                         dal::TReconcileAction& acao) {
        if (erro.isEmpty()) erro = e.Message;
        acao = dal::raSkip;
    };
    struct Restaura {
        TClientDataSet* d;
        dal::TReconcileErrorEvent e;
        ~Restaura() { d->OnReconcileError = e; }
    } restaura{enviadas, anterior};

    // Every row and the change log of its post in one transaction on the connection: all or none.
    if (!dmConexao->IniciaTransacao()) throw rtl::Exception(dmConexao->GetMensagemErro());
    try {
        // Closing and reopening inside the transaction makes the appends start from a freshly read
        // list.
        enviadas->Close();
        enviadas->Open();
        QDateTime ultima;
        for (int destino : destinos) {
            // Each row its own moment, later than the one before, so a recipient named twice keeps a distinct key.
            QDateTime momento = rtl::CurrentDateTime();
            // Example: two recipients within the same clock tick get T and T+1 ms.
            if (ultima.isValid() && momento <= ultima) momento = ultima.addMSecs(1);
            ultima = momento;
            enviadas->Append();
            enviadas->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->SetAsInteger(Aplicacao->Usuario());
            enviadas->FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetAsDateTime(rtl::FromQDateTime(momento));
            enviadas->FieldByName(QStringLiteral("ASSUNTO"))->SetAsString(edtAssunto->text());
            enviadas->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(Mensagem());
            enviadas->FieldByName(QStringLiteral("USUARIO_DESTINO"))->SetAsInteger(destino);
            enviadas->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("N"));
            enviadas->Post();
            // After Post, a change still pending or a state other than browse counts as a refused
            // row; the first database message, or a general text, is thrown.
            if (enviadas->ChangeCount() > 0 || enviadas->State() != dal::dsBrowse)
                throw rtl::Exception(erro.isEmpty() ? QStringLiteral("A mensagem não foi gravada.") : erro);
        }
        // A failed commit also reaches the catch and is rolled back.
        if (!dmConexao->ComitaTransacao()) throw rtl::Exception(dmConexao->GetMensagemErro());
        return true;
    } catch (const std::exception& e) {
        // Only std::exception is caught; an rtl::Exception gives its Message, and any other gives
        // what() read as UTF-8.
        const auto* excecao = dynamic_cast<const rtl::Exception*>(&e);
        const QString mensagem = excecao ? excecao->Message : QString::fromUtf8(e.what());
        // The rollback comes first; then an unposted row is cancelled, pending changes are dropped
        // and the list is closed. The reopen runs in its own ShowErrors, so if it fails its error
        // is shown and the send's message still follows.
        dmConexao->RollbackTransacao();
        // The list is read again: nothing of this send is in it, nor in the database.
        if (enviadas->State() != dal::dsBrowse) enviadas->Cancel();
        enviadas->CancelUpdates();
        enviadas->Close();
        ui::ShowErrors([enviadas] { enviadas->Open(); });
        ui::Dialogs().messageDlg(mensagem, ui::MsgType::Error, ui::mbOK);
        return false;
    }
}

#include "session/aplicacao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

#include "platform/os/dynamic_library.h"
#include "platform/os/log_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/qt_dialogs.h"
#include "session/textos_componentes.h"
#include "utilities/zubo_utils.h"

TAplicacao* Aplicacao = nullptr;

namespace {

// Menu codes that every user sees, whatever the group's rights.
constexpr qint64 kMenusSempreVisiveis[] = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};

// The message-box buttons follow the Portuguese texts when the interactive dialogs are in use; a scripted
// or logging service (tests, unattended runs) is left as it is.
void bindDialogButtons() {
    if (dynamic_cast<ui::QtDialogs*>(&ui::Dialogs()))
        ui::SetDialogs(std::make_unique<ui::QtDialogs>(TextosBotoesDialogo()));
}

}  // namespace

TAplicacao::TAplicacao(QObject* AOwner) : dal::TComponent(AOwner) {
    FDataProcessamento = rtl::Date();
    SetPosicaoForm(30);
    FPctMaxMemoriaUsada = 85;
    FIdioma = 1;
    FRevendaMontadora = QStringLiteral("N");
    FRedirecionador = QStringLiteral("N");
    FUsuarioOracle = QStringLiteral("Zubo");
    FTempoLock = -1;
    FCaixaUsuarioRevenda = -1;
    FImpressoraUsuarioRomaneio = -1;
    FVersaoBD = QStringLiteral("3.03U01");  // the database version this program is built for
    FVersaoEIS = QStringLiteral("7.0");
    // No built-in database password: it comes from the password file of the update folder only.
    for (qint64 menu : kMenusSempreVisiveis)
        LstMenuSempreVisivel.Add(menu);
    LstMenuSempreVisivel.Sort();

    if (FMostrarParametrosVW) {
        fTimer = new QTimer(this);
        fTimer->setInterval(1000);
        fTimer->setSingleShot(false);
        connect(fTimer, &QTimer::timeout, this, [this] { fTimerTimer(); });
    }

    AplicaTextosPortugues();
    bindDialogButtons();
}

TAplicacao::~TAplicacao() {
    if (Aplicacao == this)
        Aplicacao = nullptr;
}

int TAplicacao::PosicaoForm() const { return 20; }

void TAplicacao::SetPosicaoForm(int Value) { FPosicaoForm = Value; }

void TAplicacao::SetBrisarVW(bool Value) {
    FBrisarVW = Value;
    if (FMostrarParametrosVW) {
        // The program embeds its brand icons as resources of these names.
        const QIcon icone(Value ? QStringLiteral(":/IconVW") : QStringLiteral(":/IconWBrisar"));
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setWindowIcon(icone);
        if (fTimer) {
            fContIcone = 0;
            fTimer->start();
        }
    }
}

QString TAplicacao::BuscaCnpjBase(const QString& PCNPJ) {
    const QString cnpj = rtl::Trim(PCNPJ);
    return cnpj.size() > 6 ? cnpj.left(cnpj.size() - 6) : QString();
}

QString TAplicacao::PastaPrograma() const {
    return FPastaPrograma.isEmpty() ? os::ProgramFolder() : FPastaPrograma;
}

void TAplicacao::Reporta(const QString& Texto, bool Aviso) {
    if (FOcultoEIS) {
        // One message, one log line: its lines joined as the unattended dialogs join them.
        QString linha = Texto;
        linha.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        EscreveLog(QStringLiteral("logeis.txt"), linha); // nowhere else to put it in the silent mode
        return;
    }
    ui::Dialogs().messageDlg(Texto, Aviso ? ui::MsgType::Warning : ui::MsgType::Error, ui::mbOK);
}

QString ValorParaMensagem(const QString& Valor) {
    constexpr int kMaximo = 100;
    return SemControle(Valor.size() > kMaximo ? Valor.left(kMaximo) + QStringLiteral("...") : Valor);
}

QString CaminhoArquivo(const QString& Pasta, const QString& Nome) {
    QString pasta = Pasta;
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return pasta.endsWith(QLatin1Char('/')) ? pasta + Nome : pasta + QLatin1Char('/') + Nome;
}

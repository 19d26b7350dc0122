// Pelmar: the main window (whose creation runs the start-up), the converter form as an MDI child and the
// login form, then the event loop; showing the main window logs the user in.
//   pelmar [/USU=<login> /SEN=<password>] [/EMP=<company> /REV=<dealer>] [/MEN=<menu code> [/PRO=<process>]]
//   pelmar <login> <password>
// Exit code: 0 normal end (or an update started), 1 the start-up or the login failed.
#include <QApplication>

#include "shell/dialogos_programa.h"
#include "shell/frm_login.h"
#include "shell/frm_tela.h"

int main(int argc, char** argv) {
    // An unattended run on a machine without a display still needs a window system for its windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarnek ZOV Brisar (Pelmar)"));
    const QStringList parametros = QApplication::arguments().mid(1);
    TDialogosDoPrograma dialogos(parametros);

    auto* tela = new TfrmTela;
    if (!tela->FormCreate()) {
        delete tela;
        return 1;
    }
    tela->MostraConversor();
    auto* login = new TfrmLogin(tela);
    tela->show();
    const int codigo = app.exec();
    const int saida = tela->Encerrado ? tela->CodigoSaida : qMax(codigo, tela->CodigoSaida);
    delete login;
    delete tela;
    return saida;
}

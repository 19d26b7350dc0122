// Renders the main window with its "Sistema" menu open, the environment dialog, the about box, the windows
// tiled ("Janelas" > "Lado a Lado") and the main window once the about box's OK closed it to PNG files:
// into $PELMAR_SCREENSHOTS when set (scripts/screenshots.sh runs this under Xvfb), else into a temporary folder.
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "shell/frm_mnt_ambiente.h"
#include "shell/frm_sobre.h"
#include "startup_fixture.h"

namespace {

class ScreenshotsTestTela : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        const QByteArray env = qgetenv("PELMAR_SCREENSHOTS");
        pastaSaida = env.isEmpty() ? temporaria.path() : QString::fromLocal8Bit(env);
        QDir().mkpath(pastaSaida);
        const char* menus[] = {"10000, NULL, 'Sistema', 'M'",          "11000, 10000, 'Troca de Ambiente', 'F'",
                               "12000, 10000, 'Efetuar Login Novamente', 'F'", "14000, 10000, 'Alterar Senha', 'F'",
                               "19000, 10000, 'Sair', 'F'",            "990000, NULL, 'Ajuda', 'M'",
                               "999000, 990000, 'Sobre', 'F'"};
        for (const char* m : menus)
            Sql(QString("insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, ATIVO) values (%1, 'S')").arg(m));
        Sql("insert into GER_SOBRE (PROGRAMA, VER_PROGRAMA, VER_BD, SCRIPT, DES_CLIENTE, OPCAO_MENU) values "
            "('Brisar', '3.03U01', '3.03U01', 'script_30301.sql', 'Troca de ambiente revisada.', 11000)");
        Sql("insert into GER_SOBRE (PROGRAMA, VER_PROGRAMA, VER_BD, SCRIPT, DES_CLIENTE) values "
            "('Brisar', '3.02U05', '3.02U05', 'script_30205.sql', 'Cadastro de empresas.')");
    }
    void Grava(const QImage& imagem, const QString& nome) {
        const QString arquivo = QDir(pastaSaida).filePath(nome + ".png");
        ASSERT_TRUE(imagem.save(arquivo)) << arquivo.toStdString();
        EXPECT_GE(QImage(arquivo).width(), 300) << nome.toStdString();
    }
    QTemporaryDir temporaria;
    QString pastaSaida;
};

TEST_F(ScreenshotsTestTela, MainWindowMenuEnvironmentAndAbout) {
    // Shown as the program shows it: the login of the command line runs once the window is up.
    aplicacao->SetDriverBanco("Firebird");
    tela->Parametros = {"/USU=ANA", "/SEN=SEGREDO1"};
    tela->resize(900, 600);
    tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
    for (int i = 0; i < 200 && tela->mnuPrincipal->actions().isEmpty(); ++i) QTest::qWait(50);
    ASSERT_FALSE(tela->mnuPrincipal->actions().isEmpty()) << dialogs->texts().join('|').toStdString();

    // The main window with its first menu open: the menu is a window of its own, drawn over the window.
    QAction* sistema = tela->mnuPrincipal->actions().value(0);
    ASSERT_TRUE(sistema && sistema->menu());
    tela->mnuPrincipal->setActiveAction(sistema);
    QMenu* menu = sistema->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QCoreApplication::processEvents();
    QImage janela = tela->grab().toImage();
    {
        QPainter p(&janela);
        p.drawPixmap(tela->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    Grava(janela, "tela_menu_sistema");
    menu->close();

    TfrmMntAmbiente ambiente(tela.get());
    ambiente.FormShow();
    ambiente.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ambiente));
    Grava(ambiente.grab().toImage(), "ambiente");
    ambiente.close();

    tela->ChamaMenu(999000);
    QMdiSubWindow* janelaSobre = tela->mdiArea->activeSubWindow();
    ASSERT_TRUE(janelaSobre);
    auto* sobre = dynamic_cast<TFrmSobre*>(janelaSobre->widget());
    ASSERT_TRUE(sobre);
    janelaSobre->resize(660, 600);
    QCoreApplication::processEvents();
    Grava(sobre->grab().toImage(), "sobre");

    // "Janelas" > "Lado a Lado" with the about box and the converter open: both inside the client area.
    tela->MostraConversor();
    const QRect antes = tela->geometry();
    tela->ChamaMenu(983000);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->geometry(), antes);
    Grava(tela->grab().toImage(), "janelas_lado_a_lado");

    // The about box's OK: its frame goes with it, the converter stays.
    QTest::mouseClick(sobre->btnOK, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(tela->mdiArea->subWindowList().size(), 1);
    Grava(tela->grab().toImage(), "sobre_fechado");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    tela->FechaJanelas();
}

} // namespace

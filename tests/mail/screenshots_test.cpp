// Renders the mailbox, the compose window, the recipient picker and the mail options to PNG files: into
// $PELMAR_SCREENSHOTS when set (scripts/screenshots.sh runs this under Xvfb), else into a temporary folder.
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "mail/frm_correio.h"
#include "mail/frm_nova_mensagem.h"
#include "mail/frm_opcoes_correio.h"
#include "mail/frm_sel_usuario.h"
#include "tests/mail/fixture.h"

namespace {

// Fixture that only adds a save step; each test renders windows and saves them as images.
class CorreioScreenshots : public CorreioFixture {
protected:
    // Processes pending events before grabbing so the widget is laid out and painted, then saves
    // the grab as "<nome>.png". The test fails if the file cannot be written or if the saved image
    // is narrower than 200 pixels.
    void Grava(QWidget* w, const QString& nome) {
        const QByteArray env = qgetenv("PELMAR_SCREENSHOTS");
        // When the variable is unset or empty, the images go into the fixture's temporary folder
        // instead.
        const QString pasta = env.isEmpty() ? temporaria.path() : QString::fromLocal8Bit(env);
        QDir().mkpath(pasta);
        QCoreApplication::processEvents();
        const QString arquivo = QDir(pasta).filePath(nome + ".png");
        ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
        EXPECT_GE(QImage(arquivo).width(), 200) << nome.toStdString();
    }
    // QTemporaryDir removes its folder when the fixture is destroyed, so images written here do
    // not outlast the test.
    QTemporaryDir temporaria;
};

TEST_F(CorreioScreenshots, MailFormsScreenshots) {
    // Two incoming messages for user 1, from users 2 and 3: one with the default situation "N" and
    // one with "L".
    Mensagem(QDateTime(QDate(2026, 3, 5), QTime(9, 15)), 2, 1, "Pedido de peças", "Chegaram as pastilhas de freio.");
    Mensagem(QDateTime(QDate(2026, 3, 8), QTime(10, 0)), 3, 1, "Reunião", "Reunião amanhã às 9h.", "L");
    QMdiArea area;
    area.resize(760, 520);
    // No delete is needed: once added, the form belongs to the area's sub-window.
    auto* correio = new TfrmCorreio;
    area.addSubWindow(correio);
    area.show();
    correio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Grava(&area, "correio");

    TfrmNovaMensagem nova;
    // A recipient, a subject and a body that starts with two empty lines before the signature
    // lines.
    nova.Prepara("BRUNO", "Pedido de peças", "\n\nAna Lima\nTerça, 10/03/2026 14:30:00");
    nova.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nova));
    Grava(&nova, "correio_nova_mensagem");

    TfrmSelUsuario sel;
    sel.show();
    // Picking the group option before the grab renders the picker with its group combo enabled.
    QTest::mouseClick(sel.rbGrupo, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sel));
    Grava(&sel, "correio_sel_usuario");

    TfrmOpcoesCorreio opcoes;
    opcoes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opcoes));
    Grava(&opcoes, "correio_opcoes");
    // None of the four windows raised a dialog while opening or being rendered.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
}

} // namespace

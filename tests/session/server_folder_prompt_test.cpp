/*
 * Tests how the session finds its server folder. The folder is read from the first line of the ini
 * file in the program folder, or asked for in a prompt when that file is missing.
 * quandoAbrirPrompt queues the prompt steps on a zero-delay timer before AbriArqIni is called, so
 * the steps run while the prompt is open. Their results go into captured variables that are
 * checked after AbriArqIni returns. Each test starts from SessionFixture's temporary folders and
 * scripted dialogs, and the checks read the dialogs' record of shown messages.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "session/frm_local_servidor.h"
#include "tests/session/session_fixture.h"

namespace {

using sessiontest::SessionFixture;

// Runs `passos` on the prompt once it is open; a prompt left open afterwards is cancelled.
void quandoAbrirPrompt(std::function<void(TfrmLocalServidor&)> passos) {
    // A zero-delay timer fires only when events are next processed, so this must be queued before
    // the call that opens the prompt; it then scans the top-level widgets for a visible prompt.
    QTimer::singleShot(0, [passos] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* frm = qobject_cast<TfrmLocalServidor*>(w);
            if (!frm || !frm->isVisible())
                continue;
            passos(*frm);
            // Steps that neither accept nor cancel would leave the prompt waiting; rejecting it
            // here lets the call that opened it return.
            if (frm->isVisible())
                frm->reject();
            return;
        }
        // Reached only when no visible prompt exists at the moment the timer fires.
        ADD_FAILURE() << "the prompt did not open";
    });
}

class ServerFolderPrompt : public SessionFixture {
protected:
    QString ini() const { return arquivo("programa/brisar.ini"); }
};

TEST_F(ServerFolderPrompt, ExistingFileGivesTheServerFolder) {
    // Only the first line counts and its CRLF end is dropped, giving "/srv/brisar"; the second
    // line is ignored.
    grava(ini(), "/srv/brisar\r\nsegunda linha\r\n");
    EXPECT_TRUE(aplicacao.AbriArqIni());
    EXPECT_EQ(aplicacao.LocalServidor(), "/srv/brisar");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ServerFolderPrompt, AcceptsOnlyAFolderHoldingTheConnectionFile) {
    gravaConexao("[BANCODADOS]=INTERBASE\n");
    // The fixture writes no ini file, so AbriArqIni opens the prompt; these start at values
    // opposite to those the checks expect.
    bool okInicial = true, okBrancos = true, abertoAposErro = false;
    QString titulo, rotulo;
    quandoAbrirPrompt([&](TfrmLocalServidor& frm) {
        titulo = frm.windowTitle();
        rotulo = frm.findChild<QLabel*>("lblLocalServidor")->text();
        auto* edt = frm.findChild<QLineEdit*>("edtLocalServidor");
        auto* ok = frm.findChild<QPushButton*>("btnOk");
        okInicial = ok->isEnabled();
        // Blanks alone keep OK disabled, just as empty input does.
        QTest::keyClicks(edt, "   ");
        okBrancos = ok->isEnabled();
        edt->clear();
        // The program folder holds no conexao.dat, so this click must show the warning and leave
        // the prompt open.
        QTest::keyClicks(edt, pasta("programa"));
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        abertoAposErro = frm.isVisible();
        // The server folder holds the connection file written above, so this click is accepted.
        edt->setText(pasta("servidor"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(aplicacao.AbriArqIni());
    EXPECT_EQ(titulo, "Local Servidor");
    EXPECT_EQ(rotulo, "Informe o caminho do servidor");
    EXPECT_FALSE(okInicial);
    EXPECT_FALSE(okBrancos);
    EXPECT_TRUE(abertoAposErro);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_EQ(dialogs->shown()[0].text, "Caminho inválido. Arquivo [conexao.dat] não foi encontrado.");
    EXPECT_EQ(aplicacao.LocalServidor(), pasta("servidor"));
    // The accepted folder is saved as the ini file's only line, ended by LF.
    EXPECT_EQ(QString::fromUtf8(le(ini())), pasta("servidor") + "\n");

    // The next run reads the file and goes on to the connection file.
    TAplicacao seguinte;
    seguinte.SetPastaPrograma(pasta("programa"));
    EXPECT_TRUE(seguinte.AbriArqIni());
    EXPECT_TRUE(seguinte.AbriArqDat());
    EXPECT_EQ(seguinte.BancoDados(), "INTERBASE");
}

TEST_F(ServerFolderPrompt, CancelledPromptEndsStartUp) {
    quandoAbrirPrompt([](TfrmLocalServidor& frm) {
        QTest::keyClicks(frm.findChild<QLineEdit*>("edtLocalServidor"), "/algum/lugar");
        QTest::mouseClick(frm.findChild<QPushButton*>("btnCancelar"), Qt::LeftButton);
    });
    // Cancelling makes AbriArqIni return false and leaves no ini file behind.
    EXPECT_FALSE(aplicacao.AbriArqIni());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogs->shown()[0].text, QString("[Erro 2001] Não consegui abrir o arquivo [%1].").arg(ini()));
    EXPECT_FALSE(QFile::exists(ini()));

    // In the silent mode the same message goes to the log instead.
    aplicacao.SetOcultoEIS(true);
    quandoAbrirPrompt([](TfrmLocalServidor& frm) { frm.reject(); });
    EXPECT_FALSE(aplicacao.AbriArqIni());
    // Still one message: in silent mode the error goes to logeis.txt in the current folder, not to
    // a dialog.
    EXPECT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(QString::fromUtf8(le(arquivo("logeis.txt")))
                    .endsWith(QString("] : [Erro 2001] Não consegui abrir o arquivo [%1].\n").arg(ini())));
}

}  // namespace

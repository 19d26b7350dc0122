// The mailbox on the message lists: boxes, date window, read marks, deletes per box, the bodies of new,
// reply and forward, print to PDF, the change log, and closing with Esc.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "mail/frm_correio.h"
#include "mail/frm_nova_mensagem.h"
#include "tests/mail/fixture.h"

namespace {

// Fixture with seven messages. The first number passed is the sender and the second the recipient;
// the session user is 1. Estado reports the recipient side, a slash, then the sender side, for
// example "N/E" after the sender deleted a still unread message.
class Correio : public CorreioFixture {
protected:
    void SetUp() override {
        CorreioFixture::SetUp();
        // Seeded as already read, so the first unread inbox row is the next one.
        Mensagem(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 2, 1, "Lida antes", "Bom dia", "L");
        Mensagem(QDateTime(QDate(2026, 3, 5), QTime(9, 15)), 2, 1, "Primeira nova", "Olá Ana");
        Mensagem(QDateTime(QDate(2026, 3, 8), QTime(10, 0)), 3, 1, "Segunda nova", "Reunião amanhã");
        // Dated a month before the others, so it falls outside the default thirty-day window.
        Mensagem(QDateTime(QDate(2026, 2, 7), QTime(12, 0)), 2, 1, "Antiga", "Fora da janela");
        // State E puts it in the bin instead of the inbox.
        Mensagem(QDateTime(QDate(2026, 3, 2), QTime(11, 0)), 2, 1, "Na lixeira", "Descartada", "E");
        // The recipient deleted it for good. The sent box still lists it and shows it as read.
        Mensagem(QDateTime(QDate(2026, 3, 3), QTime(11, 0)), 1, 2, "Enviada lida", "Já apagada", "D");
        Mensagem(QDateTime(QDate(2026, 3, 4), QTime(11, 0)), 1, 3, "Enviada nova", "Ainda não lida");
    }
    // The form is destroyed first, while the data module and connection still exist. The preview
    // hook is cleared because the print test's hook captures locals by reference.
    void TearDown() override {
        correio.reset();
        TfrmCorreio::SetPrevia({});
        CorreioFixture::TearDown();
    }
    // The window is made active and waited for, because read marks depend on the inbox grid having
    // the focus.
    TfrmCorreio* Abre() {
        correio = std::make_unique<TfrmCorreio>();
        correio->show();
        correio->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(correio.get()));
        return correio.get();
    }
    // The subjects of the visible box, in grid order.
    QStringList Assuntos(QTableView* grade) {
        // The column is found by its title, so the helper does not depend on column order. Without
        // an "Assunto" column it reads invalid indexes and returns empty strings.
        auto* m = grade->model();
        int coluna = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == "Assunto") coluna = c;
        QStringList s;
        for (int r = 0; r < m->rowCount(); ++r)
            s << m->index(r, coluna).data().toString();
        return s;
    }
    // Walks the header in visual order and skips hidden sections, so the list matches what the
    // user sees.
    QStringList Titulos(QTableView* grade) {
        QStringList t;
        QHeaderView* h = grade->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l)) t << grade->model()->headerData(l, Qt::Horizontal).toString();
        }
        return t;
    }
    // Reads the dataset's current record, which shows whether the dataset cursor follows the grid.
    QString Atual() { return bd->cdsMensagemRec->FieldByName("ASSUNTO")->AsString(); }
    void Pagina(QWidget* pagina) { correio->pgcCorreio->setCurrentWidget(pagina); }
    // The recipient, subject and body the compose window opens with after the click (the window is cancelled).
    QStringList Escrita(QPushButton* botao) {
        // The callback runs while the modal is open inside mouseClick, so the list is filled
        // before the helper returns. If no window opens, the list is empty.
        QStringList campos;
        AoAbrirModal([&](QWidget* w) {
            auto* nova = qobject_cast<TfrmNovaMensagem*>(w);
            // On failure the assertion returns only from the callback.
            ASSERT_NE(nova, nullptr);
            campos << nova->edtPara->text() << nova->edtAssunto->text() << nova->Mensagem();
        });
        QTest::mouseClick(botao, Qt::LeftButton);
        return campos;
    }
    // Read marks and deletes each add one row here.
    int LogsMensagem() { return Inteiro("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_MENSAGEM'"); }

    std::unique_ptr<TfrmCorreio> correio;
};

TEST_F(Correio, OpensOnTheInboxAtTheFirstUnreadMessageWithinThirtyDays) {
    Abre();
    EXPECT_EQ(correio->windowTitle(), "Correio Eletrônico");
    EXPECT_EQ(correio->size(), QSize(653, 423));
    EXPECT_EQ(correio->CampoIndice, "DTA_MENSAGEM");
    EXPECT_EQ(correio->pgcCorreio->currentWidget(), correio->tbsEntrada);
    // The print page exists but is not offered as a tab.
    EXPECT_FALSE(correio->pgcCorreio->isTabVisible(correio->pgcCorreio->indexOf(correio->tbsImprimir)));
    EXPECT_EQ(Titulos(correio->grdEntrada), QStringList({"Lida", "Enviado por", "Assunto", "Data Mensagem",
                                                         "Usuário origem", "Usuário destino"}));
    // Ascending by date. The old message and the binned one are absent.
    EXPECT_EQ(Assuntos(correio->grdEntrada), QStringList({"Lida antes", "Primeira nova", "Segunda nova"}));
    // The first unread row is current, shown in the pane, and still unread.
    EXPECT_EQ(Atual(), "Primeira nova");
    EXPECT_EQ(correio->grdEntrada->currentIndex().row(), 1);
    EXPECT_EQ(correio->mmoMensagem->toPlainText(), "Olá Ana");
    EXPECT_TRUE(correio->grdEntrada->hasFocus());
    // Opening on the row does not mark it read, even though the grid has the focus.
    EXPECT_EQ(Estado("Primeira nova"), "N/");
    EXPECT_TRUE(correio->btnResponder->isEnabled());
    EXPECT_EQ(correio->btnExcluir->text(), "Ex&cluir");

    // A message that arrives is shown after Receive, not before.
    Mensagem(QDateTime(QDate(2026, 3, 10), QTime(14, 0)), 2, 1, "Chegou agora", "Nova");
    // The grid shows a snapshot loaded on open, so only Receive reloads it.
    EXPECT_FALSE(Assuntos(correio->grdEntrada).contains("Chegou agora"));
    QTest::mouseClick(correio->btnReceber, Qt::LeftButton);
    EXPECT_TRUE(Assuntos(correio->grdEntrada).contains("Chegou agora"));
    // "Todas as Mensagens" widens the window to 01/01/1900.
    correio->chkTodasMensagens->setChecked(true);
    // The wider window brings the older message in, first by date.
    EXPECT_EQ(Assuntos(correio->grdEntrada).first(), "Antiga");
    correio->chkTodasMensagens->setChecked(false);
    EXPECT_FALSE(Assuntos(correio->grdEntrada).contains("Antiga"));

    // The other boxes: the sent box shows the deleted-for-good row as read, and cannot reply.
    Pagina(correio->tbsEnviados);
    EXPECT_EQ(Titulos(correio->grdEnviados),
              QStringList({"Lida", "Para", "Assunto", "Data/Hora", "Usuário origem", "Usuário destino"}));
    EXPECT_EQ(Assuntos(correio->grdEnviados), QStringList({"Enviada lida", "Enviada nova"}));
    dal::TClientDataSet* env = bd->cdsMensagemEnv;
    ASSERT_TRUE(env->Locate("ASSUNTO", "Enviada lida"));
    // The row the recipient deleted for good shows as read to the sender.
    EXPECT_EQ(env->FieldByName("LIDA")->AsString(), "S");
    // The recipient's login, not a name.
    EXPECT_EQ(env->FieldByName("ENVIADOPARA")->AsString(), "BRUNO");
    ASSERT_TRUE(env->Locate("ASSUNTO", "Enviada nova"));
    EXPECT_EQ(env->FieldByName("LIDA")->AsString(), "N");
    EXPECT_FALSE(correio->btnResponder->isEnabled());
    EXPECT_TRUE(correio->grdEnviados->hasFocus());
    Pagina(correio->tbsLixeira);
    EXPECT_EQ(Assuntos(correio->grdLixeira), QStringList({"Na lixeira"}));
    // In the bin the caption carries the function number the delete needs.
    EXPECT_EQ(correio->btnExcluir->text(), "Ex&cluir (342)");
    EXPECT_TRUE(correio->btnExcluir->isEnabled());
    EXPECT_TRUE(correio->btnResponder->isEnabled());
    // The pane follows the bin's current row.
    EXPECT_EQ(correio->mmoMensagem->toPlainText(), "Descartada");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
}

// Every box opens at its left edge, with "Lida" and the sender or recipient in view, and each column as wide as
// its title and its texts (a very long subject is cut at a bound, the pane shows it whole), on one line.
TEST_F(Correio, GridsShowTheirColumnsWholeFromTheLeft) {
    const QString longo = QString("Assunto muito comprido ").repeated(3).left(40);
    Mensagem(QDateTime(QDate(2026, 3, 9), QTime(7, 30)), 3, 1, longo, "Texto");
    Abre();
    // Narrow on purpose, so the columns cannot all fit and the left edge must stay in view.
    correio->resize(380, 423); // as narrow as a tiled window beside another one
    // The inbox comes last so the checks after the loop see it current.
    for (QWidget* pagina : {correio->tbsEnviados, correio->tbsLixeira, correio->tbsEntrada}) {
        Pagina(pagina);
        // Lets the page switch and its column sizing run before measuring.
        QApplication::processEvents();
        auto* grade = pagina->findChild<QTableView*>();
        ASSERT_NE(grade, nullptr);
        SCOPED_TRACE(grade->objectName().toStdString());
        QHeaderView* h = grade->horizontalHeader();
        EXPECT_EQ(grade->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(grade->wordWrap());
        int primeira = -1;
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (h->isSectionHidden(l)) continue;
            if (primeira < 0) primeira = l;
            const QString titulo = grade->model()->headerData(l, Qt::Horizontal).toString();
            const int largura = grade->columnWidth(l);
            EXPECT_LE(largura, 260) << titulo.toStdString();
            EXPECT_GE(largura, qMin(h->sectionSizeHint(l), 260)) << titulo.toStdString();
            for (int r = 0; r < grade->model()->rowCount(); ++r) {
                const QString texto = grade->model()->index(r, l).data().toString();
                // Six pixels of margin over the text width, capped at the same 260 bound.
                EXPECT_GE(largura, qMin(grade->fontMetrics().horizontalAdvance(texto) + 6, 260))
                    << titulo.toStdString() << ": " << texto.toStdString();
            }
            if (titulo == "Assunto" && pagina == correio->tbsEntrada) EXPECT_EQ(largura, 260); // the long subject
        }
        ASSERT_GE(primeira, 0);
        EXPECT_EQ(grade->model()->headerData(primeira, Qt::Horizontal).toString(), "Lida");
        // The first visible column starts at the viewport's left edge, so nothing is scrolled
        // away.
        EXPECT_EQ(grade->columnViewportPosition(primeira), 0);
        if (grade->currentIndex().isValid()) EXPECT_EQ(grade->currentIndex().column(), primeira);
        // The second column (the sender or the recipient) is in view too.
        const int segunda = h->logicalIndex(h->visualIndex(primeira) + 1);
        EXPECT_LE(grade->columnViewportPosition(segunda) + grade->columnWidth(segunda), grade->viewport()->width());
    }
    Pagina(correio->tbsEntrada);
    ASSERT_TRUE(bd->cdsMensagemRec->Locate("ASSUNTO", longo));
    EXPECT_EQ(correio->mmoMensagem->toPlainText(), "Texto");
}

TEST_F(Correio, MarksReadOnlyWhileTheInboxGridHasTheFocus) {
    Abre();
    // Keyboard: the next row becomes current and is read at once.
    QTest::keyClick(correio->grdEntrada, Qt::Key_Down);
    EXPECT_EQ(Atual(), "Segunda nova");
    EXPECT_EQ(Estado("Segunda nova"), "L/");
    EXPECT_EQ(Estado("Primeira nova"), "N/");
    // The dataset field changes too, not just the stored state.
    EXPECT_EQ(bd->cdsMensagemRec->FieldByName("LIDA")->AsString(), "S");
    // Click on the row already current: read as well.
    QTest::keyClick(correio->grdEntrada, Qt::Key_Up);
    EXPECT_EQ(Estado("Primeira nova"), "L/");
    Sql("update GER_MENSAGEM set SITUACAO = 'N' where ASSUNTO = 'Primeira nova'");
    // Receive reloads the unread state, and the focus stays on the button afterwards.
    QTest::mouseClick(correio->btnReceber, Qt::LeftButton);
    bd->cdsMensagemRec->Locate("ASSUNTO", "Primeira nova");
    EXPECT_EQ(Estado("Primeira nova"), "N/"); // the focus is on the button: not read
    const QTableView* g = correio->grdEntrada;
    // The cell of the current row in the first visual column, so the click does not change rows.
    const QRect celula = g->visualRect(g->model()->index(g->currentIndex().row(), g->horizontalHeader()->logicalIndex(0)));
    QTest::mouseClick(correio->grdEntrada->viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(Estado("Primeira nova"), "L/");
    // A row made current while the focus is elsewhere stays unread.
    Sql("update GER_MENSAGEM set SITUACAO = 'N' where ASSUNTO = 'Segunda nova'");
    QTest::mouseClick(correio->btnReceber, Qt::LeftButton);
    // The focus is moved off the grid before the row changes.
    correio->btnNova->setFocus();
    bd->cdsMensagemRec->Locate("ASSUNTO", "Segunda nova");
    EXPECT_EQ(correio->grdEntrada->currentIndex().row(), 2);
    EXPECT_EQ(Estado("Segunda nova"), "N/");
    // Each read mark wrote its change log.
    EXPECT_EQ(LogsMensagem(), 3);
}

TEST_F(Correio, DeletesMoveEachSideOfTheRowIndependently) {
    Abre();
    // Taken after opening, so only the changes below are counted.
    const int logs = LogsMensagem();
    // Inbox: to the bin.
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    EXPECT_EQ(Estado("Primeira nova"), "E/");
    EXPECT_EQ(Assuntos(correio->grdEntrada), QStringList({"Lida antes", "Segunda nova"}));
    EXPECT_EQ(LogsMensagem(), logs + 1);
    // Bin: asked first; No keeps it, Yes deletes it for good.
    Pagina(correio->tbsLixeira);
    // The bin is located in the same dataset as the inbox.
    ASSERT_TRUE(bd->cdsMensagemRec->Locate("ASSUNTO", "Primeira nova"));
    // The queued answer replies to the next confirmation shown.
    dialogs->queueAnswer(ui::mrNo);
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    EXPECT_EQ(Estado("Primeira nova"), "E/");
    dialogs->queueAnswer(ui::mrYes);
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    EXPECT_EQ(Estado("Primeira nova"), "D/");
    EXPECT_EQ(dialogs->texts(), QStringList(2, "Deseja excluir permanentemente esta mensagem?"));
    EXPECT_EQ(dialogs->shown().back().type, ui::MsgType::Confirmation);
    // A row deleted for good leaves the bin.
    EXPECT_EQ(Assuntos(correio->grdLixeira), QStringList({"Na lixeira"}));
    // Sent box: only the sender's side.
    Pagina(correio->tbsEnviados);
    ASSERT_TRUE(bd->cdsMensagemEnv->Locate("ASSUNTO", "Enviada nova"));
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    // Only the sender side changes. The recipient still has it unread.
    EXPECT_EQ(Estado("Enviada nova"), "N/E");
    EXPECT_EQ(Assuntos(correio->grdEnviados), QStringList({"Enviada lida"}));
    // An empty box: nothing happens.
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    // The click above deleted the last sent row.
    EXPECT_EQ(Estado("Enviada lida"), "D/E");
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    EXPECT_EQ(Assuntos(correio->grdEnviados), QStringList());
    dialogs->clear();
    QTest::mouseClick(correio->btnExcluir, Qt::LeftButton);
    QTest::mouseClick(correio->btnEncaminhar, Qt::LeftButton); // no row: no window
    EXPECT_TRUE(dialogs->shown().empty());
    // Four changes: to the bin, deleted for good, and the two sent rows. The No answer and the
    // clicks on the empty box add none.
    EXPECT_EQ(LogsMensagem(), logs + 4);
}

TEST_F(Correio, BinDeleteNeedsFunction342) {
    // Removes every function granted to the session user.
    Sql("delete from GER_FUNCAO_USUARIO where USUARIO = 1");
    // Drops the cached permissions so the removal is seen.
    geral->DescartaPermissoes();
    Abre();
    Pagina(correio->tbsLixeira);
    EXPECT_EQ(correio->btnExcluir->text(), "Ex&cluir (342)");
    EXPECT_FALSE(correio->btnExcluir->isEnabled());
    Pagina(correio->tbsEntrada);
    // Deleting from the inbox does not need the function.
    EXPECT_TRUE(correio->btnExcluir->isEnabled());
    EXPECT_EQ(correio->btnExcluir->text(), "Ex&cluir");
}

TEST_F(Correio, NewReplyAndForwardBodies) {
    Abre();
    // The blank lines, the session user's name and the current date open every composed body;
    // reply and forward add the separator.
    const QString cabecalho = "\n\nAna Lima\nTerça, 10/03/2026 14:30:00\n"
                              "-------------- MENSAGEM ORIGINAL --------------\n";
    // A new message has no recipient or subject, and its body is the header without the separator.
    EXPECT_EQ(Escrita(correio->btnNova), QStringList({"", "", "\n\nAna Lima\nTerça, 10/03/2026 14:30:00"}));
    // Reply on the inbox's current row: the sender's name and the date are added below the text.
    EXPECT_EQ(Escrita(correio->btnResponder),
              QStringList({"BRUNO", "RESPOSTA: Primeira nova",
                           cabecalho + "Olá Ana\nBruno Reis\nQuinta, 05/03/2026 09:15:00"}));
    // Forward from the inbox tests the sender's login.
    EXPECT_EQ(Escrita(correio->btnEncaminhar),
              QStringList({"", "ENC.: Primeira nova", cabecalho + "Olá Ana\nBruno Reis\nQuinta, 05/03/2026 09:15:00"}));
    // A text that already holds the sender's name (reply) or login (forward) is quoted alone.
    Sql("update GER_MENSAGEM set MENSAGEM = 'Resposta anterior\nBruno Reis\nQuarta' where ASSUNTO = 'Primeira nova'");
    // Reloads so the dataset holds the new text before composing.
    QTest::mouseClick(correio->btnReceber, Qt::LeftButton);
    bd->cdsMensagemRec->Locate("ASSUNTO", "Primeira nova");
    // The text already holds the sender's name, so a reply adds no signature.
    EXPECT_EQ(Escrita(correio->btnResponder).value(2), cabecalho + "Resposta anterior\nBruno Reis\nQuarta");
    // The forward checks the login instead, which is absent here, so the name and date are added
    // again.
    EXPECT_EQ(Escrita(correio->btnEncaminhar).value(2),
              cabecalho + "Resposta anterior\nBruno Reis\nQuarta\nBruno Reis\nQuinta, 05/03/2026 09:15:00");
    Sql("update GER_MENSAGEM set MENSAGEM = 'Aviso do BRUNO' where ASSUNTO = 'Primeira nova'");
    QTest::mouseClick(correio->btnReceber, Qt::LeftButton);
    bd->cdsMensagemRec->Locate("ASSUNTO", "Primeira nova");
    EXPECT_EQ(Escrita(correio->btnEncaminhar).value(2), cabecalho + "Aviso do BRUNO");
    // Forward from the sent box tests the sender's name (the session user's).
    Pagina(correio->tbsEnviados);
    // From the sent box the signature uses the session user's name and the sent message's date.
    bd->cdsMensagemEnv->Locate("ASSUNTO", "Enviada nova");
    EXPECT_EQ(Escrita(correio->btnEncaminhar),
              QStringList({"", "ENC.: Enviada nova", cabecalho + "Ainda não lida\nAna Lima\nQuarta, 04/03/2026 11:00:00"}));
    // A message in the bin can be replied to.
    Pagina(correio->tbsLixeira);
    EXPECT_EQ(Escrita(correio->btnResponder).mid(0, 2), QStringList({"BRUNO", "RESPOSTA: Na lixeira"}));
    // Replying leaves the binned message's state as it was.
    EXPECT_EQ(Estado("Na lixeira"), "E/");
}

TEST_F(Correio, SendingFromANewMessageReceivesAgain) {
    Abre();
    // Fills the fields and sends from inside the modal, leaving the default body unchanged.
    AoAbrirModal([](QWidget* w) {
        auto* nova = qobject_cast<TfrmNovaMensagem*>(w);
        nova->edtPara->setText("BRUNO");
        nova->edtAssunto->setText("Pedido");
        QTest::mouseClick(nova->btnEnviar, Qt::LeftButton);
    });
    QTest::mouseClick(correio->btnNova, Qt::LeftButton);
    EXPECT_EQ(Estado("Pedido"), "N/");
    // The stored body is the compose window's default body.
    EXPECT_EQ(Texto("select MENSAGEM from GER_MENSAGEM where ASSUNTO = 'Pedido'"),
              "\n\nAna Lima\nTerça, 10/03/2026 14:30:00");
    EXPECT_EQ(correio->pgcCorreio->currentWidget(), correio->tbsEntrada);
    Pagina(correio->tbsEnviados);
    // The sent box lists the new message after the send reloaded the lists.
    EXPECT_TRUE(Assuntos(correio->grdEnviados).contains("Pedido"));
}

TEST_F(Correio, PrintsTheMessageWithItsHeaderAndEveryWrappedLine) {
    QString texto;
    // Sixty words in one paragraph force the printed text to wrap.
    for (int i = 1; i <= 60; ++i)
        texto += QString("palavra%1 ").arg(i);
    texto += "\nSegunda linha com acentuação";
    Sql("update GER_MENSAGEM set MENSAGEM = '" + texto + "' where ASSUNTO = 'Primeira nova'");
    const QString pdf = QDir(pasta.path()).filePath("mensagem.pdf");
    int paginas = 0;
    // Replaces the print preview with a hook that renders to a PDF. The drawing function returns
    // the page count.
    TfrmCorreio::SetPrevia([&](QWidget*, const std::function<int(QPagedPaintDevice*)>& desenha) {
        QPdfWriter escritor(pdf);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        paginas = desenha(&escritor);
    });
    Abre();
    QTest::mouseClick(correio->btnImprimir, Qt::LeftButton);
    EXPECT_EQ(paginas, 1);
    const QStringList linhas = correio->LinhasImpressas();
    ASSERT_GE(linhas.size(), 3) << linhas.join("|").toStdString(); // the long paragraph wraps
    EXPECT_EQ(linhas.last(), "Segunda linha com acentuação");
    // Joining the wrapped lines with spaces gives back the first paragraph without its trailing
    // space, so wrapping breaks only at spaces and drops no word.
    EXPECT_EQ(linhas.mid(0, linhas.size() - 1).join(" "), texto.section('\n', 0, 0).trimmed());
    QProcess p;
    // Extracts the PDF's text to standard output ("-") so the printed strings can be searched.
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    // Each header and label string, plus every laid-out line, must appear in the extracted text.
    for (const QString& esperado :
         QStringList{"AUTO SUL", "AUTO SUL LTDA", "Página: 1", "Data: 10/03/2026",
                     "Email´s do Correio Eletrônico do Brisar", "Mensagem Recebida", "De:", "Bruno Reis",
                     "Enviado em:", "Quinta, 05/03/2026 09:15:00", "Para:", "Ana Lima", "Assunto:", "Primeira nova",
                     "Mensagem"} +
             linhas)
        EXPECT_TRUE(saida.contains(esperado)) << esperado.toStdString() << "\n" << saida.toStdString();
}

TEST_F(Correio, EscapeInAGridOrThePaneCloses) {
    // Unary plus turns each captureless lambda into a plain function pointer for the list.
    for (QWidget* (*alvo)(TfrmCorreio*) : {+[](TfrmCorreio* c) -> QWidget* { return c->grdEntrada; },
                                           +[](TfrmCorreio* c) -> QWidget* { return c->mmoMensagem; }}) {
        // Each pass opens a new window, and replacing the pointer destroys the previous one.
        Abre();
        QTest::keyClick(alvo(correio.get()), Qt::Key_Escape);
        EXPECT_FALSE(correio->isVisible());
    }
}

} // namespace

/*
 * Drives the interactive QtDialogs service through real modal dialogs. Each test arms whenModal
 * before making the blocking call; the timer's callback inspects the dialog, records what it shows
 * and closes it by a click or key, and the test then checks the returned result. The checks cover
 * button object names and texts, the answers to Escape and Enter, input and reconcile dialogs,
 * captions by message type, Qt's Portuguese translations, and how a message box sizes itself
 * against its title, its text and the screen. Widgets are looked up by object name, so those names
 * must be kept.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTranslator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/ui/application.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/qt_dialogs.h"

using namespace ui;

namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void whenModal(std::function<void(QWidget*)> act) {
    // The timer has no parent, so it outlives the caller's frame and ticks inside the dialog's own
    // event loop every 5 ms. whenModal must be called before the blocking call, because that call
    // only returns once the dialog is closed.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The timer is stopped before act runs, so each arming acts on exactly one dialog even if
        // act closes it and another one opens.
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Returns null when the dialog has no push button with that object name.
QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

// Caller-supplied texts for each button; "&" marks the mnemonic letter.
const ButtonTexts kPortuguese = {{mbYes, "&Sim"},       {mbNo, "&Não"},        {mbCancel, "&Cancelar"},
                                 {mbAbort, "&Abortar"}, {mbRetry, "&Repetir"}, {mbIgnore, "&Ignorar"},
                                 {mbAll, "&Todos"},     {mbHelp, "A&juda"}};

} // namespace

TEST(QtDialogs, MessageShowsCallerCaptionAndButtonTextsAndReturnsTheClickedResult) {
    QtDialogs dialogs;
    QString title, message;
    QStringList names, texts;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        message = w->findChild<QLabel*>("Message")->text();
        for (auto* b : w->findChildren<QPushButton*>()) {
            names << b->objectName();
            texts << b->text();
        }
        // Clicking NO ends the modal loop, so messageDlg returns mrNo.
        QTest::mouseClick(button(w, "NO"), Qt::LeftButton);
    });
    const int result = dialogs.messageDlg("Deseja continuar?", MsgType::Confirmation, mbYesNoCancel | mbHelp,
                                          "Confirmação", kPortuguese);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(title, "Confirmação");
    EXPECT_EQ(message, "Deseja continuar?");
    // findChildren lists the buttons in creation order. This fixes both their order and the fact
    // that only the requested buttons exist.
    EXPECT_EQ(names, QStringList({"YES", "NO", "CANCEL", "HELP"}));
    EXPECT_EQ(texts, QStringList({"&Sim", "&Não", "&Cancelar", "A&juda"}));
}

TEST(QtDialogs, EscapeAnswersWithTheCancelButtonAndHelpDoesNotClose) {
    struct Case {
        Buttons buttons;
        int escapeResult;
    };
    // Escape answers with Cancel when the dialog has it, otherwise with No, otherwise with OK.
    // Abort/Retry/Ignore has no such button, yet Escape still returns mrCancel.
    for (const Case c :
         {Case{mbYesNoCancel, mrCancel}, Case{mbYesNo, mrNo}, Case{mbOK, mrOk}, Case{mbAbortRetryIgnore, mrCancel}}) {
        QtDialogs dialogs;
        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.messageDlg("x", MsgType::Warning, c.buttons), c.escapeResult) << c.buttons;
    }

    QtDialogs dialogs;
    bool stillOpen = false;
    QString defaultCaption;
    whenModal([&](QWidget* w) {
        defaultCaption = w->windowTitle();
        // Help must leave the dialog open. Return then presses the default button, Yes, and a
        // Warning without a caption is titled "Aviso".
        QTest::mouseClick(button(w, "HELP"), Qt::LeftButton);
        stillOpen = w->isVisible();
        QTest::keyClick(w, Qt::Key_Return); // the default button
    });
    EXPECT_EQ(dialogs.messageDlg("x", MsgType::Warning, mbYesNo | mbHelp), mrYes);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(defaultCaption, "Aviso");
}

TEST(QtDialogs, AChosenDefaultButtonTakesEnterAndTheFocus) {
    QtDialogs dialogs;
    QString focused;
    bool yesIsDefault = true;
    whenModal([&](QWidget* w) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        yesIsDefault = button(w, "YES")->isDefault();
        QTest::keyClick(w, Qt::Key_Return);
    });
    // The two empty arguments leave the caption and button texts at their defaults. The last
    // argument makes No the default button, so it takes the focus and answers Return.
    EXPECT_EQ(dialogs.messageDlg("Prosseguir?", MsgType::Confirmation, mbYesNo, {}, {}, mbNo), mrNo);
    EXPECT_EQ(focused, "NO");
    EXPECT_FALSE(yesIsDefault);
}

TEST(QtDialogs, InputQueryReturnsTheTypedTextOrKeepsTheValueOnCancel) {
    // Texts given to the constructor apply to every dialog of this instance, including the Cancel
    // button of the input dialog.
    QtDialogs dialogs({{mbOK, "OK"}, {mbCancel, "&Cancelar"}});
    QString value = "antigo";
    QString prompt, cancelText;
    whenModal([&](QWidget* w) {
        prompt = w->findChild<QLabel*>()->text();
        cancelText = w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
        auto* edit = w->findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, "novo valor");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(dialogs.inputQuery("Senha", "Informe o valor:", value));
    EXPECT_EQ(value, "novo valor");
    EXPECT_EQ(prompt, "Informe o valor:");
    EXPECT_EQ(cancelText, "&Cancelar");

    // Escape cancels: inputQuery returns false and leaves value as it was.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(dialogs.inputQuery("Senha", "Informe o valor:", value));
    EXPECT_EQ(value, "novo valor");

    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // On cancel, inputBox returns the default text it was given.
    EXPECT_EQ(dialogs.inputBox("c", "p", "padrão"), "padrão");
}

TEST(QtDialogs, ShowMessageUsesTheProgramNameAndAnOkButton) {
    // showMessage takes its title from the application name, so the name is set before the call.
    QCoreApplication::setApplicationName("Programa");
    QtDialogs dialogs;
    QString title;
    QStringList names;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        for (auto* b : w->findChildren<QPushButton*>())
            names << b->objectName();
        QTest::mouseClick(button(w, "OK"), Qt::LeftButton);
    });
    dialogs.showMessage("Processo concluído.");
    EXPECT_EQ(title, "Programa");
    EXPECT_EQ(names, QStringList({"OK"}));
}

TEST(QtDialogs, ReconcileShowsTheFieldsAndReturnsTheChosenAction) {
    ReconcileRequest request;
    request.message = "violation of PRIMARY or UNIQUE KEY";
    request.updateKind = "Insert";
    // The table shows each field's second value, then its fourth, then its third, writing a null
    // QVariant as "<Nulo>". For example, {CODIGO, 7, null, 8} becomes CODIGO, 7, 8, <Nulo>.
    request.fields = {{"CODIGO", 7, QVariant(), 8}, {"NOME", "Novo", "Antigo", QVariant()}};
    QtDialogs dialogs;
    QStringList cells;
    whenModal([&](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>("Fields");
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
        w->findChild<QRadioButton*>("rbCorrect")->click();
        QTest::mouseClick(button(w, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.reconcileError(request), ReconcileAction::Correct);
    EXPECT_EQ(cells, QStringList({"CODIGO", "7", "8", "<Nulo>", "NOME", "Novo", "<Nulo>", "Antigo"}));

    // Cancel answers Abort, whatever radio button is selected.
    whenModal([](QWidget* w) { QTest::mouseClick(button(w, "CANCEL"), Qt::LeftButton); });
    EXPECT_EQ(dialogs.reconcileError(request), ReconcileAction::Abort);

    // defaultAction preselects Refresh, so Return alone accepts it.
    request.defaultAction = ReconcileAction::Refresh;
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(dialogs.reconcileError(request), ReconcileAction::Refresh);
}

// A message box without a caption of its own takes the Portuguese caption of its type; the application's
// default error dialog is one of them.
TEST(QtDialogs, CaptionsByType) {
    QCoreApplication::setApplicationName("Programa");
    const struct {
        MsgType type;
        const char* caption;
    } cases[] = {{MsgType::Warning, "Aviso"},
                 {MsgType::Error, "Erro"},
                 {MsgType::Information, "Informação"},
                 {MsgType::Confirmation, "Confirmação"},
                 {MsgType::Custom, "Programa"}};
    // ScopedDialogs makes this QtDialogs the service that Dialogs() and ShowErrors use until the
    // end of the test.
    ScopedDialogs scope(std::make_unique<QtDialogs>());
    for (const auto& c : cases) {
        QString title;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // A Custom box has no caption for its type, so it falls back to the application name.
        Dialogs().messageDlg("x", c.type, mbOK);
        EXPECT_EQ(title, QString::fromUtf8(c.caption)) << c.caption;
    }
    QString title, message;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        message = w->findChild<QLabel*>("Message")->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // ShowErrors runs the callable, shows the rtl::Exception it throws as an Error box with the
    // exception's message, and returns false.
    EXPECT_FALSE(ShowErrors([] { throw rtl::Exception("Falhou a gravação."); }));
    EXPECT_EQ(title, "Erro");
    EXPECT_EQ(message, "Falhou a gravação.");
}

// Qt's own dialogs speak Portuguese once the platform's translations are loaded.
TEST(QtDialogs, PlatformTranslationsArePortuguese) {
    ASSERT_TRUE(LoadPlatformTranslations());
    // A second load returns true without adding a translator, so exactly one object named
    // PlatformTranslations exists.
    EXPECT_TRUE(LoadPlatformTranslations()); // once: a second call keeps the first
    EXPECT_EQ(qApp->findChildren<QTranslator*>("PlatformTranslations").size(), 1);

    QFileDialog files(nullptr, QString(), QDir::tempPath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(files.findChild<QLabel*>("lookInLabel")->text(), "Procurar em:");
    EXPECT_EQ(files.findChild<QLabel*>("fileNameLabel")->text(), "&Nome do arquivo:");
    EXPECT_EQ(files.findChild<QLabel*>("fileTypeLabel")->text(), "Arquivos do tipo:");
    auto* buttons = files.findChild<QDialogButtonBox*>("buttonBox");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), "&Salvar");

    QMessageBox box(QMessageBox::Question, "t", "Continuar?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Sim");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Não");

    // Deleting the translator removes the Portuguese texts, so later tests in the same process
    // start without them.
    delete qApp->findChild<QTranslator*>("PlatformTranslations");
}

// A message box is as wide as its title (as the window system shows it, the program's name after the box's own
// title) and its longest line need, up to the screen's width: only longer lines wrap, and a text far taller than
// the screen scrolls inside a box that stays on it.
TEST(QtDialogs, MessageBoxesFitTheirTitleAndPathUpToTheScreen) {
    const QString programa = "Tarnek ZOV Brisar (Pelmar)";
    QGuiApplication::setApplicationDisplayName(programa);
    const auto semNome = qScopeGuard([] { QGuiApplication::setApplicationDisplayName(QString()); });
    const QString titulo = "Aviso - Gravação do arquivo XML da nota fiscal eletrônica 43";
    const QString caminho = "/home/usuario/servidor/pelmar/arquivos/exportacao/notas_fiscais/2026/dezembro/"
                            "revenda_0001/lote_000123/xml/nfe_43120.xml";
    // The title is 60 characters and the path 120. The expected wrapping of each case below
    // depends on these lengths and on a screen at least 1200 px wide.
    ASSERT_EQ(titulo.size(), 60);
    ASSERT_EQ(caminho.size(), 120);
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1200)
        GTEST_SKIP() << "needs a screen as wide as the team's display (its ctest entry gives one)";
    QString longo;
    // The loop builds more than 100000 characters with a line break after every seventh item,
    // giving many lines longer than the path. The result is far taller than any screen.
    for (int i = 0; longo.size() < 100000; ++i)
        longo += QString("linha %1 de um texto que não acaba; ").arg(i) + (i % 7 ? "" : "\n");
    struct Caso {
        QString texto;
        bool inteiro; // every line on one line
    };
    // The first two cases must fit each line whole, so the box widens to the full 120-character
    // path. The three joined paths, the long text and the 100000 unbroken x's must wrap instead.
    const Caso casos[] = {{"Não consegui gravar o arquivo\n" + caminho, true},
                          {"Curto.", true},
                          {"Caminhos: " + caminho + caminho + caminho, false},
                          {longo, false},
                          {QString(100000, 'x'), false}};
    QtDialogs dialogs;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.left(40).toStdString());
        QRect caixa, tela;
        int larguraRotulo = 0, larguraTexto = 0, larguraTitulo = 0;
        QString mostrado;
        whenModal([&](QWidget* w) {
            // Pending events are processed first so that the box's final geometry is measured.
            QApplication::processEvents();
            auto* rotulo = w->findChild<QLabel*>("Message");
            mostrado = rotulo->text();
            caixa = w->frameGeometry();
            tela = w->screen()->availableGeometry();
            larguraRotulo = rotulo->contentsRect().width();
            for (const QString& linha : c.texto.split('\n'))
                larguraTexto = qMax(larguraTexto, rotulo->fontMetrics().horizontalAdvance(linha));
            QFont negrito = w->font();
            negrito.setBold(true);
            // This is the title as the window system shows it: the box's own title, an em dash,
            // then the program's display name, measured in bold.
            larguraTitulo = QFontMetrics(negrito).horizontalAdvance(w->windowTitle() + " \u2014 " + programa);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        dialogs.messageDlg(c.texto, MsgType::Warning, mbOK, titulo);
        EXPECT_EQ(mostrado, c.texto);
        EXPECT_TRUE(tela.contains(caixa)) << caixa.width() << "x" << caixa.height();
        EXPECT_GT(caixa.width(), larguraTitulo);
        if (c.inteiro)
            EXPECT_GE(larguraRotulo, larguraTexto);
        else
            EXPECT_LT(larguraRotulo, larguraTexto);
    }
}

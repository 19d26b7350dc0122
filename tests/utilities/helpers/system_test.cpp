#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/planted_name.h"
#include "tests/support/test_database.h"
#include "utilities/zubo_utils.h"

namespace {

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(GravaLog, AppendsTheExactLineForm) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logeis.txt");
    {
        rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33, 900)));
        EXPECT_EQ(GravaLog(arquivo, QString::fromUtf8("primeira ação")), "NULL");
    }
    {
        rtl::ScopedClock relogio(QDateTime(QDate(2016, 12, 31), QTime(0, 0, 1)));
        GravaLog(arquivo, "segunda");
    }
    EXPECT_EQ(conteudo(arquivo), QString::fromUtf8("[05/03/2016] [14:02:33] : primeira ação\n"
                                                   "[31/12/2016] [00:00:01] : segunda\n")
                                     .toUtf8());
}

TEST(GravaLog, UnwritableFileRaisesAndNamesIt) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("nao/existe/log.txt");
    try {
        GravaLog(arquivo, "x");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains(arquivo)) << e.Message.toStdString();
    }
}

// A line break in a logged text (a database's message, a value typed by someone) goes on in an indented line:
// every line of the log starts with its stamp or is visibly a continuation, and no text passes for a line of
// its own.
TEST(GravaLog, ALineBreakInTheTextNeverStartsALineOfItsOwn) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logbrisar.txt");
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    const QString forjada = QStringLiteral("[01/01/2000] [00:00:00] : Processo agendado concluído.");
    const QString textos[] = {"erro\n" + forjada,
                              "erro\r\n" + forjada,
                              "erro\r" + forjada,
                              "erro\v\f" + forjada,
                              QStringLiteral("erro") + QChar(0x2028) + forjada,
                              QStringLiteral("erro") + QChar(0x85) + forjada,
                              "erro\n\n" + forjada + "\n"};
    for (const QString& t : textos)
        GravaLog(arquivo, t);
    const QStringList linhas = QString::fromUtf8(conteudo(arquivo)).split('\n');
    ASSERT_EQ(linhas.last(), "");
    int carimbos = 0;
    for (const QString& l : linhas.mid(0, linhas.size() - 1)) {
        if (l.startsWith("[05/03/2016] [14:02:33] : erro"))
            ++carimbos;
        else
            EXPECT_TRUE(l.startsWith("    ")) << l.toStdString();
    }
    EXPECT_EQ(carimbos, int(std::size(textos)));
    EXPECT_TRUE(QString::fromUtf8(conteudo(arquivo))
                    .startsWith("[05/03/2016] [14:02:33] : erro\n    " + forjada +
                                "\n[05/03/2016] [14:02:33] : erro\n    " + forjada + "\n"));
}

// A server's answer or a database error may carry terminal escapes, NUL, tabs and direction marks: they show as
// "?", the line breaks among them still go on in continuation lines, and no byte below 0x20 but the line ends
// reaches the file.
TEST(GravaLog, ControlCharactersShowAsQuestionMarks) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logbrisar.txt");
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    GravaLog(arquivo, QStringLiteral("550 recusado\x1b[1A\x1b[2K\rlinha\tcom") + QChar(0) + QChar(0x7f) +
                          QChar(0x9b) + QChar(0x202e) + QStringLiteral("fim\r\n"));
    const QByteArray bytes = conteudo(arquivo);
    EXPECT_EQ(QString::fromUtf8(bytes), "[05/03/2016] [14:02:33] : 550 recusado?[1A?[2K\n    linha?com????fim\n    \n");
    for (const char b : bytes)
        if (b != '\n') EXPECT_GE(uchar(b), 0x20) << int(b);
}

// The filter reads whole characters: a format character above U+FFFF (tag characters, musical format marks) is one
// "?" like one below it, in a message and in a log line; other characters above U+FFFF and half a pair alone stay.
TEST(GravaLog, AFormatCharacterAboveTheBasicPlaneShowsAsOneQuestionMark) {
    const auto u = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    const QString meio(QChar(0xD83D)), fimDePar(QChar(0xDE00));
    const struct {
        QString texto, esperado;
    } casos[] = {
        {"a" + u(0xE0001) + "b" + u(0xE0020) + u(0xE007F) + "c", "a?b??c"},
        {u(0x1D173) + u(0x1D17A) + u(0x200B) + "x", "???x"},
        {u(0x1F600) + u(0x20000) + u(0x1D11E) + u(0x10000), u(0x1F600) + u(0x20000) + u(0x1D11E) + u(0x10000)},
        {"a" + meio + "b" + fimDePar + meio, "a" + meio + "b" + fimDePar + meio},
        {meio + u(0xE0041), meio + "?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(SemControle(c.texto), c.esperado);
        EXPECT_EQ(os::TextoDeLog(c.texto + "\n" + c.texto, "|"), c.esperado + "|" + c.esperado);
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logbrisar.txt");
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    GravaLog(arquivo, "tag" + u(0xE0001) + u(0xE0062) + "fim");
    EXPECT_EQ(QString::fromUtf8(conteudo(arquivo)), "[05/03/2016] [14:02:33] : tag??fim\n");
}

// Whatever is planted at the log's name, the line is refused naming the log and the reason, and nothing is
// written through it; a full disk leaves the log as it was.
TEST(GravaLog, OnlyARegularFileTakesTheLine) {
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, fora;
        const QString arquivo = pasta.filePath("logbrisar.txt");
        const testsupport::PlantedAtName plantado(tipo, arquivo, fora.path());
        if (!plantado.Made()) continue;
        try {
            GravaLog(arquivo, "Processo agendado não concluído.\nlinha do atacante");
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.startsWith("Não foi possível gravar o log " + arquivo + ": " + plantado.Reason()))
                << e.Message.toStdString();
        }
        EXPECT_TRUE(plantado.Untouched());
    }

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("logeis.txt");
    GravaLog(arquivo, "anterior");
    const QByteArray antes = conteudo(arquivo);
    {
        testsupport::FileSizeLimit disco(rlim_t(antes.size()) + 10);
        ASSERT_TRUE(disco.Active());
        EXPECT_THROW(GravaLog(arquivo, "uma linha que não cabe inteira"), rtl::Exception);
    }
    EXPECT_EQ(conteudo(arquivo), antes);
}

} // namespace

namespace {

TEST(ExecutaEAguarda, RunsWithAnArgumentListAndReportsStartErrors) {
    QTemporaryDir pasta;
    // Shell syntax in an argument stays part of that argument.
    const QString nome = pasta.filePath("x;touch y");
    EXPECT_EQ(ExecutaEAguarda("touch", {nome}), 0);
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_FALSE(QFile::exists(pasta.filePath("y")));
    EXPECT_EQ(ExecutaEAguarda("sh", {"-c", "exit 3"}), 0);           // it ran: its own exit code is not the result
    EXPECT_EQ(ExecutaEAguarda(pasta.filePath("nao-existe"), {}), 2); // the system's "no such file"
}

TEST(Memoria, FiguresAndTrimming) {
    EXPECT_GT(RetornaMemoriaUsada(), 0);
    LiberaMemoria();
}

TEST(ExibeMensagem, PortugueseCaptionsAndButtonsThroughTheDialogService) {
    ui::ScriptedDialogsGuard dialogos;
    dialogos->queueAnswer(ui::mrYes);
    EXPECT_EQ(ExibeMensagem("Continuar?", ui::MsgType::Confirmation, ui::mbYes | ui::mbCancel), 6);
    dialogos->queueAnswer(ui::mrOk);
    EXPECT_EQ(ExibeMensagem("Falhou", ui::MsgType::Error, ui::mbOK), ui::mrOk);
    ExibeMensagem("Atenção", ui::MsgType::Warning, ui::mbAbortRetryIgnore | ui::mbAll | ui::mbHelp | ui::mbNo);
    ExibeMensagem("Pronto", ui::MsgType::Information, ui::mbOK);
    ExibeMensagem("Livre", ui::MsgType::Custom, ui::mbOK);

    const auto& vistos = dialogos->shown();
    ASSERT_EQ(vistos.size(), 5u);
    EXPECT_EQ(vistos[0].caption, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(vistos[0].text, "Continuar?");
    EXPECT_EQ(vistos[0].buttons, ui::mbYes | ui::mbCancel);
    EXPECT_EQ(vistos[0].buttonTexts, (ui::ButtonTexts{{ui::mbYes, "&Sim"}, {ui::mbCancel, "&Cancelar"}}));
    EXPECT_EQ(vistos[1].caption, "Erro");
    EXPECT_TRUE(vistos[1].buttonTexts.empty());
    EXPECT_EQ(vistos[2].caption, "Aviso");
    EXPECT_EQ(vistos[2].buttonTexts, (ui::ButtonTexts{{ui::mbAbort, "&Abortar"},
                                                      {ui::mbRetry, "&Repetir"},
                                                      {ui::mbIgnore, "&Ignorar"},
                                                      {ui::mbAll, "&Todos"},
                                                      {ui::mbHelp, "A&juda"},
                                                      {ui::mbNo, QString::fromUtf8("&Não")}}));
    EXPECT_EQ(vistos[3].caption, QString::fromUtf8("Informação"));
    EXPECT_EQ(vistos[4].caption, ""); // the platform's own caption
}

// A program that loads the utility library stops with a message naming the file when it is not beside it.
TEST(BibliotecaZqUtils01, MissingLibraryStopsTheProgramNamingTheFile) {
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("chave_tool");
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/chave_tool", programa));
    QFile::setPermissions(programa, QFile::permissions(programa) | QFile::ExeOwner);
    QProcess p;
    p.start(programa, {pasta.filePath("k.key")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const QString erro = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(erro.contains(pasta.filePath("libZqUtils01.so"))) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(pasta.filePath("k.key")));
}

} // namespace

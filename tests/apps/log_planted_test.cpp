// The real program's log, "logbrisar.txt" in its folder, replaced by something that is not a regular file: a link
// to another user's file or to a name not made yet, a named pipe nobody reads, a folder. An unattended scheduled
// run does its work all the same and ends as it would (the log is not its job), says on its standard error what
// it could not log and why, never waits on the pipe and writes nothing through the name.
#include "tests/apps/pelmar_fixture.h"
#include "tests/support/planted_name.h"

namespace {

TEST_F(Pelmar, ALogThatIsNotARegularFileStopsNothingAndTakesNothing) {
    for (const testsupport::Planted tipo : {testsupport::Planted::LinkToFile, testsupport::Planted::LinkToMissing,
                                            testsupport::Planted::Fifo, testsupport::Planted::Folder}) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        db.isql("update GER_DBVERSAO set ATUALIZADO = 'N';\n"
                "update GER_AGENDAMENTO set ULTIMA_GERACAO = '2024-01-31 08:00:00';\ncommit;\n");
        QTemporaryDir fora;
        const QString log = Caminho("logbrisar.txt");
        {
            const testsupport::PlantedAtName plantado(tipo, log, fora.path());
            ASSERT_TRUE(plantado.Made());
            QProcess p;
            Inicia(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"});
            const bool terminou = p.waitForFinished(60000);
            if (!terminou) p.kill(), p.waitForFinished();
            ASSERT_TRUE(terminou) << "the program waited";
            EXPECT_EQ(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, 0);
            const QString erros = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(erros.contains("Processo agendado concluído. Menu [982000] Contador [1].\n"
                                       "Não foi possível gravar o log logbrisar.txt: " +
                                       plantado.Reason()))
                << erros.toStdString();
            EXPECT_TRUE(plantado.Untouched());
            EXPECT_EQ(Valor("select ATUALIZADO from GER_DBVERSAO"), "S");
        }
        if (!QFile::remove(log)) QDir().rmdir(log);
    }
}

// A line its log cannot take goes to the error output with the reason, by the log's rule: a control character
// of the text (from a database path of the connection file, a log name from the environment) shows as "?", a line
// break goes on in an indented line; no byte below 0x20 but the line ends reaches the terminal.
TEST_F(Pelmar, ALineTheLogCannotTakeGoesToTheErrorOutputWithoutControlCharacters) {
    // A C1 escape and a direction override, which the connection file keeps (a line with C0 bytes is no setting)
    // and the database's own reason repeats.
    Conexao(Caminho(QString(QChar(0x9B)) + "[31m" + QChar(0x202E) + "banco.fdb"));
    const QString dialogos = Caminho("\x1b]0;titulo\x07" + QString(QChar::LineSeparator) + "dialogos");
    struct Caso {
        const char* nome;
        QStringList parametros, ambiente;
        QString log;      // made a folder, so that nothing can be written to it
        QString esperado; // on the error output
    };
    const Caso casos[] = {
        {"unattended run: the start-up failure",
         {"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"},
         {},
         Caminho("logbrisar.txt"),
         "for file \"" + Caminho("?[31m?banco.fdb") + "\""},
        {"interactive run: the dialog and the log's name",
         {"/USU=ADMIN", "/SEN=demo123"},
         {"PELMAR_DIALOGOS_LOG=" + dialogos},
         dialogos,
         "programa).\nNão foi possível gravar o log " + Caminho("?]0;titulo?\n    dialogos") +
             ": o nome é de uma pasta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(QDir().mkdir(c.log));
        QProcess p;
        Inicia(p, c.parametros, c.ambiente);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(p.exitCode(), 1);
        const QString erros = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(erros.contains(c.esperado)) << erros.toStdString();
        for (const QChar ch : erros)
            if (ch != QLatin1Char('\n')) ASSERT_TRUE(ch.isPrint()) << int(ch.unicode());
        QDir().rmdir(c.log);
    }
}

} // namespace

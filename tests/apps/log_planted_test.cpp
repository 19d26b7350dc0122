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

} // namespace

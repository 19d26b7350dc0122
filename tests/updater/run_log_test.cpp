// The run log is made anew only as a regular file: a link, a pipe nobody reads or a folder at its name is refused
// without waiting and without writing through it, and the log goes to the fallback folder instead.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/planted_name.h"
#include "updater/run_log.h"

TEST(RunLog, ANameThatIsNotARegularFileGoesToTheFallbackFolder) {
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, reserva, fora;
        const QString nome = QStringLiteral("LogExecucao_20240131080000000.txt");
        const testsupport::PlantedAtName plantado(tipo, QDir(pasta.path()).filePath(nome), fora.path());
        if (!plantado.Made()) continue;
        updater::RunLog log;
        QString erro;
        ASSERT_TRUE(log.Open(nome, pasta.path(), reserva.path(), &erro)) << erro.toStdString();
        EXPECT_EQ(log.Path(), QDir(reserva.path()).filePath(nome));
        EXPECT_TRUE(log.WriteLine(QStringLiteral("Início")));
        log.Close();
        EXPECT_TRUE(plantado.Untouched());

        // Planted in both: told, naming the last one tried and its kind.
        const testsupport::PlantedAtName outro(tipo, QDir(reserva.path()).filePath(QStringLiteral("b.txt")),
                                               fora.path());
        EXPECT_FALSE(log.Open(QStringLiteral("b.txt"), reserva.path(), reserva.path(), &erro));
        EXPECT_TRUE(erro.contains(": " + plantado.Reason())) << erro.toStdString();
    }
}

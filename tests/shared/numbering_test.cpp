// Two workstations, each in a process of its own, ask for numbers at the same time, many times over.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <algorithm>

#include "tests/shared/fixture.h"

namespace {

struct Outcome {
    QList<int> numbers;
    QStringList failures; // ERRO and DIALOGO lines
};

} // namespace

class NumberingTest : public SharedServerTest {
protected:
    // Starts one helper per workstation, lets them all go at once when every one is connected, and gathers what
    // they printed.
    Outcome RunTogether(const QString& mode, int workstations, int count) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < workstations; ++i) {
            const QString folder = QDir(dir.path()).filePath(QStringLiteral("estacao%1").arg(i + 1));
            shared::WriteProgramFolder(folder, serverFolder);
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(testsupport::binDir() + QStringLiteral("/shared_worker"), {folder, mode, QString::number(count)});
            workers.push_back(std::move(p));
        }
        Outcome out;
        for (auto& p : workers) {
            while (!p->canReadLine() && p->waitForReadyRead(60000)) {
            }
            const QString first = QString::fromUtf8(p->readLine()).trimmed();
            if (first != QLatin1String("PRONTO")) out.failures << QStringLiteral("not ready: ") + first;
        }
        for (auto& p : workers) {
            p->write("VAI\n");
            p->waitForBytesWritten(10000); // written now, not when this program next waits on that process
            p->closeWriteChannel();
        }
        for (auto& p : workers) {
            if (!p->waitForFinished(300000)) out.failures << QStringLiteral("a workstation did not finish");
            for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
                const QString l = QString::fromUtf8(raw).trimmed();
                bool ok = false;
                const int n = l.toInt(&ok);
                if (ok)
                    out.numbers << n;
                else if (!l.isEmpty())
                    out.failures << l;
            }
        }
        return out;
    }
};

// Every call gets a number, no number is handed out twice, and none is skipped.
TEST_F(NumberingTest, TwoWorkstationsNeverGetTheSameNumber) {
    struct Case {
        const char* mode;
        const char* numerator;
    };
    const Case cases[] = {{"proximo", "NUMERADOR = 'TST_CAMPO' and TABELA = 'TST_TABELA'"},
                          {"nf", "NUMERADOR = 'NUMERO_NOTA_7' and TABELA = 'FAT_MOVIMENTO_CAPA'"}};
    const int count = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Outcome out = RunTogether(QLatin1String(c.mode), 2, count);
        EXPECT_EQ(out.failures.size(), 0) << out.failures.mid(0, 5).join(QLatin1Char('\n')).toStdString();
        const QSet<int> distinct(out.numbers.begin(), out.numbers.end());
        EXPECT_EQ(distinct.size(), out.numbers.size()) << "a number was handed out twice";
        ASSERT_EQ(out.numbers.size(), 2 * count);
        EXPECT_EQ(*std::min_element(out.numbers.begin(), out.numbers.end()), 1);
        EXPECT_EQ(*std::max_element(out.numbers.begin(), out.numbers.end()), 2 * count);
        EXPECT_EQ(
            Value(QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 and ") +
                  QLatin1String(c.numerator)),
            QString::number(2 * count + 1));
    }
}

// Two workstations, each in a process of its own, ask for numbers at the same time, many times over.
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
    Outcome RunTogether(const QString& mode, int workstations, int count) {
        Outcome out;
        for (const QString& l : RunWorkersTogether(QList<QStringList>(workstations, {mode, QString::number(count)}))) {
            bool ok = false;
            const int n = l.toInt(&ok);
            if (ok)
                out.numbers << n;
            else
                out.failures << l;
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

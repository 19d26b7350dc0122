#pragma once

#include "marketplace/icarros_metodos.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace icarros {

// What the tests read of the client object's insides.
struct TICarrosMetodosTestAccess {
    static QString BancoDados(const TICarrosMetodosClass& m) { return m.BancoDados; }
    static dal::TSQLDataSet& sdsAux1(TICarrosMetodosClass& m) { return *m.sdsAux1; }
    static int QtdeOcorrencias(const QString& sub, const QString& texto) {
        return TICarrosMetodosClass::QtdeOcorrencias(sub, texto);
    }
};

} // namespace icarros

// The CNPJ of dealer (1, 1), registered on the marketplace as dealer 501; dealer (1, 2) is not registered and
// dealer (1, 9) does not exist.
inline constexpr const char* kCnpj = "12345678000199";

// An embedded database with the schema and two dealers, a connection to it and the simulator's own fixture
// folder (replies and journal).
class MetodosFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures.isValid());
        qputenv("TARNEKICARROS_FIXTURES", fixtures.path().toLocal8Bit());
        conn.DriverName = QStringLiteral("Firebird");
        conn.Params = {QStringLiteral("Database=") + db.path()};
        conn.Open();
        Exec(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, ID_NO_ICARROS) "
                            "values (1, 1, '%1', 'SP', '501')")
                 .arg(QLatin1String(kCnpj)));
        Exec(QStringLiteral(
            "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF) values (1, 2, '99887766000155', 'RJ')"));
    }
    void TearDown() override { qunsetenv("TARNEKICARROS_FIXTURES"); }

    void Exec(const QString& sql) { conn.ExecuteDirect(sql); }

    // The rows of a query, each as its values joined by "|" (null as "null").
    QStringList Rows(const QString& sql) {
        QStringList out;
        const dal::TQueryResult r = conn.Query(sql, {});
        for (const auto& row : r.Rows.Rows) {
            QStringList values;
            for (const QVariant& v : row.Values)
                values << (v.isNull() ? QStringLiteral("null") : v.toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // The reply the simulator gives to a service (file name "servico<N>.json" or "servico8_<make>.json").
    void Reply(const QString& name, const QByteArray& json) {
        QFile f(fixtures.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
    void Reply(int servico, const QByteArray& json) { Reply(QStringLiteral("servico%1.json").arg(servico), json); }

    // The simulator's journal, line by line, emptied after reading.
    QStringList Journal() {
        QFile f(fixtures.filePath(QStringLiteral("journal.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QString text = QString::fromUtf8(f.readAll());
        f.remove();
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    testsupport::TestDatabase db;
    QTemporaryDir fixtures;
    dal::TSQLConnection conn;
};

// The message of an exception raised by f, or "(nothing raised)".
template <class F> QString Raised(F&& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return QStringLiteral("(nothing raised)");
}

// Numbers their columns cannot hold (the driver would wrap or cut them): refused before anything is written, with
// a message naming the field or parameter and the value; the largest that fit are written as they are.
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tests/platform/data/fixture.h"
#include "tests/support/qt_print.h"

using namespace dal;

namespace {

struct RangeCase {
    const char* column; // of GER_FAIXA
    QVariant largest;   // the largest value that fits
    QVariant beyond;    // the smallest positive value that does not
    QVariant lowest;    // the most negative value that fits
    QVariant below;     // the largest negative value that does not
    const char* range;  // the allowed range as the message gives it
};

// NUMERIC(18,4) holds 18 digits, but a double carries about 16: its largest is the largest double below 10^14.
const RangeCase kCases[] = {
    {"V152", 9999999999999.99, 1e13, -9999999999999.99, -1e13, "-9999999999999.99 to 9999999999999.99"},
    {"V154", 99999999999.9999, 1e11, -99999999999.9999, -1e11, "-99999999999.9999 to 99999999999.9999"},
    {"V184", 99999999999999.984375, 1e14, -99999999999999.984375, -1e14,
     "-99999999999999.9999 to 99999999999999.9999"},
    {"INTEIRO", 2147483647, qint64(2147483648), int(-2147483648LL), qint64(-2147483649LL), "-2147483648 to 2147483647"},
    {"CURTO", 32767, 32768, -32768, -32769, "-32768 to 32767"},
};

class ValueRangeTest : public FirebirdFixture {
protected:
    void SetUp() override {
        FirebirdFixture::SetUp();
        faixa = new TSQLDataSet(&owner, "sdsFaixa");
        faixa->SetSQLConnection(conn.get());
        faixa->SetCommandText("select * from GER_FAIXA order by ID");
        auto* provedor = new TDataSetProvider(&owner, "dspFaixa", faixa);
        provedor->UpdateMode = upWhereKeyOnly;
        cdsFaixa = new TClientDataSet(&owner, "cdsFaixa");
        cdsFaixa->SetProvider(provedor);
        cdsFaixa->OnReconcileError = [this](TClientDataSet*, const EReconcileError& e, TUpdateKind,
                                            TReconcileAction&) { recusas << e.Message; };
        cdsFaixa->Open();
        cdsFaixa->FieldByName("ID")->ProviderFlags |= pfInKey;
    }
    void Inclui(int id, const char* coluna, const QVariant& valor) {
        cdsFaixa->Append();
        cdsFaixa->FieldByName("ID")->SetAsInteger(id);
        cdsFaixa->FieldByName(coluna)->SetValue(valor);
        cdsFaixa->Post();
    }
    int Linhas() { return Scalar("select count(*) from GER_FAIXA").toInt(); }

    TSQLDataSet* faixa = nullptr;
    TClientDataSet* cdsFaixa = nullptr;
    QStringList recusas;
};

TEST_F(ValueRangeTest, AnApplyWritesTheLargestValuesAsTheyAreAndRefusesTheNextOnes) {
    for (const RangeCase& c : kCases) {
        SCOPED_TRACE(c.column);
        conn->ExecuteDirect("delete from GER_FAIXA");
        cdsFaixa->Close();
        cdsFaixa->Open();
        Inclui(1, c.column, c.largest);
        Inclui(2, c.column, c.lowest);
        ASSERT_EQ(cdsFaixa->ApplyUpdates(0), 0) << recusas.join('\n').toStdString();
        const QString leitura = QString("select %1 from GER_FAIXA where ID = %2").arg(c.column);
        EXPECT_EQ(Scalar(leitura.arg(1)).toDouble(), c.largest.toDouble());
        EXPECT_EQ(Scalar(leitura.arg(2)).toDouble(), c.lowest.toDouble());

        for (const QVariant& fora : {c.beyond, c.below}) {
            recusas.clear();
            // An integer field refuses the value as it is set; the others refuse it when the delta is applied.
            try {
                Inclui(3, c.column, fora);
                EXPECT_EQ(cdsFaixa->ApplyUpdates(0), 1);
                EXPECT_EQ(cdsFaixa->ChangeCount(), 1);
            } catch (const rtl::EDatabaseError& e) {
                recusas << e.Message;
                cdsFaixa->Cancel();
            }
            ASSERT_EQ(recusas.size(), 1);
            EXPECT_EQ(recusas[0], QString("%1 is not a valid value for field '%2'. The allowed range is %3")
                                      .arg(fora.toString(), c.column, c.range));
            EXPECT_EQ(Linhas(), 2);
            cdsFaixa->CancelUpdates();
        }
    }
}

TEST_F(ValueRangeTest, OneRecordOutOfRangeRefusesTheWholeDeltaAndKeepsTheChangeLog) {
    Inclui(10, "V152", 1.5);
    Inclui(11, "V152", 1e18);
    Inclui(12, "V152", 2.5);
    cdsFaixa->First();
    cdsFaixa->Edit();
    cdsFaixa->FieldByName("CURTO")->SetValue(7);
    cdsFaixa->Post();
    EXPECT_EQ(cdsFaixa->ApplyUpdates(-1), 1);
    EXPECT_EQ(recusas, QStringList{"1e+18 is not a valid value for field 'V152'. The allowed range is "
                                   "-9999999999999.99 to 9999999999999.99"});
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(cdsFaixa->ChangeCount(), 3);
    EXPECT_EQ(Ids(*cdsFaixa), QList<int>({10, 11, 12}));

    // Corrected, the same change log goes through whole.
    cdsFaixa->Locate("ID", 11, {});
    cdsFaixa->Edit();
    cdsFaixa->FieldByName("V152")->SetAsFloat(99.99);
    cdsFaixa->Post();
    EXPECT_EQ(cdsFaixa->ApplyUpdates(-1), 0);
    EXPECT_EQ(Scalar("select list(ID || '=' || V152 || '/' || coalesce(CURTO, '-'), ' ') from "
                     "(select * from GER_FAIXA order by ID)")
                  .toString(),
              "10=1.50/7 11=99.99/- 12=2.50/-");
}

TEST_F(ValueRangeTest, NaNAndInfinitiesAreRefusedWhereverANumberGoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* coluna : {"V152", "INTEIRO", "FATOR"})
        for (double v : {nan, inf, -inf}) {
            recusas.clear();
            try {
                Inclui(1, coluna, v);
                EXPECT_EQ(cdsFaixa->ApplyUpdates(0), 1) << coluna << v;
            } catch (const rtl::EDatabaseError& e) {
                recusas << e.Message;
                cdsFaixa->Cancel();
            }
            ASSERT_EQ(recusas.size(), 1) << coluna << v;
            EXPECT_TRUE(recusas[0].startsWith(QString("%1 is not a valid value for field '%2'.")
                                                  .arg(QString::number(v), coluna)))
                << recusas[0].toStdString();
            cdsFaixa->CancelUpdates();
        }
    EXPECT_EQ(Linhas(), 0);
}

// A bound parameter gets the range the engine describes for it: its storage and scale (the engine does not
// tell a parameter's declared digits), so the values that wrapped before are refused on every road.
TEST_F(ValueRangeTest, BoundParametersAreCheckedOnEveryRoad) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* coluna;
        QVariant valor;
        const char* texto; // the value and the range in the message
    } casos[] = {
        {"V152", 1e18, "1e+18 is not a valid value for parameter '%1'. The allowed range is -92233720368547758.08 to "
                       "92233720368547758.07"},
        {"V152", 1e20, "1e+20 is not a valid value for parameter '%1'"},
        {"V152", -1e20, "-1e+20 is not a valid value for parameter '%1'"},
        {"V152", QString("1e20"), "1e20 is not a valid value for parameter '%1'"},
        {"V184", 1e15, "1e+15 is not a valid value for parameter '%1'"},
        {"INTEIRO", 3e9, "3e+09 is not a valid value for parameter '%1'. The allowed range is -2147483648 to "
                         "2147483647"},
        {"INTEIRO", qint64(5000000000), "5000000000 is not a valid value for parameter '%1'"},
        {"CURTO", 40000, "40000 is not a valid value for parameter '%1'. The allowed range is -32768 to 32767"},
        {"FATOR", inf, "inf is not a valid value for parameter '%1'"},
    };
    for (const auto& c : casos) {
        const QString insere = QString("insert into GER_FAIXA (ID, %1) values (:ID, :VALOR)").arg(c.coluna);
        const QString esperado = QString(c.texto).arg("VALOR");
        try {
            conn->Execute(insere, NamedParams({{"ID", 1}, {"VALOR", c.valor}}));
            ADD_FAILURE() << "Execute took " << c.coluna << " " << c.valor.toString().toStdString();
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith(esperado)) << e.Message.toStdString();
        }
        conn->StartTransaction();
        EXPECT_THROW(conn->QueryKept(insere + " returning ID", NamedParams({{"ID", 1}, {"VALOR", c.valor}})),
                     rtl::EDatabaseError);
        try {
            conn->ExecutePositional(QString("insert into GER_FAIXA (ID, %1) values (?, ?)").arg(c.coluna),
                                    {2, c.valor});
            ADD_FAILURE() << "ExecutePositional took " << c.coluna << " " << c.valor.toString().toStdString();
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith(QString(c.texto).arg("2").replace("parameter '2'", "parameter 2")))
                << e.Message.toStdString();
        }
        conn->Commit();
    }
    EXPECT_EQ(Linhas(), 0);

    // What fits is written as before, to the cent.
    conn->Execute("insert into GER_FAIXA (ID, V152, INTEIRO, CURTO, FATOR) values (:ID, :V, :I, :C, :F)",
                  NamedParams({{"ID", 1}, {"V", 0.29}, {"I", 2.5}, {"C", QString("-32768")}, {"F", 1e300}}));
    EXPECT_EQ(Scalar("select V152 || ' ' || INTEIRO || ' ' || CURTO from GER_FAIXA").toString(), "0.29 3 -32768");
}

// --- texts and the scaled edge ---------------------------------------------------------------------------

const QString kDigits10000(10000, QLatin1Char('9'));
const QString kNotNumber10000 = QString(9999, QLatin1Char('1')) + QLatin1Char('x');

// A value bound to a number column: what the column holds afterwards as the engine writes it as text ("<null>"
// for a null), or, when it is refused, the start of the message ("%1" the parameter's or field's name).
struct StoredCase {
    const char* column;
    QVariant value;
    const char* stored;  // null: refused
    const char* refusal; // when refused
};

// Texts read as the engine reads a literal, whatever road they take.
const StoredCase kTextCases[] = {
    {"V152", QString("1,5"), nullptr, "'1,5' is not a valid number for %1"},
    {"V152", QString("12abc"), nullptr, "'12abc' is not a valid number for %1"},
    {"V152", QString("1.234,56"), nullptr, "'1.234,56' is not a valid number for %1"},
    {"GRANDE", QString("1.5"), "2", nullptr},
    {"GRANDE", QString("9e18"), "9000000000000000000", nullptr},
    {"INTEIRO", QString("2.5"), "3", nullptr},
    {"CURTO", QString("-1.5"), "-2", nullptr},
    {"V152", QString("  12.5 "), "12.50", nullptr},
    {"V152", QString("-0"), "0.00", nullptr},
    {"V152", QString("1e2"), "100.00", nullptr},
    {"INTEIRO", QString("1e2"), "100", nullptr},
    {"V154", QString("-1.00005"), "-1.0001", nullptr},
    {"FATOR", QString("1.5e3"), "1500.000000000000", nullptr},
    {"FATOR", QString("1,5"), nullptr, "'1,5' is not a valid number for %1"},
    {"V152", QString(""), "<null>", nullptr},
    {"V152", QString("   "), "<null>", nullptr},
    {"QTD", QString(""), nullptr, "'' is not a valid number for %1"},
    {"V152", QString("NaN"), nullptr, "'NaN' is not a valid number for %1"},
    {"FATOR", QString("-Infinity"), nullptr, "'-Infinity' is not a valid number for %1"},
    {"V182", kDigits10000, nullptr,
     "9999999999999999999999999999999999999999... is not a valid value for %1. The allowed range is "},
    {"V182", kNotNumber10000, nullptr, "'1111111111111111111111111111111111111111...' is not a valid number for %1"},
};

// The largest and smallest values a parameter's storage holds at scales 2 and 4 (a parameter does not know the
// column's declared digits), and the next ones out.
const StoredCase kParameterEdges[] = {
    {"V182", QString("92233720368547758.07"), "92233720368547758.07", nullptr},
    {"V182", QString("92233720368547758.074"), "92233720368547758.07", nullptr},
    {"V182", QString("92233720368547758.075"), nullptr,
     "92233720368547758.075 is not a valid value for %1. The allowed range is -92233720368547758.08 to "
     "92233720368547758.07"},
    {"V182", QString("92233720368547758.08"), nullptr, "92233720368547758.08 is not a valid value for %1"},
    {"V182", QString("-92233720368547758.08"), "-92233720368547758.08", nullptr},
    {"V182", QString("-92233720368547758.09"), nullptr, "-92233720368547758.09 is not a valid value for %1"},
    {"V182", qlonglong(92233720368547757), "92233720368547757.00", nullptr},
    {"V182", qlonglong(92233720368547758), "92233720368547758.00", nullptr},
    {"V182", qlonglong(92233720368547759), nullptr, "92233720368547759 is not a valid value for %1"},
    {"V182", qlonglong(-92233720368547759), nullptr, "-92233720368547759 is not a valid value for %1"},
    {"V184", QString("922337203685477.5807"), "922337203685477.5807", nullptr},
    {"V184", QString("922337203685477.5808"), nullptr,
     "922337203685477.5808 is not a valid value for %1. The allowed range is -922337203685477.5808 to "
     "922337203685477.5807"},
    {"V184", QString("-922337203685477.5808"), "-922337203685477.5808", nullptr},
    {"V184", QString("-922337203685477.5809"), nullptr, "-922337203685477.5809 is not a valid value for %1"},
    {"V184", qlonglong(-922337203685477), "-922337203685477.0000", nullptr},
    {"V184", qlonglong(922337203685478), nullptr, "922337203685478 is not a valid value for %1"},
    // A double beyond what the driver's scaling carries is written as its exact value.
    {"V184", 99999999999999.984375, "99999999999999.9844", nullptr},
    {"V182", std::numeric_limits<double>::quiet_NaN(), nullptr, "nan is not a valid value for %1"},
    {"GRANDE", QString("9223372036854775807"), "9223372036854775807", nullptr},
    {"GRANDE", QString("-9223372036854775809"), nullptr, "-9223372036854775809 is not a valid value for %1"},
};

// The largest and smallest values each column's declared digits hold at scales 2 and 4, and the next ones out,
// as an apply checks them against the catalogue.
const StoredCase kDeclaredEdges[] = {
    {"V152", QString("9999999999999.99"), "9999999999999.99", nullptr},
    {"V152", QString("-9999999999999.99"), "-9999999999999.99", nullptr},
    {"V152", QString("10000000000000"), nullptr,
     "10000000000000 is not a valid value for %1. The allowed range is -9999999999999.99 to 9999999999999.99"},
    {"V152", QString("-9999999999999.995"), nullptr, "-9999999999999.995 is not a valid value for %1"},
    {"V154", QString("99999999999.9999"), "99999999999.9999", nullptr},
    {"V154", QString("-99999999999.99995"), nullptr, "-99999999999.99995 is not a valid value for %1"},
    {"V182", QString("9999999999999999.99"), "9999999999999999.99", nullptr},
    {"V182", QString("-9999999999999999.99"), "-9999999999999999.99", nullptr},
    {"V182", QString("1e16"), nullptr, "1e16 is not a valid value for %1"},
    {"V184", QString("99999999999999.9999"), "99999999999999.9999", nullptr},
    {"V184", QString("-99999999999999.9999"), "-99999999999999.9999", nullptr},
    {"V184", QString("99999999999999.99995"), nullptr, "99999999999999.99995 is not a valid value for %1"},
    {"INTEIRO", QString("2147483647"), "2147483647", nullptr},
    {"INTEIRO", QString("-2147483648.5"), nullptr, "-2147483648.5 is not a valid value for %1"},
    {"CURTO", QString("32767"), "32767", nullptr},
    {"CURTO", QString("32768"), nullptr, "32768 is not a valid value for %1. The allowed range is -32768 to 32767"},
    {"GRANDE", QString("-9223372036854775808"), "-9223372036854775808", nullptr},
    {"GRANDE", QString("9223372036854775808"), nullptr, "9223372036854775808 is not a valid value for %1"},
};

QString CaseName(const StoredCase& c) {
    return QString("%1 <- %2").arg(c.column, c.value.toString().left(60));
}

class NumberTextTest : public ValueRangeTest {
protected:
    // The column of row ID as the engine writes it as text: "<null>" for a null, "" without the row.
    QString Stored(const char* column, int id = 1) {
        return Scalar(QString("select coalesce(%1 || '', '<null>') from GER_FAIXA where ID = %2").arg(column).arg(id))
            .toString();
    }
    // Runs the cases through one road: store(case) writes row 1 or throws; `name` is the parameter or field as the
    // message names it.
    void Check(const StoredCase& c, const QString& name, const std::function<void()>& store) {
        conn->ExecuteDirect("delete from GER_FAIXA");
        try {
            store();
            if (!c.stored) ADD_FAILURE() << "took it";
            else EXPECT_EQ(Stored(c.column).toStdString(), c.stored);
        } catch (const rtl::EDatabaseError& e) {
            const QString esperado = QString(c.refusal ? c.refusal : "(stored)").arg(name);
            EXPECT_TRUE(e.Message.startsWith(esperado)) << e.Message.toStdString() << "\n  expected: "
                                                        << esperado.toStdString();
            EXPECT_EQ(Linhas(), 0);
        }
    }
};

TEST_F(NumberTextTest, ABoundTextIsReadAsTheEngineReadsALiteral) {
    const char* const tipos[] = {"numeric(18,2)", "numeric(15,4)", "integer", "smallint", "bigint",
                                 "double precision"};
    const char* const textos[] = {"1,5",  "12abc", "1.234,56", "1.5",   "9e18",   "2.5",        "  12.5 ", "-0",
                                  "1e2",  ".5",    "5.",       "+5",    "- 5",    "1e",         "e5",      "1E-2",
                                  "12.345e-1", "1.005", "-1.005", "1 2", "--1", "1.2.3", "NaN", "Inf", "32767.5",
                                  "-32768.4", "2147483647", "-2147483649", "9223372036854775807", "1e-400",
                                  "92233720368547758.07", "922337203685477.5807", "00012.50"};
    // What the engine makes of the text: its value as text, or "refused".
    const auto lido = [&](const QString& sql, const TParams& params) {
        try {
            const TQueryResult r = conn->Query(sql, params);
            return r.Rows.Value(0, 0).toString();
        } catch (const rtl::EDatabaseError&) {
            return QString("refused");
        }
    };
    // Into a double the engine reads more than 15 digits a unit off in the last place (the binding reads them
    // correctly rounded), and refuses an underflow (the binding takes 0).
    const QStringList soExatos{"9223372036854775807", "92233720368547758.07", "922337203685477.5807", "1e-400"};
    for (const char* tipo : tipos)
        for (const char* texto : textos) {
            if (QString(tipo) == "double precision" && soExatos.contains(texto)) continue;
            const QString literal = QString("select cast('%1' as %2) || '' from RDB$DATABASE").arg(texto, tipo);
            const QString ligado = QString("select cast(:V as %1) || '' from RDB$DATABASE").arg(tipo);
            EXPECT_EQ(lido(ligado, NamedParams({{"V", QString(texto)}})).toStdString(),
                      lido(literal, {}).toStdString())
                << tipo << " <- '" << texto << "'";
        }
    // A row the engine cannot produce is an error, not the end of the rows.
    EXPECT_THROW(conn->Query("select cast('1,5' as integer) from RDB$DATABASE", {}), rtl::EDatabaseError);
    EXPECT_EQ(lido("select cast(:V as double precision) || '' from RDB$DATABASE",
                   NamedParams({{"V", QString("9223372036854775807")}}))
                  .toStdString(),
              "9.223372036854776e+18");
}

TEST_F(NumberTextTest, TextsAndTheStorageEdgeThroughBoundParameters) {
    std::vector<StoredCase> casos(std::begin(kTextCases), std::end(kTextCases));
    casos.insert(casos.end(), std::begin(kParameterEdges), std::end(kParameterEdges));
    for (const StoredCase& c : casos) {
        SCOPED_TRACE(CaseName(c).toStdString());
        const QString insere = QString("insert into GER_FAIXA (ID, %1) values (:ID, :VALOR)").arg(c.column);
        Check(c, "parameter 'VALOR'", [&] { conn->Execute(insere, NamedParams({{"ID", 1}, {"VALOR", c.value}})); });
        Check(c, "parameter 'VALOR'", [&] {
            conn->StartTransaction();
            try {
                const TQueryResult r =
                    conn->QueryKept(insere + " returning ID", NamedParams({{"ID", 1}, {"VALOR", c.value}}));
                EXPECT_EQ(r.Rows.Value(0, 0).toInt(), 1);
                conn->Commit();
            } catch (...) {
                conn->Rollback();
                throw;
            }
        });
        Check(c, "parameter 2", [&] {
            conn->ExecutePositional(QString("insert into GER_FAIXA (ID, %1) values (?, ?)").arg(c.column),
                                    {1, c.value});
        });
    }
    // The same value as a key in a condition, where the engine compares it as its column's type.
    conn->Execute("insert into GER_FAIXA (ID, V182) values (1, :V)",
                  NamedParams({{"V", QString("-92233720368547758.08")}}));
    EXPECT_EQ(conn->Execute("update GER_FAIXA set INTEIRO = 7 where V182 = :V and ID = :ID",
                            NamedParams({{"V", QString("-92233720368547758.08")}, {"ID", QString("1")}})),
              1);
    EXPECT_EQ(Stored("INTEIRO"), "7");
}

TEST_F(NumberTextTest, TextsAndTheDeclaredEdgeThroughAnApply) {
    // A client data set whose number columns arrive as texts (as from an import or a form of texts).
    QStringList colunas{"ID"};
    for (const char* c : {"V152", "V154", "V182", "V184", "INTEIRO", "CURTO", "GRANDE", "FATOR", "QTD"})
        colunas << QString("cast(%1 as varchar(60)) %1").arg(c);
    faixa->SetCommandText(QString("select %1 from GER_FAIXA order by ID").arg(colunas.join(", ")));
    cdsFaixa->Close();
    cdsFaixa->Open();
    cdsFaixa->FieldByName("ID")->ProviderFlags |= pfInKey;
    ASSERT_EQ(cdsFaixa->FieldByName("V182")->DataType, ftString);

    std::vector<StoredCase> casos(std::begin(kTextCases), std::end(kTextCases));
    casos.insert(casos.end(), std::begin(kDeclaredEdges), std::end(kDeclaredEdges));
    for (const StoredCase& c : casos) {
        SCOPED_TRACE(CaseName(c).toStdString());
        recusas.clear();
        Check(c, QString("field '%1'").arg(c.column), [&] {
            cdsFaixa->Append();
            cdsFaixa->FieldByName("ID")->SetAsInteger(1);
            cdsFaixa->FieldByName("QTD")->SetAsString("5");
            cdsFaixa->FieldByName(c.column)->SetValue(c.value);
            cdsFaixa->Post();
            // A second record that fits: a refusal keeps the whole delta back.
            cdsFaixa->Append();
            cdsFaixa->FieldByName("ID")->SetAsInteger(2);
            cdsFaixa->Post();
            const int erros = cdsFaixa->ApplyUpdates(0);
            if (erros > 0) {
                EXPECT_EQ(cdsFaixa->ChangeCount(), 2);
                cdsFaixa->CancelUpdates();
                throw rtl::EDatabaseError(recusas.value(0));
            }
            EXPECT_EQ(Stored("ID", 2), "2");
            cdsFaixa->Close();
            cdsFaixa->Open();
        });
    }
}

// A double at a scale it does not fit is rounded half away from zero for both signs, a negative as the mirror of
// its positive: 2.675 (2.67499999... in binary, but exactly 267.5 once scaled in double arithmetic) is stored
// 2.68 and -2.675 -2.68, as the literals are. Scale 2 in 8-byte storage, scale 3 in 8- and 4-byte storage.
const struct HalfCase {
    double value;
    const char* scale2;
    const char* scale3;
} kHalves[] = {
    {2.675, "2.68", "2.675"},    {-2.675, "-2.68", "-2.675"}, {0.005, "0.01", "0.005"},    {-0.005, "-0.01", "-0.005"},
    {1.125, "1.13", "1.125"},    {-1.125, "-1.13", "-1.125"}, {1.0625, "1.06", "1.063"},   {-1.0625, "-1.06", "-1.063"},
    {-0.0005, "0.00", "-0.001"}, {-0.004, "0.00", "-0.004"},  {-2.674, "-2.67", "-2.674"}, {-1e-9, "0.00", "0.000"},
};

TEST_F(NumberTextTest, AHalfIsRoundedAwayFromZeroForBothSignsOnEveryRoad) {
    const auto esperado = [](const HalfCase& c, const char* coluna) {
        return QString(coluna) == "V152" ? c.scale2 : c.scale3;
    };
    for (const HalfCase& c : kHalves)
        for (const char* coluna : {"V152", "V153", "V93"}) {
            SCOPED_TRACE(QString("%1 <- %2").arg(coluna).arg(c.value, 0, 'g', 17).toStdString());
            const StoredCase caso{coluna, c.value, esperado(c, coluna), nullptr};
            const QString insere = QString("insert into GER_FAIXA (ID, %1) values (:ID, :VALOR)").arg(coluna);
            Check(caso, "", [&] { conn->Execute(insere, NamedParams({{"ID", 1}, {"VALOR", c.value}})); });
            Check(caso, "", [&] {
                conn->ExecutePositional(QString("insert into GER_FAIXA (ID, %1) values (?, ?)").arg(coluna),
                                        {1, c.value});
            });
            // The engine compares the bound value as its column's type: the stored row is found by it.
            EXPECT_EQ(conn->Execute(QString("update GER_FAIXA set INTEIRO = 1 where %1 = :V").arg(coluna),
                                    NamedParams({{"V", c.value}})),
                      1);
        }

    // Through an apply: the client data set's number fields as they are, one row per value and column.
    conn->ExecuteDirect("delete from GER_FAIXA");
    cdsFaixa->Close();
    cdsFaixa->Open();
    cdsFaixa->FieldByName("ID")->ProviderFlags |= pfInKey;
    int id = 0;
    for (const HalfCase& c : kHalves) {
        cdsFaixa->Append();
        cdsFaixa->FieldByName("ID")->SetAsInteger(++id);
        for (const char* coluna : {"V152", "V153", "V93"})
            cdsFaixa->FieldByName(coluna)->SetAsFloat(c.value);
        cdsFaixa->Post();
    }
    ASSERT_EQ(cdsFaixa->ApplyUpdates(0), 0) << recusas.join('\n').toStdString();
    id = 0;
    for (const HalfCase& c : kHalves) {
        ++id;
        SCOPED_TRACE(QString::number(c.value, 'g', 17).toStdString());
        for (const char* coluna : {"V152", "V153", "V93"})
            EXPECT_EQ(Stored(coluna, id).toStdString(), esperado(c, coluna)) << coluna;
    }
}

} // namespace

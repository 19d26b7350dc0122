// Numbers their columns cannot hold (the driver would wrap or cut them): refused before anything is written, with
// a message naming the field or parameter and the value; the largest that fit are written as they are.
#include <cmath>
#include <limits>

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

} // namespace

// The working-day calendar on embedded Firebird and the period calculation.
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

using rtl::EncodeDate;
using rtl::TDateTime;

namespace {

TDateTime Dia(int dia) {
    return EncodeDate(2024, 3, dia);
}

} // namespace

// March 2024 of company 1, dealer 1: Fri 1 "N", Sat 2 and Sun 3 off, Mon 4 "N", Tue 5 half "1", Wed 6 "N",
// Thu 7 holiday, Fri 8 "N", Sat 9 half "2", Sun 10 off, Mon 11 to Fri 15 "N", Sat 16 "N". Dealer 2 works
// on Saturday 2.
class Calendario : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        const char* tipos = "NSDN1NFN2DNNNNNN";
        for (int d = 1; d <= 16; ++d)
            Executa({QString("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                             "(1, 1, CAST('2024-03-%1' AS DATE), '%2')")
                         .arg(d, 2, 10, QChar('0'))
                         .arg(QChar(tipos[d - 1]))});
        Executa({"insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                 "(1, 2, CAST('2024-03-02' AS DATE), 'N')"});
    }
};

TEST_F(Calendario, ProximoDiaUtilByWorkingAndCalendarDays) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        int referencia, quantidade;
        bool sabado, meioExpediente, corridos;
        int esperado;
    };
    const QList<Caso> casos{
        // working days
        {1, 1, false, false, false, 4},
        {1, 1, true, false, false, 2},
        {4, 1, false, false, false, 6},
        {4, 1, false, true, false, 5},
        {4, 3, false, false, false, 11},
        {4, 3, true, false, false, 9},    // the half Saturday counts as a Saturday
        {15, 1, false, false, false, 16}, // a Saturday of type "N" always counts
        {1, 0, false, false, false, 2},   // no count: the next calendar day, whatever its type
        // calendar days
        {1, 1, false, false, true, 4},
        {4, 3, false, false, true, 8},
        {4, 1, false, false, true, 6}, // a half day not wanted: searched again from it
        {4, 1, false, true, true, 5},
        {3, 2, false, false, true, 8},  // searched again Q - 1 days past the half day
        {8, 1, false, false, true, 11}, // a half Saturday is left out as a Saturday
        {8, 1, true, false, true, 9},
        {5, 0, false, false, true, 6}, // no count on a half day still moves on
    };
    for (const Caso& c : casos)
        EXPECT_EQ(f.ProximoDiaUtil(1, 1, c.quantidade, Dia(c.referencia) + 0.5, c.sabado, c.meioExpediente, c.corridos),
                  Dia(c.esperado))
            << "from " << c.referencia << " Q=" << c.quantidade << (c.corridos ? " calendar" : " working")
            << (c.sabado ? " +saturday" : "") << (c.meioExpediente ? " +half" : "");
    // The other dealer's calendar.
    EXPECT_EQ(f.ProximoDiaUtil(1, 2, 1, Dia(1), false, false, false), Dia(2));
}

TEST_F(Calendario, ACalendarWithoutEnoughDaysOrADateThatDoesNotReadIsAnError) {
    TdmFuncoesGerais& f = Funcoes();
    for (bool corridos : {false, true}) {
        try {
            f.ProximoDiaUtil(1, 1, 1, Dia(16), false, false, corridos);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message, "O calendário da empresa 1, revenda 1 não tem dias suficientes após 16/03/2024.");
        }
    }
    EXPECT_THROW(f.ProximoDiaUtil(1, 1, 20, Dia(1), false, false, false), rtl::Exception);
    EXPECT_THROW(f.dmFuncoesGeraisServer->ProximoDiaUtil(1, 1, 1, "32/13/2024", false, false, false),
                 rtl::EConvertError);
    // The work data set is left closed for the next caller.
    EXPECT_FALSE(f.dmFuncoesGeraisServer->sdsAux->Active());
}

TEST_F(Calendario, DiaMeioExpedienteOfTheSessionsDealer) {
    TdmFuncoesGerais& f = Funcoes();
    EXPECT_TRUE(f.DiaMeioExpediente(Dia(5)));
    EXPECT_TRUE(f.DiaMeioExpediente(Dia(9) + 0.75));
    EXPECT_FALSE(f.DiaMeioExpediente(Dia(4)));
    EXPECT_FALSE(f.DiaMeioExpediente(EncodeDate(2025, 1, 1)));
}

TEST(CalculaTempo, PeriodFromTwoDatesAndBackWhateverTheDecimalSeparator) {
    const TDateTime inicio = EncodeDate(2024, 3, 1) + rtl::EncodeTime(8, 0, 0, 0);
    struct Caso {
        TDateTime inicio;
        double dias;
        const char* codigo;
        const char* quantidade;
        TDateTime fim;
    };
    const QList<Caso> casos{
        {inicio, 1, "D", "1", inicio + 1},
        {inicio, 0.5, "H", "12", inicio + 0.5},
        {inicio, 0.0625, "H", "1", inicio + 1 / 24.0}, // 1.5 hours
        {inicio, 10, "D", "10", inicio + 10},
        {inicio, 10.75, "D", "10", inicio + 10},
        {inicio, 45, "M", "1", EncodeDate(2024, 4, 1) + rtl::EncodeTime(8, 0, 0, 0)},
        {EncodeDate(2024, 1, 31), 45, "M", "1", EncodeDate(2024, 2, 29)},
    };
    for (const QChar separador : {QChar(','), QChar('.')}) {
        rtl::ScopedFormatSettings guarda;
        rtl::FormatSettings().DecimalSeparator = separador;
        rtl::FormatSettings().ThousandSeparator = separador == QChar(',') ? QChar('.') : QChar(',');
        for (const Caso& c : casos) {
            QString codigo, quantidade;
            TDateTime fim = 0;
            TdmFuncoesGerais::CalculaTempo(c.inicio, c.inicio + c.dias, true, codigo, quantidade, fim);
            EXPECT_EQ(codigo, c.codigo) << c.dias << " days, separator " << separador.toLatin1();
            EXPECT_EQ(quantidade, c.quantidade) << c.dias << " days, separator " << separador.toLatin1();
            EXPECT_NEAR(fim, c.fim, 1e-6) << c.dias << " days, separator " << separador.toLatin1();
        }
    }
    // The caller's own code and quantity.
    QString codigo = "D", quantidade = "3";
    TDateTime fim = 0;
    TdmFuncoesGerais::CalculaTempo(inicio, inicio, false, codigo, quantidade, fim);
    EXPECT_EQ(fim, inicio + 3);
    codigo = "S";
    TdmFuncoesGerais::CalculaTempo(inicio, inicio, false, codigo, quantidade, fim);
    EXPECT_EQ(fim, inicio + 3);
    codigo = "H";
    quantidade = "1,5";
    EXPECT_THROW(TdmFuncoesGerais::CalculaTempo(inicio, inicio, false, codigo, quantidade, fim), rtl::EConvertError);
}

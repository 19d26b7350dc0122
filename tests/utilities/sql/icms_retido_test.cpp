// Retained ICMS, its own-operation variant and the monthly average.
#include <gtest/gtest.h>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "utilities/icms_retido.h"

namespace {

// A table row holds the inputs of CalculaICMSRetido in argument order, with defaults for a plain
// sale in SP, followed by the expected base (bf), retained value (vr) and own value (vp).
// Designated initializers let each row set only what differs, but they must follow declaration
// order.
struct Item {
    const char* what;
    // The rows also use B and P, where the base is baseRetido times quantidade: 50 × 2 = 100.
    const char* kind = "V";
    double quantidade = 1;
    double ipi = 0;
    double margem = 0;
    double baseRetido = 0;
    double total = 0;
    double aliquota = 0;
    double aliqRetido = 0;
    double interestadual = 0;
    const char* suframa = "";
    double totalIcmsNormal = 0;
    double cargaMedia = 0;
    bool suframaNordeste = false;
    const char* somaIpi = "N";
    double pctBase = 0;
    const char* uf = "SP";
    // expected
    double bf;
    double vr;
    double vp;
};

} // namespace

// In the first row, the base is (100 + 10 IPI) × 1.40 = 154, and 154 × 17% = 26.18. Subtracting
// the own 12% of 100 leaves 14.18. With somaIpi "S" the own part is 110 × 12% = 13.20, giving
// 12.98. In the pctBase row, half the IPI joins the base: 105 × 10% = 10.50.
TEST(CalculaICMSRetido, Cases) {
    // clang-format off
    const Item items[] = {
        {.what = "by value", .ipi = 10, .margem = 40, .total = 100, .aliquota = 12, .aliqRetido = 17,
         .bf = 154.00, .vr = 14.18, .vp = 0},
        {.what = "by value, IPI in the own part", .ipi = 10, .margem = 40, .total = 100, .aliquota = 12,
         .aliqRetido = 17, .somaIpi = "S", .bf = 154.00, .vr = 12.98, .vp = 0},
        {.what = "SUFRAMA customer of a dealer in PR", .ipi = 10, .margem = 40, .total = 100, .aliquota = 12,
         .aliqRetido = 17, .suframa = "123", .uf = "PR", .bf = 137.20, .vr = 11.32, .vp = 12.00},
        {.what = "SUFRAMA in the north-east: the item keeps its value", .ipi = 10, .margem = 40, .total = 100,
         .aliquota = 12, .aliqRetido = 17, .suframa = "123", .suframaNordeste = true, .uf = "BA", .bf = 154.00,
         .vr = 14.18, .vp = 12.00},
        {.what = "PR without SUFRAMA", .ipi = 10, .margem = 40, .total = 100, .aliquota = 12, .aliqRetido = 17,
         .uf = "PR", .bf = 154.00, .vr = 14.18, .vp = 0},
        {.what = "share of the IPI in the base", .ipi = 10, .total = 100, .aliqRetido = 10, .pctBase = 50,
         .bf = 105.00, .vr = 10.50, .vp = 0},
        {.what = "given base, kind B", .kind = "B", .quantidade = 2, .baseRetido = 50, .aliqRetido = 18,
         .bf = 100.00, .vr = 18.00, .vp = 0},
        {.what = "given base, kind P", .kind = "P", .quantidade = 2, .baseRetido = 50, .total = 100,
         .aliquota = 12, .interestadual = 7, .bf = 100.00, .vr = 5.00, .vp = 0},
        {.what = "halves go up", .kind = "B", .baseRetido = 1.25, .aliqRetido = 10, .bf = 1.25, .vr = 0.13,
         .vp = 0},
        {.what = "negative halves go down", .kind = "B", .baseRetido = -1.25, .aliqRetido = 10, .bf = -1.25,
         .vr = -0.13, .vp = 0},
        {.what = "average tax burden", .ipi = 10, .total = 100, .aliquota = 12, .interestadual = 12,
         .totalIcmsNormal = 100, .cargaMedia = 5, .bf = 145.83, .vr = 5.50, .vp = 12.00},
    };
    // clang-format on
    for (const Item& i : items) {
        // Starting at -1 shows that each row writes all three outputs.
        double bf = -1, vr = -1, vp = -1;
        CalculaICMSRetido(QString::fromLatin1(i.kind), i.quantidade, i.ipi, i.margem, i.baseRetido, i.total, i.aliquota,
                          i.aliqRetido, i.interestadual, QString::fromLatin1(i.suframa), i.totalIcmsNormal,
                          i.cargaMedia, i.suframaNordeste, QString::fromLatin1(i.somaIpi), i.pctBase,
                          QString::fromLatin1(i.uf), bf, vr, vp);
        // The tight tolerance needs results rounded to cents, so 1.25 at 10% must give 0.13, not
        // 0.125.
        EXPECT_NEAR(bf, i.bf, 1e-9) << i.what;
        EXPECT_NEAR(vr, i.vr, 1e-9) << i.what;
        EXPECT_NEAR(vp, i.vp, 1e-9) << i.what;
    }
}

// The average burden needs the interstate rate. With it at zero the routine throws, and the
// outputs read 0 rather than -1, so they are cleared before it fails.
TEST(CalculaICMSRetido, AverageBurdenWithoutInterstateRateFails) {
    double bf = -1, vr = -1, vp = -1;
    EXPECT_THROW(CalculaICMSRetido(QStringLiteral("V"), 1, 10, 0, 0, 100, 12, 17, 0, QString(), 100, 5, false,
                                   QStringLiteral("N"), 0, QStringLiteral("SP"), bf, vr, vp),
                 rtl::Exception);
    EXPECT_EQ(bf, 0);
    EXPECT_EQ(vr, 0);
    EXPECT_EQ(vp, 0);
}

TEST(CalculaICMSRetidoOP, OwnOperation) {
    double bf = 0, vr = 0, vp = 0;
    // The own value is 18% of 100, or 18. The base 100 raised by the 40% margin is 140, and 140 ×
    // 18% = 25.20. That leaves a retained 18.00 − 25.20 = −7.20.
    CalculaICMSRetidoOP(18, 40, 100, 50, 2, bf, vr, vp);
    EXPECT_NEAR(vp, 18.00, 1e-9);
    EXPECT_NEAR(bf, 140.00, 1e-9);
    EXPECT_NEAR(vr, 18.00 - 25.20, 1e-9); // negative: no retention
}

// The total is scaled to 30 days over the whole days between the dates: 1000 × 30 / 45 = 666.7,
// rounded to 667. A 10-day span or a zero start date returns the total unchanged.
TEST(CalculaMediaMensal, PerMonthOfThirtyDays) {
    const rtl::TDateTime ref = rtl::EncodeDate(2024, 5, 17);
    EXPECT_EQ(CalculaMediaMensal(1000, ref, ref - 45), 667);
    EXPECT_EQ(CalculaMediaMensal(1000, ref, ref - 10), 1000);
    EXPECT_EQ(CalculaMediaMensal(1000, ref, 0), 1000);
    EXPECT_EQ(CalculaMediaMensal(0, ref, ref - 45), 0);
    EXPECT_EQ(CalculaMediaMensal(45, ref, ref - 60), 22);          // 22.5: to the even neighbour
    EXPECT_EQ(CalculaMediaMensal(15, ref, ref - 60), 8);           // 7.5
    EXPECT_EQ(CalculaMediaMensal(1000, ref + 0.9, ref - 44), 682); // 44 whole days, the fraction dropped
}

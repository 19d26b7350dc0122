/*
 * Computes the base, the retained amount and the own-operation amount of a tax on an invoice item,
 * choosing one of four formulas from the inputs; a second formula covers the own-operation
 * variant, and a third function averages a quantity per 30-day month. Every money result goes
 * through R, and CalculaICMSRetido keeps its results in locals until the end, so a throw leaves
 * the zeros it wrote first.
 */
#include "utilities/icms_retido.h"

#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// Two decimals, halves away from zero.
double R(double x) {
    // Example: 1.006 / 0.01 = 100.6, plus 0.5 gives 101.1, truncated to 101, which is 1.01; for
    // -1.006 the half is subtracted, giving -101 and so -1.01.
    return 0.01 * std::trunc(x / 0.01 + (x < 0 ? -0.5 : 0.5));
}

// Whole days between two date-times, counted in milliseconds so that a fraction of the day lost to floating
// point does not cost a day.
qint64 diasEntre(rtl::TDateTime a, rtl::TDateTime b) {
    constexpr qint64 kMsPorDia = 86400000;
    // Integer division drops the part of a day: 2.5 days gives 2. A gap of 2.99999999999 days,
    // left by floating point, rounds to 259200000 ms and so counts as 3.
    return std::llround(std::fabs(a - b) * kMsPorDia) / kMsPorDia;
}

} // namespace

void CalculaICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
                       double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
                       double ICMS_Interestadual, const QString& PSuframa, double ValorTotalItemICMSNormal,
                       double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST,
                       double PctBaseICMSRetido, const QString& UFRevenda, double& BaseF_ICMS_Retido,
                       double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria) {
    BaseF_ICMS_Retido = 0;
    Valor_ICMS_Retido = 0;
    Valor_ICMS_Operacao_Propria = 0;

    double vt = Valor_Total_Item;
    const double ipi = Valor_IPI;
    const double aq = Aliquota_ICMS;
    const double ar = Aliq_ICMS_Retido;
    const double ai = ICMS_Interestadual;
    const double m = Pct_Margem_Lucro;
    const double pb = PctBaseICMSRetido;
    // With no separate value for the own tax, the item total is its base.
    const double e = ValorTotalItemICMSNormal != 0 ? ValorTotalItemICMSNormal : vt; // base of the own ICMS
    const bool porValor = PPara_ICMS_Retido == u"V";
    const bool parana = UFRevenda == u"PR";
    double bf = 0;
    double vr = 0;
    double vp = 0;

    // The base of the retention: the IPI (or its share PB), plus the item, plus the profit margin.
    auto baseComMargem = [&](double valorItem) {
        double base = (pb <= 0 ? ipi : R(ipi * pb / 100)) + valorItem;
        return m > 0 ? R((m / 100 + 1) * base) : base;
    };

    // The branches are tried in this order and the first that holds decides. This one multiplies
    // ValorTotalItemICMSNormal itself, not e, so a zero there gives vp = 0.
    if (PPctCargaTribMedia > 0) {
        // Average tax burden.
        vp = R(ValorTotalItemICMSNormal * aq / 100);
        vr = R(PPctCargaTribMedia * (vt + ipi) / 100);
        if (ai == 0) {
            // Thrown before any result is stored: the outputs keep the zeros written above.
            throw rtl::Exception(QStringLiteral("Floating point division by zero"));
        }
        // Example: vp 18, vr 12 and ai 12 give (18 + 12) / 12 * 100 = 250.
        bf = R((vp + vr) / ai * 100);
    } else if (ar > 0 && porValor && (parana || PUtilizaSuframaNordeste) && !PSuframa.isEmpty()) {
        // SUFRAMA customer with retention.
        if (aq > 0) {
            vp = R(aq * e / 100);
        }
        if (parana) {
            // Only for "PR" is the own tax taken off the item before the margin: item 100 at aq 12
            // gives vp 12, so the base starts from 88 plus the IPI.
            vt -= vp;
        }
        bf = baseComMargem(vt);
        vr = R(ar / 100 * bf) - vp;
    } else if (ar <= 0 || !porValor) {
        // The base given by the item.
        bf = Base_ICMS_Retido * Quantidade;
        // In this branch vp stays 0; "P" and "B" exclude each other, so at most one of these two
        // sets vr.
        if (aq > 0 && PPara_ICMS_Retido == u"P" && ai > 0) {
            vr = R(aq * bf / 100) - R(ai / 100 * e);
        }
        if (ar > 0 && PPara_ICMS_Retido == u"B") {
            vr = R(ar / 100 * bf);
        }
    } else {
        // Reached when ar > 0 and the mode is "V" but the first SUFRAMA test failed. The own tax
        // here only reduces vr and is not reported: Valor_ICMS_Operacao_Propria stays 0.
        bf = baseComMargem(vt);
        double proprio = 0;
        if (aq > 0) {
            // With "S" the IPI joins the base of the own tax: aq 18, ipi 10, e 100 give 19.8
            // instead of 18.
            proprio = PSomaIPIICMSCalcST == u"S" ? R(aq * (ipi + e) / 100) : R(aq * e / 100);
        }
        vr = R(ar / 100 * bf) - proprio;
    }

    BaseF_ICMS_Retido = bf;
    Valor_ICMS_Retido = vr;
    Valor_ICMS_Operacao_Propria = vp;
}

void CalculaICMSRetidoOP(double Aliquota_ICMS_Ret, double Pct_Margem_Lucro, double Valor_Total_Item,
                         double Base_ICMS_Operacao_Propria, double quantidade, double& Basef_ICMS_Retido,
                         double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria) {
    Valor_ICMS_Operacao_Propria = R(Aliquota_ICMS_Ret / 100 * Valor_Total_Item);
    Basef_ICMS_Retido = R((Pct_Margem_Lucro / 100 + 1) * (Base_ICMS_Operacao_Propria * quantidade));
    // Example: rate 12, margin 40, item 100, base 100, quantity 1 give own 12, base 140 and
    // retained 12 - 16.8 = -4.8.
    Valor_ICMS_Retido = Valor_ICMS_Operacao_Propria - R(Aliquota_ICMS_Ret / 100 * Basef_ICMS_Retido);
}

int CalculaMediaMensal(int quantidade, rtl::TDateTime referencia, rtl::TDateTime inicio) {
    if (quantidade <= 0) {
        return 0;
    }
    // A start date of 0 or less counts as no days, which the clamp below turns into one month.
    const qint64 dias = inicio <= 0 ? 0 : diasEntre(referencia, inicio);
    double meses = dias >= 1 ? double(dias) / 30 : 0;
    // Example: 90 over 45 days is 1.5 months, giving 60; 10 over 10 days is clamped to one month,
    // giving 10.
    if (meses < 1) {
        meses = 1;
    }
    return int(rtl::Round(quantidade / meses));
}

// Dates as SQL literals, month arithmetic and small checks of the utility library.
#include <QRegularExpression>
#include <cmath>
#include <type_traits>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zq_utils01_api.h"

using rtl::TDateTime;

namespace {

struct Ymd {
    int y, m, d;
};

Ymd decode(TDateTime data) {
    Ymd r{};
    rtl::DecodeDate(data, r.y, r.m, r.d);
    return r;
}

// "dd/mm/yyyy" and "yyyy-mm-dd" of a date, and "hh:nn:ss" of its time (seconds cut).
QString dmy(const Ymd& v) {
    return QString::asprintf("%02d/%02d/%04d", v.d, v.m, v.y);
}
QString iso(const Ymd& v) {
    return QString::asprintf("%04d-%02d-%02d", v.y, v.m, v.d);
}
QString hms(TDateTime data) {
    int h, n, s, z;
    rtl::DecodeTime(data, h, n, s, z);
    return QString::asprintf("%02d:%02d:%02d", h, n, s);
}

enum class Banco { Oracle, Interbase, SqlServer, Db2 };

Banco bancoDe(const QString& banco) {
    const QString b = banco.trimmed().toUpper();
    if (b == QLatin1String("ORACLE")) return Banco::Oracle;
    if (b == QLatin1String("INTERBASE")) return Banco::Interbase;
    if (b == QLatin1String("SQLSERVER")) return Banco::SqlServer;
    if (b == QLatin1String("DB2")) return Banco::Db2;
    throw rtl::Exception(QStringLiteral("Tipo de banco de dados desconhecido: '%1'").arg(banco));
}

// A year-month text "yyyymm" read as its parts; anything else is a conversion error.
void leAnoMes(const QString& anoMes, int& ano, int& mes) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})(\\d{2})\\s*$"));
    const auto m = re.match(anoMes);
    if (m.hasMatch()) {
        ano = m.captured(1).toInt();
        mes = m.captured(2).toInt();
        if (ano >= 1 && mes >= 1 && mes <= 12) return;
    }
    throw rtl::EConvertError(QStringLiteral("'%1' não é um ano e mês válido (aaaamm)").arg(anoMes));
}

// The date moved by whole months, the day cut to the new month's length, the time of day kept.
TDateTime somaMeses(TDateTime data, int meses) {
    return rtl::IncMonth(data, meses);
}

} // namespace

#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqutils01::type>, #name)

extern "C" {

QString DLL_DataPSql(const QString& banco, TDateTime data) {
    const Ymd v = decode(data);
    switch (bancoDe(banco)) {
    case Banco::Oracle:
        return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(dmy(v));
    case Banco::Interbase:
        return QStringLiteral("CAST('%1' AS DATE)").arg(iso(v));
    case Banco::SqlServer:
        return QStringLiteral("CONVERT(DATETIME,'%1',120)").arg(iso(v));
    case Banco::Db2:
        return QStringLiteral("DATE('%1')").arg(iso(v));
    }
    return {};
}

QString DLL_DataHoraPSql(const QString& banco, TDateTime data) {
    const Ymd v = decode(data);
    const QString t = hms(data);
    switch (bancoDe(banco)) {
    case Banco::Oracle:
        return QStringLiteral("TO_DATE('%1 %2','DD/MM/YYYY HH24:MI:SS')").arg(dmy(v), t);
    case Banco::Interbase:
        return QStringLiteral("CAST('%1 %2' AS TIMESTAMP)").arg(iso(v), t);
    case Banco::SqlServer:
        return QStringLiteral("CONVERT(DATETIME,'%1 %2',120)").arg(iso(v), t);
    case Banco::Db2:
        return QStringLiteral("TIMESTAMP('%1 %2')").arg(iso(v), t);
    }
    return {};
}

int DLL_DataPAm(TDateTime data) {
    const Ymd v = decode(data);
    return v.y * 100 + v.m;
}

int DLL_DmaPAmd(const QString& data) {
    // Always "dd/mm/yyyy", whatever the session's settings.
    const Ymd v = decode(rtl::StrToDate(data, rtl::TFormatSettings()));
    return v.y * 10000 + v.m * 100 + v.d;
}

QString DLL_AmPMesAno(const QString& anoMes) {
    int ano, mes;
    leAnoMes(anoMes, ano, mes);
    return QString::asprintf("%02d/%04d", mes, ano);
}

// The flag is accepted for the callers' sake; the result does not depend on it.
TDateTime DLL_SomaMes(int meses, TDateTime data, bool) {
    return somaMeses(data, meses);
}

TDateTime DLL_SomaAno(int anos, TDateTime data, bool) {
    return somaMeses(data, 12 * anos);
}

QString DLL_SomaMesAnoMes(const QString& anoMes, int meses) {
    int ano, mes;
    leAnoMes(anoMes, ano, mes);
    const int total = ano * 12 + (mes - 1) + meses;
    if (total < 12 || total >= 10000 * 12)
        throw rtl::EConvertError(QStringLiteral("'%1' mais %2 meses sai do intervalo de anos").arg(anoMes).arg(meses));
    return QString::asprintf("%04d%02d", total / 12, total % 12 + 1);
}

// Whole months from the first date to the second: the largest count that, added to the first date the way
// SomaMes adds, does not pass the second (negative when the second date is earlier). Times are ignored.
int DLL_DifMes(TDateTime data1, TDateTime data2) {
    const TDateTime a = rtl::DateOf(data1), b = rtl::DateOf(data2);
    const Ymd va = decode(a), vb = decode(b);
    int n = (vb.y - va.y) * 12 + (vb.m - va.m);
    if (b >= a) {
        while (n > 0 && somaMeses(a, n) > b)
            --n;
    } else {
        while (n < 0 && somaMeses(a, n) < b)
            ++n;
    }
    return n;
}

// A number: optional sign, digits, at most one decimal comma or point, at least one digit; blanks around.
bool DLL_IsNumber(const QString& texto) {
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    return re.match(texto).hasMatch();
}

int DLL_NumStr(const QString& texto, int codigo) {
    if (codigo < 0 || codigo > 0xFFFF) return 0;
    return int(texto.count(QChar(char16_t(codigo))));
}

int DLL_Ano(TDateTime data) {
    return decode(data).y;
}

int DLL_Mes(TDateTime data) {
    return decode(data).m;
}

// The day number of the date: whole days since 30/12/1899, a Saturday, so Saturdays are multiples of 7.
int DLL_Juliano(TDateTime data) {
    return int(std::trunc(data));
}

// A Julian-form number, year × 1000 + day of the year (yyyyddd, or yyddd with the two-digit year pivot
// of 1950-2049), as a date.
TDateTime DLL_DataJuliana(int numero) {
    int ano = numero / 1000;
    const int dia = numero % 1000;
    if (numero >= 0 && ano < 100) ano += ano > 49 ? 1900 : 2000;
    if (numero < 0 || ano > 9999 || dia < 1 || dia > (rtl::IsLeapYear(ano) ? 366 : 365))
        throw rtl::EConvertError(QStringLiteral("'%1' não é uma data juliana válida (aaaaddd)").arg(numero));
    return rtl::EncodeDate(ano, 1, 1) + (dia - 1);
}

QString DLL_UltimoDiaStr(const QString& data, const rtl::TFormatSettings& formato) {
    const Ymd v = decode(rtl::StrToDate(data, formato));
    return rtl::DateToStr(rtl::EncodeDate(v.y, v.m, rtl::DaysInAMonth(v.y, v.m)), formato);
}

TDateTime DLL_UltimoDiaTdt(TDateTime data) {
    const Ymd v = decode(data);
    return rtl::EncodeDate(v.y, v.m, rtl::DaysInAMonth(v.y, v.m));
}

TDateTime DLL_PrimeiroDiaTdt(TDateTime data) {
    const Ymd v = decode(data);
    return rtl::EncodeDate(v.y, v.m, 1);
}

} // extern "C"

ZQ_CHECK(DLL_DataPSql, DataPSqlFn);
ZQ_CHECK(DLL_DataHoraPSql, DataHoraPSqlFn);
ZQ_CHECK(DLL_DataPAm, DataPAmFn);
ZQ_CHECK(DLL_DmaPAmd, DmaPAmdFn);
ZQ_CHECK(DLL_AmPMesAno, AmPMesAnoFn);
ZQ_CHECK(DLL_SomaMes, SomaMesFn);
ZQ_CHECK(DLL_SomaAno, SomaAnoFn);
ZQ_CHECK(DLL_SomaMesAnoMes, SomaMesAnoMesFn);
ZQ_CHECK(DLL_DifMes, DifMesFn);
ZQ_CHECK(DLL_IsNumber, IsNumberFn);
ZQ_CHECK(DLL_NumStr, NumStrFn);
ZQ_CHECK(DLL_Ano, AnoFn);
ZQ_CHECK(DLL_Mes, MesFn);
ZQ_CHECK(DLL_Juliano, JulianoFn);
ZQ_CHECK(DLL_DataJuliana, DataJulianaFn);
ZQ_CHECK(DLL_UltimoDiaStr, UltimoDiaStrFn);
ZQ_CHECK(DLL_UltimoDiaTdt, UltimoDiaTdtFn);
ZQ_CHECK(DLL_PrimeiroDiaTdt, PrimeiroDiaTdtFn);

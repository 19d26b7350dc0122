/*
 * Converts between stored colour values, their names or hexadecimal text, and Qt colours.
 * ColorToString and IdentToColor both search one shared name table. ColorToQColor resolves the
 * system colours against the application palette.
 */
#include "components/tcolor.h"

#include <QApplication>
#include <QPalette>
#include <array>
#include <utility>

namespace {

// Searched from the top, so a value listed twice (clGray, clSilver) is written under its first
// name. The later aliases clGrey and clLtGray are still read.
const std::array<std::pair<TColor, const char*>, 30>& Names() {
    static const std::array<std::pair<TColor, const char*>, 30> names = {{
        {clBlack, "clBlack"},         {clMaroon, "clMaroon"},     {clGreen, "clGreen"},
        {clOlive, "clOlive"},         {clNavy, "clNavy"},         {clPurple, "clPurple"},
        {clTeal, "clTeal"},           {clGray, "clGray"},         {clSilver, "clSilver"},
        {clRed, "clRed"},             {clLime, "clLime"},         {clYellow, "clYellow"},
        {clBlue, "clBlue"},           {clFuchsia, "clFuchsia"},   {clAqua, "clAqua"},
        {clWhite, "clWhite"},         {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},         {clMedGray, "clMedGray"},   {clNone, "clNone"},
        {clDefault, "clDefault"},     {clWindow, "clWindow"},     {clWindowText, "clWindowText"},
        {clBtnFace, "clBtnFace"},     {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
        {clInfoBk, "clInfoBk"},       {clGray, "clGrey"},         {clSilver, "clLtGray"},
    }};
    return names;
}

} // namespace

QString ColorToString(TColor color) {
    for (const auto& [value, name] : Names())
        if (value == color) return QString::fromLatin1(name);
    // An unnamed value such as 0x123456 becomes "$00123456". A negative value prints as its
    // unsigned 32-bit pattern.
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString& text, TColor& color) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const auto& [value, name] : Names())
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            color = value;
            return true;
        }
    bool ok = false;
    qint64 n = 0;
    if (t.startsWith(QLatin1Char('$')))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toLongLong(&ok, 16);
    else
        n = t.toLongLong(&ok, 10);
    // Both the signed and unsigned 32-bit forms are accepted, so "$FF000005" (4278190085) and
    // "-16777211" both give clWindow. On any failure color is left as it was.
    if (!ok || n < INT32_MIN || n > UINT32_MAX) return false;
    color = TColor(quint32(n));
    return true;
}

TColor StringToColorDef(const QString& text, TColor fallback) {
    TColor c = fallback;
    return IdentToColor(text, c) ? c : fallback;
}

QColor ColorToQColor(TColor color) {
    if (color == clDefault || color == clNone) return QColor();
    const quint32 v = quint32(color);
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const QPalette p = QApplication::palette();
        // Only the low byte picks the palette role. clBtnFace (15) and any index not listed take
        // the button colour.
        switch (v & 0xFFu) {
        case 5: return p.color(QPalette::Base);
        case 8: return p.color(QPalette::Text);
        case 13: return p.color(QPalette::Highlight);
        case 14: return p.color(QPalette::HighlightedText);
        case 24: return p.color(QPalette::ToolTipBase);
        default: return p.color(QPalette::Button);
        }
    }
    // The low byte is red, so clRed (0x0000FF) gives QColor(255, 0, 0). Any high byte other than
    // 0xFF is ignored here.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

#pragma once

#include <QColor>
#include <QString>

// Colours as the forms' stored settings write them: a 32-bit value whose low three bytes are blue, green and
// red from high to low ($00BBGGRR), or one of the named platform colours. clDefault and clNone are not
// colours but "leave it as it is" and "nothing".
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// System colours: the high byte set, the low byte the index of the system colour.
constexpr TColor clWindow = qint32(0xFF000005);
constexpr TColor clWindowText = qint32(0xFF000008);
constexpr TColor clBtnFace = qint32(0xFF00000F);
constexpr TColor clHighlight = qint32(0xFF00000D);
constexpr TColor clHighlightText = qint32(0xFF00000E);
constexpr TColor clInfoBk = qint32(0xFF000018);

// "clRed" for a named colour, else "$00BBGGRR" in hexadecimal.
QString ColorToString(TColor color);
// Reads a colour name ("clRed", letter case ignored), a decimal number or "$"/"0x" hexadecimal; false
// when the text is none of these.
bool IdentToColor(const QString& text, TColor& color);
// As IdentToColor, falling back to clDefault for a text that does not read.
TColor StringToColorDef(const QString& text, TColor fallback = clDefault);
// The Qt colour of a value; invalid for clDefault and clNone (the widget keeps its own).
QColor ColorToQColor(TColor color);

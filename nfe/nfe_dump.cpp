/*
 * Turns an invoice into text by walking it with a visitor that writes one "path=value" line per
 * value that is set. DumpNota passes a Dumper to the invoice's Visit, and each group's Visit calls
 * back Value, Date, Group, List or Texts. Group and List add a path segment for the nested Visit
 * and remove it afterwards, so nested lines get dotted prefixes such as "NFref[0].RefNF.cUF". The
 * Dumper's only state is that path stack and the collected lines.
 */
#include "nfe/nfe_dump.h"

#include <QStringList>
#include <type_traits>

#include "nfe/nota_fiscal_eletronica.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"

namespace nfe {

namespace {

// Control characters and the backslash are escaped so every value stays on its line.
QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

class Dumper {
public:
    QStringList lines;

    void Value(const char* name, const QString& v) {
        if (!v.isEmpty()) Line(name, Escaped(v));
    }
    void Value(const char* name, int v) {
        if (v != 0) Line(name, QString::number(v));
    }
    void Value(const char* name, double v) {
        // Uses the C locale, so the separator is always "." and there is no exponent: 0.1 gives
        // "0.1" and 1e20 gives all 21 digits.
        if (v != 0) Line(name, QString::number(v, 'f', QLocale::FloatingPointShortest));
    }
    void Value(const char* name, bool v) {
        if (v) Line(name, QStringLiteral("True"));
    }
    // An unscoped enum could otherwise convert to the int overload. The template is an exact
    // match, so the value is written by name, and a zero value is left out.
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0> void Value(const char* name, E v) {
        if (static_cast<int>(v) != 0) Line(name, EnumName(v));
    }
    void Date(const char* name, TDateTime v) {
        // A zero date-time counts as unset. Otherwise the time ends in ".250" when it has 250
        // milliseconds, and has no suffix when it has none.
        if (v == 0) return;
        const auto& fs = rtl::InvariantFormatSettings();
        QString text = rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v, fs);
        const QString msec = rtl::FormatDateTime(QStringLiteral("zzz"), v, fs);
        if (msec != QLatin1String("000")) text += QLatin1Char('.') + msec;
        Line(name, text);
    }
    template <class G> void Group(const char* name, const G& group) {
        Enter(QString::fromLatin1(name));
        group.Visit(*this);
        Leave();
    }
    template <class T> void List(const char* name, const TObjectList<T>& list) {
        // An empty list writes nothing, not even "Count=0". Items are numbered from 0.
        if (list.IsEmpty()) return;
        Line(QStringLiteral("%1.Count").arg(QLatin1String(name)), QString::number(list.Count()));
        for (int i = 0; i < list.Count(); ++i) {
            Enter(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i));
            list.Items(i).Visit(*this);
            Leave();
        }
    }
    void Texts(const char* name, const QStringList& texts) {
        if (texts.isEmpty()) return;
        Line(QStringLiteral("%1.Count").arg(QLatin1String(name)), QString::number(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            Line(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i), Escaped(texts.at(i)));
    }

private:
    // Segments of the group nesting that is open at the moment.
    QStringList path_;

    void Enter(const QString& part) { path_.append(part); }
    // Called only after the Enter made by Group or List.
    void Leave() { path_.removeLast(); }
    void Line(const char* name, const QString& value) { Line(QString::fromLatin1(name), value); }
    void Line(const QString& name, const QString& value) {
        QString full = path_.join(QLatin1Char('.'));
        // Top-level values have no prefix and no leading dot.
        if (!full.isEmpty()) full += QLatin1Char('.');
        lines.append(full + name + QLatin1Char('=') + value);
    }
};

} // namespace

QString DumpNota(const TNotaFiscalEletronica& nota) {
    Dumper dumper;
    nota.Visit(dumper);
    // Ends with a newline, so an invoice with no values set gives "\n".
    return dumper.lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace nfe

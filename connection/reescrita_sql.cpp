#include "connection/reescrita_sql.h"

#include "platform/data/sql_dataset.h"
#include "platform/rtl/sysutils.h"
#include "utilities/sql_translator.h"

namespace cnx {

namespace {

// Where a data set keeps the text as written and the text the rewrite made of it.
const char* const kTextoEscrito = "pelmar_texto_escrito";
const char* const kTextoReescrito = "pelmar_texto_reescrito";

bool NomeChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end (exclusive) of the quoted text that starts at `from`, doubled quotes inside.
int FimDoLiteral(const QString& s, int from) {
    const QChar q = s.at(from);
    int i = from + 1;
    while (i < s.size()) {
        if (s.at(i) == q) {
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return int(s.size());
}

} // namespace

bool TemSubSelect(const QString& sql) {
    const QString up = sql.toUpper();
    const int first = int(up.indexOf(QLatin1String("SELECT")));
    if (first < 0) return false;
    const int second = int(up.indexOf(QLatin1String("SELECT"), first + 6));
    // The indexOf call can only return first + 6 or later, so a second SELECT must start at least
    // one character after the first ends. The search is on plain substrings: in "select x from
    // (select ...)" first is 0 and second is 15, which gives true.
    return second >= first + 7;
}

QString LiteralSQLServer(const QString& valor) {
    QString v = valor;
    // Example: O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString EscreveValores(const QString& sql, const QList<QPair<QString, QString>>& valores) {
    QString out;
    out.reserve(sql.size() + 64);
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = FimDoLiteral(sql, i);
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        // Only a ':' directly followed by a name character starts a reference; "::" or ": " is
        // copied unchanged.
        if (c == QLatin1Char(':') && i + 1 < n && NomeChar(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && NomeChar(sql.at(j)))
                ++j;
            const QString nome = sql.mid(i + 1, j - i - 1);
            // The name must be followed by a blank or ')'; a reference at the very end of the text
            // is not terminated, so the caller appends a blank.
            const bool terminado = j < n && (sql.at(j) == QLatin1Char(' ') || sql.at(j) == QLatin1Char(')'));
            const QPair<QString, QString>* valor = nullptr;
            for (const auto& v : valores)
                if (!valor && v.first.compare(nome, Qt::CaseInsensitive) == 0) valor = &v;
            if (terminado && valor)
                out += QStringLiteral("/*") + valor->first + QStringLiteral("*/") + LiteralSQLServer(valor->second);
            else
                out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString TrocaValoresMarcados(const QString& sql, const QList<QPair<QString, QString>>& valores) {
    QString s = sql;
    for (const auto& v : valores) {
        const QString marca = QStringLiteral("/*") + v.first + QStringLiteral("*/");
        // The marker search ignores letter case.
        int p = int(s.indexOf(marca, 0, Qt::CaseInsensitive));
        while (p >= 0) {
            const int depois = p + int(marca.size());
            // Without a blank after the marker, the old value runs to the end of the text and
            // nothing follows the new one.
            const int branco = int(s.indexOf(QLatin1Char(' '), depois));
            const QString novo = marca + LiteralSQLServer(v.second);
            int fim; // end (exclusive) of the old value, with what the new value replaces after it
            QString troca;
            if (branco < 0) {
                fim = int(s.size());
                troca = novo;
            } else {
                const int aspa = int(s.indexOf(QLatin1Char('\''), depois));
                fim = aspa >= 0 && aspa < branco ? FimDoLiteral(s, aspa) : branco + 1;
                if (aspa >= 0 && aspa < branco && fim < s.size() && s.at(fim) == QLatin1Char(' ')) ++fim;
                troca = novo + QLatin1Char(' ');
            }
            s.replace(p, fim - p, troca);
            // The search resumes after the inserted text, so a value that contains the marker is
            // not rewritten again.
            p = int(s.indexOf(marca, p + int(troca.size()), Qt::CaseInsensitive));
        }
    }
    return s;
}

void ReescreveAntesDeAbrir(dal::TSQLDataSet& ds, const QString& bancoDados, int revenda, TEscritaParametros modo,
                           const TTradutorSQL& tradutor) {
    // An empty function falls back to TraduzSQL.
    const TTradutorSQL traduz = tradutor ? tradutor : TTradutorSQL(&TraduzSQL);
    QString escrito = ds.CommandText();
    // The stored text is reused only when the current text is still exactly what the last rewrite
    // produced; a text changed by the caller is taken as written.
    if (ds.property(kTextoReescrito).toString() == escrito && ds.property(kTextoEscrito).isValid())
        escrito = ds.property(kTextoEscrito).toString();

    QString final;
    bool escreveu = false;
    if (bancoDados.trimmed().toUpper() != QLatin1String("SQLSERVER")) {
        final = traduz(escrito, bancoDados, revenda, false);
    } else {
        QString texto = escrito;
        // Line breaks become blanks and a blank is appended, so a reference at the end of a line
        // or of the text counts as terminated.
        texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
        texto += QLatin1Char(' ');
        QList<QPair<QString, QString>> valores;
        // Parameters with an empty value are not written.
        if (modo == TEscritaParametros::Sempre || TemSubSelect(texto))
            for (int i = 0; i < ds.Params().Count(); ++i)
                if (!ds.Params()[i]->AsString().isEmpty())
                    valores.append({ds.Params()[i]->Name, ds.Params()[i]->AsString()});
        escreveu = !valores.isEmpty();
        if (escreveu)
            texto = texto.contains(QLatin1Char(':')) ? EscreveValores(texto, valores)
                                                     : TrocaValoresMarcados(texto, valores);
        if (modo == TEscritaParametros::Sempre)
            final = traduz(texto, bancoDados, revenda, false);
        else if (escreveu || ds.Params().Count() == 0)
            final = rtl::Trim(traduz(texto, bancoDados, revenda, false));
        else
            final = escrito;
    }
    if (final != ds.CommandText()) ds.SetCommandText(final);
    // Once any value has been written, the whole parameter list is emptied.
    if (escreveu) ds.Params().Clear();
    // When the text is unchanged, both properties are cleared, so the next open takes the command
    // text as it stands.
    if (final != escrito) {
        ds.setProperty(kTextoEscrito, escrito);
        ds.setProperty(kTextoReescrito, final);
    } else {
        ds.setProperty(kTextoEscrito, QVariant());
        ds.setProperty(kTextoReescrito, QVariant());
    }
}

} // namespace cnx

/*
 * Masks password values in SQL text in two passes. MascaraInsert finds each "insert into T
 * (columns) values (values)" and replaces each value whose column, at the same position, passes
 * EhColunaSenha. A regular expression then replaces the right-hand side of assignments and
 * comparisons whose identifier holds a password word. The scanners FechaAspas, FechaParenteses and
 * Partes skip quoted text with doubled quotes, so commas and parentheses inside literals do not
 * count.
 */
#include "connection/mascara_senhas.h"

#include <QRegularExpression>
#include <QStringList>

namespace cnx {

namespace {

const QString kMascara = QStringLiteral("'***'");
// An identifier made of word characters, '$', '.' and '"' around a password word, so a qualified
// name such as U.SENHA_WEB is taken whole.
const char* const kNomeSenha = R"([\w$."]*(?:SENHA|PASSWORD|PASSWD|PWD)[\w$"]*)";

// The position of the quote that closes the quoted text opening at `abre` (doubled quotes inside).
int FechaAspas(const QString& s, int abre) {
    // Example: for 'a''b' opening at 0, the doubled quote at 2 is skipped to 4, and 5 is returned.
    // Unterminated text returns s.size().
    int i = abre + 1;
    while (i < s.size()) {
        if (s.at(i) == QLatin1Char('\'')) {
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\'')) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return int(s.size());
}

// Splits a list at its top-level commas (quotes and parentheses respected); each piece keeps its position.
QList<QPair<int, int>> Partes(const QString& s, int inicio, int fim) {
    // The last piece is always appended, so an empty range yields one empty piece and "a,(b,c),d"
    // yields three.
    QList<QPair<int, int>> partes;
    int nivel = 0, desde = inicio;
    for (int i = inicio; i < fim; ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'')) {
            i = FechaAspas(s, i);
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (c == QLatin1Char(',') && nivel == 0) {
            partes.append({desde, i});
            desde = i + 1;
        }
    }
    partes.append({desde, fim});
    return partes;
}

// The end (exclusive) of the parenthesised list that opens at `abre`.
int FechaParenteses(const QString& s, int abre) {
    // Returns the index of the ')' that matches the one at abre, or -1 when the text ends first.
    int nivel = 0;
    for (int i = abre; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'')) {
            i = FechaAspas(s, i);
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')') && --nivel == 0) {
            return i;
        }
    }
    return -1;
}

QString MascaraInsert(const QString& texto) {
    static const QRegularExpression re(QStringLiteral(R"(\binsert\s+into\s+[\w$."]+\s*\()"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString s = texto;
    QRegularExpressionMatch m = re.match(s);
    while (m.hasMatch()) {
        // The match ends with the '(' of the column list, so its position is one before
        // capturedEnd.
        const int abreColunas = int(m.capturedEnd()) - 1;
        const int fechaColunas = FechaParenteses(s, abreColunas);
        if (fechaColunas < 0) break;
        static const QRegularExpression values(QStringLiteral(R"(^\s*values\s*\()"),
                                               QRegularExpression::CaseInsensitiveOption);
        // The values list must follow the column list with only blanks between; any other INSERT
        // form ends the pass.
        const QRegularExpressionMatch v = values.match(QStringView(s).mid(fechaColunas + 1));
        if (!v.hasMatch()) break;
        const int abreValores = fechaColunas + 1 + int(v.capturedEnd()) - 1;
        const int fechaValores = FechaParenteses(s, abreValores);
        if (fechaValores < 0) break;
        const auto colunas = Partes(s, abreColunas + 1, fechaColunas);
        const auto valores = Partes(s, abreValores + 1, fechaValores);
        // Replace from the last value backwards so earlier positions stay valid.
        for (int i = int(std::min(colunas.size(), valores.size())) - 1; i >= 0; --i) {
            if (!EhColunaSenha(s.mid(colunas[i].first, colunas[i].second - colunas[i].first))) continue;
            // Each value piece starts just after its comma, so the piece ", 'x'" in "(NOME, SENHA)
            // values ('a', 'x')" is " 'x'". The leading blank is put back, giving "values ('a',
            // '***')".
            s.replace(valores[i].first, valores[i].second - valores[i].first, QLatin1Char(' ') + kMascara);
        }
        // Searching again from the values list finds the next INSERT in the same text.
        m = re.match(s, abreValores);
    }
    return s;
}

} // namespace

// Matches anywhere in the name, in any case, so "pwd_hash" and "SENHAS" both count.
bool EhColunaSenha(const QString& nome) {
    static const QRegularExpression re(QStringLiteral("SENHA|PASSWORD|PASSWD|PWD"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(nome).hasMatch();
}

QString MascaraSenhas(const QString& texto) {
    // Group 1 keeps the name, the operator and the blanks. Group 2 is the value: a quoted literal
    // with doubled quotes, or a run up to a blank, comma or ')'. Example: "where SENHA = 'a''b'
    // and" becomes "where SENHA = '***' and".
    static const QRegularExpression atribuicao(
        QStringLiteral(R"((\b%1\s*(?:=|<>|!=|\blike\b)\s*)('(?:[^']|'')*'|[^\s,)]+))").arg(QLatin1String(kNomeSenha)),
        QRegularExpression::CaseInsensitiveOption);
    // The INSERT pass runs first, on the unmasked text.
    QString s = MascaraInsert(texto);
    s.replace(atribuicao, QStringLiteral("\\1") + kMascara);
    return s;
}

} // namespace cnx

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace dal {
class TSQLDataSet;
}

namespace cnx {

// When a server module writes parameter values into its SQL texts on SQL Server.
enum class TEscritaParametros {
    // Only into a text with a nested SELECT; such a text (or one without parameters) is then translated and
    // trimmed; any other text stays exactly as it was, with its parameters.
    SomenteComSubSelect,
    // Into every text with parameters; the text is always translated and not trimmed.
    Sempre,
};

// The dialect translator (TraduzSQL of the utilities by default).
using TTradutorSQL =
    std::function<QString(const QString& sql, const QString& bancoDados, int revenda, bool parametros)>;

// The before-open rewrite that every server module applies to its SQL data sets. On any kind but
// "SQLSERVER" the text is translated. On SQL Server each parameter with a value is written into the text as
// the marker "/*NAME*/" followed by the value as a quoted literal (inner quotes doubled), in place of
// ":NAME " and ":NAME)", and the parameter list is emptied; a parameter without a value stays a parameter.
// Each open starts again from the text as written (a text the rewrite produced is never rewritten again),
// so no value of an earlier open survives.
void ReescreveAntesDeAbrir(dal::TSQLDataSet& dataSet, const QString& bancoDados, int revenda, TEscritaParametros modo,
                           const TTradutorSQL& tradutor = {});

// Pieces of the rewrite.
bool TemSubSelect(const QString& sql);          // a second "SELECT" after the first one (any case)
QString LiteralSQLServer(const QString& valor); // 'valor' with inner quotes doubled
// Writes the values into ":NAME " and ":NAME)" references outside quoted texts (names: letter case ignored).
QString EscreveValores(const QString& sql, const QList<QPair<QString, QString>>& valores);
// Replaces the literal after each "/*NAME*/" marker of a text rewritten before.
QString TrocaValoresMarcados(const QString& sql, const QList<QPair<QString, QString>>& valores);

} // namespace cnx

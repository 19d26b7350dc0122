#pragma once

// The SQL dialect translator. Every SQL text of the system is written in the Oracle dialect; TraduzSQL
// prepares it for the connected database kind:
//  - on every kind the four price columns of PEC_ITEM_ESTOQUE are read through the dealer's price table
//    (TrocaColunasPreco / MontaSQLPreco);
//  - on "SQLSERVER" six textual passes follow: aggregate spacing, parentheses around join conditions,
//    aggregates over sub-selects turned into joined derived tables, line feeds, "||" concatenation and a
//    table of renames.
// The translation is purely textual and deterministic: no parser, no state between calls, no exceptions.
// A text it does not understand passes through with only the steps that matched. Quoted literals are data:
// no step reads or rewrites them, and each comes back exactly as it went in (a quote left open at the end
// keeps everything after it as it is).

#include <QString>

// bancoDados is compared upper-cased with "SQLSERVER". With parametros clear, a text holding ":" keeps its
// price columns (the caller translates it again once the parameter values are written in).
QString TraduzSQL(const QString& sql, const QString& bancoDados, int revenda, bool parametros);

// The price-column rewrite alone (any database kind).
QString TrocaColunasPreco(const QString& sql, int revenda, bool parametros);

// The price sub-select of one column, aliased with the column name; an empty alias qualifies by
// "PEC_ITEM_ESTOQUE.".
QString MontaSQLPreco(const QString& coluna, const QString& alias, int revenda);

#pragma once

// Small statement helpers for the methods of a server module: a query runs on a data set of its own,
// prepared for the database kind by the module's before-open step, with every value bound as a parameter;
// a statement runs on the module's connection with its values bound.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"

class TServerModule;

namespace consulta {

using TValores = dal::TNamedValues;

// The query, open, positioned on its first row (Eof when it found none). A failure raises the database's error.
std::unique_ptr<dal::TSQLDataSet> Abre(TServerModule& modulo, const QString& sql, TValores valores = {});
// The same with values gathered at run time (lists of keys, optional conditions).
std::unique_ptr<dal::TSQLDataSet> AbreLista(TServerModule& modulo, const QString& sql,
                                            const QList<QPair<QString, QVariant>>& valores);
// The same on one of the module's own SQL data sets (its before-open step prepares it): the data set is closed,
// its parameters dropped, the text set and the values bound; a value whose name the text does not hold is
// left out. The data set stays open for the caller to read.
dal::TSQLDataSet& AbreEm(dal::TSQLDataSet& sds, const QString& sql, const QList<QPair<QString, QVariant>>& valores);
// Rows affected by the statement.
int Executa(dal::TSQLConnection* conexao, const QString& sql, TValores valores = {});
// The first value a statement gives back (a query's first row, the one row of an UPDATE ... RETURNING), null
// when it gives none.
QVariant ValorRetornado(dal::TSQLConnection* conexao, const QString& sql, TValores valores);

} // namespace consulta

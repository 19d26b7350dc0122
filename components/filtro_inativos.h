#pragma once

// The record pickers' filter of inactive records: on screens of maintenance type ("M" in GER_MENU.TIPO_TELA)
// every table of a command's FROM list that holds the column INATIVO_CONSULTAS gets the condition
// "coalesce(<alias or table>.INATIVO_CONSULTAS,'N') <> 'S') " added to the command. The selection form and the
// key edit share the parser; each has its policy (TRegraInativos).

#include <QString>
#include <QVariant>
#include <functional>

namespace dal {
class TDataSet;
class TParams;
} // namespace dal

struct TRegraInativos {
    bool RegraUnion;                // a FROM item holding UNION before its comma continues after the next FROM
    int LimiteTabelas;              // at most this many FROM items are read; 0: no limit
    const char* SeparadorCondicoes; // in front of each condition after the first
    bool AceitaInterbase;           // the kind "INTERBASE" takes the Firebird catalogue query
};
// The selection form's VerificaColunaInativo and the key edit's FiltraInativos.
extern const TRegraInativos kRegraSelecao;
extern const TRegraInativos kRegraEdicao;

// The catalogue query that finds INATIVO_CONSULTAS in a table for a database kind or driver name; false
// for a kind without one (DB2, say). The table name is bound as :TABELA on Firebird; on the kinds whose text
// is written out, it and the owner are quoted.
bool ConsultaColunaInativo(const QString& banco, const QString& tabela, const QString& owner,
                           const TRegraInativos& regra, QString& sql, dal::TParams& params);

// Whether a table holds the column: runs the catalogue query and says whether it gave a row.
using TTemColunaInativo = std::function<bool(const QString& sql, const dal::TParams& params)>;

// The command in capitals with the conditions of the tables that hold the column (the command in capitals
// as it was when none does or the kind has no catalogue query).
QString FiltraComandoInativos(const QString& comando, const TRegraInativos& regra, const QString& banco,
                              const QString& owner, const TTemColunaInativo& temColuna);

// Runs a query on a picker's lookup data set (a SQL data set on the connection, or a client data set on the
// remote server's provider): whether a row came back, and the first value of the first row. The data set is
// closed again; a failing query raises the data-access error.
bool ConsultaLinha(dal::TDataSet* ds, const QString& sql, const dal::TParams& params, QVariant* primeiro = nullptr);

// The GER_MENU query of the screen check, and its answer for a first TIPO_TELA value.
QString ConsultaTipoTela(int menu);
inline bool TelaDeManutencao(const QVariant& tipoTela) {
    return tipoTela.toString() == QLatin1String("M");
}

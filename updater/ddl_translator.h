#pragma once

#include <QString>

#include "updater/catalogue_lookup.h"
#include "updater/database_kind.h"

namespace updater {

// The result of translating one command.
struct DdlTranslation {
    QString text;             // the command to execute
    bool skip = false;        // execute nothing (the follow-up statement may still run)
    bool nullRequest = false; // Firebird: change the column's nullability by a follow-up statement
    bool nullable = false;    // with nullRequest: true = allow nulls
    QString column;           // column named by the last rule that parsed one (trimmed)
    QString table;            // table named by the last rule that parsed one (trimmed)
    QString reorgTable;       // DB2: table to reorganise after the command
};

// What the translation reads and changes of the running updater.
struct DdlContext {
    int BancoDados = kInterbase;
    bool bPvBrisarIndices = false;        // Oracle: the index tablespace exists
    int ContaIndicesDB2 = 0;              // DB2: index and constraint renames since the last reconnection
    bool MostraErro = true;               // SQL Server sequence commands switch error logging off
    CatalogueLookup* catalogue = nullptr; // needed by the rules that look the catalogue up
};

// Rewrites an Oracle-dialect command for the context's database kind. Type words and keywords are matched as
// whole words outside quoted literals. Catalogue errors (rtl::EDatabaseError) and precisions that are not
// whole numbers (rtl::EConvertError) propagate.
DdlTranslation TraduzComandoDDL(const QString& command, DdlContext& ctx);

// Firebird: the statement that carries out a translation's null request.
QString NullabilityStatement(const DdlTranslation& t);

// DB2: the statement that reorganises a table of the schema after a column change.
QString ReorgStatement(const QString& schema, const QString& table);

} // namespace updater

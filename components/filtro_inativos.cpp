/*
 * Adds "not inactive" conditions to SQL commands for the record pickers. FiltraComandoInativos
 * puts the command in capitals and finds where new conditions can go. It cuts out the FROM list,
 * and LeListaFrom splits that list into table and alias items. For each table,
 * ConsultaColunaInativo builds the catalogue query for the database kind, and the caller's
 * temColuna runs it. Each table that has the column adds one coalesce condition. ConsultaLinha
 * runs such lookups on a picker's data set, and the two TRegraInativos constants hold the
 * selection form's and the key edit's policies.
 */
#include "components/filtro_inativos.h"

#include "platform/data/client_dataset.h"
#include "platform/data/param.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

// Follows UNION, reads at most 20 FROM items and joins conditions with " AND (", while "INTERBASE"
// gets no catalogue query.
const TRegraInativos kRegraSelecao{true, 20, " AND (", false};
// No UNION rule and no item limit, conditions joined with " AND ( ", and "INTERBASE" is read as
// Firebird.
const TRegraInativos kRegraEdicao{false, 0, " AND ( ", true};

namespace {

// Kept with its single quotes so it can be appended as an SQL string literal to each catalogue
// query.
const QString kColuna = QStringLiteral("'INATIVO_CONSULTAS'");

enum class TCatalogo { Nenhum, Firebird, Oracle, SQLServer };

bool Um(const QString& banco, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (banco.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The first match wins, so a name listed under two kinds takes the first; any other name gives
// Nenhum and no query.
TCatalogo CatalogoDe(const QString& banco, const TRegraInativos& regra) {
    if (Um(banco, {"Firebird", "DevartInterBase"}) || (regra.AceitaInterbase && Um(banco, {"INTERBASE"})))
        return TCatalogo::Firebird;
    if (Um(banco, {"ORACLE", "DevartOracle"})) return TCatalogo::Oracle;
    if (Um(banco, {"MSSQL", "SQLSERVER", "DevartSQLServer"})) return TCatalogo::SQLServer;
    return TCatalogo::Nenhum;
}

QString TrimLeft(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return s.mid(i);
}

// Removes the first occurrence wherever it stands, not only at the start; an empty part is
// skipped.
void RemovePrimeira(QString& texto, const QString& parte) {
    if (parte.isEmpty()) return;
    const qsizetype i = texto.indexOf(parte);
    if (i >= 0) texto.remove(i, parte.size());
}

struct TItemFrom {
    QString tabela, alias;
};

// The FROM list read as items "table alias" separated by commas.
QList<TItemFrom> LeListaFrom(QString lista, const TRegraInativos& regra) {
    QList<TItemFrom> itens;
    lista = TrimLeft(lista);
    // Reading goes on while text or a comma remains, and stops early once LimiteTabelas items are
    // read when the limit is positive.
    while ((!lista.trimmed().isEmpty() || lista.contains(QLatin1Char(','))) &&
           (regra.LimiteTabelas <= 0 || itens.size() < regra.LimiteTabelas)) {
        const qsizetype antes = lista.size();
        TItemFrom item;
        qsizetype virgula = lista.indexOf(QLatin1Char(','));
        if (virgula >= 0) {
            const qsizetype branco = lista.indexOf(QLatin1Char(' '));
            // A blank before the comma means "table alias"; the text was trimmed on the left, so
            // the table starts at index 0.
            if (branco >= 0 && branco < virgula) {
                item.tabela = lista.left(branco);
                item.alias = lista.mid(branco, virgula - branco).trimmed();
            } else {
                item.tabela = lista.left(virgula).trimmed(); // an item without an alias
            }
            RemovePrimeira(lista, item.tabela);
            lista = TrimLeft(lista);
            virgula = lista.indexOf(QLatin1Char(','));
            // With RegraUnion, a UNION ahead of the next comma makes reading skip to the text
            // after the FROM that follows it. That way the tables of the united SELECT are read
            // too.
            const qsizetype uniao = regra.RegraUnion ? lista.indexOf(QLatin1String("UNION")) : -1;
            const qsizetype de =
                uniao >= 0 && (virgula < 0 || uniao < virgula) ? lista.indexOf(QLatin1String("FROM"), uniao) : -1;
            if (de >= 0)
                lista = lista.mid(de + 4);
            else
                lista = virgula >= 0 ? lista.mid(virgula + 1) : QString();
            lista = TrimLeft(lista);
        } else {
            const QString t = lista.trimmed();
            const qsizetype branco = t.indexOf(QLatin1Char(' '));
            if (branco >= 0) {
                item.alias = t.mid(branco).trimmed();
                item.tabela = t.left(branco);
            } else {
                item.tabela = t;
            }
            RemovePrimeira(lista, item.tabela);
            RemovePrimeira(lista, item.alias);
        }
        itens.append(item);
        if (lista.size() >= antes) break; // a list that cannot be shortened ends the reading
    }
    return itens;
}

} // namespace

// The parameters are cleared first, so kinds that write the table into the text return none.
bool ConsultaColunaInativo(const QString& banco, const QString& tabela, const QString& owner,
                           const TRegraInativos& regra, QString& sql, dal::TParams& params) {
    params.Clear();
    switch (CatalogoDe(banco, regra)) {
    case TCatalogo::Firebird:
        sql =
            QStringLiteral(" select r.rdb$field_name nome_campo    from rdb$relation_fields r       join rdb$fields f "
                           "on f.rdb$field_name = r.rdb$field_source       join rdb$types t  on f.rdb$field_type = "
                           "t.rdb$type          where r.rdb$relation_name = :TABELA and   t.rdb$field_name = "
                           "'RDB$FIELD_TYPE'                      and   r.rdb$field_name = ") +
            kColuna;
        params.CreateParam(dal::ftString, QStringLiteral("TABELA"))->SetAsString(tabela);
        return true;
    case TCatalogo::Oracle:
        sql = QStringLiteral(" select column_name nome_campo    from all_tab_columns   where table_name =   ") +
              rtl::QuotedStr(tabela) + QStringLiteral("   and owner = ") + rtl::QuotedStr(owner) +
              QStringLiteral("   and column_name = ") + kColuna;
        return true;
    // The schema is fixed at 'dbo', and the owner argument is not used here.
    case TCatalogo::SQLServer:
        sql = QStringLiteral(" select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = ") +
              rtl::QuotedStr(tabela) + QStringLiteral("   and table_schema = 'dbo'    and column_name = ") + kColuna;
        return true;
    case TCatalogo::Nenhum:
        break;
    }
    sql.clear();
    return false;
}

QString FiltraComandoInativos(const QString& comando, const TRegraInativos& regra, const QString& banco,
                              const QString& owner, const TTemColunaInativo& temColuna) {
    const QString u = comando.toUpper();
    // Where the conditions go: after the WHERE conditions, or in front of GROUP BY / ORDER BY, or at the end.
    QString abertura;
    // The first WHERE in the capitals text is taken, wherever it stands.
    qsizetype corte = u.indexOf(QLatin1String("WHERE"));
    const bool temWhere = corte >= 0;
    if (temWhere) {
        abertura = QStringLiteral(" AND ( ");
    } else if ((corte = u.indexOf(QLatin1String("GROUP"))) >= 0 || (corte = u.indexOf(QLatin1String("ORDER"))) >= 0) {
        abertura = QStringLiteral("WHERE (");
    } else {
        abertura = QStringLiteral(" WHERE (");
        corte = u.size();
    }
    const bool temPalavra = corte < u.size();
    const QString cabeca = u.left(corte);
    QString meio, cauda;
    if (temWhere) {
        // With a WHERE, meio holds its conditions up to GROUP or ORDER, and cauda holds the rest.
        qsizetype fim = u.indexOf(QLatin1String("GROUP"), corte);
        if (fim < 0) fim = u.indexOf(QLatin1String("ORDER"), corte);
        if (fim < 0) fim = u.size();
        meio = u.mid(corte, fim - corte);
        cauda = u.mid(fim);
    } else if (temPalavra) {
        cauda = u.mid(corte);
    }

    // The FROM list: after the first FROM, up to the cut (without the character in front of a keyword).
    QString lista;
    const qsizetype de = u.indexOf(QLatin1String("FROM"));
    // For "SELECT * FROM CLIENTES C WHERE X=1", de is 9 and corte is 25. With one character
    // dropped before WHERE, this gives the list " CLIENTES C".
    if (de >= 0 && de + 4 <= corte) {
        const qsizetype fimLista = temPalavra ? corte - 1 : corte;
        lista = u.mid(de + 4, std::max<qsizetype>(0, fimLista - de - 4));
    }

    int condicoes = 0;
    for (const TItemFrom& item : LeListaFrom(lista, regra)) {
        const QString tabela = item.tabela.trimmed();
        if (tabela.isEmpty()) continue;
        QString sql;
        dal::TParams params;
        // A table is skipped when the kind has no catalogue query or the check finds no row.
        if (!ConsultaColunaInativo(banco, tabela, owner, regra, sql, params) || !temColuna(sql, params)) continue;
        if (condicoes++ > 0) abertura += QLatin1String(regra.SeparadorCondicoes);
        abertura += QStringLiteral("coalesce(") + (item.alias.isEmpty() ? item.tabela : item.alias) +
                    QStringLiteral(".INATIVO_CONSULTAS,'N') <> 'S') ");
    }
    // Every opening is at most 8 characters, so a longer one holds at least one condition. For the
    // example above the result is "SELECT * FROM CLIENTES C WHERE X=1 AND (
    // coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ".
    return abertura.size() > 10 ? cabeca + meio + abertura + cauda : cabeca + meio + cauda;
}

bool ConsultaLinha(dal::TDataSet* ds, const QString& sql, const dal::TParams& params, QVariant* primeiro) {
    // Closed first, so the new command and parameters apply when it is opened.
    ds->Close();
    if (auto* sds = qobject_cast<dal::TSQLDataSet*>(ds)) {
        sds->SetCommandText(sql);
        sds->Params().AssignValues(params);
    } else if (auto* cds = qobject_cast<dal::TClientDataSet*>(ds)) {
        cds->CommandText = sql;
        cds->Params() = params;
    } else {
        dal::DatabaseError(QStringLiteral("Lookup data set of an unknown kind"));
    }
    // Closes the data set on every way out of this function, including when Open or the read
    // throws.
    struct Fecha {
        dal::TDataSet* ds;
        ~Fecha() { ds->Close(); }
    } fecha{ds};
    ds->Open();
    const bool temLinha = !ds->IsEmpty();
    // Gives a null QVariant when there is no row or no field.
    if (primeiro) *primeiro = temLinha && ds->FieldCount() > 0 ? ds->Fields()[0]->Value() : QVariant();
    return temLinha;
}

QString ConsultaTipoTela(int menu) {
    return QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ") + QString::number(menu);
}

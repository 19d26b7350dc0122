#pragma once

// Routines that turn values and lists of values into SQL text: the INSERT of a TInsert description, one
// value item by a type letter, an IN list cut into groups, compound keys, company/dealer pairs and dotted keys.
// Plain routines without state; the caller owns what it passes.
//
// Values written without quotes (numbers, keys) must read as numbers: anything else raises rtl::EConvertError
// naming the value, so a list can never change what the statement does. Quoted values are enclosed in "'"
// with inner quotes doubled, except where a routine below says it removes them.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/rtl/date_time.h"

// One column of an INSERT; Tipo says which value field holds its value.
class TInsertCampo {
public:
    QString Campo;
    QString ValorStr;             // Tipo "S"
    qint32 ValorInt = 0;          // Tipo "I"
    double ValorDbl = 0;          // Tipo "F"
    rtl::TDateTime ValorDate = 0; // Tipo "D"
    QString Tipo;                 // "S", "I", "F" or "D"
};

using TInsertCampos = std::vector<std::unique_ptr<TInsertCampo>>;

// The description of one INSERT: the table, the database kind (for date literals) and the columns in the
// order they were added. It owns its columns.
class TInsert {
public:
    TInsert(const QString& pTabela, const QString& pBancoDados);

    void AddCampo(const QString& Campo, const QString& ValorStr);
    void AddCampo(const QString& Campo, const char* ValorStr) { AddCampo(Campo, QString::fromUtf8(ValorStr)); }
    void AddCampo(const QString& Campo, qint32 ValorInt);
    void AddCampo(const QString& Campo, double ValorDbl);
    // A date (at midnight) or a date-time; rtl::ToQDateTime turns a TDateTime into one.
    void AddCampo(const QString& Campo, const QDateTime& ValorDate);
    // By the variant's kind: null and text "S", integers "I" (beyond 32 bits "F"), floating point "F",
    // dates and date-times "D"; any other kind adds no column.
    void AddCampo(const QString& Campo, const QVariant& ValorVariant);

    const TInsertCampos& GetCampos() const { return Campos; }
    QString GetTabela() const { return Tabela; }
    QString GetBancoDados() const { return BancoDados; }

private:
    TInsertCampo& novo(const QString& campo, const QString& tipo);

    QString Tabela;
    QString BancoDados;
    TInsertCampos Campos;
};

// "INSERT INTO <table>(<columns>)VALUES(<values>)".
QString MontaSQLInsert(const TInsert& insert);

// One value-list item ending in ",": by the first letter of Tipo, "A" text (its quotes removed), "D" a date
// in the session's date format, "F" a number in the session's format ("1.234,56"), "N" a number as it
// stands; empty or null gives "NULL,", another letter an empty text.
QString FormataValorSQL(const QVariant& Valor, const QString& Tipo, const QString& BancoDados);

// "<column> <operator> (<values>)" with the values cut into groups of Quantidade joined by "or"; with Aspas
// the values are quoted (their quotes removed). An empty list gives an empty text.
QString MontaSQLIn(const QString& Campo, const QString& Lista, const QString& Operador, int Quantidade, bool Aspas);

// The condition that selects the records of PLista by the key fields of PCampos (";"-separated), with
// PFormato (";"-separated letters, "S" for text) or, without it, the text fields marked by a double quote
// in their names.
QString MontaSQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& PFormato,
                              const QString& SeparadorRegistros, const QString& SeparadorCampos);

// The condition over "company.dealer" pairs separated by ",": Opcao 0 one term per pair, 1 the companies
// only, 2 the dealers of each company in one IN list.
QString MontaSQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                               const QString& PCampoRevenda, int Opcao);

// The condition over dotted keys ("1.10,2.20"): the columns in order take the parts of each key.
QString MontaSQLChaves(const QStringList& Colunas, const QString& Lista);

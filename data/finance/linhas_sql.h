#pragma once

// The rows the financial integration's writers insert, composed column by column from the literals of
// literais_sql.h, and the key of a title as literals.

#include <QString>
#include <QStringList>

#include "platform/data/dataset.h"

namespace fin {

// A title is paid when its payments reach its value within this much.
constexpr double kToleranciaQuitacao = 0.004;

// The columns of one row and the literal of each, in order.
struct TLinha {
    QStringList Colunas, Valores;

    TLinha& operator()(const char* coluna, const QString& literal) {
        Colunas << QLatin1String(coluna);
        Valores << literal;
        return *this;
    }
    // "insert into <tabela> (<colunas><fimColunas>) values (<valores><fimValores>)".
    QString Insercao(const QString& tabela, const QString& fimColunas = QString(),
                     const QString& fimValores = QString()) const;
};

// The key of a title as literals: company, dealer, title, duplicate, customer, kind.
struct TChaveTitulo {
    QString Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo;

    // The key read from the row's columns of that prefix ("CR_EMPRESA", ...; no prefix: "EMPRESA", ...).
    static TChaveTitulo De(dal::TDataSet* ds, const QString& prefixo);
    // " where EMPRESA = ... and CLIENTE = ..." (the kind left to the caller).
    QString Condicao() const;
    // The same with the kind.
    QString CondicaoComTipo() const;
    QStringList Valores() const { return {Empresa, Revenda, Titulo, Duplicata, Cliente, Tipo}; }
};

// The payment row of a title that the integration writes: the title's key, the payment number, collection
// type "P", the department, payment and accounting dates (literals), the value, the seven further amounts 0.00
// and the paying dealer. The caller adds what is particular to its payment.
TLinha LinhaPagamento(const TChaveTitulo& titulo, int nroPagamento, const QString& departamento, const QString& data,
                      double valor, int revendaPagamento);

} // namespace fin

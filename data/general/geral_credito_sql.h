#pragma once

// Pieces shared by the customer credit check and the receivables services of the general server module: the
// financial parameters they read, the customer scope, the title-kind lists, the sales-origin test, the
// instalment lines of a sale and the query step on the module's auxiliary data sets.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/rtl/date_time.h"

namespace dal {
class TSQLDataSet;
}

namespace credito {

using TValores = QList<QPair<QString, QVariant>>;

// Runs the query on the data set (closed first, parameters dropped, values bound by name) and leaves it open.
dal::TSQLDataSet& Abre(dal::TSQLDataSet& sds, const QString& sql, const TValores& valores = {});
// The first field of the query's first row as a number (0 without a row or for null).
double Numero(dal::TSQLDataSet& sds, const QString& sql, const TValores& valores = {});

// FIN_PARAMETRO of a company and dealer as the credit rules read it; without a row every flag is off and the
// tolerance is -1.
struct TParametroCredito {
    bool Grupo = false;               // UTILIZAR_LIMITE_GRUPO
    bool Mensal = false;              // LIMITE_CREDITO_MENSAL
    bool Cartao = false;              // CONS_LIMITECRED_CARTAO
    bool Cheque = false;              // CONS_LIMITECRED_CHEQUE
    bool CtaReceber = false;          // CONS_LIMITECRED_CTARECEBER
    bool SomarNaoRealizadas = false;  // SOMAR_VENDAS_NAOREALIZADAS
    int DiasBloqueio = -1;            // DIAS_BLOQUEIO_CREDITO (null: -1)
};
TParametroCredito LeParametro(dal::TSQLDataSet& sds, int empresa, int revenda);

// The customer, or in group mode the customer's group (group mode holds only for a group above 0).
struct TEscopo {
    bool Grupo = false;
    int Numero = 0;  // customer or group
};
TEscopo LeEscopo(dal::TSQLDataSet& sds, bool modoGrupo, int cliente);
// The condition on a customer column: the customer, or every customer of the group; bound as :ESCOPO.
QString FiltroEscopo(const QString& coluna, const TEscopo& escopo);

// The credit columns of the group or the customer (no row: empty situation and block, limit 0).
struct TCredito {
    QString Situacao, Bloqueio;
    double Limite = 0;
};
TCredito LeCredito(dal::TSQLDataSet& sds, const TEscopo& escopo);

// The chosen title kinds in the parameters' order: card 'CT', cheque 'CH', receivable account 'CR'; the
// cheque list leaves the card out.
QStringList ItensTitulo(const TParametroCredito& p);
QStringList ItensCheque(const TParametroCredito& p);
// "IN ( " + items + ")", or the fixed NOT IN list when nothing is chosen.
QString ListaTipos(const QStringList& itens);

// A title of alias T is of sales origin: an invoice of its company, dealer and operation whose attendance came
// from a sale ("V"). With clienteAtendimento the attendance's customer must be the title's; with
// clienteMovimento the invoice's too.
QString OrigemVenda(bool clienteAtendimento = false, bool clienteMovimento = false);
// The key join of a title T to a row of alias a (payment, return).
QString JuncaoTitulo(const QString& a);

// The instalment lines of a sale ("days||value"), in order.
QStringList LinhasParcelas(const QString& pParcelas);
// The days of one line; with leValor the value part must read as a number too. A part that does not raises
// rtl::EConvertError.
int DiasParcela(const QString& linha, bool leValor);
// The first and the last day of the month that holds the date plus the days.
QPair<rtl::TDateTime, rtl::TDateTime> MesDaParcela(rtl::TDateTime data, int dias);

} // namespace credito

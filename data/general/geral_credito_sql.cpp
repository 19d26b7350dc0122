/*
 * Builds the SQL fragments and row readings shared by the credit checks: each reader opens the
 * caller's data set, takes the first row and closes it again, so readers can be chained on one
 * data set. LeParametro's flags choose the scope (LeEscopo) and the title kind lists, and
 * FiltroEscopo, JuncaoTitulo and OrigemVenda supply where-clause pieces bound to :ESCOPO and the
 * title alias T. The installment helpers split the installment text into lines and turn each into
 * the calendar month it falls in.
 */
#include "data/general/geral_credito_sql.h"

#include "data/general/consulta_servidor.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace credito {

namespace {

bool Sim(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsString() == QLatin1String("S");
}

} // namespace

dal::TSQLDataSet& Abre(dal::TSQLDataSet& sds, const QString& sql, const TValores& valores) {
    return consulta::AbreEm(sds, sql, valores);
}

// First column of the first row, or 0 when the query returns no row; the data set is closed before
// returning.
double Numero(dal::TSQLDataSet& sds, const QString& sql, const TValores& valores) {
    Abre(sds, sql, valores);
    const double valor = sds.Eof() ? 0 : sds.Fields()[0]->AsFloat();
    sds.Close();
    return valor;
}

// With no parameter row the struct keeps its own defaults. A null DIAS_BLOQUEIO_CREDITO becomes
// -1, which the overdue tolerance test treats as off.
TParametroCredito LeParametro(dal::TSQLDataSet& sds, int empresa, int revenda) {
    Abre(sds,
         QStringLiteral("select UTILIZAR_LIMITE_GRUPO, LIMITE_CREDITO_MENSAL, CONS_LIMITECRED_CARTAO,"
                        " CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER, SOMAR_VENDAS_NAOREALIZADAS,"
                        " DIAS_BLOQUEIO_CREDITO from FIN_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "),
         {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("REVENDA"), revenda}});
    TParametroCredito p;
    if (!sds.Eof()) {
        p.Grupo = Sim(sds, "UTILIZAR_LIMITE_GRUPO");
        p.Mensal = Sim(sds, "LIMITE_CREDITO_MENSAL");
        p.Cartao = Sim(sds, "CONS_LIMITECRED_CARTAO");
        p.Cheque = Sim(sds, "CONS_LIMITECRED_CHEQUE");
        p.CtaReceber = Sim(sds, "CONS_LIMITECRED_CTARECEBER");
        p.SomarNaoRealizadas = Sim(sds, "SOMAR_VENDAS_NAOREALIZADAS");
        const dal::TField* dias = sds.FieldByName(QStringLiteral("DIAS_BLOQUEIO_CREDITO"));
        p.DiasBloqueio = dias->IsNull() ? -1 : dias->AsInteger();
    }
    sds.Close();
    return p;
}

// Group mode applies only when the customer's GRUPO_CLIENTE is above 0; a missing customer or a
// null group gives 0 through Numero and falls back to the customer itself.
TEscopo LeEscopo(dal::TSQLDataSet& sds, bool modoGrupo, int cliente) {
    if (modoGrupo) {
        const int grupo = int(Numero(sds, QStringLiteral("select GRUPO_CLIENTE from FAT_CLIENTE where CLIENTE = :CLIENTE "),
                                     {{QStringLiteral("CLIENTE"), cliente}}));
        if (grupo > 0) return {true, grupo};
    }
    return {false, cliente};
}

// Both forms end in a space and bind :ESCOPO, so callers pass the scope number under that name and
// append "and ..." directly.
QString FiltroEscopo(const QString& coluna, const TEscopo& escopo) {
    if (!escopo.Grupo) return coluna + QStringLiteral(" = :ESCOPO ");
    return coluna + QStringLiteral(" in (select FC.CLIENTE from FAT_CLIENTE FC where FC.GRUPO_CLIENTE = :ESCOPO ) ");
}

// With no row the struct keeps its defaults.
TCredito LeCredito(dal::TSQLDataSet& sds, const TEscopo& escopo) {
    Abre(sds,
         escopo.Grupo ? QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO from FAT_GRUPO_CLIENTE"
                                       " where GRUPO_CLIENTE = :ESCOPO ")
                      : QStringLiteral("select SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO from FAT_CLIENTE"
                                       " where CLIENTE = :ESCOPO "),
         {{QStringLiteral("ESCOPO"), escopo.Numero}});
    TCredito c;
    if (!sds.Eof()) {
        c.Situacao = sds.FieldByName(QStringLiteral("SITUACAO_CREDITO"))->AsString();
        c.Bloqueio = sds.FieldByName(QStringLiteral("BLOQUEIO_CREDITO"))->AsString();
        c.Limite = sds.FieldByName(QStringLiteral("LIMITE_CREDITO"))->AsFloat();
    }
    sds.Close();
    return c;
}

QStringList ItensTitulo(const TParametroCredito& p) {
    QStringList itens;
    if (p.Cartao) itens << QStringLiteral("'CT'");
    if (p.Cheque) itens << QStringLiteral("'CH'");
    if (p.CtaReceber) itens << QStringLiteral("'CR'");
    return itens;
}

// Same as ItensTitulo without the card kind.
QStringList ItensCheque(const TParametroCredito& p) {
    QStringList itens;
    if (p.Cheque) itens << QStringLiteral("'CH'");
    if (p.CtaReceber) itens << QStringLiteral("'CR'");
    return itens;
}

// E.g. cheque and receivable on give "IN ( 'CH','CR')"; with none on, the kinds of the fixed list
// are excluded instead. The text carries no column, so callers write "T.TIPO " before it.
QString ListaTipos(const QStringList& itens) {
    if (itens.isEmpty()) return QStringLiteral("NOT IN ('CR', 'CT', 'CH','AD','BC','CX','CP')");
    return QStringLiteral("IN ( ") + itens.join(QLatin1Char(',')) + QLatin1Char(')');
}

// An exists test on the title's operation in FAT_MOVIMENTO_CAPA whose contact has origin 'V'; the
// flags add that the movement's or the contact's customer is the title's. It starts without "and",
// so callers prefix "and" or "and not".
QString OrigemVenda(bool clienteAtendimento, bool clienteMovimento) {
    return QStringLiteral("exists (select 1 from FAT_MOVIMENTO_CAPA MC, CAC_CONTATO CC where MC.EMPRESA = T.EMPRESA"
                          " and MC.REVENDA = T.REVENDA and MC.OPERACAO = T.OPERACAO") +
           (clienteMovimento ? QStringLiteral(" and MC.CLIENTE = T.CLIENTE") : QString()) +
           QStringLiteral(" and CC.EMPRESA = MC.EMPRESA and CC.REVENDA = MC.REVENDA and CC.CONTATO = MC.CONTATO"
                          " and CC.ORIGEM = 'V'") +
           (clienteAtendimento ? QStringLiteral(" and CC.CLIENTE = T.CLIENTE") : QString()) + QLatin1Char(')');
}

// Joins alias a to the title T on six key columns; e.g. "P" gives P.EMPRESA = T.EMPRESA and so on.
QString JuncaoTitulo(const QString& a) {
    return QStringLiteral("%1.EMPRESA = T.EMPRESA and %1.REVENDA = T.REVENDA and %1.TITULO = T.TITULO"
                          " and %1.DUPLICATA = T.DUPLICATA and %1.CLIENTE = T.CLIENTE and %1.TIPO = T.TIPO")
        .arg(a);
}

// E.g. "30||100\r\n60||200\r\n" gives the lines "30||100" and "60||200"; a blank line inside the
// text stays as an empty line.
QStringList LinhasParcelas(const QString& pParcelas) {
    QString texto = pParcelas;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();  // the text ends in a line break
    return linhas;
}

// The text before the first "||" is the day count; e.g. "30||150" gives 30.
int DiasParcela(const QString& linha, bool leValor) {
    const qsizetype marca = linha.indexOf(QStringLiteral("||"));
    const int dias = rtl::StrToInt(marca < 0 ? QString() : linha.left(marca));
    if (leValor) rtl::StrToFloat(linha.mid(marca + 2));
    return dias;
}

// First and last day of the month holding data plus dias.
QPair<rtl::TDateTime, rtl::TDateTime> MesDaParcela(rtl::TDateTime data, int dias) {
    const rtl::TDateTime dia = data + dias;
    return {PrimeiroDiaTdt(dia), UltimoDiaTdt(dia)};
}

} // namespace credito

// Expense budget control on the billing server module: what the other expense processes of the processing month
// have spent on a cost centre (or a department's cost centres) for a financial origin, what was budgeted for it,
// and whether a value goes past the origin's alert or block percentage of that budget.
#include "data/billing/dm_faturamento_server.h"
#include "data/general/dm_geral.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

QString N(int v) {
    return QString::number(v);
}

// The first column of the statement's only row; an empty sum (null) gives 0.
double Soma(TSQLDataSet* ds, const QString& sql) {
    // The data set is closed after the read so the next sum can reuse it.
    ds->Close();
    ds->SetCommandText(sql);
    ds->Open();
    const double soma = ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
    ds->Close();
    return soma;
}

// A difference of 0.005 or less counts as equal.
bool Excede(double valor, double limite) {
    // The test is strict and has a 0.005 margin. With a limit of 80, a value of 80.004 does not
    // exceed it, while 80.01 does.
    return valor - limite > 0.005;
}

} // namespace

// pValLanc is what the other processes of the month have spent, pValOrc is the month's budget, and
// pValSaldo is their difference, which is negative when spending passes the budget. A pCentroCusto
// of -1 switches to department mode, which covers every cost centre of pDepartamento. Without an
// application object, the processing date is a zero date.
void TdmFaturamentoServer::RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem,
                                             int pCentroCusto, int pProcesso, double& pValLanc, double& pValOrc,
                                             double& pValSaldo) {
    // pValSaldo is set only at the end, so if a query throws, it keeps the caller's value.
    pValLanc = 0;
    pValOrc = 0;
    const rtl::TDateTime processamento = Aplicacao ? Aplicacao->DataProcessamento() : rtl::TDateTime(0);
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    // The text is appended after a column name, giving an inclusive range from the first to the
    // last day of the processing month.
    const QString mes = QStringLiteral(" between ") + DataPSql(banco, PrimeiroDiaTdt(processamento)) +
                        QStringLiteral(" and ") + DataPSql(banco, UltimoDiaTdt(processamento));
    const bool departamento = pCentroCusto == -1;

    // A: the other processes of the month that have no allocation lines, counted whole.
    QString a = QStringLiteral("select sum(PD.VAL_PROCESSO) from FAT_PROCESSO_DESPESA PD where PD.EMPRESA = ") +
                N(pEmpresa) + QStringLiteral(" and PD.REVENDA = ") + N(pRevenda) +
                QStringLiteral(" and PD.DTA_EMISSAO") + mes +
                QStringLiteral(" and PD.SITUACAO in ('A', 'E', 'P') and PD.ORIGEM = ") + N(pOrigem) +
                QStringLiteral(" and PD.NRO_PROCESSO <> ") + N(pProcesso) +
                QStringLiteral(" and not exists (select 1 from FAT_PROCESSO_DESPESA_RATEIO R where R.EMPRESA = "
                               "PD.EMPRESA and R.REVENDA = PD.REVENDA and R.NRO_PROCESSO = PD.NRO_PROCESSO)");
    // The subquery is left unclosed so each mode can add its own conditions before the closing
    // parenthesis. In department mode, the process's department must equal pDepartamento and have
    // at least one cost-centre link. In cost-centre mode, the process's department must be linked
    // to that cost centre.
    const QString deptoDoProcesso =
        QStringLiteral(" and exists (select 1 from CTB_REL_CCUSTO_DEPTO D where D.EMPRESA = PD.EMPRESA and "
                       "D.REVENDA = PD.REVENDA and D.DEPARTAMENTO = PD.DEPARTAMENTO");
    if (departamento)
        a += QStringLiteral(" and PD.DEPARTAMENTO = ") + N(pDepartamento) + deptoDoProcesso + QStringLiteral(")");
    else
        a += deptoDoProcesso + QStringLiteral(" and D.CENTRO_CUSTO = ") + N(pCentroCusto) + QStringLiteral(")");

    // B: the allocation lines of the other processes of the month.
    QString b = QStringLiteral("select sum(R.VAL_LANCAMENTO) from FAT_PROCESSO_DESPESA_RATEIO R "
                               "inner join FAT_PROCESSO_DESPESA PD on PD.EMPRESA = R.EMPRESA and PD.REVENDA = "
                               "R.REVENDA and PD.NRO_PROCESSO = R.NRO_PROCESSO where R.EMPRESA = ") +
                N(pEmpresa) + QStringLiteral(" and R.REVENDA = ") + N(pRevenda) +
                QStringLiteral(" and R.ORIGEM = ") + N(pOrigem) + QStringLiteral(" and R.NRO_PROCESSO <> ") +
                N(pProcesso) + QStringLiteral(" and PD.DTA_EMISSAO") + mes +
                QStringLiteral(" and PD.SITUACAO in ('A', 'E', 'P')");
    // B filters on the allocation line's own origin and cost centre. In department mode, a line on
    // any cost centre of the department counts.
    if (departamento)
        b += QStringLiteral(" and R.CENTRO_CUSTO in (select D.CENTRO_CUSTO from CTB_REL_CCUSTO_DEPTO D where "
                            "D.EMPRESA = R.EMPRESA and D.REVENDA = R.REVENDA and D.DEPARTAMENTO = ") +
             N(pDepartamento) + QStringLiteral(")");
    else
        b += QStringLiteral(" and R.CENTRO_CUSTO = ") + N(pCentroCusto);

    // A takes only processes with no allocation lines and B only the lines of processes that have
    // them, so no process is counted twice. A process of 1000 split 600 to centre 5 and 400 to
    // centre 7 adds 600 when centre 5 is asked and nothing from A. pProcesso is left out of both
    // sums.
    pValLanc = Soma(sdsConsultaLoc, a) + Soma(sdsConsultaLoc, b);

    // The budget of the month for the cost centres and the origin's accounts, each by its code in the budget.
    const QString centros =
        departamento ? QStringLiteral("in (select cast(D.CENTRO_CUSTO as varchar(30)) from CTB_REL_CCUSTO_DEPTO D "
                                      "where D.EMPRESA = P.EMPRESA and D.REVENDA = P.REVENDA and D.DEPARTAMENTO = ") +
                           N(pDepartamento) + QStringLiteral(")")
                     : QStringLiteral("= '") + N(pCentroCusto) + QStringLiteral("'");
    // Budget rows of the processing month whose accounts are the origin's expense account, or are
    // debited or credited by an accounting code cross-referenced to the origin.
    const QString orcamento =
        QStringLiteral("select sum(P.VALOR) from EIS_PREVRESULTADO P where P.EMPRESA = ") + N(pEmpresa) +
        QStringLiteral(" and P.REVENDA = ") + N(pRevenda) + QStringLiteral(" and P.ANOMES = ") +
        N(DataPAm(processamento)) +
        QStringLiteral(" and P.CCUSTO in (select CC.CODIGO from EIS_CENTROCUSTO CC where CC.EMPRESA = P.EMPRESA and "
                       "CC.CODCCUSTO ") +
        centros +
        QStringLiteral(") and P.CCONTAB in (select EC.CODIGO from EIS_CONTA EC where EC.EMPRESA = P.EMPRESA and ("
                       "EC.CODCONTA in (select O.CONTA_DESPESA from FIN_ORIGEM O where O.EMPRESA = P.EMPRESA and "
                       "O.REVENDA = P.REVENDA and O.ORIGEM = ") +
        N(pOrigem) +
        QStringLiteral(") or exists (select 1 from FIN_REFCRUZADA RC inner join FAT_CODIGO_CONTABIL CT on "
                       "CT.EMPRESA = RC.EMPRESA and CT.REVENDA = RC.REVENDA and "
                       "cast(CT.CODIGO_CONTABIL as varchar(10)) = trim(RC.CONTABIL_VALOR) "
                       "where RC.EMPRESA = P.EMPRESA and RC.REVENDA = P.REVENDA and RC.ORIGEM = ") +
        N(pOrigem) + QStringLiteral(" and (CT.CONTA_DEBITO = EC.CODCONTA or CT.CONTA_CREDITO = EC.CODCONTA))))");
    pValOrc = Soma(sdsConsultaLoc, orcamento);
    pValSaldo = pValOrc - pValLanc;
}

// Returns "L", "A" or "B"; an origin with no row gives "L". A budget of 1000 with alert 80 and
// block 90 gives "A" for 850, which is 85 percent, and "B" for 950, which is 95 percent. The block
// percentage is only tested once the alert one is passed.
QString TdmFaturamentoServer::VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso,
                                                 double pValor, double pValOrc) {
    QString resultado = QStringLiteral("L");
    sdsConsultaLoc->Close();
    sdsConsultaLoc->SetCommandText(
        QStringLiteral("select PERC_ALERTA, PERC_BLOQUEIO, USUARIO_ALERTA from FIN_ORIGEM where EMPRESA = ") +
        N(pEmpresa) + QStringLiteral(" and REVENDA = ") + N(pRevenda) + QStringLiteral(" and ORIGEM = ") +
        N(pOrigem));
    sdsConsultaLoc->Open();
    if (sdsConsultaLoc->Eof()) {
        sdsConsultaLoc->Close();
        return resultado;
    }
    const double alerta = sdsConsultaLoc->FieldByName(QStringLiteral("PERC_ALERTA"))->AsFloat();
    const double bloqueio = sdsConsultaLoc->FieldByName(QStringLiteral("PERC_BLOQUEIO"))->AsFloat();
    const TField* usuarioAlerta = sdsConsultaLoc->FieldByName(QStringLiteral("USUARIO_ALERTA"));
    // IsNull is read before AsInteger, since the integer alone cannot show that no user is set.
    const bool temUsuario = !usuarioAlerta->IsNull();
    const int usuario = usuarioAlerta->AsInteger();
    // The origin's values are kept in locals so the data set is closed before any message is
    // written.
    sdsConsultaLoc->Close();

    // A zero or negative budget gives 0 percent, so the percentage tests cannot pass.
    const double percentual = pValOrc > 0 ? pValor * 100 / pValOrc : 0;
    if (Excede(percentual, alerta)) {
        resultado = QStringLiteral("A");
        // The alert mail never stops the check; with no alert user there is no one to send it to.
        try {
            if (temUsuario) {
                // The mask gives thousands grouping and two decimals.
                const QString mascara = QStringLiteral("###,###,##0.00");
                InsereMensagem(usuario, QStringLiteral("PROCESSO DE DESPESA ULTRAPASSA O % DE ALERTA"),
                               QStringLiteral("SOLICITAÇÃO: ") + N(pNroProcesso) + QStringLiteral("  VALOR: ") +
                                   rtl::FormatFloat(mascara, pValor) + QStringLiteral("  % ATINGIDO: ") +
                                   rtl::FormatFloat(mascara, percentual) + QStringLiteral("  % ALERTA: ") +
                                   rtl::FormatFloat(mascara, alerta));
            }
        } catch (...) {
        }
        if (Excede(percentual, bloqueio)) resultado = QStringLiteral("B");
    }
    // An exactly zero budget with any positive block percentage gives "B" whatever the value,
    // overriding "L" or "A".
    if (pValOrc == 0 && bloqueio > 0) resultado = QStringLiteral("B");
    return resultado;
}

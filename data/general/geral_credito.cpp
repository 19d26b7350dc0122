// The customer credit check of the general server module: the rule chain (VerificaCreditoClienteA) and the
// check of an invoice billed to another customer than the attendance's (ValidaClienteFaturamento). Both read
// on the module's sdsAux, so that VerificaCreditoClienteB can call them between its own queries on sdsBAux.
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral_server.h"
#include "data/general/geral_credito_sql.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace credito;

namespace {

// Text of the named column in the current row; every caller here reads it only after checking Eof.
QString Campo(dal::TSQLDataSet& sds, const char* campo) { return sds.FieldByName(QLatin1String(campo))->AsString(); }

// Whole days from the earlier date to the later one, by calendar day.
int DiasEntre(rtl::TDateTime anterior, rtl::TDateTime posterior) {
    // Truncating both values drops the time of day first, so 23:00 on one day to 01:00 two days
    // later counts as 2, not 1; a posterior earlier than anterior gives a negative count.
    return int(rtl::Trunc(posterior) - rtl::Trunc(anterior));
}

} // namespace

// Looks the data set up among the module's components by name and throws when it is absent, so a
// check fails loudly instead of reading through a null; the data set stays owned by the module.
dal::TSQLDataSet& TdmGeralServer::DataSetAux(const char* nome) {
    auto* sds = FindComponentAs<dal::TSQLDataSet>(QLatin1String(nome));
    if (!sds) throw rtl::Exception(QStringLiteral("Data set %1 not found").arg(QLatin1String(nome)));
    return *sds;
}

int TdmGeralServer::VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString& Tipo_Servico_OS,
                                            const QString& DataProcessamento, const QString& BancoDados,
                                            const QString& pParcelas) {
    // Every query below runs on this one shared data set, so each reading closes it before the
    // next one opens.
    dal::TSQLDataSet& sds = DataSetAux("sdsAux");
    // Company and dealer bind every query; the steps add CONTATO, CONTADOR or NRO_OS as each
    // needs.
    const TValores chave{{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("REVENDA"), Revenda}};
    // Quoted once because the service type is spliced into the SQL text through %1 rather than
    // bound.
    const QString tipoServico = rtl::QuotedStr(Tipo_Servico_OS);
    int resultado = 0;

    // 1. An approved latest approval of the attendance (or of the order's attendance) lets the sale pass.
    if (Status == 3) {
        // Without an order (Nro_OS below 1) the approvals are found by the attendance contact;
        // with one, through the order's own contact. Both sort newest first.
        const QString sql =
            Nro_OS < 1
                ? QStringLiteral("select GA.APROVADO from GER_APROVACAO GA where GA.EMPRESA = :EMPRESA and"
                                 " GA.REVENDA = :REVENDA and GA.CONTATO = :CONTATO order by GA.APROVACAO desc")
                : QStringLiteral("select GA.APROVADO from GER_APROVACAO GA, OFI_ORDEM_SERVICO OS where"
                                 " OS.EMPRESA = :EMPRESA and OS.REVENDA = :REVENDA and OS.NRO_OS = :NRO_OS and"
                                 " GA.EMPRESA = OS.EMPRESA and GA.REVENDA = OS.REVENDA and GA.CONTATO = OS.CONTATO"
                                 " order by GA.APROVACAO desc");
        Abre(sds, sql, chave + TValores{{QStringLiteral("CONTATO"), Contato}, {QStringLiteral("NRO_OS"), Nro_OS}});
        // Only the first row counts, which after the descending sort is the latest approval; an
        // approved older row behind a refused latest one does not pass.
        const bool aprovado = !sds.Eof() && Campo(sds, "APROVADO") == QLatin1String("S");
        sds.Close();
        // An approval ends the check at 0 before any credit data is read, so even a blocked
        // customer passes.
        if (aprovado) return 0;
    }

    // 2 to 4. Parameters, scope, kind lists and the credit row.
    const TParametroCredito parametro = LeParametro(sds, Empresa, Revenda);
    // The scope is the customer's group when the group limit parameter is on and the customer has
    // a group, else the customer itself; every sum below filters on it.
    const TEscopo escopo = LeEscopo(sds, parametro.Grupo, Cliente);
    // Title sums take the kinds chosen among card, cheque and receivable; the cheque list used for
    // returned cheques and overdue titles leaves cards out. With none chosen, ListaTipos excludes
    // a fixed set of kinds instead.
    const QString listaTitulo = ListaTipos(ItensTitulo(parametro));
    const QString listaCheque = ListaTipos(ItensCheque(parametro));
    const TCredito credito = LeCredito(sds, escopo);
    // Binds :ESCOPO, the parameter that every FiltroEscopo fragment refers to.
    const TValores valorEscopo{{QStringLiteral("ESCOPO"), escopo.Numero}};

    // 5 to 10 apply only to a blocked credit.
    if (!credito.Bloqueio.isEmpty() && credito.Bloqueio != QLatin1String("0")) {
        // 6. The block's own code.
        switch (credito.Bloqueio.at(0).unicode()) {
        // Codes '2' to '5' start the result at 10 to 13; any other first character leaves 0. Later
        // steps assign over it, so a block '2' with situation '0' on a term sale becomes 1, and
        // steps 9 and 10 may still assign again.
        case '2': resultado = 10; break;
        case '3': resultado = 11; break;
        case '4': resultado = 12; break;
        case '5': resultado = 13; break;
        default: break;
        }

        // 7. A term payment among the attendance's or the order's payment forms.
        const TValores venda = chave + TValores{{QStringLiteral("CONTATO"), Contato},
                                                {QStringLiteral("CONTADOR"), Contador},
                                                {QStringLiteral("NRO_OS"), Nro_OS}};
        // Counts forms whose condition has payment type P, F or N, among the attendance's forms
        // and the order's forms of this service type, added in one row read from GER_DBVERSAO. Any
        // match makes it a term sale, which steps 8 and 9 and part of step 10 require.
        const bool aPrazo =
            Numero(sds,
                   QStringLiteral(
                       "select (select count(*) from OFI_FORMA_PAGAMENTO FP, FAT_CONDICAO_PAGAMENTO CP where"
                       " FP.EMPRESA = :EMPRESA and FP.REVENDA = :REVENDA and FP.CONTATO = :CONTATO and"
                       " FP.CONTADOR = :CONTADOR and CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO and"
                       " CP.TIPO_PAGTO in ('P', 'F', 'N')) + (select count(*) from OFI_FORMA_PAGAMENTO_OS FP,"
                       " FAT_CONDICAO_PAGAMENTO CP where FP.EMPRESA = :EMPRESA and FP.REVENDA = :REVENDA and"
                       " FP.NRO_OS = :NRO_OS and FP.TIPO_SERVICO_OS = %1 and CP.EMPRESA = FP.EMPRESA and"
                       " CP.CONDICAO = FP.CONDICAO and CP.TIPO_PAGTO in ('P', 'F', 'N')) as QTDE from GER_DBVERSAO")
                       .arg(tipoServico),
                   venda) > 0;

        // 8. The credit situation.
        if (credito.Situacao == QLatin1String("0") && aPrazo) resultado = 1;
        // Situation '1' yields 2 only when the block code is not '1'; any other situation leaves
        // the code from step 6.
        if (credito.Situacao == QLatin1String("1") && aPrazo && credito.Bloqueio != QLatin1String("1"))
            resultado = 2;

        // 9. The limit: titles - (payments + returns) + returned cheques + pending, in total or per month.
        if (aPrazo) {
            // Open amount of the scope with sales-origin titles left out; the argument narrows the
            // due date and is appended after the sales clause, so an empty string reads every due
            // date.
            auto emAberto = [&](const QString& vencimento) {
                const QString semVenda = QStringLiteral(" and not ") + OrigemVenda() + vencimento;
                // Ends with a space, which lets the following literals start directly with "and".
                const QString escopoT = FiltroEscopo(QStringLiteral("T.CLIENTE"), escopo);
                Abre(sds,
                     QStringLiteral("select (select coalesce(sum(T.VAL_TITULO), 0) from FIN_TITULO T where ") +
                         escopoT + QStringLiteral("and T.STATUS <> 'CA' and T.TIPO ") + listaTitulo + semVenda +
                         QStringLiteral(") as TITULOS, (select coalesce(sum(P.VAL_PAGAMENTO), 0) from"
                                        " FIN_TITULO_PAGAMENTO P, FIN_TITULO T where ") +
                         JuncaoTitulo(QStringLiteral("P")) + QStringLiteral(" and ") + escopoT +
                         QStringLiteral("and P.TIPO ") + listaTitulo + semVenda +
                         QStringLiteral(") as PAGAMENTOS, (select coalesce(sum(D.VAL_DEVOLUCAO), 0) from"
                                        " FIN_DEVOLUCAO D, FIN_TITULO T where ") +
                         JuncaoTitulo(QStringLiteral("D")) + QStringLiteral(" and ") + escopoT +
                         QStringLiteral("and D.TIPO ") + listaTitulo + semVenda +
                         QStringLiteral(") as DEVOLUCOES, (select coalesce(sum(DC.VAL_DEVOLUCAO), 0) from"
                                        " FIN_DEVOLUCAO_CHEQUE DC, FIN_TITULO T where ") +
                         JuncaoTitulo(QStringLiteral("DC")) + QStringLiteral(" and ") + escopoT +
                         QStringLiteral("and DC.TIPO ") + listaCheque + semVenda +
                         QStringLiteral(") as CHEQUES from GER_DBVERSAO"),
                     valorEscopo);
                auto v = [&](const char* c) { return sds.FieldByName(QLatin1String(c))->AsFloat(); };
                // E.g. titles 1000, payments 300, returns 100 and returned cheques 50 give 1000 -
                // 400 + 50 = 650.
                const double aberto = v("TITULOS") - (v("PAGAMENTOS") + v("DEVOLUCOES")) + v("CHEQUES");
                sds.Close();
                return aberto;
            };
            // Monthly mode needs both the monthly parameter and a non-blank installment text;
            // otherwise the total mode below applies.
            if (parametro.Mensal && !pParcelas.trimmed().isEmpty()) {
                // In this mode dates are formatted for the session's database kind and counted
                // from the session's processing date, not from the parameters.
                const QString banco = Aplicacao->BancoDados();
                for (const QString& linha : LinhasParcelas(pParcelas)) {
                    // Each line gives the installment's day offset; with 30 days, the month
                    // holding the processing date plus 30 days is read from its first to its last
                    // day.
                    const int dias = DiasParcela(linha, true);
                    const auto [primeiro, ultimo] = MesDaParcela(Aplicacao->DataProcessamento(), dias);
                    const QString mes = QStringLiteral(" and T.DTA_VENCIMENTO between ") + DataPSql(banco, primeiro) +
                                        QStringLiteral(" and ") + DataPSql(banco, ultimo);
                    // Only that month's open amount is weighed against the whole limit, without
                    // this sale's pending value; the first month above it sets 3 and stops the
                    // loop.
                    if (emAberto(mes) > credito.Limite) {
                        resultado = 3;
                        break;
                    }
                }
            } else {
                // The pending term value of the sale: the attendance's and the order's pending forms together.
                const double pendente = Numero(
                    sds,
                    QStringLiteral("select (select coalesce(sum(FP.VALOR), 0) from OFI_FORMA_PAGAMENTO FP where"
                                   " FP.EMPRESA = :EMPRESA and FP.REVENDA = :REVENDA and FP.CONTATO = :CONTATO and"
                                   " FP.CONTADOR = :CONTADOR and FP.ORIGEM = 'P') + (select coalesce(sum(FP.VALOR), 0)"
                                   " from OFI_FORMA_PAGAMENTO_OS FP where FP.EMPRESA = :EMPRESA and"
                                   " FP.REVENDA = :REVENDA and FP.NRO_OS = :NRO_OS and FP.TIPO_SERVICO_OS = %1 and"
                                   " FP.ORIGEM = 'G') as VALOR from GER_DBVERSAO")
                        .arg(tipoServico),
                    venda);
                // E.g. the 650 open above plus 200 pending makes 850, which against a limit of 800
                // sets 3.
                if (emAberto(QString()) + pendente > credito.Limite) resultado = 3;
            }
        }

        // 10. Overdue titles beyond the tolerance, then returned cheques.
        if (Status == 1 || Status == 4 || ((Status == 2 || Status == 3) && aPrazo)) {
            const rtl::TDateTime processamento = TextoComoData(DataProcessamento);
            // Oldest due date among the scope's titles in status EM, PP or CD of the cheque kind
            // list that fall due before the processing date.
            Abre(sds,
                 QStringLiteral("select min(T.DTA_VENCIMENTO) as VENCIMENTO from FIN_TITULO T where ") +
                     FiltroEscopo(QStringLiteral("T.CLIENTE"), escopo) +
                     QStringLiteral("and T.STATUS in ('EM', 'PP', 'CD') and T.TIPO ") + listaCheque +
                     QStringLiteral(" and T.DTA_VENCIMENTO < ") + DataPSql(BancoDados, processamento),
                 valorEscopo);
            // The aggregate returns one row even when no title matches, so a null value, not Eof,
            // tells that nothing is overdue.
            const bool haVencidos = !sds.Eof() && !sds.Fields()[0]->IsNull();
            const rtl::TDateTime maisAntigo = haVencidos ? sds.Fields()[0]->AsDateTime() : 0;
            sds.Close();
            // A null tolerance reads as -1 and skips this test; with 7 days, a title overdue 10
            // calendar days sets 4 and one overdue 7 does not.
            if (haVencidos && parametro.DiasBloqueio >= 0 &&
                DiasEntre(maisAntigo, processamento) > parametro.DiasBloqueio)
                resultado = 4;
            // Returned cheques (status CD) set 8 only when the overdue rule did not already set 4.
            if (resultado != 4 &&
                Numero(sds,
                       QStringLiteral("select count(*) as QTDE from FIN_TITULO T where ") +
                           FiltroEscopo(QStringLiteral("T.CLIENTE"), escopo) +
                           QStringLiteral("and T.STATUS = 'CD' and T.TIPO ") + listaCheque,
                       valorEscopo) > 0)
                resultado = 8;
        }
    }

    // 11. Workshop customers not seen for too long.
    Abre(sds,
         QStringLiteral("select BLOQUEAR_CLIENTE_SEM_CREDITO, BLOQUEAR_SEM_ORCAMENTO, BLOQUEAR_PF_SEM_PASSAGEM,"
                        " BLOQUEAR_PJ_SEM_PASSAGEM from OFI_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "),
         chave);
    // The rule is armed if either blocking flag is S; the day limits are read only then and stay 0
    // otherwise.
    const bool armado = !sds.Eof() && (Campo(sds, "BLOQUEAR_CLIENTE_SEM_CREDITO") == QLatin1String("S") ||
                                       Campo(sds, "BLOQUEAR_SEM_ORCAMENTO") == QLatin1String("S"));
    const int limitePF = armado ? sds.FieldByName(QStringLiteral("BLOQUEAR_PF_SEM_PASSAGEM"))->AsInteger() : 0;
    const int limitePJ = armado ? sds.FieldByName(QStringLiteral("BLOQUEAR_PJ_SEM_PASSAGEM"))->AsInteger() : 0;
    sds.Close();
    // Unarmed, the result of the earlier steps stands.
    if (!armado) return resultado;
    Abre(sds,
         QStringLiteral("select D.IDENTIFICACAO from OFI_ATENDIMENTO A, GER_DEPARTAMENTO D where A.EMPRESA = :EMPRESA"
                        " and A.REVENDA = :REVENDA and A.CONTATO = :CONTATO and D.EMPRESA = A.EMPRESA and"
                        " D.REVENDA = A.REVENDA and D.DEPARTAMENTO = A.DEPARTAMENTO"),
         chave + TValores{{QStringLiteral("CONTATO"), Contato}});
    // Only attendances of a department identified as 'O' go on; with no attendance row the result
    // stands.
    const bool oficina = !sds.Eof() && Campo(sds, "IDENTIFICACAO") == QLatin1String("O");
    sds.Close();
    if (!oficina) return resultado;
    Abre(sds, QStringLiteral("select FISJUR, DTA_ULTIMO_MOVIMENTO from FAT_CLIENTE where CLIENTE = :CLIENTE "),
         {{QStringLiteral("CLIENTE"), Cliente}});
    if (!sds.Eof()) {
        const QString fisJur = Campo(sds, "FISJUR");
        // Natural persons use the PF limit, legal persons the PJ limit; any other FISJUR gives 0,
        // and a limit of 0 or less turns the test off.
        const int limite = fisJur == QLatin1String("F") ? limitePF : fisJur == QLatin1String("J") ? limitePJ : 0;
        const rtl::TDateTime ultimo = sds.FieldByName(QStringLiteral("DTA_ULTIMO_MOVIMENTO"))->AsDateTime();
        // Code 9 replaces whatever the credit steps gave, and this step runs even when the credit
        // is not blocked.
        if (limite > 0 && DiasEntre(ultimo, TextoComoData(DataProcessamento)) > limite) resultado = 9;
    }
    sds.Close();
    return resultado;
}

int TdmGeralServer::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                             const QString& Tipo_Servico_os) {
    dal::TSQLDataSet& sds = DataSetAux("sdsAux");
    const TValores chave{{QStringLiteral("EMPRESA"), Empresa},
                         {QStringLiteral("REVENDA"), Revenda},
                         {QStringLiteral("CONTATO"), Contato},
                         {QStringLiteral("NRO_OS"), Nro_os}};
    // Without an order the attendance customer comes from the counter sale whose ATENDE_BALCAO is
    // the contact; with one, from the contact record. No row gives 0.
    const int clienteAtendimento = int(Numero(
        sds,
        Nro_os <= 0 ? QStringLiteral("select CLIENTE_ATENDIMENTO from PEC_PECA_BALCAO where EMPRESA = :EMPRESA and"
                                     " REVENDA = :REVENDA and ATENDE_BALCAO = :CONTATO ")
                    : QStringLiteral("select CLIENTE from CAC_CONTATO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                     " and CONTATO = :CONTATO "),
        chave));
    // Billing the attendance's own customer needs no further check.
    if (clienteAtendimento == ClienteFat) return 0;

    // The left join is narrowed by CP.TIPO_PAGTO = 'A' in the where clause, so only forms whose
    // condition row exists with type A are counted.
    const QString condicao = QStringLiteral(" left outer join FAT_CONDICAO_PAGAMENTO CP on CP.EMPRESA = FP.EMPRESA and"
                                            " CP.CONDICAO = FP.CONDICAO where FP.EMPRESA = :EMPRESA and"
                                            " FP.REVENDA = :REVENDA and ");
    const QString sql =
        Nro_os <= 0 ? QStringLiteral("select count(*) as QTDE from OFI_FORMA_PAGAMENTO FP") + condicao +
                          QStringLiteral("FP.CONTATO = :CONTATO and CP.TIPO_PAGTO = 'A'")
                    : QStringLiteral("select count(*) as QTDE from OFI_FORMA_PAGAMENTO_OS FP") + condicao +
                          QStringLiteral("FP.NRO_OS = :NRO_OS and FP.TIPO_SERVICO_OS = ") +
                          rtl::QuotedStr(Tipo_Servico_os) + QStringLiteral(" and CP.TIPO_PAGTO = 'A'");
    // With no such form, billing another customer passes as 0.
    if (Numero(sds, sql, chave) <= 0) return 0;

    int aprovacao = 0;
    // Approval situations 0 to 3 map to results 1 to 4; any other value passes as 0.
    switch (BuscaSituacaoAprovacao(Empresa, Revenda, Contato, 368, aprovacao, -1)) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
    }
}

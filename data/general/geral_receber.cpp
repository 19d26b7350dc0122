// Two read-only services of the general server module behind credit decisions: the open receivable account of
// a customer or customer group month by month (ValorTitulosAbertoMensal) and the sales under way that are not
// billed yet (BuscaValoresNaoFaturados). Both read on the module's sdsAux.
#include "data/general/dm_geral_server.h"
#include "data/general/geral_credito_sql.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace credito;

namespace {

// The month label of a due date ("mm/yyyy").
QString RotuloMes(rtl::TDateTime vencimento) {
    // The date is formatted as day/month/year for DmaPAmd, and integer division by 100 drops the
    // two lowest digits of its number before AmPMesAno builds the label. Only the date part
    // reaches the format.
    return AmPMesAno(rtl::IntToStr(DmaPAmd(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), vencimento)) / 100));
}

} // namespace

// Writes one row per month of open receivables, newest month first. VALOR is the month's unpaid
// total, and SALDO is the credit limit minus that month's total alone, not a running balance.
// Returns true only when a month was written; a group without customers, or any exception, leaves
// pDatset empty and returns false.
bool TdmGeralServer::ValorTitulosAbertoMensal(dal::TDataPacket& pDatset, int pCliente, int pGrupo) {
    // Every query below runs on the shared sdsAux, so each result is read before the next Abre or
    // Numero reuses it.
    dal::TSQLDataSet& sds = DataSetAux("sdsAux");
    try {
        dal::TClientDataSet meses;
        meses.FieldDefs().Add(QStringLiteral("MES"), dal::ftString, 10);
        meses.FieldDefs().Add(QStringLiteral("VALOR"), dal::ftFloat);
        meses.FieldDefs().Add(QStringLiteral("SALDO"), dal::ftFloat);
        meses.CreateDataSet();

        QString clientes;
        double limite = 0;
        const TValores grupo{{QStringLiteral("GRUPO"), pGrupo}};
        if (pGrupo > 0) {
            Abre(sds, QStringLiteral("select CLIENTE from FAT_CLIENTE where GRUPO_CLIENTE = :GRUPO order by CLIENTE"), grupo);
            // The group's customer codes become comma-separated text, e.g. "12,15,", which passes
            // through RemoveVirgulasExtremas before it fills the IN clause below.
            for (; !sds.Eof(); sds.Next()) clientes += sds.Fields()[0]->AsString() + QLatin1Char(',');
            sds.Close();
            clientes = RemoveVirgulasExtremas(clientes);
            limite = Numero(sds, QStringLiteral("select LIMITE_CREDITO from FAT_GRUPO_CLIENTE where GRUPO_CLIENTE = :GRUPO "),
                            grupo);
        } else {
            // A single customer always gives a non-empty list, so the check below returns early
            // only for a group.
            clientes = rtl::IntToStr(pCliente);
            limite = Numero(sds, QStringLiteral("select LIMITE_CREDITO from FAT_CLIENTE where CLIENTE = :CLIENTE "),
                            {{QStringLiteral("CLIENTE"), pCliente}});
        }
        // A group without customers has nothing to ask the database.
        if (clientes.isEmpty()) {
            pDatset = {};
            return false;
        }

        // VALOR is the title's amount minus its payments found through JuncaoTitulo, and coalesce
        // makes an unpaid title count in full. Only CR titles with status EM or PP count, and
        // OrigemVenda's matches are excluded. The descending due date keeps each month's rows
        // together.
        Abre(sds, QStringLiteral("select T.DTA_VENCIMENTO, T.VAL_TITULO - coalesce((select sum(P.VAL_PAGAMENTO) from"
                                 " FIN_TITULO_PAGAMENTO P where ") +
                      JuncaoTitulo(QStringLiteral("P")) +
                      QStringLiteral("), 0) as VALOR from FIN_TITULO T where T.CLIENTE in (") + clientes +
                      QStringLiteral(") and T.TIPO = 'CR' and T.STATUS in ('EM', 'PP') and not ") + OrigemVenda() +
                      QStringLiteral(" order by T.DTA_VENCIMENTO desc"));
        dal::TField* vencimento = sds.FieldByName(QStringLiteral("DTA_VENCIMENTO"));
        dal::TField* valor = sds.FieldByName(QStringLiteral("VALOR"));
        // SALDO uses only this month's total: limite 5000 and total 1200 give 3800, whatever other
        // months hold.
        auto escreve = [&](const QString& mes, double total) {
            meses.Append();
            meses.FieldByName(QStringLiteral("MES"))->SetAsString(mes);
            meses.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(total);
            meses.FieldByName(QStringLiteral("SALDO"))->SetAsFloat(Arredonda(limite - total, -2));
            meses.Post();
        };
        // Rows come by due date: the label is made again only when the day changes.
        rtl::TDateTime diaRotulo = -1;
        QString rotulo;
        // Trunc drops the time, so titles due the same day at different hours reuse the cached
        // label.
        auto mesDaLinha = [&]() -> const QString& {
            const rtl::TDateTime dia = rtl::Trunc(vencimento->AsDateTime());
            if (dia != diaRotulo) {
                rotulo = RotuloMes(dia);
                diaRotulo = dia;
            }
            return rotulo;
        };
        // j counts rows from 1 to n so that the last row can flush the open month. With no rows
        // the loop never runs, no month is written and the method returns false.
        const int n = sds.RecordCount();
        QString atual = n > 0 ? mesDaLinha() : QString();
        double acumulado = 0;
        for (int j = 1; !sds.Eof(); sds.Next(), ++j) {
            const QString mes = mesDaLinha();
            const double v = valor->AsFloat();
            if (mes == atual && j < n) {
                acumulado += v;
            } else if (j == n && mes == atual) {
                // Last row in the same month: the month is written with this row included. A
                // single row ends here as 0 + v.
                escreve(atual, acumulado + v);
            } else if (j == n) {
                // Last row in a new month: the open month is written, then this row alone. Rows in
                // May, May, April give May = v1 + v2, then April = v3.
                escreve(atual, acumulado);
                escreve(mes, v);
            } else {
                // The month changed before the end: the finished month is written and the new one
                // starts with this row's value.
                escreve(atual, acumulado);
                atual = mes;
                acumulado = v;
            }
        }
        sds.Close();
        pDatset = meses.Data();
        return meses.RecordCount() > 0;
    } catch (...) {
        // catch (...) traps every exception, database errors included; callers see only false and
        // an empty packet.
        sds.Close();
        pDatset = {};
        return false;
    }
}

// Sums the unbilled counter, workshop and quote sales selected by the current company and dealer's
// FIN_PARAMETRO flags, for a customer or, when pGrupo is non-zero, for that group's customers.
// With SOMAR_TODO_ATENDIMENTO each part sums items or counter totals; otherwise only payment forms
// whose condition blocks credit count. No exception is caught here.
double TdmGeralServer::BuscaValoresNaoFaturados(int pCliente, int pGrupo) {
    dal::TSQLDataSet& sds = DataSetAux("sdsAux");
    Abre(sds,
         QStringLiteral("select SOMAR_VENDAS_BALCAO, SOMAR_VENDAS_OFICINA, SOMAR_VENDAS_ORCAMENTOS, SOMAR_TODO_ATENDIMENTO"
                        " from FIN_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "),
         {{QStringLiteral("EMPRESA"), Aplicacao->Empresa()}, {QStringLiteral("REVENDA"), Aplicacao->Revenda()}});
    // A missing parameter row reads as every flag off, so the total stays 0.
    auto sim = [&](const char* campo) {
        return !sds.Eof() && sds.FieldByName(QLatin1String(campo))->AsString() == QLatin1String("S");
    };
    // All four flags are read before Close, since every later Numero reuses sds.
    const bool balcao = sim("SOMAR_VENDAS_BALCAO"), oficina = sim("SOMAR_VENDAS_OFICINA"),
               orcamentos = sim("SOMAR_VENDAS_ORCAMENTOS"), todo = sim("SOMAR_TODO_ATENDIMENTO");
    sds.Close();

    // A non-zero pGrupo picks the group here, while ValorTitulosAbertoMensal needs pGrupo > 0; the
    // same :ESCOPO value serves every query below.
    const TValores escopo{{QStringLiteral("ESCOPO"), pGrupo != 0 ? pGrupo : pCliente}};
    const QString cliente =
        pGrupo != 0 ? QStringLiteral("exists (select 1 from FAT_CLIENTE FC where FC.CLIENTE = A.CLIENTE_FATURAMENTO and"
                                     " FC.GRUPO_CLIENTE = :ESCOPO )")
                    : QStringLiteral("A.CLIENTE_FATURAMENTO = :ESCOPO ");
    const QString chaves = QStringLiteral(" and A.EMPRESA > 0 and A.REVENDA > 0 and A.CONTATO > 0");
    const QString oficinaAberta = cliente + QStringLiteral(" and A.ORIGEM = 'O' and A.SITUACAO in (0, 1)");
    // Payment forms of alias FP that block the credit.
    const QString bloqueia = QStringLiteral(" and FP.ORIGEM = 'P' and CP.EMPRESA = FP.EMPRESA and CP.CONDICAO = FP.CONDICAO"
                                            " and CP.BLOQUEIA_CREDITO = 'S'");
    // Attendance A has a service order; semOrdem negates this to keep quotes not yet turned into
    // orders.
    const QString temOrdem = QStringLiteral("exists (select 1 from OFI_ORDEM_SERVICO OS where OS.EMPRESA = A.EMPRESA and"
                                            " OS.REVENDA = A.REVENDA and OS.CONTATO = A.CONTATO)");
    const QString semOrdem = QStringLiteral(" and not ") + temOrdem;
    auto orcamento = [](bool com) {
        return com ? QStringLiteral("S.NRO_ORCAMENTO > 0") : QStringLiteral("coalesce(S.NRO_ORCAMENTO, 0) = 0");
    };
    // The requested parts and services of the solicitations S the condition selects, each missing value as 0.
    auto valorItens = [&](const QString& solicitacoes) {
        // Each item adds unit price times quantity minus discount, e.g. 3 × 50 − 10 = 140, and no
        // matching items give 0.
        auto itens = [&](const QString& tabela) {
            return QStringLiteral("(select coalesce(sum(coalesce(I.VAL_UNITARIO, 0) * coalesce(I.QUANTIDADE, 0) -"
                                  " coalesce(I.VAL_DESCONTO, 0)), 0) from OFI_ATENDIMENTO A, OFI_SOLICITACAO S, %1 I"
                                  " where ")
                       .arg(tabela) +
                   solicitacoes +
                   QStringLiteral(" and S.EMPRESA = A.EMPRESA and S.REVENDA = A.REVENDA and S.CONTATO = A.CONTATO and"
                                  " I.EMPRESA = S.EMPRESA and I.REVENDA = S.REVENDA and I.CONTATO = S.CONTATO and"
                                  " I.NRO_SOLICITACAO = S.NRO_SOLICITACAO)");
        };
        // Parts and services are added in one select, e.g. 300 + 140 = 440; no column of
        // GER_DBVERSAO is read.
        return Numero(sds,
                      QStringLiteral("select ") + itens(QStringLiteral("OFI_PECA_SOLICITADA")) + QStringLiteral(" + ") +
                          itens(QStringLiteral("OFI_SERVICO_SOLICITADO")) + QStringLiteral(" as VALOR from GER_DBVERSAO"),
                      escopo);
    };
    // The workshop part, for solicitations without or with a quote. A quote counts here only once it has
    // become an order: a quote without one is the quotes part's own, and only while it is valid.
    auto oficinaParte = [&](bool comOrcamento) {
        if (todo)
            return valorItens(oficinaAberta + QStringLiteral(" and S.TIPO_SERVICO_OS in ('E', 'R') and ") +
                              orcamento(comOrcamento) +
                              (comOrcamento ? QStringLiteral(" and ") + temOrdem : QString()));
        // Sums the credit-blocking payment forms of the attendance's service orders. Types E, R
        // and F count only while the order's matching column is set and not '9', and only if a
        // solicitation of that type exists, with or without a quote as asked.
        return Numero(
            sds,
            QStringLiteral("select coalesce(sum(FP.VALOR), 0) as VALOR from OFI_ATENDIMENTO A, OFI_ORDEM_SERVICO OS,"
                           " OFI_FORMA_PAGAMENTO_OS FP, FAT_CONDICAO_PAGAMENTO CP where ") +
                oficinaAberta + chaves +
                QStringLiteral(" and OS.EMPRESA = A.EMPRESA and OS.REVENDA = A.REVENDA and OS.CONTATO = A.CONTATO and"
                               " FP.EMPRESA = OS.EMPRESA and FP.REVENDA = OS.REVENDA and FP.NRO_OS = OS.NRO_OS and"
                               " ((FP.TIPO_SERVICO_OS = 'E' and OS.SERVICO_EXTERNO is not null and"
                               " OS.SERVICO_EXTERNO <> '9') or (FP.TIPO_SERVICO_OS = 'R' and OS.SERVICO_REVISAO is not"
                               " null and OS.SERVICO_REVISAO <> '9') or (FP.TIPO_SERVICO_OS = 'F' and"
                               " OS.SITUACAO_FRANQUIA is not null and OS.SITUACAO_FRANQUIA <> '9'))") +
                bloqueia +
                QStringLiteral(" and exists (select 1 from OFI_SOLICITACAO S where S.EMPRESA = A.EMPRESA and"
                               " S.REVENDA = A.REVENDA and S.CONTATO = A.CONTATO and S.TIPO_SERVICO_OS ="
                               " FP.TIPO_SERVICO_OS and ") +
                orcamento(comOrcamento) + QLatin1Char(')'),
            escopo);
    };

    double total = 0;
    if (balcao) {
        // With SOMAR_TODO_ATENDIMENTO this sums PB.VAL_TOTAL of origin P attendances in SITUACAO 0
        // only; otherwise it sums their blocking payment forms with SITUACAO 0 or 1.
        total += Numero(
            sds,
            todo ? QStringLiteral("select coalesce(sum(PB.VAL_TOTAL), 0) as VALOR from OFI_ATENDIMENTO A, PEC_PECA_BALCAO PB"
                                  " where ") +
                       cliente + QStringLiteral(" and A.ORIGEM = 'P' and A.SITUACAO = 0") + chaves +
                       QStringLiteral(" and PB.EMPRESA = A.EMPRESA and PB.REVENDA = A.REVENDA and"
                                      " PB.ATENDE_BALCAO = A.CONTATO")
                 : QStringLiteral("select coalesce(sum(FP.VALOR), 0) as VALOR from OFI_ATENDIMENTO A,"
                                  " OFI_FORMA_PAGAMENTO FP, FAT_CONDICAO_PAGAMENTO CP where ") +
                       cliente + QStringLiteral(" and A.ORIGEM = 'P' and A.SITUACAO in (0, 1)") + chaves +
                       QStringLiteral(" and FP.EMPRESA = A.EMPRESA and FP.REVENDA = A.REVENDA and"
                                      " FP.CONTATO = A.CONTATO") +
                       bloqueia,
            escopo);
    }
    if (oficina) total += oficinaParte(false);
    // The with-quote workshop part is added only under this flag, even when SOMAR_VENDAS_OFICINA
    // is on.
    if (orcamentos) {
        // A quote counts while DTA_VALIDADE is on or after the processing date.
        const QString valido = DataPSql(Aplicacao->BancoDados(), Aplicacao->DataProcessamento());
        if (todo) {
            total += valorItens(oficinaAberta + QStringLiteral(" and S.TIPO_SERVICO_OS in ('E', 'R') and exists (select 1"
                                                               " from OFI_ORCAMENTO O where O.EMPRESA = S.EMPRESA and"
                                                               " O.REVENDA = S.REVENDA and O.CONTATO = S.CONTATO and"
                                                               " O.NRO_ORCAMENTO = S.NRO_ORCAMENTO and O.DTA_VALIDADE >= ") +
                                valido + QLatin1Char(')') + semOrdem);
        } else {
            // Blocking payment forms of open workshop attendances that hold a valid quote and no
            // service order.
            total += Numero(
                sds,
                QStringLiteral("select coalesce(sum(FP.VALOR), 0) as VALOR from OFI_ATENDIMENTO A, OFI_FORMA_PAGAMENTO FP,"
                               " FAT_CONDICAO_PAGAMENTO CP where ") +
                    oficinaAberta +
                    QStringLiteral(" and FP.EMPRESA = A.EMPRESA and FP.REVENDA = A.REVENDA and FP.CONTATO = A.CONTATO") +
                    bloqueia +
                    QStringLiteral(" and exists (select 1 from OFI_ORCAMENTO O where O.EMPRESA = A.EMPRESA and"
                                   " O.REVENDA = A.REVENDA and O.CONTATO = A.CONTATO and O.DTA_VALIDADE >= ") +
                    valido + QLatin1Char(')') + semOrdem,
                escopo);
        }
        total += oficinaParte(true);
    }
    return total;
}

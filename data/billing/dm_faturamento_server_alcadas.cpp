// Expense approval levels: the approvers of an amount on a cost centre by the dealer's limits and policy, the
// approval requests sent to them by internal mail, and their recorded answers.
#include <QStringList>

#include "data/billing/dm_faturamento_server.h"
#include "data/general/dm_geral.h"
#include "data/general/mensagem_interna.h"
#include "platform/data/run_in_transaction.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Warning added whenever a cost centre yields no approver: no limits row, no position in the
// policy, or no user in those positions.
const QString kSemPolitica =
    QStringLiteral("A revenda não possui política de alçadas cadastrada ou não possui usuários vínculados aos cargos "
                   "informados na política de alçadas.");

QString N(int v) {
    return QString::number(v);
}

// Opens the work data set on the statement; false when it gives no row.
bool Abre(TSQLDataSet* ds, const QString& sql) {
    ds->Close();
    ds->SetCommandText(sql);
    ds->Open();
    return !ds->Eof();
}

// Splits an approver list ("" gives none).
QList<int> Aprovadores(const QString& lista) {
    QList<int> usuarios;
    for (const QString& u : lista.split(u';', Qt::SkipEmptyParts)) usuarios << u.toInt();
    return usuarios;
}

// Warnings are joined with CR LF, with no separator before the first one.
void AdicionaAviso(QString& avisos, const QString& aviso) {
    if (!avisos.isEmpty()) avisos += QStringLiteral("\r\n");
    avisos += aviso;
}

} // namespace

// Every DML statement of the module goes through the same sdsAux component, closed before its text
// is replaced.
void TdmFaturamentoServer::ExecutaAux(const QString& sql) {
    TSQLDataSet* aux = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
    aux->Close();
    aux->SetCommandText(sql);
    aux->ExecSQL();
}

QString TdmFaturamentoServer::BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor,
                                                    bool pValidaUsuario) {
    // Uses sdsAuxC, so it can be called while sdsAux or sdsAuxB hold other work, and it leaves
    // sdsAuxC closed on every return.
    TSQLDataSet* aux = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxC"));
    const QString empresaRevenda = N(PEmpresa) + QStringLiteral(" and REVENDA = ") + N(pRevenda);
    if (!Abre(aux, QStringLiteral("select ALCADA_1, ALCADA_2, ALCADA_3 from FAT_ALCADAS where EMPRESA = ") +
                       empresaRevenda)) {
        aux->Close();
        return QString();
    }
    QString niveis;
    // Bounds are inclusive. Example: limits 1000, 5000 and 20000 with a value of 3000 choose level
    // 2, and with pValidaUsuario levels 2 and 3. A value above the third limit selects only level
    // -1.
    if (pValor <= aux->FieldByName(QStringLiteral("ALCADA_1"))->AsFloat())
        niveis = pValidaUsuario ? QStringLiteral("(1, 2, 3)") : QStringLiteral("(1)");
    else if (pValor <= aux->FieldByName(QStringLiteral("ALCADA_2"))->AsFloat())
        niveis = pValidaUsuario ? QStringLiteral("(2, 3)") : QStringLiteral("(2)");
    else if (pValor <= aux->FieldByName(QStringLiteral("ALCADA_3"))->AsFloat())
        niveis = QStringLiteral("(3)");
    else
        niveis = QStringLiteral("(-1)");

    QStringList cargos;
    // A position's substitute, when set, stands in for it, so requests reach the substitute's
    // users.
    if (Abre(aux, QStringLiteral("select coalesce(C.CARGO_SUBSTITUTO, P.CARGO) CARGO from FAT_POLITICA_ALCADAS P "
                                 "inner join CAC_CARGO C on C.EMPRESA = P.EMPRESA and C.CARGO = P.CARGO "
                                 "where P.EMPRESA = ") +
                      N(PEmpresa) + QStringLiteral(" and P.REVENDA = ") + N(pRevenda) +
                      QStringLiteral(" and P.CENTRO_CUSTO = ") + N(pCentro_Custo) + QStringLiteral(" and P.ALCADA in ") +
                      niveis))
        for (; !aux->Eof(); aux->Next()) cargos << N(aux->FieldByName(QStringLiteral("CARGO"))->AsInteger());
    if (cargos.isEmpty()) {
        aux->Close();
        return QString();
    }
    QStringList usuarios;
    // The result joins user ids with ";". It is empty when no limits row, no position or no user
    // is found.
    if (Abre(aux, QStringLiteral("select USUARIO from GER_USUARIO where CARGO in (") + cargos.join(u',') +
                      QStringLiteral(")")))
        for (; !aux->Eof(); aux->Next()) usuarios << N(aux->FieldByName(QStringLiteral("USUARIO"))->AsInteger());
    aux->Close();
    return usuarios.join(u';');
}

void TdmFaturamentoServer::InsereMensagem(int usuarioDestino, const QString& assunto, const QString& mensagem) {
    // Throws when the general module does not exist yet. The time is the database server's, taken
    // from that module, and the sender is the session's user, or 0 without a session.
    if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    GravaMensagemInterna(FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"))->CheckConnection(),
                         {.Momento = rtl::ToQDateTime(dmGeral->DataHoraBD(false, true)),
                          .Origem = Aplicacao ? Aplicacao->Usuario() : 0,
                          .Destino = usuarioDestino,
                          .Assunto = assunto,
                          .Mensagem = mensagem});
}

void TdmFaturamentoServer::EnviaSolicitacao(int usuario, int nroProcesso, const QString& descricao, double valor) {
    // The body reads "SOLICITAÇÃO: <process> - <description> VALOR: <value>", with the value in
    // the ###,###,##0.00 mask.
    InsereMensagem(usuario, QStringLiteral("SOLICITAÇÃO DE APROVAÇÃO DE DESPESA"),
                   QStringLiteral("SOLICITAÇÃO: ") + N(nroProcesso) + QStringLiteral(" - ") + descricao +
                       QStringLiteral(" VALOR: ") + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), valor));
}

QString TdmFaturamentoServer::EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, const TDataPacket& pDataset,
                                                          int pDepartamento, int pNroProcesso, int pOrigem,
                                                          double pValorOc, bool pUsaAprovacaoCompleta) {
    // The packet is loaded into a local data set that is destroyed when the method returns. An
    // inactive or empty packet counts as having no allocation lines.
    TClientDataSet linhas(nullptr, QStringLiteral("cdsRateioLoc"));
    linhas.SetData(pDataset);
    const bool semLinhas = !linhas.Active() || linhas.IsEmpty();

    TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
    QString descricao;
    bool temAutorizante = false;
    int autorizante = 0;
    if (Abre(auxB, QStringLiteral("select DESCRICAO, USUARIO_AUTORIZANTE from FAT_PROCESSO_DESPESA where EMPRESA = ") +
                       N(pEmpresa) + QStringLiteral(" and REVENDA = ") + N(pRevenda) +
                       QStringLiteral(" and NRO_PROCESSO = ") + N(pNroProcesso))) {
        descricao = auxB->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
        const TField* a = auxB->FieldByName(QStringLiteral("USUARIO_AUTORIZANTE"));
        temAutorizante = !a->IsNull();
        // The integer is read even when the field is null; temAutorizante alone decides whether it
        // is used.
        autorizante = a->AsInteger();
    }
    auxB->Close();

    // One call's default line, messages and approval rows stand or fall together: a failure part-way would
    // leave requests sent and a default line that makes the next call fail on its key.
    QString avisos;
    RunAllOrNothing(Conexao(), QStringLiteral("ENVIA_ALCADA"), [&] {
        avisos.clear();
        // With a department and no allocation lines, the process's authorising user alone is
        // mailed when one is set. Otherwise a default line is made on the department's cost
        // centre. With no department and no lines, the loop below runs zero times and no warning
        // is returned.
        if (pDepartamento >= 1 && semLinhas) {
            if (temAutorizante) {
                EnviaSolicitacao(autorizante, pNroProcesso, descricao, pValorOc);
                return;
            }
            // Only the department's first cost centre is used.
            if (!Abre(auxB, QStringLiteral("select CENTRO_CUSTO from CTB_REL_CCUSTO_DEPTO where EMPRESA = ") +
                                N(pEmpresa) + QStringLiteral(" and REVENDA = ") + N(pRevenda) +
                                QStringLiteral(" and DEPARTAMENTO = ") + N(pDepartamento))) {
                auxB->Close();
                AdicionaAviso(avisos, QStringLiteral("O departamento [%1] não possui um centro de custo associado. "
                                                     "Informe pelo menos um centro de custo no rateio.")
                                          .arg(pDepartamento));
                return;
            }
            const int centroCusto = auxB->FieldByName(QStringLiteral("CENTRO_CUSTO"))->AsInteger();
            auxB->Close();
            // The values are positional, in the table's column order: process key, cost centre,
            // the whole value, sequence 1, origin (null for -1), the dealer again, then two nulls.
            // The invariant format writes 1234.5 with a dot; a comma would split it into two
            // values of the comma-joined list.
            ExecutaAux(QStringLiteral("insert into FAT_PROCESSO_DESPESA_RATEIO values (") +
                       QStringList{N(pEmpresa), N(pRevenda), N(pNroProcesso), N(centroCusto),
                                   rtl::FloatToStr(pValorOc, rtl::InvariantFormatSettings()), QStringLiteral("1"),
                                   pOrigem == -1 ? QStringLiteral("null") : N(pOrigem), N(pRevenda),
                                   QStringLiteral("null"), QStringLiteral("null")}
                           .join(QStringLiteral(", ")) +
                       QStringLiteral(")"));
            const QList<int> aprovadores =
                Aprovadores(BuscaUsuarioPorAlcada(pEmpresa, pRevenda, centroCusto, pValorOc, false));
            if (aprovadores.isEmpty()) AdicionaAviso(avisos, kSemPolitica);
            for (int u : aprovadores) {
                EnviaSolicitacao(u, pNroProcesso, descricao, pValorOc);
                // A one-second pause follows each mail, inside the transaction, so n approvers
                // keep it open at least n seconds.
                os::Sleep(1000);
            }
            return;
        }
        // Testing Active guards against a packet that did not load, for which First and Eof would
        // act on a closed data set.
        for (linhas.First(); linhas.Active() && !linhas.Eof(); linhas.Next()) {
            auto inteiro = [&](const char* campo) { return linhas.FieldByName(QLatin1String(campo))->AsInteger(); };
            const double valor = linhas.FieldByName(QStringLiteral("VAL_LANCAMENTO"))->AsFloat();
            // Each line is judged on its own value and its own cost centre and cost-centre dealer,
            // not on pRevenda.
            const QList<int> aprovadores = Aprovadores(BuscaUsuarioPorAlcada(
                pEmpresa, inteiro("REVENDA_CENTRO_CUSTO"), inteiro("CENTRO_CUSTO"), valor, false));
            if (aprovadores.isEmpty()) {
                AdicionaAviso(avisos, kSemPolitica);
                continue;
            }
            for (int u : aprovadores) {
                EnviaSolicitacao(u, pNroProcesso, descricao, valor);
                os::Sleep(1000);
                // With full approval, each approver gets a row with an empty state, inserted or
                // updated by GravaAprovadores.
                if (pUsaAprovacaoCompleta)
                    GravaAprovadores(inteiro("EMPRESA"), inteiro("REVENDA"), inteiro("NRO_PROCESSO"),
                                     inteiro("CENTRO_CUSTO"), inteiro("SEQUENCIA"), u,
                                     inteiro("REVENDA_CENTRO_CUSTO"), QString());
            }
        }
    });
    FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"))->Close();
    return avisos;
}

// The row is found by company, dealer, process, cost centre, sequence and approver. It is updated
// when it exists and inserted otherwise, with the state as a quoted literal.
void TdmFaturamentoServer::GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto,
                                            int PSequencia, int PUsuarioAprov, int PRevendaCC,
                                            const QString& PSituacao) {
    const QString seis = QStringLiteral(" where EMPRESA = ") + N(PEmpresa) + QStringLiteral(" and REVENDA = ") +
                         N(PRevenda) + QStringLiteral(" and NRO_PROCESSO = ") + N(PNroProcesso) +
                         QStringLiteral(" and CENTRO_CUSTO = ") + N(PCentroCusto) +
                         QStringLiteral(" and SEQUENCIA = ") + N(PSequencia) +
                         QStringLiteral(" and USUARIO_APROV = ") + N(PUsuarioAprov);
    TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
    const bool existe = Abre(auxB, QStringLiteral("select APROVADO from FAT_PROCESSO_DESPESA_APROVADOR") + seis);
    auxB->Close();
    if (existe)
        ExecutaAux(QStringLiteral("update FAT_PROCESSO_DESPESA_APROVADOR set APROVADO = ") + rtl::QuotedStr(PSituacao) +
                   seis + QStringLiteral(" and REVENDA_CENTRO_CUSTO = ") + N(PRevendaCC));
    else
        ExecutaAux(QStringLiteral("insert into FAT_PROCESSO_DESPESA_APROVADOR values (") +
                   QStringList{N(PEmpresa), N(PRevenda), N(PNroProcesso), N(PCentroCusto), N(PSequencia),
                               N(PUsuarioAprov), N(PRevendaCC), rtl::QuotedStr(PSituacao)}
                       .join(QStringLiteral(", ")) +
                   QStringLiteral(")"));
}

bool TdmFaturamentoServer::TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso,
                                                  double PValLancamento) {
    TSQLDataSet* auxB = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAuxB"));
    // Passing true takes the approvers of the covering level and of every level above it up to 3.
    // An empty list, as when no policy applies, leaves the loop unrun and gives true.
    for (int u : Aprovadores(BuscaUsuarioPorAlcada(PEmpresa, PRevendaCC, PCentroCusto, PValLancamento, true))) {
        // The lookup filters REVENDA on PRevendaCC and ignores SEQUENCIA, so an 'S' on any line of
        // that cost centre counts. The first approver without one ends the check with false.
        const bool aprovou =
            Abre(auxB, QStringLiteral("select APROVADO from FAT_PROCESSO_DESPESA_APROVADOR where EMPRESA = ") +
                           N(PEmpresa) + QStringLiteral(" and REVENDA = ") + N(PRevendaCC) +
                           QStringLiteral(" and NRO_PROCESSO = ") + N(PNroProcesso) +
                           QStringLiteral(" and CENTRO_CUSTO = ") + N(PCentroCusto) +
                           QStringLiteral(" and USUARIO_APROV = ") + N(u) + QStringLiteral(" and APROVADO = 'S'"));
        auxB->Close();
        if (!aprovou) return false;
    }
    return true;
}

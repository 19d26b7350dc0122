// The cash-box title writer of the financial-integration module and its cash-box checks: a condition paid in
// cash becomes a settled "CX" title in its cash box; a cancellation writes the reverse of each cash title.
#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;
using namespace fin;

namespace {

// Only the type 'C' counts as a cancellation; every other integration type is handled as a
// posting.
bool Cancelamento(QChar tipoIntegracao) {
    return tipoIntegracao == QLatin1Char('C');
}

// The cash box of a posting: the condition's, or on a cancellation the box of the cash title being reversed,
// so the reverse lands where the title was posted.
QVariant CaixaDoLancamento(TClientDataSet* condicoes, TClientDataSet* titulos, QChar tipoIntegracao) {
    // The field is read from the current record of the chosen dataset, so the caller must have the
    // condition or the launched-title cursor on the row in question.
    TClientDataSet* origem = Cancelamento(tipoIntegracao) ? titulos : condicoes;
    return origem->FieldByName(QStringLiteral("CAIXA"))->Value();
}

} // namespace

// Every invoice number in cdsInformacaoNota is appended with a trailing space, then the client
// name is added. For example, invoices 10 and 11 for client X give "Ref. Nota(s) Fiscal(is): 10 11
// Cliente: X".
QString TdmIntegracaoFinanceiraServer::HistoricoNotas(QChar TipoIntegracao) {
    QString historico = Cancelamento(TipoIntegracao) ? QStringLiteral("Ref. Cancelamento Nota(s) Fiscal(is): ")
                                                     : QStringLiteral("Ref. Nota(s) Fiscal(is): ");
    for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
        historico +=
            cdsInformacaoNota->FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsString() + QLatin1Char(' ');
    // Rewinding makes NOME come from the first invoice row and leaves the cursor where the other
    // readers of cdsInformacaoNota expect it.
    cdsInformacaoNota->First();
    return historico + QStringLiteral("Cliente: ") + cdsInformacaoNota->FieldByName(QStringLiteral("NOME"))->AsString();
}

// --- the cash-box checks --------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::VerificaCaixaInativo(int Empresa, int Revenda, QChar TipoIntegracao) {
    // The box comes from the condition on a posting or from the reversed title on a cancellation,
    // and is turned into an integer by InteiroOuMenosUm before it goes into the query.
    const int caixa = InteiroOuMenosUm(CaixaDoLancamento(cdsCondicoesNota, cdsTitulosLancados, TipoIntegracao));
    const QVariant inativo = BuscaValor(QStringLiteral("select CAIXA_INATIVO from FIN_CAIXA where EMPRESA = ") +
                                        SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) +
                                        QStringLiteral(" and CAIXA = ") + SqlInteiro(caixa));
    // Only the exact text "S" marks the box as inactive; any other value reads as active.
    return ValueToText(inativo) == QLatin1String("S");
}

// Returns whether the posting may go into the cash box. DiaEncerrado and DataLancamento are output
// parameters and are reset first, so the early false return for a null box still leaves them at
// today and false.
bool TdmIntegracaoFinanceiraServer::VerificaCaixaAberto(int Empresa, int Revenda, const QString& BancoDados,
                                                        QChar TipoIntegracao, bool& DiaEncerrado,
                                                        rtl::TDateTime& DataLancamento) {
    DataLancamento = DataAtual;
    DiaEncerrado = false;
    const QVariant caixa = CaixaDoLancamento(cdsCondicoesNota, cdsTitulosLancados, TipoIntegracao);
    if (IsNullValue(caixa)) return false;
    // A posting uses the invoice's entry/exit date, while a cancellation keeps today's date, so a
    // reverse is checked against the day it is written.
    if (!Cancelamento(TipoIntegracao))
        DataLancamento = cdsInformacaoNota->FieldByName(QStringLiteral("DTA_ENTRADA_SAIDA"))->AsDateTime();
    return VerificaDiaCaixa(Empresa, Revenda, InteiroOuMenosUm(caixa), BancoDados, DataLancamento, DiaEncerrado);
}

// The result is true when the box has a balance row for Data and that day is not closed. It is
// also true when the day is closed, the box is not operational ("N") and the user holds permission
// 270; only that case sets DiaEncerrado. Without a balance row the result is false.
bool TdmIntegracaoFinanceiraServer::VerificaDiaCaixa(int Empresa, int Revenda, int Caixa, const QString& BancoDados,
                                                     rtl::TDateTime Data, bool& DiaEncerrado) {
    DiaEncerrado = false;
    // Without an application session the permission is checked for user 0.
    const int usuario = Aplicacao ? Aplicacao->Usuario() : 0;
    AbreConsulta(sdsAuxiliar,
                 QStringLiteral("select SC.DIA_ENCERRADO, CX.OPERACIONAL from FIN_SALDO_CAIXA SC, FIN_CAIXA CX"
                                " where CX.EMPRESA = SC.EMPRESA and CX.REVENDA = SC.REVENDA and CX.CAIXA = SC.CAIXA"
                                " and SC.EMPRESA = ") +
                     SqlInteiro(Empresa) + QStringLiteral(" and SC.REVENDA = ") + SqlInteiro(Revenda) +
                     QStringLiteral(" and SC.CAIXA = ") + SqlInteiro(Caixa) + QStringLiteral(" and SC.DTA_SALDO = ") +
                     SqlData(BancoDados, Data));
    const bool temLinha = !sdsAuxiliar->IsEmpty();
    const QString encerrado =
        temLinha ? sdsAuxiliar->FieldByName(QStringLiteral("DIA_ENCERRADO"))->AsString() : QString();
    const QString operacional =
        temLinha ? sdsAuxiliar->FieldByName(QStringLiteral("OPERACIONAL"))->AsString() : QString();
    // The values are copied out and the query is closed before any return, so sdsAuxiliar is free
    // again for the next caller.
    sdsAuxiliar->Close();
    if (!temLinha) return false;
    if (encerrado != QLatin1String("S")) return true;
    if (operacional == QLatin1String("N") && PermissaoFuncao(usuario, 270)) {
        DiaEncerrado = true;
        return true;
    }
    return false;
}

// Adds Valor to the balance of every day strictly after Data; the posting day itself is not
// changed. For example, a 100 posting on day 5 raises the stored balances of days 6 onward by 100.
bool TdmIntegracaoFinanceiraServer::AtualizaSaldoCaixa(int Empresa, int Revenda, int Caixa, rtl::TDateTime Data,
                                                       double Valor) {
    // The SQL date dialect comes from the session, with "INTERBASE" used when there is none.
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
    try {
        sdsIntegraFinanceiro->Close();
        sdsIntegraFinanceiro->SetCommandText(
            QStringLiteral("update FIN_SALDO_CAIXA set VAL_SALDO = VAL_SALDO + ") + SqlValor(Valor) +
            QStringLiteral(" where EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and   REVENDA = ") +
            SqlInteiro(Revenda) + QStringLiteral(" and   CAIXA   = ") + SqlInteiro(Caixa) +
            QStringLiteral(" and   DTA_SALDO > ") + SqlData(banco, Data));
        sdsIntegraFinanceiro->ExecSQL(true);
        return true;
    } catch (const std::exception& e) {
        // The failure is handed to RepassaConflito; false is returned only when that call comes
        // back normally.
        RepassaConflito(e);
        return false;
    }
}

// A missing or null parameter gives 1. The caller only looks for 2, which switches the accounting
// posting to type "A".
int TdmIntegracaoFinanceiraServer::BuscaTipoDevolucaoAutomatica(int Empresa, int Revenda) {
    const QVariant tipo =
        BuscaValor(QStringLiteral("select TIPO_DEVOLUCAO_AUTOMATICA from FIN_PARAMETRO where EMPRESA = ") +
                   SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda));
    return IsNullValue(tipo) ? 1 : int(ValueToInt64(tipo));
}

// --- the writer ---------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloCaixa(int Empresa, int Revenda, int FatOperacao,
                                                     const QString& BancoDados, QChar TipoIntegracao, QChar,
                                                     TDBXCallback* cbPfMensagem, int, bool IntegraContabil,
                                                     const QString& TestaCaixaAberto) {
    // Both helpers read the current record, so every field below comes from the invoice row and
    // the condition row the cursors stand on.
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    const bool cancelamento = Cancelamento(TipoIntegracao);
    const QVariant caixa = CaixaDoLancamento(cdsCondicoesNota, cdsTitulosLancados, TipoIntegracao);
    // The null box becomes an empty text here, used only inside the error messages.
    const QString caixaTexto = IsNullValue(caixa) ? QString() : ValueToText(caixa);

    // 1. An inactive cash box is told, and keeps the later steps from running.
    if (VerificaCaixaInativo(Empresa, Revenda, TipoIntegracao)) {
        Erro = true;
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("[Erro 2638] Caixa [%1] está desativado.").arg(caixaTexto));
    }

    // 2. The cash box must be open on the posting date.
    bool diaEncerrado = false;
    // These defaults are what steps 5 and 8 see when the open-box check does not run.
    rtl::TDateTime dataLancamento = DataAtual;
    if (TestaCaixaAberto != QLatin1String("N") &&
        !VerificaCaixaAberto(Empresa, Revenda, BancoDados, TipoIntegracao, diaEncerrado, dataLancamento)) {
        Erro = true;
        EnviaMensagem(
            cbPfMensagem, QStringLiteral("mtError"),
            QStringLiteral("[Erro 2069] Operação que envolve Caixa. Caixa [%1] tem que estar aberto.").arg(caixaTexto));
        return;
    }
    // With the check switched off ("N"), the title is dated today and a closed day is never
    // assumed, so step 8 cannot move balances.
    if (TestaCaixaAberto == QLatin1String("N")) {
        dataLancamento = DataAtual;
        diaEncerrado = false;
    }

    // 3. The title number, inside the call's transaction.
    const int titulo = BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                              QStringLiteral("FIN_TITULO"), QStringLiteral("LANCA_CAIXA"), 1);

    // 4. The title's value, direction and share of the retention base.
    const double valor = cancelamento ? cdsTitulosLancados->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat()
                                      : condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    // A cancellation takes the opposite direction of the title being reversed: anything but "R"
    // becomes "R" and "R" becomes "P". A posting is "P" only for invoice type "E" and "R" for
    // every other type.
    QString pagarReceber;
    if (cancelamento)
        pagarReceber =
            cdsTitulosLancados->FieldByName(QStringLiteral("PAGAR_RECEBER"))->AsString() != QLatin1String("R")
                ? QStringLiteral("R")
                : QStringLiteral("P");
    else
        pagarReceber = nota("TIPO")->AsString() != QLatin1String("E") ? QStringLiteral("R") : QStringLiteral("P");
    // Both members are reset on every call, so a title with no retention never inherits the
    // previous title's base.
    Base_PCC_NF = 0;
    Base_PCC_Titulo = 0;
    // When any of the three retention flags is "S", the invoice base is the PIS substitution base
    // if it is positive, otherwise the COFINS one, otherwise 0.
    if (incide_pis_st == QLatin1String("S") || incide_cofins_st == QLatin1String("S") ||
        incide_csll == QLatin1String("S")) {
        if (nota("VAL_BASE_PIS_SUBTRIBUTA")->AsFloat() > 0)
            Base_PCC_NF = nota("VAL_BASE_PIS_SUBTRIBUTA")->AsFloat();
        else if (nota("VAL_BASE_COFINS_SUBTRIBUTA")->AsFloat() > 0)
            Base_PCC_NF = nota("VAL_BASE_COFINS_SUBTRIBUTA")->AsFloat();
    }
    // The title gets the invoice base in proportion to its value. For example, a title of 300 on
    // an invoice of 1000 with a base of 800 gives ArredondaCentavos(240).
    const double totalNota = nota("TOT_NOTA_FISCAL")->AsFloat();
    // An invoice without a total has no proportion to give: the title carries no base.
    if (Base_PCC_NF > 0 && totalNota != 0) Base_PCC_Titulo = ArredondaCentavos(valor / totalNota * Base_PCC_NF);

    // 5. The title.
    const rtl::TDateTime data =
        TestaCaixaAberto != QLatin1String("N") && !cancelamento ? nota("DTA_ENTRADA_SAIDA")->AsDateTime() : DataAtual;
    // ValidaOrigem checks the condition's origin against this company and store; the result goes
    // into the row as it is and is compared with SqlNulo below.
    const QString origem = ValidaOrigem(Empresa, Revenda, condicao("ORIGEM")->AsString());
    // FindField is used because the column may be absent; in that case CONDICAO is written as
    // null.
    TField* campoCondicao = cdsCondicoesNota->FindField(QStringLiteral("CONDICAO"));
    // One date text serves as the emission, due and accounting dates. It is the invoice's
    // entry/exit date only when the box check is on and this is not a cancellation; otherwise it
    // is today.
    const QString dataSql = SqlData(BancoDados, data);
    // Each call on linha adds one column name with its already-formatted SQL value.
    TLinha linha;
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", SqlInteiro(titulo))(
        "DUPLICATA", SqlTexto(QStringLiteral("00")))("TIPO", SqlTexto(QStringLiteral("CX")))(
        "TIPO_COBRANCA", SqlTexto(QStringLiteral("C")))("AUTORIZACAO", SqlTexto(QStringLiteral("S")))(
        "STATUS", SqlTexto(QStringLiteral("PT")))("CLIENTE", SqlInteiro(nota("CLIENTE")->AsInteger()))(
        "OPERACAO", SqlInteiro(nota("OPERACAO")->AsInteger()))("DEPARTAMENTO",
                                                               SqlInteiro(nota("DEPARTAMENTO")->AsInteger()))(
        "USUARIO", SqlInteiro(nota("USUARIO")->AsInteger()))("CAIXA", SqlInteiroOuNulo(caixa))("DTA_EMISSAO", dataSql)(
        "DTA_VENCIMENTO", dataSql)("DTA_CONTABIL", dataSql)("PAGAR_RECEBER", SqlTexto(pagarReceber))(
        "HISTORICO", SqlTexto(HistoricoNotas(TipoIntegracao)))("VAL_TITULO", SqlValor(valor))("ORIGEM", origem)(
        "BASE_PCC", SqlValor(Base_PCC_Titulo))("DTA_ULTIMA_ALTERACAO", SqlData(BancoDados, DataAtual))(
        "CONDICAO", campoCondicao ? SqlInteiroOuNulo(campoCondicao->Value()) : SqlNulo());
    // The cross reference names the box as its key and passes -1 for the origin when ValidaOrigem
    // yielded the SQL null.
    const TRefCruzada ref{QStringLiteral("CX"),
                          QStringLiteral("LC"),
                          QStringLiteral("C"),
                          InteiroOuMenosUm(caixa),
                          -1,
                          origem == SqlNulo() ? -1 : InteiroOuMenosUm(origem)};
    // A missing cross reference or a refused insert leaves nothing more to do.
    if (!GravaLinha(QStringLiteral("FIN_TITULO"), linha, IntegraContabil, ref, Empresa, Revenda, cbPfMensagem)) return;

    // 6. The gate release of a sale (a failing insert leaves the routine).
    if (!Erro && nota("TIPO")->AsString() == QLatin1String("S"))
        GravaPortaria(Empresa, Revenda, titulo, FatOperacao, nota("CLIENTE")->AsInteger(),
                      nota("DEPARTAMENTO")->AsInteger(), QStringLiteral("00"), SqlNulo(), QStringLiteral("CX"),
                      QStringLiteral("N"), valor, 0);

    // 7. The accounting posting.
    if (IntegraContabil && !Erro) {
        // Type 2 of automatic return posts with "A"; every other type, including the default 1,
        // posts with "L".
        const QString tipoLancamento =
            BuscaTipoDevolucaoAutomatica(Empresa, Revenda) == 2 ? QStringLiteral("A") : QStringLiteral("L");
        // The posting runs on the connection of sdsInformacaoNota, and any failure is recorded
        // only through Erro.
        if (!LancaContabilidade(tipoLancamento, sdsInformacaoNota->SQLConnection(), Empresa, Revenda,
                                nota("OPERACAO")->AsInteger(), nota("OPERACAO")->AsInteger(),
                                nota("USUARIO")->AsInteger(), cbPfMensagem, SqlNulo(), QStringLiteral("0"), 0,
                                QString(), 0, QString()))
            Erro = true;
    }

    // 8. A posting into a closed day moves the balances of the days after it.
    if (diaEncerrado && !Erro &&
        !AtualizaSaldoCaixa(Empresa, Revenda, InteiroOuMenosUm(caixa), dataLancamento,
                            pagarReceber == QLatin1String("P") ? -valor : valor))
        Erro = true;
}

// The return object and its loaders: the dispatch by payment type, the lookup of the original sale, the
// trade-in advances, the card titles, the cheque condition, the cost-formula titles, and the construction of a
// difference title.
#include "data/finance/nota_fiscal_devolucao.h"

#include <cmath>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/literais_sql.h"
#include "data/finance/nota_fiscal_devolucao_sql.h"
#include "platform/data/values.h"
#include "session/aplicacao.h"

using namespace dal;
using namespace fin;

namespace {

// The history texts written on returned origin titles and on the difference titles created here;
// they are UTF-8 literals read with fromUtf8 where used.
const char* const kHistoricoDevolucao = "Devolução efetuada no processo de devolução automática.";
const char* const kHistoricoDiferenca = "Título gerado no processo de devolução automática.";

// A condition's cash box or bank as an SQL value: the number, or "null" when it is null or 0.
QString NumeroOuNuloSemZero(TField* campo) {
    // The test runs on the finished literal, so a field holding 0 or " 0 " also becomes null; a
    // non-integer value is already null after SqlInteiroOuNulo.
    const QString numero = SqlInteiroOuNulo(campo->Value());
    return numero == QLatin1String("0") ? SqlNulo() : numero;
}

} // namespace

// Every loader dereferences modulo for its datasets and queries, so it must stay alive while this
// object is used.
TNotaFiscalDevolucao::TNotaFiscalDevolucao(TdmIntegracaoFinanceiraServer* modulo, TAplicacao* aplicacao, int Empresa,
                                           int Revenda, const QString& BancoDados)
    : FdmIntegracaoFinanceiraServer(modulo), FAplicacao(aplicacao), FEmpresa(Empresa), FRevenda(Revenda),
      FBancoDados(BancoDados) {}

// Picks the loader by the sale's payment type: ADT trade-in advances, F and N term titles, P a
// cheque difference, T card titles, FC cost-formula titles; any other type loads nothing. The P
// path ignores the original operation and uses only the current condition.
void TNotaFiscalDevolucao::CarregaTitulosOrigem(const QString& TipoPagto, int FatOperacaoOriginal,
                                                TDBXCallback* cbPfMensagem) {
    if (TipoPagto == QLatin1String("ADT"))
        CarregaAdiantamentosTroco(FatOperacaoOriginal);
    else if (TipoPagto == QLatin1String("F") || TipoPagto == QLatin1String("N"))
        CarregaTitulosFatura(FatOperacaoOriginal, cbPfMensagem);
    else if (TipoPagto == QLatin1String("P"))
        GeraDiferencaCondicao(cbPfMensagem);
    else if (TipoPagto == QLatin1String("T"))
        CarregaTitulosCartao(FatOperacaoOriginal, cbPfMensagem);
    else if (TipoPagto == QLatin1String("FC"))
        CarregaTitulosFormulaCusteio(FatOperacaoOriginal, cbPfMensagem);
}

bool TNotaFiscalDevolucao::VendaOriginalExiste(int FatOperacaoOriginal) {
    // The sale counts as existing only when the header query returns a non-null OPERACAO.
    return !IsNullValue(FdmIntegracaoFinanceiraServer->BuscaValor(
        QStringLiteral("select FMC.OPERACAO from FAT_MOVIMENTO_CAPA FMC where ") +
        devolucao::CabecalhoVenda(FEmpresa, FRevenda, FatOperacaoOriginal)));
}

// --- trade-in advances ------------------------------------------------------------------------------------

void TNotaFiscalDevolucao::CarregaAdiantamentosTroco(int FatOperacaoOriginal) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    TSQLDataSet* sds = m.sdsAuxiliarA;
    devolucao::TConsulta consulta(sds);
    // Selects the sale's AD titles that have no CR title with the same key, whose condition amount
    // is negative and equals the title value with its sign flipped, on conditions of payment type
    // A.
    m.AbreConsulta(
        sds,
        QStringLiteral("select distinct ") + devolucao::ColunasTitulo() +
            QStringLiteral(", FOC.CONDICAO, FCP.DES_CONDICAO DESCRICAO_CONDICAO, FCP.DEVOLUCAO_AUTOMATICA, ") +
            devolucao::ValorDevolver(false) + devolucao::DaVenda(FEmpresa, FRevenda, FatOperacaoOriginal, true) +
            QStringLiteral(" and FT.TIPO = 'AD' and FT.PROPOSTA is null"
                           " and not exists (select 1 from FIN_TITULO FT_CR where FT_CR.EMPRESA = FT.EMPRESA"
                           " and FT_CR.REVENDA = FT.REVENDA and FT_CR.TITULO = FT.TITULO"
                           " and FT_CR.DUPLICATA = FT.DUPLICATA and FT_CR.CLIENTE = FT.CLIENTE"
                           " and FT_CR.TIPO = 'CR')"
                           " and FOC.VAL_OPERACAO_CONDICAO < 0 and FOC.VAL_OPERACAO_CONDICAO = (FT.VAL_TITULO * -1)"
                           " and (FCP.TIPO_PAGTO = 'A') order by FT.TIPO"));
    // Read once from the current condition, so every advance loaded in one call gets the same
    // flag.
    const bool integra =
        m.cdsCondicoesNota->FieldByName(QStringLiteral("INT_CONTABIL_DEV"))->AsString() == QLatin1String("T");
    TTituloOrigem t;
    for (sds->First(); !sds->Eof(); sds->Next()) {
        devolucao::LeChave(sds, t);
        t.FCondicao = sds->FieldByName(QStringLiteral("CONDICAO"))->AsInteger();
        t.FDescricaoCondicao = sds->FieldByName(QStringLiteral("DESCRICAO_CONDICAO"))->AsString();
        t.FDepartamento = sds->FieldByName(QStringLiteral("DEPARTAMENTO"))->AsInteger();
        devolucao::LeDados(sds, t);
        t.FDevolucaoAutomatica =
            sds->FieldByName(QStringLiteral("DEVOLUCAO_AUTOMATICA"))->AsString() == QLatin1String("S");
        // An advance gets nothing to return here; its amount goes into FValorPagamento. It is also
        // added to the module's ValorAdTroco, which this function does not reset.
        t.FValorDevolucao = 0;
        t.FValorPagamento = sds->FieldByName(QStringLiteral("VALOR_DEVOLVER"))->AsFloat();
        t.FHistoricoDevolucao.clear();
        t.FIntegraPeloTitulo = integra;
        m.ValorAdTroco += t.FValorPagamento;
        FAdiantamentosTrocoNaTroca.Add(t);
    }
}

// --- card titles ------------------------------------------------------------------------------------------

void TNotaFiscalDevolucao::CarregaTitulosCartao(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    // No finished sale: nothing to return, and nothing to make up for.
    if (!VendaOriginalExiste(FatOperacaoOriginal)) return;
    TSQLDataSet* sds = m.sdsAuxiliarA;
    devolucao::TConsulta consulta(sds);
    // Card titles of payment type T on the sale's own condition that did not come from a cost
    // formula. They are ordered by kind and duplicate, so the condition amount is spread over them
    // in that order.
    m.AbreConsulta(sds, QStringLiteral("select distinct ") + devolucao::ColunasTitulo() + QStringLiteral(", ") +
                            devolucao::ValorDevolver(true) +
                            devolucao::DaVenda(FEmpresa, FRevenda, FatOperacaoOriginal, true) +
                            QStringLiteral(" and FT.ORIGEM_FORMULA_CUSTEIO is null and FOC.CONDICAO = FT.CONDICAO"
                                           " and (FCP.TIPO_PAGTO = 'T') order by FT.TIPO, FT.DUPLICATA"));
    // The condition code and description come from the current return condition, not from the
    // title row, so every card title carries the same ones.
    TField* condicao = m.cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"));
    TField* descricao = m.cdsCondicoesNota->FieldByName(QStringLiteral("DES_CONDICAO"));
    // resto starts at the return condition's amount and is used up title by title.
    double resto = m.cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
    bool quitado = false;
    TTituloOrigem t;
    for (sds->First(); !sds->Eof(); sds->Next()) {
        devolucao::LeChave(sds, t);
        devolucao::LeDados(sds, t);
        t.FOperacao = sds->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
        t.FCondicao = condicao->AsInteger();
        t.FDescricaoCondicao = descricao->AsString();
        t.FDevolucaoAutomatica = true;
        const double v = sds->FieldByName(QStringLiteral("VALOR_DEVOLVER"))->AsFloat();
        // Example with resto 300 and titles of 200, 150 and 50. The 200 is returned in full,
        // leaving 100. The 150 exceeds the remainder, so only 100 is returned and settlement is
        // reached. The 50 is then skipped with FDevolver false, as is any title at or below the
        // tolerance.
        if (quitado || v <= devolucao::kTolerancia) {
            t.FDevolver = false;
        } else if (resto < v - devolucao::kTolerancia) {
            t.FDevolver = true;
            t.FValorDevolucao = resto;
            // A partial return keeps the title's current status.
            t.FStatusDevolucao = t.FStatus;
            t.FHistoricoDevolucao = QString::fromUtf8(kHistoricoDevolucao);
            quitado = true;
        } else {
            t.FDevolver = true;
            t.FValorDevolucao = v;
            t.FHistoricoDevolucao = QString::fromUtf8(kHistoricoDevolucao);
            // A full return sets DE on an EM title and PT on any other status.
            t.FStatusDevolucao = t.FStatus == QLatin1String("EM") ? QStringLiteral("DE") : QStringLiteral("PT");
            resto -= v;
            // The absolute value lets a remainder slightly below zero from floating-point
            // subtraction still count as settled.
            quitado = std::fabs(resto) <= devolucao::kTolerancia;
        }
        FTitulosCartao.Add(t);
    }
    // What the card titles could not absorb becomes one difference title; a remainder at or below
    // the tolerance, negative included, makes none.
    if (!quitado && resto > devolucao::kTolerancia)
        FTitulosDiferenca.Add(NovoTituloDiferenca(TCarga::Cartao, resto, cbPfMensagem));
}

// --- cheques ----------------------------------------------------------------------------------------------

void TNotaFiscalDevolucao::GeraDiferencaCondicao(TDBXCallback* cbPfMensagem) {
    // The whole condition amount becomes a single difference title, with no lookup of the sale's
    // titles.
    const double valor =
        FdmIntegracaoFinanceiraServer->cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))
            ->AsFloat();
    FTitulosDiferenca.Add(NovoTituloDiferenca(TCarga::Cheque, valor, cbPfMensagem));
}

// --- cost-formula titles ----------------------------------------------------------------------------------

void TNotaFiscalDevolucao::CarregaTitulosFormulaCusteio(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    if (!VendaOriginalExiste(FatOperacaoOriginal)) return;
    TSQLDataSet* sds = m.sdsAuxiliarA;
    devolucao::TConsulta consulta(sds);
    // Reads FIN_TITULO directly by the sale's operation: every title generated by a cost formula
    // whose status is not CA. The coalesce makes a null status count as not cancelled.
    m.AbreConsulta(sds, QStringLiteral("select ") + devolucao::ColunasTitulo() + QStringLiteral(", ") +
                            devolucao::ValorDevolver(true) +
                            QStringLiteral(", FT.VAL_TITULO, FT.EXCLUI_TITULO_NA_DEVOLUCAO from FIN_TITULO FT"
                                           " where FT.EMPRESA = ") +
                            SqlInteiro(FEmpresa) + QStringLiteral(" and FT.REVENDA = ") + SqlInteiro(FRevenda) +
                            QStringLiteral(" and FT.FATOPERACAO = ") + SqlInteiro(FatOperacaoOriginal) +
                            QStringLiteral(" and coalesce(FT.STATUS, ' ') <> 'CA'"
                                           " and FT.ORIGEM_FORMULA_CUSTEIO is not null"));
    TTituloOrigem t;
    for (sds->First(); !sds->Eof(); sds->Next()) {
        // Only a title whose formula line was marked to go back with the vehicle.
        if (sds->FieldByName(QStringLiteral("EXCLUI_TITULO_NA_DEVOLUCAO"))->AsString() != QLatin1String("S")) continue;
        devolucao::LeChave(sds, t);
        devolucao::LeDados(sds, t);
        t.FOperacao = sds->FieldByName(QStringLiteral("OPERACAO"))->AsInteger();
        t.FDevolucaoAutomatica = true;
        t.FValorDevolucao = sds->FieldByName(QStringLiteral("VALOR_DEVOLVER"))->AsFloat();
        // Same status rule as a full card return: DE for an EM title, PT otherwise.
        t.FStatusDevolucao = t.FStatus == QLatin1String("EM") ? QStringLiteral("DE") : QStringLiteral("PT");
        // A title with nothing left to return is still listed, with FDevolver false and an empty
        // history.
        t.FDevolver = t.FValorDevolucao > devolucao::kTolerancia;
        t.FHistoricoDevolucao =
            t.FDevolver ? QStringLiteral("Devolução efetuada devido ao fato de ter sido gerado pela fórmula de "
                                         "custeio e a linha da fórmula que gerou o mesmo, estava com a opção "
                                         "<Devolver título na devolução do veículo> marcada.")
                        : QString();
        FTitulosFormulaCusteio.Add(t);
        // What was paid or returned already goes back to the formula title's customer as a new title.
        const double parte = sds->FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat() - t.FValorDevolucao;
        if (parte > devolucao::kTolerancia)
            FTitulosDiferenca.Add(NovoTituloDiferenca(TCarga::FormulaCusteio, parte, cbPfMensagem, &t));
    }
}

// --- difference titles ------------------------------------------------------------------------------------

QString TNotaFiscalDevolucao::ProximaDuplicataLivre(const QString& Tipo) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    auto nota = [&m](const char* nome) { return m.cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    // Asks the module for a free duplicate of this kind for the note's number and customer,
    // passing 1 as the last argument, and hands the result with 2 to ZerosEsquerda.
    return ZerosEsquerda(m.DuplicataLivre(FEmpresa, FRevenda, Tipo, SqlInteiro(nota("NUMERO_NOTA_FISCAL")->AsInteger()),
                                          nota("CLIENTE")->AsInteger(), 1),
                         2);
}

// Builds a difference title but does not store it; the loaders add it to FTitulosDiferenca. It
// reads the note from cdsInformacaoNota and the current condition from cdsCondicoesNota, so both
// must be on the right rows. Formula is dereferenced only for the cost-formula load and must then
// be non-null.
TTituloDiferenca TNotaFiscalDevolucao::NovoTituloDiferenca(TCarga Carga, double Valor, TDBXCallback* cbPfMensagem,
                                                           const TTituloOrigem* Formula) {
    auto& m = *FdmIntegracaoFinanceiraServer;
    auto nota = [&m](const char* nome) { return m.cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [&m](const char* nome) { return m.cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    const bool formula = Carga == TCarga::FormulaCusteio;
    // Only the term and trade-in loads may take their origin from the financial parameters, and
    // only they can get the accounting cross reference below.
    const bool comOrigemParametro = Carga == TCarga::Fatura || Carga == TCarga::Troco;
    TTituloDiferenca d;
    d.FEmpresa = FEmpresa;
    d.FRevenda = FRevenda;
    d.FFatOperacao = nota("FATOPERACAO")->AsInteger();

    // The kind: a receivable for a sale returned; for an entry return the dealer's choice, a payable by default.
    QString origemParametro;
    // Trade-in loads and entry notes (TIPO E) read the dealer's parameter, where 1 gives CP and 2
    // gives AD. Any other setting leaves the kind empty, and it then falls back to CP.
    if (Carga == TCarga::Troco || nota("TIPO")->AsString() == QLatin1String("E")) {
        m.AbreConsulta(m.sdsAuxiliar,
                       QStringLiteral(" select case          when FP.TIPO_DEVOLUCAO_AUTOMATICA = 1 then 'CP'"
                                      "          when FP.TIPO_DEVOLUCAO_AUTOMATICA = 2 then 'AD'        end"
                                      " TIPO_TITULO_GERAR, FP.ORIGEM_CP, FP.ORIGEM_AD from FIN_PARAMETRO FP"
                                      " where FP.EMPRESA = ") +
                           SqlInteiro(FEmpresa) + QStringLiteral(" and FP.REVENDA = ") + SqlInteiro(FRevenda));
        // Without a parameter row the kind falls to CP and no parameter origin is read.
        const bool linha = !m.sdsAuxiliar->IsEmpty();
        d.FTipo =
            linha ? m.sdsAuxiliar->FieldByName(QStringLiteral("TIPO_TITULO_GERAR"))->AsString().trimmed() : QString();
        if (d.FTipo.isEmpty()) d.FTipo = QStringLiteral("CP");
        // The origin is read from ORIGEM_CP for CP and from ORIGEM_AD otherwise, as a literal or
        // null.
        if (linha && comOrigemParametro)
            origemParametro =
                SqlInteiroOuNulo(m.sdsAuxiliar
                                     ->FieldByName(d.FTipo == QLatin1String("CP") ? QStringLiteral("ORIGEM_CP")
                                                                                  : QStringLiteral("ORIGEM_AD"))
                                     ->Value());
        m.sdsAuxiliar->Close();
    } else {
        // Any other note is a sale return and gets a receivable.
        d.FTipo = QStringLiteral("CR");
    }

    // Number and installment by kind.
    const int numeroNota = nota("NUMERO_NOTA_FISCAL")->AsInteger();
    if (d.FTipo == QLatin1String("AD")) {
        d.FPagarReceber = QStringLiteral("P");
        // An advance takes the next title number among this customer's AD titles, with duplicate
        // 00. With no such titles, max over no rows is null, so the number is 1.
        const QVariant proximo = m.BuscaValor(
            QStringLiteral(" select max(coalesce(TITULO,0))+1 PROXIMO_AD   from FIN_TITULO  where EMPRESA = ") +
            SqlInteiro(FEmpresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(FRevenda) +
            QStringLiteral(" and TIPO = 'AD' and CLIENTE = ") + SqlInteiro(nota("CLIENTE")->AsInteger()));
        d.FTitulo = IsNullValue(proximo) ? 1 : int(ValueToInt64(proximo));
        d.FDuplicata = QStringLiteral("00");
    } else {
        // Only CP or CR reach here: both keep the note's number as title and take the next free
        // duplicate of their kind.
        d.FPagarReceber = d.FTipo == QLatin1String("CP") ? QStringLiteral("P") : QStringLiteral("R");
        d.FTitulo = numeroNota;
        d.FDuplicata = ProximaDuplicataLivre(d.FTipo);
    }

    d.FValorTitulo = Valor;
    // A cash box or bank counts only when the field is a nonzero whole number.
    const bool comCaixa = NumeroOuNuloSemZero(condicao("CAIXA")) != SqlNulo();
    const bool comBanco = NumeroOuNuloSemZero(condicao("BANCO")) != SqlNulo();
    // Checked in this order: S for a formula title; the note's type for a cheque when it is set;
    // then C for CP/CR with a cash box (S without); and S for AD with a bank (C without).
    if (formula)
        d.FTipoCobranca = QStringLiteral("S");
    else if (Carga == TCarga::Cheque && !nota("TIPO_COBRANCA")->AsString().isEmpty())
        d.FTipoCobranca = nota("TIPO_COBRANCA")->AsString();
    else if (d.FTipo == QLatin1String("CP") || d.FTipo == QLatin1String("CR"))
        d.FTipoCobranca = comCaixa ? QStringLiteral("C") : QStringLiteral("S");
    else if (d.FTipo == QLatin1String("AD"))
        d.FTipoCobranca = comBanco ? QStringLiteral("S") : QStringLiteral("C");

    // A formula difference goes to the formula title's customer; every other one goes to the
    // note's customer.
    d.FCliente = formula ? Formula->FCliente : nota("CLIENTE")->AsInteger();
    const rtl::TDateTime entrada = nota("DTA_ENTRADA_SAIDA")->AsDateTime();
    const rtl::TDateTime agora = rtl::Now();
    switch (Carga) {
    case TCarga::Cartao:
        d.FDataVencimento = entrada;
        break;
    case TCarga::Cheque:
        d.FDataVencimento = condicao("DTA_VENCIMENTO_CHEQUE")->AsDateTime();
        break;
    case TCarga::Fatura:
    case TCarga::Troco:
        // cdsCondicaoDias must be on the condition's row for the day count to match.
        d.FDataVencimento = nota("DTA_DOCUMENTO")->AsDateTime() +
                            m.cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
        break;
    case TCarga::FormulaCusteio:
        d.FDataVencimento = agora;
        break;
    }
    if (formula)
        d.FHistorico = QStringLiteral("Título gerado porque na nota fiscal de venda tiveram títulos de bônus e a linha "
                                      "da fórmula que gerou o título estava com a opção <Devolver título na devolução "
                                      "do veículo> marcada.");
    else
        d.FHistorico = QString::fromUtf8(kHistoricoDiferenca);
    d.FBanco = formula ? SqlNulo() : NumeroOuNuloSemZero(condicao("BANCO"));
    d.FCaixa = formula ? SqlNulo() : NumeroOuNuloSemZero(condicao("CAIXA"));
    const QString previsao = nota("PREVISAO")->AsString();
    // A formula title, or a note with an empty forecast, is written as N.
    d.FPrevisao = formula || previsao.isEmpty() ? QStringLiteral("N") : previsao;
    // The origin is taken in this order: the formula title's own origin, then the parameter origin
    // for term and trade-in loads, then the condition's origin.
    if (formula)
        d.FOrigem = SqlInteiroOuNulo(Formula->FOrigem);
    else if (comOrigemParametro && !origemParametro.isEmpty() && origemParametro != SqlNulo())
        d.FOrigem = origemParametro;
    else
        d.FOrigem = SqlInteiroOuNulo(condicao("ORIGEM")->Value());
    // The module computes the PCC base for the amount; formula titles get 0.
    d.FBasePCC = formula ? 0 : m.BasePccTitulo(Valor, false);
    d.FDataUltimaAtualizacao = formula ? agora : entrada;
    d.FCondicao = formula ? SqlNulo() : SqlInteiroOuNulo(condicao("CONDICAO")->Value());
    d.FAutorizacao = QStringLiteral("S");
    d.FStatus = QStringLiteral("EM");
    d.FOperacao = nota("OPERACAO")->AsInteger();
    d.FDepartamento = nota("DEPARTAMENTO")->AsInteger();
    d.FUsuario = nota("USUARIO")->AsInteger();
    d.FDataEmissao = entrada;
    d.FDataContabil = entrada;

    // The cross reference: always for a cost-formula title, for the term and trade-in titles when the
    // condition posts returns to accounting.
    d.FRefCruzada = SqlNulo();
    const bool contabil = condicao("INT_CONTABIL_DEV")->AsString() == QLatin1String("T");
    if (formula) {
        // Only the formula title's origin is passed: the cash box and bank go as -1, and kind CP
        // with collection S is fixed.
        d.FRefCruzada = QString::number(m.BuscaRefCruzadaTitulo(
            FEmpresa, FRevenda, -1, -1, InteiroOuMenosUm(Formula->FOrigem), QStringLiteral("CP"), QStringLiteral("LC"),
            QStringLiteral("S"), d.FRevendaRefCruzada, cbPfMensagem, true));
    } else if (comOrigemParametro && contabil) {
        d.FIntegraPeloTitulo = true;
        // The literals are turned back into numbers: the text null fails the integer parse and
        // becomes -1, so a condition without a bank passes -1 for it.
        d.FRefCruzada = QString::number(m.BuscaRefCruzadaTitulo(
            FEmpresa, FRevenda, InteiroOuMenosUm(d.FCaixa), InteiroOuMenosUm(d.FBanco), InteiroOuMenosUm(d.FOrigem),
            d.FTipo, QStringLiteral("LC"), d.FTipoCobranca, d.FRevendaRefCruzada, cbPfMensagem, true));
    }
    return d;
}

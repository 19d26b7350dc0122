// The title generation of a new invoice: the walk over the operation's payment conditions, the road of each
// payment type, and the lookups of its roads (installment days, the advance to pay, the titles of the vehicle
// proposal and their carry-over, the customer's credit title).
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "data/finance/nota_fiscal_devolucao.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

// The open balance of the title the expressions name: its value, less its payments, plus its devolutions.
QString SaldoTitulo(const QString& empresa, const QString& revenda, const QString& titulo, const QString& duplicata,
                    const QString& cliente, const QString& tipo) {
    // Ties each payment or devolution row X to the title FT on all six key columns.
    const QString chave = QStringLiteral(" where X.EMPRESA = FT.EMPRESA and X.REVENDA = FT.REVENDA"
                                         " and X.TITULO = FT.TITULO and X.DUPLICATA = FT.DUPLICATA"
                                         " and X.CLIENTE = FT.CLIENTE and X.TIPO = FT.TIPO");
    // A scalar subquery the caller completes with a comparison such as " >= PA.VAL_PAGAMENTO".
    // Every argument is spliced as is, so it must already be an SQL expression or quoted literal,
    // as in "'AD'". For example, a 1000 title with 300 paid and 50 returned gives 750; coalesce
    // turns "no rows" into 0 instead of null.
    return QStringLiteral("(select FT.VAL_TITULO - coalesce((select sum(X.VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO X") +
           chave + QStringLiteral("), 0) + coalesce((select sum(X.VAL_DEVOLUCAO) from FIN_DEVOLUCAO X") + chave +
           QStringLiteral("), 0) from FIN_TITULO FT where FT.EMPRESA = ") + empresa +
           QStringLiteral(" and FT.REVENDA = ") + revenda + QStringLiteral(" and FT.TITULO = ") + titulo +
           QStringLiteral(" and FT.DUPLICATA = ") + duplicata + QStringLiteral(" and FT.CLIENTE = ") + cliente +
           QStringLiteral(" and FT.TIPO = ") + tipo + QStringLiteral(")");
}

// The payments of the final negotiation of the contact's proposals (PR, PA), with their condition CP (and the
// further tables named).
QString PagamentosProposta(int empresa, int revenda, int contato, const QString& maisTabelas = QString()) {
    // maisTabelas goes before the fixed tables and must end in ", ", as "FIN_TITULO FT, " does.
    // Only the final negotiation's payments are joined. The text begins at " from", so the caller
    // gives the select list and may append more conditions.
    return QStringLiteral(" from ") + maisTabelas +
           QStringLiteral("VEI_PROPOSTA PR, VEI_PAGAMENTO PA, FAT_CONDICAO_PAGAMENTO CP"
                          " where PA.EMPRESA = PR.EMPRESA and PA.REVENDA = PR.REVENDA and PA.PROPOSTA = PR.PROPOSTA"
                          " and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL and CP.EMPRESA = PA.EMPRESA"
                          " and CP.CONDICAO = PA.CONDICAO and PR.EMPRESA = ") +
           SqlInteiro(empresa) + QStringLiteral(" and PR.REVENDA = ") + SqlInteiro(revenda) +
           QStringLiteral(" and PR.CONTATO = ") + SqlInteiro(contato);
}

// The customer of a workshop payment form FP of contact CO: the attendance's billing customer, else the contact's.
const char* const kClienteFormaOficina =
    "coalesce((select max(ATE.CLIENTE_FATURAMENTO) from OFI_ATENDIMENTO ATE where ATE.EMPRESA = FP.EMPRESA"
    " and ATE.REVENDA = FP.REVENDA and ATE.CONTATO = FP.CONTATO), CO.CLIENTE) CLIENTE";

} // namespace

// --- the walk -------------------------------------------------------------------------------------------------

TdmIntegracaoFinanceiraServer::TEstrada TdmIntegracaoFinanceiraServer::EstradaDaLetra(QChar Letra) {
    using M = TdmIntegracaoFinanceiraServer;
    // Maps the first letter of the condition's TIPO_PAGTO to the member function that makes its
    // titles; A and B share the advance road, C and D the cashier road.
    static const struct {
        char Letra;
        TEstrada Estrada;
    } kEstradas[] = {
        {'A', &M::EstradaAdiantamento},   {'B', &M::EstradaAdiantamento}, {'C', &M::EstradaCaixa},
        {'D', &M::EstradaCaixa},          {'F', &M::EstradaPrazo},        {'N', &M::EstradaParcelaUnica},
        {'P', &M::EstradaCheque},         {'T', &M::EstradaCartao},       {'H', &M::EstradaChequeProposta},
        {'R', &M::EstradaCartaoProposta}, {'V', &M::EstradaCredito},
    };
    for (const auto& e : kEstradas)
        if (Letra == QLatin1Char(e.Letra)) return e.Estrada;
    // An unknown or null letter gives null, and the condition then makes no title.
    return nullptr;
}

// Walks cdsCondicoesNota from its first row. Both client sets must have been loaded beforehand by
// CarregaInformacaoNota and CarregaCondicoesNota.
void TdmIntegracaoFinanceiraServer::GeraTitulosCondicao(int Empresa, int Revenda, int FatOperacao,
                                                        const QString& BancoDados, QChar TipoIntegracao,
                                                        TDBXCallback* cbPfMensagem, const QString& Tipo,
                                                        const QString& TestaCaixaAberto) {
    // Per-call state reset; an Erro set by any road or lookup ends the walk before the next
    // condition.
    Erro = false;
    Integrou = false;
    ParcelasProcessadas = 0;
    ValorDevolucao = 0;
    // The retention shares of every receivable of the call count against the invoice's retention.
    tot_csll = tot_pis = tot_cofins = 0;
    // Bundles the call's arguments with per-call flags such as ChequePropostaFeito, so each road
    // gets them through one reference.
    TChamadaTitulos c{Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, cbPfMensagem, Tipo, TestaCaixaAberto};
    const bool venda = cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("S");
    // Reads the current row on each call, so it follows the cursor as Next moves it.
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    cdsCondicoesNota->First();

    // A return invoice: the original sale's trade-in advances and cost-formula titles are loaded first; a failure
    // there leaves every condition unprocessed.
    TField* original = cdsInformacaoNota->FieldByName(QStringLiteral("FATOPERACAO_ORIGINAL"));
    // Return handling applies only to integration type D with a return helper present and a
    // transaction of subtype D.
    const bool devolucao =
        TipoIntegracao == QLatin1Char('D') && NotaFiscalDevolucao &&
        cdsInformacaoNota->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString() == QLatin1String("D");
    if (devolucao) {
        try {
            NotaFiscalDevolucao->CarregaTitulosOrigem(QStringLiteral("ADT"), original->AsInteger(), cbPfMensagem);
            NotaFiscalDevolucao->CarregaTitulosOrigem(QStringLiteral("FC"), original->AsInteger(), cbPfMensagem);
        } catch (const rtl::Exception& e) {
            // The conflict is passed on and Erro makes the loop condition false at once, so no
            // condition is processed.
            RepassaConflito(e);
            Erro = true;
        }
    }

    // Erro is tested before each row, so an error in one road stops the rest.
    for (; !cdsCondicoesNota->Eof() && !Erro; cdsCondicoesNota->Next()) {
        // Reset on every condition; only the return branch sets it.
        c.IntegraContabil = false;
        const QString tipoPagto = condicao("TIPO_PAGTO")->AsString();
        // An empty TIPO_PAGTO gives a null QChar, which matches no road.
        c.Letra = tipoPagto.isEmpty() ? QChar() : tipoPagto.at(0);
        if (devolucao) {
            // A return posts to accounting as the dealer's parameters say; a condition marked for automatic
            // devolution is placed on the original sale's titles instead of making titles of its own.
            c.IntegraContabil = condicao("INT_CONTABIL_DEV")->AsString() == QLatin1String("T");
            // Cashier conditions (C, D) never devolve automatically; they fall through to their
            // road. The original operation must be known.
            if (c.Letra != QLatin1Char('D') && c.Letra != QLatin1Char('C') &&
                condicao("DEVOLUCAO_AUTOMATICA")->AsString() == QLatin1String("S") && !original->IsNull()) {
                CarregaCondicaoDias(Empresa);
                NotaFiscalDevolucao->CarregaTitulosOrigem(tipoPagto, original->AsInteger(), cbPfMensagem);
                // continue still runs Next from the for header; such a condition adds nothing to
                // ValorTotalNota and runs no road.
                continue;
            }
        }
        // Only sales add to ValorTotalNota, before the road runs.
        if (venda) ValorTotalNota += cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
        // Reloaded for every condition, since the roads read the current condition's installment
        // days.
        CarregaCondicaoDias(Empresa);
        // Reset so one condition's fee never carries into the next; roads set their own.
        Taxa = 0;
        if (const TEstrada estrada = EstradaDaLetra(c.Letra)) (this->*estrada)(c);
    }
}

// --- the roads ------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::EstradaAdiantamento(TChamadaTitulos& c) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The sign picks the case: a negative value is an advance given back to the customer.
    const double valor = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    const int contato = nota("CONTATO")->AsInteger();
    const int departamento = nota("DEPARTAMENTO")->AsInteger();

    // An advance given back to the customer becomes an advance title of its own, released at the gate; a
    // proposal's advances move to the invoice.
    if (valor < 0) {
        double titulo = 0;
        QString duplicata;
        GravaTituloAdiantamento(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, titulo, duplicata,
                                QStringLiteral("P"), c.cbPfMensagem, c.IntegraContabil);
        // The gate record is written only when the title was created without error, with the
        // negative value.
        if (!Erro)
            GravaPortaria(c.Empresa, c.Revenda, titulo, c.FatOperacao,
                          ClienteTitulo(c.Empresa, c.Revenda, false, false), departamento, duplicata, SqlNulo(),
                          QStringLiteral("AD"), QStringLiteral("N"), valor, 0);
    } else if (c.Letra == QLatin1Char('B')) {
        // For letter B the proposal's titles move to this invoice's operation before the advance
        // is searched.
        TransfereTitulosProposta(c.Empresa, c.Revenda, contato, nota("OPERACAO")->AsInteger(),
                                 nota("NUMERO_NOTA_FISCAL")->AsInteger(), c.Letra, c.cbPfMensagem);
    }

    // The customer's advance that pays the condition, identified by the condition's counter, or by its
    // identification when the operation is integrated by kind or separately.
    int identificacao = condicao("CONTADOR")->AsInteger();
    // For example, Tipo "D" or a grouped row (REINTEGRACAO_SEPARADA "S") with IDENTIFICACAO " 12 "
    // uses 12; text that is not a number keeps the counter.
    if (!c.Tipo.trimmed().isEmpty() || condicao("REINTEGRACAO_SEPARADA")->AsString() == QLatin1String("S")) {
        int numero = 0;
        if (rtl::TryStrToInt(condicao("IDENTIFICACAO")->AsString().trimmed(), numero)) identificacao = numero;
    }
    const int condicaoPagamento = condicao("CONDICAO")->AsInteger();
    // The search runs for every advance condition, negative and B ones included; its hit is the
    // current row of cdsFormaPagamento, and its own Erro is checked here.
    if (BuscaAdiantamento(c.Empresa, c.Revenda, contato, condicaoPagamento, identificacao, c.cbPfMensagem) && !Erro) {
        auto forma = [this](const char* nome) { return cdsFormaPagamento->FieldByName(QLatin1String(nome)); };
        // The title may belong to another dealer; this value goes to both the payment and the gate
        // record.
        const int revendaTitulo = forma("REVENDA_TITULO")->AsInteger();
        BaixaAdiantamento(c.Empresa, c.Revenda, nota("OPERACAO")->AsInteger(), c.BancoDados, c.cbPfMensagem,
                          revendaTitulo, condicaoPagamento, c.IntegraContabil);
        if (!Erro)
            GravaPortaria(c.Empresa, c.Revenda, forma("TITULO")->AsFloat(), c.FatOperacao,
                          forma("CLIENTE")->AsInteger(), departamento, forma("DUPLICATA")->AsString(), SqlNulo(),
                          QStringLiteral("AD"), QStringLiteral("N"), valor, revendaTitulo);
    }
}

void TdmIntegracaoFinanceiraServer::EstradaCaixa(TChamadaTitulos& c) {
    // C and D conditions both take this road; the cashier-open check text is passed through
    // unchanged.
    GravaTituloCaixa(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, c.TipoIntegracao, QLatin1Char('N'),
                     c.cbPfMensagem, -1, c.IntegraContabil, c.TestaCaixaAberto);
}

// Installment road: one title per row of the day table, receivable unless the invoice is an entry
// ("E"), then payable.
void TdmIntegracaoFinanceiraServer::EstradaPrazo(TChamadaTitulos& c) {
    const bool entrada = cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("E");
    // Running totals restart for each condition.
    ValorTotal = 0;
    ParcelasProcessadasCR = 0;
    // A sale's receivables carry the administration fee of the condition's bank.
    double taxaBanco = 0;
    const QVariant banco = cdsCondicoesNota->FieldByName(QStringLiteral("BANCO"))->Value();
    // The bank fee is looked up only for non-entry invoices whose condition names a bank;
    // otherwise it stays 0.
    if (!entrada && !IsNullValue(banco))
        taxaBanco =
            ValueToFloat(BuscaValor(QStringLiteral("select TAXA_ADMINISTRADORA_TR from FIN_BANCO where EMPRESA = ") +
                                    SqlInteiro(c.Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(c.Revenda) +
                                    QStringLiteral(" and BANCO = ") + SqlInteiroOuNulo(banco)));
    // Each day row is one installment: days 30, 60 and 90 give three titles, and
    // ParcelasProcessadasCR ends at 3 while ParcelasProcessadas keeps counting across the call.
    for (cdsCondicaoDias->First(); !cdsCondicaoDias->Eof() && !Erro; cdsCondicaoDias->Next()) {
        ++ParcelasProcessadas;
        ++ParcelasProcessadasCR;
        if (!entrada) {
            // Set on every pass, before each receivable is written.
            Taxa = taxaBanco;
            GravaTituloReceber(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, 0);
        } else {
            GravaTituloPagar(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, 0, c.cbPfMensagem, c.IntegraContabil);
        }
    }
    // Only non-entry invoices add the condition's value to ValorTotalFaturado.
    if (!entrada)
        ValorTotalFaturado += cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
}

// A single installment whatever the day table holds, so ParcelasProcessadasCR is fixed at 1.
void TdmIntegracaoFinanceiraServer::EstradaParcelaUnica(TChamadaTitulos& c) {
    ++ParcelasProcessadas;
    ValorTotal = 0;
    ParcelasProcessadasCR = 1;
    if (cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() != QLatin1String("E"))
        GravaTituloReceber(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, 0);
    else
        GravaTituloPagar(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, 0, c.cbPfMensagem, c.IntegraContabil);
}

void TdmIntegracaoFinanceiraServer::EstradaCheque(TChamadaTitulos& c) {
    // Counter restarts for each cheque condition.
    ParcelasProcessadasChequePre = 0;
    GravaTituloCheque(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados);
}

void TdmIntegracaoFinanceiraServer::EstradaCartao(TChamadaTitulos& c) {
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The card bank's fee, days between installments and fixed-day flag; a condition's own fee prevails.
    Taxa = 0;
    // These defaults (no fee, 30 days, no fixed day) stay when the condition has no bank or the
    // bank has no row.
    NumeroDiasCartao = 30;
    sPvVencFixo.clear();
    const QVariant banco = condicao("BANCO")->Value();
    if (!IsNullValue(banco)) {
        AbreConsulta(sdsTaxaAdministradora,
                     QStringLiteral("select TAXA_ADMINISTRADORA, NUMERO_DIAS_CARTAO, VENCIMENTO_FIXO from FIN_BANCO"
                                    " where EMPRESA = ") +
                         SqlInteiro(c.Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(c.Revenda) +
                         QStringLiteral(" and BANCO = ") + SqlInteiroOuNulo(banco));
        if (!sdsTaxaAdministradora->IsEmpty()) {
            Taxa = sdsTaxaAdministradora->FieldByName(QStringLiteral("TAXA_ADMINISTRADORA"))->AsFloat();
            TField* dias = sdsTaxaAdministradora->FieldByName(QStringLiteral("NUMERO_DIAS_CARTAO"));
            // A null day count falls back to 30 as well.
            NumeroDiasCartao = dias->IsNull() ? 30 : dias->AsInteger();
            sPvVencFixo = sdsTaxaAdministradora->FieldByName(QStringLiteral("VENCIMENTO_FIXO"))->AsString();
        }
        sdsTaxaAdministradora->Close();
    }
    // A non-null condition fee wins, even zero: bank 3.5 and condition 2.0 give 2.0; a null
    // condition fee keeps 3.5.
    if (!condicao("TAXA_ADMINISTRADORA")->IsNull()) Taxa = condicao("TAXA_ADMINISTRADORA")->AsFloat();

    ParcelasProcessadasCartao = 0;
    NumeroTituloCT = 0;
    ValorTotal = 0;
    // A zero count is taken as one installment.
    ParcelasCartao = quint8(condicao("NUMERO_PARCELAS_CARTAO")->AsInteger());
    if (ParcelasCartao == 0) ParcelasCartao = 1;
    // The counter is raised before each call, so the writer sees 1..n: three installments give
    // three calls with 1, 2 and 3; an Erro stops early.
    while (ParcelasProcessadasCartao != ParcelasCartao && !Erro) {
        ++ParcelasProcessadasCartao;
        GravaTituloCartao(c.Empresa, c.Revenda, c.FatOperacao, c.BancoDados, c.cbPfMensagem);
    }
}

// Shared by H and R: moves the proposal's titles, then finds its title (1 cheque, 2 card) and
// records it at the gate with TipoTitulo.
void TdmIntegracaoFinanceiraServer::TransfereELibera(TChamadaTitulos& c, int TipoProposta, const QString& TipoTitulo) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    const int contato = nota("CONTATO")->AsInteger();
    TransfereTitulosProposta(c.Empresa, c.Revenda, contato, nota("OPERACAO")->AsInteger(),
                             nota("NUMERO_NOTA_FISCAL")->AsInteger(), c.Letra, c.cbPfMensagem);
    // The search matches the current condition's value; the gate record is written only on a hit
    // with no error.
    if (BuscaTituloProposta(c.Empresa, c.Revenda, TipoProposta, contato) && !Erro) {
        auto forma = [this](const char* nome) { return cdsFormaPagamento->FieldByName(QLatin1String(nome)); };
        GravaPortaria(c.Empresa, c.Revenda, forma("TITULO")->AsFloat(), c.FatOperacao, forma("CLIENTE")->AsInteger(),
                      nota("DEPARTAMENTO")->AsInteger(), forma("DUPLICATA")->AsString(), SqlNulo(), TipoTitulo,
                      QStringLiteral("N"),
                      cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat(), 0);
    }
}

void TdmIntegracaoFinanceiraServer::EstradaChequeProposta(TChamadaTitulos& c) {
    // The proposal's cheques move once per call, however many cheque conditions there are.
    if (c.ChequePropostaFeito) return;
    // The flag lives in the call's TChamadaTitulos, so it starts false on each
    // GeraTitulosCondicao.
    c.ChequePropostaFeito = true;
    TransfereELibera(c, 1, QStringLiteral("CH"));
}

void TdmIntegracaoFinanceiraServer::EstradaCartaoProposta(TChamadaTitulos& c) {
    // Card proposals have no such flag and run once per R condition.
    TransfereELibera(c, 2, QStringLiteral("CT"));
}

void TdmIntegracaoFinanceiraServer::EstradaCredito(TChamadaTitulos& c) {
    // Only entry invoices settle a credit title; other invoice types make nothing for a V
    // condition.
    if (cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("E"))
        BaixaTituloCredito(c.Empresa, c.Revenda, c.BancoDados);
}

// --- lookups of the roads -------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CarregaCondicaoDias(int Empresa) {
    // Ascending days, so installments are written in due order; reloaded for each condition from
    // its CONDICAO.
    AbreCopia(sdsCondicaoDias, cdsCondicaoDias,
              QStringLiteral("select QUANTIDADE_DIAS, PERAMORTIZA from FAT_CONDICAO_DIAS where EMPRESA = ") +
                  SqlInteiro(Empresa) + QStringLiteral(" and CONDICAO = ") +
                  SqlInteiroOuNulo(cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->Value()) +
                  QStringLiteral(" order by QUANTIDADE_DIAS"));
}

// Tries five searches in turn and stops at the first hit, leaving TITULO, DUPLICATA,
// REVENDA_TITULO and CLIENTE as the current row of cdsFormaPagamento. NroDias receives the
// caller's identification number.
bool TdmIntegracaoFinanceiraServer::BuscaAdiantamento(int Empresa, int Revenda, int Contato, int Condicao, int NroDias,
                                                      TDBXCallback* cbPfMensagem) {
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    const QString valor = SqlNumero(condicao("VAL_OPERACAO_CONDICAO")->AsFloat());
    const QString numeroPagamento = SqlInteiro(InteiroOuMenosUm(condicao("NUMERO_PAGAMENTO")->Value()));
    const QString empresa = SqlInteiro(Empresa), revenda = SqlInteiro(Revenda), contato = SqlInteiro(Contato),
                  condicaoPagamento = SqlInteiro(Condicao), nroDias = SqlInteiro(NroDias);
    const QString formaOficina =
        QStringLiteral(" from OFI_FORMA_PAGAMENTO FP, CAC_CONTATO CO where CO.EMPRESA = FP.EMPRESA"
                       " and CO.REVENDA = FP.REVENDA and CO.CONTATO = FP.CONTATO and FP.EMPRESA = ") +
        empresa + QStringLiteral(" and FP.REVENDA = ") + revenda + QStringLiteral(" and FP.CONTATO = ") + contato +
        QStringLiteral(" and FP.CONDICAO = ") + condicaoPagamento;
    // Each step reloads cdsFormaPagamento, so after a miss it holds that step's empty result.
    auto consulta = [this](const QString& texto) { return AbreCopia(sdsFormaPagamento, cdsFormaPagamento, texto); };

    // 1. The workshop payment form of the contact.
    if (consulta(QStringLiteral("select FP.TITULO, FP.DUPLICATA, FP.REVENDA_TITULO, ") +
                 QLatin1String(kClienteFormaOficina) + formaOficina +
                 QStringLiteral(" and FP.CONTADOR = 1 and FP.NRO_DIAS = ") + nroDias +
                 QStringLiteral(" order by FP.TITULO, FP.DUPLICATA")))
        return true;

    // 2. The vehicle proposal's advance with balance for the payment; one with less balance is an error.
    const QString proposta =
        PagamentosProposta(Empresa, Revenda, Contato) +
        QStringLiteral(" and CP.TIPO_PAGTO in ('A','B') and PA.NUMERO_PAGAMENTO = ") + numeroPagamento +
        QStringLiteral(" and PA.VAL_PAGAMENTO = ") + valor + QStringLiteral(" and ") +
        SaldoTitulo(QStringLiteral("PA.EMPRESA"), QStringLiteral("PA.REVENDA_TITULO"), QStringLiteral("PA.TITULO"),
                    QStringLiteral("PA.DUPLICATA"), QStringLiteral("PA.CLIENTE"), QStringLiteral("'AD'"));
    // A hit needs the title's open balance to cover the payment.
    const bool achou =
        consulta(QStringLiteral("select PA.TITULO, PA.DUPLICATA, PA.REVENDA_TITULO, PA.CLIENTE") + proposta +
                 QStringLiteral(" >= PA.VAL_PAGAMENTO order by PA.PROPOSTA, PA.NUMERO_PAGAMENTO"));
    // Whatever achou is, any matching payment whose balance falls short (payment 500, balance 400)
    // sets Erro and reports 2639; the function can then return true with Erro set, which is why
    // callers also test Erro.
    if (!IsNullValue(
            BuscaValor(QStringLiteral("select PA.TITULO") + proposta + QStringLiteral(" < PA.VAL_PAGAMENTO")))) {
        Erro = true;
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("[Erro 2639] Adiantamento possui saldo menor que o valor do pagamento."));
    }
    const QString tipoOs = cdsInformacaoNota->FieldByName(QStringLiteral("TIPO_OS"))->AsString();
    // Without a service-order type, steps 3 to 5 are skipped.
    if (achou || tipoOs.isEmpty()) return achou;

    // 3. The service orders' payment forms of the contact.
    if (consulta(QStringLiteral("select FPO.TITULO, FPO.DUPLICATA, FPO.REVENDA_TITULO, FPO.CLIENTE_TITULO CLIENTE"
                                " from OFI_FORMA_PAGAMENTO_OS FPO, OFI_ORDEM_SERVICO OS where OS.EMPRESA = FPO.EMPRESA"
                                " and OS.REVENDA = FPO.REVENDA and OS.NRO_OS = FPO.NRO_OS and exists (select 1 from"
                                " OFI_ATENDIMENTO ATE where ATE.EMPRESA = OS.EMPRESA and ATE.REVENDA = OS.REVENDA"
                                " and ATE.CONTATO = OS.CONTATO) and OS.CONTATO = ") +
                 contato + QStringLiteral(" and FPO.TIPO_SERVICO_OS = ") + SqlTexto(tipoOs) +
                 QStringLiteral(" and FPO.EMPRESA = ") + empresa + QStringLiteral(" and FPO.REVENDA = ") + revenda +
                 QStringLiteral(" and FPO.CONDICAO = ") + condicaoPagamento + QStringLiteral(" and FPO.NRO_DIAS = ") +
                 nroDias + QStringLiteral(" and FPO.ORIGEM = 'G' order by FPO.NRO_OS, FPO.TITULO")))
        return true;

    // 4. The contact's advance form paired with the order's, whose advance has balance for it.
    if (consulta(QStringLiteral("select PA.TITULO, PA.DUPLICATA, PA.REVENDA_TITULO, FO.CLIENTE_TITULO CLIENTE"
                                " from OFI_FORMA_PAGAMENTO PA, FAT_CONDICAO_PAGAMENTO CP, CAC_CONTATO CO,"
                                " OFI_FORMA_PAGAMENTO_OS FO where CP.EMPRESA = PA.EMPRESA and CP.CONDICAO = PA.CONDICAO"
                                " and CP.TIPO_PAGTO in ('A','B') and CO.EMPRESA = PA.EMPRESA"
                                " and CO.REVENDA = PA.REVENDA and CO.CONTATO = PA.CONTATO and FO.EMPRESA = PA.EMPRESA"
                                " and FO.REVENDA = PA.REVENDA and FO.NRO_OS = CO.NRO_OS and FO.CONDICAO = PA.CONDICAO"
                                " and FO.NRO_DIAS = PA.NRO_DIAS and PA.EMPRESA = ") +
                 empresa + QStringLiteral(" and PA.REVENDA = ") + revenda + QStringLiteral(" and PA.CONTATO = ") +
                 contato + QStringLiteral(" and PA.CONDICAO = ") + condicaoPagamento +
                 QStringLiteral(" and PA.NRO_DIAS = 1 and PA.VALOR = ") + valor + QStringLiteral(" and ") +
                 SaldoTitulo(QStringLiteral("FO.EMPRESA"), QStringLiteral("FO.REVENDA_TITULO"),
                             QStringLiteral("FO.TITULO"), QStringLiteral("FO.DUPLICATA"),
                             QStringLiteral("FO.CLIENTE_TITULO"), QStringLiteral("'AD'")) +
                 QStringLiteral(" >= PA.VALOR order by PA.TITULO, PA.DUPLICATA")))
        return true;

    // 5. The contact's payment form of that value whose advance title exists.
    return consulta(QStringLiteral("select FP.TITULO, FP.DUPLICATA, FP.REVENDA_TITULO, ") +
                    QLatin1String(kClienteFormaOficina) + formaOficina + QStringLiteral(" and FP.VALOR = ") + valor +
                    QStringLiteral(" and exists (select 1 from FIN_TITULO FT where FT.EMPRESA = FP.EMPRESA"
                                   " and FT.REVENDA = FP.REVENDA and FT.TITULO = FP.TITULO"
                                   " and FT.DUPLICATA = FP.DUPLICATA and FT.CLIENTE = CO.CLIENTE and FT.TIPO = 'AD')"
                                   " order by FP.TITULO, FP.DUPLICATA"));
}

bool TdmIntegracaoFinanceiraServer::BuscaTituloProposta(int Empresa, int Revenda, int Tipo, int Contato) {
    // Type 1 looks for cheque payments ("H", titles "CH"); any other value for card ("R", titles
    // "CT"); a hit needs balance for the condition's value.
    const bool cheque = Tipo == 1;
    return AbreCopia(
        sdsFormaPagamento, cdsFormaPagamento,
        QStringLiteral("select PA.TITULO, PA.DUPLICATA, PA.CLIENTE") + PagamentosProposta(Empresa, Revenda, Contato) +
            QStringLiteral(" and CP.TIPO_PAGTO = ") + SqlTexto(cheque ? QStringLiteral("H") : QStringLiteral("R")) +
            QStringLiteral(" and PA.VAL_PAGAMENTO = ") +
            SqlNumero(cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat()) +
            QStringLiteral(" and ") +
            SaldoTitulo(QStringLiteral("PA.EMPRESA"), QStringLiteral("PA.REVENDA"), QStringLiteral("PA.TITULO"),
                        QStringLiteral("PA.DUPLICATA"), QStringLiteral("PA.CLIENTE"),
                        SqlTexto(cheque ? QStringLiteral("CH") : QStringLiteral("CT"))) +
            QStringLiteral(" >= PA.VAL_PAGAMENTO order by PA.PROPOSTA, PA.NUMERO_PAGAMENTO"));
}

// Moves the proposal titles matching the current condition to the new operation, marking their
// history, and carries over the accounting entries of their previous operation.
void TdmIntegracaoFinanceiraServer::TransfereTitulosProposta(int Empresa, int Revenda, int Contato, int Operacao,
                                                             int NumeroNota, QChar Letra, TDBXCallback* cbPfMensagem) {
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    const QString empresa = SqlInteiro(Empresa), revenda = SqlInteiro(Revenda), operacao = SqlInteiro(Operacao);
    // The marker " nf: <number>" goes into both histories and is how already-moved entries are
    // recognised.
    const QString marca = QStringLiteral(" nf: ") + SqlInteiro(NumeroNota);
    AbreConsulta(sdsAuxiliarA,
                 QStringLiteral("select PA.TITULO, PA.DUPLICATA, PA.TIPO, PA.CLIENTE, FT.OPERACAO, FT.HISTORICO,"
                                " FT.STATUS") +
                     PagamentosProposta(Empresa, Revenda, Contato, QStringLiteral("FIN_TITULO FT, ")) +
                     QStringLiteral(" and PA.NUMERO_PAGAMENTO = ") +
                     SqlInteiro(InteiroOuMenosUm(condicao("NUMERO_PAGAMENTO")->Value())) +
                     QStringLiteral(" and PA.CONDICAO = ") + SqlInteiroOuNulo(condicao("CONDICAO")->Value()) +
                     QStringLiteral(" and PA.VAL_PAGAMENTO = ") +
                     SqlNumero(condicao("VAL_OPERACAO_CONDICAO")->AsFloat()) +
                     QStringLiteral(" and PA.DES_PAGAMENTO = ") + SqlTexto(condicao("DES_PAGAMENTO")->AsString()) +
                     QStringLiteral(" and CP.TIPO_PAGTO = ") + SqlTexto(QString(Letra)) +
                     QStringLiteral(" and FT.EMPRESA = PA.EMPRESA and FT.REVENDA = PA.REVENDA"
                                    " and FT.TITULO = PA.TITULO and FT.DUPLICATA = PA.DUPLICATA"
                                    " and FT.CLIENTE = PA.CLIENTE and FT.TIPO = PA.TIPO"
                                    " order by PA.PROPOSTA, PA.NUMERO_PAGAMENTO"));
    try {
        for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next()) {
            auto linha = [this](const char* nome) { return sdsAuxiliarA->FieldByName(QLatin1String(nome)); };
            const QString tipo = linha("TIPO")->AsString();
            // A B advance title with status PT sets Erro and reports 2605.
            if (Letra == QLatin1Char('B') && tipo == QLatin1String("AD") &&
                linha("STATUS")->AsString() == QLatin1String("PT")) {
                Erro = true;
                EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                              QStringLiteral("[Erro 2605] A proposta possui adiantamento de contas a receber com "
                                             "pagamentos.\r\nÉ preciso estornar os pagamentos antes de emitir a nota "
                                             "fiscal."));
            }
            // The history gains the marker and the new operation, for example "<old text> nf: 123
            // Nova Operacao: 45".
            ExecutaGravacao(
                QStringLiteral("update FIN_TITULO set OPERACAO = ") + operacao + QStringLiteral(", HISTORICO = ") +
                SqlTexto(linha("HISTORICO")->AsString() + marca + QStringLiteral(" Nova Operacao: ") + operacao) +
                QStringLiteral(" where EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") + revenda +
                QStringLiteral(" and TITULO = ") + SqlInteiroOuNulo(linha("TITULO")->Value()) +
                QStringLiteral(" and CLIENTE = ") + SqlInteiroOuNulo(linha("CLIENTE")->Value()) +
                QStringLiteral(" and DUPLICATA = ") + SqlTexto(linha("DUPLICATA")->AsString()) +
                QStringLiteral(" and TIPO = ") + SqlTexto(tipo));

            // The accounting entries of the title's old operation follow it, once.
            if (linha("OPERACAO")->IsNull()) continue;
            AbreConsulta(sdsAuxiliar, QStringLiteral("select EMPRESA, REVENDA, ANO_MES, LANCAMENTO, HIS_COMPLEMENTAR"
                                                     " from CTB_LANCAMENTO where EMPRESA = ") +
                                          empresa + QStringLiteral(" and REVENDA_OPERACAO = ") + revenda +
                                          QStringLiteral(" and OPERACAO = ") +
                                          SqlInteiro(linha("OPERACAO")->AsInteger()) +
                                          QStringLiteral(" order by REVENDA, ANO_MES, LANCAMENTO"));
            // The updates are collected and run only after sdsAuxiliar is closed, so no write
            // happens while that cursor is open.
            QStringList atualizacoes;
            for (; !sdsAuxiliar->Eof(); sdsAuxiliar->Next()) {
                auto lancamento = [this](const char* nome) { return sdsAuxiliar->FieldByName(QLatin1String(nome)); };
                const QString historico = lancamento("HIS_COMPLEMENTAR")->AsString();
                // An entry that already carries the marker is left alone, so a repeated run does
                // not append it twice.
                if (historico.contains(marca)) continue;
                atualizacoes << QStringLiteral("update CTB_LANCAMENTO set OPERACAO = ") + operacao +
                                    QStringLiteral(", HIS_COMPLEMENTAR = ") + SqlTexto(historico + marca) +
                                    QStringLiteral(" where EMPRESA = ") +
                                    SqlInteiroOuNulo(lancamento("EMPRESA")->Value()) +
                                    QStringLiteral(" and REVENDA = ") +
                                    SqlInteiroOuNulo(lancamento("REVENDA")->Value()) +
                                    QStringLiteral(" and ANO_MES = ") +
                                    SqlInteiroOuNulo(lancamento("ANO_MES")->Value()) +
                                    QStringLiteral(" and LANCAMENTO = ") +
                                    SqlInteiroOuNulo(lancamento("LANCAMENTO")->Value());
            }
            sdsAuxiliar->Close();
            for (const QString& atualizacao : atualizacoes)
                ExecutaGravacao(atualizacao);
        }
    } catch (...) {
        // On any exception the outer cursor is closed and the exception rethrown unchanged.
        sdsAuxiliarA->Close();
        throw;
    }
    sdsAuxiliarA->Close();
}

void TdmIntegracaoFinanceiraServer::BaixaTituloCredito(int Empresa, int Revenda, const QString& BancoDados) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The customer is resolved first, since the search by value needs it.
    const int cliente = ClienteTitulo(Empresa, Revenda, false, false);

    // The credit title: the one the invoice names, or an open one of the condition's origin and value.
    QString texto = QStringLiteral("select EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, DEPARTAMENTO"
                                   " from FIN_TITULO where STATUS = 'EM'");
    // A nonzero USADO_CR_TITULO pins the exact credit title the invoice names; otherwise the first
    // open CR title of the customer with the condition's origin and value is taken. Both cases
    // require STATUS 'EM'.
    if (nota("USADO_CR_TITULO")->AsInteger() != 0) {
        texto += QStringLiteral(" and EMPRESA = ") + SqlInteiroOuNulo(nota("USADO_CR_EMPRESA")->Value()) +
                 QStringLiteral(" and REVENDA = ") + SqlInteiroOuNulo(nota("USADO_CR_REVENDA")->Value()) +
                 QStringLiteral(" and TITULO = ") + SqlInteiroOuNulo(nota("USADO_CR_TITULO")->Value()) +
                 QStringLiteral(" and DUPLICATA = ") + SqlTexto(nota("USADO_CR_DUPLICATA")->AsString()) +
                 QStringLiteral(" and CLIENTE = ") + SqlInteiroOuNulo(nota("USADO_CR_CLIENTE")->Value()) +
                 QStringLiteral(" and TIPO = ") + SqlTexto(nota("USADO_CR_TIPO")->AsString());
    } else {
        const QString origem = SqlInteiroOuNulo(condicao("ORIGEM")->Value());
        // A null origin is tested with "is null", since "= null" never matches a row.
        texto +=
            QStringLiteral(" and EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") +
            SqlInteiro(Revenda) + QStringLiteral(" and CLIENTE = ") + SqlInteiro(cliente) +
            QStringLiteral(" and TIPO = 'CR'") +
            (origem == SqlNulo() ? QStringLiteral(" and ORIGEM is null") : QStringLiteral(" and ORIGEM = ") + origem) +
            QStringLiteral(" and VAL_TITULO = ") + SqlNumero(condicao("VAL_OPERACAO_CONDICAO")->AsFloat());
    }
    AbreConsulta(sdsAuxiliarA, texto + QStringLiteral(" order by TITULO, DUPLICATA"));
    // With no credit title found, nothing is written and no error is set.
    if (sdsAuxiliarA->IsEmpty()) {
        sdsAuxiliarA->Close();
        return;
    }
    TChaveTitulo credito = TChaveTitulo::De(sdsAuxiliarA, QString());
    // The key comes from the found row, with its type set to the literal 'CR'.
    credito.Tipo = SqlTexto(QStringLiteral("CR"));
    const QString departamento = SqlInteiroOuNulo(sdsAuxiliarA->FieldByName(QStringLiteral("DEPARTAMENTO"))->Value());
    sdsAuxiliarA->Close();

    const QVariant maior =
        BuscaValor(QStringLiteral("select max(NRO_PAGAMENTO) from FIN_TITULO_PAGAMENTO") + credito.CondicaoComTipo());
    // Next payment number: max 3 gives 4; no payments (null) gives 1, and a negative max is raised
    // to 0 first, also giving 1.
    const int nroPagamento = std::max<qint64>(IsNullValue(maior) ? 0 : ValueToInt64(maior), 0) + 1;
    TLinha linha = LinhaPagamento(credito, nroPagamento, departamento,
                                  SqlDataOuNulo(BancoDados, nota("DTA_ENTRADA_SAIDA")->Value()),
                                  condicao("VAL_OPERACAO_CONDICAO")->AsFloat(), Revenda);
    linha("OPERACAO", SqlInteiroOuNulo(nota("OPERACAO")->Value()))("USUARIO",
                                                                   SqlInteiroOuNulo(nota("USUARIO")->Value()));
    ExecutaGravacao(linha.Insercao(QStringLiteral("FIN_TITULO_PAGAMENTO")));
    // The title is marked PT only when the payment insert left no error.
    if (!Erro)
        ExecutaGravacao(QStringLiteral("update FIN_TITULO set STATUS = 'PT', DTA_ULTIMA_ALTERACAO = ") +
                        SqlData(BancoDados, DataAtual) + credito.CondicaoComTipo());
}

// The title writers of the financial-integration module, part two: post-dated cheques, card installments,
// advance titles and the payment of a customer's advance.
#include <algorithm>
#include <cmath>

#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

// The cheque's own data: quoted, or null when it is null, empty or 0.
QString TextoOuNuloSemZero(TField* campo) {
    // Writes the remaining kinds of FIN_TITULO row for an invoice's conditions: post-dated cheques
    // (CH), card installments (CT), advances (AD), and the payment row that settles an advance. As
    // with the term writers, each method reads the current invoice record in cdsInformacaoNota and
    // the current condition in cdsCondicoesNota, fills a TLinha with ColunasTitulo's shared
    // columns and inserts through GravaLinha. A successful insert is then followed by the gate
    // release, a fee update or an accounting entry. Members kept between calls tie one condition's
    // installments together: ParcelasProcessadasChequePre, ParcelasProcessadasCartao with
    // NumeroTituloCT, and ValorTotal. Erro stops the later steps. The two helpers write null for a
    // trimmed "0".
    return campo->AsString().trimmed() == QLatin1String("0") ? SqlNulo() : SqlTextoOuNulo(campo->Value());
}

// Same rule as the text helper, but a non-zero value is written as an integer literal; " 0 " gives
// null.
QString InteiroOuNuloSemZero(TField* campo) {
    return campo->AsString().trimmed() == QLatin1String("0") ? SqlNulo() : SqlInteiroOuNulo(campo->Value());
}

} // namespace

// --- cheques ----------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloCheque(int Empresa, int Revenda, int FatOperacao,
                                                      const QString& BancoDados) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // A cheque without a number (or with one that is not a number) is written with a null number, which the
    // title's key refuses.
    const QString titulo = SqlInteiroOuNulo(condicao("NUMERO_CHEQUE")->Value());
    // A cheque's customer is the leasing customer or the invoice's own customer; CDC and the
    // billing customer are not consulted.
    const int cliente = ClienteTitulo(Empresa, Revenda, false, false);
    ParcelasProcessadasChequePre =
        DuplicataLivre(Empresa, Revenda, QStringLiteral("CH"), titulo, cliente, ParcelasProcessadasChequePre);
    // The cheque counter is kept apart from the term-installment counter, so cheques and
    // receivables number their duplicates independently.
    const QString duplicata = ZerosEsquerda(ParcelasProcessadasChequePre, 2);
    // A cheque carries the full condition value, with no fee, no split and no ValorTotal update.
    const double valor = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();

    TLinha linha;
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", titulo)(
        "DUPLICATA", SqlTexto(duplicata))("CLIENTE", SqlInteiro(cliente))("TIPO", SqlTexto(QStringLiteral("CH")))(
        "TIPO_COBRANCA", SqlTexto(QStringLiteral("C")));
    // ColunasTitulo is called without the claim text in the history.
    ColunasTitulo(linha, Empresa, Revenda, FatOperacao, BancoDados, false);
    // A new cheque is written as not sent to custody (0).
    linha("DTA_VENCIMENTO", SqlDataOuNulo(BancoDados, condicao("DTA_VENCIMENTO_CHEQUE")->Value()))(
        "PAGAR_RECEBER", SqlTexto(QStringLiteral("R")))("VAL_TITULO", SqlValor(valor))(
        "ENVIADO_CUSTODIA", SqlInteiro(0))("BANCO", SqlInteiroOuNulo(condicao("BANCO")->Value()))(
        "PROPRIETARIO_CHEQUE", TextoOuNuloSemZero(condicao("PROPRIETARIO_CHEQUE")))(
        "BANCO_FAVORECIDO", InteiroOuNuloSemZero(condicao("NRO_BANCO_CHEQUE")))(
        "AGENCIA_FAVORECIDO", TextoOuNuloSemZero(condicao("AGENCIA_CHEQUE")))(
        "CONTA_FAVORECIDO", SqlTextoOuNulo(condicao("CONTA_CORRENTE_CHEQUE")->Value()))(
        "CODIGO_CMC7_CHEQUE", SqlTextoOuNulo(condicao("CODIGO_CMC7_CHEQUE")->Value()))(
        "CONDICAO", SqlInteiroOuNulo(condicao("CONDICAO")->Value()))(
        "IDENTIFICACAO", SqlTextoOuNulo(condicao("IDENTIFICACAO")->Value()))(
        "DES_PAGAMENTO", SqlTextoOuNulo(condicao("DES_PAGAMENTO")->Value()))(
        "CONTADOR_OPERACAO_CONDICAO", SqlInteiroOuNulo(condicao("CONTADOR")->Value()))(
        "ORIGEM", ValidaOrigem(Empresa, Revenda, condicao("ORIGEM")->AsString()))(
        "BASE_PCC", SqlValor(BasePccTitulo(valor, false)))("UF_COMPENSACAO",
                                                           SqlTextoOuNulo(condicao("UF_COMPENSACAO")->Value()))(
        "PRACA_COMPENSACAO", SqlTextoOuNulo(condicao("PRACA_COMPENSACAO")->Value()));
    // The gate release follows only a successful insert with Erro still clear.
    if (GravaLinha(QStringLiteral("FIN_TITULO"), linha, false, {}, Empresa, Revenda, nullptr) && !Erro)
        GravaPortaria(Empresa, Revenda, titulo.toDouble(), FatOperacao, cliente, nota("DEPARTAMENTO")->AsInteger(),
                      duplicata, SqlNulo(), QStringLiteral("CH"), QStringLiteral("N"), valor, 0);
}

// --- card installments ----------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloCartao(int Empresa, int Revenda, int FatOperacao,
                                                      const QString& BancoDados, TDBXCallback* cbPfMensagem) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The installment number comes from the member, which the caller must set before each call,
    // starting at 1.
    const int parcela = ParcelasProcessadasCartao;
    const int cliente = ClienteTitulo(Empresa, Revenda, false, false);
    // Only the first installment takes a new number; installments 1 to n of one card condition
    // share NumeroTituloCT and differ by duplicate "01" to "0n".
    if (parcela == 1) NumeroTituloCT = ProximoTituloCliente(Empresa, Revenda, QStringLiteral("CT"), cliente);
    const QString duplicata = ZerosEsquerda(parcela, 2);

    // The due date: so many days per installment, or the invoice's day of each month moved to a working day.
    const int dias = NumeroDiasCartao == 0 ? 30 : NumeroDiasCartao;
    const rtl::TDateTime emissao = rtl::Int(nota("DTA_ENTRADA_SAIDA")->AsDateTime());
    rtl::TDateTime vencimento = emissao + rtl::TDateTime(dias) * parcela;
    // With a fixed due day, parcela months are added instead, and one day is added when the
    // resulting day of the month is lower than the emission's.
    if (sPvVencFixo == QLatin1String("S")) {
        vencimento = SomaMes(emissao, parcela);
        if (rtl::DayOf(vencimento) < rtl::DayOf(emissao)) vencimento += 1;
        // Database errors propagate to the caller. Any other error sets Erro, reports its message
        // and returns before the installment is written or added to ValorTotal.
        try {
            vencimento = ProximoDiaUtil(Empresa, Revenda, vencimento, BancoDados);
        } catch (const rtl::EDatabaseError&) {
            throw;
        } catch (const rtl::Exception& e) {
            Erro = true;
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"), e.Message);
            return;
        }
    }

    // The value: the fee (unless the dealer does not deduct it) off the condition, in equal installments; the
    // first one absorbs the rounding.
    const double valorCondicao = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    // The fee comes off unless DESCONTAR_TAXA_ADMIN_PAGTO is "S". Note this is a different flag
    // name from the one the receivable writer reads.
    const double taxa = condicao("DESCONTAR_TAXA_ADMIN_PAGTO")->AsString() == QLatin1String("S")
                            ? 0
                            : Arredonda(valorCondicao * Taxa / 100, -2);
    const double liquido = Arredonda(valorCondicao - taxa, -2);
    // Worked example: a net of 100 in 3 installments gives 33.33 each, and the first absorbs 100 -
    // 99.99, becoming 33.34.
    double valor = Arredonda(liquido / ParcelasCartao, -2);
    if (parcela == 1) valor = Arredonda(valor + Arredonda(liquido - ParcelasCartao * valor, -2), -2);
    ValorTotal += valor;

    TLinha linha;
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", SqlInteiro(qint64(NumeroTituloCT)))(
        "DUPLICATA", SqlTexto(duplicata))("CLIENTE", SqlInteiro(cliente))("TIPO", SqlTexto(QStringLiteral("CT")))(
        "TIPO_COBRANCA", SqlTexto(QStringLiteral("S")));
    ColunasTitulo(linha, Empresa, Revenda, FatOperacao, BancoDados, false);
    linha("DTA_VENCIMENTO", SqlData(BancoDados, vencimento))("PAGAR_RECEBER", SqlTexto(QStringLiteral("R")))(
        "VAL_TITULO", SqlValor(valor))("BANCO", SqlInteiroOuNulo(condicao("BANCO")->Value()))(
        "NUMERO_LOTE_CARTAO", SqlTextoOuNulo(condicao("NUMERO_CHEQUE")->Value()))(
        "CONDICAO", SqlInteiroOuNulo(condicao("CONDICAO")->Value()))(
        "IDENTIFICACAO", SqlTextoOuNulo(condicao("IDENTIFICACAO")->Value()))(
        "DES_PAGAMENTO", SqlTextoOuNulo(condicao("DES_PAGAMENTO")->Value()))(
        "CONTADOR_OPERACAO_CONDICAO", SqlInteiroOuNulo(condicao("CONTADOR")->Value()))(
        "ORIGEM", ValidaOrigem(Empresa, Revenda, condicao("ORIGEM")->AsString()))(
        "BASE_PCC", SqlValor(BasePccTitulo(valor, false)))("TAXA_ADMINISTRADORA", SqlNumero(Taxa));
    // A failed insert skips the fee update and the gate release.
    if (!GravaLinha(QStringLiteral("FIN_TITULO"), linha, false, {}, Empresa, Revenda, nullptr)) return;

    // The fee the condition was charged, then the gate release.
    ExecutaGravacao(QStringLiteral("update FAT_OPERACAO_CONDICAO set TAXA_ADMINISTRADORA = ") + SqlNumero(Taxa) +
                    QStringLiteral(" where EMPRESA = ") + SqlInteiroOuNulo(condicao("EMPRESA")->Value()) +
                    QStringLiteral(" and REVENDA = ") + SqlInteiroOuNulo(condicao("REVENDA")->Value()) +
                    QStringLiteral(" and OPERACAO = ") + SqlInteiroOuNulo(condicao("OPERACAO")->Value()) +
                    QStringLiteral(" and CONDICAO = ") + SqlInteiroOuNulo(condicao("CONDICAO")->Value()) +
                    QStringLiteral(" and CONTADOR = ") + SqlInteiroOuNulo(condicao("CONTADOR")->Value()));
    // The gate release uses the shared card title number and is skipped when Erro is set.
    if (!Erro)
        GravaPortaria(Empresa, Revenda, NumeroTituloCT, FatOperacao, cliente, nota("DEPARTAMENTO")->AsInteger(),
                      duplicata, SqlNulo(), QStringLiteral("CT"), QStringLiteral("N"), valor, 0);
}

// --- advances -------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloAdiantamento(int Empresa, int Revenda, int FatOperacao,
                                                            const QString& BancoDados, double& Titulo,
                                                            QString& Duplicata, const QString& PagarReceber,
                                                            TDBXCallback* cbPfMensagem, bool IntegraContabil,
                                                            double ValorInformado) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The advance's customer is chosen as for cheques: leasing first, otherwise the invoice's own
    // customer.
    const int cliente = ClienteTitulo(Empresa, Revenda, false, false);
    // Titulo and Duplicata are outputs for the caller: a new number per customer of type AD,
    // always with duplicate "00".
    Titulo = ProximoTituloCliente(Empresa, Revenda, QStringLiteral("AD"), cliente);
    Duplicata = QStringLiteral("00");
    const double valorCondicao = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    // A negative condition value is an advance being given back, which changes the due date, the
    // collection type and nothing else.
    const bool negativo = valorCondicao < 0;

    // Due on the invoice's date; an advance given back is due when the proposal's payment of that value is, never
    // before the invoice.
    const rtl::TDateTime entrada = rtl::Int(nota("DTA_ENTRADA_SAIDA")->AsDateTime());
    rtl::TDateTime vencimento = entrada;
    if (negativo) {
        // The payment is matched on the contact, the proposal's final negotiation and the exact
        // value. The value BuscaValor returns from the ordered list sets the due date.
        const QVariant data = BuscaValor(
            QStringLiteral("select PA.DTA_VENCIMENTO from VEI_PROPOSTA PR, VEI_PAGAMENTO PA"
                           " where PA.EMPRESA = PR.EMPRESA and PA.REVENDA = PR.REVENDA and PA.PROPOSTA = PR.PROPOSTA"
                           " and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL and PR.EMPRESA = ") +
            SqlInteiro(Empresa) + QStringLiteral(" and PR.REVENDA = ") + SqlInteiro(Revenda) +
            QStringLiteral(" and PR.CONTATO = ") + SqlInteiro(nota("CONTATO")->AsInteger()) +
            QStringLiteral(" and PA.VAL_PAGAMENTO = ") + SqlNumero(valorCondicao) +
            QStringLiteral(" order by PA.PROPOSTA, PA.NUMERO_PAGAMENTO"));
        // The proposal's date is used only when it is later than the entry date, so the due date
        // is never before the invoice.
        if (!IsNullValue(data)) vencimento = std::max(entrada, rtl::Int(ValueToDateTime(data)));
    }
    // The value is written unsigned: -500 becomes 500, and an informed value replaces the
    // condition value.
    const double valor = std::fabs(ValorInformado != 0 ? ValorInformado : valorCondicao);

    // The origin: the invoice's, else the condition's registered one.
    const QVariant origemNota = nota("ORIGEM")->Value();
    // Here the order is the reverse of the payable writer: the invoice's origin comes first, and
    // only a null one falls back to the condition's origin, checked by ValidaOrigem.
    const QString origem = IsNullValue(origemNota) ? ValidaOrigem(Empresa, Revenda, condicao("ORIGEM")->AsString())
                                                   : SqlInteiroOuNulo(origemNota);

    TLinha linha;
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", SqlInteiro(qint64(Titulo)))(
        "DUPLICATA", SqlTexto(Duplicata))("CLIENTE", SqlInteiro(cliente))("TIPO", SqlTexto(QStringLiteral("AD")))(
        "TIPO_COBRANCA", SqlTexto(negativo ? QStringLiteral("P") : QStringLiteral("C")));
    ColunasTitulo(linha, Empresa, Revenda, FatOperacao, BancoDados, false);
    // PAGAR_RECEBER comes from the caller; the bank is always null and the title is never a
    // forecast.
    linha("DTA_VENCIMENTO", SqlData(BancoDados, vencimento))("PAGAR_RECEBER", SqlTexto(PagarReceber))(
        "VAL_TITULO", SqlValor(valor))("BANCO", SqlNulo())("PREVISAO", SqlTexto(QStringLiteral("N")))("ORIGEM", origem)(
        "CONDICAO_PAGAMENTO", SqlInteiroOuNulo(condicao("CONDICAO")->Value()))("BASE_PCC",
                                                                               SqlValor(BasePccTitulo(valor, false)));
    const TRefCruzada ref{QStringLiteral("AD"),    QStringLiteral("LC"), QStringLiteral("C"), -1, -1,
                          InteiroOuMenosUm(origem)};
    // The posting follows a title that was written.
    if (GravaLinha(QStringLiteral("FIN_TITULO"), linha, IntegraContabil, ref, Empresa, Revenda, cbPfMensagem) &&
        IntegraContabil)
        LancaContabilTitulo(Empresa, Revenda, cbPfMensagem, Duplicata, SqlInteiro(qint64(Titulo)));
}

// Records one payment against the advance named by the current cdsFormaPagamento record, then
// marks it partly (PP) or fully (PT) paid and can post to accounting. A payment larger than the
// open balance sets Erro and writes nothing.
void TdmIntegracaoFinanceiraServer::BaixaAdiantamento(int Empresa, int Revenda, int Operacao, const QString& BancoDados,
                                                      TDBXCallback* cbPfMensagem, int RevendaTitulo, int Condicao,
                                                      bool IntegraContabil) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto forma = [this](const char* nome) { return cdsFormaPagamento->FieldByName(QLatin1String(nome)); };
    // The advance's dealer is RevendaTitulo when it is 1 or more, otherwise the invoice's dealer.
    const int revenda = RevendaTitulo >= 1 ? RevendaTitulo : Revenda;
    const TChaveTitulo adiantamento{SqlInteiro(Empresa),
                                    SqlInteiro(revenda),
                                    SqlInteiroOuNulo(forma("TITULO")->Value()),
                                    SqlTexto(forma("DUPLICATA")->AsString()),
                                    SqlInteiroOuNulo(forma("CLIENTE")->Value()),
                                    SqlTexto(QStringLiteral("AD"))};

    // The payments so far and the balance.
    AbreConsulta(sdsAuxiliar,
                 QStringLiteral("select max(NRO_PAGAMENTO), sum(VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO") +
                     adiantamento.CondicaoComTipo());
    // The next payment number is the highest one so far plus one; an empty result gives payment 1
    // with nothing paid.
    const int nroPagamento = (sdsAuxiliar->IsEmpty() ? 0 : sdsAuxiliar->Fields()[0]->AsInteger()) + 1;
    const double pago = sdsAuxiliar->IsEmpty() ? 0 : sdsAuxiliar->Fields()[1]->AsFloat();
    sdsAuxiliar->Close();
    const double valorTitulo =
        ValueToFloat(BuscaValor(QStringLiteral("select VAL_TITULO from FIN_TITULO") + adiantamento.CondicaoComTipo()));
    // The balance is truncated to cents: a title of 1000 with 400.005 paid leaves 599.99.
    const double saldo = TruncaCasas(valorTitulo - pago, 2);
    // The amount being paid is the current condition's value.
    const double valor = cdsCondicoesNota->FieldByName(QStringLiteral("VAL_OPERACAO_CONDICAO"))->AsFloat();
    // A payment above the balance is refused whole.
    if (valor - saldo > 0.001) {
        Erro = true;
        return;
    }

    const QString dataNota = SqlDataOuNulo(BancoDados, nota("DTA_ENTRADA_SAIDA")->Value());
    // The payment row is keyed to the advance's dealer, but the invoice's dealer is what is passed
    // as the last argument.
    TLinha linha = LinhaPagamento(adiantamento, nroPagamento, SqlInteiroOuNulo(nota("DEPARTAMENTO")->Value()), dataNota,
                                  valor, Revenda);
    linha("OPERACAO", SqlInteiro(Operacao))("USUARIO", SqlInteiroOuNulo(nota("USUARIO")->Value()));
    const TRefCruzada ref{QStringLiteral("AD"), QStringLiteral("PG"), QStringLiteral("P")};
    // The cross reference is looked up under the advance's dealer; a failed insert or a set Erro
    // stops the status update and the accounting entry.
    if (!GravaLinha(QStringLiteral("FIN_TITULO_PAGAMENTO"), linha, IntegraContabil, ref, Empresa, revenda,
                    cbPfMensagem) ||
        Erro)
        return;

    // The title stays partly paid while the total paid is more than the tolerance short of its
    // value; for example, 1000 with 600 paid so far and 400 now becomes PT.
    const QString status =
        pago + valor < valorTitulo - kToleranciaQuitacao ? QStringLiteral("PP") : QStringLiteral("PT");
    // CONDICAO_PAGAMENTO is set only when a condition other than -1 is given; the outcome of this
    // update is not checked.
    ExecutaGravacao(QStringLiteral("update FIN_TITULO set STATUS = ") + SqlTexto(status) +
                    QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + SqlData(BancoDados, DataAtual) +
                    (Condicao != -1 ? QStringLiteral(", CONDICAO_PAGAMENTO = ") + SqlInteiro(Condicao) : QString()) +
                    adiantamento.CondicaoComTipo());
    // The payment is posted with kind "P" and a date text of "0", and only when integration is on
    // and no error has occurred.
    if (IntegraContabil && !Erro &&
        !LancaContabilidade(QStringLiteral("P"), sdsInformacaoNota->SQLConnection(), Empresa, revenda, Operacao,
                            nota("OPERACAO")->AsInteger(), nota("USUARIO")->AsInteger(), cbPfMensagem, SqlNulo(),
                            QStringLiteral("0"), 0, QString(), 0, QString()))
        Erro = true;
}

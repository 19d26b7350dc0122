// The title writers of the financial-integration module, part one: the rules the family shares (the common
// columns, the history, the retention base, the duplicate counter, the customer, the insert with its accounting
// cross reference) and the receivable and payable installments of a term condition.
#include <algorithm>

#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

// Builds and inserts the FIN_TITULO rows for an invoice's receivable (CR) and payable (CP)
// installments, along with the helpers every title writer shares. Each writer reads the current
// invoice record in cdsInformacaoNota and the current condition in cdsCondicoesNota. It picks a
// free duplicate counter, fills a TLinha through chained column calls plus the shared columns of
// ColunasTitulo, and hands the row to GravaLinha, which can add the accounting cross reference
// before ExecutaGravacao runs the insert. Members carry state from one call to the next for the
// same invoice: ParcelasProcessadas, ValorTotal, the tot_csll/tot_pis/tot_cofins totals,
// sPvFatura, and Erro, which failing steps set and later steps check. The cursor cdsCondicaoDias
// must sit on the installment being written, because its QUANTIDADE_DIAS and PERAMORTIZA drive
// that installment's date and value. Sim is true only for the exact text "S".
bool Sim(const QString& valor) {
    return valor == QLatin1String("S");
}

} // namespace

// --- the family's common rules ----------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::GravaLinha(const QString& Tabela, const TLinha& Linha, bool IntegraContabil,
                                               const TRefCruzada& Ref, int Empresa, int Revenda,
                                               TDBXCallback* cbPfMensagem) {
    // The markers are replaced in the statement's frame only, never inside the values.
    QString colunas, valores;
    // With IntegraContabil the cross reference is looked up before anything is written; a result
    // of -1 sets Erro and returns false, so no row is inserted.
    if (IntegraContabil) {
        int revendaLancamento = Revenda;
        // revendaLancamento starts as Revenda and is handed to the lookup as a modifiable
        // variable; whatever it holds afterwards is the value written as REVENDA_REFCRUZADA.
        const int refCruzada = BuscaRefCruzadaTitulo(Empresa, Revenda, Ref.Caixa, Ref.Banco, Ref.Origem, Ref.Tipo,
                                                     Ref.Operacao, Ref.Cobranca, revendaLancamento, cbPfMensagem, true);
        if (refCruzada == -1) {
            Erro = true;
            return false;
        }
        // Both fragments start with a comma and list their two items in the same order, so the
        // extra columns line up with their values.
        colunas = rtl::StringReplace(QStringLiteral("@CAMPO_INTEGRACAO@"), QStringLiteral("@CAMPO_INTEGRACAO@"),
                                     QStringLiteral(",REVENDA_REFCRUZADA,REFCRUZADA"), true, true);
        valores = rtl::StringReplace(QStringLiteral("@VALOR_INTEGRACAO@"), QStringLiteral("@VALOR_INTEGRACAO@"),
                                     QStringLiteral(",@REVENDA_REFCRUZADA@,@REFCRUZADA@"), true, true);
        // The markers are filled one at a time; for example, revendaLancamento 3 and refCruzada
        // 120 turn valores into ",3,120".
        valores = rtl::StringReplace(valores, QStringLiteral("@REVENDA_REFCRUZADA@"), SqlInteiro(revendaLancamento),
                                     true, true);
        valores = rtl::StringReplace(valores, QStringLiteral("@REFCRUZADA@"), SqlInteiro(refCruzada), true, true);
    }
    // Without integration, colunas and valores stay empty and the row is inserted with its own
    // columns only; the insert's outcome is the return value.
    return ExecutaGravacao(Linha.Insercao(Tabela, colunas, valores));
}

// Adds the columns every title shares: fixed authorization "S" and status "EM", operation,
// department and user from the invoice, emission and accounting dates, the last-change date and a
// history text. It walks cdsInformacaoNota to build that history, so it moves the cursor.
void TdmIntegracaoFinanceiraServer::ColunasTitulo(TLinha& Linha, int Empresa, int Revenda, int FatOperacao,
                                                  const QString& BancoDados, bool ComSinistro) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    QString historico = QStringLiteral("LANCAMENTO REF. NOTA(S) FISCAL(IS) : ");
    // Only with ComSinistro, and only when BuscaSinistro succeeds and sPvVeiculo is non-empty, the
    // claim text opens the history.
    if (ComSinistro && BuscaSinistro(Empresa, Revenda, FatOperacao) && !sPvVeiculo.isEmpty())
        historico += sPvVeiculo + QLatin1Char(' ');
    // Every invoice record adds its number and a space; two records numbered 100 and 101 with
    // operation 77 give "...: 100 101 OPERACAO: 77".
    for (cdsInformacaoNota->First(); !cdsInformacaoNota->Eof(); cdsInformacaoNota->Next())
        historico += nota("NUMERO_NOTA_FISCAL")->AsString() + QLatin1Char(' ');
    // The rewind puts the cursor back on the first record, which is the one the nota() reads below
    // and the caller's later reads see.
    cdsInformacaoNota->First();
    historico += QStringLiteral("OPERACAO: ") + SqlInteiro(FatOperacao);
    // sPvVeiculo is appended straight after the operation number, with no separator, and only when
    // BuscaVeiculoNota succeeds.
    if (BuscaVeiculoNota(Empresa, Revenda, FatOperacao)) historico += sPvVeiculo;

    // One date literal, built from the entry/exit date, fills both DTA_EMISSAO and DTA_CONTABIL.
    const QString emissao = SqlDataOuNulo(BancoDados, nota("DTA_ENTRADA_SAIDA")->Value());
    Linha("AUTORIZACAO", SqlTexto(QStringLiteral("S")))("STATUS", SqlTexto(QStringLiteral("EM")))(
        "FATOPERACAO", SqlInteiro(FatOperacao))("OPERACAO", SqlInteiroOuNulo(nota("OPERACAO")->Value()))(
        "DEPARTAMENTO", SqlInteiroOuNulo(nota("DEPARTAMENTO")->Value()))(
        "USUARIO", SqlInteiroOuNulo(nota("USUARIO")->Value()))("DTA_EMISSAO", emissao)("DTA_CONTABIL", emissao)(
        "DTA_ULTIMA_ALTERACAO", SqlData(BancoDados, DataAtual))("HISTORICO", SqlTexto(historico));
}

// Spreads the invoice's PIS/COFINS/CSLL base over one title in proportion to the title's share of
// the invoice total. The result is also left in the members Base_PCC_NF and Base_PCC_Titulo.
double TdmIntegracaoFinanceiraServer::BasePccTitulo(double Valor, bool Receber) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome))->AsFloat(); };
    // Both members are reset on each call, so a title with no incidence leaves 0 in each rather
    // than the previous title's figures.
    Base_PCC_NF = 0;
    Base_PCC_Titulo = 0;
    if (Sim(incide_pis_st) || Sim(incide_cofins_st) || Sim(incide_csll)) {
        // A receivable takes VAL_BASE_PCC. A payable takes the PIS substitution base when it is
        // positive, otherwise the COFINS one when that is positive, otherwise nothing.
        if (Receber)
            Base_PCC_NF = nota("VAL_BASE_PCC");
        else if (nota("VAL_BASE_PIS_SUBTRIBUTA") > 0)
            Base_PCC_NF = nota("VAL_BASE_PIS_SUBTRIBUTA");
        else if (nota("VAL_BASE_COFINS_SUBTRIBUTA") > 0)
            Base_PCC_NF = nota("VAL_BASE_COFINS_SUBTRIBUTA");
    }
    // Worked example: a title of 300 on an invoice totalling 1000 with a base of 800 gets 300 /
    // 1000 * 800 = 240.00.
    const double total = nota("TOT_NOTA_FISCAL");
    // An invoice without a total has no proportion to give: the title carries no base.
    if (Base_PCC_NF > 0 && total != 0) Base_PCC_Titulo = ArredondaCentavos(Valor / total * Base_PCC_NF);
    return Base_PCC_Titulo;
}

// Starting at Contador, counts the titles that already use each two-digit duplicate under this key
// and returns the first unused one. For example, starting at 1 when "01" and "02" exist returns 3.
// Titulo is placed into the query as given, so callers pass a ready SQL literal.
quint8 TdmIntegracaoFinanceiraServer::DuplicataLivre(int Empresa, int Revenda, const QString& Tipo,
                                                     const QString& Titulo, int Cliente, quint8 Contador) {
    // A duplicate holds at most 256 counters; past them the last one is taken and the key decides.
    for (int voltas = 0; voltas < 255; ++voltas, ++Contador) {
        const QVariant existe = BuscaValor(
            QStringLiteral("select count(*) from FIN_TITULO where EMPRESA = ") + SqlInteiro(Empresa) +
            QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and TIPO = ") + SqlTexto(Tipo) +
            QStringLiteral(" and TITULO = ") + Titulo + QStringLiteral(" and DUPLICATA = ") +
            SqlTexto(ZerosEsquerda(Contador, 2)) + QStringLiteral(" and CLIENTE = ") + SqlInteiro(Cliente));
        // Stopping here keeps Contador on the free value; otherwise the loop header moves it to
        // the next candidate.
        if (ValueToInt64(existe) == 0) break;
    }
    return Contador;
}

// The field is looked up with FindField because CLIENTE_FATURAMENTO may be absent. The billing
// customer is used only when requested, present and non-null; in every other case CLIENTE is used.
int TdmIntegracaoFinanceiraServer::ClienteNota(bool Faturamento) {
    TField* faturamento = cdsInformacaoNota->FindField(QStringLiteral("CLIENTE_FATURAMENTO"));
    if (Faturamento && faturamento && !faturamento->IsNull()) return faturamento->AsInteger();
    return cdsInformacaoNota->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
}

// Resolves the customer in this order: the contact's leasing customer, then its CDC customer (only
// with ComCDC), then the invoice's own customer. A result of 0 from a lookup counts as not found.
int TdmIntegracaoFinanceiraServer::ClienteTitulo(int Empresa, int Revenda, bool ComCDC, bool Faturamento) {
    const int contato = cdsInformacaoNota->FieldByName(QStringLiteral("CONTATO"))->AsInteger();
    int cliente = BuscaClienteLeasing(Empresa, Revenda, contato);
    if (cliente == 0 && ComCDC) cliente = BuscaClienteCDC(Empresa, Revenda, contato);
    return cliente != 0 ? cliente : ClienteNota(Faturamento);
}

// Returns the customer's highest title number of this type plus one, or 1 when the customer has
// none. The number is returned as a double, as the other number helpers expect.
double TdmIntegracaoFinanceiraServer::ProximoTituloCliente(int Empresa, int Revenda, const QString& Tipo, int Cliente) {
    const QVariant maior =
        BuscaValor(QStringLiteral("select max(TITULO) from FIN_TITULO where EMPRESA = ") + SqlInteiro(Empresa) +
                   QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and CLIENTE = ") +
                   SqlInteiro(Cliente) + QStringLiteral(" and TIPO = ") + SqlTexto(Tipo));
    return (IsNullValue(maior) ? 0 : ValueToFloat(maior)) + 1;
}

// Posts the title to accounting with kind "L", passing the invoice's operation twice, its user and
// its entry date as text. A failure only sets Erro; nothing that was written is undone.
void TdmIntegracaoFinanceiraServer::LancaContabilTitulo(int Empresa, int Revenda, TDBXCallback* cbPfMensagem,
                                                        const QString& Duplicata, const QString& Titulo) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    if (!LancaContabilidade(QStringLiteral("L"), sdsInformacaoNota->SQLConnection(), Empresa, Revenda,
                            nota("OPERACAO")->AsInteger(), nota("OPERACAO")->AsInteger(), nota("USUARIO")->AsInteger(),
                            cbPfMensagem, SqlNulo(), rtl::DateTimeToStr(nota("DTA_ENTRADA_SAIDA")->AsDateTime()), 0,
                            Duplicata, 0, Titulo))
        Erro = true;
}

// Returns the retained ICMS that comes off a payable, or 0. It is non-zero only for a vehicle
// invoice with a non-null retained ICMS, when the dealer's brand row is type "M" with brand
// "HOND", and when that dealer's GERAR_TITULOS_NFVEIC is "S".
double TdmIntegracaoFinanceiraServer::DeducaoIcmsRetido(int Empresa, int Revenda) {
    TField* icms = cdsInformacaoNota->FieldByName(QStringLiteral("VAL_ICMS_RETIDO"));
    if (cdsInformacaoNota->FieldByName(QStringLiteral("NOTA_VEICULO"))->AsString() != QLatin1String("S") ||
        icms->IsNull())
        return 0;
    const QString chave = QStringLiteral(" where EMPRESA = ") + SqlInteiro(Empresa) +
                          QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda);
    AbreConsulta(sdsAuxiliar, QStringLiteral("select TIPO_MARCA, MARCA from GER_REVENDA") + chave);
    const bool honda = !sdsAuxiliar->IsEmpty() &&
                       sdsAuxiliar->FieldByName(QStringLiteral("TIPO_MARCA"))->AsString() == QLatin1String("M") &&
                       sdsAuxiliar->FieldByName(QStringLiteral("MARCA"))->AsString() == QLatin1String("HOND");
    // sdsAuxiliar is shared with other methods (BaixaAdiantamento opens it too), so it is closed
    // as soon as its two fields are read.
    sdsAuxiliar->Close();
    if (!honda) return 0;
    const QString gera =
        ValueToText(BuscaValor(QStringLiteral("select GERAR_TITULOS_NFVEIC from HON_PARAMETRO") + chave));
    return Sim(gera) ? icms->AsFloat() : 0;
}

// Caps one installment's retention so that the installments together never go past the invoice's
// amount; the last installment takes whatever remains. Example: invoice 50, already 45, part 8
// gives 5, and with Resto it gives 5 whatever the part is. Once the total is reached or exceeded,
// the remainder clamps to 0.
double TdmIntegracaoFinanceiraServer::ParteRetencao(double Parte, double TotalNota, double JaLancado, bool Resto) {
    const double falta = std::max(0.0, ArredondaCentavos(TotalNota - JaLancado));
    return Resto ? falta : std::min(Parte, falta);
}

// --- receivables ----------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloReceber(int Empresa, int Revenda, int FatOperacao,
                                                       const QString& BancoDados, double ValorInformado) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // Only the first letter of the payment type is compared. "F" counts days from the entry date,
    // "O" falls due on the entry date, any other type uses the cheque date, and "N" is also
    // treated as the last installment.
    const QString tipoPagto = condicao("TIPO_PAGTO")->AsString().left(1);
    const QString numeroNota = SqlInteiro(nota("NUMERO_NOTA_FISCAL")->AsInteger());
    const int contato = nota("CONTATO")->AsInteger();

    // 1. The first duplicate of the invoice and customer not taken yet.
    ParcelasProcessadas =
        DuplicataLivre(Empresa, Revenda, QStringLiteral("CR"), numeroNota, ClienteNota(true), ParcelasProcessadas);
    // ParcelasProcessadas keeps the free counter, so the next installment's search starts from it;
    // for example, 3 becomes duplicate "03".
    const QString duplicata = ZerosEsquerda(ParcelasProcessadas, 2);

    // 2. to 4. Customer, collection type, warranty registration.
    const int cliente = ClienteTitulo(Empresa, Revenda, true, true);
    const QString cobranca = nota("TIPO_COBRANCA")->AsString();
    // The service orders are sorted by NRO_OS; the value BuscaValor returns from that result is
    // stored as RG_GARANTIA, or null.
    const QVariant rgGarantia =
        BuscaValor(QStringLiteral("select RG_GARANTIA from OFI_ORDEM_SERVICO where EMPRESA = ") + SqlInteiro(Empresa) +
                   QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and CONTATO = ") +
                   SqlInteiro(contato) + QStringLiteral(" order by NRO_OS"));

    // 5. The number: the invoice's, or the one "FATURA" number all receivables of the call share.
    QString titulo = numeroNota;
    // Unless NotaFiscalFatura is 'S', one FATURA number is taken the first time and kept in
    // sPvFatura. Later receivables reuse it for as long as sPvFatura is not cleared.
    if (NotaFiscalFatura != QLatin1Char('S')) {
        if (sPvFatura.isEmpty())
            sPvFatura = SqlInteiro(BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                                          QStringLiteral("FIN_TITULO"), QStringLiteral("FATURA"), 1));
        titulo = sPvFatura;
    }

    // 6. The due date.
    const rtl::TDateTime entrada = rtl::Int(nota("DTA_ENTRADA_SAIDA")->AsDateTime());
    QVariant vencimento;
    if (tipoPagto == QLatin1String("F"))
        vencimento =
            rtl::ToQDateTime(entrada + cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger());
    else if (tipoPagto == QLatin1String("O"))
        vencimento = rtl::ToQDateTime(entrada);
    else
        vencimento = condicao("DTA_VENCIMENTO_CHEQUE")->Value();

    // 7. and 8. The administration fee and the value: the last installment (and a single one) takes the rest.
    const double valorCondicao = condicao("VAL_OPERACAO_CONDICAO")->AsFloat();
    // A non-zero informed value replaces the condition value both for the fee and for the
    // installment itself.
    const double base = ValorInformado != 0 ? ValorInformado : valorCondicao;
    // The fee is Taxa percent of the base, rounded to cents, unless the condition says to discount
    // it elsewhere; a base of 1000 with Taxa 2.5 gives 25.00.
    const double taxa =
        Sim(condicao("DESCONTAR_TAXA_ADMIN_PAGTO_TR")->AsString()) ? 0 : Arredonda(base * Taxa / 100, -2);
    // An installment is the last when the type is "N" or when the count of day records equals
    // ParcelasProcessadasCR.
    const bool ultima = tipoPagto == QLatin1String("N") ||
                        (cdsCondicaoDias->Active() && cdsCondicaoDias->RecordCount() == ParcelasProcessadasCR);
    double valor = 0;
    if (ValorInformado != 0) {
        // An informed value is used whole, less the fee; it is not split by percentage.
        valor = ValorInformado - taxa;
    } else {
        const double liquido = ArredondaCentavos(valorCondicao - taxa);
        // Worked example: a net of 975 in three installments of 33.33% gives 324.97 twice, so
        // ValorTotal is 649.94 and the last takes 325.06. This works only if ValorTotal holds just
        // this condition's earlier installments.
        valor = ultima ? ArredondaCentavos(liquido - ValorTotal)
                       : ArredondaCentavos(cdsCondicaoDias->FieldByName(QStringLiteral("PERAMORTIZA"))->AsFloat() *
                                           liquido / 100);
    }
    ValorTotal += valor;

    // 9. The collection fee of a term condition.
    const int banco = condicao("BANCO")->AsInteger();
    double taxaCobranca = 0;
    // The collection fee applies only to types "F" and "N", and only when the condition does not
    // use the accessory fee.
    if ((tipoPagto == QLatin1String("F") || tipoPagto == QLatin1String("N")) &&
        !Sim(condicao("UTILIZA_TAXA_ACESSORIOS")->AsString()))
        taxaCobranca = BuscaTaxaCobranca(Empresa, Revenda, banco, cliente, nota("DEPARTAMENTO")->AsInteger());

    // 10. The retention shares; the call's receivables never carry more than the invoice's retention.
    QString pis = SqlNulo(), cofins = SqlNulo(), csll = SqlNulo();
    const double csllNota = nota("VAL_CSLL")->AsFloat(), pisNota = nota("VAL_PIS_SUBST_TRIBUTARIA")->AsFloat(),
                 cofinsNota = nota("VAL_COFINS_SUBST_TRIBUTA")->AsFloat();
    // Retentions are computed only when the invoice has some. Each share comes from this value
    // against the invoice total and is then capped by what the earlier installments already took.
    if (csllNota > 0 || pisNota > 0 || cofinsNota > 0) {
        double parteCsll = 0, partePis = 0, parteCofins = 0;
        CalculaRetencoes(valor, nota("TOT_NOTA_FISCAL")->AsFloat(), csllNota, pisNota, cofinsNota, parteCsll, partePis,
                         parteCofins);
        parteCsll = ParteRetencao(parteCsll, csllNota, tot_csll, ultima);
        partePis = ParteRetencao(partePis, pisNota, tot_pis, ultima);
        parteCofins = ParteRetencao(parteCofins, cofinsNota, tot_cofins, ultima);
        // These running totals are what ParteRetencao reads on the next installment, so they must
        // start from zero for each invoice.
        tot_csll += parteCsll;
        tot_pis += partePis;
        tot_cofins += parteCofins;
        csll = SqlValorRetencao(parteCsll);
        pis = SqlValorRetencao(partePis);
        cofins = SqlValorRetencao(parteCofins);
    }

    // 11. The title.
    TLinha linha;
    // An empty collection type is written as "S".
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", titulo)(
        "DUPLICATA", SqlTexto(duplicata))("CLIENTE", SqlInteiro(cliente))("TIPO", SqlTexto(QStringLiteral("CR")))(
        "TIPO_COBRANCA", SqlTexto(cobranca.isEmpty() ? QStringLiteral("S") : cobranca))(
        "RG_GARANTIA", SqlTextoOuNulo(rgGarantia))("IMPRESSAO", SqlTexto(QStringLiteral("N")));
    // ColunasTitulo runs after the key columns and before the date and value columns; it also
    // rewinds cdsInformacaoNota.
    ColunasTitulo(linha, Empresa, Revenda, FatOperacao, BancoDados, true);
    linha("DTA_VENCIMENTO", SqlDataOuNulo(BancoDados, vencimento))("PAGAR_RECEBER", SqlTexto(QStringLiteral("R")))(
        "VAL_TITULO", SqlValor(valor))("BANCO", SqlInteiroOuNulo(condicao("BANCO")->Value()))("VAL_PIS", pis)(
        "VAL_COFINS", cofins)("VAL_CSLL", csll)("TAXA_COBRANCA", SqlNumero(taxaCobranca))(
        "ORIGEM", ValidaOrigem(Empresa, Revenda, condicao("ORIGEM")->AsString()))(
        "BASE_PCC", SqlValor(BasePccTitulo(valor, true)))("CONTRA_APRESENTACAO",
                                                          SqlTextoOuNulo(condicao("CONTRA_APRESENTACAO")->Value()))(
        "CONDICAO", SqlInteiroOuNulo(condicao("CONDICAO")->Value()))(
        "IDENTIFICACAO",
        SqlTextoOuNulo(condicao("IDENTIFICACAO")->Value()))("NRO_PAC", SqlTextoOuNulo(condicao("NRO_PAC")->Value()))(
        "DES_PAGAMENTO", SqlTextoOuNulo(condicao("DES_PAGAMENTO")->Value()))("TAXA_ADMINISTRADORA", SqlNumero(Taxa))(
        "CONTADOR_OPERACAO_CONDICAO", SqlInteiroOuNulo(condicao("CONTADOR")->Value()));
    // A receivable is inserted without accounting integration; if the insert fails, the proposal
    // link and the gate release are both skipped.
    if (!GravaLinha(QStringLiteral("FIN_TITULO"), linha, false, {}, Empresa, Revenda, nullptr)) return;

    // 12. and 13. The proposal payment it stands for, and its gate release.
    const double numero = titulo.toDouble();
    // Each step is guarded on Erro on its own, so a failing proposal link stops the gate release.
    if (!Erro)
        VinculaPagamentoProposta(Empresa, Revenda, contato, nota("OPERACAO")->AsInteger(), numero, cliente,
                                 condicao("CONDICAO")->AsInteger(), duplicata, QStringLiteral("CR"), BancoDados, valor,
                                 IsNullValue(vencimento) ? 0 : ValueToDateTime(vencimento), QLatin1Char('N'));
    if (!Erro)
        GravaPortaria(Empresa, Revenda, numero, FatOperacao, cliente, nota("DEPARTAMENTO")->AsInteger(), duplicata,
                      SqlNulo(), QStringLiteral("CR"), QStringLiteral("N"), valor, 0);
}

// --- payables -----------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaTituloPagar(int Empresa, int Revenda, int FatOperacao,
                                                     const QString& BancoDados, double ValorInformado,
                                                     TDBXCallback* cbPfMensagem, bool IntegraContabil) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // The first letter decides both the due date and whether this is the last installment.
    const QString tipoPagto = condicao("TIPO_PAGTO")->AsString().left(1);
    const QString numeroNota = SqlInteiro(nota("NUMERO_NOTA_FISCAL")->AsInteger());
    const QString chave = QStringLiteral(" where EMPRESA = ") + SqlInteiro(Empresa) +
                          QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda);

    // The duplicate: the next free one of the invoice's customer, or the forecast duplicate of a forecast title.
    ParcelasProcessadas =
        DuplicataLivre(Empresa, Revenda, QStringLiteral("CP"), numeroNota, ClienteNota(false), ParcelasProcessadas);
    // A forecast title's first installment (counter below 2) can take the dealer's
    // DUPLICATA_PREVISAO instead. That happens only when the parameter is set, is not "NN" in any
    // case, and no CP title of this number already uses it; that check ignores the customer.
    QString duplicata = ZerosEsquerda(ParcelasProcessadas, 2);
    const QString previsao = nota("PREVISAO")->AsString();
    const bool previsto = !previsao.isEmpty() && previsao != QLatin1String("N");
    if (previsto && ParcelasProcessadas < 2) {
        const QString duplicataPrevisao =
            ValueToText(BuscaValor(QStringLiteral("select DUPLICATA_PREVISAO from FIN_PARAMETRO") + chave));
        if (!duplicataPrevisao.isEmpty() && duplicataPrevisao.toUpper() != QLatin1String("NN") &&
            ValueToInt64(BuscaValor(QStringLiteral("select count(*) from FIN_TITULO") + chave +
                                    QStringLiteral(" and TIPO = 'CP' and TITULO = ") + numeroNota +
                                    QStringLiteral(" and DUPLICATA = ") + SqlTexto(duplicataPrevisao))) == 0)
            duplicata = duplicataPrevisao;
    }

    // The due date: a term installment counts from the base the condition names, never before the processing
    // date when the dealer asks so.
    QVariant vencimento = condicao("DTA_VENCIMENTO_CHEQUE")->Value();
    // A term installment counts its days from a base date: "P" is the current date, "E" the entry
    // date, and anything else the document date. For example, a document date on day D with 30
    // days falls due on D + 30.
    if (tipoPagto == QLatin1String("F")) {
        const QString baseData = condicao("DTA_BASE_PAGAMENTO")->AsString();
        const rtl::TDateTime base = baseData == QLatin1String("P")   ? DataAtual
                                    : baseData == QLatin1String("E") ? nota("DTA_ENTRADA_SAIDA")->AsDateTime()
                                                                     : nota("DTA_DOCUMENTO")->AsDateTime();
        rtl::TDateTime data =
            rtl::Int(base) + cdsCondicaoDias->FieldByName(QStringLiteral("QUANTIDADE_DIAS"))->AsInteger();
        // The processing date comes from Aplicacao when there is one, otherwise the current date.
        // The due date is raised to it only when NAOGERAR_TITPAGAR_MENOR_DTPROC is "S".
        const rtl::TDateTime processamento = rtl::Int(Aplicacao ? Aplicacao->DataProcessamento() : DataAtual);
        if (data < processamento &&
            Sim(ValueToText(
                BuscaValor(QStringLiteral("select NAOGERAR_TITPAGAR_MENOR_DTPROC from FIN_PARAMETRO") + chave))))
            data = processamento;
        vencimento = rtl::ToQDateTime(data);
    }

    // The value, less the retained ICMS deduction.
    const double deducao = DeducaoIcmsRetido(Empresa, Revenda);
    double valor = ValorInformado;
    // An informed value is written as given, with no deduction and no split.
    if (ValorInformado == 0) {
        const double v = ArredondaCentavos(condicao("VAL_OPERACAO_CONDICAO")->AsFloat());
        const bool ultima = tipoPagto == QLatin1String("N") ||
                            (cdsCondicaoDias->Active() && cdsCondicaoDias->RecordCount() == ParcelasProcessadasCR);
        valor = ultima
                    ? ArredondaCentavos(v - ValorTotal - deducao)
                    : ArredondaCentavos(
                          cdsCondicaoDias->FieldByName(QStringLiteral("PERAMORTIZA"))->AsFloat() * v / 100 - deducao);
    }
    ValorTotal += valor;

    // The origin: the condition's, else the invoice's.
    QVariant origem = condicao("ORIGEM")->Value();
    // A null condition origin falls back to the invoice's origin, and the chosen one is used both
    // in the row and in the cross reference.
    if (IsNullValue(origem)) origem = nota("ORIGEM")->Value();
    const QString origemTexto = SqlInteiroOuNulo(origem);

    TLinha linha;
    // A payable is numbered with the invoice number and always carries the invoice's billing
    // customer, not the leasing or CDC one.
    linha("EMPRESA", SqlInteiro(Empresa))("REVENDA", SqlInteiro(Revenda))("TITULO", numeroNota)(
        "DUPLICATA", SqlTexto(duplicata))("CLIENTE", SqlInteiro(ClienteNota(true)))(
        "TIPO", SqlTexto(QStringLiteral("CP")))("TIPO_COBRANCA", SqlTexto(QStringLiteral("S")));
    ColunasTitulo(linha, Empresa, Revenda, FatOperacao, BancoDados, false);
    linha("DTA_VENCIMENTO", SqlDataOuNulo(BancoDados, vencimento))("PAGAR_RECEBER", SqlTexto(QStringLiteral("P")))(
        "VAL_TITULO", SqlValor(valor))("BANCO", SqlInteiroOuNulo(condicao("BANCO")->Value()))(
        "PREVISAO", SqlTexto(previsto ? previsao.left(1) : QStringLiteral("N")))("ORIGEM", origemTexto)(
        "BASE_PCC", SqlValor(BasePccTitulo(valor, false)))("CONDICAO", SqlInteiroOuNulo(condicao("CONDICAO")->Value()));
    // The bank and the origin go through InteiroOuMenosUm before they reach the cross reference
    // lookup.
    const TRefCruzada ref{QStringLiteral("CP"),
                          QStringLiteral("LC"),
                          QStringLiteral("S"),
                          -1,
                          InteiroOuMenosUm(condicao("BANCO")->Value()),
                          InteiroOuMenosUm(origem)};
    // The accounting entry is made only when integration was asked for and the insert, with its
    // cross reference, succeeded.
    if (GravaLinha(QStringLiteral("FIN_TITULO"), linha, IntegraContabil, ref, Empresa, Revenda, cbPfMensagem) &&
        IntegraContabil)
        LancaContabilTitulo(Empresa, Revenda, cbPfMensagem, duplicata, numeroNota);
}

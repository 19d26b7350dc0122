// Tax helpers of the general server module: the general module library's CFOP and taxation answers, PIS and
// COFINS rates by NCM range, the NF-e presence indicator and final-consumer flag of a sale, the ICMS of
// freight, charges and insurance, IPI, the ICMS rate of a CFOP, and the write-back of an invoice's totals.
#include <QRegularExpression>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/module_libraries.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using consulta::Abre;

namespace {

// Reads a named field of the current row as text; every caller here reads it only after checking
// Eof.
QString Texto(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsString();
}

// A number as SQL writes it ("-1234.56", no thousands separator): bound as a whole number or a double;
// anything else raises rtl::EConvertError naming the text.
QVariant NumeroSQL(const QString& texto) {
    // Accepts an optional sign with digits and an optional fraction, or a bare fraction: "-3.50",
    // "12", ".5" and "5." pass, while "1,5" and "1e3" fail. Spaces around the number are trimmed
    // first, but the message quotes the untrimmed text.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch())
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid SQL number").arg(texto));
    // Without a point the text binds as a 64-bit integer, so "12" gives 12. A digit run too long
    // for qint64 fails toLongLong and falls through to a double.
    if (!t.contains(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 inteiro = t.toLongLong(&ok);
        if (ok) return inteiro;
    }
    return t.toDouble();
}

// The parameter table of a contact's department, by its identification.
QString TabelaParametro(const QString& identificacao) {
    // Any identification other than V and O, the "P" default included, uses PEC_PARAMETRO. The
    // fixed names limit the concatenated table name to three values.
    if (identificacao == QLatin1String("V")) return QStringLiteral("VEI_PARAMETRO");
    if (identificacao == QLatin1String("O")) return QStringLiteral("OFI_PARAMETRO");
    return QStringLiteral("PEC_PARAMETRO");
}

} // namespace

// --- the general module library's answers -------------------------------------------------------------------------

int TdmGeralServer::RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                               int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                               const QString& NCM, int PIndicadorPresenca) {
    // Forwards its arguments unchanged to the object Geral01 builds on the module's connection,
    // adding the session id iPvIDSessao last; the three methods below do the same.
    return Geral01(Conexao()).RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                                         UFForaMunicipio, NCM, PIndicadorPresenca, iPvIDSessao);
}

int TdmGeralServer::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                         int pCodCliente, const QString& NCM, int PIndicadorPresenca) {
    return Geral01(Conexao()).RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM,
                                                   PIndicadorPresenca, iPvIDSessao);
}

int TdmGeralServer::PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                                          double& PBaseCofins) {
    return Geral01(Conexao()).PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins, iPvIDSessao);
}

void TdmGeralServer::CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                            double PValor_Item, bool PEstPecas_St, const QString& PEntradaSaida,
                                            const QString& PCalculaPisCofins, double PPctPis, double PPctCofins,
                                            double PPercentPis, double PPercentCofins,
                                            zqgeral01::TImpostosAjuste& Resultado) {
    Geral01(Conexao()).CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item,
                                              PEstPecas_St, PEntradaSaida, PCalculaPisCofins, PPctPis, PPctCofins,
                                              PPercentPis, PPercentCofins, Resultado, iPvIDSessao);
}

// --- PIS and COFINS by NCM ------------------------------------------------------------------------------------------

void TdmGeralServer::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao,
                                            int Cliente, int Tributacao, const QString& TipoItem,
                                            const QString& UFForaMunicipio, const QString& NCM,
                                            double& PctPISRefNCM, double& PctCOFINSRefNCM) {
    // Looks up the PIS and COFINS rates of the NCM range matching company, dealer, transaction,
    // state, the customer's category and the source tax code. An early return leaves both outputs
    // as the caller passed them; a lookup without a match sets both to 0.
    QString estado;
    int categoria = 0;
    bool existe = false;
    {
        // The block ends this dataset's lifetime before the rate query opens another.
        const auto ds = Abre(*this, QStringLiteral("select UF_ENTREGA, CATEGORIA from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                             {{"CLIENTE", Cliente}});
        // existe marks the customer row; without it the method returns before the rate lookup even
        // when UF is given.
        if ((existe = !ds->Eof())) {
            estado = Texto(*ds, "UF_ENTREGA");
            categoria = ds->FieldByName(QStringLiteral("CATEGORIA"))->AsInteger();
        }
    }
    // State priority is UFForaMunicipio, then the customer's UF_ENTREGA, then UF. For example,
    // UF_ENTREGA SP, UF RJ and an empty UFForaMunicipio give SP, while UFForaMunicipio MG gives
    // MG.
    if (estado.isEmpty()) estado = UF;
    if (!UFForaMunicipio.isEmpty()) estado = UFForaMunicipio;
    // No customer, no state, no NCM or a service item (TipoItem S) means no lookup.
    if (!existe || estado.isEmpty() || NCM.isEmpty() || TipoItem == QLatin1String("S")) return;

    // The NCM binds as a number so that BETWEEN compares it numerically with the range ends; any
    // non-digit, a dot included, is refused first.
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    if (!digitos.match(NCM).hasMatch())
        throw rtl::EConvertError(QStringLiteral("'%1' is not a valid NCM").arg(NCM));
    // Every key must match a row for a rate to come back.
    const auto ds = Abre(*this,
                         QStringLiteral("select PCT_PIS, PCT_COFINS from FAT_REF_NCM_COD_TRIB where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and :NCM between NCM_INICIAL and NCM_FINAL"
                                        " and TIPO_TRANSACAO = :TIPO_TRANSACAO and UF = :UF and CATEGORIA = :CATEGORIA"
                                        " and COD_TRIBUTACAO_ORI = :COD_TRIBUTACAO_ORI"),
                         {{"EMPRESA", Empresa},
                          {"REVENDA", Revenda},
                          {"NCM", NCM.toLongLong()},
                          {"TIPO_TRANSACAO", TipoTransacao},
                          {"UF", estado},
                          {"CATEGORIA", categoria},
                          {"COD_TRIBUTACAO_ORI", Tributacao}});
    PctPISRefNCM = ds->Eof() ? 0 : ds->FieldByName(QStringLiteral("PCT_PIS"))->AsFloat();
    PctCOFINSRefNCM = ds->Eof() ? 0 : ds->FieldByName(QStringLiteral("PCT_COFINS"))->AsFloat();
}

// --- presence indicator and final consumer ---------------------------------------------------------------------------

bool TdmGeralServer::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato) {
    // True when the contact has a FAT_DADO_ADICIONAL row, whatever its columns hold.
    const auto ds = Abre(*this,
                         QStringLiteral("select CONTATO from FAT_DADO_ADICIONAL where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and CONTATO = :CONTATO"),
                         {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"CONTATO", PContato}});
    return !ds->Eof();
}

void TdmGeralServer::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres,
                                              QString& PConsFinal, const QString& PUFRevenda) {
    // Sets PIndPres and PConsFinal for an invoice contact; on some paths below either one is left
    // as passed. A contact of 0 or less returns before any query and leaves
    // bPvUsarPctAcrescPartilha unchanged.
    if (PContato <= 0) return;
    // The same three-key binding serves the department, contact and additional-data queries.
    const consulta::TValores chave{{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"CONTATO", PContato}};

    // 1. The dealer's sharing flag.
    {
        const auto ds = Abre(*this,
                             QStringLiteral("select USAR_PER_ACRESCIMO_PARTILHA from GER_REVENDA where EMPRESA = :EMPRESA"
                                            " and REVENDA = :REVENDA"),
                             {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}});
        // The dealer flag is also kept in bPvUsarPctAcrescPartilha for the module; a missing
        // dealer row stores false.
        bPvUsarPctAcrescPartilha = !ds->Eof() && Texto(*ds, "USAR_PER_ACRESCIMO_PARTILHA") == QLatin1String("S");
    }
    const bool partilha = bPvUsarPctAcrescPartilha;

    // 2. The default indicator of the contact's department.
    QString identificacao;
    {
        const auto ds = Abre(*this,
                             QStringLiteral("select GD.IDENTIFICACAO from CAC_CONTATO CC inner join GER_DEPARTAMENTO GD on"
                                            " (GD.EMPRESA = CC.EMPRESA and GD.REVENDA = CC.REVENDA and GD.DEPARTAMENTO = CC.DEPARTAMENTO)"
                                            " where CC.EMPRESA = :EMPRESA and CC.REVENDA = :REVENDA and CC.CONTATO = :CONTATO"),
                             chave);
        if (!ds->Eof()) identificacao = Texto(*ds, "IDENTIFICACAO");
    }
    // A contact without a department, or with an empty identification, falls back to P, which
    // TabelaParametro maps to PEC_PARAMETRO.
    if (identificacao.isEmpty()) identificacao = QStringLiteral("P");
    QString padrao;
    {
        const auto ds = Abre(*this,
                             QStringLiteral("select CFC.INDICADOR_PRESENCA from ") + TabelaParametro(identificacao) +
                                 QStringLiteral(" PAR inner join CAC_FORMA_CONTATO CFC on (CFC.EMPRESA = PAR.EMPRESA and"
                                                " CFC.REVENDA = PAR.REVENDA and CFC.FORMA_CONTATO = PAR.FORMA_CONTATO)"
                                                " where PAR.EMPRESA = :EMPRESA and PAR.REVENDA = :REVENDA"),
                             {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}});
        // padrao stays empty when the parameter row or its contact form is missing; Trim keeps a
        // blank indicator from counting as a default.
        if (!ds->Eof()) padrao = rtl::Trim(Texto(*ds, "INDICADOR_PRESENCA"));
    }
    // The default indicator wins when there is one and the dealer does not share the ICMS.
    const bool usaPadrao = !padrao.isEmpty() && !partilha;

    // The contact with its form, customer and category.
    const auto contato = Abre(*this,
                              QStringLiteral("select CFC.INDICADOR_PRESENCA, FC.UF_ENTREGA, FC.FISJUR, FCC.CONSUMIDOR_FINAL"
                                             " from CAC_CONTATO CC left join CAC_FORMA_CONTATO CFC on (CFC.EMPRESA = CC.EMPRESA"
                                             " and CFC.REVENDA = CC.REVENDA and CFC.FORMA_CONTATO = CC.FORMA_CONTATO)"
                                             " left join FAT_CLIENTE FC on (FC.CLIENTE = CC.CLIENTE)"
                                             " left join FAT_CATEGORIA_CLIENTE FCC on (FCC.CATEGORIA = FC.CATEGORIA)"
                                             " where CC.EMPRESA = :EMPRESA and CC.REVENDA = :REVENDA and CC.CONTATO = :CONTATO"),
                              chave);
    // 3. The UF rule: another state than the dealer's, with sharing, is a non-presential sale.
    const QString ufCliente = contato->Eof() ? QString() : Texto(*contato, "UF_ENTREGA");
    // For example, a dealer in SP with sharing and a customer delivering in RJ gives 3, and the
    // same customer without sharing gives 1. A missing contact row leaves ufCliente empty, which
    // differs from any non-empty PUFRevenda.
    const int regraUF = ufCliente != PUFRevenda && partilha ? 3 : 1;

    // 4. The invoice's additional data decide first.
    const auto adicional = Abre(*this,
                                QStringLiteral("select FDA.CONSUMIDOR_FINAL, FDA.INDICADOR_PRESENCA, FC.FISJUR,"
                                               " FCC.CONSUMIDOR_FINAL as CONSUMIDOR_FINAL_CATEGORIA from FAT_DADO_ADICIONAL FDA"
                                               " left join CAC_CONTATO CC on (CC.EMPRESA = FDA.EMPRESA and CC.REVENDA = FDA.REVENDA"
                                               " and CC.CONTATO = FDA.CONTATO) left join FAT_CLIENTE FC on (FC.CLIENTE = CC.CLIENTE)"
                                               " left join FAT_CATEGORIA_CLIENTE FCC on (FCC.CATEGORIA = FC.CATEGORIA)"
                                               " where FDA.EMPRESA = :EMPRESA and FDA.REVENDA = :REVENDA and FDA.CONTATO = :CONTATO"),
                                chave);
    // The invoice's own CONSUMIDOR_FINAL wins over the category's; PConsFinal keeps its passed
    // value when both are empty.
    if (!adicional->Eof()) {
        const QString proprio = Texto(*adicional, "CONSUMIDOR_FINAL");
        const QString categoria = Texto(*adicional, "CONSUMIDOR_FINAL_CATEGORIA");
        if (!proprio.isEmpty()) PConsFinal = proprio;
        else if (!categoria.isEmpty()) PConsFinal = categoria;
        // A person (FISJUR F) marked N whose category says S becomes a final consumer: own N with
        // category S gives S.
        if (PConsFinal == QLatin1String("N") && Texto(*adicional, "FISJUR") == QLatin1String("F") &&
            categoria == QLatin1String("S"))
            PConsFinal = QStringLiteral("S");
        const dal::TField* indicador = adicional->FieldByName(QStringLiteral("INDICADOR_PRESENCA"));
        // A stored indicator wins; otherwise the department default applies when usaPadrao holds,
        // else the UF rule.
        if (!indicador->IsNull()) PIndPres = indicador->AsInteger();
        else PIndPres = usaPadrao ? rtl::StrToInt(padrao) : regraUF;
        return;
    }

    // 5. Otherwise the contact itself.
    if (contato->Eof()) {
        if (usaPadrao) PIndPres = rtl::StrToInt(padrao);
        return;
    }
    const QString categoria = Texto(*contato, "CONSUMIDOR_FINAL");
    // Here the consumer flag comes only from the customer's category.
    if (!categoria.isEmpty()) PConsFinal = categoria;
    const dal::TField* forma = contato->FieldByName(QStringLiteral("INDICADOR_PRESENCA"));
    // Priority is the default first; then the UF rule when the form's indicator is null; then the
    // form's indicator when sharing, or 1 without sharing. So without sharing and without a
    // default the result is always 1.
    if (usaPadrao) PIndPres = rtl::StrToInt(padrao);
    else if (forma->IsNull()) PIndPres = regraUF;
    else PIndPres = partilha ? forma->AsInteger() : 1;
}

// --- ICMS of freight, charges and insurance ---------------------------------------------------------------------------

double TdmGeralServer::CalculaICMSAdicional(bool trunca, double valor, int codigo, double& PValIsento,
                                            double& PValOutros, double& PValBase, double& PAliq_ICMS,
                                            double& PICMS_Reduzido, const QString& PBCReduz, QString PBcRedIsenOut,
                                            bool& PIcmsRetido) {
    // Works out the ICMS of an extra amount (freight, charges or insurance) from the session
    // company's tax code, adding the untaxed share to PValIsento or PValOutros; PAliq_ICMS is only
    // read. An unknown code returns 0 and writes no output.
    const auto ds = Abre(*this,
                         QStringLiteral("select BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT from"
                                        " GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA and CODIGO_TRIBUTACAO = :CODIGO"),
                         {{"EMPRESA", Aplicacao->Empresa()}, {"CODIGO", codigo}});
    if (ds->Eof()) return 0;
    // Set for any known code, taxed or not.
    PIcmsRetido = Texto(*ds, "SUBSTITUICAO") == QLatin1String("S");
    // PBcRedIsenOut is taken by value, so the value read here serves only the test below and never
    // reaches the caller.
    PBcRedIsenOut = Texto(*ds, "BCRED_ISEN_OUT");
    // Reset before the operation test, so untaxed codes also report no reduced ICMS.
    PICMS_Reduzido = 0;

    const QString operacao = Texto(*ds, "OPERACAO_FISCAL");
    // Any operation other than 1 is untaxed: the whole value goes to PValOutros for 3 and to
    // PValIsento for anything else. The method then returns 0 and leaves PValBase untouched.
    if (operacao != QLatin1String("1")) {
        (operacao == QLatin1String("3") ? PValOutros : PValIsento) += valor;
        return 0;
    }
    // ICMS and base to even, the reduced ICMS away from zero; or all three cut to cents.
    const auto par = [trunca](double v) { return trunca ? TruncaDecimais(v, 2) : rtl::RoundTo(v, -2); };
    const auto longe = [trunca](double v) { return trunca ? TruncaDecimais(v, 2) : rtl::SimpleRoundTo(v, -2); };
    const double aliquota = PAliq_ICMS;
    const double pctBase = ds->FieldByName(QStringLiteral("BASE_ICM"))->AsFloat();
    const bool reduz = PBCReduz == QLatin1String("S");
    // Example: valor 1000, BASE_ICM 60 and aliquota 18 give 1000 × 0.6 × 0.18 = 108.00.
    const double icms = par(valor * pctBase / 100 * aliquota / 100);
    // When a reduced base is flagged and BASE_ICM is under 100, the base is the full value, 1000
    // in the example; otherwise the percentage applies, giving 600.
    const double base = pctBase < 100 && reduz ? valor : par(valor * pctBase / 100);
    PValBase = base;
    // Traced with base 1000 and aliquota 18: 180.00 minus 108 / 100 = 1.08 gives 178.92. The
    // result is 0 when PBCReduz is not S.
    PICMS_Reduzido = reduz ? longe(longe(aliquota / 100 * base) - icms / 100) : 0;
    // Without reduction the example's 400 (1000 − 600) goes to PValIsento. When reduz holds and
    // BASE_ICM is under 100, base equals valor, so the amount added is 0 in either branch.
    if (reduz && pctBase < 100 && PBcRedIsenOut == QLatin1String("O")) PValOutros += valor - base;
    else PValIsento += valor - base;
    return icms;
}

double TdmGeralServer::CalculaICMSFrete(const QString& PArredonda, double PValorFrete, int PCodtrib_frete,
                                        double& PValIsento, double& PValOutros, double& PValBase, double& PAliq_ICMS,
                                        double& PICMS_Reduzido, const QString& PBCReduz, const QString& PBcRedIsenOut,
                                        const QString&, bool& PIcmsRetido) {
    // Freight truncates to cents when PArredonda is N and rounds otherwise; charges and insurance
    // below always round. None of the three uses the unnamed text parameter.
    return CalculaICMSAdicional(PArredonda == QLatin1String("N"), PValorFrete, PCodtrib_frete, PValIsento, PValOutros,
                                PValBase, PAliq_ICMS, PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PIcmsRetido);
}

double TdmGeralServer::CalculaICMSEncargos(double PValorEncargos, int PCodtrib_Encargos, double& PValIsento,
                                           double& PValOutros, double& PValBase, double& PAliq_ICMS,
                                           double& PICMS_Reduzido, const QString& PBCReduz,
                                           const QString& PBcRedIsenOut, const QString&, bool& PIcmsRetido) {
    return CalculaICMSAdicional(false, PValorEncargos, PCodtrib_Encargos, PValIsento, PValOutros, PValBase, PAliq_ICMS,
                                PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PIcmsRetido);
}

double TdmGeralServer::CalculaICMSSeguro(double PValorSeguro, int PCodtrib_Seguro, double& PValIsento,
                                         double& PValOutros, double& PValBase, double& PAliq_ICMS,
                                         double& PICMS_Reduzido, const QString& PBCReduz, const QString& PBcRedIsenOut,
                                         const QString&, bool& PIcmsRetido) {
    return CalculaICMSAdicional(false, PValorSeguro, PCodtrib_Seguro, PValIsento, PValOutros, PValBase, PAliq_ICMS,
                                PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PIcmsRetido);
}

// --- IPI, ICMS rate, invoice totals ----------------------------------------------------------------------------------

bool TdmGeralServer::ItemTributaIPI(int PEmpresa, int CodigoInterno) {
    // True only when the item exists and IPI_VENDA is S.
    const auto ds = Abre(*this,
                         QStringLiteral("select IPI_VENDA from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA"
                                        " and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                         {{"EMPRESA", PEmpresa}, {"ITEM_ESTOQUE", CodigoInterno}});
    return !ds->Eof() && Texto(*ds, "IPI_VENDA") == QLatin1String("S");
}

double TdmGeralServer::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda) {
    // A value of -1 for company or dealer means the session's own; an unknown CFOP gives rate 0.
    const auto ds = Abre(*this,
                         QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"),
                         {{"EMPRESA", pEmpresa == -1 ? Aplicacao->Empresa() : pEmpresa},
                          {"REVENDA", pRevenda == -1 ? Aplicacao->Revenda() : pRevenda},
                          {"CFOP", PCfop}});
    return ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
}

// Writes an invoice header's tax and cost totals, given as SQL number texts, for the session
// company and dealer. Contact and invoice number also go through NumeroSQL, while series and
// transaction stay text. TOT_CUSTO_MEDIO takes PCustoComICMSRet and TOT_CUSTO_MEDIO_SEM_ICMSRET
// takes PCustoSemICMSRet, even though both come last among the parameters. A key that matches no
// row changes nothing.
void TdmGeralServer::AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                                         const QString& PSerie, const QString& PBaseICMS, const QString& PValorICMS,
                                         const QString& PIsento, const QString& POutros, const QString& PBaseICMSRet,
                                         const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                                         const QString& PValorICMS_Outros, const QString& PBasePis,
                                         const QString& PValorPis, const QString& PBaseCofins,
                                         const QString& PValorCofins, const QString& PCustoComICMSRet,
                                         const QString& PCustoSemICMSRet) {
    // Every number is read before the statement runs, so a bad one writes nothing.
    consulta::Executa(Conexao(),
                      QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_BASE_ICMS = :VAL_BASE_ICMS, VAL_ICMS = :VAL_ICMS,"
                                     " VAL_ISENTO = :VAL_ISENTO, VAL_OUTROS_ICMS = :VAL_OUTROS_ICMS,"
                                     " TOT_CUSTO_MEDIO = :TOT_CUSTO_MEDIO,"
                                     " TOT_CUSTO_MEDIO_SEM_ICMSRET = :TOT_CUSTO_MEDIO_SEM_ICMSRET,"
                                     " VAL_BASE_ICM_RETIDO = :VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO = :VAL_ICMS_RETIDO,"
                                     " BASE_ICMS_AUX_OUTROS = :BASE_ICMS_AUX_OUTROS,"
                                     " VALOR_ICMS_AUX_OUTROS = :VALOR_ICMS_AUX_OUTROS, VAL_BASE_PIS = :VAL_BASE_PIS,"
                                     " VAL_PIS = :VAL_PIS, VAL_BASE_COFINS = :VAL_BASE_COFINS, VAL_COFINS = :VAL_COFINS"
                                     " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"
                                     " and NUMERO_NOTA_FISCAL = :NUMERO_NOTA_FISCAL and SERIE_NOTA_FISCAL = :SERIE"
                                     " and TIPO_TRANSACAO = :TIPO_TRANSACAO"),
                      {{"VAL_BASE_ICMS", NumeroSQL(PBaseICMS)},
                       {"VAL_ICMS", NumeroSQL(PValorICMS)},
                       {"VAL_ISENTO", NumeroSQL(PIsento)},
                       {"VAL_OUTROS_ICMS", NumeroSQL(POutros)},
                       {"TOT_CUSTO_MEDIO", NumeroSQL(PCustoComICMSRet)},
                       {"TOT_CUSTO_MEDIO_SEM_ICMSRET", NumeroSQL(PCustoSemICMSRet)},
                       {"VAL_BASE_ICM_RETIDO", NumeroSQL(PBaseICMSRet)},
                       {"VAL_ICMS_RETIDO", NumeroSQL(PValorICMSRet)},
                       {"BASE_ICMS_AUX_OUTROS", NumeroSQL(PBaseICMS_Outros)},
                       {"VALOR_ICMS_AUX_OUTROS", NumeroSQL(PValorICMS_Outros)},
                       {"VAL_BASE_PIS", NumeroSQL(PBasePis)},
                       {"VAL_PIS", NumeroSQL(PValorPis)},
                       {"VAL_BASE_COFINS", NumeroSQL(PBaseCofins)},
                       {"VAL_COFINS", NumeroSQL(PValorCofins)},
                       {"EMPRESA", Aplicacao->Empresa()},
                       {"REVENDA", Aplicacao->Revenda()},
                       {"CONTATO", NumeroSQL(PNrContato)},
                       {"NUMERO_NOTA_FISCAL", NumeroSQL(PNrNota)},
                       {"SERIE", PSerie},
                       {"TIPO_TRANSACAO", PTransacao}});
}

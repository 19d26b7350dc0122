// Invoice item taxes on the server side: the ICMS of a part line, the retained ICMS of a line, the IPI
// classification, the IPI and PIS/COFINS tax situations, the IR withholding rate of a customer, the origin
// letter of an invoice and the tax totals of an invoice header. Values reach the database bound.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/icms_retido.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Hundredths as the tax rules round them (a decimal half cent upward).
double Centesimos(double x) {
    return Arredonda(x, -2);
}

// Reads a column of the current row as a number without checking Eof. Callers that may find no row
// test Eof before calling it.
double Numero(const TDataSet* ds, const char* campo) {
    return ds->FieldByName(QLatin1String(campo))->AsFloat();
}
// Same as Numero but returns text; the "S"/"N" tax flags of this file are compared through it.
QString Texto(const TDataSet* ds, const char* campo) {
    return ds->FieldByName(QLatin1String(campo))->AsString();
}

// The brand tables whose rows link an outgoing invoice to a repurchase or a parts order.
QString TabelaVinculoMarca(const QString& marca) {
    if (marca == QLatin1String("CUMI")) return QStringLiteral("CUM_PARTNET");
    if (marca == QLatin1String("MBB")) return QStringLiteral("MBB_RECOMPRA");
    if (marca == QLatin1String("GM")) return QStringLiteral("GMC_RECOMPRA");
    return {};
}

// The condition of an invoice on the alias (bound as :EMPRESA ... :CONTADOR).
QString CondicaoNota(const QString& alias) {
    // With alias "NOTA" every column reads NOTA.EMPRESA and so on; an empty alias leaves the
    // columns bare. The leading space lets the text follow a trailing "where" or "and" directly.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral(" %1EMPRESA = :EMPRESA and %1REVENDA = :REVENDA and %1NUMERO_NOTA_FISCAL = :NUMERO"
                          " and %1SERIE_NOTA_FISCAL = :SERIE and %1TIPO_TRANSACAO = :TIPO and %1CONTADOR = :CONTADOR")
        .arg(a);
}

// The customer column of the IR rate, by the first letter of the kind of goods; the constant 0 for any other.
QString ExpressaoAliquotaIR(const QString& tipo) {
    // Built on the first call and shared by every later call. The keys are upper-case letters, so
    // a kind starting in lower case maps to no column.
    static const QHash<QChar, QString> colunas{
        {QLatin1Char('A'), QStringLiteral("PCT_IR_ACESSORIO")},     {QLatin1Char('C'), QStringLiteral("PCT_IR_COMBUSTIVEL")},
        {QLatin1Char('L'), QStringLiteral("PCT_IR_LUBRIFICANTES")}, {QLatin1Char('O'), QStringLiteral("PCT_IR_OUTROS")},
        {QLatin1Char('P'), QStringLiteral("PCT_IR_PECA")},          {QLatin1Char('S'), QStringLiteral("PCT_IR_SERVICO")},
        {QLatin1Char('V'), QStringLiteral("PCT_IR_VEICULO")}};
    // Only the first character counts, so "PECA" and "P" both give PCT_IR_PECA. The empty test
    // keeps at(0) from reading outside the string.
    const QString coluna = tipo.isEmpty() ? QString() : colunas.value(tipo.at(0));
    // "S" gives COALESCE(PCT_IR_SERVICO,0), so a null rate reads as 0. An unknown letter gives the
    // literal 0, which makes BuscaAliquotaIR fall back to the dealer's rate.
    return coluna.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(%1,0)").arg(coluna);
}

} // namespace

// --- ICMS of a part line ---------------------------------------------------------------------------------

double TdmFuncoesGeraisServer::CalculaICMSItem(int PCodigoItem, int /*PCodigoCliente*/, const QString& PCodigoTransacao,
                                               double PValLiquidoItem_I, TDBXCallback* cbPfMensagem, int pEmpresa,
                                               int pRevenda) {
    // Both -1 means the caller asked for the session's dealer, so the session's state is used
    // below without a query.
    const bool daSessao = pEmpresa == -1 && pRevenda == -1;
    // Either argument set to -1 on its own takes the session's value. For example, pEmpresa -1
    // with pRevenda 3 means the session's company with dealer 3.
    const int e = pEmpresa == -1 ? Aplicacao->Empresa() : pEmpresa;
    const int r = pRevenda == -1 ? Aplicacao->Revenda() : pRevenda;
    const double V = PValLiquidoItem_I;

    // The dealer row supplies the PIS and COFINS rates and the SUFRAMA northeast flag.
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("select PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE from GER_REVENDA"
                                          " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                           {{"EMPRESA", e}, {"REVENDA", r}});
    const double pctPis = Numero(ds, "PCT_PIS"), pctCofins = Numero(ds, "PCT_COFINS");
    // Only the exact flag "S" turns the rule on; any other value, or null, leaves it off.
    const bool suframaNordeste = Texto(ds, "UTILIZA_SUFRAMA_NORDESTE") == QLatin1String("S");
    ds->Close();

    ds = Abre(sdsAux,
              QStringLiteral("select CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS, POSICAO_FISCAL from PEC_ITEM_ESTOQUE"
                             " where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM"),
              {{"EMPRESA", e}, {"ITEM", PCodigoItem}});
    // The item's own tax code is translated below. Under the new cross-reference rule it is also
    // passed to the CFOP search as it is.
    const int codigoItem = ds->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_S"))->AsInteger();
    const double basePis = Numero(ds, "BASE_PIS"), baseCofins = Numero(ds, "BASE_COFINS");
    const QString ncm = Texto(ds, "POSICAO_FISCAL");
    ds->Close();

    // The translation uses the session's customer; the customer argument of this method is never
    // read.
    const int traduzido = dmGeralServer->RetornaCodTributacao(e, r, PCodigoTransacao, codigoItem,
                                                              Aplicacao->Codigo_do_Cliente(), QString(), 0);
    // With the new cross-reference the CFOP search takes the item's own code, otherwise the
    // translated one. The tax code row below is always read by the translated code.
    const int codigoBusca = dmGeralServer->UtilizaNovaRefCTCFOP() ? codigoItem : traduzido;

    double pis = 0, cofins = 0;
    // PIS and COFINS join the result only under the SUFRAMA northeast rule, and only when both
    // bases are set. Example: V=100, base 100, rate 1.65 gives Centesimos(10000)=10000, then
    // /100=100, then *1.65/100=1.65.
    if (suframaNordeste && basePis > 0 && baseCofins > 0) {
        pis = Centesimos(Centesimos(V * basePis) / 100 * pctPis / 100);
        cofins = Centesimos(Centesimos(V * baseCofins) / 100 * pctCofins / 100);
    }

    ds = Abre(sdsAux,
              QStringLiteral("select OPERACAO_FISCAL, BASE_ICM, SUBSTITUICAO from GER_CODIGO_TRIBUTACAO"
                             " where EMPRESA = :EMPRESA and CODIGO_TRIBUTACAO = :CODIGO"),
              {{"EMPRESA", e}, {"CODIGO", traduzido}});
    const int operacaoFiscal = ds->FieldByName(QStringLiteral("OPERACAO_FISCAL"))->AsInteger();
    const double baseIcm = Numero(ds, "BASE_ICM");
    const bool substituicao = Texto(ds, "SUBSTITUICAO") == QLatin1String("S");
    ds->Close();

    // Another dealer's state comes from its row; the tax code read above stays in use.
    QString uf = Aplicacao->UFRevenda();
    // The state is queried only when an explicit dealer differs from the session's. Passing the
    // session's own numbers keeps UFRevenda.
    if (!daSessao && (e != Aplicacao->Empresa() || r != Aplicacao->Revenda())) {
        ds = Abre(sdsAux, QStringLiteral("SELECT UF FROM GER_REVENDA WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA"),
                  {{"EMPRESA", e}, {"REVENDA", r}});
        uf = Texto(ds, "UF");
        ds->Close();
    }

    // Outside the SUFRAMA rule, ICMS applies only to fiscal operation 1 without substitution. This
    // early 0 also drops any PIS and COFINS computed above.
    if (!((operacaoFiscal == 1 && !substituicao) || suframaNordeste)) return 0;

    // The CFOP depends on the dealer's state, the transaction, the session's customer, the search
    // code and the NCM. The letter "P" is passed as a fixed argument.
    const int cfop = dmGeralServer->RetornaCFO(e, r, uf, PCodigoTransacao, Aplicacao->Codigo_do_Cliente(), codigoBusca,
                                               QStringLiteral("P"), QString(), ncm, 0);
    // -1 means no fiscal operation matched. The user is warned through the callback, and the line
    // carries no ICMS, PIS or COFINS.
    if (cfop == -1) {
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"),
                      QStringLiteral("[Erro 2081] Não foram encontradas operações fiscais para esta situação "
                                     "(referência cruzada).Não irá calcular o valor do ICMS!"));
        return 0;
    }

    ds = Abre(sdsAux,
              QStringLiteral("select ALIQUOTA_ICMS, ANTECIPACAO, ICMS_RETIDO_SUBST from FAT_CODFISCAL_OPERACAO"
                             " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"),
              {{"EMPRESA", e}, {"REVENDA", r}, {"CFOP", cfop}});
    const double aliquota = Numero(ds, "ALIQUOTA_ICMS");
    // True only when neither the anticipation flag nor the retained-substitution flag is "S". The
    // SUFRAMA rule overrides both flags, but it does not override a zero rate.
    const bool semAntecipacao = Texto(ds, "ANTECIPACAO") != QLatin1String("S") &&
                                Texto(ds, "ICMS_RETIDO_SUBST") != QLatin1String("S");
    ds->Close();
    if (!(aliquota > 0 && (semAntecipacao || suframaNordeste))) return 0;

    // The base is rounded to hundredths first, then the tax is taken and rounded. Example: V=200,
    // BASE_ICM 100, rate 12 gives base Centesimos(20000)=20000, then 12/100*20000/100 = 24.00.
    const double icms = Centesimos(Centesimos(aliquota / 100 * Centesimos(V * baseIcm) / 100));
    // The sum is not rounded again, since each of its three parts is already in hundredths.
    return icms + pis + cofins;
}

// --- retained ICMS -----------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::CalculaValorICMSRetido(
    const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI, double Pct_Margem_Lucro,
    double Base_ICMS_Retido, double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
    double ICMS_Interestadual, double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
    double& Valor_ICMS_Operacao_Propria, const QString& PSuframa, double ValorTotalItemICMSNormal,
    double PPctCargaTribMedia, bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST,
    double PctBaseICMSRetido) {
    // Forwards to CalculaICMSRetido with the session's state added, which is empty without a
    // session. The three output references move to the end of the argument list.
    CalculaICMSRetido(PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido, Valor_Total_Item,
                      Aliquota_ICMS, Aliq_ICMS_Retido, ICMS_Interestadual, PSuframa, ValorTotalItemICMSNormal,
                      PPctCargaTribMedia, PUtilizaSuframaNordeste, PSomaIPIICMSCalcST, PctBaseICMSRetido,
                      Aplicacao ? Aplicacao->UFRevenda() : QString(), BaseF_ICMS_Retido, Valor_ICMS_Retido,
                      Valor_ICMS_Operacao_Propria);
}

void TdmFuncoesGeraisServer::CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                                                      double Valor_Total_Item, double Pct_Margem_Lucro,
                                                      double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                                      double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria) {
    // The helper takes its arguments in another order, rate and margin first. A wrong position
    // here would swap values of the same type without any compile error.
    CalculaICMSRetidoOP(Aliquota_ICMS_Ret, Pct_Margem_Lucro, Valor_Total_Item, Base_ICMS_Operacao_Propria, quantidade,
                        Basef_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria);
}

// --- IPI classification and tax situations ----------------------------------------------------------------

bool TdmFuncoesGeraisServer::EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao,
                                              int pCodigo_tribut, int pCodCliente) {
    // Only the first row found is judged; its CLIENTE decides whether this customer falls under
    // the classification.
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("select CST_IPI, CLIENTE, ENQUADRAMENTO_IPI from FAT_ENQUADRAMENTO_IPI"
                                          " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                          " and TIPO_TRANSACAO = :TIPO and CODIGO_TRIBUTACAO = :CODIGO"),
                           {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"TIPO", pTipoTransacao},
                            {"CODIGO", pCodigo_tribut}});
    bool enquadrado = false;
    // With no row the combination has no classification, so the answer stays false.
    if (!ds->Eof()) {
        const int cliente = ds->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
        // A CLIENTE of 0 or less makes the row apply to every customer; otherwise it must equal
        // pCodCliente. Example: CLIENTE 0 with pCodCliente 77 gives true, while CLIENTE 12 gives
        // false.
        enquadrado = cliente <= 0 || cliente == pCodCliente;
    }
    ds->Close();
    return enquadrado;
}

// Shared by the IPI and PIS/COFINS look-ups. pisCofins picks the table and the column suffix, and
// decides whether the credit nature column is selected. natureza may be null when no nature is
// wanted.
QString TdmFuncoesGeraisServer::CSTPorSituacao(bool pisCofins, const QString& PEmpresa, const QString& PRevenda,
                                               const QString& PTipoTransacao, const QString& PCFOP,
                                               const QString& PPessoaFisicaJurica, const QString& PComSemValor,
                                               const QString& PPosicaoFiscal, const QString& PComSemBase,
                                               QString* natureza) {
    // What the statement takes unquoted must be a number before anything runs.
    const int empresa = rtl::StrToInt(PEmpresa.trimmed());
    const int revenda = rtl::StrToInt(PRevenda.trimmed());
    const int cfop = rtl::StrToInt(PCFOP.trimmed());
    // An empty fiscal position is searched as 0, so it matches only ranges with POSICAO_FISCAL1 of
    // 0 or less.
    const qint64 posicao = PPosicaoFiscal.isEmpty() ? 0 : rtl::StrToInt64(PPosicaoFiscal.trimmed());

    const QString tabela = pisCofins ? QStringLiteral("FAT_CST_PIS_COFINS") : QStringLiteral("FAT_CST_IPI");
    const QString sufixo = pisCofins ? QStringLiteral("PIS_COFINS") : QStringLiteral("IPI");
    const QString colunas = pisCofins ? QStringLiteral("CST_PIS_COFINS, NAT_BC_CRED") : QStringLiteral("CST_IPI");
    // For IPI the statement reads COM_SEM_VALOR_IPI and COM_SEM_BASE_IPI; for PIS/COFINS it reads
    // the _PIS_COFINS columns. Only these fixed names are pasted into the text, and every caller
    // value is bound.
    const QString sql = QStringLiteral("select %1 from %2 where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                       " and TIPO_TRANSACAO = :TIPO and CODFISCAL_OPERACAO = :CFOP"
                                       " and PESSOA_FISICA_JURIDICA = :PESSOA and COM_SEM_VALOR_%3 = :VALOR"
                                       " and COM_SEM_BASE_%3 = :BASE and :POSICAO between POSICAO_FISCAL1 AND POSICAO_FISCAL2")
                            .arg(colunas, tabela, sufixo);
    // Runs the same statement with another person type, with all other parameters as given.
    auto abre = [&](const QString& pessoa) {
        return Abre(sdsAux, sql,
                    {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"TIPO", PTipoTransacao}, {"CFOP", cfop},
                     {"PESSOA", pessoa}, {"VALOR", PComSemValor}, {"BASE", PComSemBase}, {"POSICAO", posicao}});
    };
    TSQLDataSet* ds = abre(PPessoaFisicaJurica);
    // Person type "O" with no row of its own falls back to the rows of type "F". Other types get
    // no second search.
    if (ds->Eof() && PPessoaFisicaJurica == QLatin1String("O")) ds = abre(QStringLiteral("F"));
    QString cst;
    // Cleared before the search, so a caller never keeps a nature from an earlier call when
    // nothing is found.
    if (natureza) natureza->clear();
    if (!ds->Eof()) {
        // The first column is the CST. NAT_BC_CRED exists only in the PIS/COFINS statement, which
        // is why the IPI path passes a null nature.
        cst = ds->Fields()[0]->AsString();
        if (natureza) *natureza = Texto(ds, "NAT_BC_CRED");
    }
    ds->Close();
    // A one-digit code gets a leading zero, so "5" becomes "05"; an empty result stays empty.
    if (cst.size() == 1) cst.prepend(QLatin1Char('0'));
    return cst;
}

QString TdmFuncoesGeraisServer::RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda,
                                              const QString& PTipoTransacao, const QString& PCFOP,
                                              const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                                              const QString& PPosicaoFiscal, const QString& PComSemBaseIPI) {
    return CSTPorSituacao(false, PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorIPI,
                          PPosicaoFiscal, PComSemBaseIPI, nullptr);
}

QString TdmFuncoesGeraisServer::RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda,
                                                    const QString& PTipoTransacao, const QString& PCFOP,
                                                    const QString& PPessoaFisicaJurica,
                                                    const QString& PComSemValorPisCofins,
                                                    const QString& PPosicaoFiscal, QString& sPfNatOperacaoCred,
                                                    const QString& PComSemBasePisCofins) {
    // The credit nature is written into sPfNatOperacaoCred and is left empty when no row matched.
    return CSTPorSituacao(true, PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica, PComSemValorPisCofins,
                          PPosicaoFiscal, PComSemBasePisCofins, &sPfNatOperacaoCred);
}

// --- IR withholding ------------------------------------------------------------------------------------------

double TdmFuncoesGeraisServer::BuscaAliquotaIR(int PCliente, const QString& PTipo) {
    // ExpressaoAliquotaIR always supplies the expression behind PCT_IR, so the column exists even
    // for an unknown kind.
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("select RETER_IR, ") + ExpressaoAliquotaIR(PTipo) +
                               QStringLiteral(" PCT_IR from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                           {{"CLIENTE", PCliente}});
    // The customer's own rate wins only when the customer exists, has RETER_IR "S" and has a
    // nonzero rate. A withholding customer with a rate of 0 falls through to the dealer's rate.
    const bool retem = !ds->Eof() && Texto(ds, "RETER_IR") == QLatin1String("S") && Numero(ds, "PCT_IR") != 0;
    const double pct = retem ? Numero(ds, "PCT_IR") : 0;
    ds->Close();
    if (retem) return pct;

    // This dealer column serves every kind that does not start with "S".
    QString coluna = QStringLiteral("PCT_IR_PECAS");
    // A kind starting with "S" checks the customer. A public body located in a state other than
    // the session dealer's uses PCT_IR_SERVICOS_GOVERNO; any other customer uses PCT_IR.
    if (PTipo.startsWith(QLatin1Char('S'))) {
        ds = Abre(sdsAux,
                  QStringLiteral("select JUR.EH_ORGAO_PUBLICO, case WHEN cli.ENDERECO_MALA = 1 then CLI.UF_ENTREGA"
                                 " else CLI.UF_COBRANCA end UF from FAT_CLIENTE CLI , FAT_PESSOA_JURIDICA JUR"
                                 " where CLI.CLIENTE = :CLIENTE and CLI.CLIENTE = JUR.CLIENTE"),
                  {{"CLIENTE", PCliente}});
        // The state is the delivery state when ENDERECO_MALA is 1, and the billing state
        // otherwise. A customer without a FAT_PESSOA_JURIDICA row yields no row and counts as not
        // public.
        const bool orgaoPublico = !ds->Eof() && Texto(ds, "UF") != Aplicacao->UFRevenda() &&
                                  Texto(ds, "EH_ORGAO_PUBLICO") == QLatin1String("S");
        ds->Close();
        coluna = orgaoPublico ? QStringLiteral("PCT_IR_SERVICOS_GOVERNO") : QStringLiteral("PCT_IR");
    }
    // The fallback always reads the session's dealer. The column name can only be one of the three
    // literals above.
    ds = Abre(sdsAux, QStringLiteral("select %1 from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA").arg(coluna),
              {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}});
    // With no dealer row the rate is 0.
    const double aliquota = ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
    ds->Close();
    return aliquota;
}

// --- origin of an invoice ------------------------------------------------------------------------------------

QString TdmFuncoesGeraisServer::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                            const QString& PSerieNota, const QString& PTipoTransacao) {
    // Binds the invoice key and returns whether a row exists, plus the first column of the first
    // row (empty when there is none).
    auto existe = [&](const QString& sql) {
        TSQLDataSet* ds = Abre(sdsAux, sql,
                               {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"NUMERO", PNumeroNota},
                                {"SERIE", PSerieNota}, {"TIPO", PTipoTransacao}, {"CONTADOR", PContador}});
        const bool achou = !ds->Eof();
        QString valor = achou ? ds->Fields()[0]->AsString() : QString();
        ds->Close();
        return std::make_pair(achou, valor);
    };

    // The brand's link tables; any other brand asks a question that finds nothing.
    const QString tabela = TabelaVinculoMarca(Aplicacao->Marca());
    // First check: if the invoice appears as an outgoing note in the brand's link table, the
    // answer is "A".
    if (!tabela.isEmpty()) {
        const QString sql = QStringLiteral("select NOTA.NUMERO_NOTA_FISCAL from FAT_MOVIMENTO_ITEM NOTA, %1 VINC"
                                           " where VINC.EMPRESA = NOTA.EMPRESA and VINC.REVENDA = NOTA.REVENDA"
                                           " and VINC.NUMERO_NOTA_SAIDA = NOTA.NUMERO_NOTA_FISCAL"
                                           " and VINC.SERIE_NOTA_SAIDA = NOTA.SERIE_NOTA_FISCAL"
                                           " and VINC.TIPO_TRANSACAO_SAIDA = NOTA.TIPO_TRANSACAO"
                                           " and VINC.CONTADOR_SAIDA = NOTA.CONTADOR and")
                                .arg(tabela) +
                            CondicaoNota(QStringLiteral("NOTA"));
        if (existe(sql).first) return QStringLiteral("A");
    }

    // Any free-description row of the invoice gives "L", whatever its TIPO holds.
    if (existe(QStringLiteral("select distinct TIPO from FAT_MOVIMENTO_DESC_LIVRE where") + CondicaoNota({})).first)
        return QStringLiteral("L");

    // The origin is read from the CAC contact linked on the invoice header.
    const auto [temContato, origem] =
        existe(QStringLiteral("select CAC.ORIGEM from FAT_MOVIMENTO_CAPA FMC, CAC_CONTATO CAC"
                              " where CAC.EMPRESA = FMC.EMPRESA and CAC.REVENDA = FMC.REVENDA"
                              " and CAC.CONTATO = FMC.CONTATO and") +
               CondicaoNota(QStringLiteral("FMC")));
    // With no header joined to a contact the answer is "P".
    if (!temContato) return QStringLiteral("P");
    // Origin "E" is refined by the invoice lines: item lines give "P", then vehicle lines give
    // "V", otherwise "E" is kept. Items are checked first, so an invoice with both kinds of line
    // gives "P".
    if (origem == QLatin1String("E")) {
        if (existe(QStringLiteral("select ORDEM from FAT_MOVIMENTO_ITEM where") + CondicaoNota({})).first)
            return QStringLiteral("P");
        if (existe(QStringLiteral("select ORDEM from FAT_MOVIMENTO_VEICULO where") + CondicaoNota({})).first)
            return QStringLiteral("V");
        return origem;
    }
    // An origin starting with O, P or V is returned whole, not only its first letter. Any other
    // origin becomes "P".
    if (origem.startsWith(QLatin1Char('O')) || origem.startsWith(QLatin1Char('P')) || origem.startsWith(QLatin1Char('V')))
        return origem;
    return QStringLiteral("P");
}

// --- header totals ---------------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::TotalizaNF(const TDataPacket& cdsPCapa) {
    // Holds the header packet only to read its key, so change logging is switched off.
    TClientDataSet capa;
    capa.SetLogChanges(false);
    capa.SetData(cdsPCapa);
    // Only the first header row counts.
    capa.First();
    const QVariant empresa = capa.FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const QVariant revenda = capa.FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    const QVariant numero = capa.FieldByName(QStringLiteral("NUMERO_NOTA_FISCAL"))->AsInteger();
    const QVariant serie = capa.FieldByName(QStringLiteral("SERIE_NOTA_FISCAL"))->AsString();
    const QVariant tipo = capa.FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString();

    // Sums the invoice's lines with CONTADOR 0, a value fixed here rather than read from the
    // header. The coalesce stops a null on one line from turning a whole sum null.
    TSQLDataSet* ds = Abre(
        sdsAux,
        QStringLiteral("select sum(coalesce(VAL_TOTAL_REAL_ITEM,0)) VL_REAL, sum(coalesce(VAL_IPI,0)) VL_IPI,"
                       " sum(coalesce(BASE_ICMS,0)) VL_BASE_ICMS, sum(coalesce(VAL_ICMS,0)) VL_ICMS,"
                       " sum(coalesce(VAL_BASE_ICM_RETIDO,0)) VL_BASE_ICMS_RETIDO,"
                       " sum(coalesce(VAL_ICMS_RETIDO,0)) VL_ICMS_RETIDO from FAT_MOVIMENTO_ITEM where") +
            CondicaoNota({}),
        {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"NUMERO", numero}, {"SERIE", serie}, {"TIPO", tipo},
         {"CONTADOR", 0}});
    const double real = Numero(ds, "VL_REAL"), ipi = Numero(ds, "VL_IPI"), baseIcms = Numero(ds, "VL_BASE_ICMS"),
                 icms = Numero(ds, "VL_ICMS"), baseRetido = Numero(ds, "VL_BASE_ICMS_RETIDO"),
                 retido = Numero(ds, "VL_ICMS_RETIDO");
    ds->Close();

    // The totals travel as numbers, whatever the session's decimal separator.
    TSQLDataSet* upd = Sds("sdsAux1");
    upd->Close();
    upd->SetCommandText(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET TOT_MERCADORIA = :VL_REAL, VAL_BASE_ICMS = :VL_BASE_ICMS,"
                                       " VAL_ICMS = :VL_ICMS, VAL_BASE_ICM_RETIDO = :VL_BASE_ICMS_RETIDO,"
                                       " VAL_ICMS_RETIDO = :VL_ICMS_RETIDO, TOT_IPI = :VL_IPI, CALCULAR_IPI = :CALCULAR where") +
                        CondicaoNota({}));
    // CALCULAR_IPI becomes "N" when the IPI total is 0.001 or less, and "S" otherwise. For
    // example, 0.0005 gives "N" and 12.30 gives "S".
    const std::pair<const char*, QVariant> valores[] = {
        {"VL_REAL", real},       {"VL_BASE_ICMS", baseIcms},
        {"VL_ICMS", icms},       {"VL_BASE_ICMS_RETIDO", baseRetido},
        {"VL_ICMS_RETIDO", retido}, {"VL_IPI", ipi},
        {"CALCULAR", ipi <= 0.001 ? QStringLiteral("N") : QStringLiteral("S")},
        {"EMPRESA", empresa},    {"REVENDA", revenda},
        {"NUMERO", numero},      {"SERIE", serie},
        {"TIPO", tipo},          {"CONTADOR", 0}};
    // Each parameter is set by name, so the array's order need not follow the statement.
    for (const auto& [nome, valor] : valores) upd->ParamByName(QLatin1String(nome))->SetValue(valor);
    upd->ExecSQL();
}

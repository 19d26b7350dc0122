// Replacement cost and tax answers of the general module library. They answer from the tables the callers
// keep up to date; where the tables have nothing to say, the inputs pass through unchanged:
//  - CalculaCustoReposicao: the database's dbo.custo_repos (last purchase cost, else the item's cost, else 0).
//  - RetornaCFO: CODFISCAL_OPERACAO of the FAT_REF_NCM_COD_TRIB row of the company and dealer whose NCM range
//    holds the NCM (any range when the caller gives no NCM), with the transaction type, state and original
//    taxation code; -1 (none applies) without one, or for an NCM that is no number.
//  - RetornaCodTributacao: the taxation code as given (the reference table maps codes to CFOPs only).
//  - PegaCodTributacaoPeca: the item's CODIGO_TRIBUTACAO_E (entry "E") or CODIGO_TRIBUTACAO_S and its PIS and
//    COFINS base percentages (left as they came when null); 0 without the item.
//  - CalculaImpostoNFAjuste: ICMS over the taxation code's base percentage at the CFOP's rate; "3" other and
//    any non-"1" operation exempt; the part outside a reduced base exempt, or "other" when BCRED_ISEN_OUT is
//    "O"; ICMS withheld (base raised by the profit margin) for a substitution code with parts under the
//    regime; PIS and COFINS (base % of the value at the given rates) only when asked for with "S".
#include <cmath>
#include <type_traits>

#include "data/general/zq_geral01_api.h"
#include "outside/ZqGeral01/zq_geral01_modulo.h"
#include "platform/data/values.h"
#include "session/aplicacao.h"

using namespace zqstandin;

namespace {

double Centavos(double v) { return std::round(v * 100.0) / 100.0; }
double Numero(const QVariant& v) { return dal::IsNullValue(v) ? 0.0 : dal::ValueToFloat(v); }
int Empresa(const Sessao& s) { return s.aplicacao ? s.aplicacao->Empresa() : 1; }
int Revenda(const Sessao& s) { return s.aplicacao ? s.aplicacao->Revenda() : 1; }

}  // namespace

ZQ_EXPORT double DLL_CalculaCustoReposicao(int empresa, int revenda, int codigoInterno, int idSessao) {
    const Sessao& s = ModuloGeral01().Operacao("CalculaCustoReposicao", idSessao, Argumentos(empresa, revenda, codigoInterno));
    const bool oracle = s.aplicacao && s.aplicacao->BancoDados().compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0;
    return Numero(Valor(s.conexao,
                        oracle ? QStringLiteral("select custo_repos(:E, :R, :I) from dual")
                               : QStringLiteral("select dbo.custo_repos(:E, :R, :I) from GER_DBVERSAO"),
                        {{"E", empresa}, {"R", revenda}, {"I", codigoInterno}}));
}

ZQ_EXPORT int DLL_RetornaCFO(int empresa, int revenda, const QString& uf, const QString& tipoTransacao, int cliente,
                             int tributacao, const QString& tipoItem, const QString& ufForaMunicipio, const QString& ncm,
                             int indicadorPresenca, int idSessao) {
    const Sessao& s = ModuloGeral01().Operacao(
        "RetornaCFO", idSessao,
        Argumentos(empresa, revenda, uf, tipoTransacao, cliente, tributacao, tipoItem, ufForaMunicipio, ncm, indicadorPresenca));
    const bool semNcm = ncm.trimmed().isEmpty();
    bool numero = semNcm;
    const qint64 n = semNcm ? 0 : ncm.trimmed().toLongLong(&numero);
    if (!numero) return -1;
    const QString estado = ufForaMunicipio.trimmed().isEmpty() ? uf : ufForaMunicipio;
    const QVariant cfop = ValorRepetido(s.conexao,
                            QStringLiteral("select CODFISCAL_OPERACAO from FAT_REF_NCM_COD_TRIB where EMPRESA = :E and REVENDA = :R"
                                           " and (:SEM = 1 or :NCM between NCM_INICIAL and NCM_FINAL) and TIPO_TRANSACAO = :T"
                                           " and UF = :UF and COD_TRIBUTACAO_ORI = :TRIB order by NCM_INICIAL"),
                            {{"E", empresa}, {"R", revenda}, {"SEM", semNcm ? 1 : 0}, {"NCM", n}, {"T", tipoTransacao},
                             {"UF", estado}, {"TRIB", tributacao}});
    return dal::IsNullValue(cfop) ? -1 : int(Numero(cfop));
}

ZQ_EXPORT int DLL_RetornaCodTributacao(int empresa, int revenda, const QString& tipoTransacao, int codTributacao,
                                       int cliente, const QString& ncm, int indicadorPresenca, int idSessao) {
    ModuloGeral01().Operacao(
        "RetornaCodTributacao", idSessao,
        Argumentos(empresa, revenda, tipoTransacao, codTributacao, cliente, ncm, indicadorPresenca));
    return codTributacao;
}

ZQ_EXPORT int DLL_PegaCodTributacaoPeca(const QString& itemEstoque, const QString& entradaSaida, double& basePis,
                                        double& baseCofins, int idSessao) {
    const Sessao& s = ModuloGeral01().Operacao(
        "PegaCodTributacaoPeca", idSessao, Argumentos(itemEstoque, entradaSaida, basePis, baseCofins));
    bool numero = false;
    const int item = itemEstoque.trimmed().toInt(&numero);
    if (!numero) return 0;
    const QVariantHash l = Linha(s.conexao,
                                 QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS"
                                                " from PEC_ITEM_ESTOQUE where EMPRESA = :E and ITEM_ESTOQUE = :I"),
                                 {{"E", Empresa(s)}, {"I", item}});
    if (l.isEmpty()) return 0;
    if (!dal::IsNullValue(l.value("BASE_PIS"))) basePis = Numero(l.value("BASE_PIS"));
    if (!dal::IsNullValue(l.value("BASE_COFINS"))) baseCofins = Numero(l.value("BASE_COFINS"));
    const bool entrada = entradaSaida.trimmed().toUpper() == QLatin1String("E");
    return int(Numero(l.value(entrada ? "CODIGO_TRIBUTACAO_E" : "CODIGO_TRIBUTACAO_S")));
}

ZQ_EXPORT void DLL_CalculaImpostoNFAjuste(int codTributacao, int codFiscalOperacao, double margemLucro,
                                          double valorItem, bool estPecasSt, const QString& entradaSaida,
                                          const QString& calculaPisCofins, double pctPis, double pctCofins,
                                          double percentPis, double percentCofins, zqgeral01::TImpostosAjuste& r,
                                          int idSessao) {
    const Sessao& s = ModuloGeral01().Operacao(
        "CalculaImpostoNFAjuste", idSessao,
        Argumentos(codTributacao, codFiscalOperacao, margemLucro, valorItem, estPecasSt, entradaSaida, calculaPisCofins,
                   pctPis, pctCofins, percentPis, percentCofins));
    r = zqgeral01::TImpostosAjuste{};
    const QVariantHash cod = Linha(s.conexao,
                                   QStringLiteral("select BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO, BCRED_ISEN_OUT"
                                                  " from GER_CODIGO_TRIBUTACAO where EMPRESA = :E and CODIGO_TRIBUTACAO = :C"),
                                   {{"E", Empresa(s)}, {"C", codTributacao}});
    const double aliquota = Numero(Valor(s.conexao,
                                         QStringLiteral("select ALIQUOTA_ICMS from FAT_CODFISCAL_OPERACAO where EMPRESA = :E"
                                                        " and REVENDA = :R and CODFISCAL_OPERACAO = :C"),
                                         {{"E", Empresa(s)}, {"R", Revenda(s)}, {"C", codFiscalOperacao}}));
    const QString operacao = dal::ValueToText(cod.value("OPERACAO_FISCAL"));
    if (operacao == QLatin1String("1")) {
        const double pctBase = dal::IsNullValue(cod.value("BASE_ICM")) ? 100.0 : Numero(cod.value("BASE_ICM"));
        r.BaseICMS = Centavos(valorItem * pctBase / 100.0);
        r.AliqICMS = aliquota;
        r.ValorICMS = Centavos(r.BaseICMS * aliquota / 100.0);
        const double fora = Centavos(valorItem - r.BaseICMS);
        if (dal::ValueToText(cod.value("BCRED_ISEN_OUT")) == QLatin1String("O")) r.Outros = fora;
        else r.Isento = fora;
        if (estPecasSt && dal::ValueToText(cod.value("SUBSTITUICAO")) == QLatin1String("S")) {
            r.BaseICMSRet = Centavos(valorItem * (1.0 + margemLucro / 100.0));
            r.ValorICMSRet = std::max(0.0, Centavos(r.BaseICMSRet * aliquota / 100.0) - r.ValorICMS);
        }
    } else if (operacao == QLatin1String("3")) {
        r.Outros = valorItem;
    } else {
        r.Isento = valorItem;
    }
    if (calculaPisCofins.trimmed().toUpper() == QLatin1String("S")) {
        r.BasePis = Centavos(valorItem * percentPis / 100.0);
        r.ValorPis = Centavos(r.BasePis * pctPis / 100.0);
        r.BaseCofins = Centavos(valorItem * percentCofins / 100.0);
        r.ValorCofins = Centavos(r.BaseCofins * pctCofins / 100.0);
    }
}

#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqgeral01::type>, #name)
ZQ_CHECK(DLL_CalculaCustoReposicao, CalculaCustoReposicaoFn);
ZQ_CHECK(DLL_RetornaCFO, RetornaCFOFn);
ZQ_CHECK(DLL_RetornaCodTributacao, RetornaCodTributacaoFn);
ZQ_CHECK(DLL_PegaCodTributacaoPeca, PegaCodTributacaoPecaFn);
ZQ_CHECK(DLL_CalculaImpostoNFAjuste, CalculaImpostoNFAjusteFn);

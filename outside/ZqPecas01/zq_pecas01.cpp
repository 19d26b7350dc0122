// The parts module library: life cycle, stock quantity moves and the closing of an item. What it answers:
//  - DLL_MovimentaItemCon with a quantity field ("ORCADA" moves QTD_ORCADA): adds the quantity to the dealer's
//    QTD_<field> and answers the new quantity; -1 (nothing changed) for a field that is no quantity column, an
//    item the dealer does not stock, or a database error.
//  - DLL_MovimentaItemCon with field "DISPONIVEL" and quantity 0: writes nothing and answers the quantity
//    available at the dealer, QTD_CONTABIL less the quantities reserved for quotes (QTD_ORCADA), allocated
//    (QTD_ALOCADA), committed (QTD_COMPROMETIDA) and reserved by the workshop (QTD_RES_OFICINA), nulls as 0;
//    -1 for an item the dealer does not stock. The operation (counter, workshop) does not change it.
//  - DLL_LancaEncerramentoItem: keeps no closing records; the entry counts as posted (true) for an item the
//    dealer stocks, whatever the closing flag, and not (false) for one it does not stock.
#include <type_traits>

#include "data/general/zq_pecas01_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

using namespace zqstandin;

namespace {

Modulo& modulo() {
    static Modulo& m = *new Modulo(QStringLiteral("Pecas01")); // never destroyed
    return m;
}

// The quantity columns of PEC_ITEM_REVENDA a move may touch ("ORCADA" moves QTD_ORCADA).
const QStringList& Quantidades() {
    static const QStringList q{"ALOCADA",   "BOUTIQUE",       "COMPROMETIDA", "CONFERENCIA", "CONTABIL",  "ENTREGA_FUTURA",
                               "FABRICACAO", "LITIGIO",       "NEGOCIACAO",   "NEGOCIACAO_BOUTIQUE", "ORCADA", "ORDEM",
                               "PEDIDA",    "PERTENCE_TERCEIROS", "RES_OFICINA", "TERCEIROS", "TRANSITO", "VENDA_FUTURA"};
    return q;
}

}  // namespace

ZQ_EXPORT bool DLL_InicializaPecas01(const QString& versaoBD, int idSessao) {
    return modulo().Inicializa(versaoBD, idSessao);
}
ZQ_EXPORT void DLL_VersaoPecas01(QString& versao) { versao = QStringLiteral("3.03.0001"); }
ZQ_EXPORT void DLL_AtualizaTAplicacaoPecas01(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}
ZQ_EXPORT void DLL_FinalizaPecas01(int idSessao) { modulo().Finaliza(idSessao); }
ZQ_EXPORT void DLL_DiarioPecas01(QStringList& linhas, bool limpa) { modulo().Diario(linhas, limpa); }

// With usaTransacao a move runs in a transaction of its own unless the connection holds one.
ZQ_EXPORT double DLL_MovimentaItemCon(dal::TSQLConnection* conexao, int empresa, int revenda, int codigoInterno,
                                      const QString& campo, const QString& opcao, double quantidade, bool usaTransacao,
                                      int zero) {
    modulo().Operacao("MovimentaItemCon", zero,
                      Argumentos(conexao, empresa, revenda, codigoInterno, campo, opcao, quantidade, usaTransacao, zero));
    const QString nome = campo.trimmed().toUpper();
    if (nome == QLatin1String("DISPONIVEL") && quantidade == 0) {
        const QVariant disponivel =
            ValorRepetido(conexao,
                  QStringLiteral("select coalesce(QTD_CONTABIL, 0) - coalesce(QTD_ORCADA, 0) - coalesce(QTD_ALOCADA, 0)"
                                 " - coalesce(QTD_COMPROMETIDA, 0) - coalesce(QTD_RES_OFICINA, 0) from PEC_ITEM_REVENDA"
                                 " where EMPRESA = :E and REVENDA = :R and ITEM_ESTOQUE = :I"),
                  {{"E", empresa}, {"R", revenda}, {"I", codigoInterno}});
        return dal::IsNullValue(disponivel) ? -1 : dal::ValueToFloat(disponivel);
    }
    if (!Quantidades().contains(nome)) return -1;
    const QString coluna = QStringLiteral("QTD_") + nome;
    auto move = [&]() -> double {
        const Valores chave{{"E", empresa}, {"R", revenda}, {"I", codigoInterno}};
        const int linhas = Executa(conexao,
                                   QStringLiteral("update PEC_ITEM_REVENDA set %1 = coalesce(%1, 0) + :Q where EMPRESA = :E"
                                                  " and REVENDA = :R and ITEM_ESTOQUE = :I")
                                       .arg(coluna),
                                   {{"Q", quantidade}, {"E", empresa}, {"R", revenda}, {"I", codigoInterno}});
        if (linhas != 1) throw rtl::Exception(QStringLiteral("Item %1 não encontrado na revenda").arg(codigoInterno));
        return dal::ValueToFloat(ValorRepetido(conexao,
                                       QStringLiteral("select %1 from PEC_ITEM_REVENDA where EMPRESA = :E and REVENDA = :R"
                                                      " and ITEM_ESTOQUE = :I")
                                           .arg(coluna),
                                       chave));
    };
    try {
        return usaTransacao ? dal::RunInTransaction(conexao, move) : move();
    } catch (const rtl::Exception&) {
        return -1;
    }
}

ZQ_EXPORT bool DLL_LancaEncerramentoItem(int empresa, int revenda, int codigoInterno, rtl::TDateTime dataInicial,
                                         int zero, bool encerramento) {
    const Sessao& s = modulo().Operacao(
        "LancaEncerramentoItem", zero,
        Argumentos(empresa, revenda, codigoInterno, rtl::DateTimeToStr(dataInicial), zero, encerramento));
    return !dal::IsNullValue(Valor(s.conexao,
                                   QStringLiteral("select ITEM_ESTOQUE from PEC_ITEM_REVENDA where EMPRESA = :E and"
                                                  " REVENDA = :R and ITEM_ESTOQUE = :I"),
                                   {{"E", empresa}, {"R", revenda}, {"I", codigoInterno}}));
}

#define ZQ_CHECK(name, ns, type) static_assert(std::is_same_v<decltype(name), ns::type>, #name)
ZQ_CHECK(DLL_InicializaPecas01, zqmodulo, InicializaFn);
ZQ_CHECK(DLL_VersaoPecas01, zqmodulo, VersaoFn);
ZQ_CHECK(DLL_AtualizaTAplicacaoPecas01, zqmodulo, AtualizaTAplicacaoFn);
ZQ_CHECK(DLL_FinalizaPecas01, zqmodulo, FinalizaFn);
ZQ_CHECK(DLL_MovimentaItemCon, zqpecas01, MovimentaItemConFn);
ZQ_CHECK(DLL_LancaEncerramentoItem, zqpecas01, LancaEncerramentoItemFn);

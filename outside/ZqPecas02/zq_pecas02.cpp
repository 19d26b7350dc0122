// The second parts module library: the session object and connection handed over, and the stock adjustment
// of an item. The adjustment changes no row (its callers rely on nothing it writes): it is only written into
// the journal, "AcertaEstoque <session> [company|dealer|item|date-time|0]", and refused (an exception) when no
// connection was handed over for the session first.
#include <type_traits>

#include "data/billing/zq_pecas02_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/rtl/sysutils.h"

using namespace zqstandin;

namespace {

Modulo& modulo() {
    static Modulo& m = *new Modulo(QStringLiteral("Pecas02")); // never destroyed
    return m;
}

} // namespace

ZQ_EXPORT void DLL_AtualizaTAplicacaoPecas02(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}

ZQ_EXPORT void DLL_AcertaEstoque(int empresa, int revenda, int item, rtl::TDateTime data, int zero) {
    modulo().Operacao("AcertaEstoque", zero, Argumentos(empresa, revenda, item, rtl::DateTimeToStr(data), zero));
}

ZQ_EXPORT void DLL_DiarioPecas02(QStringList& linhas, bool limpa) { modulo().Diario(linhas, limpa); }

static_assert(std::is_same_v<decltype(DLL_AtualizaTAplicacaoPecas02), zqpecas02::AtualizaTAplicacaoPecas02Fn>);
static_assert(std::is_same_v<decltype(DLL_AcertaEstoque), zqpecas02::AcertaEstoqueFn>);
static_assert(std::is_same_v<decltype(DLL_DiarioPecas02), zqpecas02::DiarioPecas02Fn>);

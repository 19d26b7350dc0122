// The CRM module library: the session hand-over and the redeeming user.
#include <type_traits>

#include "data/general/zq_crm01_api.h"
#include "outside/zq_sessao_modulo.h"

using namespace zqstandin;

namespace {

Modulo& modulo() {
    static Modulo& m = *new Modulo(QStringLiteral("CRM01")); // never destroyed
    return m;
}

}  // namespace

ZQ_EXPORT void DLL_AtualizaTAplicacaoCRM01(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) {
    modulo().Atualiza(aplicacao, conexao, idSessao);
}
ZQ_EXPORT void DLL_DiarioCRM01(QStringList& linhas, bool limpa) { modulo().Diario(linhas, limpa); }

// The stand-in keeps no redemption rules: every user redeems their own contacts.
ZQ_EXPORT int DLL_BuscaUsuarioResgateCRM01(int empresa, int revenda, int usuario, int idSessao) {
    modulo().Operacao("BuscaUsuarioResgateCRM01", idSessao, Argumentos(empresa, revenda, usuario));
    return usuario;
}

static_assert(std::is_same_v<decltype(DLL_AtualizaTAplicacaoCRM01), zqmodulo::AtualizaTAplicacaoFn>);
static_assert(std::is_same_v<decltype(DLL_BuscaUsuarioResgateCRM01), zqcrm01::BuscaUsuarioResgateCRM01Fn>);

/*
 * Thin call-throughs to two module libraries: accounting integration and shared vehicle. Each call
 * looks up the library by name and suffix and binds the named C function. For accounting, the
 * session object, the connection and the server session id are handed over first, on every call.
 * The arguments are then forwarded, with the server session id appended as the last one. Nothing
 * is caught here, so any failure in lookup, binding or the call itself reaches the caller.
 */
#include "data/finance/bibliotecas_contabil_veiculo.h"

#include "connection/dm_conexao.h"
#include "data/general/module_libraries.h"
#include "data/general/server_module_frame.h"
#include "data/finance/zq_integracao_contabil01_api.h"
#include "data/finance/zq_veiculo_compartilhado01_api.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

namespace {

// The handle of the accounting library, found through ModuleLibrary by its library name and
// suffix.
std::shared_ptr<const TModuleLibrary> Contabil01() {
    return ModuleLibrary(QLatin1String(zqintegracaocontabil01::kBiblioteca),
                         QLatin1String(zqintegracaocontabil01::kSufixo));
}

// Binds a function of the accounting library after handing it the session object and the connection.
template <typename Fn> Fn* Contabil01(const char* funcao, dal::TSQLConnection* conexao) {
    // The hand-over runs before each bind, so the library always works with the connection of this
    // call and the current session id.
    const auto biblioteca = Contabil01();
    biblioteca->AtualizaTAplicacao(Aplicacao, conexao, TServerModule::IdSessaoServidor());
    return biblioteca->Bind<Fn>(QLatin1String(funcao));
}

// The shared-vehicle library is bound with no hand-over of the session or a connection.
template <typename Fn> Fn* VeiculoCompartilhado01(const char* funcao) {
    return ModuleLibrary(QLatin1String(zqveiculocompartilhado01::kBiblioteca),
                         QLatin1String(zqveiculocompartilhado01::kSufixo))
        ->Bind<Fn>(QLatin1String(funcao));
}

// The server session id that every call below passes as its last argument.
int Sessao() {
    return TServerModule::IdSessaoServidor();
}

} // namespace

bool IntegraContabilidade(const QString& TipoIntegracao, dal::TSQLConnection* Conexao, int Usuario, int Empresa,
                          int Revenda, int Operacao, TDBXCallback* cbPfMensagem, int NumeroNota, int Inteiro1,
                          int Inteiro2, bool Logico1, bool Logico2) {
    return Contabil01<zqintegracaocontabil01::IntegraContabilidadeFn>("DLL_IntegraContabilidade", Conexao)(
        TipoIntegracao, Conexao, Usuario, Empresa, Revenda, Operacao, cbPfMensagem, NumeroNota, Inteiro2, Inteiro1,
        Logico1, Logico2, Sessao());
}

bool LancaContabilidade(const QString& TipoLancamento, dal::TSQLConnection* Conexao, int Empresa, int Revenda,
                        int Referencia, int Operacao, int Usuario, TDBXCallback* cbPfMensagem,
                        const QString& Complemento, const QString& DataLancamento, int Parcela,
                        const QString& Duplicata, int RefCruzada, const QString& Titulo) {
    // The text is trimmed before the comparison, so " 0 " also means no date and becomes
    // TDateTime(0). Any other text is converted, and the conversion error propagates before the
    // library is bound.
    const rtl::TDateTime data =
        DataLancamento.trimmed() == QLatin1String("0") ? rtl::TDateTime(0) : rtl::StrToDateTime(DataLancamento);
    return Contabil01<zqintegracaocontabil01::LancaContabilidadeFn>("DLL_LancaContabilidade", Conexao)(
        TipoLancamento, Conexao, Empresa, Revenda, Referencia, Operacao, Usuario, cbPfMensagem, Complemento, data,
        Parcela, Duplicata, RefCruzada, Titulo, Sessao());
}

int BuscaRefCruzada(int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString& Tipo,
                    const QString& TipoOperacao, const QString& TipoCobranca, double& RevendaLancamento,
                    QString& Mensagem, TDBXCallback* cbPfMensagem, bool MostraMensagem, const QString& BancoDados) {
    // The connection comes from the application's connection module. When Aplicacao or its
    // dmConexao is missing, a null connection is handed over.
    dal::TSQLConnection* conexao = Aplicacao && Aplicacao->dmConexao ? Aplicacao->dmConexao->SQLConnection : nullptr;
    return Contabil01<zqintegracaocontabil01::BuscaRefCruzadaFn>("DLL_BuscaRefCruzada", conexao)(
        Empresa, Revenda, Caixa, Banco, Origem, Tipo, TipoOperacao, TipoCobranca, RevendaLancamento, Mensagem,
        cbPfMensagem, MostraMensagem, BancoDados, Sessao());
}

int BuscaRefCruzadaContabil(int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString& Tipo,
                            const QString& TipoOperacao, const QString& TipoCobranca, double& RevendaLancamento,
                            QString& Mensagem, TDBXCallback* cbPfMensagem, bool MostraMensagem,
                            const QString& BancoDados) {
    // Forwards every argument unchanged, including the out parameters RevendaLancamento and
    // Mensagem.
    return BuscaRefCruzada(Empresa, Revenda, Caixa, Banco, Origem, Tipo, TipoOperacao, TipoCobranca, RevendaLancamento,
                           Mensagem, cbPfMensagem, MostraMensagem, BancoDados);
}

int LerVeiculo(int Empresa, const QString& Veiculo, bool Recarrega) {
    return VeiculoCompartilhado01<zqveiculocompartilhado01::LerVeiculoFn>("DLL_LerVeiculo")(Empresa, Veiculo, Recarrega,
                                                                                            Sessao());
}

double BuscaReferencia(const QString& Veiculo, const QString& Formula, int Empresa, int LinhaFormula,
                       rtl::TDateTime Data) {
    return VeiculoCompartilhado01<zqveiculocompartilhado01::BuscaReferenciaFn>("DLL_BuscaReferencia")(
        Veiculo, Formula, Empresa, LinhaFormula, Data, Sessao());
}

QString BuscaDadosBonus(const QString& Veiculo, const QString& Chassi, const QString& Modelo, const QString& Edicao,
                        const QString& Pacote, const QString& DtaFatFabrica, const QString& DtaVenda, int Empresa,
                        int AnoFabricacao, int AnoModelo, int Portas, const QString& GrupoBonus, int Versao) {
    // The library fills dados through its first, reference argument, and that text is the result.
    QString dados;
    VeiculoCompartilhado01<zqveiculocompartilhado01::BuscaDadosBonusFn>("DLL_BuscaDadosBonus")(
        dados, Veiculo, Chassi, Modelo, Edicao, Pacote, DtaFatFabrica, DtaVenda, Empresa, AnoFabricacao, AnoModelo,
        Portas, GrupoBonus, Versao, Sessao());
    return dados;
}

/*
 * Creates the billing server module, makes the first instance the process-wide dmFaturamentoServer
 * and starts the billing module library when CriadmServer is called. The destructor clears that
 * pointer only when it still designates this instance.
 */
#include "data/billing/dm_faturamento_server.h"

#include "session/aplicacao.h"

using namespace dal;

TdmFaturamentoServer* dmFaturamentoServer = nullptr;

TZqFaturamento01 ZqFaturamento01() {
    using namespace zqfaturamento01;
    // Each call loads the module library by name and suffix; the two functions are bound on their
    // first call, so a missing entry point surfaces only when it is used.
    auto biblioteca = ModuleLibrary(QLatin1String(kBiblioteca), QLatin1String(kSufixo));
    return {biblioteca, biblioteca->Lazy<InicializaFaturamento01Fn>(QStringLiteral("DLL_InicializaFaturamento01")),
            biblioteca->Lazy<ValidarAlteracaoNotaFiscalFn>(QStringLiteral("DLL_ValidarAlteracaoNotaFiscal"))};
}

TdmFaturamentoServer::TdmFaturamentoServer(QObject* owner, TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmFaturamentoServer"),
                    ServerModulePolicy(QStringLiteral("TdmFaturamentoServer")), conexao) {
    CriaDataSets(DataSets());
    sdsConsultaLoc = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsConsultaLoc"));
    DeclaraChaves(Chaves());
    FindComponentAs<TSQLDataSet>(QStringLiteral("sdsCon"))->AfterOpen = sdsPadraoAfterOpen;
    DataModuleCreate();
    // The first module created wins; a second instance works but is not reachable through the
    // global.
    if (!dmFaturamentoServer) dmFaturamentoServer = this;
}

TdmFaturamentoServer::~TdmFaturamentoServer() {
    // Compared first so that destroying a second instance does not clear the pointer to the first.
    if (dmFaturamentoServer == this) dmFaturamentoServer = nullptr;
    DSServerModuleDestroy();
}

bool TdmFaturamentoServer::CriadmServer(QString& pVersaoDll) {
    // The session id is stored before the library call, which receives it with the connection and
    // the session's database version (empty when there is no session).
    iPvIDSessao = IdSessaoServidor();
    pVersaoDll.clear();
    // The library's answer is not looked at: this module compares no version.
    (void)ZqFaturamento01().Inicializa(Conexao(), Aplicacao ? Aplicacao->VersaoBD() : QString(), iPvIDSessao);
    return true;
}

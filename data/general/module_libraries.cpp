/*
 * Loads the maker's module libraries through os::DynamicLibrary and keeps them for the run in one
 * function-local cache: a name-to-library map plus the three bound function tables. ModuleLibrary,
 * ZqPecas01 and ZqCRM01 share the map through Load, so repeated requests for a name get the same
 * TModuleLibrary. ZqGeral01 builds its own library and stores it only after all its eager bindings
 * succeed. SetModuleLibraryFolder empties the cache so later requests open files from the new
 * folder.
 */
#include "data/general/module_libraries.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QThread>

#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Builds an exported symbol name: the prefix "DLL_Versao" and the suffix "X" give "DLL_VersaoX".
QString Function(const char* prefix, const QString& suffix) { return QLatin1String(prefix) + suffix; }

struct Cache {
    QString folder;
    QHash<QString, std::shared_ptr<const TModuleLibrary>> libraries;
    std::unique_ptr<TZqGeral01> geral;
    std::unique_ptr<TZqPecas01> pecas;
    std::unique_ptr<TZqCRM01> crm;
};

Cache& cache() {
    // Created on first use and shared by every function in this file.
    static Cache c;
    return c;
}

}  // namespace

// library_ is declared first, so it is opened before the four lazy members ask it for functions.
// The lazy members look nothing up until their first call.
TModuleLibrary::TModuleLibrary(const QString& name, const QString& suffix, bool eager)
    : library_(os::DynamicLibrary::openIn(ModuleLibraryFolder(), name)),
      name_(name),
      suffix_(suffix),
      inicializa_(library_->lazy<zqmodulo::InicializaFn>(Function("DLL_Inicializa", suffix))),
      versao_(library_->lazy<zqmodulo::VersaoFn>(Function("DLL_Versao", suffix))),
      atualiza_(library_->lazy<zqmodulo::AtualizaTAplicacaoFn>(Function("DLL_AtualizaTAplicacao", suffix))),
      finaliza_(library_->lazy<zqmodulo::FinalizaFn>(Function("DLL_Finaliza", suffix))) {
    // A missing function throws from the constructor, so no half-bound object is ever returned.
    if (eager) RequireLifeCycle();
}

void TModuleLibrary::RequireLifeCycle() const {
    // Checked in a fixed order, so the error names the first missing function of Inicializa,
    // Versao, AtualizaTAplicacao, Finaliza.
    for (const char* f : {"DLL_Inicializa", "DLL_Versao", "DLL_AtualizaTAplicacao", "DLL_Finaliza"})
        library_->require(Function(f, suffix_));
}

QString TModuleLibrary::Versao() const {
    QString versao;
    // The library reports its version through an out parameter, which starts empty.
    versao_(versao);
    return versao;
}

void SetModuleLibraryFolder(const QString& folder) {
    Cache& c = cache();
    // The function tables hold shared_ptrs to their libraries. Resetting them and clearing the map
    // releases each library once no outside holder keeps it.
    c.geral.reset();
    c.pecas.reset();
    c.crm.reset();
    c.libraries.clear();
    c.folder = folder;
}

// An empty folder, the initial state, means the program's own folder.
QString ModuleLibraryFolder() { return cache().folder.isEmpty() ? os::ProgramFolder() : cache().folder; }

namespace {

std::shared_ptr<const TModuleLibrary> Load(const QString& name, const QString& suffix, bool eager) {
    Cache& c = cache();
    auto found = c.libraries.constFind(name);
    // The lookup is by name only. A later request with another suffix or eager flag gets the
    // library built by the first request.
    if (found != c.libraries.constEnd()) return found.value();
    auto library = std::make_shared<const TModuleLibrary>(name, suffix, eager);
    c.libraries.insert(name, library);
    return library;
}

}  // namespace

std::shared_ptr<const TModuleLibrary> ModuleLibrary(const QString& name, const QString& suffix) {
    return Load(name, suffix, false);
}

const TZqGeral01& ZqGeral01() {
    Cache& c = cache();
    // The map is not consulted here. If ModuleLibrary already loaded this name, a second instance
    // is built, and the insert below replaces that map entry.
    if (c.geral) return *c.geral;
    // Loaded (and its start-up functions bound) before it is kept, so a failure leaves nothing half-bound.
    auto library = std::make_shared<const TModuleLibrary>(QString::fromLatin1(zqgeral01::kBiblioteca),
                                                          QString::fromLatin1(zqgeral01::kSufixo), true);
    // Bind raises on a missing function before c.geral is assigned. c.geral then stays empty and
    // the next call tries the whole load again.
    auto g = std::unique_ptr<TZqGeral01>(new TZqGeral01{
        library,
        library->Bind<zqgeral01::BuscaProximoNumeroFn>(QStringLiteral("DLL_BuscaProximoNumero")),
        library->Bind<zqgeral01::BuscaProximoNumeroTranFn>(QStringLiteral("DLL_BuscaProximoNumeroTran")),
        library->Bind<zqgeral01::DataHoraBDFn>(QStringLiteral("DLL_DataHoraBD")),
        library->Bind<zqgeral01::GravaMensagemFn>(QStringLiteral("DLL_GravaMensagem")),
        library->Bind<zqgeral01::GravaContatoPosVendaFn>(QStringLiteral("DLL_GravaContatoPosVenda")),
        library->Lazy<zqgeral01::CalculaCustoReposicaoFn>(QStringLiteral("DLL_CalculaCustoReposicao")),
        library->Lazy<zqgeral01::RetornaCFOFn>(QStringLiteral("DLL_RetornaCFO")),
        library->Lazy<zqgeral01::RetornaCodTributacaoFn>(QStringLiteral("DLL_RetornaCodTributacao")),
        library->Lazy<zqgeral01::PegaCodTributacaoPecaFn>(QStringLiteral("DLL_PegaCodTributacaoPeca")),
        library->Lazy<zqgeral01::CalculaImpostoNFAjusteFn>(QStringLiteral("DLL_CalculaImpostoNFAjuste")),
    });
    c.libraries.insert(library->Name(), library);
    c.geral = std::move(g);
    return *c.geral;
}

const TZqPecas01& ZqPecas01() {
    Cache& c = cache();
    if (!c.pecas) {
        // Goes through the shared map, and both functions are lazy, so a missing function surfaces
        // only when it is first called.
        auto library = Load(QString::fromLatin1(zqpecas01::kBiblioteca), QString::fromLatin1(zqpecas01::kSufixo), false);
        c.pecas.reset(new TZqPecas01{
            library,
            library->Lazy<zqpecas01::MovimentaItemConFn>(QStringLiteral("DLL_MovimentaItemCon")),
            library->Lazy<zqpecas01::LancaEncerramentoItemFn>(QStringLiteral("DLL_LancaEncerramentoItem")),
        });
    }
    return *c.pecas;
}

const TZqCRM01& ZqCRM01() {
    Cache& c = cache();
    if (!c.crm) {
        auto library = Load(QString::fromLatin1(zqcrm01::kBiblioteca), QString::fromLatin1(zqcrm01::kSufixo), false);
        c.crm.reset(new TZqCRM01{
            library,
            library->Lazy<zqcrm01::BuscaUsuarioResgateCRM01Fn>(QStringLiteral("DLL_BuscaUsuarioResgateCRM01")),
        });
    }
    return *c.crm;
}

void AvisaVersaoIncompativel(const QString& arquivo, const QString& versao) {
    // With no session object the database version part of the message is empty.
    ExibeMensagem(QStringLiteral("Versão da DLL ") + arquivo + QLatin1Char(' ') + versao +
                      QStringLiteral(" incompatível com banco versão ") + (Aplicacao ? Aplicacao->VersaoBD() : QString()),
                  ui::MsgType::Error, ui::mbOK);
    // The program is ended only when an application object exists and an event loop is running;
    // otherwise the message is all that happens.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(1);
}

#pragma once

// The maker's module libraries as the server modules use them: each is loaded by name from the program's
// folder; its life-cycle functions are named with its suffix. The general library ZqGeral01 binds its nine
// start-up functions when it is loaded, so the program does not start without them; every other function,
// and the whole of ZqPecas01 and ZqCRM01, is bound at its first call, where a missing library or function
// raises os::ELibraryError naming it.

#include <QString>
#include <memory>

#include "data/general/zq_crm01_api.h"
#include "data/general/zq_geral01_api.h"
#include "data/general/zq_pecas01_api.h"
#include "platform/os/dynamic_library.h"

// One loaded module library and its life-cycle functions.
class TModuleLibrary {
public:
    // Loads lib<name>.so; with eager set, the four life-cycle functions are bound now.
    TModuleLibrary(const QString& name, const QString& suffix, bool eager);

    // Binds the four life-cycle functions now: os::ELibraryError naming the first one missing.
    void RequireLifeCycle() const;

    const QString& Name() const { return name_; }
    const QString& Suffix() const { return suffix_; }
    // The file name the messages use ("ZqGeral01.dll").
    QString FileName() const { return name_ + QStringLiteral(".dll"); }

    bool Inicializa(const QString& versaoBD, int idSessao) const { return inicializa_(versaoBD, idSessao); }
    QString Versao() const;
    void AtualizaTAplicacao(TAplicacao* aplicacao, dal::TSQLConnection* conexao, int idSessao) const {
        atualiza_(aplicacao, conexao, idSessao);
    }
    void Finaliza(int idSessao) const { finaliza_(idSessao); }

    template <typename Signature> Signature* Bind(const QString& function) const {
        return library_->bind<Signature>(function);
    }
    template <typename Signature> os::LazyFunction<Signature> Lazy(const QString& function) const {
        return library_->lazy<Signature>(function);
    }

private:
    std::shared_ptr<os::DynamicLibrary> library_;
    QString name_, suffix_;
    os::LazyFunction<zqmodulo::InicializaFn> inicializa_;
    os::LazyFunction<zqmodulo::VersaoFn> versao_;
    os::LazyFunction<zqmodulo::AtualizaTAplicacaoFn> atualiza_;
    os::LazyFunction<zqmodulo::FinalizaFn> finaliza_;
};

// A module library by name and suffix ("ZqFuncoesGerais01", "FuncoesGerais01"), loaded at the first request
// and kept for the run. ELibraryError when the file is missing.
std::shared_ptr<const TModuleLibrary> ModuleLibrary(const QString& name, const QString& suffix);

// Where the libraries are loaded from: the program's folder, unless set (tests). Setting it drops the
// libraries loaded so far.
void SetModuleLibraryFolder(const QString& folder);
QString ModuleLibraryFolder();

// A module whose library does not match the database: shows "Versão da DLL <arquivo> <versao> incompatível com
// banco versão <the session's database version>" as an error and ends the event loop when one runs (the
// start-up reads the module's end flag before it enters the loop).
void AvisaVersaoIncompativel(const QString& arquivo, const QString& versao);

// The general module library with its functions.
struct TZqGeral01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    zqgeral01::BuscaProximoNumeroFn* BuscaProximoNumero;
    zqgeral01::BuscaProximoNumeroTranFn* BuscaProximoNumeroTran;
    zqgeral01::DataHoraBDFn* DataHoraBD;
    zqgeral01::GravaMensagemFn* GravaMensagem;
    zqgeral01::GravaContatoPosVendaFn* GravaContatoPosVenda;
    os::LazyFunction<zqgeral01::CalculaCustoReposicaoFn> CalculaCustoReposicao;
    os::LazyFunction<zqgeral01::RetornaCFOFn> RetornaCFO;
    os::LazyFunction<zqgeral01::RetornaCodTributacaoFn> RetornaCodTributacao;
    os::LazyFunction<zqgeral01::PegaCodTributacaoPecaFn> PegaCodTributacaoPeca;
    os::LazyFunction<zqgeral01::CalculaImpostoNFAjusteFn> CalculaImpostoNFAjuste;
};
// Loads and binds the general library (ELibraryError naming the file or the function); later calls return
// the same one. The program calls it at start.
const TZqGeral01& ZqGeral01();
inline void CarregaZqGeral01() { (void)ZqGeral01(); }

// The parts and CRM libraries: loaded at the first call of one of their functions.
struct TZqPecas01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    os::LazyFunction<zqpecas01::MovimentaItemConFn> MovimentaItemCon;
    os::LazyFunction<zqpecas01::LancaEncerramentoItemFn> LancaEncerramentoItem;
};
const TZqPecas01& ZqPecas01();

struct TZqCRM01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    os::LazyFunction<zqcrm01::BuscaUsuarioResgateCRM01Fn> BuscaUsuarioResgateCRM01;
};
const TZqCRM01& ZqCRM01();

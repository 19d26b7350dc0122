/*
 * Provides the shared base for server data modules, driven by a static policy table keyed by
 * module class name. Each policy decides whether SQL texts go to a command store and how
 * parameters are rewritten before open. It also sets which dealer is used, whether texts are
 * translated at creation, which module libraries are started and finalised, and whether data sets
 * close on destroy. DataModuleCreate attaches every TSQLDataSet to the connection and to standard
 * open/close handlers. CriadmServer starts the libraries for the session, and destruction
 * finalises them once.
 */
#include "data/general/server_module_frame.h"

#include <QDir>
#include <QFileInfo>

#include "data/general/error_report.h"
#include "data/general/module_libraries.h"
#include "platform/data/standard_handlers.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/sql_translator.h"

using cnx::TEscritaParametros;

namespace {

// Also the width of the store's COMANDO field, so a stored text always fits.
constexpr int kTamanhoComando = 20000;  // longer texts are never kept in the command store

}  // namespace

const QList<TServerModulePolicy>& ServerModulePolicies() {
    using E = TEscritaParametros;
    using D = TDealerBeforeOpen;
    // Built once on first use; ServerModulePolicy searches it by exact class name.
    static const QList<TServerModulePolicy> table{
        //  module                          store  parameters on SQL Server  dealer      translate libraries                      close on destroy
        {"TdmGeralServer",                  true,  E::SomenteComSubSelect,  D::Session, true,  {"ZqGeral01", "ZqPecas01"},  false},
        {"TdmGeralBDServer",                false, E::Sempre,               D::Session, true,  {},                          false},
        // The connection server module deletes its session row on destroy (its own code).
        {"TdmConexaoServer",                false, E::SomenteComSubSelect,  D::Session, false, {},                          true},
        {"TdmFuncoesGeraisServer",          false, E::Sempre,               D::One,     true,  {"ZqFuncoesGerais01"},       false},
        // Starts its library with the connection as well and ignores the answer (its own CriadmServer).
        {"TdmFaturamentoServer",            true,  E::Sempre,               D::Session, true,  {"ZqFaturamento01"},         false},
        {"TdmFaturamento2Server",           true,  E::SomenteComSubSelect,  D::One,     true,  {},                          true},
        {"TdmIntegracaoFinanceiraServer",   true,  E::SomenteComSubSelect,  D::One,     true,  {"ZqFinanceiro01"},          true},
        // Frees its log object on destroy (its own code).
        {"TdmNotaFiscalEletronicaServer",   false, E::SomenteComSubSelect,  D::Session, true,  {},                          false},
    };
    return table;
}

const TServerModulePolicy& ServerModulePolicy(const QString& module) {
    for (const TServerModulePolicy& p : ServerModulePolicies())
        if (module == QLatin1String(p.Module)) return p;
    // A module missing from the table raises instead of getting a default policy.
    throw rtl::Exception(QStringLiteral("Módulo servidor sem política: %1").arg(module));
}

TServerModule::TServerModule(QObject* owner, const QString& name, const TServerModulePolicy& policy,
                             dal::TSQLConnection* conexao)
    : dal::TDataModule(owner, name), policy_(policy), conexao_(conexao) {}

// destroyed_ makes an earlier explicit DSServerModuleDestroy call and this one finalise the
// libraries only once.
TServerModule::~TServerModule() { DSServerModuleDestroy(); }

QString TServerModule::BancoDados() const { return Aplicacao ? Aplicacao->BancoDados() : QString(); }

int TServerModule::RevendaAntesDeAbrir() const {
    // With D::One the dealer is always 1 whatever the session. Otherwise it is the session's
    // dealer, or 0 when there is no session.
    if (policy_.Dealer == TDealerBeforeOpen::One) return 1;
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

// --- creation ------------------------------------------------------------------------------------------------

void TServerModule::CriaDataSets(const QList<TServerDataSet>& dataSets) {
    // Each entry creates its data set. It gets a provider only when Provider is set, named from
    // the data set's name paired with the "sds" prefix unless ProviderName is given.
    for (const TServerDataSet& d : dataSets) {
        auto* sds = Create<dal::TSQLDataSet>(d.Name);
        sds->SetCommandText(d.CommandText);
        if (!d.Provider) continue;
        const QString provider = d.ProviderName.isEmpty()
                                     ? dal::PairedProviderName(d.Name, QStringLiteral("sds"), dal::TNameCase::Exact)
                                     : d.ProviderName;
        auto* dsp = new dal::TDataSetProvider(this, provider, sds);
        dsp->Options = d.Options;
        dsp->UpdateMode = d.UpdateMode;
    }
}

dal::TClientDataSet* TServerModule::CriaCdsInterno(const QString& name, bool standardHandlers) {
    auto* cds = Create<dal::TClientDataSet>(name);
    // The provider is looked up by its paired name, so CriaDataSets must already have created it
    // for the client data set to be connected.
    cds->SetProvider(FindProvider(dal::PairedProviderName(name, QStringLiteral("cds"), dal::TNameCase::Exact)));
    if (standardHandlers) dal::InstallStandardHandlers(cds);
    else cds->OnReconcileError = dal::StandardReconcileError;
    return cds;
}

void TServerModule::DeclaraChave(const QStringList& dataSets, const TUpdateKey& key) {
    for (const QString& name : dataSets)
        if (auto* sds = FindComponentAs<dal::TSQLDataSet>(name)) sds->AfterOpen = HandlerDeChave(key);
}

void TServerModule::DeclaraChaves(const QList<TChaveDataSets>& chaves) {
    for (const TChaveDataSets& c : chaves) DeclaraChave(c.DataSets, c.Chave);
}

void TServerModule::CriaArmazemComandos() {
    // One row per data set: SDS holds its name in up to 50 characters and COMANDO its text. The
    // primary unique index lets Locate find a data set's row by name. No change log is kept.
    cdsComandosds = Create<dal::TClientDataSet>(QStringLiteral("cdsComandosds"));
    cdsComandosds->Close();
    cdsComandosds->FieldDefs().clear();
    cdsComandosds->FieldDefs().Add(QStringLiteral("SDS"), dal::ftString, 50);
    cdsComandosds->FieldDefs().Add(QStringLiteral("COMANDO"), dal::ftString, kTamanhoComando);
    cdsComandosds->CreateDataSet();
    cdsComandosds->SetLogChanges(false);
    cdsComandosds->IndexDefs().clear();
    cdsComandosds->IndexDefs().append({QStringLiteral("IDX_SDS"), QStringLiteral("SDS"), dal::ixPrimary | dal::ixUnique});
    cdsComandosds->SetIndexName(QStringLiteral("IDX_SDS"));
}

void TServerModule::DataModuleCreate() {
    // The store exists before any AfterClose handler can run. Handlers already assigned by the
    // module are left untouched.
    if (policy_.CommandStore) CriaArmazemComandos();
    for (dal::TSQLDataSet* sds : ComponentsOf<dal::TSQLDataSet>()) {
        if (!sds->BeforeOpen) sds->BeforeOpen = [this](dal::TDataSet* d) { sdsPadraoBeforeOpen(d); };
        if (policy_.CommandStore && !sds->AfterClose)
            sds->AfterClose = [this](dal::TDataSet* d) { sdsPadraoAfterClose(d); };
        sds->GetMetadata = false;
        sds->SetSQLConnection(conexao_);
        const QString texto = sds->CommandText();
        // Only texts with a ':' (parameters) are translated. This uses the session's dealer, not
        // the policy's RevendaAntesDeAbrir.
        if (policy_.TranslateAtCreation && !texto.isEmpty() && texto.contains(QLatin1Char(':')))
            sds->SetCommandText(TraduzSQL(texto, BancoDados(), Aplicacao ? Aplicacao->Revenda() : 0, true));
    }
}

// --- data-set cycle ---------------------------------------------------------------------------------------

void TServerModule::GuardaComando(dal::TSQLDataSet* ds) {
    // Inserts or updates: each name has one row, and a later open overwrites its text.
    if (cdsComandosds->Locate(QStringLiteral("SDS"), ds->Name())) cdsComandosds->Edit();
    else {
        cdsComandosds->Append();
        cdsComandosds->FieldByName(QStringLiteral("SDS"))->SetAsString(ds->Name());
    }
    cdsComandosds->FieldByName(QStringLiteral("COMANDO"))->SetAsString(ds->CommandText());
    cdsComandosds->Post();
}

void TServerModule::sdsPadraoBeforeOpen(dal::TDataSet* DataSet) {
    auto* sds = qobject_cast<dal::TSQLDataSet*>(DataSet);
    if (!sds) return;
    const QString banco = BancoDados();
    // The text with its parameters is kept so that the close can put it back for the next open.
    if (policy_.CommandStore && banco.trimmed().toUpper() == QLatin1String("SQLSERVER") && sds->Params().Count() > 0 &&
        sds->CommandText().size() < kTamanhoComando)
        GuardaComando(sds);
    // Runs after the text is stored, so the store keeps the text as it was before rewriting. For
    // example, a SQL Server data set with parameters and a 100-character text is stored, rewritten
    // for this open, and given its stored text back on close. The next open therefore rewrites
    // from the stored text again, not from the already rewritten one.
    PreparaAbertura(*sds);
}

void TServerModule::PreparaAbertura(dal::TSQLDataSet& sds) const {
    // The rewrite depends on the database name, the policy's dealer choice and its parameter mode.
    cnx::ReescreveAntesDeAbrir(sds, BancoDados(), RevendaAntesDeAbrir(), policy_.Parameters);
}

void TServerModule::sdsPadraoAfterClose(dal::TDataSet* DataSet) {
    auto* sds = qobject_cast<dal::TSQLDataSet*>(DataSet);
    // With nothing stored, the data set keeps whatever text it has.
    if (!sds || !cdsComandosds || cdsComandosds->RecordCount() == 0) return;
    if (cdsComandosds->Locate(QStringLiteral("SDS"), sds->Name()))
        sds->SetCommandText(cdsComandosds->FieldByName(QStringLiteral("COMANDO"))->AsString());
}

void TServerModule::sdsPadraoAfterOpen(dal::TDataSet* DataSet) {
    // Every field takes part in updates, but none goes in the WHERE clause or the key.
    for (int i = 0; i < DataSet->FieldCount(); ++i) DataSet->Fields()[i]->ProviderFlags = dal::pfInUpdate;
}

// Without NotRequired, every field is first marked for update. With NotRequired and no
// NotWrittenBack list, every field loses its flags and its Required mark. With NotRequired and a
// NotWrittenBack list, the other fields keep their flags. Key fields then get update, where and
// key flags, and NotWrittenBack fields are cleared last. For example, Keys {"ID"} without
// NotRequired gives all fields in update and ID also in where and key.
void TServerModule::MarcaChave(dal::TDataSet* DataSet, const TUpdateKey& key) {
    auto naoEscrito = [&](dal::TField* f) {
        f->ProviderFlags = {};
        if (key.NotRequired) f->Required = false;
    };
    if (!key.NotRequired) sdsPadraoAfterOpen(DataSet);
    else if (key.NotWrittenBack.isEmpty())
        for (int i = 0; i < DataSet->FieldCount(); ++i) naoEscrito(DataSet->Fields()[i]);
    auto campo = [&](const QString& nome) {
        // With IfPresent a missing field is skipped through FindField's null; otherwise
        // FieldByName is used for that name.
        return key.IfPresent ? DataSet->FindField(nome) : DataSet->FieldByName(nome);
    };
    for (const QString& nome : key.Keys)
        if (dal::TField* f = campo(nome)) f->ProviderFlags = dal::pfInUpdate | dal::pfInWhere | dal::pfInKey;
    for (const QString& nome : key.NotWrittenBack)
        if (dal::TField* f = campo(nome)) naoEscrito(f);
}

dal::TDataSetNotifyEvent TServerModule::HandlerDeChave(const TUpdateKey& key) {
    // The key is captured by value, so the handler does not depend on the caller's TUpdateKey
    // living on.
    return [key](dal::TDataSet* d) { MarcaChave(d, key); };
}

// --- module libraries ---------------------------------------------------------------------------------------

namespace {

std::shared_ptr<const TModuleLibrary> Biblioteca(const QString& nome) {
    // The general library is shared with ZqGeral01's eagerly bound instance. Other names drop a
    // leading "Zq" to form the suffix: "ZqFinanceiro01" gives "Financeiro01", and a name without
    // "Zq" is its own suffix.
    if (nome == QLatin1String(zqgeral01::kBiblioteca)) return ZqGeral01().Biblioteca;
    return ModuleLibrary(nome, nome.startsWith(QLatin1String("Zq")) ? nome.mid(2) : nome);
}

}  // namespace

bool TServerModule::CriadmServer(QString& pVersaoDll) {
    // The session id is kept even when there are no libraries, so destruction finalises with the
    // same id.
    iPvIDSessao = IdSessaoServidor();
    pVersaoDll.clear();
    if (policy_.Libraries.isEmpty()) return true;
    const QString versaoBD = Aplicacao ? Aplicacao->VersaoBD() : QString();
    const auto primeira = Biblioteca(policy_.Libraries.first());
    bool aceita = primeira->Inicializa(versaoBD, iPvIDSessao);
    QString recusa;
    // Later libraries start in order only while every one so far has accepted; the first refusal
    // ends the loop.
    for (int i = 1; aceita && i < policy_.Libraries.size(); ++i) {
        const auto seguinte = Biblioteca(policy_.Libraries.at(i));
        aceita = seguinte->Inicializa(versaoBD, iPvIDSessao);
        if (!aceita) recusa = QStringLiteral(" e ") + seguinte->FileName() + QLatin1Char(' ') + seguinte->Versao();
    }
    pVersaoDll = primeira->Versao() + recusa;
    return aceita;
}

void TServerModule::DSServerModuleDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Close errors are swallowed so that one failing data set does not stop the rest, or the
    // finalisation below.
    if (policy_.CloseDataSetsOnDestroy)
        for (dal::TSQLDataSet* sds : ComponentsOf<dal::TSQLDataSet>()) {
            try {
                if (sds->Active()) sds->Close();
            } catch (...) {
            }
        }
    // Every listed library is finalised, including any CriadmServer did not reach. Biblioteca
    // loads it if it was never loaded.
    for (const QString& nome : policy_.Libraries) {
        try {
            Biblioteca(nome)->Finaliza(iPvIDSessao);
        } catch (...) {
            // The end of the module goes on: each library is finalised on its own.
        }
    }
}

// --- services ---------------------------------------------------------------------------------------------

void TServerModule::FechaSds(const QString& pNomeSds) {
    // An unknown name is ignored.
    if (auto* sds = FindComponentAs<dal::TSQLDataSet>(pNomeSds)) sds->Close();
}

// Returns a header line with the folder followed by one "name|last-write time" line per library
// file found there.
QString TServerModule::ListaDLL() const {
    QString pasta = Aplicacao ? Aplicacao->PastaPrograma() : os::ProgramFolder();
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    QString lista = QStringLiteral("DLL pasta Client ") + pasta + QLatin1Char('\n');
    const QFileInfoList entradas =
        QDir(pasta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& e : entradas) {
        const QString nome = e.fileName();
        if (nome.startsWith(QLatin1Char('.'))) continue;
        // Names without a dot give an empty extension and are skipped. toUpper makes the match
        // case-insensitive.
        const int ponto = int(nome.lastIndexOf(QLatin1Char('.')));
        const QString extensao = ponto >= 0 ? nome.mid(ponto).toUpper() : QString();
        // The maker's libraries: ".DLL" and ".BPL" as the files were named, ".SO" on this system.
        if (extensao != QLatin1String(".DLL") && extensao != QLatin1String(".BPL") && extensao != QLatin1String(".SO"))
            continue;
        // The last-write time as stored (UTC), not converted to local time.
        const QDateTime utc = e.lastModified().toUTC();
        const rtl::TDateTime quando = rtl::FromQDateTime(QDateTime(utc.date(), utc.time()));
        // The time is formatted by rtl::DateTimeToStr from a UTC clock value read as local.
        lista += nome + QLatin1Char('|') + rtl::DateTimeToStr(quando) + QLatin1Char('\n');
    }
    return lista;
}

void TServerModule::MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL,
                                 const QString& PEmesage, int PUsuario, int PEmpresa, int PRevenda,
                                 const QString& PDataHora, TDBXCallback* cbPfMensagem) {
    // Without a callback the error report is dropped.
    if (cbPfMensagem)
        cbPfMensagem->Execute(MontaRelatorioErro({PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda}));
}

TJSONValue TServerModule::EnviaMensagem(TDBXCallback* cbPfMensagem, const QString& tipo, const QString& texto) {
    if (!cbPfMensagem) return TJSONValue(false);
    // Builds "tipo#$#texto", the same form TrataTextoMensagem splits, and passes the sink's reply
    // back. Without a callback the reply is false.
    return cbPfMensagem->Execute(JSONString(tipo + QStringLiteral("#$#") + texto));
}

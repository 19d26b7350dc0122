#pragma once

// The frame every server module of the system follows: what it does when it is created, before each of its
// SQL data sets opens and after each closes, which fields of an opened data set form the update key, the
// module libraries it starts and ends, how it reports to the user, and its small services (closing a data
// set by name, listing the libraries of the program folder). The differences between the modules are data:
// each module names its row of the policy table.

#include <QList>
#include <QString>
#include <QStringList>

#include "connection/reescrita_sql.h"
#include "data/general/dbx_callback.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"

// Which dealer number the before-open step gives the translator.
enum class TDealerBeforeOpen { Session, One };

struct TServerModulePolicy {
    const char* Module;                     // class name of the server module
    bool CommandStore;                      // keeps cdsComandosds and restores each text after close
    cnx::TEscritaParametros Parameters;     // SQL Server: values written only with a nested select, or always
    TDealerBeforeOpen Dealer;               // dealer for the before-open translation
    bool TranslateAtCreation;               // parameterised design texts translated at creation
    QStringList Libraries;                  // module libraries CriadmServer starts, in order ("ZqGeral01", ...)
    bool CloseDataSetsOnDestroy;            // every open SQL data set is closed on destroy
};

// The policy of every server module of the system, by class name; an unknown name raises rtl::Exception.
const TServerModulePolicy& ServerModulePolicy(const QString& module);
const QList<TServerModulePolicy>& ServerModulePolicies();

// The update key of a data set, marked after each open: every field first gets the in-update flag only;
// the key fields get all three flags (in update, in WHERE, in key) and the not-written fields none. With
// IfPresent a field the text does not select is skipped; otherwise it must be there. With NotRequired the
// in-update step is left out and the not-written fields (every field when none is listed, before the keys are
// marked) also become not required.
struct TUpdateKey {
    QStringList Keys;
    bool IfPresent = false;
    QStringList NotWrittenBack{};
    bool NotRequired = false;
};

// A row of a module's key table: the data sets that mark one update key after each open.
struct TChaveDataSets {
    QStringList DataSets;
    TUpdateKey Chave;
};

// A SQL data set of a module, with its provider "dsp" + the rest of its name unless it has none.
struct TServerDataSet {
    QString Name;         // "sdsEmpresa"
    QString CommandText;  // Oracle dialect; empty for the texts the client sends
    dal::TProviderOptions Options = {};
    dal::TUpdateMode UpdateMode = dal::upWhereAll;
    bool Provider = true;
    QString ProviderName{};  // when the provider's name is not "dsp" + the rest of the data set's
};

class TServerModule : public dal::TDataModule {
    Q_OBJECT
public:
    using TChaveDataSets = ::TChaveDataSets;

    TServerModule(QObject* owner, const QString& name, const TServerModulePolicy& policy,
                  dal::TSQLConnection* conexao);
    ~TServerModule() override;

    const TServerModulePolicy& Policy() const { return policy_; }
    dal::TSQLConnection* Conexao() const { return conexao_; }

    // --- public methods of the frame ---
    // Starts the policy's module libraries with the database version and the session id; false when one of
    // them refuses the version, with the versions for the refusal message in pVersaoDll.
    virtual bool CriadmServer(QString& pVersaoDll);
    // Closes the module's SQL data set of that name; a name that is none of them is ignored.
    void FechaSds(const QString& pNomeSds);
    // "DLL pasta Client " + the program folder + a line feed, then one line "name|last write" per library file.
    QString ListaDLL() const;
    // Sends an error report to the client's sink (PDataHora is accepted and not sent).
    void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, const QString& PDataHora, TDBXCallback* cbPfMensagem);
    // Sends "kind#$#text" to the sink (when there is one) and returns its reply.
    static TJSONValue EnviaMensagem(TDBXCallback* cbPfMensagem, const QString& tipo, const QString& texto);

    int iPvIDSessao = 0;                         // session id passed to the module libraries
    dal::TClientDataSet* cdsComandosds = nullptr;  // the command store (modules with one)

    // --- handlers (the creation steps install them) ---
    void sdsPadraoBeforeOpen(dal::TDataSet* DataSet);
    // The before-open rewrite for the database kind (dealer and parameter writing of the policy), without the
    // command store: also what the module's own one-off queries run before they open.
    void PreparaAbertura(dal::TSQLDataSet& sds) const;
    void sdsPadraoAfterClose(dal::TDataSet* DataSet);
    static void sdsPadraoAfterOpen(dal::TDataSet* DataSet);  // every field in update only
    static void MarcaChave(dal::TDataSet* DataSet, const TUpdateKey& key);
    static dal::TDataSetNotifyEvent HandlerDeChave(const TUpdateKey& key);

    // The session id of the calling server session: 0 in process.
    static int IdSessaoServidor() { return 0; }

protected:
    // The creation steps; a module's constructor calls it once its components exist.
    void DataModuleCreate();
    // The end of the module: closes the data sets when the policy says so, then finalises each library
    // (a failure of one does not keep the next from being finalised). Modules call it from their destructor.
    void DSServerModuleDestroy();

    // Builds the SQL data sets (and their providers) of a table.
    void CriaDataSets(const QList<TServerDataSet>& dataSets);
    // A client data set living inside the module, bound to one of its providers, with the standard handlers.
    dal::TClientDataSet* CriaCdsInterno(const QString& name, bool standardHandlers = true);
    // Installs the key marking on those of the named data sets the module holds.
    void DeclaraChave(const QStringList& dataSets, const TUpdateKey& key);
    // The same for each row of a key table.
    void DeclaraChaves(const QList<TChaveDataSets>& chaves);

private:
    void CriaArmazemComandos();
    void GuardaComando(dal::TSQLDataSet* ds);
    QString BancoDados() const;
    int RevendaAntesDeAbrir() const;

    const TServerModulePolicy& policy_;
    dal::TSQLConnection* conexao_;
    bool destroyed_ = false;
};

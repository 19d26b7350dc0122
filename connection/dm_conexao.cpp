/*
 * Client connection data module. It owns the SQL connection, a monitor, several client data sets
 * and two timers, and hands almost every database service to a connection server module created in
 * the same process. AtribuiConexao applies the session's driver settings, then CriaServidor builds
 * the server module, registers the in-process command road for the connection and pairs this
 * module with the server. Services called before that return failure or default values.
 * RetornaDataset copies a query's rows into a new client data set, and when a table is named,
 * posts and deletes on that copy are written back through ApplyUpdatesMem.
 */
#include "connection/dm_conexao.h"

#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "connection/configuracao_driver.h"
#include "connection/dbx_transporte.h"
#include "connection/rastro_monitor.h"
#include "connection/reescrita_sql.h"
#include "connection/sql_dataset_tarnek.h"
#include "platform/data/standard_handlers.h"
#include "utilities/zubo_utils.h"

namespace cnx {

using namespace dal;

namespace {

// Runs a service, keeping the error text in the server module and reporting failure by the result.
template <class F> bool Protege(TdmConexaoServer* server, F&& f) {
    // Both library and standard exceptions become a false result, with the message stored in the
    // server module; other exception types pass through. With no server module the message is
    // dropped.
    try {
        f();
        return true;
    } catch (const rtl::Exception& e) {
        if (server) server->SetMensagemErro(e.Message);
    } catch (const std::exception& e) {
        if (server) server->SetMensagemErro(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace

TdmConexao::TdmConexao(QObject* owner, const ISessaoConexao* sessao)
    : TDataModule(owner, QStringLiteral("dmConexao")), sessao_(sessao) {
    PastaPrograma = QCoreApplication::applicationDirPath();
    // The memory probe and the memory release are held as assignable functions, and the timer and
    // the after-connect hook call whatever is held here.
    MemoriaUsada = [] { return RetornaMemoriaUsada(); };
    LiberaMemoria = [] { ::LiberaMemoria(); };

    SQLConnection = Create<TSQLConnection>(QStringLiteral("SQLConnection"));
    // The connection starts with the fixed design-time settings, and AtribuiConexao replaces them
    // only for a known database kind.
    AplicaConfiguracao(ConfiguracaoProjeto(), *SQLConnection);
    SQLConnection->LoginPrompt = false;
    // Calls through the LiberaMemoria member, so reassigning it also changes what runs after each
    // connect.
    SQLConnection->AfterConnect = [this](TSQLConnection*) { LiberaMemoria(); };
    SQLMonitor1 = Create<TSQLMonitor>(QStringLiteral("SQLMonitor1"));
    SQLMonitor1->OnLogTrace = [this](TSQLMonitor* m, const QString& t) { SQLMonitor1LogTrace(m, t); };
    cdsConsulta = Create<TClientDataSet>(QStringLiteral("cdsConsulta"));
    cdsAux = Create<TClientDataSet>(QStringLiteral("cdsAux"));
    cdsTransacao = Create<TClientDataSet>(QStringLiteral("cdsTransacao"));
    sdsTransacao = Create<TSQLDataSetTarnek>(QStringLiteral("sdsTransacao"));
    cdsServidores = Create<TClientDataSet>(QStringLiteral("cdsServidores"));
    tmrMemoria = new QTimer(this);
    tmrMemoria->setObjectName(QStringLiteral("tmrMemoria"));
    // 150000 ms is two and a half minutes between memory checks; tmrMemoriaTimer holds the
    // threshold.
    tmrMemoria->setInterval(150000);
    connect(tmrMemoria, &QTimer::timeout, this, [this] { tmrMemoriaTimer(); });
    tmrMemoria->start();
    tmrDatasnap = new QTimer(this);
    tmrDatasnap->setObjectName(QStringLiteral("tmrDatasnap"));
    tmrDatasnap->setInterval(1200000);
}

TdmConexao::~TdmConexao() {
    // The server modules delete their session row through the connection, so they go first.
    RemoveTransporte(SQLConnection);
    for (TdmConexaoServer* s : ComponentsOf<TdmConexaoServer>())
        delete s;
    // The transport is released after the server modules it sends commands to, and its map entry
    // was already removed above.
    transporte_.reset();
}

void TdmConexao::AtribuiConexao() {
    // An open connection keeps its settings. The early return also skips CriaServidor, so no
    // server module is created on this path.
    if (SQLConnection->Connected()) return;
    SQLConnection->LoadParamsOnConnect = false;
    SQLConnection->LoginPrompt = false;
    TConfiguracaoDriver c;
    // Without a session, or for a kind with no row, the design-time settings stay in place and the
    // server module is still created.
    if (sessao_ && ConfiguracaoDriver(*sessao_, c)) AplicaConfiguracao(c, *SQLConnection);
    CriaServidor();
}

void TdmConexao::CriaServidor() {
    // Each call creates another module and replaces transporte_ and the map entry, so commands go
    // only to the newest module.
    server_ = new TdmConexaoServer(this, SQLConnection, sessao_);
    server_->PastaPrograma = PastaPrograma;
    transporte_ = std::make_unique<TDBXConnectionEmProcesso>(server_);
    RegistraTransporte(SQLConnection, transporte_.get());
    // The lambda reads server_ each time it is called, so the pairing follows whichever module
    // server_ holds at that moment.
    PairWithServer(
        this, [this]() -> TDataModule* { return server_.data(); }, SQLConnection, TNameCase::Exact);
}

void TdmConexao::cdsPadraoBeforeOpen(TDataSet* DataSet) {
    // Only client data sets are bound, by exact provider name, to the current server module.
    if (auto* cds = qobject_cast<TClientDataSet*>(DataSet)) BindToServerProvider(cds, server_, TNameCase::Exact);
}

void TdmConexao::sdsPadraoBeforeOpen(TDataSet* DataSet) {
    // Rewrites the data set's SQL for the session's database kind before it opens. Without a
    // session, the kind is empty and Revenda is 0.
    if (auto* ds = qobject_cast<TSQLDataSet*>(DataSet))
        ReescreveAntesDeAbrir(*ds, sessao_ ? sessao_->BancoDados() : QString(), sessao_ ? sessao_->Revenda() : 0,
                              TEscritaParametros::Sempre);
}

// --- forwarded services ----------------------------------------------------------------------------------

bool TdmConexao::ExecutaDML(const QString& c, bool clona) {
    // The forwarded services share one rule. Without a server module, boolean ones return false,
    // numeric ones -1 and string ones an empty string, and no error message is stored.
    return server_ && server_->ExecutaDML(c, clona);
}
bool TdmConexao::ExecutaDMLParam(TSQLDataSet*& ds) {
    return server_ && server_->ExecutaDMLParam(ds);
}
bool TdmConexao::ExecutaDireto(const QString& c) {
    return server_ && server_->ExecutaDireto(c);
}
QString TdmConexao::ExecutaSQLString(const QString& c) {
    return server_ ? server_->ExecutaSQLString(c) : QString();
}
int TdmConexao::ExecutaSQLInteger(const QString& c) {
    return server_ ? server_->ExecutaSQLInteger(c) : -1;
}
double TdmConexao::ExecutaSQLFloat(const QString& c) {
    return server_ ? server_->ExecutaSQLFloat(c) : -1;
}
void TdmConexao::FechaSds(const QString& nome) {
    if (server_) server_->FechaSds(nome);
}
QString TdmConexao::GetMensagemErro() const {
    return server_ ? server_->GetMensagemErro() : QString();
}
void TdmConexao::SetMensagemErro(const QString& m) {
    if (server_) server_->SetMensagemErro(m);
}
bool TdmConexao::IniciaTransacao() {
    return server_ && server_->IniciaTransacao();
}
bool TdmConexao::ComitaTransacao() {
    return server_ && server_->ComitaTransacao();
}
bool TdmConexao::RollbackTransacao() {
    return server_ && server_->RollbackTransacao();
}
bool TdmConexao::EmTransacao() const {
    // Asks the connection itself rather than the server module, so it answers even before
    // CriaServidor.
    return SQLConnection->InTransaction();
}
void TdmConexao::IncluiSessaoUsuario(int Usuario) {
    // Passes only the running program's file name, without its folder.
    if (server_) server_->IncluiSessaoUsuario(Usuario, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}
void TdmConexao::ExcluiSessaoUsuario() {
    if (server_) server_->ExcluiSessaoUsuario();
}
double TdmConexao::RetornaIDSessaoUsuario() const {
    return server_ ? server_->RetornaIDSessaoUsuario() : -1;
}

// --- data sets -------------------------------------------------------------------------------------------

bool TdmConexao::RetornaDataset(TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                                const QString& pChave) {
    // There are at most two attempts. The second runs only after the first fails with a message
    // whose upper case contains "OPEN DATASET", and only after the server's sdsConsulta is closed.
    // "Cannot perform this operation on an open dataset" retries once; any other failure, or a
    // second one, returns false.
    for (int tentativa = 0;; ++tentativa) {
        const bool ok = Protege(server_, [&] {
            if (!server_) DatabaseError(QStringLiteral("Connection server module not created"));
            // The key is handed to the server before the query opens.
            if (!pChave.isEmpty()) server_->SetChaveSdsConsulta(pChave);
            cdsConsulta->Close();
            cdsConsulta->CommandText = sPfComando;
            cdsConsulta->Open();
            // The reference changes only once the new data set holds the rows.
            auto novo = std::make_unique<TClientDataSet>(this);
            novo->OnReconcileError = StandardReconcileError;
            novo->AfterCancel = [](TDataSet* d) {
                auto* cds = static_cast<TClientDataSet*>(d);
                if (cds->ChangeCount() > 0) cds->CancelUpdates();
            };
            // With a table name, the first aggregate stores the table and the post and delete
            // hooks write changes back. The key, when given, goes in the next slot, which
            // EscreveDeVolta reads at index 1.
            if (!pTabela.isEmpty()) {
                novo->AfterPost = [this](TDataSet* d) { EscreveDeVolta(static_cast<TClientDataSet*>(d), true); };
                novo->AfterDelete = [this](TDataSet* d) { EscreveDeVolta(static_cast<TClientDataSet*>(d), false); };
                novo->Aggregates.append({pTabela, QString(), false, false});
            }
            if (!pChave.isEmpty()) novo->Aggregates.append({pChave, QString(), false, false});
            // The rows are copied out of cdsConsulta, which is closed again below so the next
            // query starts from a closed data set.
            novo->SetData(cdsConsulta->Data());
            novo->Open();
            // Ownership moves to the caller only after the copy has opened. An exception before
            // this frees the new data set and leaves PfcdsTemp unchanged.
            PfcdsTemp = novo.release();
            cdsConsulta->Close();
        });
        if (ok) return true;
        // The message is read before the cleanup below, because a failing close would store its
        // own message over it.
        const QString erro = GetMensagemErro();
        if (tentativa == 0 && erro.toUpper().contains(QLatin1String("OPEN DATASET"))) {
            // Reached only with a server module: without one, no message is stored and the text
            // cannot match.
            server_->FechaSds(QStringLiteral("sdsConsulta"));
            continue;
        }
        Protege(server_, [&] { cdsConsulta->Close(); });
        // Puts the query's message back in case closing cdsConsulta replaced it.
        SetMensagemErro(erro);
        return false;
    }
}

void TdmConexao::EscreveDeVolta(TClientDataSet* ds, bool aposPost) {
    // The table comes from the first aggregate and the key from the second, when there is one.
    const QString tabela = ds->Aggregates.value(0).AggregateName;
    const QString chave = ds->Aggregates.size() > 1 ? ds->Aggregates.at(1).AggregateName : QString();
    // If the write fails after a post, the record goes back to edit mode with the user's values.
    // After a delete, all pending changes are cancelled, which brings the deleted record back.
    if (ApplyUpdatesMem(ds, tabela, 0, chave)) return;
    if (aposPost)
        ds->Edit();
    else
        ds->CancelUpdates();
}

bool TdmConexao::ApplyUpdatesMem(TClientDataSet* pCds, const QString& pTabela, int pMaxErro, const QString& pChave) {
    // Nothing pending counts as success without calling the server, so ChangeCount 0 returns true
    // even with no server module.
    if (!pCds || pCds->ChangeCount() == 0) return true;
    if (!server_) return false;
    const bool r = server_->ApplyUpdatesMem(pCds->Delta(), pTabela, pMaxErro, pChave);
    // The change log is merged only after the server accepts the delta, so a failure keeps the
    // changes pending.
    if (r) pCds->MergeChangeLog();
    return r;
}

bool TdmConexao::PovoaColunaDataset(TClientDataSet*& pCds, const QString& pColuna, const QString& pSQL,
                                    const QString& pSeparador) {
    // For each record of pCds, fills the query's parameters from the fields of the same name and
    // joins the first column of every returned row with the separator into pColuna. Rows "A" and
    // "B" with ", " give "A, B", and no rows give an empty string. An error stops the walk at that
    // record and returns false.
    return Protege(server_, [&] {
        if (!server_) DatabaseError(QStringLiteral("Connection server module not created"));
        TClientDataSet consulta;
        consulta.SetProvider(server_->dspExecutaDMLParamDS);
        consulta.CommandText = pSQL;
        // The parameter list is read once from the SQL, and each pass of the loop changes only the
        // values.
        consulta.FetchParams();
        pCds->First();
        while (!pCds->Eof()) {
            for (int i = 0; i < consulta.Params().Count(); ++i) {
                TParam* p = consulta.Params()[i];
                p->SetValue(pCds->FieldByName(p->Name)->Value());
            }
            consulta.Open();
            QStringList partes;
            for (; !consulta.Eof(); consulta.Next())
                partes << consulta.Fields()[0]->AsString();
            pCds->Edit();
            pCds->FieldByName(pColuna)->SetAsString(partes.join(pSeparador));
            pCds->Post();
            consulta.Close();
            pCds->Next();
        }
    });
}

// --- monitor and timers ----------------------------------------------------------------------------------

void TdmConexao::HabilitaMonitor(bool pAtivar) {
    LigaMonitor(*SQLMonitor1, SQLConnection, pAtivar);
}

void TdmConexao::SQLMonitor1LogTrace(TSQLMonitor* Sender, const QString&) {
    // While the monitor is active, each trace is written through RegistraLinhaMonitor to
    // monitor.txt in the program folder.
    if (Sender->Active()) RegistraLinhaMonitor(Sender->TraceList, PastaPrograma + QStringLiteral("/monitor.txt"));
}

void TdmConexao::tmrMemoriaTimer() {
    // Releases memory only when MemoriaUsada reports more than 120000: 130000 releases, 120000
    // does not.
    if (MemoriaUsada() > 120000) LiberaMemoria();
}

} // namespace cnx

// Starts null and is not assigned in this file.
cnx::TdmConexao* dmConexao = nullptr;

/*
 * Runs SQL for the client module on a connection it does not own, routing every call through
 * Protege so that errors become a kept message plus a False, -1 or empty result instead of an
 * exception. Its data sets are bound to that connection and given the default before-open rewrite
 * once construction is complete. Client change packets are written back through dspGravaRegistro,
 * with the table name and key list handed over in one-shot fields. A five-minute timer keeps this
 * program's GER_SESSAO_USUARIO row valid and, at most once per twenty minutes across all programs,
 * purges expired rows.
 */
#include "connection/dm_conexao_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

#include "connection/fim_sessao.h"
#include "connection/rastro_monitor.h"
#include "platform/data/client_dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

namespace cnx {

using namespace dal;

namespace {

// Ids and numbers written into statements as plain decimal text.
QString Num(double v) {
    // Rounds to the nearest whole number, halves away from zero, so 12.5 gives "13" and
    // 570001234.0 gives "570001234", never an exponent form.
    return QString::number(qlonglong(std::llround(v)));
}

// The database's own id of the connection's session, per kind (Firebird has no "@@SPID").
QString SqlSessaoBanco(TDatabaseKind kind, bool geral) {
    // Only Oracle tells the two ids apart: geral reads the AUDSID from GV$SESSION, otherwise the
    // SID from V$MYSTAT; the other kinds ignore geral.
    if (kind == dkOracle)
        return geral ? QStringLiteral("select AUDSID from GV$SESSION where AUDSID = userenv('sessionid')")
                     : QStringLiteral("SELECT DISTINCT SID FROM V$MYSTAT");
    if (kind == dkFirebird) return QStringLiteral("select CURRENT_CONNECTION SID from RDB$DATABASE");
    // Every kind other than Oracle and Firebird gets the "@@SPID" query.
    return QStringLiteral("SELECT @@SPID SID");
}

bool NomeTabelaValido(const QString& nome) {
    // Accepts one name or schema.name, each part either a nonempty double-quoted name or a letter
    // or underscore followed by letters, digits, "_" or "$": GER_EMPRESA, dbo.GER_EMPRESA and
    // "Minha Tabela" pass, while GER EMPRESA or T;X fail.
    static const QRegularExpression re(
        QStringLiteral(R"(^("[^"]+"|[A-Za-z_][A-Za-z0-9_$]*)(\.("[^"]+"|[A-Za-z_][A-Za-z0-9_$]*))?$)"));
    // Outer spaces are trimmed before the match, so " GER_EMPRESA " passes.
    return re.match(nome.trimmed()).hasMatch();
}

} // namespace

TdmConexaoServer::TdmConexaoServer(QObject* owner, TSQLConnection* connection, const ISessaoConexao* sessao)
    : TDataModule(owner, QStringLiteral("dmConexaoServer")), connection_(connection), sessao_(sessao) {
    PastaPrograma = QCoreApplication::applicationDirPath();
    auto sds = [this](const char* name) { return Create<TSQLDataSet>(QString::fromLatin1(name)); };
    auto dsp = [this](const char* name, TSQLDataSet* ds, bool textoDoCliente = true) {
        auto* p = new TDataSetProvider(this, QString::fromLatin1(name), ds);
        // Lets client data sets send their own command text; dspFileTextReg is built without it,
        // so it always runs the fixed GER_REGISTRO_CAPA query.
        if (textoDoCliente) p->Options |= poAllowCommandText;
        return p;
    };
    sdsExecutaSQL = sds("sdsExecutaSQL");
    sdsExecutaDML = sds("sdsExecutaDML");
    sdsConsulta = sds("sdsConsulta");
    sdsGravaRegistro = sds("sdsGravaRegistro");
    sdsExecutaDMLParamDS = sds("sdsExecutaDMLParamDS");
    sdsTransacao = sds("sdsTransacao");
    sdsAux = sds("sdsAux");
    sdsSelRegistro = sds("sdsSelRegistro");
    sdsEditSelRegistro = sds("sdsEditSelRegistro");
    sdsBuscaUmRegistro = sds("sdsBuscaUmRegistro");
    sdsBuscaInativo = sds("sdsBuscaInativo");
    sdsTipoTela = sds("sdsTipoTela");
    sdsDBGridZubo = sds("sdsDBGridZubo");
    sdsDBGridPanelZubo = sds("sdsDBGridPanelZubo");
    sdsConfigGrade = sds("sdsConfigGrade");
    sdsConfigGradeAux = sds("sdsConfigGradeAux");
    sdsFileTextCam = sds("sdsFileTextCam");
    sdsFileTextReg = sds("sdsFileTextReg");
    sdsConsultaLoc = sds("sdsConsultaLoc");
    sdsAux->SetCommandText(QStringLiteral("select EMPRESA from GER_EMPRESA where EMPRESA = 0"));
    sdsFileTextReg->SetCommandText(QStringLiteral("select * from GER_REGISTRO_CAPA where PROCESSO = :Processo"));
    // Lets the key list set by SetChaveSdsConsulta mark its fields each time sdsConsulta opens.
    sdsConsulta->AfterOpen = [this](TDataSet* ds) { sdsConsultaAfterOpen(ds); };

    dspConsulta = dsp("dspConsulta", sdsConsulta);
    dspConsulta->Options |= poRetainServerOrder;
    dspGravaRegistro = dsp("dspGravaRegistro", sdsGravaRegistro);
    dspGravaRegistro->OnGetTableName = [this](QObject* s, TDataSet* d, QString& t) {
        dspGravaRegistroGetTableName(s, d, t);
    };
    dspExecutaDMLParamDS = dsp("dspExecutaDMLParamDS", sdsExecutaDMLParamDS);
    dspTransacao = dsp("dspTransacao", sdsTransacao);
    dspAux = dsp("dspAux", sdsAux);
    dspSelRegistro = dsp("dspSelRegistro", sdsSelRegistro);
    dspEditSelRegistro = dsp("dspEditSelRegistro", sdsEditSelRegistro);
    dspBuscaUmRegistro = dsp("dspBuscaUmRegistro", sdsBuscaUmRegistro);
    dspBuscaInativo = dsp("dspBuscaInativo", sdsBuscaInativo);
    dspTipoTela = dsp("dspTipoTela", sdsTipoTela);
    dspDBGridZubo = dsp("dspDBGridZubo", sdsDBGridZubo);
    dspDBGridPanelZubo = dsp("dspDBGridPanelZubo", sdsDBGridPanelZubo);
    dspConfigGrade = dsp("dspConfigGrade", sdsConfigGrade);
    dspConfigGradeAux = dsp("dspConfigGradeAux", sdsConfigGradeAux);
    dspFileTextCam = dsp("dspFileTextCam", sdsFileTextCam);
    dspFileTextReg = dsp("dspFileTextReg", sdsFileTextReg, false);

    SQLMonitor1 = Create<TSQLMonitor>(QStringLiteral("SQLMonitor1"));
    SQLMonitor1->OnLogTrace = [this](TSQLMonitor* m, const QString&) {
        // Every traced line goes to "Monitor0.txt", the file that MostraMonitor returns for id
        // "0".
        RegistraLinhaMonitor(m->TraceList, PastaPrograma + QStringLiteral("/Monitor0.txt"));
    };
    tmrSessoes = new QTimer(this);
    tmrSessoes->setObjectName(QStringLiteral("tmrSessoes"));
    // 300000 ms is five minutes; the timer is only started by IncluiSessaoUsuario once a session
    // id exists.
    tmrSessoes->setInterval(300000);
    connect(tmrSessoes, &QTimer::timeout, this, [this] { tmrSessoesTimer(); });
    // Called last so that the data set loop inside it finds every data set created above.
    DSServerModuleCreate(this);
}

TdmConexaoServer::~TdmConexaoServer() {
    // Deletes this program's session row and closes each data set before the members are freed.
    DSServerModuleDestroy(this);
}

void TdmConexaoServer::DSServerModuleCreate(QObject*) {
    idUsuario = -1;
    idSessaoAtiva = -1;
    sPvChave.clear();
    for (TSQLDataSet* ds : ComponentsOf<TSQLDataSet>()) {
        // A data set that already has a before-open handler keeps it; the rest get the default
        // rewrite.
        if (!ds->BeforeOpen) ds->BeforeOpen = [this](TDataSet* d) { sdsPadraoBeforeOpen(d); };
        ds->GetMetadata = false;
        ds->SetSQLConnection(connection_);
    }
}

void TdmConexaoServer::DSServerModuleDestroy(QObject*) {
    // Stopped first so that a refresh cannot run during teardown and bring back the row deleted
    // next.
    tmrSessoes->stop();
    ApagaSessaoPropria();
    for (TSQLDataSet* ds : ComponentsOf<TSQLDataSet>())
        Protege([&] { ds->Close(); });
}

// Returns true only when f finishes; an rtl::Exception or std::exception replaces the kept
// message, while any other exception type passes through. A success leaves the previous message in
// place.
template <class F> bool TdmConexaoServer::Protege(F&& f) {
    try {
        f();
        return true;
    } catch (const rtl::Exception& e) {
        sPvMensagemErro = e.Message;
    } catch (const std::exception& e) {
        sPvMensagemErro = QString::fromUtf8(e.what());
    }
    return false;
}

TSQLConnection& TdmConexaoServer::Conexao() const {
    // connection_ is a QPointer, so it reads null once the connection object is destroyed; this
    // turns that case into a caught EDatabaseError.
    if (!connection_) DatabaseError(QStringLiteral("SQLConnection property required for this operation"));
    return *connection_;
}

QString TdmConexaoServer::BancoDados() const {
    // Without a session the database name is empty; the session is read at each call, so changes
    // to it are seen at once.
    return sessao_ ? sessao_->BancoDados() : QString();
}
bool TdmConexaoServer::EhOracle() const {
    return DatabaseKindFromName(BancoDados()) == dkOracle;
}

// --- handlers --------------------------------------------------------------------------------------------

void TdmConexaoServer::sdsPadraoBeforeOpen(TDataSet* DataSet) {
    // A missing session is treated as revenda 0.
    if (auto* ds = qobject_cast<TSQLDataSet*>(DataSet))
        ReescreveAntesDeAbrir(*ds, BancoDados(), sessao_ ? sessao_->Revenda() : 0,
                              TEscritaParametros::SomenteComSubSelect);
}

void TdmConexaoServer::sdsPadraoAfterOpen(TDataSet* DataSet) {
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DataSet->Fields()[i]->ProviderFlags = pfInUpdate;
}

void TdmConexaoServer::sdsConsultaAfterOpen(TDataSet* DataSet) {
    // The key list applies to one open only: it is cleared below, so a later open without
    // SetChaveSdsConsulta leaves the flags as the open set them.
    if (sPvChave.isEmpty()) return;
    // "EMPRESA; PROCESSO" marks both fields as update, where and key; names with no matching field
    // are skipped.
    for (const QString& nome : rtl::Trim(sPvChave).split(QLatin1Char(';')))
        if (TField* f = DataSet->FindField(nome.trimmed())) f->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    sPvChave.clear();
}

void TdmConexaoServer::dspGravaRegistroGetTableName(QObject*, TDataSet*, QString& TableName) {
    // The table name is taken only when the provider found none itself, and the handed-over name
    // is consumed so it cannot leak into a later write.
    if (!TableName.isEmpty()) return;
    TableName = sPvTabela;
    sPvTabela.clear();
}

// --- statements ------------------------------------------------------------------------------------------

bool TdmConexaoServer::ExecutaDML(const QString& sPfComando, bool pClonaConexao) {
    std::unique_ptr<TSQLConnection> clone;
    TSQLConnection* alvo = connection_;
    // With a clone the statement runs on a separate, freshly opened connection, outside any
    // transaction open on the module's connection; if cloning fails nothing runs.
    if (pClonaConexao) {
        try {
            clone = Conexao().CloneConnection();
            clone->Open();
            alvo = clone.get();
        } catch (const rtl::Exception& e) {
            sPvMensagemErro = QStringLiteral("Erro ao buscar/clonar a conexão - ") + e.Message;
            return false;
        }
    }
    bool resultado = Protege([&] {
        sdsExecutaDML->Close();
        sdsExecutaDML->SetSQLConnection(alvo);
        sdsExecutaDML->SetCommandText(sPfComando);
        sdsExecutaDML->ExecSQL();
    });
    // Rebinding outside Protege means that even after a failure the next user of sdsExecutaDML is
    // back on the module's connection.
    sdsExecutaDML->SetSQLConnection(connection_);
    if (clone) {
        try {
            clone->Close();
            clone.reset();
        } catch (const rtl::Exception& e) {
            sPvMensagemErro = QStringLiteral("Erro ao liberar a conexão - ") + e.Message;
            // A close failure turns an executed statement into a False result with its own
            // message.
            resultado = false;
        }
    }
    return resultado;
}

bool TdmConexaoServer::ExecutaDMLParam(TSQLDataSet*& sdsPfDataset) {
    return Protege([&] {
        // A null pointer becomes a kept error rather than a crash; the caller's data set stays
        // bound to the module's connection afterwards.
        if (!sdsPfDataset) DatabaseError(QStringLiteral("SQL data set required for this operation"));
        sdsPfDataset->SetSQLConnection(connection_);
        sdsPfDataset->ExecSQL();
    });
}

bool TdmConexaoServer::ExecutaDireto(const QString& sPfComando) {
    return Protege([&] { Conexao().ExecuteDirect(sPfComando); });
}

bool TdmConexaoServer::ExecutaSQL(const QString& sPfComando, QVariant& valor) {
    bool temLinha = false;
    const bool ok = Protege([&] {
        sdsExecutaSQL->Close();
        sdsExecutaSQL->SetCommandText(sPfComando);
        sdsExecutaSQL->Open();
        // Only the first field of the first row is read; an empty result makes ExecutaSQL return
        // False with no new message.
        if (!sdsExecutaSQL->IsEmpty() && sdsExecutaSQL->FieldCount() > 0) {
            valor = sdsExecutaSQL->Fields()[0]->Value();
            temLinha = true;
        }
        sdsExecutaSQL->Close();
    });
    // After an error the data set may still be open, so it is closed again, any error from that
    // replacing the message.
    if (!ok) Protege([&] { sdsExecutaSQL->Close(); });
    return ok && temLinha;
}

QString TdmConexaoServer::ExecutaSQLString(const QString& sPfComando) {
    QVariant v;
    // An empty result stands equally for no row, an error or an empty value.
    return ExecutaSQL(sPfComando, v) ? ValueToText(v) : QString();
}

int TdmConexaoServer::ExecutaSQLInteger(const QString& sPfComando) {
    QVariant v;
    int r = -1;
    // A failed conversion also leaves -1, so a real value of -1 cannot be told from a failure.
    if (ExecutaSQL(sPfComando, v)) Protege([&] { r = int(ValueToInt64(v)); });
    return r;
}

double TdmConexaoServer::ExecutaSQLFloat(const QString& sPfComando) {
    QVariant v;
    double r = -1;
    if (ExecutaSQL(sPfComando, v)) Protege([&] { r = ValueToFloat(v); });
    return r;
}

void TdmConexaoServer::FechaSds(const QString& pNomeSds) {
    // An unknown name, or one naming a component that is not an SQL data set, does nothing.
    if (auto* ds = FindComponentAs<TSQLDataSet>(pNomeSds)) Protege([&] { ds->Close(); });
}

// --- transactions ----------------------------------------------------------------------------------------

bool TdmConexaoServer::IniciaTransacao() {
    return Protege([&] { Conexao().StartTransaction(); });
}

bool TdmConexaoServer::ComitaTransacao() {
    if (Protege([&] { Conexao().Commit(); })) return true;
    // The rollback's message would otherwise replace the commit's, so the commit error is saved
    // and restored.
    const QString erro = sPvMensagemErro;
    RollbackTransacao();
    sPvMensagemErro = erro;
    return false;
}

bool TdmConexaoServer::RollbackTransacao() {
    return Protege([&] { Conexao().Rollback(); });
}

bool TdmConexaoServer::EmTransacao() const {
    // False when the connection is gone, never an error.
    return connection_ && connection_->InTransaction();
}

// --- write-back of client changes ------------------------------------------------------------------------

bool TdmConexaoServer::ApplyUpdatesMem(const TDelta& pDelta, const QString& pTabela, int pMaxErro,
                                       const QString& pChave) {
    bool resultado = true;
    // A key list only selects where-by-key mode here; with none, every field goes into the where
    // clause.
    dspGravaRegistro->UpdateMode = pChave.isEmpty() ? upWhereAll : upWhereKeyOnly;
    const bool ok = Protege([&] {
        // The name becomes part of the statements: only a plain (or quoted) table name is taken.
        if (!NomeTabelaValido(pTabela)) DatabaseError(QStringLiteral("Nome de tabela inválido: '%1'").arg(pTabela));
        sdsGravaRegistro->Close();
        TClientDataSet temporario;
        temporario.SetProvider(dspGravaRegistro);
        // The empty query opens the provider on the target table without fetching rows; sPvTabela
        // is set just before so that the table-name handler hands the name over during this open.
        temporario.CommandText = QStringLiteral("select 1 from ") + pTabela + QStringLiteral(" where 1 = 0");
        sPvTabela = pTabela;
        temporario.Open();
        const TApplyResult r = dspGravaRegistro->ApplyUpdates(pDelta, pMaxErro);
        // A negative pMaxErro counts as 0: with 0 or -1 any refused record fails the call, while
        // pMaxErro 3 with 2 refused records still succeeds.
        if (r.ErrorCount > std::max(pMaxErro, 0)) {
            resultado = false;
            // The reason of the first refused record is kept, so the caller can tell why.
            if (!r.Errors.isEmpty()) sPvMensagemErro = r.Errors.first().Message;
        }
    });
    // Restored outside Protege, so later writes start in upWhereAll even after an error.
    dspGravaRegistro->UpdateMode = upWhereAll;
    return ok && resultado;
}

// --- session row -----------------------------------------------------------------------------------------

QString TdmConexaoServer::RetornaIDBD() {
    return ExecutaSQLString(SqlSessaoBanco(DatabaseKindFromName(BancoDados()), false));
}

double TdmConexaoServer::RetornaIDGeralBD() {
    return ExecutaSQLFloat(SqlSessaoBanco(DatabaseKindFromName(BancoDados()), true));
}

double TdmConexaoServer::NovoIdSessao() {
    // On Firebird the generator gives the id; a failed or non-positive answer falls through to the
    // built number.
    if (DatabaseKindFromName(BancoDados()) == dkFirebird) {
        bool ok = false;
        const double id =
            ExecutaSQLString(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(GeradorSessao)))
                .toDouble(&ok);
        if (ok && id > 0) return id;
    }
    // The database's session id, "000" and a random number; a number that a live session holds is not taken.
    const QString base = RetornaIDBD().trimmed();
    const QString agora = EhOracle() ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
    double id = -1;
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        const QString aleatorio = QString::number(QRandomGenerator::global()->bounded(10000));
        // With base "57" and draw 1234 the id is 570001234; with an empty base it is just the
        // draw, and a draw of 0 is skipped by the next test.
        id = (base.isEmpty() ? aleatorio : base + QStringLiteral("000") + aleatorio).toDouble();
        if (id <= 0) continue;
        // An expired row holding the same number is deleted first, so only a live row blocks the
        // candidate.
        ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + Num(id) +
                       QStringLiteral(" and DTA_VALIDADE < ") + agora,
                   false);
        // A failed count returns -1 and is taken as free; after twenty draws the last candidate is
        // returned whatever its count.
        if (ExecutaSQLInteger(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where ID = ") + Num(id)) <= 0)
            break;
    }
    return id;
}

void TdmConexaoServer::IncluiSessaoUsuario(int Usuario, const QString& pExeName) {
    // Both forms give thirty minutes: on Oracle 1/24/60*30 of a day.
    const QString validade = EhOracle() ? QStringLiteral("SYSDATE + (1/24/60*30), ")
                                        : QStringLiteral("dateadd(minute,30,current_timestamp), ");
    // The previous row is deleted first, so logging in again leaves one row per program.
    if (idSessaoAtiva > 0)
        ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") + Num(idSessaoAtiva), false);
    idSessaoAtiva = NovoIdSessao();
    idUsuario = Usuario;
    const int empresa = sessao_ ? sessao_->Empresa() : 0;
    const int revenda = sessao_ ? sessao_->Revenda() : 0;
    ExecutaDML(QStringLiteral("insert into GER_SESSAO_USUARIO       (ID,USUARIO, DTA_VALIDADE, NOME_APLICATIVO, "
                              "EMPRESA, REVENDA, ID_BANCO) values (") +
                   Num(idSessaoAtiva) + QStringLiteral(" , ") + QString::number(Usuario) + QStringLiteral(", ") +
                   validade + rtl::QuotedStr(pExeName) + QStringLiteral(", ") + QString::number(empresa) +
                   QStringLiteral(", ") + QString::number(revenda) + QStringLiteral(", ") + Num(RetornaIDGeralBD()) +
                   QStringLiteral(")"),
               false);
    // The timer follows the new id alone, not the result of the insert.
    if (idSessaoAtiva > 0)
        tmrSessoes->start();
    else
        tmrSessoes->stop();
}

void TdmConexaoServer::ExcluiSessaoUsuario() {
    // Stopped before the delete so that a refresh cannot run after the row has gone.
    tmrSessoes->stop();
    ApagaSessaoPropria();
    idSessaoAtiva = -1;
}

void TdmConexaoServer::ApagaSessaoPropria() {
    // Without an id, a connection or an open connection there is nothing to delete and nothing is
    // tried.
    if (idSessaoAtiva < 0 || !connection_ || !connection_->Connected()) return;
    // The row goes in a transaction of its own: inside an open one (work that a signal cut short, say) it
    // would be undone with that work, and the session would stay behind.
    ExecutaDML(ComandoApagaSessao(idSessaoAtiva), EmTransacao());
}

void TdmConexaoServer::tmrSessoesTimer() {
    // Skipped while a transaction is open, so that its statements do not join that work and share
    // its commit or rollback.
    if (EmTransacao()) return;
    const bool oracle = EhOracle();
    const QString agora = oracle ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
    // This program's row is refreshed before any purge: a row that expired while the timer could not run (a
    // long transaction, a machine asleep) would otherwise be purged by its own program and never come back.
    if (idSessaoAtiva > 0)
        ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO   set DTA_VALIDADE = ") +
                       (oracle ? QStringLiteral("SYSDATE + (1/24/60*30) ")
                               : QStringLiteral("dateadd(minute,30,CURRENT_TIMESTAMP) ")) +
                       QStringLiteral("where ID = ") + Num(idSessaoAtiva),
                   false);
    QVariant relogio;
    const bool lido = Protege([&] {
        sdsConsultaLoc->Close();
        sdsConsultaLoc->SetCommandText(
            QStringLiteral("select ULTIMA_ATUALIZACAO_SESSAO  from GER_EMPRESA  where EMPRESA = 1"));
        sdsConsultaLoc->Open();
        if (!sdsConsultaLoc->IsEmpty()) relogio = sdsConsultaLoc->Fields()[0]->Value();
        sdsConsultaLoc->Close();
    });
    // The shared clock says when any program last purged; at most one purge per 20 minutes.
    if (lido && (IsNullValue(relogio) || rtl::Now() - 20.0 / (24 * 60) > ValueToDateTime(relogio))) {
        // The clock is moved before deleting so that other programs see that this purge happened.
        ExecutaDML(QStringLiteral("update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = ") + agora +
                       QStringLiteral("  where EMPRESA = 1"),
                   false);
        if (!EmTransacao())
            ExecutaDML(QStringLiteral("delete from GER_SESSAO_USUARIO  where DTA_VALIDADE < ") + agora, false);
    }
}

// --- in-process stand-ins of the remote server's own methods ---------------------------------------------

bool TdmConexaoServer::ConectaBanco(bool bPfConecta, QString&, QString&, QString&, QString&) {
    // Only the flag is used; the four text parameters are left untouched.
    return Protege([&] { Conexao().SetConnected(bPfConecta); });
}

void TdmConexaoServer::HabilitaMonitor(bool pAtivar) {
    LigaMonitor(*SQLMonitor1, connection_, pAtivar);
}

bool TdmConexaoServer::MostraMonitor(const QString& pID, QByteArray& pFileStr) {
    // The pattern also accepts an empty id, which reads "Monitor.txt"; any path sign such as "/"
    // or "." is refused.
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9]*$"));
    if (!id.match(pID).hasMatch()) {
        sPvMensagemErro = QStringLiteral("Identificador de sessão inválido: '%1'").arg(pID);
        return false;
    }
    QFile f(PastaPrograma + QStringLiteral("/Monitor") + pID + QStringLiteral(".txt"));
    // A file that cannot be opened returns False without setting a message.
    if (!f.open(QIODevice::ReadOnly)) return false;
    pFileStr = f.readAll();
    return true;
}

} // namespace cnx

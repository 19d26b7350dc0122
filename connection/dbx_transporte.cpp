/*
 * Runs server-method commands against a connection server module in the same process. A connection
 * creates a command, and Prepare checks the command text against a table of the module's published
 * methods and sizes the parameter list from that table. ExecuteUpdate hands the list to the
 * connection, which finds the method again and runs its handler. Handlers read the arguments from
 * the slots by fixed index and write the outputs and the result back into them. The connection
 * keeps counts and the last call for diagnostics, and a process-wide map ties each SQL connection
 * to its command road.
 */
#include "connection/dbx_transporte.h"

#include <QHash>
#include <functional>

#include "connection/dm_conexao_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_packet.h"
#include "platform/data/provider.h"

namespace cnx {

using namespace dal;

// The counts live on the connection, and the destructor decrements ComandosVivos through the same
// pointer, so the connection must outlive every command it creates.
TDBXCommand::TDBXCommand(TDBXConnection* connection) : connection_(connection) {
    ++connection_->ComandosCriados;
    ++connection_->ComandosVivos;
}

TDBXCommand::~TDBXCommand() {
    --connection_->ComandosVivos;
}

void TDBXCommand::Prepare() {
    const QString prefixo = QStringLiteral("TdmConexaoServer.");
    // n is -1 both for text without the prefix and for a name not in the method table, so either
    // case raises below.
    const int n = Text.startsWith(prefixo) ? connection_->ContaParametros(Text.mid(prefixo.size())) : -1;
    // A wrong command type raises even for a known method name.
    if (CommandType != QLatin1String("DataSnap.ServerMethod") || n < 0)
        throw rtl::EDatabaseError(QStringLiteral("Server method not found: %1").arg(Text));
    // Slots start null and empty, and a second Prepare discards any values set before it. The
    // count includes the result slot: ConectaBanco gets six slots, one flag, four strings and one
    // result.
    Parameters = QList<TDBXValor>(n);
    prepared_ = true;
    // Counts every Prepare call, including repeats on the same command.
    ++connection_->ComandosPreparados;
}

void TDBXCommand::ExecuteUpdate() {
    // Running before Prepare raises instead of running with an unsized slot list.
    if (!prepared_) throw rtl::EDatabaseError(QStringLiteral("Command not prepared: %1").arg(Text));
    const QString metodo = Text.mid(QStringLiteral("TdmConexaoServer.").size());
    // The name and a copy of the slots are recorded before the call, so UltimosParametros holds
    // the values as sent rather than the outputs. If the handler throws, the record still names
    // the failed call.
    connection_->UltimoComando = metodo;
    connection_->UltimosParametros = Parameters;
    // The handler writes its outputs into Parameters itself, so the caller reads the results from
    // the command's slots after this returns.
    connection_->Executa(metodo, Parameters);
}

std::unique_ptr<TDBXCommand> TDBXConnection::CreateCommand() {
    return std::make_unique<TDBXCommand>(this);
}

namespace {

using P = QList<TDBXValor>;
using Handler = std::function<void(TdmConexaoServer&, P&)>;
// Prepare sizes the slots from parametros, and executa indexes those slots directly, so the two
// must agree.
struct Metodo {
    int parametros; // the method's parameters plus the result slot
    Handler executa;
};

// Null when the slot holds no object or holds an object that is not a data set.
TDataSet* DS(const TDBXValor& v) {
    return qobject_cast<TDataSet*>(v.Objeto);
}
QString S(const TDBXValor& v) {
    return v.Valor.toString();
}

// Finds the provider named by the slot's value. An unknown name raises EDatabaseError, which
// ExecuteUpdate does not catch.
TDataSetProvider* Provedor(TdmConexaoServer& s, const TDBXValor& nome) {
    TDataSetProvider* p = s.FindProvider(S(nome));
    if (!p) throw rtl::EDatabaseError(QStringLiteral("Provider not found: %1").arg(S(nome)));
    return p;
}

// A slot that cannot convert to TParams yields an empty set, so a missing parameter reader runs
// the command without parameters.
TParams Parametros(const TDBXValor& v) {
    return v.Valor.canConvert<TParams>() ? v.Valor.value<TParams>() : TParams();
}

// The published methods of the connection server module, by name.
const QHash<QString, Metodo>& Metodos() {
    // Built once, on first use. A name missing here makes ContaParametros report -1, so Prepare
    // rejects it.
    static const QHash<QString, Metodo> m = {
        {"DSServerModuleCreate", {1, [](TdmConexaoServer& s, P& p) { s.DSServerModuleCreate(p[0].Objeto); }}},
        {"sdsPadraoBeforeOpen", {1, [](TdmConexaoServer& s, P& p) { s.sdsPadraoBeforeOpen(DS(p[0])); }}},
        {"DSServerModuleDestroy", {1, [](TdmConexaoServer& s, P& p) { s.DSServerModuleDestroy(p[0].Objeto); }}},
        {"dspGravaRegistroGetTableName",
         {3,
          [](TdmConexaoServer& s, P& p) {
              // The table name goes both ways: its current value goes in, and whatever the module
              // leaves in it is written back to slot 2.
              QString t = S(p[2]);
              s.dspGravaRegistroGetTableName(p[0].Objeto, DS(p[1]), t);
              p[2].SetValor(t);
          }}},
        {"tmrSessoesTimer", {1, [](TdmConexaoServer& s, P&) { s.tmrSessoesTimer(); }}},
        {"SQLConnection1BeforeDisconnect",
         {1, [](TdmConexaoServer& s, P& p) { s.SQLConnection1BeforeDisconnect(p[0].Objeto); }}},
        {"SQLConnectionAfterConnect", {1, [](TdmConexaoServer& s, P& p) { s.SQLConnectionAfterConnect(p[0].Objeto); }}},
        {"sdsPadraoAfterOpen",
         {1,
          [](TdmConexaoServer& s, P& p) {
              // The module is called only when the slot holds a data set; otherwise the call does
              // nothing.
              if (DS(p[0])) s.sdsPadraoAfterOpen(DS(p[0]));
          }}},
        {"sdsConsultaAfterOpen",
         {1,
          [](TdmConexaoServer& s, P& p) {
              if (DS(p[0])) s.sdsConsultaAfterOpen(DS(p[0]));
          }}},
        {"RemoveListaConexao", {1, [](TdmConexaoServer& s, P& p) { s.RemoveListaConexao(p[0].Valor.toInt()); }}},
        {"SQLConnection", {1, [](TdmConexaoServer& s, P& p) { p[0].SetObjeto(s.SQLConnection()); }}},
        {"AtribuiConexao", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.AtribuiConexao()); }}},
        {"ConectaBanco",
         {6,
          [](TdmConexaoServer& s, P& p) {
              // Each of the four strings is read from its slot, passed by reference and written
              // back. The boolean result goes to slot 5, after the last argument.
              QString b = S(p[1]), d = S(p[2]), db = S(p[3]), e = S(p[4]);
              const bool r = s.ConectaBanco(p[0].Valor.toBool(), b, d, db, e);
              p[1].SetValor(b);
              p[2].SetValor(d);
              p[3].SetValor(db);
              p[4].SetValor(e);
              p[5].SetValor(r);
          }}},
        {"HabilitaMonitor", {1, [](TdmConexaoServer& s, P& p) { s.HabilitaMonitor(p[0].Valor.toBool()); }}},
        {"MostraMonitor",
         {3,
          [](TdmConexaoServer& s, P& p) {
              // Slot 0 only carries the ID in. The monitor bytes come back in slot 1 and the flag
              // in slot 2.
              QByteArray dados;
              const bool r = s.MostraMonitor(S(p[0]), dados);
              p[1].SetValor(dados);
              p[2].SetValor(r);
          }}},
        {"EmTransacao", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.EmTransacao()); }}},
        {"SetMensagemErro", {1, [](TdmConexaoServer& s, P& p) { s.SetMensagemErro(S(p[0])); }}},
        {"IncluiSessaoUsuario",
         {2, [](TdmConexaoServer& s, P& p) { s.IncluiSessaoUsuario(p[0].Valor.toInt(), S(p[1])); }}},
        {"RetornaIDSessaoUsuario", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.RetornaIDSessaoUsuario()); }}},
        {"ExecutaDML",
         {3, [](TdmConexaoServer& s, P& p) { p[2].SetValor(s.ExecutaDML(S(p[0]), p[1].Valor.toBool())); }}},
        {"ExecutaDMLParam",
         {2,
          [](TdmConexaoServer& s, P& p) {
              // The module may replace the data set pointer, and the replacement goes back into
              // slot 0 as an object. A null replacement leaves the slot marked null.
              auto* sds = qobject_cast<TSQLDataSet*>(p[0].Objeto);
              const bool r = s.ExecutaDMLParam(sds);
              p[0].SetObjeto(sds);
              p[1].SetValor(r);
          }}},
        {"ExecutaSQLString", {2, [](TdmConexaoServer& s, P& p) { p[1].SetValor(s.ExecutaSQLString(S(p[0]))); }}},
        {"ExecutaSQLInteger", {2, [](TdmConexaoServer& s, P& p) { p[1].SetValor(s.ExecutaSQLInteger(S(p[0]))); }}},
        {"ExecutaSQLFloat", {2, [](TdmConexaoServer& s, P& p) { p[1].SetValor(s.ExecutaSQLFloat(S(p[0]))); }}},
        {"IniciaTransacao", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.IniciaTransacao()); }}},
        {"ComitaTransacao", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.ComitaTransacao()); }}},
        {"RollbackTransacao", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.RollbackTransacao()); }}},
        {"GetMensagemErro", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.GetMensagemErro()); }}},
        {"VerificaAtividadeCliente", {0, [](TdmConexaoServer& s, P&) { s.VerificaAtividadeCliente(); }}},
        {"CriadmServer", {0, [](TdmConexaoServer& s, P&) { s.CriadmServer(); }}},
        {"FechaSds", {1, [](TdmConexaoServer& s, P& p) { s.FechaSds(S(p[0])); }}},
        {"ApplyUpdatesMem",
         {5,
          [](TdmConexaoServer& s, P& p) {
              // The four arguments fill slots 0 to 3, with the delta read as a TDelta value, and
              // the result goes in slot 4.
              p[4].SetValor(s.ApplyUpdatesMem(p[0].Valor.value<TDelta>(), S(p[1]), p[2].Valor.toInt(), S(p[3])));
          }}},
        {"RetornaIDBD", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.RetornaIDBD()); }}},
        {"SetChaveSdsConsulta", {1, [](TdmConexaoServer& s, P& p) { s.SetChaveSdsConsulta(S(p[0])); }}},
        {"RetornaIDGeralBD", {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.RetornaIDGeralBD()); }}},
        {"ExecutaDireto", {2, [](TdmConexaoServer& s, P& p) { p[1].SetValor(s.ExecutaDireto(S(p[0]))); }}},
        // The provider interface of the module's providers.
        {"AS_ApplyUpdates",
         {6,
          [](TdmConexaoServer& s, P& p) {
              // Only the delta and max-errors slots are read. Slot 3 gets the error count and slot
              // 5 the whole apply result, while slot 4 is left as it came.
              const TApplyResult r = Provedor(s, p[0])->ApplyUpdates(p[1].Valor.value<TDelta>(), p[2].Valor.toInt());
              p[3].SetValor(r.ErrorCount);
              p[5].SetValor(QVariant::fromValue(r));
          }}},
        {"AS_GetRecords",
         {8,
          [](TdmConexaoServer& s, P& p) {
              // The command text is slot 4 and the parameter reader slot 5; slots 1, 3 and 6 are
              // not read. Slot 2 gets the packet's row count, so 25 rows give RecsOut 25.
              const TParams params = Parametros(p[5]);
              const TDataPacket packet = Provedor(s, p[0])->GetRecords(S(p[4]), &params);
              p[2].SetValor(int(packet.Rows.Rows.size()));
              p[7].SetValor(QVariant::fromValue(packet));
          }}},
        {"AS_DataRequest",
         {3,
          [](TdmConexaoServer& s, P& p) {
              // Checks that the provider exists, raising if it does not, and returns an empty
              // value.
              Provedor(s, p[0]);
              p[2].SetValor(QVariant());
          }}},
        {"AS_GetProviderNames",
         {1, [](TdmConexaoServer& s, P& p) { p[0].SetValor(s.ProviderNames().join(QLatin1Char(','))); }}},
        {"AS_GetParams",
         {3, [](TdmConexaoServer& s, P& p) { p[2].SetValor(QVariant::fromValue(Provedor(s, p[0])->GetParams())); }}},
        {"AS_RowRequest",
         {5,
          [](TdmConexaoServer& s, P& p) {
              // Checks that the provider exists, raising if it does not, and returns an empty
              // value in slot 4.
              Provedor(s, p[0]);
              p[4].SetValor(QVariant());
          }}},
        {"AS_Execute",
         {4,
          [](TdmConexaoServer& s, P& p) {
              // There is no result slot, so the four slots are exactly the four arguments: the
              // command text is slot 1 and the parameter reader slot 2.
              const TParams params = Parametros(p[2]);
              Provedor(s, p[0])->Execute(S(p[1]), &params);
          }}},
    };
    return m;
}

QHash<dal::TSQLConnection*, TDBXConnection*>& Transportes() {
    // Holds raw pointers and owns nothing. An entry must be removed before its transport is
    // destroyed, or TransporteDe hands out a pointer to a destroyed object.
    static QHash<dal::TSQLConnection*, TDBXConnection*> t;
    return t;
}

} // namespace

int TDBXConnectionEmProcesso::ContaParametros(const QString& metodo) {
    const auto it = Metodos().constFind(metodo);
    // The count includes the result slot: ExecutaSQLString gives 2, the command text and the
    // string result.
    return it == Metodos().constEnd() ? -1 : it->parametros;
}

void TDBXConnectionEmProcesso::Executa(const QString& metodo, QList<TDBXValor>& parametros) {
    // A connection built without a module fails here, after Prepare has already succeeded, because
    // preparing consults only the method table.
    if (!server_) throw rtl::EDatabaseError(QStringLiteral("No server module for %1").arg(metodo));
    Metodos().value(metodo).executa(*server_, parametros);
}

// insert replaces any transport registered earlier for the same connection, so only the last one
// is kept.
void RegistraTransporte(dal::TSQLConnection* conexao, TDBXConnection* transporte) {
    Transportes().insert(conexao, transporte);
}
void RemoveTransporte(dal::TSQLConnection* conexao) {
    Transportes().remove(conexao);
}
// Null for a connection with no registered transport.
TDBXConnection* TransporteDe(dal::TSQLConnection* conexao) {
    return Transportes().value(conexao, nullptr);
}

} // namespace cnx

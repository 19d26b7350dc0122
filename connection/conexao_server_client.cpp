/*
 * Client proxy for the remote TdmConexaoServer methods, plus the process-wide defaults the
 * components use to choose their connection. Every method fetches its prepared command through
 * Comando and fills its input parameters by fixed position. It then runs the command with
 * ExecuteUpdate and reads the outputs and the result from the same parameter list. Commands are
 * prepared once per client and reused, so each call overwrites the parameter values of the call
 * before it.
 */
#include "connection/conexao_server_client.h"

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"

namespace cnx {

namespace {

// An optional in-out stream of the provider interface: its value goes in, or a null slot when the caller
// passes none; what comes back is copied out only where the caller passed one.
void EntraOpcional(TDBXValor& parametro, const QVariant* valor) {
    if (valor)
        parametro.SetValor(*valor);
    else
        parametro.SetObjeto(nullptr);
}
void SaiOpcional(const TDBXValor& parametro, QVariant* valor) {
    if (valor) *valor = parametro.Valor;
}

} // namespace

// TSelRegistro::Execute reads TecnologiaPadrao each time to choose between a direct query and the
// remote server ("DATASNAP").
QString TecnologiaPadrao;
QString BancoDadosPadrao;
QObject* RemoteServerPadrao = nullptr;
// Null until something assigns a client.
TdmConexaoServerClient* ConexaoServerClientPadrao = nullptr;
int UltimoMenuTipoTela = 0;
bool UltimoMenuTipoTelaM = false;

TdmConexaoServerClient::TdmConexaoServerClient(TDBXConnection* ADBXConnection)
    : TdmConexaoServerClient(ADBXConnection, true) {}

TdmConexaoServerClient::TdmConexaoServerClient(TDBXConnection* ADBXConnection, bool AInstanceOwner)
    : FDBXConnection(ADBXConnection), FInstanceOwner(AInstanceOwner) {}

// The prepared commands go with their fields; an empty field frees nothing.
TdmConexaoServerClient::~TdmConexaoServerClient() = default;

// Prepares the server-method command on the first call and caches it in the given field, and later
// calls return that same command. The field is filled only after Prepare succeeds, so a failing
// Prepare leaves it empty and the next call prepares again. The connection must be non-null when
// the first call is made.
TDBXCommand* TdmConexaoServerClient::Comando(std::unique_ptr<TDBXCommand>& campo, const char* metodo) {
    if (!campo) {
        std::unique_ptr<TDBXCommand> c = FDBXConnection->CreateCommand();
        c->CommandType = QStringLiteral("DataSnap.ServerMethod");
        // For example "TdmConexaoServer.ExecutaDML"; the method part is the text passed by each
        // caller.
        c->Text = QStringLiteral("TdmConexaoServer.") + QLatin1String(metodo);
        c->Prepare();
        campo = std::move(c);
    }
    return campo.get();
}

// The event relays pass their sender or dataset as the object in slot 0 and read nothing back.
void TdmConexaoServerClient::DSServerModuleCreate(QObject* Sender) {
    TDBXCommand* c = Comando(FDSServerModuleCreateCommand, "DSServerModuleCreate");
    c->Parameters[0].SetObjeto(Sender);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::sdsPadraoBeforeOpen(dal::TDataSet* DataSet) {
    TDBXCommand* c = Comando(FsdsPadraoBeforeOpenCommand, "sdsPadraoBeforeOpen");
    c->Parameters[0].SetObjeto(DataSet);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::DSServerModuleDestroy(QObject* Sender) {
    TDBXCommand* c = Comando(FDSServerModuleDestroyCommand, "DSServerModuleDestroy");
    c->Parameters[0].SetObjeto(Sender);
    c->ExecuteUpdate();
}

// TableName is in-out: its value goes into slot 2, and after the call the server's text replaces
// it.
void TdmConexaoServerClient::dspGravaRegistroGetTableName(QObject* Sender, dal::TDataSet* DataSet, QString& TableName) {
    TDBXCommand* c = Comando(FdspGravaRegistroGetTableNameCommand, "dspGravaRegistroGetTableName");
    c->Parameters[0].SetObjeto(Sender);
    c->Parameters[1].SetObjeto(DataSet);
    c->Parameters[2].SetValor(TableName);
    c->ExecuteUpdate();
    TableName = c->Parameters[2].Valor.toString();
}

void TdmConexaoServerClient::tmrSessoesTimer(QObject* Sender) {
    TDBXCommand* c = Comando(FtmrSessoesTimerCommand, "tmrSessoesTimer");
    c->Parameters[0].SetObjeto(Sender);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::SQLConnection1BeforeDisconnect(QObject* Sender) {
    TDBXCommand* c = Comando(FSQLConnection1BeforeDisconnectCommand, "SQLConnection1BeforeDisconnect");
    c->Parameters[0].SetObjeto(Sender);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::SQLConnectionAfterConnect(QObject* Sender) {
    TDBXCommand* c = Comando(FSQLConnectionAfterConnectCommand, "SQLConnectionAfterConnect");
    c->Parameters[0].SetObjeto(Sender);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::sdsPadraoAfterOpen(dal::TDataSet* DataSet) {
    TDBXCommand* c = Comando(FsdsPadraoAfterOpenCommand, "sdsPadraoAfterOpen");
    c->Parameters[0].SetObjeto(DataSet);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::sdsConsultaAfterOpen(dal::TDataSet* DataSet) {
    TDBXCommand* c = Comando(FsdsConsultaAfterOpenCommand, "sdsConsultaAfterOpen");
    c->Parameters[0].SetObjeto(DataSet);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::RemoveListaConexao(int iPfConexao) {
    TDBXCommand* c = Comando(FRemoveListaConexaoCommand, "RemoveListaConexao");
    c->Parameters[0].SetValor(iPfConexao);
    c->ExecuteUpdate();
}

dal::TSQLConnection* TdmConexaoServerClient::SQLConnection() {
    TDBXCommand* c = Comando(FSQLConnectionCommand, "SQLConnection");
    c->ExecuteUpdate();
    // A null answer, or an object that is not a TSQLConnection, gives nullptr.
    return c->Parameters[0].Nulo ? nullptr : qobject_cast<dal::TSQLConnection*>(c->Parameters[0].Objeto);
}

QString TdmConexaoServerClient::AtribuiConexao() {
    TDBXCommand* c = Comando(FAtribuiConexaoCommand, "AtribuiConexao");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toString();
}

// Slot 0 takes the flag and slots 1 to 4 carry the four texts both ways, overwriting the caller's
// variables after the call. Slot 5 holds the result.
bool TdmConexaoServerClient::ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco,
                                          QString& pDataBase, QString& pEspelhado) {
    TDBXCommand* c = Comando(FConectaBancoCommand, "ConectaBanco");
    c->Parameters[0].SetValor(bPfConecta);
    c->Parameters[1].SetValor(pBancoDados);
    c->Parameters[2].SetValor(pDriverBanco);
    c->Parameters[3].SetValor(pDataBase);
    c->Parameters[4].SetValor(pEspelhado);
    c->ExecuteUpdate();
    pBancoDados = c->Parameters[1].Valor.toString();
    pDriverBanco = c->Parameters[2].Valor.toString();
    pDataBase = c->Parameters[3].Valor.toString();
    pEspelhado = c->Parameters[4].Valor.toString();
    return c->Parameters[5].Valor.toBool();
}

void TdmConexaoServerClient::HabilitaMonitor(bool pAtivar) {
    TDBXCommand* c = Comando(FHabilitaMonitorCommand, "HabilitaMonitor");
    c->Parameters[0].SetValor(pAtivar);
    c->ExecuteUpdate();
}

// pID goes into slot 0. Slot 1 returns the monitor data as bytes into pFileStr, and slot 2 returns
// the result.
bool TdmConexaoServerClient::MostraMonitor(const QString& pID, QByteArray& pFileStr) {
    TDBXCommand* c = Comando(FMostraMonitorCommand, "MostraMonitor");
    c->Parameters[0].SetValor(pID);
    c->ExecuteUpdate();
    pFileStr = c->Parameters[1].Valor.toByteArray();
    return c->Parameters[2].Valor.toBool();
}

// Takes no input, so slot 0 is only the returned flag.
bool TdmConexaoServerClient::EmTransacao() {
    TDBXCommand* c = Comando(FEmTransacaoCommand, "EmTransacao");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toBool();
}

void TdmConexaoServerClient::SetMensagemErro(const QString& sPfMensagemErro) {
    TDBXCommand* c = Comando(FSetMensagemErroCommand, "SetMensagemErro");
    c->Parameters[0].SetValor(sPfMensagemErro);
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::IncluiSessaoUsuario(int Usuario, const QString& pExeName) {
    TDBXCommand* c = Comando(FIncluiSessaoUsuarioCommand, "IncluiSessaoUsuario");
    c->Parameters[0].SetValor(Usuario);
    c->Parameters[1].SetValor(pExeName);
    c->ExecuteUpdate();
}

// The session id comes back as a double, as RetornaIDGeralBD's does.
double TdmConexaoServerClient::RetornaIDSessaoUsuario() {
    TDBXCommand* c = Comando(FRetornaIDSessaoUsuarioCommand, "RetornaIDSessaoUsuario");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toDouble();
}

bool TdmConexaoServerClient::ExecutaDML(const QString& sPfComando, bool pClonaConexao) {
    TDBXCommand* c = Comando(FExecutaDMLCommand, "ExecutaDML");
    c->Parameters[0].SetValor(sPfComando);
    c->Parameters[1].SetValor(pClonaConexao);
    c->ExecuteUpdate();
    return c->Parameters[2].Valor.toBool();
}

// The dataset pointer is in-out: after the call the caller's pointer is replaced by what the
// server returns. It becomes nullptr when that answer is null or is not a TSQLDataSet.
bool TdmConexaoServerClient::ExecutaDMLParam(dal::TSQLDataSet*& sdsPfDataset) {
    TDBXCommand* c = Comando(FExecutaDMLParamCommand, "ExecutaDMLParam");
    c->Parameters[0].SetObjeto(sdsPfDataset);
    c->ExecuteUpdate();
    sdsPfDataset = c->Parameters[0].Nulo ? nullptr : qobject_cast<dal::TSQLDataSet*>(c->Parameters[0].Objeto);
    return c->Parameters[1].Valor.toBool();
}

// ExecutaSQLString, ExecutaSQLInteger and ExecutaSQLFloat differ only in how slot 1 is converted.
// A null or non-numeric answer gives an empty text or 0 through QVariant's conversions.
QString TdmConexaoServerClient::ExecutaSQLString(const QString& sPfComando) {
    TDBXCommand* c = Comando(FExecutaSQLStringCommand, "ExecutaSQLString");
    c->Parameters[0].SetValor(sPfComando);
    c->ExecuteUpdate();
    return c->Parameters[1].Valor.toString();
}

int TdmConexaoServerClient::ExecutaSQLInteger(const QString& sPfComando) {
    TDBXCommand* c = Comando(FExecutaSQLIntegerCommand, "ExecutaSQLInteger");
    c->Parameters[0].SetValor(sPfComando);
    c->ExecuteUpdate();
    return c->Parameters[1].Valor.toInt();
}

double TdmConexaoServerClient::ExecutaSQLFloat(const QString& sPfComando) {
    TDBXCommand* c = Comando(FExecutaSQLFloatCommand, "ExecutaSQLFloat");
    c->Parameters[0].SetValor(sPfComando);
    c->ExecuteUpdate();
    return c->Parameters[1].Valor.toDouble();
}

// The three transaction calls each return the server's flag from slot 0 and send nothing.
bool TdmConexaoServerClient::IniciaTransacao() {
    TDBXCommand* c = Comando(FIniciaTransacaoCommand, "IniciaTransacao");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toBool();
}

bool TdmConexaoServerClient::ComitaTransacao() {
    TDBXCommand* c = Comando(FComitaTransacaoCommand, "ComitaTransacao");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toBool();
}

bool TdmConexaoServerClient::RollbackTransacao() {
    TDBXCommand* c = Comando(FRollbackTransacaoCommand, "RollbackTransacao");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toBool();
}

QString TdmConexaoServerClient::GetMensagemErro() {
    TDBXCommand* c = Comando(FGetMensagemErroCommand, "GetMensagemErro");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toString();
}

// Neither sends nor reads a parameter; only the server call itself is made.
void TdmConexaoServerClient::VerificaAtividadeCliente() {
    TDBXCommand* c = Comando(FVerificaAtividadeClienteCommand, "VerificaAtividadeCliente");
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::CriadmServer() {
    TDBXCommand* c = Comando(FCriadmServerCommand, "CriadmServer");
    c->ExecuteUpdate();
}

void TdmConexaoServerClient::FechaSds(const QString& pNomeSds) {
    TDBXCommand* c = Comando(FFechaSdsCommand, "FechaSds");
    c->Parameters[0].SetValor(pNomeSds);
    c->ExecuteUpdate();
}

bool TdmConexaoServerClient::ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, int pMaxErro,
                                             const QString& pChave) {
    TDBXCommand* c = Comando(FApplyUpdatesMemCommand, "ApplyUpdatesMem");
    c->Parameters[0].SetValor(pDelta);
    c->Parameters[1].SetValor(pTabela);
    c->Parameters[2].SetValor(pMaxErro);
    c->Parameters[3].SetValor(pChave);
    c->ExecuteUpdate();
    return c->Parameters[4].Valor.toBool();
}

// The database id comes back as text, whereas RetornaIDGeralBD returns a double.
QString TdmConexaoServerClient::RetornaIDBD() {
    TDBXCommand* c = Comando(FRetornaIDBDCommand, "RetornaIDBD");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toString();
}

void TdmConexaoServerClient::SetChaveSdsConsulta(const QString& pChave) {
    TDBXCommand* c = Comando(FSetChaveSdsConsultaCommand, "SetChaveSdsConsulta");
    c->Parameters[0].SetValor(pChave);
    c->ExecuteUpdate();
}

double TdmConexaoServerClient::RetornaIDGeralBD() {
    TDBXCommand* c = Comando(FRetornaIDGeralBDCommand, "RetornaIDGeralBD");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toDouble();
}

// Same shape as ExecutaDML without the clone flag: the command goes into slot 0 and the flag comes
// back in slot 1.
bool TdmConexaoServerClient::ExecutaDireto(const QString& sPfComando) {
    TDBXCommand* c = Comando(FExecutaDiretoCommand, "ExecutaDireto");
    c->Parameters[0].SetValor(sPfComando);
    c->ExecuteUpdate();
    return c->Parameters[1].Valor.toBool();
}

// Slot 3 is output only and fills ErrorCount, slot 4 is the optional owner data, and slot 5 is the
// returned value.
QVariant TdmConexaoServerClient::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream,
                                                 int MaxErrors, int& ErrorCount, QVariant* OwnerDataStream) {
    TDBXCommand* c = Comando(FAS_ApplyUpdatesCommand, "AS_ApplyUpdates");
    c->Parameters[0].SetValor(ProviderName);
    c->Parameters[1].SetValor(DeltaStream);
    c->Parameters[2].SetValor(MaxErrors);
    EntraOpcional(c->Parameters[4], OwnerDataStream);
    c->ExecuteUpdate();
    ErrorCount = c->Parameters[3].Valor.toInt();
    SaiOpcional(c->Parameters[4], OwnerDataStream);
    return c->Parameters[5].Valor;
}

// Slot 2 is not set before the call because RecsOut is output only; it takes whatever the server
// returns. ParamReader and OwnerDataStream are optional in-out: a null pointer sends a null slot
// and receives nothing.
QVariant TdmConexaoServerClient::AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options,
                                               const QString& CommandText, QVariant* ParamReader,
                                               QVariant* OwnerDataStream) {
    TDBXCommand* c = Comando(FAS_GetRecordsCommand, "AS_GetRecords");
    c->Parameters[0].SetValor(ProviderName);
    c->Parameters[1].SetValor(Count);
    c->Parameters[3].SetValor(Options);
    c->Parameters[4].SetValor(CommandText);
    EntraOpcional(c->Parameters[5], ParamReader);
    EntraOpcional(c->Parameters[6], OwnerDataStream);
    c->ExecuteUpdate();
    RecsOut = c->Parameters[2].Valor.toInt();
    SaiOpcional(c->Parameters[5], ParamReader);
    SaiOpcional(c->Parameters[6], OwnerDataStream);
    return c->Parameters[7].Valor;
}

// The request data is passed as given, and slot 2 returns the reply.
QVariant TdmConexaoServerClient::AS_DataRequest(const QString& ProviderName, const QVariant& DataStream) {
    TDBXCommand* c = Comando(FAS_DataRequestCommand, "AS_DataRequest");
    c->Parameters[0].SetValor(ProviderName);
    c->Parameters[1].SetValor(DataStream);
    c->ExecuteUpdate();
    return c->Parameters[2].Valor;
}

// The provider names come back as one text, not as a list.
QString TdmConexaoServerClient::AS_GetProviderNames() {
    TDBXCommand* c = Comando(FAS_GetProviderNamesCommand, "AS_GetProviderNames");
    c->ExecuteUpdate();
    return c->Parameters[0].Valor.toString();
}

QVariant TdmConexaoServerClient::AS_GetParams(const QString& ProviderName, QVariant* OwnerDataStream) {
    TDBXCommand* c = Comando(FAS_GetParamsCommand, "AS_GetParams");
    c->Parameters[0].SetValor(ProviderName);
    EntraOpcional(c->Parameters[1], OwnerDataStream);
    c->ExecuteUpdate();
    SaiOpcional(c->Parameters[1], OwnerDataStream);
    return c->Parameters[2].Valor;
}

// RequestType goes into slot 2 beside the row data. The optional owner data is in-out in slot 3,
// and the reply is in slot 4.
QVariant TdmConexaoServerClient::AS_RowRequest(const QString& ProviderName, const QVariant& RowStream, int RequestType,
                                               QVariant* OwnerDataStream) {
    TDBXCommand* c = Comando(FAS_RowRequestCommand, "AS_RowRequest");
    c->Parameters[0].SetValor(ProviderName);
    c->Parameters[1].SetValor(RowStream);
    c->Parameters[2].SetValor(RequestType);
    EntraOpcional(c->Parameters[3], OwnerDataStream);
    c->ExecuteUpdate();
    SaiOpcional(c->Parameters[3], OwnerDataStream);
    return c->Parameters[4].Valor;
}

// Returns nothing, so only the optional in-out parameters bring data back.
void TdmConexaoServerClient::AS_Execute(const QString& ProviderName, const QString& CommandText, QVariant* ParamReader,
                                        QVariant* OwnerDataStream) {
    TDBXCommand* c = Comando(FAS_ExecuteCommand, "AS_Execute");
    c->Parameters[0].SetValor(ProviderName);
    c->Parameters[1].SetValor(CommandText);
    EntraOpcional(c->Parameters[2], ParamReader);
    EntraOpcional(c->Parameters[3], OwnerDataStream);
    c->ExecuteUpdate();
    SaiOpcional(c->Parameters[2], ParamReader);
    SaiOpcional(c->Parameters[3], OwnerDataStream);
}

} // namespace cnx

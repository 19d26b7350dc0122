#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

#include "connection/dbx_transporte.h"

namespace dal {
class TDataSet;
class TSQLConnection;
class TSQLDataSet;
} // namespace dal

namespace cnx {

// The client-side proxy of the connection server module: each method runs the server method of the same
// name as the server-method command "TdmConexaoServer." + name, with the arguments as the command's
// parameters in order (the result in the slot after the last one), and returns what came back. A command
// is prepared at the method's first call and kept for the later ones. Nothing is caught: a failure reaches
// the caller. Objects travel by reference on the in-process road, so the instance-owner flag never frees
// the caller's objects.
class TdmConexaoServerClient {
public:
    explicit TdmConexaoServerClient(TDBXConnection* ADBXConnection);
    TdmConexaoServerClient(TDBXConnection* ADBXConnection, bool AInstanceOwner);
    ~TdmConexaoServerClient();
    TdmConexaoServerClient(const TdmConexaoServerClient&) = delete;
    TdmConexaoServerClient& operator=(const TdmConexaoServerClient&) = delete;

    bool InstanceOwner() const { return FInstanceOwner; }

    void DSServerModuleCreate(QObject* Sender);
    void sdsPadraoBeforeOpen(dal::TDataSet* DataSet);
    void DSServerModuleDestroy(QObject* Sender);
    void dspGravaRegistroGetTableName(QObject* Sender, dal::TDataSet* DataSet, QString& TableName);
    void tmrSessoesTimer(QObject* Sender);
    void SQLConnection1BeforeDisconnect(QObject* Sender);
    void SQLConnectionAfterConnect(QObject* Sender);
    void sdsPadraoAfterOpen(dal::TDataSet* DataSet);
    void sdsConsultaAfterOpen(dal::TDataSet* DataSet);
    void RemoveListaConexao(int iPfConexao);
    dal::TSQLConnection* SQLConnection();
    QString AtribuiConexao();
    bool ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                      QString& pEspelhado);
    void HabilitaMonitor(bool pAtivar);
    bool MostraMonitor(const QString& pID, QByteArray& pFileStr);
    bool EmTransacao();
    void SetMensagemErro(const QString& sPfMensagemErro);
    void IncluiSessaoUsuario(int Usuario, const QString& pExeName);
    double RetornaIDSessaoUsuario();
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao);
    bool ExecutaDMLParam(dal::TSQLDataSet*& sdsPfDataset);
    QString ExecutaSQLString(const QString& sPfComando);
    int ExecutaSQLInteger(const QString& sPfComando);
    double ExecutaSQLFloat(const QString& sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    QString GetMensagemErro();
    void VerificaAtividadeCliente();
    void CriadmServer();
    void FechaSds(const QString& pNomeSds);
    bool ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave);
    QString RetornaIDBD();
    void SetChaveSdsConsulta(const QString& pChave);
    double RetornaIDGeralBD();
    bool ExecutaDireto(const QString& sPfComando);
    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, int MaxErrors, int& ErrorCount,
                             QVariant* OwnerDataStream);
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int& RecsOut, int Options,
                           const QString& CommandText, QVariant* ParamReader, QVariant* OwnerDataStream);
    QVariant AS_DataRequest(const QString& ProviderName, const QVariant& DataStream);
    QString AS_GetProviderNames();
    QVariant AS_GetParams(const QString& ProviderName, QVariant* OwnerDataStream);
    QVariant AS_RowRequest(const QString& ProviderName, const QVariant& RowStream, int RequestType,
                           QVariant* OwnerDataStream);
    void AS_Execute(const QString& ProviderName, const QString& CommandText, QVariant* ParamReader,
                    QVariant* OwnerDataStream);

private:
    TDBXCommand* Comando(std::unique_ptr<TDBXCommand>& campo, const char* metodo);
    TDBXConnection* FDBXConnection;
    bool FInstanceOwner;
    std::unique_ptr<TDBXCommand> FDSServerModuleCreateCommand;
    std::unique_ptr<TDBXCommand> FsdsPadraoBeforeOpenCommand;
    std::unique_ptr<TDBXCommand> FDSServerModuleDestroyCommand;
    std::unique_ptr<TDBXCommand> FdspGravaRegistroGetTableNameCommand;
    std::unique_ptr<TDBXCommand> FtmrSessoesTimerCommand;
    std::unique_ptr<TDBXCommand> FSQLConnection1BeforeDisconnectCommand;
    std::unique_ptr<TDBXCommand> FSQLConnectionAfterConnectCommand;
    std::unique_ptr<TDBXCommand> FsdsPadraoAfterOpenCommand;
    std::unique_ptr<TDBXCommand> FsdsConsultaAfterOpenCommand;
    std::unique_ptr<TDBXCommand> FRemoveListaConexaoCommand;
    std::unique_ptr<TDBXCommand> FSQLConnectionCommand;
    std::unique_ptr<TDBXCommand> FAtribuiConexaoCommand;
    std::unique_ptr<TDBXCommand> FConectaBancoCommand;
    std::unique_ptr<TDBXCommand> FHabilitaMonitorCommand;
    std::unique_ptr<TDBXCommand> FMostraMonitorCommand;
    std::unique_ptr<TDBXCommand> FEmTransacaoCommand;
    std::unique_ptr<TDBXCommand> FSetMensagemErroCommand;
    std::unique_ptr<TDBXCommand> FIncluiSessaoUsuarioCommand;
    std::unique_ptr<TDBXCommand> FRetornaIDSessaoUsuarioCommand;
    std::unique_ptr<TDBXCommand> FExecutaDMLCommand;
    std::unique_ptr<TDBXCommand> FExecutaDMLParamCommand;
    std::unique_ptr<TDBXCommand> FExecutaSQLStringCommand;
    std::unique_ptr<TDBXCommand> FExecutaSQLIntegerCommand;
    std::unique_ptr<TDBXCommand> FExecutaSQLFloatCommand;
    std::unique_ptr<TDBXCommand> FIniciaTransacaoCommand;
    std::unique_ptr<TDBXCommand> FComitaTransacaoCommand;
    std::unique_ptr<TDBXCommand> FRollbackTransacaoCommand;
    std::unique_ptr<TDBXCommand> FGetMensagemErroCommand;
    std::unique_ptr<TDBXCommand> FVerificaAtividadeClienteCommand;
    std::unique_ptr<TDBXCommand> FCriadmServerCommand;
    std::unique_ptr<TDBXCommand> FFechaSdsCommand;
    std::unique_ptr<TDBXCommand> FApplyUpdatesMemCommand;
    std::unique_ptr<TDBXCommand> FRetornaIDBDCommand;
    std::unique_ptr<TDBXCommand> FSetChaveSdsConsultaCommand;
    std::unique_ptr<TDBXCommand> FRetornaIDGeralBDCommand;
    std::unique_ptr<TDBXCommand> FExecutaDiretoCommand;
    std::unique_ptr<TDBXCommand> FAS_ApplyUpdatesCommand;
    std::unique_ptr<TDBXCommand> FAS_GetRecordsCommand;
    std::unique_ptr<TDBXCommand> FAS_DataRequestCommand;
    std::unique_ptr<TDBXCommand> FAS_GetProviderNamesCommand;
    std::unique_ptr<TDBXCommand> FAS_GetParamsCommand;
    std::unique_ptr<TDBXCommand> FAS_RowRequestCommand;
    std::unique_ptr<TDBXCommand> FAS_ExecuteCommand;
};

// Shared remote-access settings read by the component library. The general client module empties
// TecnologiaPadrao and sets BancoDadosPadrao when it connects; nothing assigns the two references, so the
// components take the direct road.
extern QString TecnologiaPadrao; // "DATASNAP" selects the proxy
extern QString BancoDadosPadrao; // the session's database kind
extern QObject* RemoteServerPadrao;
extern TdmConexaoServerClient* ConexaoServerClientPadrao;
// The key-edit components' screen-type cache: the last menu whose screen type was read, and whether it is "M".
extern int UltimoMenuTipoTela;
extern bool UltimoMenuTipoTelaM;

} // namespace cnx

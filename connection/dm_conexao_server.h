#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "connection/reescrita_sql.h"
#include "connection/sessao_conexao.h"
#include "platform/data/data_module.h"
#include "platform/data/data_packet.h"
#include "platform/data/provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"

#include <QTimer>

namespace cnx {

// The server half of the connection pair: runs SQL on the program's one connection, keeps the last error
// text, writes client change packets back to a table, keeps this program's session row alive and purges
// expired ones, and offers its providers to the client modules. No operation shows a dialog or lets an
// error escape: each keeps the error text (GetMensagemErro) and returns False, -1 or an empty text.
class TdmConexaoServer : public dal::TDataModule {
    Q_OBJECT
public:
    // The connection belongs to the connection module; the session values are read at each use.
    TdmConexaoServer(QObject* owner, dal::TSQLConnection* connection, const ISessaoConexao* sessao);
    ~TdmConexaoServer() override;

    // --- components ---
    dal::TSQLDataSet *sdsExecutaSQL, *sdsExecutaDML, *sdsConsulta, *sdsGravaRegistro, *sdsExecutaDMLParamDS,
        *sdsTransacao, *sdsAux, *sdsSelRegistro, *sdsEditSelRegistro, *sdsBuscaUmRegistro, *sdsBuscaInativo,
        *sdsTipoTela, *sdsDBGridZubo, *sdsDBGridPanelZubo, *sdsConfigGrade, *sdsConfigGradeAux, *sdsFileTextCam,
        *sdsFileTextReg, *sdsConsultaLoc;
    dal::TDataSetProvider *dspConsulta, *dspGravaRegistro, *dspExecutaDMLParamDS, *dspTransacao, *dspAux,
        *dspSelRegistro, *dspEditSelRegistro, *dspBuscaUmRegistro, *dspBuscaInativo, *dspTipoTela, *dspDBGridZubo,
        *dspDBGridPanelZubo, *dspConfigGrade, *dspConfigGradeAux, *dspFileTextCam, *dspFileTextReg;
    dal::TSQLMonitor* SQLMonitor1;
    QTimer* tmrSessoes;

    // --- services ---
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao);
    bool ExecutaDMLParam(dal::TSQLDataSet*& sdsPfDataset);
    bool ExecutaDireto(const QString& sPfComando);
    QString ExecutaSQLString(const QString& sPfComando); // "" when no row or on error
    int ExecutaSQLInteger(const QString& sPfComando);    // -1 when no row or on error
    double ExecutaSQLFloat(const QString& sPfComando);   // -1 when no row or on error
    void FechaSds(const QString& pNomeSds);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao() const;
    QString GetMensagemErro() const { return sPvMensagemErro; }
    void SetMensagemErro(const QString& sPfMensagemErro) { sPvMensagemErro = sPfMensagemErro; }
    void SetChaveSdsConsulta(const QString& pChave) { sPvChave = pChave; }
    bool ApplyUpdatesMem(const dal::TDelta& pDelta, const QString& pTabela, int pMaxErro, const QString& pChave);
    void IncluiSessaoUsuario(int Usuario, const QString& pExeName);
    double RetornaIDSessaoUsuario() const { return idSessaoAtiva; }
    // The program's session ends before the module does: its row is deleted and no longer refreshed.
    void ExcluiSessaoUsuario();
    QString RetornaIDBD();
    double RetornaIDGeralBD();
    void CriadmServer() {}
    void VerificaAtividadeCliente() {}

    // --- handlers ---
    void DSServerModuleCreate(QObject* Sender);
    void DSServerModuleDestroy(QObject* Sender);
    void sdsPadraoBeforeOpen(dal::TDataSet* DataSet);
    void sdsPadraoAfterOpen(dal::TDataSet* DataSet); // every field in update only
    void sdsConsultaAfterOpen(dal::TDataSet* DataSet);
    void dspGravaRegistroGetTableName(QObject* Sender, dal::TDataSet* DataSet, QString& TableName);
    void tmrSessoesTimer();

    // --- what the remote-server proxy also reaches (in process they act on this module's connection) ---
    dal::TSQLConnection* SQLConnection() const { return connection_.data(); }
    QString AtribuiConexao() { return QString(); }
    bool ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                      QString& pEspelhado);
    void HabilitaMonitor(bool pAtivar);
    // The trace file of a session ("Monitor" + id + ".txt"); the id must be letters and digits only.
    bool MostraMonitor(const QString& pID, QByteArray& pFileStr);
    void RemoveListaConexao(int iPfConexao) {}
    void SQLConnection1BeforeDisconnect(QObject* Sender) {}
    void SQLConnectionAfterConnect(QObject* Sender) {}

    // The folder of the trace files (the program's folder unless set).
    QString PastaPrograma;
    // The name of the generator that numbers session rows on Firebird.
    static constexpr const char* GeradorSessao = "GEN_GER_SESSAO_USUARIO";

private:
    template <class F> bool Protege(F&& f);
    // The module's connection; EDatabaseError when it is gone.
    dal::TSQLConnection& Conexao() const;
    QString BancoDados() const;
    bool EhOracle() const;
    double NovoIdSessao();
    void ApagaSessaoPropria();
    bool ExecutaSQL(const QString& sPfComando, QVariant& valor);

    QPointer<dal::TSQLConnection> connection_;
    const ISessaoConexao* sessao_;
    QString sPvMensagemErro;
    QString sPvChave;
    QString sPvTabela;
    double idSessaoAtiva = -1;
    int idUsuario = -1;
};

} // namespace cnx

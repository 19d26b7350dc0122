#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "connection/dm_conexao_server.h"
#include "connection/sessao_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/sql_connection.h"

#include <QTimer>

namespace cnx {

class TSQLDataSetTarnek;
class TDBXConnectionEmProcesso;

// The client half of the connection pair: owns the program's one database connection, configures it for
// the session's database kind, creates the connection server module in the same process and offers the
// rest of the program its database services (most forward to the server module). The services never show
// a dialog: they keep the error text (GetMensagemErro) and report failure by their result.
class TdmConexao : public dal::TDataModule {
    Q_OBJECT
public:
    TdmConexao(QObject* owner, const ISessaoConexao* sessao);
    ~TdmConexao() override;

    // --- components ---
    dal::TSQLConnection* SQLConnection;
    dal::TSQLMonitor* SQLMonitor1;
    dal::TClientDataSet *cdsConsulta, *cdsAux, *cdsTransacao, *cdsServidores;
    TSQLDataSetTarnek* sdsTransacao;
    QTimer* tmrMemoria;
    QTimer* tmrDatasnap;

    // The server module in use (made by the last CriaServidor).
    TdmConexaoServer* dmConexaoServer() const { return server_; }

    void AtribuiConexao();
    void CriaServidor();
    void CriaProxy() {}

    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao = false);
    bool ExecutaDMLParam(dal::TSQLDataSet*& sdsPfDataset);
    bool ExecutaDireto(const QString& sPfComando);
    QString ExecutaSQLString(const QString& sPfComando);
    int ExecutaSQLInteger(const QString& sPfComando);
    double ExecutaSQLFloat(const QString& sPfComando);
    void FechaSds(const QString& pNomeSds);
    QString GetMensagemErro() const;
    void SetMensagemErro(const QString& sPfMensagemErro);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    bool EmTransacao() const;
    // The session row of this program (its file name, without the folder).
    void IncluiSessaoUsuario(int Usuario);
    double RetornaIDSessaoUsuario() const;
    // Deletes the session row of this program (the program is ending).
    void ExcluiSessaoUsuario();

    // Runs the query into a new client data set owned by this module (the reference is replaced; on failure
    // it is left as it was and the caller's data set stays its own). With a
    // table, every post and delete of the data set is written back to it (by the key fields when given, by
    // all fields otherwise); without one the data set is a read-only snapshot whose changes stay in its log.
    bool RetornaDataset(dal::TClientDataSet*& PfcdsTemp, const QString& sPfComando, const QString& pTabela,
                        const QString& pChave);
    bool ApplyUpdatesMem(dal::TClientDataSet* pCds, const QString& pTabela, int pMaxErro, const QString& pChave);
    bool PovoaColunaDataset(dal::TClientDataSet*& pCds, const QString& pColuna, const QString& pSQL,
                            const QString& pSeparador);
    void HabilitaMonitor(bool pAtivar);

    // --- handlers ---
    void cdsPadraoBeforeOpen(dal::TDataSet* DataSet);
    // The twin before-open rewrite (parameter values written into every text on SQL Server); nothing is
    // bound to it in this program.
    void sdsPadraoBeforeOpen(dal::TDataSet* DataSet);
    void SQLMonitor1LogTrace(dal::TSQLMonitor* Sender, const QString& text);
    void tmrMemoriaTimer();

    // The folder of "monitor.txt" (the program's folder unless set).
    QString PastaPrograma;
    // The working set in KB and its trim (the utilities' RetornaMemoriaUsada and LiberaMemoria unless set).
    std::function<qint64()> MemoriaUsada;
    std::function<void()> LiberaMemoria;

private:
    void EscreveDeVolta(dal::TClientDataSet* ds, bool aposPost);
    const ISessaoConexao* sessao_;
    QPointer<TdmConexaoServer> server_;
    std::unique_ptr<TDBXConnectionEmProcesso> transporte_;
};

} // namespace cnx

// The program's connection module (null until the main window creates it).
extern cnx::TdmConexao* dmConexao;

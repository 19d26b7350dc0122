#pragma once

// The NF-e server module: the SQL data sets and providers over the NF-e tables, the per-invoice switches the
// client module sets through its properties, and the NF-e services: the small ones (connection, SQL value
// lists, internet and service-status checks, the invoice form of a dealer, the customer's XML addresses, a
// file's text, the access log), the invoice XML generation through the outside generator TarnekZovNfeDb and the
// recording of a send's outcome (history row, header columns, XML columns).
//
// The module follows the server-module frame under its own policy row (parameter values written on SQL Server
// only into texts with a nested select, the session's dealer before each open, design texts translated at
// creation, no module library).

#include <QBuffer>
#include <QString>
#include <memory>

#include "data/general/dbx_callback.h"
#include "data/general/server_module_frame.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/date_time.h"

namespace cnx {
class TdmConexao;
}
struct TEnvioNfe;
struct TRegistroEnvio;

// The per-invoice switches: type, name, creation value. Each has a get and a set method named get/set + name.
#define NFE_SERVER_SWITCHES(X)                                                                                         \
    X(bool, bPbTransmitidoSEFAZ, false)                                                                                \
    X(bool, bPbFormularioEhNFe, false)                                                                                 \
    X(bool, bPbImprimeVlrLiquidoFCX, false)                                                                            \
    X(bool, bPbGeraNFSeAposCupom, false)                                                                               \
    X(bool, bPbNotaCupom, false)                                                                                       \
    X(QString, sPbSerieNFe, QString())                                                                                 \
    X(QString, sPbSerieNFeContingencia, QString())                                                                     \
    X(QString, sPbFormaEmissao, QString())                                                                             \
    X(QString, sPbSituacaoNFe, QString())                                                                              \
    X(QString, sPbSerieNotaCupom, QString())                                                                           \
    X(QString, sPbOSSelecIVECO, QString())                                                                             \
    X(int, iPbNumeroNotaCupom, 0)                                                                                      \
    X(int, iPbCodCFONFCupom, 0)

class TdmNotaFiscalEletronicaServer : public TServerModule {
    Q_OBJECT
public:
    // Builds the data sets on the connection module's connection (which FSQLConnection starts as) and runs the
    // frame's creation steps. The first module created becomes the program's (dmNotaFiscalEletronicaServer).
    TdmNotaFiscalEletronicaServer(QObject* owner, cnx::TdmConexao* conexao);
    ~TdmNotaFiscalEletronicaServer() override;

    // The SQL data sets of the module in their order, with their providers (the last eight have none).
    static const QList<TServerDataSet>& DataSets();

    // --- components ---
    dal::TSQLDataSet *sdsWebServices = nullptr, *sdsServidorNfe = nullptr, *sdsAux = nullptr,
                     *sdsWebServicesServidor = nullptr, *sdsRequisicoes = nullptr, *sdsStatusServidor = nullptr,
                     *sdsAuxNFE = nullptr, *sdsAux1NFE = nullptr, *sdsNFeHist = nullptr, *sdsNfePendente = nullptr,
                     *sdsConWebService = nullptr, *sdsAutorizaDownloadXml = nullptr, *sdsConsultaLoc = nullptr,
                     *sdsParNfe = nullptr, *sdsPlanoRefFCONTCon = nullptr, *sdsPlanoRefFCONTConNota = nullptr,
                     *sdsCon = nullptr, *sdsConNota = nullptr, *sdsConsulta = nullptr, *sdsExecLoc = nullptr;
    // Bound to dspAuxNFE, with the parameters Empresa, Revenda and Contato.
    dal::TClientDataSet* cdsAuxNFE = nullptr;

    // --- fields ---
    dal::TSQLConnection* FSQLConnection = nullptr;  // the connection in use (AtribuiConexao)
    dal::TSQLConnection* FConexaoAux = nullptr;     // the clone GravaLogAcesso works on, while it runs
    QString sPvStatusNFe;                           // last consultation status of the NF-e cancellation

#define NFE_SERVER_SWITCH_FIELD(Tipo, Nome, Inicial)                                                                   \
    Tipo Nome = Inicial;                                                                                               \
    Tipo get##Nome() const { return Nome; }                                                                            \
    void set##Nome(const Tipo& Value) { Nome = Value; }
    NFE_SERVER_SWITCHES(NFE_SERVER_SWITCH_FIELD)
#undef NFE_SERVER_SWITCH_FIELD

    // --- small services ---
    // Sets the connection (and metadata off) on every SQL data set and keeps it in FSQLConnection.
    void AtribuiConexao(dal::TSQLConnection* SQLConnection);
    // No effect (the module starts no library); the frame's form stays available.
    void CriadmServer() {}
    using TServerModule::CriadmServer;
    // One value of an SQL value list followed by ",": "NULL," for an empty value; by the first letter of PTipo
    // "A" the quoted text (inner quotes doubled), "D" a date and "H" a date-time (session format) as an SQL
    // literal of the session's database kind, "F" a number written with "," as decimal sign ("." removed, the
    // first "," becomes "."), "N" the value as it is; any other letter, or no letter, an empty text.
    QString AddSQL(const QString& PCampo, const QString& PTipo) const;
    // The NF-e module's internet check with the session's NfeTipoUtilizacao and WsIntegracaoNfe (the two text
    // arguments are not used); Erro tells why when it fails.
    bool ConexaoInternet(const QString& tipoComunicacao, const QString& webNfeTarnek, QString& Erro);
    // One service-status query; whatever it raises is swallowed and the status and reason it holds come back.
    void VerificaStatusServico(const QString& PVersaoNfe, const QString& PWsNfeStatusServico, int PNfeAmbiente,
                               int PNfeCodigoUf, const QString& PWsIntegracaoNfe, const QString& PCNPJ,
                               const QString& PNfeCertificado, const QString& PPathCertificado,
                               const QString& PPasswordCertificado, const QString& PNfeTipoUtilizacao,
                               QString& vStatus, QString& vMotivo);
    // The invoice form of a dealer for an output/entry and an origin, with the form's NF-e flag and series in
    // the switches (cleared first); -1 and an "[Erro 2050]" message through the callback when the dealer has no
    // row. A form without a GER_FORMULARIO_CAPA row leaves the switches cleared.
    int BuscaFormularioNotas(int PEmpresa, int PRevenda, const QString& PSaidaEntrada, const QString& POrigem,
                             TDBXCallback* cbPfMensagem);
    // The customer's name and the addresses that receive the NF-e XML (flagged addresses joined by ";", else the
    // work address, else the home address) with the first of them; false when there is none or on any error.
    bool RetornaNomeEmailCliente(int PCliente, QString& PNomeCliente, QString& PEmails, QString& PPrimeiroEmail);
    // The file's text, each line followed by CR LF (UTF-8, or windows-1252 when the bytes are not UTF-8); false
    // and an empty text when the file does not exist or cannot be read.
    bool RetornaXML(const QString& pNomeArquivo, QString& pArquivo);
    // No effect.
    void MontaServNfeOld(bool pbPvVerificaCriado, const QString& psPbServidorNfe, QString& psLcServidores) {}
    // One time stamp of the NF-e access log FAT_LOG_NFE, committed on a clone of FSQLConnection in a transaction
    // of its own whatever the caller's transaction does: event 0 inserts the row (with DTHR_GRAVA_APL), events 1
    // to 5 set DTHR_LEITURA_SRV, DTHR_GRAVA_SEFAZ, DTHR_LEITURA_SEFAZ, DTHR_GRAVA_SRV or DTHR_LEITURA_APL of it;
    // any other event runs nothing. Data is a date-time in the session's format (rtl::EConvertError naming it).
    // The clone is closed and sdsAux given back to FSQLConnection in every case. Status and Motivo are not
    // stored.
    void GravaLogAcesso(int Empresa, int Revenda, double Requisicao, int Evento, const QString& Tipo,
                        const QString& ChaveAcesso, const QString& Data, int Status, const QString& Motivo);

    // --- XML generation (dm_nota_fiscal_eletronica_server_geracao.cpp) ---
    // Has the outside generator TarnekZovNfeDb write the invoice's XML into FAT_MOVIMENTO_NFE.XML_NFE; true when
    // it reports success. PDataHora is read in the session's format before the generator is called (an unreadable
    // one raises rtl::EConvertError). The status, description and situation travel as 255-character buffers.
    // When the call raises (a missing library or function too): status "99", a description naming the error,
    // false. PRequisicao, PTipoEmissao, PBancoDados, PTempo_Espera_NFe and Pretransmissao are not passed on.
    bool GeraNFeletronica(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, int PContato,
                          const QString& PTipoTransacao, const QString& PSerie, const QString& PEntraSaida,
                          const QString& POrigem, const QString& PTipoEmissao, const QString& PMarca,
                          const QString& PTipoMarca, const QString& PBancoDados, const QString& PDataHora,
                          int PTempo_Espera_NFe, QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE,
                          int PFormulario, bool PValorLiquido, bool PImpTitulosVlrProporcional,
                          const QString& PTipoPeca, const QString& PCodigoMD5, const QString& Pretransmissao);

    // --- recording a send's outcome (dm_nota_fiscal_eletronica_server_registro.cpp) ---
    // Appends one history row to FAT_MOVIMENTO_NFE_HISTORICO with the next SEQUENCIA of the invoice, the
    // database's date-time and "Aplicacao: [<program file>] - " + pObservacao (cut to the column, ending in
    // "..."). The number is taken and the row inserted by one statement; without a caller's transaction a key
    // conflict with another writer runs it again.
    void GravaLogNfe(int pEmpresa, int pRevenda, int pNroNota, int pContador, int pUsuario,
                     const QString& pTipoTransacao, const QString& pSerie, const QString& pChaveNfe,
                     const QString& pObservacao);

    // The invoice a send works on (the send's working values).
    struct TNotaEnvio {
        int Empresa = 0;
        int Revenda = 0;
        int NroNota = 0;
        QString Serie;
        QString TipoTransacao;
    };
    // Records one outcome of the send: the history row (key, status, reason and the situation's sentence), the
    // NF-e columns of FAT_MOVIMENTO_CAPA and, when the XML is not blank, the XML columns of FAT_MOVIMENTO_NFE
    // (counter 0). Empty texts and a zero date-time are values not given. All three run in one transaction (the
    // caller's when there is one); without one, a key conflict runs the whole recording again.
    void AtualizaSituacaoNfe(const TNotaEnvio& Nota, const QString& ChaveAcesso, const QString& Recibo,
                             const QString& Protocolo, const QString& DanfeNFCe, const QString& UrlDanfe,
                             const QString& XmlDpec, const QString& FormaEnvio, const QString& Xml, double Lote,
                             rtl::TDateTime DthrRegistroDpec, const QString& NroRegistroDpec, const QString& Motivo,
                             const QString& Status, const QString& Situacao);
    // The sentence of a situation letter that ends the history text (empty for other letters).
    static QString FraseSituacao(const QString& Situacao, const QString& Protocolo);

    // --- sending (dm_nota_fiscal_eletronica_server_envio*.cpp) ---
    // Sends one stored invoice with the session's settings: the four numbers joined by ";" and EnviaNfeServer.
    bool EnviaNfe(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, const QString& PTipoTransacao,
                  const QString& PSerie, const QString& PSituacaoEnvio, QString& PStatusNFE, QString& PDescrStatusNFE,
                  QString& PSituacaoNFE, QString& vEmailCliente, QString& vChaveNFe, QString& vXMLNFe,
                  TDBXCallback* cbPfMensagem, int pFuso);
    // One run of the send: asks whether the authority knows the document already, checks the service, falls
    // back to the virtual authority or to a DPEC/EPEC registration, signs, sends, polls, records every outcome
    // and writes the authorised document to <PPathNfeEmitida>/<key>-nfe.xml. True when the document ended
    // authorised (or an NFC-e was accepted offline/in contingency). PEmpRevReqNroNota is "company;dealer;
    // requisition;number" (rtl::EConvertError before any query when a part is missing or not a number). The
    // address parameters other than PWsRecepcaoDpec, and PPathSchemaNfe, are not used: the addresses come from
    // the session. Pauses go through os::Sleep.
    bool EnviaNfeServer(const QString& PEmpRevReqNroNota, const QString& PTipoTransacao, const QString& PSerie,
                        const QString& PSituacaoEnvio, const QString& PCNPJ, const QString& PNfeTipoUtilizacao,
                        const QString& PWsIntegracaoNfe, const QString& PPathSchemaNfe, int PNfeAmbiente,
                        int PNfeCodigoUf, const QString& PNfeCertificado, const QString& PPathCertificado,
                        const QString& PPasswordCertificado, const QString& PWsRecepcaoDpec,
                        const QString& PWsNferecepcao, const QString& PWsNferetrecepcao,
                        const QString& PWsNfecancelamento, const QString& PWsNfeinutilizacao,
                        const QString& PWsNfeconsultaprotocolo, const QString& PWsNfestatusservico,
                        const QString& PWsNfeevento, const QString& PWsNfeCartaCorrecao,
                        const QString& PPathNfeEmitida, QString& PStatusNFE, QString& PDescrStatusNFE,
                        QString& PSituacaoNFE, QString& vEmailCliente, QString& vChaveNFe, QString& vXMLNFe,
                        TDBXCallback* cbPfMensagem, int pFuso);

    // --- NFS-e cancellation (dm_nota_fiscal_eletronica_server_nfse.cpp) ---
    // The user and password of the municipal NFS-e service for a dealer and a user: the dealer's USUARIO_NFSE,
    // else the user's CPF, else the dealer's CNPJ; the dealer's SENHA_NFSE deciphered, else its NFS_AEDF as it
    // is, else the user's NFE_SERVICO_SENHA_ACESSO deciphered.
    void CarregaUsuarioSenha(int PEmpresa, int PRevenda, int PUsuario, QString& PUsuarioRevenda,
                             QString& PSenhaRevenda);
    // Cancels an invoice's NFS-e of the session's dealer through the outside module TarnekZovNfseCon; the
    // module's status and description come back also when it raises (which then propagates). The module is
    // loaded at the first call and kept loaded. A module that cannot be loaded or lacks its export answers false
    // with status "9000" and a description naming it. Nothing is written here.
    bool CancelaNFSe(QString& PDescrStatusNFE, QString& PStatusNFE, const QString& pSerieNF,
                     const QString& pTipoTransacao, int pNumeroNF, int pContador);

    // --- sales notice to the maker (dm_nota_fiscal_eletronica_server_aviso_venda.cpp) ---
    // When GMC_AVISO_VENDA has a row for the company and vehicle, runs GravaAvisoDeVenda with the session's
    // processing date and the current time of day.
    void VerificaAvisoDeVenda(const QString& PVeiculo, const QString& PEmpresa, const QString& PRevenda,
                              const QString& PNroNota, const QString& PContadorNota, const QString& PSerieNota,
                              const QString& PTipoTransacao, const QString& PContato, QString& pNomeArqConn,
                              std::unique_ptr<QBuffer>& pArqConn);
    // Builds the sales-notice file of a new vehicle's sale (three lines of 700 characters, CR LF, windows-1252)
    // or, when data is missing or wrong, leaves the list of problems to the salesperson in GER_MENSAGEM; either
    // way GMC_AVISO_VENDA is marked generated, in one transaction with the message (within the caller's when it
    // has one: the client commits the mark only once the file is written). The file comes back as a memory
    // stream built in memory with its target path (the dealer's output folder and a name no file there has yet).
    // Returns the problems, empty when the file was built. A used vehicle, one without an outgoing type or one
    // whose type's subtype is not "N" produces nothing. PContato is not used.
    QString GravaAvisoDeVenda(const QString& Data_Providencia, const QString& PEmpresa, const QString& PRevenda,
                              const QString& PVeiculo, const QString& PNroNota, const QString& PContadorNota,
                              const QString& PSerieNota, const QString& PTipoTransacao, const QString& PContato,
                              QString& pNomeArqConn, std::unique_ptr<QBuffer>& pArqConn);

    // --- handlers ---
    static void cdsWebServicesAfterInsert(dal::TDataSet* DataSet);  // ATIVO "N", OPERACAO "S"
    static void cdsPadraoAfterCancel(dal::TDataSet* DataSet);
    static void cdsPadraoAfterDelete(dal::TDataSet* DataSet);
    static void cdsPadraoAfterPost(dal::TDataSet* DataSet);
    static void cdsPadraoReconcileError(dal::TClientDataSet* DataSet, const dal::EReconcileError& E,
                                        dal::TUpdateKind UpdateKind, dal::TReconcileAction& Action);

private:
    friend class NfeCancelamentoTest;
    friend class NfeEnvioTest;

    // --- the send's steps (dm_nota_fiscal_eletronica_server_envio_passos.cpp) ---
    // Each bridge step makes its object from the run's common settings and its own, runs it, copies the answers
    // back into the run and frees it; the result is the object's.
    bool ConsultaNfeChave(TEnvioNfe& E, const QString& Chave);
    // Receipt: NroRecibo, else the protocol. On failure the reason gets " - [" + detail + "]".
    bool EnviaLote(TEnvioNfe& E, const QString& Xml);
    bool ConsultaRecibo(TEnvioNfe& E, const QString& Recibo);
    // Signs into E.XmlAssinado with the run's status and reason; an NFC-e run signs nothing (true).
    bool AssinaXml(TEnvioNfe& E, const QString& Tipo, const QString& Xml);
    // The signing itself, leaving the run's answers alone.
    bool Assina(const TEnvioNfe& E, const QString& Tipo, const QString& Xml, QString& Assinado, QString& Status,
                QString& Motivo);
    // The contingency registration of the document: EPEC when "RecepcaoEvento" stands after the first character
    // of the DPEC address, else DPEC. An EPEC answered "136" is kept as <PathNfeEmitida>/<key>01-eve.xml.
    bool EnviaDpec(TEnvioNfe& E, const QString& Xml, QString& Status, QString& Motivo, QString& XmlResposta,
                   rtl::TDateTime& DthrRegistro, QString& NroRegistro);
    // Marks the state's web service inactive and tells the administrators (group 0 and holders of menu 15195),
    // all or nothing.
    void AtivaDpecAutomatico(const QString& Uf);
    // The authorised document (nfeProc) of the XML and the authority's answer; an unsigned NFe element is signed
    // in place first (left unsigned when the signing fails).
    QString MontaXmlAutorizado(const TEnvioNfe& E, const QString& Xml, const QString& XmlResposta);
    // Writes the text as CR LF lines in windows-1252 to folder/name, creating the folder; false on any error.
    static bool GravaArquivoXml(const QString& Pasta, const QString& NomeArquivo, const QString& Texto);
    // The same to folder/<name>-<suffix>.xml; errors are swallowed.
    static void GravaArquivoEvento(const QString& Pasta, const QString& Nome, const QString& Sufixo,
                                   const QString& Texto);
    // The history row of the run (counter 0, the session user) under the key given, else the run's key.
    void LogEnvio(const TEnvioNfe& E, const QString& Texto, const QString* Chave = nullptr);
    // Sets the situation and records the outcome with the run's batch, status and reason.
    void Registra(TEnvioNfe& E, const QString& Situacao, const TRegistroEnvio& R);

    // --- the send's roads ---
    void EstradaNfce(TEnvioNfe& E);
    void EstradaNormal(TEnvioNfe& E);
    void EstradaContingencia(TEnvioNfe& E);
    void Consulta(TEnvioNfe& E); // up to 25 rounds of 5 s and a consultation while "104"/"105"
    void AutorizadaA1(TEnvioNfe& E, const QString& Xml);

    // Cancels a denied invoice's NF-e at the authority (dm_nota_fiscal_eletronica_server_cancelamento.cpp): up to
    // seven tries of the cancellation event, each after a pause of 4000 ms. Once the authority accepts (101 or
    // 135) the header's cancellation columns are committed on their own, then the parts stock, finance and
    // accounting are reversed in one transaction. An invoice without the NF-e data, seven failed tries, a header
    // that cannot be written or a reversal that failed leave a message to the responsible user (the first user
    // of group 0 or with the NF-e menu; 0 when none). A consultation answering "101" ends it with nothing done;
    // the service check answering false ends it silently. PContato, PTipo and POrigem are not used and
    // PRetorno is never changed.
    void CancelaNFeAutomatica(int PEmpresa, int PRevenda, int PNroNota, int PContato, int PFormulario,
                              const QString& PSerie, const QString& PTipoTransacao, const QString& PTipo,
                              const QString& POrigem, QString& PRetorno, TDBXCallback* cbPfMensagem, int pFuso);

    // Runs the work on the connection of the history and recording statements: in the caller's transaction when
    // there is one, else in one of its own that a key conflict runs again.
    template <class F> void GravaTudoOuNada(F&& work);
};

// The program's NF-e server module (null until a client module creates one).
extern TdmNotaFiscalEletronicaServer* dmNotaFiscalEletronicaServer;

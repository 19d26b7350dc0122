#pragma once

// The client half of the NF-e module pair: it creates its server module in the same process (owned by it and
// made the program's server instance), binds its client data sets to the server's providers by name ("cds",
// or "sds" for a DML data set, to "dsp", case ignored, again before each open), forwards the NF-e operations
// to the server, keeps the edit rules of the web-service table GER_NFE_WEBSERVICE and does the work that needs
// the user's machine: the sales-notice file, the NF-e e-mail and the DANFE printing.

#include <QByteArray>
#include <QList>
#include <memory>

#include "data/general/client_data_sets.h"
#include "platform/smtp/mensagem_email.h"
#include "nfe/bridge/danfe.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/rtl/date_time.h"

namespace cnx {
class TdmConexao;
}

class TdmNotaFiscalEletronica : public dal::TDataModule {
public:
    TdmNotaFiscalEletronica(QObject* owner, cnx::TdmConexao* conexao);
    ~TdmNotaFiscalEletronica() override;

    static const QList<TClientDataSetDecl>& ClientDataSets();

    TdmNotaFiscalEletronicaServer* dmNotaFiscalEletronicaServer = nullptr;
    dal::TClientDataSet *cdsWebServices = nullptr, *cdsConWebService = nullptr, *cdsServidorNFe = nullptr,
                        *cdsWebServicesServidor = nullptr, *cdsStatusServidor = nullptr, *cdsRequisicoes = nullptr,
                        *cdsAux = nullptr, *cdsAuxNFE = nullptr, *cdsAux1NFE = nullptr, *cdsNFeHist = nullptr,
                        *cdsNfePendente = nullptr, *cdsAutorizaDownloadXml = nullptr,
                        *cdsNFEletronicaCapa = nullptr, *cdsNFEletronicaItem = nullptr;
    // The snapshot of the web-service row last deleted (kept until the next delete).
    dal::TClientDataSet* cdsLcDelete = nullptr;
    // The e-mail message of the NF-e e-mail.
    TMensagemEmail IdMsg;

    // The per-invoice switches live on the server module: get/set + name read and write them there.
#define NFE_CLIENTE_SWITCH(Tipo, Nome, Inicial)                                                                        \
    Tipo get##Nome() const { return ::dmNotaFiscalEletronicaServer->get##Nome(); }                                     \
    void set##Nome(const Tipo& Value) { ::dmNotaFiscalEletronicaServer->set##Nome(Value); }
    NFE_SERVER_SWITCHES(NFE_CLIENTE_SWITCH)
#undef NFE_CLIENTE_SWITCH

    // --- forwarding to the program's server module ---
    void AtribuiConexao(dal::TSQLConnection* SQLConnection);
    // With the general module's message callback.
    int BuscaFormularioNotas(int PEmpresa, int PRevenda, const QString& PSaidaEntrada, const QString& POrigem);
    bool CancelaNFSe(QString& PDescrStatusNFE, QString& PStatusNFE, const QString& pSerieNF,
                     const QString& pTipoTransacao, int pNumeroNF, int pContador);
    // Erro is emptied first.
    bool ConexaoInternet(const QString& tipoComunicacao, const QString& webNfeTarnek, QString& Erro);
    bool RetornaNomeEmailCliente(int PCliente, QString& PNomeCliente, QString& PEmails, QString& PPrimeiroEmail);
    // Data crosses as date-time text.
    void GravaLogAcesso(int Empresa, int Revenda, double Requisicao, int Evento, const QString& Tipo,
                        const QString& ChaveAcesso, rtl::TDateTime Data, int Status, const QString& Motivo);
    // pObservacao is 8-bit text in the windows-1252 code page.
    void GravaLogNfe(int pEmpresa, int pRevenda, int pNroNota, int pContador, int pUsuario,
                     const QString& pTipoTransacao, const QString& pSerie, const QString& pChaveNfe,
                     const QByteArray& pObservacao);
    // PDataHora crosses as date-time text.
    bool GeraNFeletronica(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, int PContato,
                          const QString& PTipoTransacao, const QString& PSerie, const QString& PEntraSaida,
                          const QString& POrigem, const QString& PTipoEmissao, const QString& PMarca,
                          const QString& PTipoMarca, const QString& PBancoDados, rtl::TDateTime PDataHora,
                          int PTempo_Espera_NFe, QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE,
                          int PFormulario, bool PValorLiquido, bool PImpTitulosVlrProporcional,
                          const QString& PTipoPeca, const QString& PCodigoMD5, const QString& Pretransmissao);
    // With the session's VersaoNfeOrigem as the version.
    void VerificaStatusServico(const QString& PWsNfeStatusServico, int PNfeAmbiente, int PNfeCodigoUf,
                               const QString& PWsIntegracaoNfe, const QString& PCNPJ, const QString& PNfeCertificado,
                               const QString& PPathCertificado, const QString& PPasswordCertificado,
                               const QString& PNfeTipoUtilizacao, QString& vStatus, QString& vMotivo);

    // The sends, with the general module's callback and the dealer's time zone; the XML is 8-bit text in the
    // windows-1252 code page both ways. Afterwards the sales notice of the invoice's vehicle, for the situation
    // the send returned.
    bool EnviaNfe(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, const QString& PTipoTransacao,
                  const QString& PSerie, const QString& PSituacaoEnvio, QString& PStatusNFE, QString& PDescrStatusNFE,
                  QString& PSituacaoNFE, QString& vEmailCliente, QString& vChaveNFe, QByteArray& vXMLNFe);
    bool EnviaNfeServer(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, const QString& PTipoTransacao,
                        const QString& PSerie, const QString& PSituacaoEnvio, const QString& PCNPJ,
                        const QString& PNfeTipoUtilizacao, const QString& PWsIntegracaoNfe,
                        const QString& PPathSchemaNfe, int PNfeAmbiente, int PNfeCodigoUf,
                        const QString& PNfeCertificado, const QString& PPathCertificado,
                        const QString& PPasswordCertificado, const QString& PWsRecepcaoDpec,
                        const QString& PWsNferecepcao, const QString& PWsNferetrecepcao,
                        const QString& PWsNfecancelamento, const QString& PWsNfeinutilizacao,
                        const QString& PWsNfeconsultaprotocolo, const QString& PWsNfestatusservico,
                        const QString& PWsNfeevento, const QString& PWsNfeCartaCorrecao,
                        const QString& PPathNfeEmitida, QString& PStatusNFE, QString& PDescrStatusNFE,
                        QString& PSituacaoNFE, QString& vEmailCliente, QString& vChaveNFe, QByteArray& vXMLNFe);

    // The dealer's time-zone offset in minutes: GER_REVENDA.FUSO_HORARIO when not 0, else the machine's
    // time-zone bias.
    int RetornaFusoHorario(int PEmpresa, int PRevenda);

    // --- DANFE (dm_nota_fiscal_eletronica_danfe.cpp) ---
    // Prints the DANFE of the NF-e (PPdfDanfe: a ready DANFE as base64 PDF; empty, the DANFE module draws it).
    // Parts dealers (TipoMarca "P") get four decimals without thousands separator, others two with it.
    void ImprimeDanfe(const QString& PChave, nfe::TTipoIntegracaoNFe PTipoIntegracaoNFe, const QString& PXml,
                      const QString& PLogo, const QString& PMarcaDagua, const QString& PPdfDanfe, bool PImpVlrLiquido,
                      const QString& PRegimeEspecialST, bool PUtiliza4DecimaisPecas);
    // Prints it again with the user's name and time and the reprint and cancellation marks; never net values.
    void ReImprimeDanfe(const QString& PChave, nfe::TTipoIntegracaoNFe PTipoIntegracaoNFe, const QString& PXml,
                        const QString& PLogo, const QString& PMarcaDagua, const QString& PPdfDanfe,
                        bool PImprimeMarcaReimpressao, const QString& PRegimeEspecialST, bool PUtiliza4DecimaisPecas,
                        bool PImpMarcaAguaCancelada);
    // Saves it as a PDF in the program's folder (two decimals with separator); vArqPdf is the file, empty when
    // none was written.
    void SalvarDanfePDF(const QString& PXml, const QString& PPdfDanfe, const QString& PLogo, const QString& PChaveNFe,
                        QString& vArqPdf);

    // --- NF-e e-mail (dm_nota_fiscal_eletronica_email.cpp) ---
    // E-mails the invoice's documents to PDestinatario (addresses separated by ";" or ","): the NF-e XML (the
    // B2B document for business customers) and the DANFE PDF when dealer and department ask for it, the
    // cancellation XML of a cancelled invoice, or a correction letter (PXmlEnvioEventoCarta, 8-bit text, and
    // PCartaPDF). True when sent or when there was nothing to send; false, with an error dialog, when a file is
    // missing or the send failed. Every call leaves a row in the send log, with the list as given.
    bool EnviaEmailNFe(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerie,
                       const QString& PTransacao, const QString& PChaveNFe, const QString& PDestinatario,
                       bool PAlteraDestinatario, bool PEnviar, const QByteArray& PXmlEnvioEventoCarta,
                       const QString& PCartaPDF);
    // One row of the send log GER_LOG_ENVIO_XML (the number taken in the shared connection's transaction when
    // it is in one).
    void GravaLogEnvioEmailXML(int pEmpresa, int pRevenda, int pNroNota, int pCliente, rtl::TDateTime pDataDocumento,
                               const QString& pSerie, const QString& pEmail, const QString& pOcorrencia);

    // --- handlers ---
    void cdsWebServicesBeforeDelete(dal::TDataSet* DataSet);       // the snapshot, then the change log's step
    static void cdsPadraoReconcileError(dal::TClientDataSet* DataSet, const dal::EReconcileError& E,
                                        dal::TUpdateKind UpdateKind, dal::TReconcileAction& Action);
    static void cdsNfePendenteAfterOpen(dal::TDataSet* DataSet);

private:
    friend class AvisoVendaTest;
    friend class FullDiskTest;

    cnx::TdmConexao* conexao_ = nullptr;
    // The first row of a query on cdsAux with bound parameters, by column (empty when there is none).
    QVariantMap LinhaAux(const QString& sql, const QVariantMap& parametros);
    // The steps of EnviaEmailNFe after the log's data: what the log needs comes back in the last five.
    bool EnviaEmailNFeEtapas(int PEmpresa, int PRevenda, int PContador, const QString& PTransacao,
                             const QString& PChaveNFe, const QString& PDestinatario, bool PAlteraDestinatario,
                             bool PEnviar, const QByteArray& PXmlEnvioEventoCarta, const QString& PCartaPDF,
                             int& numero, QString& serie, int& cliente, rtl::TDateTime& dataDocumento,
                             QString& ocorrencia);

    // After a send: for the invoice's first vehicle and a situation "A" or "C", has the server build the
    // vehicle's sales notice and writes the file it hands back (never over an existing file, never half-written);
    // the notice is marked generated only once the file is written. A file that cannot be written raises
    // rtl::Exception and leaves the notice unmarked.
    void ProcessaAvisoDeVenda(int PEmpresa, int PRevenda, int PNroNota, const QString& PSerie,
                              const QString& PTipoTransacao, const QString& PSituacao);
};

// The one NF-e client module of the program (null until created).
extern TdmNotaFiscalEletronica* dmNotaFiscalEletronica;

// The program's NF-e client module, created on first use on the general module's connection and owned by
// the application; rtl::Exception when the general module is not connected yet.
TdmNotaFiscalEletronica* NotaFiscalEletronica();

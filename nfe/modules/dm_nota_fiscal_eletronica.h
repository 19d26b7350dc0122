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
#include "mail/smtp/mensagem_email.h"
#include "nfe/modules/dm_nota_fiscal_eletronica_server.h"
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

    // The dealer's time-zone offset in minutes: GER_REVENDA.FUSO_HORARIO when not 0, else the machine's
    // time-zone bias.
    int RetornaFusoHorario(int PEmpresa, int PRevenda);

    // --- handlers ---
    void cdsWebServicesBeforeDelete(dal::TDataSet* DataSet);       // the snapshot, then the change log's step
    static void cdsPadraoReconcileError(dal::TClientDataSet* DataSet, const dal::EReconcileError& E,
                                        dal::TUpdateKind UpdateKind, dal::TReconcileAction& Action);
    static void cdsNfePendenteAfterOpen(dal::TDataSet* DataSet);

private:
    friend class AvisoVendaTest;

    // After a send: for the invoice's first vehicle and a situation "A" or "C", has the server build the
    // vehicle's sales notice and writes the file it hands back (never over an existing file).
    void ProcessaAvisoDeVenda(int PEmpresa, int PRevenda, int PNroNota, const QString& PSerie,
                              const QString& PTipoTransacao, const QString& PSituacao);
};

// The one NF-e client module of the program (null until created).
extern TdmNotaFiscalEletronica* dmNotaFiscalEletronica;

// The program's NF-e client module, created on first use on the general module's connection and owned by
// the application; rtl::Exception when the general module is not connected yet.
TdmNotaFiscalEletronica* NotaFiscalEletronica();

/*
 * Builds the client half of the NF-e module pair and forwards its operations to the server half.
 * The constructor creates the client data sets from the declaration table, looks each one up by
 * name, installs the handlers, then creates the server module and pairs the data sets with it. The
 * forwarding methods go through the global ::dmNotaFiscalEletronicaServer, not the member. Before
 * each call they turn dates into text and windows-1252 bytes into strings, and after it they turn
 * the strings back into bytes. Two globals are shared state: dmNotaFiscalEletronica and
 * ::dmNotaFiscalEletronicaServer.
 */
#include "data/nfe/dm_nota_fiscal_eletronica.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include "connection/dm_conexao.h"
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral.h"
#include "data/general/message_callback.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "platform/data/standard_handlers.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "session/aplicacao.h"

using namespace dal;

// Set by the first instance constructed and cleared only by that instance's destructor.
TdmNotaFiscalEletronica* dmNotaFiscalEletronica = nullptr;

// A function-local static, built on the first call and shared by every instance. The constructor
// creates exactly these data sets from it.
const QList<TClientDataSetDecl>& TdmNotaFiscalEletronica::ClientDataSets() {
    static const QList<TClientDataSetDecl> table{
        {"cdsWebServices"},
        {"cdsConWebService", false, true, {"WSUF"}},
        {"cdsServidorNFe"},
        {"cdsWebServicesServidor", false, true, {"NOME_SERVIDOR", "NOME_SERVIDOR_BKP"}},
        {"cdsStatusServidor", false, true, {"NOME_SERVIDOR"}},
        {"cdsRequisicoes"},
        {"cdsAux"},
        {"cdsAuxNFE", false, true, {"Empresa", "Revenda", "Contato"}},
        {"cdsAux1NFE", false, true, {"Empresa", "Revenda", "Contato"}},
        {"cdsNFeHist", false, true, {"CHAVE"}},
        {"cdsNfePendente"},
        {"cdsAutorizaDownloadXml"},
        // The server has no provider of these names: they stay unbound.
        {"cdsNFEletronicaCapa"},
        {"cdsNFEletronicaItem"},
    };
    return table;
}

TdmNotaFiscalEletronica::TdmNotaFiscalEletronica(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmNotaFiscalEletronica")), conexao_(conexao) {
    // Must come before the lookups below, which find the components by the names created here.
    CriaClientDataSets(*this, ClientDataSets());
    auto cds = [this](const char* nome) { return FindComponentAs<TClientDataSet>(QLatin1String(nome)); };
    cdsWebServices = cds("cdsWebServices");
    cdsConWebService = cds("cdsConWebService");
    cdsServidorNFe = cds("cdsServidorNFe");
    cdsWebServicesServidor = cds("cdsWebServicesServidor");
    cdsStatusServidor = cds("cdsStatusServidor");
    cdsRequisicoes = cds("cdsRequisicoes");
    cdsAux = cds("cdsAux");
    cdsAuxNFE = cds("cdsAuxNFE");
    cdsAux1NFE = cds("cdsAux1NFE");
    cdsNFeHist = cds("cdsNFeHist");
    cdsNfePendente = cds("cdsNfePendente");
    cdsAutorizaDownloadXml = cds("cdsAutorizaDownloadXml");
    cdsNFEletronicaCapa = cds("cdsNFEletronicaCapa");
    cdsNFEletronicaItem = cds("cdsNFEletronicaItem");

    // Both web-service data sets log to GER_NFE_WEBSERVICE, keyed by WS_UF, and share the insert
    // and delete handlers. An edit through either one leaves the same kind of log row.
    for (TClientDataSet* ds : {cdsWebServices, cdsConWebService}) {
        DeclaraTabelaLog(ds, QStringLiteral("GER_NFE_WEBSERVICE"), QStringLiteral("WS_UF"));
        ds->AfterInsert = TdmNotaFiscalEletronicaServer::cdsWebServicesAfterInsert;
        ds->BeforeDelete = [this](TDataSet* d) { cdsWebServicesBeforeDelete(d); };
    }
    // Runs after the data sets are created, so all fourteen get the reconcile handler, as does any
    // other client data set already a child at this point.
    for (QObject* c : children())
        if (auto* ds = qobject_cast<TClientDataSet*>(c)) ds->OnReconcileError = cdsPadraoReconcileError;
    cdsNfePendente->AfterOpen = cdsNfePendenteAfterOpen;

    // A null connection module leaves the pairing with a null SQL connection.
    dal::TSQLConnection* sql = conexao ? conexao->SQLConnection : nullptr;
    // The server module is a QObject child of this module and is also made the program's server
    // instance. The forwarding methods call that global, so they reach the server of the most
    // recently constructed client.
    dmNotaFiscalEletronicaServer = new TdmNotaFiscalEletronicaServer(this, conexao);
    ::dmNotaFiscalEletronicaServer = dmNotaFiscalEletronicaServer;
    // Bound now and again before each open, to the program's server module in use then.
    PairWithServer(
        this, [] { return static_cast<TDataModule*>(::dmNotaFiscalEletronicaServer); }, sql, TNameCase::IgnoreCase);
    // Later instances leave the global pointing at the first one.
    if (!dmNotaFiscalEletronica) dmNotaFiscalEletronica = this;
}

TdmNotaFiscalEletronica::~TdmNotaFiscalEletronica() {
    // Only the registered instance clears the global, so destroying a second instance keeps the
    // first reachable.
    if (dmNotaFiscalEletronica == this) dmNotaFiscalEletronica = nullptr;
}

// Lazy accessor. The module is owned by the application, and its constructor registers it in the
// global, so later calls return the same one.
TdmNotaFiscalEletronica* NotaFiscalEletronica() {
    if (dmNotaFiscalEletronica) return dmNotaFiscalEletronica;
    if (!dmGeral || !dmGeral->Conexao()) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    return new TdmNotaFiscalEletronica(QCoreApplication::instance(), dmGeral->Conexao());
}

// --- forwarding ---------------------------------------------------------------------------------------------

void TdmNotaFiscalEletronica::AtribuiConexao(dal::TSQLConnection* SQLConnection) {
    ::dmNotaFiscalEletronicaServer->AtribuiConexao(SQLConnection);
}

// Adds the general module's message callback as the server's last argument.
int TdmNotaFiscalEletronica::BuscaFormularioNotas(int PEmpresa, int PRevenda, const QString& PSaidaEntrada,
                                                  const QString& POrigem) {
    return ::dmNotaFiscalEletronicaServer->BuscaFormularioNotas(PEmpresa, PRevenda, PSaidaEntrada, POrigem,
                                                                udmGeral::cbMensagemGeral);
}

bool TdmNotaFiscalEletronica::CancelaNFSe(QString& PDescrStatusNFE, QString& PStatusNFE, const QString& pSerieNF,
                                          const QString& pTipoTransacao, int pNumeroNF, int pContador) {
    return ::dmNotaFiscalEletronicaServer->CancelaNFSe(PDescrStatusNFE, PStatusNFE, pSerieNF, pTipoTransacao,
                                                       pNumeroNF, pContador);
}

bool TdmNotaFiscalEletronica::ConexaoInternet(const QString& tipoComunicacao, const QString& webNfeTarnek,
                                              QString& Erro) {
    // Cleared first, so the caller never sees an old error when the server writes none.
    Erro.clear();
    return ::dmNotaFiscalEletronicaServer->ConexaoInternet(tipoComunicacao, webNfeTarnek, Erro);
}

bool TdmNotaFiscalEletronica::RetornaNomeEmailCliente(int PCliente, QString& PNomeCliente, QString& PEmails,
                                                      QString& PPrimeiroEmail) {
    return ::dmNotaFiscalEletronicaServer->RetornaNomeEmailCliente(PCliente, PNomeCliente, PEmails, PPrimeiroEmail);
}

// The date crosses to the server as text made by DataComoTexto.
void TdmNotaFiscalEletronica::GravaLogAcesso(int Empresa, int Revenda, double Requisicao, int Evento,
                                             const QString& Tipo, const QString& ChaveAcesso, rtl::TDateTime Data,
                                             int Status, const QString& Motivo) {
    ::dmNotaFiscalEletronicaServer->GravaLogAcesso(Empresa, Revenda, Requisicao, Evento, Tipo, ChaveAcesso,
                                                   DataComoTexto(Data), Status, Motivo);
}

// The observation bytes are decoded as windows-1252 before they reach the server.
void TdmNotaFiscalEletronica::GravaLogNfe(int pEmpresa, int pRevenda, int pNroNota, int pContador, int pUsuario,
                                          const QString& pTipoTransacao, const QString& pSerie,
                                          const QString& pChaveNfe, const QByteArray& pObservacao) {
    ::dmNotaFiscalEletronicaServer->GravaLogNfe(pEmpresa, pRevenda, pNroNota, pContador, pUsuario, pTipoTransacao,
                                                pSerie, pChaveNfe, QStringDecoder("windows-1252").decode(pObservacao));
}

bool TdmNotaFiscalEletronica::GeraNFeletronica(
    int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, int PContato, const QString& PTipoTransacao,
    const QString& PSerie, const QString& PEntraSaida, const QString& POrigem, const QString& PTipoEmissao,
    const QString& PMarca, const QString& PTipoMarca, const QString& PBancoDados, rtl::TDateTime PDataHora,
    int PTempo_Espera_NFe, QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE, int PFormulario,
    bool PValorLiquido, bool PImpTitulosVlrProporcional, const QString& PTipoPeca, const QString& PCodigoMD5,
    const QString& Pretransmissao) {
    return ::dmNotaFiscalEletronicaServer->GeraNFeletronica(
        PEmpresa, PRevenda, PRequisicao, PNroNota, PContato, PTipoTransacao, PSerie, PEntraSaida, POrigem,
        PTipoEmissao, PMarca, PTipoMarca, PBancoDados, DataComoTexto(PDataHora), PTempo_Espera_NFe, PStatusNFE,
        PDescrStatusNFE, PSituacaoNFE, PFormulario, PValorLiquido, PImpTitulosVlrProporcional, PTipoPeca, PCodigoMD5,
        Pretransmissao);
}

void TdmNotaFiscalEletronica::VerificaStatusServico(const QString& PWsNfeStatusServico, int PNfeAmbiente,
                                                    int PNfeCodigoUf, const QString& PWsIntegracaoNfe,
                                                    const QString& PCNPJ, const QString& PNfeCertificado,
                                                    const QString& PPathCertificado,
                                                    const QString& PPasswordCertificado,
                                                    const QString& PNfeTipoUtilizacao, QString& vStatus,
                                                    QString& vMotivo) {
    ::dmNotaFiscalEletronicaServer->VerificaStatusServico(
        Aplicacao->VersaoNfeOrigem(), PWsNfeStatusServico, PNfeAmbiente, PNfeCodigoUf, PWsIntegracaoNfe, PCNPJ,
        PNfeCertificado, PPathCertificado, PPasswordCertificado, PNfeTipoUtilizacao, vStatus, vMotivo);
}

bool TdmNotaFiscalEletronica::EnviaNfe(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota,
                                       const QString& PTipoTransacao, const QString& PSerie,
                                       const QString& PSituacaoEnvio, QString& PStatusNFE, QString& PDescrStatusNFE,
                                       QString& PSituacaoNFE, QString& vEmailCliente, QString& vChaveNFe,
                                       QByteArray& vXMLNFe) {
    // The server may rewrite the XML, so it is passed as a string and encoded back into the
    // caller's bytes afterwards.
    QString xml = QStringDecoder("windows-1252").decode(vXMLNFe);
    const bool enviada = ::dmNotaFiscalEletronicaServer->EnviaNfe(
        PEmpresa, PRevenda, PRequisicao, PNroNota, PTipoTransacao, PSerie, PSituacaoEnvio, PStatusNFE,
        PDescrStatusNFE, PSituacaoNFE, vEmailCliente, vChaveNFe, xml, udmGeral::cbMensagemGeral,
        RetornaFusoHorario(PEmpresa, PRevenda));
    vXMLNFe = QStringEncoder("windows-1252").encode(xml);
    // Runs whether the send succeeded or not, with the situation the send wrote into PSituacaoNFE.
    // An exception raised here propagates even though the send has already happened.
    ProcessaAvisoDeVenda(PEmpresa, PRevenda, PNroNota, PSerie, PTipoTransacao, PSituacaoNFE);
    return enviada;
}

bool TdmNotaFiscalEletronica::EnviaNfeServer(
    int PEmpresa, int PRevenda, int PRequisicao, int PNroNota, const QString& PTipoTransacao, const QString& PSerie,
    const QString& PSituacaoEnvio, const QString& PCNPJ, const QString& PNfeTipoUtilizacao,
    const QString& PWsIntegracaoNfe, const QString& PPathSchemaNfe, int PNfeAmbiente, int PNfeCodigoUf,
    const QString& PNfeCertificado, const QString& PPathCertificado, const QString& PPasswordCertificado,
    const QString& PWsRecepcaoDpec, const QString& PWsNferecepcao, const QString& PWsNferetrecepcao,
    const QString& PWsNfecancelamento, const QString& PWsNfeinutilizacao, const QString& PWsNfeconsultaprotocolo,
    const QString& PWsNfestatusservico, const QString& PWsNfeevento, const QString& PWsNfeCartaCorrecao,
    const QString& PPathNfeEmitida, QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE,
    QString& vEmailCliente, QString& vChaveNFe, QByteArray& vXMLNFe) {
    // Packs the four numbers into one key: company 1, dealer 2, request 345 and note 6789 give
    // "1;2;345;6789".
    const QString empRevReqNro = QStringList{QString::number(PEmpresa), QString::number(PRevenda),
                                             QString::number(PRequisicao), QString::number(PNroNota)}
                                     .join(QLatin1Char(';'));
    QString xml = QStringDecoder("windows-1252").decode(vXMLNFe);
    const bool enviada = ::dmNotaFiscalEletronicaServer->EnviaNfeServer(
        empRevReqNro, PTipoTransacao, PSerie, PSituacaoEnvio, PCNPJ, PNfeTipoUtilizacao, PWsIntegracaoNfe,
        PPathSchemaNfe, PNfeAmbiente, PNfeCodigoUf, PNfeCertificado, PPathCertificado, PPasswordCertificado,
        PWsRecepcaoDpec, PWsNferecepcao, PWsNferetrecepcao, PWsNfecancelamento, PWsNfeinutilizacao,
        PWsNfeconsultaprotocolo, PWsNfestatusservico, PWsNfeevento, PWsNfeCartaCorrecao, PPathNfeEmitida, PStatusNFE,
        PDescrStatusNFE, PSituacaoNFE, vEmailCliente, vChaveNFe, xml, udmGeral::cbMensagemGeral,
        RetornaFusoHorario(PEmpresa, PRevenda));
    vXMLNFe = QStringEncoder("windows-1252").encode(xml);
    ProcessaAvisoDeVenda(PEmpresa, PRevenda, PNroNota, PSerie, PTipoTransacao, PSituacaoNFE);
    return enviada;
}

int TdmNotaFiscalEletronica::RetornaFusoHorario(int PEmpresa, int PRevenda) {
    // COALESCE turns a NULL FUSO_HORARIO into 0. A stored -180 returns -180; both NULL and 0 fall
    // back to nfe::LeFusoHorario.
    const int fuso = ValueToInt64(LinhaAux(QStringLiteral("SELECT COALESCE(FUSO_HORARIO, 0) AS FUSO FROM GER_REVENDA "
                                                          "WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA"),
                                           {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}})
                                      .value("FUSO"));
    return fuso != 0 ? fuso : nfe::LeFusoHorario();
}

// Reuses cdsAux, so it closes and clears the parameters first; leftovers from an earlier query
// would otherwise stay bound.
QVariantMap TdmNotaFiscalEletronica::LinhaAux(const QString& sql, const QVariantMap& parametros) {
    cdsAux->Close();
    cdsAux->Params().Clear();
    cdsAux->CommandText = sql;
    // One parameter per map entry, typed ftUnknown so the value decides its type. QVariantMap
    // walks the entries in key order.
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        cdsAux->Params().CreateParam(ftUnknown, it.key())->SetValue(it.value());
    cdsAux->Open();
    QVariantMap linha;
    // Reads only the current record after open, so later rows are ignored. A null field is stored
    // as an invalid QVariant.
    if (!cdsAux->IsEmpty())
        for (int i = 0; i < cdsAux->FieldCount(); ++i) {
            TField* f = cdsAux->Fields()[i];
            linha.insert(f->FieldName, f->IsNull() ? QVariant() : f->Value());
        }
    // Leaves cdsAux closed with no parameters, ready for the next query.
    cdsAux->Close();
    cdsAux->Params().Clear();
    return linha;
}

// --- handlers -----------------------------------------------------------------------------------------------

void TdmNotaFiscalEletronica::cdsWebServicesBeforeDelete(TDataSet* DataSet) {
    // The snapshot must be taken before the standard delete step runs. The previous snapshot is
    // freed, so only the last deleted row is kept.
    TClientDataSet* foto = CopiaParaExclusao(this, static_cast<TClientDataSet*>(DataSet));
    delete cdsLcDelete;
    cdsLcDelete = foto;
    StandardBeforeDelete(DataSet);
}

void TdmNotaFiscalEletronica::cdsPadraoReconcileError(TClientDataSet* DataSet, const EReconcileError& E,
                                                      TUpdateKind UpdateKind, TReconcileAction& Action) {
    // No rules of its own: every client data set gets the standard reconcile behaviour.
    StandardReconcileError(DataSet, E, UpdateKind, Action);
}

void TdmNotaFiscalEletronica::cdsNfePendenteAfterOpen(TDataSet* DataSet) {
    // FindField returns null when the query has no such column, and then nothing is formatted.
    // With the format, 1234567.5 displays as "1,234,567.50".
    if (TField* total = DataSet->FindField(QStringLiteral("TOT_NOTA_FISCAL")))
        total->DisplayFormat = QStringLiteral("###,###,##0.00");
}

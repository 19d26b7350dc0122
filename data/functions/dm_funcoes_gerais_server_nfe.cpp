// NF-e service status and settings of the general-functions server module, and the consultation of one
// invoice: the dealer's settings copied into the session, the availability decision and the small look-ups
// the event operations rely on.
#include "data/functions/dm_funcoes_gerais_server_nfe.h"

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/consulta_servidor.h"
#include "nfe/bridge/nfe_consulta.h"
#include "nfe/bridge/nfe_status.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// A syntactically valid access key of model 65 (fictitious numbers) for probing the NFC-e middleware.
const char* const kChaveSondaNfce = "35150698765432000198650010000000011000000011";

using TSetterTexto = void (TAplicacao::*)(const QString&);

// Pairs a session setter with the settings column whose text it receives; the tables below drive
// both the select lists and the copying.
struct TColuna {
    TSetterTexto Setter;
    const char* Coluna;
};

// Session texts copied as they stand from the settings query (table alias included).
const TColuna kTextosRevenda[] = {
    {&TAplicacao::SetNfeTipoUtilizacao, "REV.TIPO_UTILIZACAO_NFE"},
    {&TAplicacao::SetWsIntegracaoNfe, "REV.WS_INTEGRACAO_NFE"},
    {&TAplicacao::SetPathSchemaNfe, "REV.PATH_SCHEMA_NFE"},
    {&TAplicacao::SetNfeCertificado, "REV.NFE_CERTIFICADO"},
    {&TAplicacao::SetPathNfeEmitida, "REV.PASTA_NFE_EMITIDA"},
    {&TAplicacao::SetPathCertificado, "REV.PATH_CERTIFICADO"},
    {&TAplicacao::SetUrlSivornClient, "REV.NFCE_ENDERECO"},
    {&TAplicacao::SetDiretorioTxtContigencia, "REV.DIR_ARQUIVOS_TXT"},
    {&TAplicacao::SetTipoContingenciaNFe, "REV.NFE_TIPO_CONTINGENCIA"},
    {&TAplicacao::SetVersaoNfeOrigem, "WEB.VERSAO"},
    {&TAplicacao::SetSincroniaNfeOrigem, "WEB.TIPO_SINCRONIA"},
};

// The service addresses of the normal state, by service column (PRO_ or HOM_ in front).
const TColuna kServicosNormais[] = {
    {&TAplicacao::SetWsNfeRecepcao, "NFERECEPCAO"},
    {&TAplicacao::SetWsNfeRetRecepcao, "NFERETRECEPCAO"},
    {&TAplicacao::SetWsNfeCancelamento, "NFECANCELAMENTO"},
    {&TAplicacao::SetWsNfeInutilizacao, "NFEINUTILIZACAO"},
    {&TAplicacao::SetWsNfeConsultaProtocolo, "NFECONSULTAPROTOCOLO"},
    {&TAplicacao::SetWsNfeStatusServico, "NFESTATUSSERVICO"},
    {&TAplicacao::SetWsNfeEvento, "NFEEVENTO"},
    {&TAplicacao::SetWsNfeCartaCorrecao, "CARTA_CORRECAO"},
    {&TAplicacao::SetWsNfeManifestoDest, "MANIFESTO_DEST"},
    {&TAplicacao::SetWsNfeDistribuicaoDFe, "DISTRIBUICAO_NFE"},
};

// The same eight first services of the virtual contingency authority's state.
const TColuna kServicosSvc[] = {
    {&TAplicacao::SetWsNfeRecepcaoSVC, "NFERECEPCAO"},
    {&TAplicacao::SetWsNfeRetRecepcaoSVC, "NFERETRECEPCAO"},
    {&TAplicacao::SetWsNfeCancelamentoSVC, "NFECANCELAMENTO"},
    {&TAplicacao::SetWsNfeInutilizacaoSVC, "NFEINUTILIZACAO"},
    {&TAplicacao::SetWsNfeConsultaProtocoloSVC, "NFECONSULTAPROTOCOLO"},
    {&TAplicacao::SetWsNfeStatusServicoSVC, "NFESTATUSSERVICO"},
    {&TAplicacao::SetWsNfeEventoSVC, "NFEEVENTO"},
    {&TAplicacao::SetWsNfeCartaCorrecaoSVC, "CARTA_CORRECAO"},
};

// The contingency authority's type, plus its state's layout version and synchrony, read from the
// contingency state's web-service row.
const TColuna kTextosSvc[] = {
    {&TAplicacao::SetTipoContingenciaSVC, "REV.NFE_TIPO_SVC"},
    {&TAplicacao::SetVersaoNfeSVC, "WEB.VERSAO"},
    {&TAplicacao::SetSincroniaNfeSVC, "WEB.TIPO_SINCRONIA"},
};

// The column's name in the result (without the table alias).
QString NomeResultado(const char* coluna) {
    // Strips the alias up to the first dot: "REV.TIPO_UTILIZACAO_NFE" gives "TIPO_UTILIZACAO_NFE".
    // A name without a dot comes back whole, because indexOf gives -1 and mid starts at 0.
    const QString nome = QLatin1String(coluna);
    return nome.mid(nome.indexOf(QLatin1Char('.')) + 1);
}

// "PRO_X, HOM_X" of each service, for a select list.
QString ColunasServicos(const TColuna* inicio, const TColuna* fim) {
    // Both environments are selected, so "NFERECEPCAO" gives "WEB.PRO_NFERECEPCAO,
    // WEB.HOM_NFERECEPCAO". CopiaColunas later reads only the current environment's column.
    QStringList lista;
    for (const TColuna* c = inicio; c != fim; ++c)
        lista << QStringLiteral("WEB.PRO_%1").arg(QLatin1String(c->Coluna))
              << QStringLiteral("WEB.HOM_%1").arg(QLatin1String(c->Coluna));
    return lista.join(QStringLiteral(", "));
}

// The columns as written, alias included, for the select list; NomeResultado finds them again in
// the result.
template <std::size_t N> QString Lista(const TColuna (&colunas)[N]) {
    QStringList lista;
    for (const TColuna& c : colunas)
        lista << QLatin1String(c.Coluna);
    return lista.join(QStringLiteral(", "));
}

// A text of the current row; empty on an empty result.
QString Texto(const TDataSet& ds, const QString& coluna) {
    // An empty result gives every setter an empty text, so the session's earlier values are
    // overwritten, not kept.
    return ds.IsEmpty() ? QString() : ds.FieldByName(coluna)->AsString();
}

// The session texts of the table, then the service addresses of the environment.
template <std::size_t N, std::size_t M>
void CopiaColunas(const TDataSet& ds, const TColuna (&textos)[N], const TColuna (&servicos)[M]) {
    // The service columns are chosen through ColunaAmbiente, which reads NfeAmbiente, so the
    // environment must already be in the session before this runs.
    for (const TColuna& c : textos)
        (Aplicacao->*c.Setter)(Texto(ds, NomeResultado(c.Coluna)));
    for (const TColuna& c : servicos)
        (Aplicacao->*c.Setter)(Texto(ds, funcoesnfe::ColunaAmbiente(QLatin1String(c.Coluna))));
}

// Status "107" or "113" counts as the service being available; any other status, an empty one
// included, does not.
bool ServicoDisponivel(const QString& status) {
    return status == QLatin1String("107") || status == QLatin1String("113");
}

} // namespace

namespace funcoesnfe {

void PreencheConexao(nfe::TNfeObjeto& op) {
    op.set_UrlWebService(Aplicacao->WsIntegracaoNfe());
    op.set_Cnpj(Aplicacao->CNPJ());
    op.set_SerialCertificado(Aplicacao->NfeCertificado());
    op.set_PathCertificado(Aplicacao->PathCertificado());
    op.set_PasswordCertificado(Aplicacao->PasswordCertificado());
    op.set_TipoServico(Aplicacao->NfeTipoUtilizacao());
    op.set_Ambiente(Aplicacao->NfeAmbiente());
    op.set_CodigoUF(Aplicacao->NfeCodigoUf());
    op.set_Versao(Aplicacao->VersaoNfeOrigem());
}

// The model is compared as text. Anything other than "65", or a dealer without NFC-e, leaves the
// operation as PreencheConexao set it, so this must run after it.
void AplicaRegraNfce(nfe::TNfeObjeto& op, const QString& modelo) {
    if (modelo != QLatin1String("65") || !Aplicacao->UsaNFCe()) return;
    op.set_TipoServico(QStringLiteral("MD"));
    op.set_UrlWebService(Aplicacao->UrlSivornClient());
}

// Closes first, so a data set left open by an earlier query can take the new command.
void AbreDaRevenda(TSQLDataSet& sds, const QString& sql, int empresa, int revenda) {
    sds.Close();
    sds.SetCommandText(sql);
    sds.ParamByName(QStringLiteral("EMPRESA"))->SetAsInteger(empresa);
    sds.ParamByName(QStringLiteral("REVENDA"))->SetAsInteger(revenda);
    sds.Open();
}

QString ColunaAmbiente(const QString& servico) {
    // Only environment 1 picks production; 0 (no settings row) or any other value picks
    // homologation.
    return (Aplicacao->NfeAmbiente() == 1 ? QStringLiteral("PRO_") : QStringLiteral("HOM_")) + servico;
}

bool EventoDeManifestacao(const QString& tipoEvento) {
    // The match is exact text: "210200" matches, " 210200" does not.
    for (const char* tipo : {"210200", "210210", "210220", "210240"})
        if (tipoEvento == QLatin1String(tipo)) return true;
    return false;
}

} // namespace funcoesnfe

// Loads the dealer's settings into the session, then decides availability. NFC-e goes by the
// middleware probe alone. Otherwise it checks internet access, then, when emitting, the origin
// authority's status, then either the contingency authority's status or, without contingency, the
// presence of a DPEC address.
bool TdmFuncoesGeraisServer::VerificaServidoNFeZubo(int pEmpresa, int pRevenda, QString& PDescrStatusNFE,
                                                    QString& PStatusNFE, bool pEmissaoNfe, const QString& pTipoNota) {
    // --- the dealer's settings into the session ---
    funcoesnfe::AbreDaRevenda(
        *sdsAux,
        QStringLiteral("select ") + Lista(kTextosRevenda) +
            QStringLiteral(", REV.NFE_AMBIENTE, REV.PASSWORD_CERTIFICADO, REV.USA_NFCE, REV.WS_RECEPCAO_DPEC_HOM,"
                           " REV.WS_RECEPCAO_DPEC_PRO, REV.NFE_UF_NORMAL, EST.COD_UF, ") +
            ColunasServicos(std::begin(kServicosNormais), std::end(kServicosNormais)) +
            QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB, GER_ESTADO EST"
                           " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA and REV.UF = EST.UF"
                           " and REV.NFE_UF_NORMAL = WEB.WS_UF"),
        pEmpresa, pRevenda);
    {
        // The password is deciphered before anything is copied: a value that is not a ciphertext leaves the
        // session as it was.
        const QString senha = DeCript(Texto(*sdsAux, QStringLiteral("PASSWORD_CERTIFICADO")));
        // An empty result sets the environment and the state code to 0, which then selects the
        // homologation columns.
        const bool vazio = sdsAux->IsEmpty();
        Aplicacao->SetNfeAmbiente(vazio ? 0 : sdsAux->FieldByName(QStringLiteral("NFE_AMBIENTE"))->AsInteger());
        Aplicacao->SetNfeCodigoUf(vazio ? 0 : sdsAux->FieldByName(QStringLiteral("COD_UF"))->AsInteger());
        Aplicacao->SetPasswordCertificado(senha);
        Aplicacao->SetUsaNFCe(Texto(*sdsAux, QStringLiteral("USA_NFCE")) == QLatin1String("S"));
        // Runs after the environment is set, since the service columns are chosen by it. It also
        // sets TipoContingenciaNFe and the origin version used below.
        CopiaColunas(*sdsAux, kTextosRevenda, kServicosNormais);
        Aplicacao->SetWsRecepcaoDpec(Texto(*sdsAux, Aplicacao->NfeAmbiente() == 1
                                                        ? QStringLiteral("WS_RECEPCAO_DPEC_PRO")
                                                        : QStringLiteral("WS_RECEPCAO_DPEC_HOM")));
    }
    sdsAux->Close();

    // A contingency type of "S" also reads the contingency state's services and texts; otherwise
    // the session's SVC values keep what they had.
    if (Aplicacao->TipoContingenciaNFe() == QLatin1String("S")) {
        funcoesnfe::AbreDaRevenda(*sdsAux,
                                  QStringLiteral("select ") +
                                      ColunasServicos(std::begin(kServicosSvc), std::end(kServicosSvc)) +
                                      QStringLiteral(", ") + Lista(kTextosSvc) +
                                      QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                                     " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"
                                                     " and REV.NFE_UF_CONTINGENCIA = WEB.WS_UF"),
                                  pEmpresa, pRevenda);
        CopiaColunas(*sdsAux, kTextosSvc, kServicosSvc);
        sdsAux->Close();
    }

    // --- availability ---
    if (pTipoNota == QLatin1String("NFCe") && Aplicacao->UsaNFCe()) {
        QString motivo;
        // Any status but "M9999" counts as available and returns at once, leaving the output
        // status and description untouched. The internet check is not made for NFC-e.
        if (ConsultaStatusNFCe(motivo) != QLatin1String("M9999")) return true;
        PStatusNFE = QStringLiteral("M9999");
        PDescrStatusNFE = QStringLiteral("Tarnek Sivorn Retornou: [") + motivo + QStringLiteral("]");
        return false;
    }

    QString erro;
    // The internet check runs for every non-NFC-e call, whether emitting or not.
    if (!nfe::VerificaAcessoInternet(Aplicacao->NfeTipoUtilizacao(), Aplicacao->WsIntegracaoNfe(), erro)) {
        PDescrStatusNFE = QStringLiteral("Sem acesso a internet.");
        PStatusNFE = QStringLiteral("9909");
        return false;
    }
    // Without emission, internet access is enough, and the outputs are left untouched.
    if (!pEmissaoNfe) return true;

    // Both consultations share the session's environment, state, certificate and integration
    // settings; only the version and the address differ.
    auto consulta = [](const QString& versao, const QString& url, QString& status, QString& motivo) {
        nfe::ConsultaStatusServico(versao, url, Aplicacao->NfeAmbiente(), Aplicacao->NfeCodigoUf(),
                                   Aplicacao->WsIntegracaoNfe(), Aplicacao->CNPJ(), Aplicacao->NfeCertificado(),
                                   Aplicacao->PathCertificado(), Aplicacao->PasswordCertificado(),
                                   Aplicacao->NfeTipoUtilizacao(), status, motivo);
    };
    consulta(Aplicacao->VersaoNfeOrigem(), Aplicacao->WsNfeStatusServico(), PStatusNFE, PDescrStatusNFE);
    // Kept because the contingency consultation overwrites both outputs, and the combined message
    // needs the origin's answer.
    const QString statusOrigem = PStatusNFE, motivoOrigem = PDescrStatusNFE;
    if (ServicoDisponivel(PStatusNFE)) return true;

    if (Aplicacao->TipoContingenciaNFe() == QLatin1String("S")) {
        consulta(Aplicacao->VersaoNfeSVC(), Aplicacao->WsNfeStatusServicoSVC(), PStatusNFE, PDescrStatusNFE);
        if (ServicoDisponivel(PStatusNFE)) return true;
        const QString statusSvc = PStatusNFE, motivoSvc = PDescrStatusNFE;
        // When both authorities fail, the status becomes "999" and the message carries each one's
        // status and reason.
        PStatusNFE = QStringLiteral("999");
        PDescrStatusNFE =
            QStringLiteral("Sefaz de origem e o Sefaz Virtual de Contingência estão desativados ou com problema.\r\n"
                           "Motivo do Sefaz de Origem: [%1]-[%2]\r\nMotivo do Sefaz Virtual de Contigência: [%3]-[%4]")
                .arg(statusOrigem, motivoOrigem, statusSvc, motivoSvc);
        return false;
    }

    // With the origin unavailable and no SVC contingency, a blank DPEC address fails while the
    // origin's status stays in PStatusNFE. Any DPEC address returns true even though the origin
    // answered unavailable.
    if (rtl::Trim(Aplicacao->WsRecepcaoDpec()).isEmpty()) {
        PDescrStatusNFE = QStringLiteral("Sefaz de Origem desativada e sem endereço de DPEC.");
        return false;
    }
    return true;
}

// Probes the middleware with a fixed model-65 key and no certificate or CNPJ. Only the returned
// status and reason matter, and "M9999" is the answer the caller treats as failure.
QString TdmFuncoesGeraisServer::ConsultaStatusNFCe(QString& Motivo) {
    nfe::TConsultaNFe consulta;
    // The consultation address stays empty; the request goes to the middleware address as the
    // web-service URL, with service type "MD".
    consulta.set_UrlConsultaNfe(QString());
    consulta.set_Ambiente(Aplicacao->NfeAmbiente());
    consulta.set_CodigoUF(Aplicacao->NfeCodigoUf());
    consulta.set_UrlWebService(Aplicacao->UrlSivornClient());
    consulta.set_Cnpj(QString());
    consulta.set_SerialCertificado(QString());
    consulta.set_PathCertificado(QString());
    consulta.set_PasswordCertificado(QString());
    consulta.set_TipoServico(QStringLiteral("MD"));
    consulta.set_Versao(Aplicacao->VersaoNfeOrigem());
    consulta.set_ChaveNfe(QLatin1String(kChaveSondaNfce));
    consulta.Executa();
    Motivo = consulta.Motivo();
    return consulta.Status();
}

void TdmFuncoesGeraisServer::BuscaOrgaoTipoAutorizado(int pEmpresa, int pRevenda, QString& Orgao) {
    funcoesnfe::AbreDaRevenda(*sdsAux,
                              QStringLiteral("select WEB.TIPO_AUTORIZADO from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB"
                                             " where REV.EMPRESA = :EMPRESA and REV.REVENDA = :REVENDA"
                                             " and REV.NFE_UF_NORMAL = WEB.WS_UF"),
                              pEmpresa, pRevenda);
    // Only "SV" as the origin state's authorized type gives "90"; any other type, or no row, gives
    // an empty body.
    Orgao = Texto(*sdsAux, QStringLiteral("TIPO_AUTORIZADO")) == QLatin1String("SV") ? QStringLiteral("90") : QString();
    sdsAux->Close();
}

void TdmFuncoesGeraisServer::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo,
                                         QString& pProtoco, QString& pDtHrProcessamento, TDBXCallback*, int) {
    nfe::TConsultaNFe consulta;
    // Sets the session's connection first, then the protocol consultation address and the key,
    // then the NFC-e rule, which can replace the service type and the address.
    funcoesnfe::PreencheConexao(consulta);
    consulta.set_UrlConsultaNfe(Aplicacao->WsNfeConsultaProtocolo());
    consulta.set_ChaveNfe(pChaveNFe);
    // Characters 21-22 of the access key are its model, so a "65" key goes to the middleware when
    // the dealer uses NFC-e.
    funcoesnfe::AplicaRegraNfce(consulta, pChaveNFe.mid(20, 2));
    consulta.Executa();
    pStatus = consulta.Status();
    pMotivo = consulta.Motivo();
    pProtoco = consulta.Protocolo();
    // The processing time is returned as text in the program's date format.
    pDtHrProcessamento = rtl::DateTimeToStr(consulta.DtHrProcessamento());
}

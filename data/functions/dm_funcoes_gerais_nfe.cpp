// The client side of the NF-e services of the general-functions pair: the local time-zone offset and the
// event's receiving body worked out before the server is called, and the 8-bit texts of the event operations.
#include <QStringDecoder>
#include <QStringEncoder>

#include "connection/sql_dataset_tarnek.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/functions/dm_funcoes_gerais_server_nfe.h"
#include "data/general/client_forwarding.h"
#include "data/general/message_callback.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// The event texts cross as 8-bit text in the system code page.
QString DoCodigoPagina(const QByteArray& texto) {
    // DoCodigoPagina and ParaCodigoPagina are used as a pair around every server call below: the
    // caller's bytes become a QString for the server, and the QString the server leaves is turned
    // back into bytes of the same code page.
    return QStringDecoder("windows-1252").decode(texto);
}
QByteArray ParaCodigoPagina(const QString& texto) {
    return QStringEncoder("windows-1252").encode(texto);
}

// The column of the environment in a row with PRO_ and HOM_ forms.
QString DoAmbiente(const QHash<QString, QString>& linha, const QString& coluna) {
    // A key the row lacks, as when the query returned no row, gives an empty string, which
    // EventoNFe and CartaCorrecaoNFe read as no organ set.
    return linha.value(funcoesnfe::ColunaAmbiente(coluna));
}

// Joins the dealer to the web-service row of its normal-emission state; company and dealer go in
// as integers, the column list as given. For example, empresa 1 and revenda 2 end in "where
// REV.EMPRESA = 1 and REV.REVENDA = 2 and REV.NFE_UF_NORMAL = WEB.WS_UF".
QString DaRevenda(const QString& colunas, int empresa, int revenda) {
    return QStringLiteral("select ") + colunas +
           QStringLiteral(" from GER_REVENDA REV, GER_NFE_WEBSERVICE WEB where REV.EMPRESA = ") +
           rtl::IntToStr(empresa) + QStringLiteral(" and REV.REVENDA = ") + rtl::IntToStr(revenda) +
           QStringLiteral(" and REV.NFE_UF_NORMAL = WEB.WS_UF");
}

} // namespace

bool TdmFuncoesGerais::VerificaServidoNFeZubo(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                                              bool pEmissaoNfe, const QString& pTipoNota) {
    // Both outputs are emptied before the call, so the caller never sees its own earlier values in
    // them.
    PDescrStatusNFE.clear();
    PStatusNFE.clear();
    return dmFuncoesGeraisServer->VerificaServidoNFeZubo(pEmpresa, pRevenda, PDescrStatusNFE, PStatusNFE, pEmissaoNfe,
                                                         pTipoNota);
}

void TdmFuncoesGerais::LeFusoHorarioRegistro(int& Fuso) {
    Fuso = nfe::LeFusoHorario();
}

// coalesce turns a null offset into 0, and 0 counts as not set: a dealer whose offset is truly 0
// still gets the value read through the NF-e bridge.
int TdmFuncoesGerais::FusoLocal() {
    int fuso = conexao_->ExecutaSQLInteger(QStringLiteral(" select coalesce(FUSO_HORARIO, 0)   from GER_REVENDA "
                                                          " where EMPRESA = ") +
                                           rtl::IntToStr(Aplicacao->Empresa()) + QStringLiteral("    and REVENDA = ") +
                                           rtl::IntToStr(Aplicacao->Revenda()));
    if (fuso == 0) LeFusoHorarioRegistro(fuso);
    return fuso;
}

// Runs sql on the shared sdsAux2 and returns its first row as a map from upper-cased column name
// to text, or an empty map when there is no row. It closes the dataset before and after, and it
// replaces whatever command sdsAux2 held. The upper-casing lets callers look up "TIPO_AUTORIZADO"
// or "PRO_ORGAO" whatever case the driver reports.
QHash<QString, QString> TdmFuncoesGerais::LinhaSdsAux2(const QString& sql) {
    QHash<QString, QString> linha;
    sdsAux2->Close();
    sdsAux2->CommandText = sql;
    sdsAux2->Open();
    if (!sdsAux2->IsEmpty())
        for (int i = 0; i < sdsAux2->FieldCount(); ++i)
            linha.insert(sdsAux2->Fields()[i]->FieldName.toUpper(), sdsAux2->Fields()[i]->AsString());
    sdsAux2->Close();
    return linha;
}

// The state's reception organ, used when the web-service row gives none; the dealer's UF goes in
// as a quoted literal.
QString TdmFuncoesGerais::OrgaoRecepcaoEstado() {
    return conexao_->ExecutaSQLString(
        QStringLiteral(" select ORGAO_RECEPCAO_EVENTO_NFE    from GER_ESTADO   where UF = ") +
        rtl::QuotedStr(Aplicacao->UFRevenda()));
}

bool TdmFuncoesGerais::EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento,
                                 const QString& pChaveAcesso, const QString& pWebService,
                                 const QByteArray& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                                 QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento,
                                 QByteArray& pXmlEnvioEvento) {
    const int fuso = FusoLocal();
    // A manifestation type reads "WEB.PRO_ORGAO_MANDEST PRO_ORGAO, WEB.HOM_ORGAO_MANDEST
    // HOM_ORGAO", any other type the ORGAO_EVENTO pair; the aliases let DoAmbiente look up "ORGAO"
    // in either case.
    const QString servico =
        funcoesnfe::EventoDeManifestacao(pTipoEvento) ? QStringLiteral("MANDEST") : QStringLiteral("EVENTO");
    QString orgao = DoAmbiente(
        LinhaSdsAux2(DaRevenda(QStringLiteral("WEB.PRO_ORGAO_%1 PRO_ORGAO, WEB.HOM_ORGAO_%1 HOM_ORGAO").arg(servico),
                               pEmpresa, pRevenda)),
        QStringLiteral("ORGAO"));
    // Unlike CartaCorrecaoNFe, only an empty organ falls back here; a "0" is passed on as it is.
    if (orgao.isEmpty()) orgao = OrgaoRecepcaoEstado();

    // The XMLs are in-out: they go to the server as text and are written back to the caller's
    // buffers after the call, whether it succeeded or not.
    QString xmlEvento = DoCodigoPagina(pXmlEvento), xmlEnvio = DoCodigoPagina(pXmlEnvioEvento);
    const bool resultado = dmFuncoesGeraisServer->EventoNFe(
        pEmpresa, pRevenda, pSequencia, pTipoEvento, pChaveAcesso, pWebService, DoCodigoPagina(MotivoEvento),
        PNrRequisicao, pDescrStatus, pProtocoloEvento, pStatus, xmlEvento, xmlEnvio, fuso, orgao);
    pXmlEvento = ParaCodigoPagina(xmlEvento);
    pXmlEnvioEvento = ParaCodigoPagina(xmlEnvio);
    return resultado;
}

bool TdmFuncoesGerais::CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                                        const QByteArray& MotivoCC, double PNrRequisicao, QString& pDescrStatus,
                                        QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento,
                                        QByteArray& pXmlEnvioEvento) {
    const int fuso = FusoLocal();
    // One row gives both organ pairs and TIPO_AUTORIZADO, which the fallback below needs.
    const auto linha = LinhaSdsAux2(DaRevenda(QStringLiteral("WEB.TIPO_AUTORIZADO, WEB.PRO_ORGAO_EVENTO,"
                                                             " WEB.HOM_ORGAO_EVENTO, WEB.PRO_ORGAO_CCORRECAO,"
                                                             " WEB.HOM_ORGAO_CCORRECAO"),
                                              pEmpresa, pRevenda));
    // With a correction-letter web service set in the application, the CCORRECAO columns are read;
    // otherwise the general event ones.
    QString orgao = DoAmbiente(linha, Aplicacao->WsNfeCartaCorrecao().isEmpty() ? QStringLiteral("ORGAO_EVENTO")
                                                                                : QStringLiteral("ORGAO_CCORRECAO"));
    // Empty or "0" both mean not set; the "SV" authorization type then takes organ "91", any other
    // the state's reception organ.
    if (orgao.isEmpty() || orgao == QLatin1String("0"))
        orgao = linha.value(QStringLiteral("TIPO_AUTORIZADO")) == QLatin1String("SV") ? QStringLiteral("91")
                                                                                      : OrgaoRecepcaoEstado();

    QString xmlEvento = DoCodigoPagina(pXmlEvento), xmlEnvio = DoCodigoPagina(pXmlEnvioEvento);
    const bool resultado = dmFuncoesGeraisServer->CartaCorrecaoNFe(
        pEmpresa, pRevenda, pSequencia, pChaveAcesso, DoCodigoPagina(MotivoCC), PNrRequisicao, pDescrStatus,
        pProtocoloEvento, pStatus, xmlEvento, xmlEnvio, fuso, orgao);
    pXmlEvento = ParaCodigoPagina(xmlEvento);
    pXmlEnvioEvento = ParaCodigoPagina(xmlEnvio);
    return resultado;
}

bool TdmFuncoesGerais::CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso,
                                  const QString& pProtocoloEmissao, const QString& pJustificativa,
                                  const QString& pWebService, const QString& pVersao, double PNrRequisicao,
                                  QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                                  QByteArray& pXmlCancel) {
    // Only the offset is worked out here; unlike the event calls, no organ is passed.
    const int fuso = FusoLocal();
    QString xmlCancel = DoCodigoPagina(pXmlCancel);
    const bool resultado = dmFuncoesGeraisServer->CancelaNFe(
        pEmpresa, pRevenda, pChaveAcesso, pProtocoloEmissao, pJustificativa, pWebService, pVersao, PNrRequisicao,
        pDescrStatusNFE, pProtocoloCancel, pStatus, xmlCancel, fuso);
    pXmlCancel = ParaCodigoPagina(xmlCancel);
    return resultado;
}

void TdmFuncoesGerais::ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                                   rtl::TDateTime& pDtHrProcessamento, int pRequisicao) {
    // The date travels as text both ways, so the text left after the call is parsed back into the
    // caller's date.
    QString dataHora = DataComoTexto(pDtHrProcessamento);
    dmFuncoesGeraisServer->ConsultaNfe(pChaveNFe, pStatus, pMotivo, pProtoco, dataHora, udmGeral::cbMensagemGeral,
                                       pRequisicao);
    pDtHrProcessamento = TextoComoData(dataHora);
}

// Pure forwarding with the general message callback; the server's result is returned as is.
bool TdmFuncoesGerais::DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo) {
    return dmFuncoesGeraisServer->DistribuicaoDFe(pEmpresa, pRevenda, pNSU, udmGeral::cbMensagemGeral, pStatus,
                                                  pMotivo);
}

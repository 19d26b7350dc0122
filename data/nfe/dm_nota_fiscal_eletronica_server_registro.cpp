// Recording a send's outcome: the history row of FAT_MOVIMENTO_NFE_HISTORICO, the NF-e columns of the invoice
// header and the XML columns of FAT_MOVIMENTO_NFE, all or nothing on the module's recording data set.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringEncoder>

#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Width of FAT_MOVIMENTO_NFE_HISTORICO.OBSERVACAO. GravaLogNfe cuts the prefixed observation to
// this length with CabeNaColuna.
constexpr int kLarguraObservacao = 1000;  // FAT_MOVIMENTO_NFE_HISTORICO.OBSERVACAO
// Width of NFE_XMOTIVO. AtualizaSituacaoNfe keeps only the first 255 characters of the reason
// before quoting it.
constexpr int kLarguraMotivo = 255;       // FAT_MOVIMENTO_CAPA.NFE_XMOTIVO

// Separates the lines of the history text that AtualizaSituacaoNfe builds.
const QString kCRLF = QStringLiteral("\r\n");

// The next number of the invoice is taken by the insert itself, so no other writer gets between the two.
const QString kInsereHistorico = QStringLiteral(
    "INSERT INTO FAT_MOVIMENTO_NFE_HISTORICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
    "TIPO_TRANSACAO, CONTADOR, SEQUENCIA, DTHR_MOVIMENTO, OBSERVACAO, CHAVE_NFE, USUARIO) "
    "SELECT CAST(:EMPRESA AS INTEGER), CAST(:REVENDA AS INTEGER), CAST(:NUMERO_NOTA_FISCAL AS INTEGER), "
    "CAST(:SERIE_NOTA_FISCAL AS VARCHAR(5)), CAST(:TIPO_TRANSACAO AS VARCHAR(5)), CAST(:CONTADOR AS INTEGER), "
    "COALESCE(MAX(SEQUENCIA), 0) + 1, CAST(:DTHR_MOVIMENTO AS TIMESTAMP), CAST(:OBSERVACAO AS VARCHAR(1000)), "
    "CAST(:CHAVE_NFE AS VARCHAR(44)), CAST(:USUARIO AS INTEGER) "
    "FROM FAT_MOVIMENTO_NFE_HISTORICO "
    "WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA AND NUMERO_NOTA_FISCAL = :NUMERO_NOTA_FISCAL "
    "AND SERIE_NOTA_FISCAL = :SERIE_NOTA_FISCAL AND TIPO_TRANSACAO = :TIPO_TRANSACAO AND CONTADOR = :CONTADOR");

// Marcador resolves each @...@ marker before the statement runs. A marker becomes either an extra
// ", column = :param" assignment after XML_NFE, or nothing.
const QString kAtualizaXml = QStringLiteral(
    "UPDATE FAT_MOVIMENTO_NFE  SET XML_NFE = :XML_NFE  @XML_NFE_DPEC@  @DANFE_NFCE@  @URL_DANFE@  "
    "WHERE EMPRESA = :EMPRESA  AND   REVENDA = :REVENDA  AND   NUMERO_NOTA_FISCAL = :NUMERO_NOTA_FISCAL AND   "
    "SERIE_NOTA_FISCAL = :SERIE_NOTA_FISCAL AND   TIPO_TRANSACAO = :TIPO_TRANSACAO AND   CONTADOR = :CONTADOR");

// Replaces every occurrence of the marker (any case) by the text when the value is given, else removes it.
void Marcador(QString& sql, const char* marcador, const QString& valor, const char* trecho) {
    // The inserted text begins with a comma, so it extends the SET list. For example, a non-empty
    // XmlDpec turns "SET XML_NFE = :XML_NFE  @XML_NFE_DPEC@" into "SET XML_NFE = :XML_NFE
    // ,XML_NFE_DPEC = :XML_NFE_DPEC". An empty value leaves only the spaces.
    sql.replace(QLatin1String(marcador), valor.isEmpty() ? QString() : QLatin1String(trecho), Qt::CaseInsensitive);
}

// Binds each name/value pair by parameter name. Each name must be a parameter of the command text
// that was set before the call.
void Liga(TSQLDataSet* sds, TNamedValues valores) {
    for (const auto& v : valores) sds->ParamByName(QLatin1String(v.first))->SetValue(v.second);
}

}  // namespace

// Only "A" uses the protocol. Any letter not listed gives an empty phrase, so the history then
// ends with the line break after the status line.
QString TdmNotaFiscalEletronicaServer::FraseSituacao(const QString& Situacao, const QString& Protocolo) {
    if (Situacao == QLatin1String("A")) return QStringLiteral("Protocolo: [") + Protocolo + QStringLiteral("]");
    if (Situacao == QLatin1String("V")) return QStringLiteral("NF-e com problema de validação dos dados.");
    if (Situacao == QLatin1String("E"))
        return QStringLiteral("NF-e não pode ser enviada/consultada por problema técnico.");
    if (Situacao == QLatin1String("C")) return QStringLiteral("NF-e foi enviada em contingência DPEC.");
    if (Situacao == QLatin1String("D")) return QStringLiteral("NF-e denegada.");
    if (Situacao == QLatin1String("R")) return QStringLiteral("NF-e rejeitada.");
    return {};
}

// The connection is taken from sdsAuxNFE, so the work must run its statements on that data set.
// Outside a transaction, RetryOnConflict may run the whole lambda again. That is why each work
// lambda here resets the data set and sets its command text itself instead of relying on state
// from a previous attempt.
template <class F> void TdmNotaFiscalEletronicaServer::GravaTudoOuNada(F&& work) {
    TSQLConnection* conexao = sdsAuxNFE->CheckConnection();
    auto vez = [&] { RunInTransaction(conexao, work); };
    // Inside the caller's transaction a conflict is the caller's to retry: running again there would meet it again.
    if (conexao->InTransaction()) vez();
    else RetryOnConflict(vez);
}

// Writes one history row and prefixes the observation with the running program's file name. Both
// the text and the moment are computed outside the lambda, so a retried attempt writes the same
// values.
void TdmNotaFiscalEletronicaServer::GravaLogNfe(int pEmpresa, int pRevenda, int pNroNota, int pContador,
                                                int pUsuario, const QString& pTipoTransacao, const QString& pSerie,
                                                const QString& pChaveNfe, const QString& pObservacao) {
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString observacao = CabeNaColuna(
        QStringLiteral("Aplicacao: [") + programa + QStringLiteral("] - ") + pObservacao, kLarguraObservacao);
    const rtl::TDateTime momento = Aplicacao->DataHora(false, true);
    GravaTudoOuNada([&] {
        // sdsAuxNFE is shared with the other statements of the module. Closing it and clearing its
        // parameters drops the previous command's parameter list before the insert's text is set.
        sdsAuxNFE->Close();
        sdsAuxNFE->Params().Clear();
        sdsAuxNFE->SetCommandText(kInsereHistorico);
        Liga(sdsAuxNFE, {{"EMPRESA", pEmpresa},
                         {"REVENDA", pRevenda},
                         {"NUMERO_NOTA_FISCAL", pNroNota},
                         {"SERIE_NOTA_FISCAL", pSerie},
                         {"TIPO_TRANSACAO", pTipoTransacao},
                         {"CONTADOR", pContador},
                         {"OBSERVACAO", observacao},
                         {"CHAVE_NFE", pChaveNfe},
                         {"USUARIO", pUsuario}});
        // Bound through SetAsDateTime, apart from the other values, so the parameter is sent as a
        // date-time.
        sdsAuxNFE->ParamByName(QStringLiteral("DTHR_MOVIMENTO"))->SetAsDateTime(momento);
        // SEQUENCIA comes from MAX+1 inside this same statement. The invoice's first history row
        // gets 1, because COALESCE turns the null maximum of no rows into 0.
        sdsAuxNFE->ExecSQL();
    });
}

// Builds three statements and runs them as one unit: the history row, the header update (values
// quoted into the text) and the parameterised XML update. Either all are written or none.
void TdmNotaFiscalEletronicaServer::AtualizaSituacaoNfe(
    const TNotaEnvio& Nota, const QString& ChaveAcesso, const QString& Recibo, const QString& Protocolo,
    const QString& DanfeNFCe, const QString& UrlDanfe, const QString& XmlDpec, const QString& FormaEnvio,
    const QString& Xml, double Lote, rtl::TDateTime DthrRegistroDpec, const QString& NroRegistroDpec,
    const QString& Motivo, const QString& Status, const QString& Situacao) {
    // Passed to DataHoraPSql to format date-time literals for the database in use. It is empty
    // when there is no Aplicacao.
    const QString banco = Aplicacao ? Aplicacao->BancoDados() : QString();
    // Example: key K, status 100, reason R and situation A with protocol P give "Chave:
    // [K]\r\nStatus: [100]-[R]\r\nProtocolo: [P]".
    const QString historico = QStringLiteral("Chave: [") + ChaveAcesso + QStringLiteral("]") + kCRLF +
                              QStringLiteral("Status: [") + Status + QStringLiteral("]-[") + Motivo +
                              QStringLiteral("]") + kCRLF + FraseSituacao(Situacao, Protocolo);

    // The "0" format drops decimals, so a batch of 1234.0 is written as 1234. The same text goes
    // into both NFE_COD_MUMERICO and NFE_LOTE_ENVIO.
    const QString lote = rtl::FormatFloat(QStringLiteral("0"), Lote);
    QString capa = QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET NFE_COD_MUMERICO = ") + lote +
                   QStringLiteral(" , NFE_CHAVE_ACESSO = ") + rtl::QuotedStr(ChaveAcesso) +
                   QStringLiteral(" , NFE_LOTE_ENVIO = ") + lote;
    // The receipt and its moment are set only when a receipt is given; otherwise the stored ones
    // stay.
    if (!Recibo.isEmpty())
        capa += QStringLiteral(" , NFE_RECIBO_SEFAZ = ") + rtl::QuotedStr(Recibo) +
                QStringLiteral(" , NFE_DATA_HORA_RECIBO = ") + DataHoraPSql(banco, rtl::Now());
    capa += QStringLiteral(" , NFE_SITUACAO = ") + rtl::QuotedStr(Situacao);
    if (!Protocolo.isEmpty()) capa += QStringLiteral(" , NFE_PROTOCOLO_EMISSAO = ") + rtl::QuotedStr(Protocolo);
    // Only a numeric status of 1 or more is the authority's code (module failures like "M0020" are not).
    const int cstat = rtl::StrToIntDef(Status, 0);
    // Example: "105" writes CSTAT = 105, while "M0020" and "0" both give 0 and leave CSTAT as
    // stored.
    if (cstat >= 1) capa += QStringLiteral(" , CSTAT = ") + rtl::IntToStr(cstat);
    if (!Motivo.isEmpty()) capa += QStringLiteral(" , NFE_XMOTIVO = ") + rtl::QuotedStr(Motivo.left(kLarguraMotivo));
    // The DPEC date-time and number are written together, and only when a number is given.
    if (!NroRegistroDpec.isEmpty())
        capa += QStringLiteral(" , DPEC_DTHR_REGISTRO = ") + DataHoraPSql(banco, DthrRegistroDpec) +
                QStringLiteral(" , DPEC_NRO_REGISTRO = ") + rtl::QuotedStr(NroRegistroDpec);
    if (!FormaEnvio.isEmpty()) capa += QStringLiteral(" , NFE_FORMA_ENVIO = ") + rtl::QuotedStr(FormaEnvio);
    // Situations E and V mark the invoice as kept out of the fiscal book and of SPED PIS/COFINS.
    // Every other situation, including an empty one, marks it 'S'.
    const bool semLivro = Situacao == QLatin1String("E") || Situacao == QLatin1String("V");
    capa += semLivro ? QStringLiteral(" , INTEGRACAO_LIVRO_FISCAL = 'N'  , INTEGRA_SPED_PIS_COFINS = 'N' ")
                     : QStringLiteral(" , INTEGRACAO_LIVRO_FISCAL = 'S'  , INTEGRA_SPED_PIS_COFINS = 'S' ");
    // Has no CONTADOR condition, so every header row matching the five keys is updated.
    capa += QStringLiteral(" WHERE EMPRESA = ") + rtl::IntToStr(Nota.Empresa) + QStringLiteral(" AND REVENDA = ") +
            rtl::IntToStr(Nota.Revenda) + QStringLiteral(" AND NUMERO_NOTA_FISCAL = ") + rtl::IntToStr(Nota.NroNota) +
            QStringLiteral(" AND SERIE_NOTA_FISCAL = ") + rtl::QuotedStr(Nota.Serie) +
            QStringLiteral(" AND TIPO_TRANSACAO = ") + rtl::QuotedStr(Nota.TipoTransacao);

    // The markers are resolved once, before the transaction, so a retried attempt reuses the same
    // text.
    QString xml = kAtualizaXml;
    Marcador(xml, "@XML_NFE_DPEC@", XmlDpec, "  ,XML_NFE_DPEC = :XML_NFE_DPEC");
    Marcador(xml, "@URL_DANFE@", UrlDanfe, "  ,NFCE_URL_DANFE  = :NFCE_URL_DANFE ");
    Marcador(xml, "@DANFE_NFCE@", DanfeNFCe, "  ,NFCE_DANFE = :NFCE_DANFE");
    // An XML of only blanks skips the whole XML update, including the DPEC, DANFE and URL columns
    // even when they are given.
    const bool gravaXml = !Xml.trimmed().isEmpty();

    GravaTudoOuNada([&] {
        // GravaLogNfe calls GravaTudoOuNada again. The connection is then already in a
        // transaction, so the history row is written once inside this unit and commits or fails
        // with the header. Counter 0 and user 0 are used when there is no Aplicacao.
        GravaLogNfe(Nota.Empresa, Nota.Revenda, Nota.NroNota, 0, Aplicacao ? Aplicacao->Usuario() : 0,
                    Nota.TipoTransacao, Nota.Serie, ChaveAcesso, historico);
        // Resets the data set that GravaLogNfe left holding the insert and its parameters.
        sdsAuxNFE->Close();
        sdsAuxNFE->Params().Clear();
        sdsAuxNFE->SetCommandText(capa);
        // The header statement has no parameters; every value is already quoted into its text.
        sdsAuxNFE->ExecSQL();
        if (!gravaXml) return;
        sdsAuxNFE->Params().Clear();
        sdsAuxNFE->SetCommandText(xml);
        // XML_NFE is bound as windows-1252 bytes of the document, not as text.
        Liga(sdsAuxNFE, {{"EMPRESA", Nota.Empresa},
                         {"REVENDA", Nota.Revenda},
                         {"NUMERO_NOTA_FISCAL", Nota.NroNota},
                         {"SERIE_NOTA_FISCAL", Nota.Serie},
                         {"TIPO_TRANSACAO", Nota.TipoTransacao},
                         {"CONTADOR", 0},
                         {"XML_NFE", QByteArray(QStringEncoder("windows-1252").encode(Xml))}});
        // These bindings use the same isEmpty tests as the Marcador calls. The parameter is bound
        // exactly when its marker became an assignment in the command text.
        if (!XmlDpec.isEmpty()) Liga(sdsAuxNFE, {{"XML_NFE_DPEC", XmlDpec}});
        if (!DanfeNFCe.isEmpty()) Liga(sdsAuxNFE, {{"NFCE_DANFE", DanfeNFCe}});
        if (!UrlDanfe.isEmpty()) Liga(sdsAuxNFE, {{"NFCE_URL_DANFE", UrlDanfe}});
        sdsAuxNFE->ExecSQL();
    });
}

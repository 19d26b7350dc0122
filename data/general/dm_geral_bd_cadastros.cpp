// The change-logged lists of the parts-selection client module: the received and sent internal messages,
// and the department objectives and profitability costs (per department and per economic lot). Each post
// writes its change log with its apply, in one transaction; each delete is logged once it was applied.
#include "data/general/campos_dinamicos.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"

using namespace dal;

// Key fields of a department objective or profitability cost row. They are the same four fields
// the server module declares as the key of those data sets.
const QStringList TdmGeralBD::kChavePlano{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                          QStringLiteral("DEPARTAMENTO"), QStringLiteral("ANO_MES")};
// The same key with LOTE_ECONOMICO, used for the economic-lot cost rows. Here it sits before
// ANO_MES, while the server's key appends it last, so the two lists do not share a field order.
const QStringList TdmGeralBD::kChaveLote{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                         QStringLiteral("DEPARTAMENTO"), QStringLiteral("LOTE_ECONOMICO"),
                                         QStringLiteral("ANO_MES")};

// --- message lists ------------------------------------------------------------------------------------------

void TdmGeralBD::PreparaCamposMensagens() {
    // The probe text filters on USUARIO_ORIGEM = -1, so it is opened to learn the message fields
    // rather than to fetch messages. The run-time fields below are added to that layout.
    dmGeral->PreparaCamposSds(QStringLiteral("select * from GER_MENSAGEM where USUARIO_ORIGEM = -1"), cdsMensagemRec,
                              false);
    // One-character calculated flag, filled by cdsMensagemRecCalcFields from SITUACAO.
    dmGeral->IncluiCampoStringCalculado(cdsMensagemRec, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    // Lookup field showing the LOGIN of the cdsUsuarioCon row whose USUARIO equals the message's
    // USUARIO_ORIGEM, 15 characters wide.
    dmGeral->IncluiCampoStringLookUp(cdsMensagemRec, dmGeral->cdsUsuarioCon, QStringLiteral("ENVIADOPOR"),
                                     QStringLiteral("De"), QStringLiteral("USUARIO_ORIGEM"), QStringLiteral("USUARIO"),
                                     QStringLiteral("LOGIN"), 15);
    // The sent list takes its fields from the probe the received list opened.
    dmGeral->PreparaCamposSds(QString(), cdsMensagemEnv, true);
    dmGeral->IncluiCampoStringCalculado(cdsMensagemEnv, QStringLiteral("LIDA"), QStringLiteral("Lida"), 1);
    // The sent list looks up USUARIO_DESTINO instead, so it shows the recipient's login under the
    // caption Para.
    dmGeral->IncluiCampoStringLookUp(cdsMensagemEnv, dmGeral->cdsUsuarioCon, QStringLiteral("ENVIADOPARA"),
                                     QStringLiteral("Para"), QStringLiteral("USUARIO_DESTINO"),
                                     QStringLiteral("USUARIO"), QStringLiteral("LOGIN"), 15);
}

void TdmGeralBD::cdsMensagemRecAfterOpen(TDataSet* DataSet) {
    // FieldByName is used, so both fields must be in the opened text; the server texts select
    // every GER_MENSAGEM column.
    DataSet->FieldByName(QStringLiteral("ASSUNTO"))->SetDisplayLabel(QStringLiteral("Assunto"));
    DataSet->FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetDisplayLabel(QStringLiteral("Data/Hora"));
}

void TdmGeralBD::cdsMensagemRecCalcFields(TDataSet* DataSet) {
    // Only a SITUACAO of exactly N counts as new and gives LIDA = N. Any other value, empty
    // included, gives S, so a row with SITUACAO R shows as read.
    const bool nova = DataSet->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("N");
    DataSet->FieldByName(QStringLiteral("LIDA"))->SetAsString(nova ? QStringLiteral("N") : QStringLiteral("S"));
}

// --- the change-log pattern -------------------------------------------------------------------------------

void TdmGeralBD::LogBeforePost(TDataSet* DataSet) {
    // Shared by PlanejamentoBeforePost, which runs its key check first.
    StandardBeforePost(DataSet);
}

void TdmGeralBD::LogBeforeDelete(TDataSet* DataSet) {
    // The row is copied before the standard delete runs, so its values stay readable once the
    // delete has been applied.
    TClientDataSet* foto = CopiaParaExclusao(this, static_cast<TClientDataSet*>(DataSet));
    // Each delete replaces the previous snapshot, so cdsLcDelete holds only the row of the latest
    // delete.
    delete cdsLcDelete;
    cdsLcDelete = foto;
    StandardBeforeDelete(DataSet);
}

void TdmGeralBD::LogAfterDelete(TDataSet* DataSet) {
    StandardAfterDelete(DataSet);
}

// --- department objectives and profitability costs ----------------------------------------------------------

void TdmGeralBD::PlanejamentoAfterOpen(TDataSet* DataSet) {
    // Money columns, shown with thousands grouping and two decimals.
    static const char* const valores[] = {"VAL_OBJETIVO_PECAS",
                                          "VAL_DESPESA_PECAS",
                                          "VAL_OBJETIVO_SERVICOS",
                                          "VAL_DESPESA_SERVICOS",
                                          "VAL_MARGEM_PECAS",
                                          "VAL_OBJETIVO_ESTOQUE",
                                          "VAL_OBJETIVO_COMPRA",
                                          "VAL_FOLHA_PAGAMENTO",
                                          "VAL_BONUS_PECAS",
                                          "VAL_OUTRAS_DESPESAS",
                                          "VAL_OUTRAS_RECEITAS",
                                          "VAL_DESPESAS_SEMI_FIXAS",
                                          "VAL_RATEIO_ADMINISTRATIVO",
                                          "VAL_DESPESAS_ADM_CONCESSAO",
                                          "VAL_COBERTURA_FIXA",
                                          "VAL_DWP",
                                          "VAL_ISC"};
    // Counts, terms and PERCENTUAL get an integer mask, so they are shown with no decimal places.
    static const char* const contagens[] = {
        "QTD_VENDEDORES",          "QTD_PRODUTIVOS",        "QTD_FUNCIONARIOS_ADM",  "PRAZO_MEDIO_PAGAMENTO",
        "PRAZO_MEDIO_RECEBIMENTO", "QTD_VEICULOS_OBJETIVO", "QTD_VEICULOS_VENDIDOS", "PERCENTUAL"};
    // FindField skips any name the opened list lacks, so one handler can serve lists that select
    // different columns.
    auto formata = [DataSet](const char* nome, const QString& formato) {
        if (TField* f = DataSet->FindField(QLatin1String(nome))) f->DisplayFormat = formato;
    };
    // A stored 202403 is shown as 2024/03.
    formata("ANO_MES", QStringLiteral("0000/00"));
    for (const char* nome : valores)
        formata(nome, QStringLiteral("###,###,##0.00"));
    for (const char* nome : contagens)
        formata(nome, QStringLiteral("##,##0"));
}

void TdmGeralBD::PlanejamentoBeforePost(TDataSet* DataSet, const QStringList& chave) {
    // Any null key field ends the post with a silent abort before LogBeforePost runs. No change
    // log is written and the row stays in edit.
    for (const QString& campo : chave)
        if (DataSet->FieldByName(campo)->IsNull()) rtl::Abort();
    LogBeforePost(DataSet);
}

void TdmGeralBD::PlanejamentoAfterPost(TDataSet* DataSet) {
    // Plan posts and cancels go straight to the standard handlers; only the before-post step adds
    // the key check.
    StandardAfterPost(DataSet);
}

void TdmGeralBD::PlanejamentoAfterCancel(TDataSet* DataSet) {
    StandardAfterCancel(DataSet);
}

// The rules of the billing master data on the client module, as tables: the values a new row starts with, the
// display masks set after each open, and the checks made before a post (payment conditions and their
// instalment days, accounting codes, fiscal references, sales targets, postal codes, sellers). A check that
// fails shows its message (one OK button) and aborts the post silently; the record keeps the user's values.
#include <QVariant>
#include <functional>

#include "data/billing/dm_faturamento.h"
#include "data/billing/manutencao_cadastros.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

using TValor = std::function<QVariant(TdmFaturamento&)>;

// The value is captured by copy, so every insert gets the same value whatever the module's state.
TValor Constante(const QVariant& v) {
    return [v](TdmFaturamento&) { return v; };
}
// With no session object the company and dealer default to 0, and the dealer's state to an empty
// string.
QVariant Empresa(TdmFaturamento&) { return Aplicacao ? Aplicacao->Empresa() : 0; }
QVariant Revenda(TdmFaturamento&) { return Aplicacao ? Aplicacao->Revenda() : 0; }
QVariant UFRevenda(TdmFaturamento&) { return Aplicacao ? Aplicacao->UFRevenda() : QString(); }
// A field of the current row of another data set of the module.
TValor Da(TClientDataSet* TdmFaturamento::*cds, const char* campo) {
    // The member pointer is read and the field fetched when a row is inserted, not when the table
    // is built, so the value follows whichever row is current in that other data set at that
    // moment.
    return [cds, campo](TdmFaturamento& m) { return (m.*cds)->FieldByName(QLatin1String(campo))->Value(); };
}

// One row of the defaults table: every data set it names gets the same field/value pairs, applied
// in the listed order.
struct TPadrao {
    QStringList DataSets;
    QList<QPair<QString, TValor>> Valores;
};

const QList<TPadrao>& Padroes() {
    // The table below is static and built on the first call only, so it keeps the copies of s and
    // n made then.
    const TValor s = Constante(QStringLiteral("S")), n = Constante(QStringLiteral("N"));
    static const QList<TPadrao> table{
        {{"cdsVendedor", "cdsVendedorA"}, {{"FUNCAO", Constante(QStringLiteral("V"))}}},
        {{"cdsCadVendedor"},
         {{"FUNCAO", Constante(QStringLiteral("V"))}, {"PARTICIPA_CHECKIN", n}, {"VISIVEL_OPERACOES_SITE", n}}},
        {{"cdsCondicaoPagto", "cdsRefCondicaoPagto"},
         {{"BLOQUEIA_CREDITO", n}, {"SOLICITA_APROVACAO", n}, {"RESTRICAO_NFE", Constante(0)}}},
        {{"cdsCodFiscalOperacao"},
         {{"ICMS_RETIDO_SUBST", n}, {"SOMA_ICMS_RETIDO", n}, {"ARREDONDA_ICMS", n}, {"PAGA_COMISSAO", n},
          {"ENVIA_GARANTIA", n}}},
        {{"cdsTipoTransacao", "cdsTipoTransacaoA", "cdsTipoTransacaoE", "cdsOperacao", "cdsOperacaoa", "cdsOperacaoEV",
          "cdsOperacaoEVa"},
         {{"TIPO", Constante(QStringLiteral("E"))}}},
        {{"cdsTimeVenda", "cdsOrigemCadastro"}, {{"ATIVO", s}}},
        {{"cdsFonteFornecedora"}, {{"TIPO_FONTE", Constante(0)}}},
        {{"cdsCodEnquadramentoIPI"}, {{"CLIENTE", Constante(QVariant())}}},
        {{"cdsRefCodigoFiscal", "cdsRefCFPS"}, {{"UF", UFRevenda}}},
        // A new origin reference belongs to the session's company and dealer.
        {{"cdsMapaTransferencia", "cdsAutorizaDownloadNfe", "cdsRefTransacaoOrigem"},
         {{"EMPRESA", Empresa}, {"REVENDA", Revenda}}},
        {{"cdsCFOPorUF"},
         {{"EMPRESA", Da(&TdmFaturamento::cdsCodFiscalOperacao, "EMPRESA")},
          {"REVENDA", Da(&TdmFaturamento::cdsCodFiscalOperacao, "REVENDA")},
          {"CODFISCAL_OPERACAO", Da(&TdmFaturamento::cdsCodFiscalOperacao, "CODFISCAL_OPERACAO")}}},
        {{"cdsCondicaoDias"},
         {{"EMPRESA", Da(&TdmFaturamento::cdsCondicaoPagto, "EMPRESA")},
          {"CONDICAO", Da(&TdmFaturamento::cdsCondicaoPagto, "CONDICAO")}}},
    };
    return table;
}

using cadastro::TMascara;

// Several rows can name the same data set with different fields, as the CPF and CGC rows of the
// customer look-ups do. The table is built once, on the first call.
const QList<TMascara>& Mascaras() {
    const QString valor = QStringLiteral("###,###,##0.00");
    const QString pequeno = QStringLiteral("##0.00");
    static const QList<TMascara> table{
        {{"cdsCEP", "cdsConUmCEP", "cdsCodMunic"}, {"CEP"}, true, "!00000\\-999;0;_"},
        {{"cdsCEPCad"}, {"CEP"}, false, "00000000", true},
        {{"cdsConCliente", "cdsConCliente2", "cdsConClienteLivro"}, {"CPF"}, false, "000 000 000-00", true},
        {{"cdsConCliente", "cdsConCliente2", "cdsConClienteLivro"}, {"CGC"}, true, "00 000 000/0000-00;0;_", true},
        {{"cdsCadVendedor"}, {"CPF"}, false, "00000000000", true},
        {{"cdsObjetivoVendedor"}, {"ANO_MES"}, false, "0000/00"},
        {{"cdsObjetivoVendedor"}, {"VAL_OBJETIVO_MO", "VAL_OBJETIVO", "LUC_OBJETIVO_VALOR"}, false, valor},
        {{"cdsObjetivoVendedor"}, {"QTD_OBJETIVO", "LUC_OBJETIVO", "NOTA_DESEMPENHO"}, false, pequeno},
        {{"cdsOperCondicoes"}, {"VAL_OPERACAO_CONDICAO"}, false, valor},
        {{"cdsMovFiscal"}, {"TOT_NOTA_FISCAL", "TOT_CUSTO_MEDIO", "DIFERENCA"}, false, valor},
        {{"cdsItemNotaFiscal"}, {"VAL_DEVERIA", "VAL_CUSTO_MEDIO", "VAL_DESCONTO", "VAL_TOTAL_NOTA_ITEM"}, false, valor},
        {{"cdsItemNotaFiscal"}, {"QUANTIDADE"}, false, pequeno},
        {{"cdsServicoNotaFiscal"}, {"VAL_DEVERIA", "VAL_DESCONTO", "VAL_NOTA_TOTAL"}, false, valor},
        {{"cdsServicoNotaFiscal"}, {"QUANTIDADE"}, false, pequeno},
        {{"cdsVeiculoNotaFiscal"}, {"VAL_DEVERIA", "VAL_CUSTO", "VAL_DESCONTO", "VAL_OPCIONAIS", "VAL_TOTAL"}, false, valor},
        {{"cdsConPecaOS", "cdsConServicoOS"}, {"QUANTIDADE"}, false, "##,##0.00"},
        {{"cdsConPecaOS", "cdsConServicoOS"}, {"PER_DESCONTO"}, false, pequeno},
        {{"cdsConPecaOS"}, {"VAL_DESCONTO", "VAL_UNITARIO", "VAL_TOTAL"}, false, valor},
        {{"cdsConServicoOS"}, {"VAL_DESCONTO", "VAL_SERVICO", "VAL_TOTAL"}, false, valor},
    };
    return table;
}

// The message has a single OK button; rtl::Abort then unwinds silently, so the post is cancelled,
// later steps of the handler do not run and the record keeps its values.
[[noreturn]] void Recusa(const QString& mensagem) {
    ExibeMensagem(mensagem, ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
}

// Blank text counts as empty: "   " is empty just as null is.
bool Vazio(const TField* f) {
    return f->IsNull() || f->AsString().trimmed().isEmpty();
}

// A null bound whose partner is set becomes 0.
void CompletaLimites(TDataSet* d, const char* minimo, const char* maximo) {
    TField* fMin = d->FieldByName(QLatin1String(minimo));
    TField* fMax = d->FieldByName(QLatin1String(maximo));
    if (fMax->IsNull() && !fMin->IsNull()) fMax->SetAsInteger(0);
    if (fMin->IsNull() && !fMax->IsNull()) fMin->SetAsInteger(0);
}

void ExigeLimites(TDataSet* d, const char* minimo, const char* maximo) {
    // The bounds are compared as integers: minimum 5 with maximum 3 is refused, and equal bounds
    // pass.
    if (d->FieldByName(QLatin1String(maximo))->AsInteger() < d->FieldByName(QLatin1String(minimo))->AsInteger())
        Recusa(QStringLiteral("[Erro 2324] Valor mínimo não pode ser superior ao valor máximo"));
}

// Sets the parameters as fixed-point numbers from the fields of the same data set's current row.
void ParametrosDe(TClientDataSet* cds, TDataSet* origem, const QList<QPair<QString, QString>>& pares) {
    for (const auto& [parametro, campo] : pares) {
        TParam* p = cds->Params().FindParam(parametro);
        if (!p) p = cds->Params().CreateParam(ftBCD, parametro);
        p->DataType = ftBCD;
        const TField* f = origem->Active() ? origem->FindField(campo) : nullptr;
        p->SetValue(f && !f->IsNull() ? QVariant(f->AsFloat()) : QVariant());
    }
}

} // namespace

// Each named data set has its AfterInsert replaced, not chained; a data set named in two rows
// would keep only the later row's handler.
void TdmFaturamento::InstalaPadroes() {
    for (const TPadrao& p : Padroes())
        for (const QString& nome : p.DataSets) {
            auto* cds = FindComponentAs<TClientDataSet>(nome);
            // The pairs are copied into the handler so it does not depend on the table's storage.
            const auto valores = p.Valores;
            cds->AfterInsert = [this, valores](TDataSet* d) {
                // Each value function is called with this module at insert time, so values taken
                // from the session or from another data set's row are read fresh for every new
                // row.
                for (const auto& [campo, valor] : valores) d->FieldByName(campo)->SetValue(valor(*this));
            };
        }
}

void TdmFaturamento::InstalaMascaras() {
    cadastro::InstalaMascaras(*this, Mascaras());
}

void TdmFaturamento::InstalaRegras() {
    // Payment conditions; the card instalments only on cdsCondicaoPagto.
    AntesDoPost(cdsCondicaoPagto, [this](TDataSet* d) { RegraCondicaoPagto(d, true); });
    AntesDoPost(cdsRefCondicaoPagto, [this](TDataSet* d) { RegraCondicaoPagto(d, false); });
    // The instalment days of a condition are deleted before it (through either data set).
    for (TClientDataSet* cds : {cdsCondicaoPagto, cdsBuscaCondicao}) {
        // Any handler already installed is kept and runs after the days are deleted; if the days'
        // deletion aborts, neither it nor the delete itself runs.
        TDataSetNotifyEvent seguinte = cds->BeforeDelete;
        cds->BeforeDelete = [this, seguinte](TDataSet* d) {
            ExcluiDiasDaCondicao(d);
            if (seguinte) seguinte(d);
        };
    }
    // The instalment days always show the current condition.
    cdsCondicaoDias->BeforeOpen = [this](TDataSet*) { AbreDiasDaCondicao(); };
    // The flag is set while AbreDiasDaCondicao opens the conditions, so the scroll that open
    // causes does not close and reopen the days data set in the middle of its own open.
    cdsCondicaoPagto->AfterScroll = [this](TDataSet*) {
        if (abrindoDias_) return;
        cdsCondicaoDias->Close();
        cdsCondicaoDias->Open();
    };
    // The states of the current CFOP.
    cdsCFOPorUF->BeforeOpen = [this](TDataSet*) {
        // The CFOP data set must be open first, so the parameters below have a current row to read
        // from; otherwise they would all be null.
        BindToServerProvider(cdsCFOPorUF, dmFaturamentoServer, TNameCase::Exact);
        if (!cdsCodFiscalOperacao->Active()) cdsCodFiscalOperacao->Open();
        ParametrosDe(cdsCFOPorUF, cdsCodFiscalOperacao,
                     {{"EMPRESA", "EMPRESA"}, {"REVENDA", "REVENDA"}, {"CFOP", "CODFISCAL_OPERACAO"}});
    };
    AntesDoPost(cdsCodigoContabil, [this](TDataSet* d) { RegraCodigoContabil(d); });
    // An empty SITUACAO is stored as null. A blank original taxation code takes the value of
    // CODIGO_TRIBUTACAO.
    AntesDoPost(cdsRefCodigoFiscal, [](TDataSet* d) {
        TField* situacao = d->FieldByName(QStringLiteral("SITUACAO"));
        if (!situacao->IsNull() && situacao->AsString().isEmpty()) situacao->Clear();
        TField* origem = d->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO_ORI"));
        if (Vazio(origem)) origem->SetValue(d->FieldByName(QStringLiteral("CODIGO_TRIBUTACAO"))->Value());
    });
    // The service fiscal code look-up relies on a service being set.
    AntesDoPost(cdsRefCFPS, [](TDataSet* d) {
        TField* servico = d->FieldByName(QStringLiteral("SERVICO"));
        if (Vazio(servico)) servico->SetValue(d->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->Value());
    });
    // The defaults here and for ATUALIZA_DEMANDA are written only over null; an empty string is
    // kept as typed.
    AntesDoPost(cdsRefTributacao, [](TDataSet* d) {
        TField* f = d->FieldByName(QStringLiteral("CFO_ORIGEM"));
        if (f->IsNull()) f->SetAsString(QStringLiteral("D"));
    });
    AntesDoPost(cdsTipoSaida, [](TDataSet* d) {
        TField* f = d->FieldByName(QStringLiteral("ATUALIZA_DEMANDA"));
        if (f->IsNull()) f->SetAsString(QStringLiteral("N"));
    });
    // The target value is zeroed before the year-month check, so a refused post leaves
    // VAL_OBJETIVO at 0. A missing year-month aborts without any message.
    AntesDoPost(cdsObjetivoVendedor, [](TDataSet* d) {
        TField* f = d->FieldByName(QStringLiteral("VAL_OBJETIVO"));
        if (f->IsNull()) f->SetAsFloat(0);
        if (d->FieldByName(QStringLiteral("ANO_MES"))->IsNull()) rtl::Abort();
    });
    for (TClientDataSet* cds : {cdsCEP, cdsCEPCad})
        AntesDoPost(cds, [](TDataSet* d) {
            // Stamped on every post, insert or edit, with the session's processing date, or with
            // TDateTime(0) when there is no session.
            d->FieldByName(QStringLiteral("DTA_ULT_ALTERACAO"))
                ->SetAsDateTime(Aplicacao ? Aplicacao->DataProcessamento() : rtl::TDateTime(0));
        });
    AntesDoPost(cdsCadVendedor, [this](TDataSet* d) { RegraVendedor(d); });
    // The extension password lives in clear only until the post, applied or not.
    cdsCadVendedor->AfterPost = [this](TDataSet* d) {
        // The destructor runs when the handler exits, whether StandardAfterPost returns or throws,
        // so the flag and the clear-text password are reset either way.
        struct Limpa {
            TdmFaturamento* m;
            ~Limpa() {
                m->bPbSenhaAlterada = false;
                m->sPbSenhaRamal.clear();
            }
        } limpa{this};
        StandardAfterPost(d);
    };
}

// ORIGEM and REVENDA_ORIGEM are kept only as a pair. Example: ORIGEM 3 with REVENDA_ORIGEM null
// clears ORIGEM; the second test then sees both null and changes nothing.
void TdmFaturamento::RegraCondicaoPagto(TDataSet* d, bool cartao) {
    TField* origem = d->FieldByName(QStringLiteral("ORIGEM"));
    TField* revendaOrigem = d->FieldByName(QStringLiteral("REVENDA_ORIGEM"));
    if (!origem->IsNull() && revendaOrigem->IsNull()) origem->Clear();
    if (!revendaOrigem->IsNull() && origem->IsNull()) revendaOrigem->Clear();
    CompletaLimites(d, "DIAS_MINIMO", "DIAS_MAXIMO");
    ExigeLimites(d, "DIAS_MINIMO", "DIAS_MAXIMO");
    // Only the cdsCondicaoPagto handler passes true; cdsRefCondicaoPagto checks only the day
    // bounds.
    if (cartao) {
        ExigeLimites(d, "QTDE_PARCELAS_CARTAO_MIN", "QTDE_PARCELAS_CARTAO_MAX");
        CompletaLimites(d, "QTDE_PARCELAS_CARTAO_MIN", "QTDE_PARCELAS_CARTAO_MAX");
    }
}

// Runs from the days data set's BeforeOpen. It binds the provider, then opens the conditions if
// needed, so the parameters can read EMPRESA and CONDICAO from a current condition.
void TdmFaturamento::AbreDiasDaCondicao() {
    BindToServerProvider(cdsCondicaoDias, dmFaturamentoServer, TNameCase::Exact);
    if (!cdsCondicaoPagto->Active()) {
        // Opening the conditions scrolls them: the days are being opened already.
        abrindoDias_ = true;
        // The destructor resets the flag even when the open of the conditions throws, so later
        // scrolls reopen the days again.
        struct Fim {
            bool& b;
            ~Fim() { b = false; }
        } fim{abrindoDias_};
        cdsCondicaoPagto->Open();
    }
    ParametrosDe(cdsCondicaoDias, cdsCondicaoPagto, {{"EMPRESA", "EMPRESA"}, {"CONDICAO", "CONDICAO"}});
}

// Before a condition goes, its instalment days go, one delete (applied) at a time. Through cdsBuscaCondicao the
// days shown are first brought to the condition being deleted, so another condition's days are never touched.
void TdmFaturamento::ExcluiDiasDaCondicao(TDataSet* DataSet) {
    // Deleting through cdsBuscaCondicao moves cdsCondicaoPagto to the same EMPRESA and CONDICAO,
    // and the AfterScroll installed above reopens the days for that condition. When no such
    // condition exists, no day is deleted and the delete goes on.
    if (DataSet != cdsCondicaoPagto) {
        if (!cdsCondicaoPagto->Active()) cdsCondicaoPagto->Open();
        const QVariantList chave{DataSet->FieldByName(QStringLiteral("EMPRESA"))->Value(),
                                 DataSet->FieldByName(QStringLiteral("CONDICAO"))->Value()};
        if (!cdsCondicaoPagto->Locate(QStringLiteral("EMPRESA;CONDICAO"), chave)) return;
    }
    if (!cdsCondicaoDias->Active()) cdsCondicaoDias->Open();
    cdsCondicaoDias->First();
    // Each Delete removes the current row, so the loop runs from the first day until none is left.
    while (!cdsCondicaoDias->Eof()) {
        const int antes = cdsCondicaoDias->RecordCount();
        cdsCondicaoDias->Delete();
        // A day the server refused came back: the condition stays (its refusal has been shown).
        if (cdsCondicaoDias->RecordCount() >= antes) rtl::Abort();
    }
}

// Runs on sdsAux with the session's company and dealer (0 without a session) and the account as a
// quoted literal. It returns NIVEL from the first row, or an empty string when the account is not
// found, and leaves sdsAux closed.
QString TdmFaturamento::NivelConta(const QString& conta) {
    sdsAux->Close();
    sdsAux->CommandText = QStringLiteral("select NIVEL from CTB_CONTA where EMPRESA = ") +
                          rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0) + QStringLiteral(" and REVENDA = ") +
                          rtl::IntToStr(Aplicacao ? Aplicacao->Revenda() : 0) + QStringLiteral(" and CONTA = ") +
                          rtl::QuotedStr(conta);
    sdsAux->Open();
    const QString nivel = sdsAux->Eof() ? QString() : sdsAux->Fields()[0]->AsString();
    sdsAux->Close();
    return nivel;
}

void TdmFaturamento::RegraCodigoContabil(TDataSet* d) {
    TField* debito = d->FieldByName(QStringLiteral("CONTA_DEBITO"));
    TField* credito = d->FieldByName(QStringLiteral("CONTA_CREDITO"));
    // Empty account strings become null, so an account typed and then erased is not looked up.
    if (!debito->IsNull() && debito->AsString().isEmpty()) debito->Clear();
    if (!credito->IsNull() && credito->AsString().isEmpty()) credito->Clear();
    // With both accounts null no lookup is made and the accounts count as analytic. The credit
    // account is looked up only when the debit account is null or analytic.
    bool analitica = true;
    if (!debito->IsNull()) analitica = NivelConta(debito->AsString()) == QLatin1String("A");
    if (!credito->IsNull() && analitica) analitica = NivelConta(credito->AsString()) == QLatin1String("A");
    // This check comes before the analytic check, so a missing reference type is reported first
    // even when an account is also not analytic.
    if (d->FieldByName(QStringLiteral("TIPO_REFERENCIA"))->IsNull())
        Recusa(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Tipo Referencia")));
    if (!analitica) Recusa(QStringLiteral("[Erro 2051] Contas devem ser analiticas."));
}

void TdmFaturamento::RegraVendedor(TDataSet* d) {
    // The stored password is replaced only when the flag says it was changed in this edit. A data
    // set without SENHA_RAMAL is skipped silently.
    if (!bPbSenhaAlterada) return;
    if (TField* senha = d->FindField(QStringLiteral("SENHA_RAMAL"))) senha->SetAsString(Cript(sPbSenhaRamal));
}

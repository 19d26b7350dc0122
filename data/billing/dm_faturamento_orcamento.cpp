// Expense budget control and allocations on the billing client module: the budget look-ups forwarded to the
// server module, the balances shown beside an expense process's allocation lines, the checks of its payment
// conditions, and the accounting and management allocations of an invoice's expense.
#include <QVariantMap>
#include <cmath>

#include "data/billing/dm_faturamento.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Display mask for money columns; the next one is for percentages and the computed balances.
const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const QString kMascaraPequena = QStringLiteral("##0.00");
const QString kSomaMaiorQueNota =
    QStringLiteral("[Erro 2231] A soma dos lançamentos é maior que o valor da nota fiscal.");

QString N(int v) {
    return QString::number(v);
}

// Session company, 0 without an application object; with no session every filter built from it
// compares against 0.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}

int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

// " where EMPRESA = <session> and REVENDA = <session>"
QString DaRevendaSessao() {
    // Opens a where clause, so the helpers below only ever append " and ..." after it.
    return QStringLiteral(" where EMPRESA = ") + N(EmpresaSessao()) + QStringLiteral(" and REVENDA = ") +
           N(RevendaSessao());
}

// The field's value as an SQL literal: null, a number, or quoted text.
QString Literal(const TField* f) {
    // Null is tested before the type, so a null number becomes null rather than 0.
    if (f->IsNull()) return QStringLiteral("null");
    switch (f->DataType) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return rtl::QuotedStr(f->AsString());
    case ftInteger:
    case ftSmallint:
    case ftLargeint:
        // Integers go out with all their digits, never through a float.
        return QString::number(f->AsLargeInt());
    default:
        // Every other type goes through its float value with invariant settings, so the decimal
        // separator does not follow the user's locale.
        return rtl::FloatToStr(f->AsFloat(), rtl::InvariantFormatSettings());
    }
}

// " and COLUMN = value", or " and COLUMN is null" for a null field.
QString IgualOuNulo(const TDataSet* d, const char* campo) {
    // Used where the column may be null: "= null" matches no row in SQL, so a null ORIGEM gives "
    // and ORIGEM is null" instead.
    const TField* f = d->FieldByName(QLatin1String(campo));
    const QString coluna = QLatin1String(campo);
    return f->IsNull() ? QStringLiteral(" and ") + coluna + QStringLiteral(" is null")
                       : QStringLiteral(" and ") + coluna + QStringLiteral(" = ") + Literal(f);
}

// A null field here gives "= null", which matches no row; callers use IgualOuNulo where a null
// must match.
QString Igual(const TDataSet* d, const char* campo) {
    return QStringLiteral(" and ") + QLatin1String(campo) + QStringLiteral(" = ") +
           Literal(d->FieldByName(QLatin1String(campo)));
}

// Marked noreturn because rtl::Abort leaves the handler: the code after a Recusa call runs only
// when its check passed.
[[noreturn]] void Recusa(const QString& mensagem, ui::MsgType tipo) {
    ExibeMensagem(mensagem, tipo, ui::mbOK);
    rtl::Abort();
}

void Mascara(TDataSet* d, const char* campo, const QString& mascara) {
    d->FieldByName(QLatin1String(campo))->DisplayFormat = mascara;
}

// Only dsInsert counts; an edited line is treated as existing, so its own stored row is left out
// of the sums by SEQUENCIA.
bool Inserindo(const TDataSet* d) {
    return d->State() == dsInsert;
}

// A data set's only pending change (the line just posted) is undone and the line goes back to the user as it
// was typed: into edit for a changed line, into insert for a new one.
void DevolveAoUsuario(TClientDataSet* cds) {
    // The values and the update status are read before CancelUpdates, which discards them; only
    // data fields are kept, since they are the ones written back.
    QVariantMap valores;
    for (int i = 0; i < cds->FieldCount(); ++i) {
        const TField* f = cds->Fields()[i];
        if (f->FieldKind == fkData) valores.insert(f->FieldName, f->Value());
    }
    const bool nova = cds->UpdateStatus() == usInserted;
    // Undoes every pending change of the data set, which is why it is only called when the posted
    // line is the single pending one.
    cds->CancelUpdates();
    // A new line is re-created with Append; a changed line is edited again on the record the
    // cancel leaves current.
    if (nova)
        cds->Append();
    else
        cds->Edit();
    // QVariantMap iterates in key order, so the fields are written back alphabetically, not in
    // field order.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) cds->FieldByName(it.key())->SetValue(it.value());
}

} // namespace

// --- forwarded to the server module -------------------------------------------------------------------------

void TdmFaturamento::RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                                       int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo) {
    // Forwarded unchanged; the three balances come back through the reference parameters.
    dmFaturamentoServer->RetornaValDespesa(pEmpresa, pRevenda, pDepartamento, pOrigem, pCentroCusto, pProcesso,
                                           pValLanc, pValOrc, pValSaldo);
}

QString TdmFaturamento::VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso, double pValor,
                                           double pValOrc) {
    return dmFaturamentoServer->VerificaPercentual(pEmpresa, pRevenda, pOrigem, pNroProcesso, pValor, pValOrc);
}

// --- handlers ------------------------------------------------------------------------------------------------

void TdmFaturamento::InstalaOrcamento() {
    // The after-open, after-post, after-delete and after-insert handlers are assigned directly,
    // replacing any earlier one; the post and delete ones below call the standard handlers
    // themselves before recalculating.
    cdsDespesaRateio->AfterOpen = [this](TDataSet* d) { cdsDespesaRateioAfterOpen(d); };
    cdsDespesaRateio->AfterPost = [this](TDataSet* d) { cdsDespesaRateioAfterPost(d); };
    cdsDespesaRateio->AfterDelete = [this](TDataSet* d) { cdsDespesaRateioAfterDelete(d); };
    // Before-post checks are registered through AntesDoPost rather than assigned.
    AntesDoPost(cdsDespesaRateio, [this](TDataSet* d) { cdsDespesaRateioBeforePost(d); });

    cdsProcessoDespesaPagto->AfterOpen = [this](TDataSet* d) { cdsProcessoDespesaPagtoAfterOpen(d); };
    AntesDoPost(cdsProcessoDespesaPagto, [this](TDataSet* d) { cdsProcessoDespesaPagtoBeforePost(d); });
    cdsProcessoDespesaPagto->AfterPost = [this](TDataSet* d) { cdsProcessoDespesaPagtoAfterPost(d); };

    cdsRateioDespesa->AfterOpen = [this](TDataSet* d) { cdsRateioDespesaAfterOpen(d); };
    cdsRateioDespesa->AfterInsert = [this](TDataSet* d) { cdsRateioDespesaAfterInsert(d); };
    AntesDoPost(cdsRateioDespesa, [this](TDataSet* d) { cdsRateioDespesaBeforePost(d); });

    cdsRateioDespesaGerencial->AfterOpen = [this](TDataSet* d) { cdsRateioDespesaGerencialAfterOpen(d); };
    cdsRateioDespesaGerencial->AfterInsert = [this](TDataSet* d) { cdsRateioDespesaGerencialAfterInsert(d); };
    AntesDoPost(cdsRateioDespesaGerencial, [this](TDataSet* d) { cdsRateioDespesaGerencialBeforePost(d); });
}

namespace {

// Whether the session's dealer checks expense budgets.
bool VerificaOrcamento(cnx::TdmConexao* conexao) {
    // Only the exact text "S" turns the budget check on; any other value, or none, leaves it off.
    if (!conexao) throw rtl::Exception(QStringLiteral("O módulo de conexão não existe."));
    return conexao->ExecutaSQLString(QStringLiteral("select VER_ORCAMENTO_DESPESA from GER_REVENDA") +
                                     DaRevendaSessao()) == QLatin1String("S");
}

// The first column of the statement's first row on the work data set (null when there is none).
QVariant Primeiro(cnx::TSQLDataSetTarnek* aux, const QString& sql) {
    // The work data set is closed before and after, so the next caller always finds it closed.
    aux->Close();
    aux->CommandText = sql;
    aux->Open();
    // An empty result gives a null QVariant; callers that test for existence select the constant
    // 1, so a hit is never null.
    const QVariant v = aux->Eof() ? QVariant() : aux->Fields()[0]->Value();
    aux->Close();
    return v;
}

} // namespace

// Rebuilds cdsDespesaRateioCalc as an in-memory copy of the data set's rows plus three balance
// columns; the rows are iterated on a separate copy, so pDataSet's own cursor is never walked.
void TdmFaturamento::CalculaSaldoRateio(TClientDataSet* pDataSet) {
    // Read once, before the copy, for the whole recalculation.
    const bool verifica = VerificaOrcamento(conexao_);
    // The current process is kept so the record can be found again at the end.
    const QVariant processo = pDataSet->FieldByName(QStringLiteral("NRO_PROCESSO"))->Value();
    const int empresa = pDataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const int revenda = pDataSet->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    auto copia = std::make_unique<TClientDataSet>();
    copia->SetData(pDataSet->Data());

    TClientDataSet* calc = cdsDespesaRateioCalc;
    calc->Close();
    // The structure is rebuilt on each call from the copy's field definitions, so calc always has
    // the same columns as pDataSet, plus the three floats.
    calc->FieldDefs().clear();
    for (const TFieldDef& d : copia->FieldDefs()) calc->FieldDefs().Add(d.Name, d.DataType, d.Size).Precision = d.Precision;
    const QStringList saldos{QStringLiteral("VAL_LANCADO"), QStringLiteral("VAL_ORCADO"), QStringLiteral("VAL_SALDO")};
    for (const QString& s : saldos) calc->FieldDefs().Add(s, ftFloat);
    calc->CreateDataSet();
    // Display formats can only be set after CreateDataSet, once the fields exist.
    for (const QString& s : saldos) calc->FieldByName(s)->DisplayFormat = kMascaraPequena;
    for (copia->First(); !copia->Eof(); copia->Next()) {
        calc->Append();
        for (int i = 0; i < copia->FieldCount(); ++i) {
            const TField* f = copia->Fields()[i];
            // Fields are matched by name, which the rebuilt structure guarantees.
            calc->FieldByName(f->FieldName)->SetValue(f->Value());
        }
        calc->Post();
    }
    // The copy is released before the server round trips below.
    copia.reset();

    // When the dealer does not check budgets the three balance columns stay null.
    if (verifica)
        for (calc->First(); !calc->Eof(); calc->Next()) {
            const double lancamento = calc->FieldByName(QStringLiteral("VAL_LANCAMENTO"))->AsFloat();
            double lancado = 0, orcado = 0, saldo = 0;
            // Department -1 is passed to the server module as it stands.
            RetornaValDespesa(empresa, revenda, -1, calc->FieldByName(QStringLiteral("ORIGEM"))->AsInteger(),
                              calc->FieldByName(QStringLiteral("CENTRO_CUSTO"))->AsInteger(),
                              calc->FieldByName(QStringLiteral("NRO_PROCESSO"))->AsInteger(), lancado, orcado, saldo);
            calc->Edit();
            calc->FieldByName(QStringLiteral("VAL_LANCADO"))->SetAsFloat(lancamento + lancado);
            calc->FieldByName(QStringLiteral("VAL_ORCADO"))->SetAsFloat(orcado);
            calc->FieldByName(QStringLiteral("VAL_SALDO"))->SetAsFloat(saldo - lancamento);
            calc->Post();
        }
    // calc is left on its first row for display.
    calc->First();

    // A line whose apply was refused is back in edit with the user's values: it is not moved off.
    if (!processo.isNull() && pDataSet->State() == dsBrowse)
        pDataSet->Locate(QStringLiteral("NRO_PROCESSO"), processo);
}

void TdmFaturamento::cdsDespesaRateioAfterOpen(TDataSet* DataSet) {
    Mascara(DataSet, "VAL_LANCAMENTO", kMascaraValor);
    CalculaSaldoRateio(cdsDespesaRateio);
}

// The standard handler runs first, so the balances are recomputed from the data set after it.
void TdmFaturamento::cdsDespesaRateioAfterPost(TDataSet* DataSet) {
    StandardAfterPost(DataSet);
    CalculaSaldoRateio(cdsDespesaRateio);
}

void TdmFaturamento::cdsDespesaRateioAfterDelete(TDataSet* DataSet) {
    StandardAfterDelete(DataSet);
    CalculaSaldoRateio(cdsDespesaRateio);
}

void TdmFaturamento::cdsDespesaRateioBeforePost(TDataSet* DataSet) {
    // Origem is required only when the dealer checks budgets.
    if (VerificaOrcamento(conexao_) && DataSet->FieldByName(QStringLiteral("ORIGEM"))->IsNull())
        Recusa(QStringLiteral("Falta informar o campo [%1].").arg(QStringLiteral("Origem")), ui::MsgType::Warning);
}

void TdmFaturamento::cdsProcessoDespesaPagtoAfterOpen(TDataSet* DataSet) {
    Mascara(DataSet, "PERCENTUAL", kMascaraPequena);
}

void TdmFaturamento::cdsProcessoDespesaPagtoBeforePost(TDataSet* DataSet) {
    // Percentages of 0.05 or less are refused; 0.06 passes.
    if (!(DataSet->FieldByName(QStringLiteral("PERCENTUAL"))->AsFloat() > 0.05))
        Recusa(QStringLiteral("[Erro 2385] É necessário preencher o(s) campo(s) [%1].").arg(QStringLiteral("Percentual")),
               ui::MsgType::Warning);
}

void TdmFaturamento::cdsProcessoDespesaPagtoAfterPost(TDataSet* DataSet) {
    auto* cds = static_cast<TClientDataSet*>(DataSet);
    // Unlike Recusa, this runs after the post, so the line is first undone and returned to the
    // user as typed before the abort.
    auto recusa = [cds](const QString& mensagem, ui::MsgType tipo) {
        ExibeMensagem(mensagem, tipo, ui::mbOK);
        DevolveAoUsuario(cds);
        rtl::Abort();
    };
    if (!conexao_) throw rtl::Exception(QStringLiteral("O módulo de conexão não existe."));
    // The dealer whose accounting cross references apply (-1 when it cannot be read: none is found).
    int revendaContabil = conexao_->ExecutaSQLInteger(QStringLiteral("select REVENDA_INTEGRACAO_CONTABIL from GER_REVENDA") +
                                                      DaRevendaSessao());
    // A zero dealer means none is configured for accounting, and the session's dealer is used; -1
    // finds no cross reference and is refused below.
    if (revendaContabil == 0) revendaContabil = RevendaSessao();
    // A payment cross reference must exist for the company, accounting dealer, transaction type
    // and condition.
    if (Primeiro(sdsAux, QStringLiteral("select 1 from FAT_REFCRUZADA_PAGTO where EMPRESA = ") + N(EmpresaSessao()) +
                             QStringLiteral(" and REVENDA = ") + N(revendaContabil) + Igual(DataSet, "TIPO_TRANSACAO") +
                             Igual(DataSet, "CONDICAO"))
            .isNull())
        recusa(QStringLiteral("Referência cruzada de pagamento não cadastrada."), ui::MsgType::Information);

    const TField* duplicata = DataSet->FieldByName(QStringLiteral("DUPLICATA"));
    // The title is checked only when DUPLICATA is filled: an 'AD' title in status EM or PP for the
    // same customer as the expense process, on the dealer in REVENDA_TITULO.
    if (!duplicata->AsString().isEmpty() &&
        Primeiro(sdsAux, QStringLiteral("select 1 from FIN_TITULO where EMPRESA = ") + N(EmpresaSessao()) +
                             QStringLiteral(" and REVENDA = ") + Literal(DataSet->FieldByName(QStringLiteral("REVENDA_TITULO"))) +
                             Igual(DataSet, "TITULO") + Igual(DataSet, "DUPLICATA") +
                             QStringLiteral(" and TIPO = 'AD' and STATUS in ('EM', 'PP') and CLIENTE = (select CLIENTE "
                                            "from FAT_PROCESSO_DESPESA") +
                             DaRevendaSessao() + Igual(DataSet, "NRO_PROCESSO") + QStringLiteral(")"))
            .isNull())
        recusa(QStringLiteral("Título [%1]-[%2] não encontrado.")
                   .arg(DataSet->FieldByName(QStringLiteral("TITULO"))->AsString(), duplicata->AsString()),
               ui::MsgType::Warning);
    // Reached only when both checks pass; a refusal aborts before the standard handler runs.
    StandardAfterPost(DataSet);
}

void TdmFaturamento::cdsRateioDespesaAfterOpen(TDataSet* DataSet) {
    Mascara(DataSet, "VAL_LANCAMENTO", kMascaraValor);
    Mascara(DataSet, "PERCENTUAL", kMascaraPequena);
}

namespace {

// The next SEQUENCIA of the contact's lines in the table (1 for the first).
int ProximaSequencia(cnx::TSQLDataSetTarnek* aux, const QString& tabela, const TDataSet* d) {
    // Read from the stored table, so lines not yet applied are not counted. Example: a stored max
    // of 3 gives 4; no rows gives 0 + 1 = 1.
    return Primeiro(aux, QStringLiteral("select coalesce(max(SEQUENCIA), 0) + 1 from ") + tabela + DaRevendaSessao() +
                             Igual(d, "CONTATO"))
        .toInt();
}

// The sums of the columns over the contact's other lines of the table (the line itself left out when editing).
QList<double> SomasDasOutras(cnx::TSQLDataSetTarnek* aux, const QString& tabela, const TDataSet* d,
                             const QStringList& colunas) {
    // Each column is wrapped in coalesce, so a contact without other lines sums to 0; the values
    // come back in the order of colunas.
    QStringList somas;
    for (const QString& c : colunas) somas << QStringLiteral("coalesce(sum(") + c + QStringLiteral("), 0)");
    QString sql = QStringLiteral("select ") + somas.join(QStringLiteral(", ")) + QStringLiteral(" from ") + tabela +
                  DaRevendaSessao() + Igual(d, "CONTATO");
    // When editing SEQUENCIA 2 this adds " and SEQUENCIA <> 2", so the line's stored old value is
    // not counted twice.
    if (!Inserindo(d)) sql += QStringLiteral(" and SEQUENCIA <> ") + Literal(d->FieldByName(QStringLiteral("SEQUENCIA")));
    aux->Close();
    aux->CommandText = sql;
    aux->Open();
    QList<double> valores;
    for (int i = 0; i < colunas.size(); ++i) valores << aux->Fields()[i]->AsFloat();
    aux->Close();
    return valores;
}

} // namespace

void TdmFaturamento::cdsRateioDespesaAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("SEQUENCIA"))
        ->SetAsInteger(ProximaSequencia(sdsAux, QStringLiteral("FAT_RATEIO_DESPESA"), DataSet));
}

void TdmFaturamento::cdsRateioDespesaBeforePost(TDataSet* DataSet) {
    const TField* valor = DataSet->FieldByName(QStringLiteral("VAL_LANCAMENTO"));
    // A null value or one within 0.001 of zero is refused; negative values above that pass.
    if (valor->IsNull() || std::abs(valor->AsFloat()) <= 0.001)
        Recusa(QStringLiteral("Valor do lançamento não é válido."), ui::MsgType::Information);
    // Duplicates of cost center and origin are checked only for new lines.
    if (Inserindo(DataSet) &&
        !Primeiro(sdsAux, QStringLiteral("select 1 from FAT_RATEIO_DESPESA") + DaRevendaSessao() +
                              Igual(DataSet, "CONTATO") + Igual(DataSet, "REVENDA_CENTRO_CUSTO") +
                              Igual(DataSet, "CENTRO_CUSTO") + IgualOuNulo(DataSet, "ORIGEM"))
             .isNull())
        Recusa(QStringLiteral("Já lançado valor para este Centro de Custo/Origem."), ui::MsgType::Information);
    const double outras =
        SomasDasOutras(sdsAux, QStringLiteral("FAT_RATEIO_DESPESA"), DataSet, {QStringLiteral("VAL_LANCAMENTO")})[0];
    if (valor->AsFloat() - (ValorNota - outras) > 0.001) Recusa(kSomaMaiorQueNota, ui::MsgType::Error);
}

void TdmFaturamento::cdsRateioDespesaGerencialAfterOpen(TDataSet* DataSet) {
    Mascara(DataSet, "VAL_LANCAMENTO", kMascaraValor);
    Mascara(DataSet, "PER_LANCAMENTO", kMascaraPequena);
}

void TdmFaturamento::cdsRateioDespesaGerencialAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("SEQUENCIA"))
        ->SetAsInteger(ProximaSequencia(sdsAux, QStringLiteral("FAT_RATEIO_DESPESA_GER"), DataSet));
}

void TdmFaturamento::cdsRateioDespesaGerencialBeforePost(TDataSet* DataSet) {
    TField* valor = DataSet->FieldByName(QStringLiteral("VAL_LANCAMENTO"));
    // The value and percentage always come from the module's dPbValLancamento and
    // dPbPerLancamento, overwriting what the fields held.
    valor->SetAsFloat(dPbValLancamento);
    DataSet->FieldByName(QStringLiteral("PER_LANCAMENTO"))->SetAsFloat(dPbPerLancamento);
    // A new line is a duplicate when the contact already has one for the same origin company,
    // dealer, cost center and origin.
    if (Inserindo(DataSet) &&
        !Primeiro(sdsAux, QStringLiteral("select 1 from FAT_RATEIO_DESPESA_GER") + DaRevendaSessao() +
                              Igual(DataSet, "CONTATO") + Igual(DataSet, "EMPRESA_ORIGEM") +
                              Igual(DataSet, "REVENDA_ORIGEM") + Igual(DataSet, "CENTRO_CUSTO_ORIGEM") +
                              IgualOuNulo(DataSet, "ORIGEM"))
             .isNull())
        Recusa(QStringLiteral("Já lançado valor para este Centro de Custo/Origem."), ui::MsgType::Information);
    const QList<double> outras = SomasDasOutras(sdsAux, QStringLiteral("FAT_RATEIO_DESPESA_GER"), DataSet,
                                                {QStringLiteral("VAL_LANCAMENTO"), QStringLiteral("PER_LANCAMENTO")});
    // What the invoice has left once the other stored lines are counted.
    const double restante = ValorNota - outras[0];
    // The line completing 100 % takes the exact remainder; the percentages are compared at the column's four
    // decimals, since sums of stored percentages are not exact in floating point.
    if (std::llround((outras[1] + dPbPerLancamento) * 10000) == 1000000 && restante > 0) valor->SetAsFloat(restante);
    if (valor->AsFloat() - restante > 0.001) Recusa(kSomaMaiorQueNota, ui::MsgType::Error);
}

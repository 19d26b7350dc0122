// Master/detail handlers of the commission formulas and of the variable commissions of the billing-parameters
// client module: the detail shows the current master's rows, and a new detail row takes the master's key.
#include "data/billing/dm_faturamento2.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// Reopens the detail with its parameters taken, in order, from the master's fields.
void AbreDetalhe(TClientDataSet* detalhe, TDataSet* mestre, const QStringList& parametros, const QStringList& campos) {
    detalhe->Close();
    for (int i = 0; i < parametros.size(); ++i)
        detalhe->Params().ParamByName(parametros[i])->SetValue(mestre->FieldByName(campos[i])->Value());
    detalhe->Open();
}

// The master's key fields into the new detail row; without an open master there is no current row to take.
void CopiaCampos(TDataSet* destino, TDataSet* origem, const QStringList& campos) {
    if (!origem->Active()) return;
    for (const QString& c : campos)
        destino->FieldByName(c)->SetValue(origem->FieldByName(c)->Value());
}

} // namespace

void TdmFaturamento2::cdsFormulaComissaoAfterScroll(TDataSet* DataSet) {
    AbreDetalhe(cdsLinhaFormula, DataSet, {"Empresa", "Revenda", "Formula"}, {"EMPRESA", "REVENDA", "FORMULA"});
}

void TdmFaturamento2::cdsLinhaFormulaAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(Aplicacao ? Aplicacao->Empresa() : 0);
    DataSet->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(Aplicacao ? Aplicacao->Revenda() : 0);
    CopiaCampos(DataSet, cdsFormulaComissao, {"FORMULA"});
}

void TdmFaturamento2::cdsComissaoVariavelAfterScroll(TDataSet* DataSet) {
    AbreDetalhe(cdsComissaoSequencia, DataSet, {"Empresa", "Revenda", "CodComissao"},
                {"EMPRESA", "REVENDA", "COD_COMISSAO"});
}

void TdmFaturamento2::cdsComissaoSequenciaAfterInsert(TDataSet* DataSet) {
    CopiaCampos(DataSet, cdsComissaoVariavel, {"EMPRESA", "REVENDA", "COD_COMISSAO"});
}

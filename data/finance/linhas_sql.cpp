/*
 * Builds SQL text from values that are already literals; nothing here quotes or formats them.
 * TLinha collects column names and their literals side by side and joins them into an insert
 * statement. TChaveTitulo reads a title's six key columns from a dataset row as literals and turns
 * them into where conditions. LinhaPagamento fills a TLinha with the key and the payment columns.
 */
#include "data/finance/linhas_sql.h"

#include "data/finance/literais_sql.h"

namespace fin {

// Both lists are joined in the same order, so the n-th column pairs with the n-th value.
// fimColunas and fimValores are appended directly after the joins with no separator, so extra
// columns need their own leading comma, e.g. ", OBS" with ", 'x'".
QString TLinha::Insercao(const QString& tabela, const QString& fimColunas, const QString& fimValores) const {
    return QStringLiteral("insert into ") + tabela + QStringLiteral(" (") + Colunas.join(QStringLiteral(", ")) +
           fimColunas + QStringLiteral(") values (") + Valores.join(QStringLiteral(", ")) + fimValores +
           QStringLiteral(")");
}

// Each column name is the prefix followed by the bare name. The numeric parts pass through
// SqlInteiroOuNulo, so a null or non-integer field becomes the text null; the duplicate and kind
// are quoted.
TChaveTitulo TChaveTitulo::De(dal::TDataSet* ds, const QString& prefixo) {
    auto v = [&](const char* c) { return ds->FieldByName(prefixo + QLatin1String(c)); };
    return {SqlInteiroOuNulo(v("EMPRESA")->Value()), SqlInteiroOuNulo(v("REVENDA")->Value()),
            SqlInteiroOuNulo(v("TITULO")->Value()),  SqlTexto(v("DUPLICATA")->AsString()),
            SqlInteiroOuNulo(v("CLIENTE")->Value()), SqlTexto(v("TIPO")->AsString())};
}

// Starts with a space and the where keyword so it can be appended straight after a table name or a
// set clause.
QString TChaveTitulo::Condicao() const {
    return QStringLiteral(" where EMPRESA = ") + Empresa + QStringLiteral(" and REVENDA = ") + Revenda +
           QStringLiteral(" and TITULO = ") + Titulo + QStringLiteral(" and DUPLICATA = ") + Duplicata +
           QStringLiteral(" and CLIENTE = ") + Cliente;
}

QString TChaveTitulo::CondicaoComTipo() const {
    return Condicao() + QStringLiteral(" and TIPO = ") + Tipo;
}

TLinha LinhaPagamento(const TChaveTitulo& titulo, int nroPagamento, const QString& departamento, const QString& data,
                      double valor, int revendaPagamento) {
    TLinha linha;
    // The department and the dates are appended as given, so the caller passes them already as
    // literals.
    linha("EMPRESA", titulo.Empresa)("REVENDA", titulo.Revenda)("TIPO", titulo.Tipo)("TITULO", titulo.Titulo)(
        "DUPLICATA", titulo.Duplicata)("CLIENTE", titulo.Cliente)("NRO_PAGAMENTO", SqlInteiro(nroPagamento))(
        "TIPO_COBRANCA", SqlTexto(QStringLiteral("P")))("DEPARTAMENTO", departamento)("DTA_PAGAMENTO", data)(
        "DTA_CONTABIL", data)("VAL_PAGAMENTO", SqlValor(valor));
    // Each of the seven extra amounts goes through SqlValor(0), so it is spelled like
    // VAL_PAGAMENTO.
    for (const char* coluna : {"VAL_ACRESCIMO", "VAL_DESCONTO", "VAL_MULTA", "VAL_HOLD_BACK", "VAL_CONTRIBUICAO",
                               "VAL_FLOOR_PLAN", "VAL_BONUS"})
        linha(coluna, SqlValor(0));
    linha("REVENDA_PAGAMENTO", SqlInteiro(revendaPagamento));
    return linha;
}

} // namespace fin

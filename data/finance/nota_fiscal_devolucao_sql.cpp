/*
 * Builds the SQL pieces that the return loaders join into their queries, and reads a title row's
 * key and data into the working item. The fragments assume the aliases FMC, FT, FOC and FCP set up
 * by DaVenda. DoTitulo and ValorDevolver correlate subqueries with FT, so they only work inside a
 * query that has FT in scope.
 */
#include "data/finance/nota_fiscal_devolucao_sql.h"

#include "data/finance/literais_sql.h"

namespace fin::devolucao {

namespace {

// The rows of a table that belong to the title FT.
QString DoTitulo(const char* tabela, const char* alias) {
    const QString a = QLatin1String(alias);
    // Each of the six key columns of the alias is matched to FT's, so
    // DoTitulo("FIN_TITULO_PAGAMENTO", "P") yields " from FIN_TITULO_PAGAMENTO P where P.EMPRESA =
    // FT.EMPRESA and ... and P.TIPO = FT.TIPO".
    return QStringLiteral(" from ") + QLatin1String(tabela) + QLatin1Char(' ') + a + QStringLiteral(" where ") + a +
           QStringLiteral(".EMPRESA = FT.EMPRESA and ") + a + QStringLiteral(".REVENDA = FT.REVENDA and ") + a +
           QStringLiteral(".TITULO = FT.TITULO and ") + a + QStringLiteral(".DUPLICATA = FT.DUPLICATA and ") + a +
           QStringLiteral(".CLIENTE = FT.CLIENTE and ") + a + QStringLiteral(".TIPO = FT.TIPO");
}

} // namespace

QString CabecalhoVenda(int Empresa, int Revenda, int FatOperacaoOriginal) {
    // The text starts with no "and", so it can follow a "where" directly; only a header with
    // STATUS 'F' qualifies.
    return QStringLiteral("FMC.EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and FMC.REVENDA = ") +
           SqlInteiro(Revenda) + QStringLiteral(" and FMC.FATOPERACAO = ") + SqlInteiro(FatOperacaoOriginal) +
           QStringLiteral(" and FMC.STATUS = 'F'");
}

QString DaVenda(int Empresa, int Revenda, int FatOperacaoOriginal, bool TitulosDaVenda) {
    // FOC is tied to the sale by FATOPERACAO. FT is tied to the sale by OPERACAO only when
    // TitulosDaVenda is set; without it, the caller must add its own FT conditions, or every title
    // pairs with the sale.
    QString texto = QStringLiteral(" from FAT_MOVIMENTO_CAPA FMC, FIN_TITULO FT, FAT_OPERACAO_CONDICAO FOC,"
                                   " FAT_CONDICAO_PAGAMENTO FCP where ") +
                    CabecalhoVenda(Empresa, Revenda, FatOperacaoOriginal) +
                    QStringLiteral(" and FOC.EMPRESA = FMC.EMPRESA and FOC.REVENDA = FMC.REVENDA"
                                   " and FOC.OPERACAO = FMC.FATOPERACAO"
                                   " and ((FOC.TIPO_OPERACAO <> 'S') or (FOC.TIPO_OPERACAO is null))"
                                   " and FCP.EMPRESA = FOC.EMPRESA and FCP.CONDICAO = FOC.CONDICAO");
    if (TitulosDaVenda)
        texto += QStringLiteral(" and FT.EMPRESA = FMC.EMPRESA and FT.REVENDA = FMC.REVENDA"
                                " and FT.OPERACAO = FMC.OPERACAO and coalesce(FT.STATUS, ' ') <> 'CA'");
    return texto;
}

QString ColunasTitulo() {
    return QStringLiteral("FT.EMPRESA, FT.REVENDA, FT.TITULO, FT.DUPLICATA, FT.CLIENTE, FT.TIPO, FT.STATUS, FT.CAIXA,"
                          " FT.BANCO, FT.ORIGEM, FT.TIPO_COBRANCA, FT.OPERACAO, FT.DEPARTAMENTO");
}

QString ValorDevolver(bool ComDevolucoes) {
    // The coalesce lets a title with no payments keep its whole value. A title of 100 with
    // payments of 30 and devolutions of 20 gives 50, or 70 when ComDevolucoes is false. The
    // trailing alias means the fragment belongs in a select list.
    QString texto = QStringLiteral("FT.VAL_TITULO - coalesce((select sum(P.VAL_PAGAMENTO)") +
                    DoTitulo("FIN_TITULO_PAGAMENTO", "P") + QStringLiteral("), 0)");
    if (ComDevolucoes)
        texto += QStringLiteral(" - coalesce((select sum(D.VAL_DEVOLUCAO)") + DoTitulo("FIN_DEVOLUCAO", "D") +
                 QStringLiteral("), 0)");
    return texto + QStringLiteral(" VALOR_DEVOLVER");
}

void LeChave(dal::TDataSet* ds, TTituloOrigem& t) {
    auto campo = [ds](const char* nome) { return ds->FieldByName(QLatin1String(nome)); };
    t.FEmpresa = campo("EMPRESA")->AsInteger();
    t.FRevenda = campo("REVENDA")->AsInteger();
    t.FTitulo = campo("TITULO")->AsInteger();
    t.FDuplicata = campo("DUPLICATA")->AsString();
    t.FCliente = campo("CLIENTE")->AsInteger();
    t.FTipo = campo("TIPO")->AsString();
}

void LeDados(dal::TDataSet* ds, TTituloOrigem& t) {
    auto campo = [ds](const char* nome) { return ds->FieldByName(QLatin1String(nome)); };
    t.FStatus = campo("STATUS")->AsString();
    t.FCaixa = campo("CAIXA")->AsString();
    t.FBanco = campo("BANCO")->AsString();
    t.FOrigem = campo("ORIGEM")->AsString();
    t.FTipoCobranca = campo("TIPO_COBRANCA")->AsString();
}

TConsulta::~TConsulta() {
    try {
        // A destructor that lets an exception escape ends the program, above all while another
        // exception is unwinding, so any failure to close is swallowed.
        sds_->Close();
    } catch (...) {
        // Closing never adds an error to the one that may be leaving.
    }
}

} // namespace fin::devolucao

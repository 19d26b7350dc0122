// Prices, margins and sellers on the server side: the profit margin of the retained ICMS, the price of a part
// by valuation, the public-price history, the economic-batch discount and the sellers of an invoice. Values
// reach the database bound.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// The condition of an invoice's sellers (bound as :EMPRESA ... :CONTADOR).
const QString kNotaVendedor =
    QStringLiteral(" from FAT_NOTAS_VENDEDOR where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                   " and NUMERO_NOTA_FISCAL = :NUMERO and SERIE_NOTA_FISCAL = :SERIE and TIPO_TRANSACAO = :TIPO"
                   " and CONTADOR = :CONTADOR");

// A margin read from a cross-reference replaces the current one only when it is positive.
void SubstituiMargem(const TSQLDataSet* ds, double& margem) {
    // Only the first column is read. A null, zero or negative margin leaves the caller's value in
    // place, so a cross-reference row without a margin falls back to the margin found before it.
    const TField* f = ds->Fields()[0];
    if (!f->IsNull() && f->AsFloat() > 0) margem = f->AsFloat();
}

} // namespace

// Closes first so the data set can take new command text. Each value is bound only if the SQL has
// a parameter of that name; other values are skipped without error, so callers can pass one shared
// set of values to several statements. ExecSQL runs a statement that returns no rows.
void TdmFuncoesGeraisServer::Executa(TSQLDataSet* ds, const QString& sql, TNamedValues valores) {
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto& v : valores)
        if (TParam* p = ds->Params().FindParam(QLatin1String(v.first))) p->SetValue(v.second);
    ds->ExecSQL();
}

// --- profit margin -------------------------------------------------------------------------------------------

double TdmFuncoesGeraisServer::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                                    const QString& pTipoTransacao, const QString& pUF,
                                                    const QString& PNCM) {
    // The NCM is compared with numeric ranges: it must be a number before anything runs.
    const QString ncmTexto = PNCM.trimmed();
    // An empty NCM becomes 0, but the NCM look-ups further down are then skipped entirely, so the
    // 0 is never bound.
    const qint64 ncm = ncmTexto.isEmpty() ? 0 : rtl::StrToInt64(ncmTexto);

    // Reads the customer's delivery state and category; a null category reads as 0.
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("select UF_ENTREGA, COALESCE(CATEGORIA, 0) CATEGORIA from FAT_CLIENTE"
                                          " where CLIENTE = :CLIENTE"),
                           {{"CLIENTE", pCliente}});
    double margem = 0;
    int categoria = 0;
    QString uf;
    // Without a customer row the state stays empty and the category 0. The CFOP look-up is then
    // skipped, but the NCM look-ups still run with those values.
    const bool temCliente = !ds->Eof();
    if (temCliente) {
        uf = ds->FieldByName(QStringLiteral("UF_ENTREGA"))->AsString();
        // A blank delivery state falls back to the state the caller passed.
        if (uf.isEmpty()) uf = pUF;
        categoria = ds->FieldByName(QStringLiteral("CATEGORIA"))->AsInteger();
    }
    ds->Close();

    if (temCliente) {
        // With the new reference enabled, rows are matched on CODIGO_TRIBUTACAO_ORI and the first
        // row's margin is taken. Otherwise rows are matched on CODIGO_TRIBUTACAO and the greatest
        // margin is taken.
        const QString sql =
            dmGeralServer->UtilizaNovaRefCTCFOP()
                ? QStringLiteral(
                      "select PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL where EMPRESA = :EMPRESA"
                      " and REVENDA = :REVENDA and CATEGORIA = :CATEGORIA and CODIGO_TRIBUTACAO_ORI = :CODIGO"
                      " and TIPO_TRANSACAO = :TIPO and UF = :UF")
                : QStringLiteral("select max(PCT_MARGEM_LUCRO_CFOP) PCT_MARGEM_LUCRO_CFOP from FAT_REF_CODIGO_FISCAL"
                                 " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CATEGORIA = :CATEGORIA"
                                 " and CODIGO_TRIBUTACAO = :CODIGO and TIPO_TRANSACAO = :TIPO and UF = :UF");
        ds = Abre(sdsAux, sql,
                  {{"EMPRESA", pEmpresa},
                   {"REVENDA", pRevenda},
                   {"CATEGORIA", categoria},
                   {"CODIGO", PCodTributacao},
                   {"TIPO", pTipoTransacao},
                   {"UF", uf}});
        // Both queries put the margin in the first column, so the same read serves either one.
        if (!ds->Eof()) margem = ds->Fields()[0]->AsFloat();
        ds->Close();
    }

    // An NCM margin overrides the CFOP margin only when it is positive. Example: CFOP margin 30
    // and range margin 40 gives 40; a range margin of 0 or null keeps 30.
    if (!ncmTexto.isEmpty()) {
        ds = Abre(sdsAux,
                  QStringLiteral("SELECT PCT_MARGEM_LUCRO_NCM FROM FAT_REF_NCM_COD_TRIB where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA and :NCM between NCM_INICIAL AND NCM_FINAL"
                                 " and TIPO_TRANSACAO = :TIPO and UF = :UF and CATEGORIA = :CATEGORIA"
                                 " and COD_TRIBUTACAO_ORI = :CODIGO"),
                  {{"EMPRESA", pEmpresa},
                   {"REVENDA", pRevenda},
                   {"NCM", ncm},
                   {"TIPO", pTipoTransacao},
                   {"UF", uf},
                   {"CATEGORIA", categoria},
                   {"CODIGO", PCodTributacao}});
        // A matching range row ends the search even when its margin is not positive. The NCM/NBS
        // table is consulted only when no range covers the NCM.
        if (!ds->Eof()) {
            SubstituiMargem(ds, margem);
            ds->Close();
        } else {
            // This fallback matches the NCM code as the text passed in, in table 0, by state only.
            ds = Abre(sdsAux,
                      QStringLiteral("select PCT_MARGEM_LUCRO_NCM from FAT_IMPOSTO_NCM_NBS where UF = :UF"
                                     " and TABELA_NCM_NBS = 0 and CODIGO_NCM_NBS = :NCM"),
                      {{"UF", uf}, {"NCM", PNCM}});
            if (!ds->Eof()) SubstituiMargem(ds, margem);
            ds->Close();
        }
    }
    // Returns 0 when no look-up produced a value.
    return margem;
}

// --- prices ----------------------------------------------------------------------------------------------------

QString TdmFuncoesGeraisServer::ColunaPreco(const QString& pValorizacao, bool pUsaPrecoMarkUp, const QString& prefixo) {
    // Returns an SQL column expression, not a price. The prefix is glued on as is, so it must
    // carry its own separator. G selects the warranty price and M or R the cost price. Any other
    // valuation, empty included, selects the public price, or the markup price when markup is on
    // and that price is positive.
    if (pValorizacao == QLatin1String("G")) return prefixo + QStringLiteral("PRECO_GARANTIA");
    if (pValorizacao == QLatin1String("M") || pValorizacao == QLatin1String("R"))
        return prefixo + QStringLiteral("PRECO_CUSTO");
    if (pUsaPrecoMarkUp)
        return QStringLiteral("CASE WHEN %1PRECO_MARKUP > 0 THEN %1PRECO_MARKUP ELSE %1PRECO_PUBLICO_ATUAL END")
            .arg(prefixo);
    return prefixo + QStringLiteral("PRECO_PUBLICO_ATUAL");
}

// The column expression is spliced into the SQL text; only the company and item are bound. The
// company comes from the session. An unknown item returns 0.
double TdmFuncoesGeraisServer::RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem) {
    const QString coluna = ColunaPreco(pValorizacao, pUsaPrecoMarkUp, QString());
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("select %1 PRECO from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA"
                                          " and ITEM_ESTOQUE = :ITEM")
                               .arg(coluna),
                           {{"EMPRESA", Aplicacao->Empresa()}, {"ITEM", CodItem}});
    const double preco = ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
    ds->Close();
    return preco;
}

bool TdmFuncoesGeraisServer::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco,
                                                 TDBXCallback* cbPfMensagem, bool bPfAgenda) {
    TSQLDataSet* ds = sdsAux;
    try {
        // Uses the session's processing date, not the clock. There is one history row per company,
        // item and date, so a second call on the same date overwrites the price through the update
        // branch.
        const QVariant data = rtl::ToQDateTime(Aplicacao->DataProcessamento());
        Abre(ds,
             QStringLiteral("select ITEM_ESTOQUE from PEC_PRECO_HISTORICO where EMPRESA = :EMPRESA"
                            " and ITEM_ESTOQUE = :ITEM and DTA_PRECO = :DATA"),
             {{"EMPRESA", pEmpresa}, {"ITEM", pItemEstoque}, {"DATA", data}});
        const bool existe = !ds->Eof();
        ds->Close();
        Executa(ds,
                existe
                    ? QStringLiteral("update PEC_PRECO_HISTORICO set PRECO_PUBLICO = :PRECO where EMPRESA = :EMPRESA"
                                     " and ITEM_ESTOQUE = :ITEM and DTA_PRECO = :DATA")
                    : QStringLiteral("insert into PEC_PRECO_HISTORICO (EMPRESA, ITEM_ESTOQUE, DTA_PRECO, PRECO_PUBLICO)"
                                     " values (:EMPRESA, :ITEM, :DATA, :PRECO)"),
                {{"EMPRESA", pEmpresa}, {"ITEM", pItemEstoque}, {"DATA", data}, {"PRECO", pPreco}});
        return true;
    } catch (const std::exception& e) {
        // On any std::exception the data set is closed and false is returned. The message, with
        // the exception text on a new line, is sent only when bPfAgenda is false.
        ds->Close();
        if (!bPfAgenda)
            EnviaMensagem(
                cbPfMensagem, QStringLiteral("mtError"),
                QStringLiteral("Não foi possível gravar o histórico de preços do item %1.").arg(pItemEstoque) +
                    QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Follows the item's LOTE_ECONOMICO to its batch row. num_lote selects one of five discount
// columns: 3 reads Fields()[2], which is DESCONTO_3. A value outside 1..5, or no row, gives 0.
double TdmFuncoesGeraisServer::DescontoLoteEconomico(int cod_item, int num_lote) {
    TSQLDataSet* ds = Abre(sdsAux,
                           QStringLiteral("SELECT PLE.DESCONTO_1, PLE.DESCONTO_2, PLE.DESCONTO_3, PLE.DESCONTO_4,"
                                          " PLE.DESCONTO_5 FROM PEC_ITEM_ESTOQUE PIE INNER JOIN PEC_LOTE_ECONOMICO PLE"
                                          " ON (PIE.EMPRESA = PLE.EMPRESA) AND (PIE.LOTE_ECONOMICO = PLE.COD_LOTE)"
                                          " WHERE PIE.EMPRESA = :EMPRESA AND PIE.ITEM_ESTOQUE = :ITEM"),
                           {{"EMPRESA", Aplicacao->Empresa()}, {"ITEM", cod_item}});
    const double desconto = !ds->Eof() && num_lote >= 1 && num_lote <= 5 ? ds->Fields()[num_lote - 1]->AsFloat() : 0;
    ds->Close();
    return desconto;
}

// --- sellers of an invoice ---------------------------------------------------------------------------------

bool TdmFuncoesGeraisServer::ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString& Serie,
                                                const QString& TipoTransacao, int Contador, const QString& TipoVendedor,
                                                int Vendedor) {
    // Type A counts only A rows. Type N also counts rows with no type, so untyped sellers count as
    // normal. Any other type adds no filter. A seller of -1 counts every seller.
    QString sql = QStringLiteral("select count(EMPRESA) CONTA") + kNotaVendedor;
    const QString tipo = TipoVendedor.toUpper();
    if (tipo == QLatin1String("A"))
        sql += QStringLiteral(" and TIPO_VENDEDOR = 'A'");
    else if (tipo == QLatin1String("N"))
        sql += QStringLiteral(" and ((TIPO_VENDEDOR = 'N') or (TIPO_VENDEDOR is NULL))");
    if (Vendedor != -1) sql += QStringLiteral(" AND VENDEDOR = :VENDEDOR");
    TSQLDataSet* ds = sdsAux;
    ds->Close();
    ds->SetCommandText(sql);
    // ParamByName, unlike the lookup in Executa, expects every one of these names to be a
    // parameter of the SQL.
    const std::pair<const char*, QVariant> valores[] = {{"EMPRESA", Empresa},    {"REVENDA", Revenda},
                                                        {"NUMERO", NotaFiscal},  {"SERIE", Serie},
                                                        {"TIPO", TipoTransacao}, {"CONTADOR", Contador}};
    for (const auto& [nome, valor] : valores)
        ds->ParamByName(QLatin1String(nome))->SetValue(valor);
    if (Vendedor != -1) ds->ParamByName(QStringLiteral("VENDEDOR"))->SetValue(Vendedor);
    ds->Open();
    // A count query always returns one row, so the field is read without an Eof check.
    const bool existe = ds->FieldByName(QStringLiteral("CONTA"))->AsInteger() != 0;
    ds->Close();
    return existe;
}

// The operation name is case-insensitive; any name other than INSERT, UPDATE or DELETE returns
// false with no change. Unlike the other helpers, every value is bound by name.
bool TdmFuncoesGeraisServer::ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda,
                                                    double NotaFiscal, const QString& Serie,
                                                    const QString& TipoTransacao, int Contador, int Vendedor,
                                                    const QString& TipoVendedor, TDBXCallback* cbPfMensagem,
                                                    int NovoVendedor) {
    const QString jaAssociado =
        QStringLiteral("[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.");
    auto existe = [&](const char* tipo, int vendedor) {
        return ExisteVendedorTipo(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador, QLatin1String(tipo),
                                  vendedor);
    };
    // Passes the same eight values to every statement; those without :OUTRO, or without :VENDEDOR,
    // have the extra value skipped by Executa.
    auto executa = [&](const QString& sql, int vendedor, const QVariant& outro) {
        Executa(sdsAux, sql,
                {{"EMPRESA", Empresa},
                 {"REVENDA", Revenda},
                 {"NUMERO", NotaFiscal},
                 {"SERIE", Serie},
                 {"TIPO", TipoTransacao},
                 {"CONTADOR", Contador},
                 {"VENDEDOR", vendedor},
                 {"OUTRO", outro}});
    };
    try {
        // All four counts are taken before any change. With NovoVendedor at -1, novoNaNota counts
        // every seller, but it is read only after the UPDATE branch has rejected -1.
        const bool temNormal = existe("N", -1);
        const bool temAgregado = existe("A", -1);
        const bool vendedorNaNota = existe("A", Vendedor) || existe("N", Vendedor);
        const bool novoNaNota = existe("A", NovoVendedor) || existe("N", NovoVendedor);

        QString tipo = TipoVendedor.toUpper();
        // A blank type counts as normal. This matters only for DELETE, since INSERT picks its own
        // type.
        if (tipo.isEmpty()) tipo = QStringLiteral("N");
        const QString operacao = TipoOperacao.toUpper();

        if (operacao == QLatin1String("INSERT")) {
            // INSERT ignores the caller's type: the first seller becomes normal and later ones
            // aggregated. Example: with normal seller 10 on the invoice, inserting 20 stores it as
            // A.
            tipo = temNormal ? QStringLiteral("A") : QStringLiteral("N");
            if (vendedorNaNota) {
                EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"), jaAssociado);
                return false;
            }
            executa(QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,"
                                   " SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES"
                                   " (:EMPRESA, :REVENDA, :NUMERO, :SERIE, :TIPO, :CONTADOR, :VENDEDOR, :OUTRO)"),
                    Vendedor, tipo);
            return true;
        }
        if (operacao == QLatin1String("UPDATE")) {
            // The new seller must be given and must not already be on the invoice under either
            // type. The row keeps its type; only VENDEDOR changes.
            if (NovoVendedor == -1) return false;
            if (novoNaNota) {
                EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"), jaAssociado);
                return false;
            }
            // Reuses the shared condition from " where" onward, dropping its " from
            // FAT_NOTAS_VENDEDOR", because UPDATE names its table before SET. VENDEDOR binds the
            // old seller and OUTRO the new one.
            executa(QStringLiteral("UPDATE FAT_NOTAS_VENDEDOR SET VENDEDOR = :OUTRO") +
                        kNotaVendedor.mid(kNotaVendedor.indexOf(QLatin1String(" where"))) +
                        QStringLiteral(" and VENDEDOR = :VENDEDOR"),
                    Vendedor, NovoVendedor);
            return true;
        }
        if (operacao == QLatin1String("DELETE")) {
            // Removes only the seller's A row. When the invoice has no aggregated sellers, an A
            // request falls through to the plain delete below.
            if (tipo == QLatin1String("A") && temAgregado) {
                executa(QStringLiteral("DELETE") + kNotaVendedor +
                            QStringLiteral(" and VENDEDOR = :VENDEDOR and TIPO_VENDEDOR = :OUTRO"),
                        Vendedor, QStringLiteral("A"));
                return true;
            }
            // A normal seller cannot be removed while aggregated sellers remain.
            if (tipo == QLatin1String("N") && temAgregado) {
                EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                              QStringLiteral("[Erro 2354] O vendedor normal não pode ser excluído se existirem "
                                             "vendedores agregados"));
                return false;
            }
            // Deletes the seller's rows of any type; the null OUTRO is skipped because this SQL
            // has no such parameter.
            executa(QStringLiteral("DELETE") + kNotaVendedor + QStringLiteral(" and VENDEDOR = :VENDEDOR"), Vendedor,
                    QVariant());
            // Recounts after the delete. An invoice left with no sellers only triggers the
            // warning; the call still returns true.
            if (!existe("N", -1) && !existe("A", -1))
                EnviaMensagem(
                    cbPfMensagem, QStringLiteral("mtError"),
                    QStringLiteral("[Erro 2355] Observe que a nota fiscal não possui mais nenhum vendedor. ") +
                        QStringLiteral("\r\n") +
                        QStringLiteral("Notas fiscais sem vendedor podem afetar a emissão de vários "
                                       "relatórios!"));
            return true;
        }
        return false;
    } catch (const std::exception&) {
        // Failures close the data set and return false without sending any message.
        sdsAux->Close();
        return false;
    }
}

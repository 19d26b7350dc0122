// Picked parts turned into complete document lines on the server side: description, location, available
// quantity, price, discount, IPI and, where the tax situation asks for it, the retained ICMS. The document
// packet is worked on in a copy and handed back only when every picked row went in. Tax codes, fiscal
// operations and margins are read once per call.
#include <QScopedValueRollback>
#include <QSet>
#include <cmath>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Two decimals, halves away from zero.
double R(double x) {
    // Worked example: -1.236 gives -123.6 - 0.5 = -124.1, truncated to -124, so -1.24; 2.344 gives
    // 234.4 + 0.5 = 234.9, truncated to 234, so 2.34.
    return 0.01 * std::trunc(x / 0.01 + (x < 0 ? -0.5 : 0.5));
}

// The columns every document packet must have (the purchase-order columns and CODIGO_TRIBUTACAO_S are
// written only when present).
const char* const kColunasLinha[] = {"ORDEM",
                                     "ITEM_ESTOQUE",
                                     "ITEM_ESTOQUE_PUB",
                                     "ITEM_ESTOQUE_PUB_PAF",
                                     "DES_ITEM_ESTOQUE",
                                     "LOTE_ECONOMICO",
                                     "FORNECEDOR",
                                     "LOCACAO",
                                     "QUANTIDADE",
                                     "VALOR",
                                     "VAL_UNITARIO_4CASAS",
                                     "PCT_MARGEM_LUCRO",
                                     "PCT_PIS_IMPORTA",
                                     "POSICAO_FISCAL",
                                     "PCT_BASE_ICMS_RETIDO",
                                     "QTDE_DISPONIVEL",
                                     "VALOR_DESCONTO",
                                     "VALOR_TOTAL",
                                     "PCT_DESCONTO",
                                     "BASE_IPI",
                                     "ALIQUOTA_IPI",
                                     "VALOR_IPI",
                                     "BASE_ICMS",
                                     "BASE_ICMS_NORMAL",
                                     "BASE_ICMS_RETIDO",
                                     "BASE_ICMS_RETIDO_UNITARIO",
                                     "VALOR_ICMS_RETIDO",
                                     "ALIQUOTA_ICMS",
                                     "ICMS_RETIDO",
                                     "ICMS_INTERESTADUAL",
                                     "CATEGORIA_PECAS_ST",
                                     "BASE_ICMS_OPERACAO_PROPRIA",
                                     "VAL_ICMS_OPER_PROPRIA",
                                     "CALCULAR_ICMS_ST_BRUTO"};

// The substitution columns that a line without retained ICMS has at 0.
const char* const kColunasSemRetido[] = {
    "BASE_ICMS_RETIDO_UNITARIO", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ALIQUOTA_ICMS", "ICMS_RETIDO",
    "ICMS_INTERESTADUAL"};

// One GER_CODIGO_TRIBUTACAO row, kept per translated code in TSelecao::codigos. Substituicao
// decides whether the item's margin survives, and BaseIcmsNormal replaces BaseIcm only for a
// Simples company when it is nonzero.
struct TCodigoTributacao {
    QString Substituicao;
    double BaseIcm = 0, BaseIcmsNormal = 0, PctBaseIcmsRetido = 0;
};

// What a line takes of its item, the dealer's row, the category and the tax code.
struct TItemSelecao {
    // Locacao holds the dealer row's five location parts joined by single spaces; left-joined
    // values that are absent come back as empty text.
    QString Publico, IpiVenda, Descricao, Categoria, Lote, Fornecedor, Ncm, Locacao;
    // BaseRetido and ValorSemRetido are stock totals. InsereItemSelecao divides them by
    // QtdContabil to get unit values, and PrecoValorizacao is the price expression chosen by
    // ColunaPreco.
    double AliquotaIpi = 0, PrecoPublico = 0, BaseRetido = 0, QtdContabil = 0, ValorSemRetido = 0, PctPisImporta = 0,
           Margem = 0, PrecoValorizacao = 0;
    // The item's own CODIGO_TRIBUTACAO_S, before RetornaCodTributacao translates it.
    int CodigoTributacao = 0;
};

// One FAT_CODFISCAL_OPERACAO row, kept per CFOP. Outside own-operation mode the line gets
// substitution only when at least one of the three Soma flags is "S".
struct TOperacaoFiscal {
    QString SomaNota, SomaNotaDE, SomaNotaPF, CalcularSTBruto;
    double AliquotaIcms = 0, IcmsRetido = 0;
};

} // namespace

// Built per call by Selecao, so every cache below lasts one InsereSelecao or InsereUmItem call and
// starts empty each time.
struct TdmFuncoesGeraisServer::TSelecao {
    QString Para_ICMS_Retido, TipoTransacao;
    bool pEnquadradoSimples = false;
    int CEmpresa = 0, CRevenda = 0;
    QString pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,
        pFisjur, pSuframa, pSomaIPIICMSCalcST;
    bool pUsaPrecoMarkUp = false, pCalculaIPIValorizacao = false;
    double ICMS_InterEstadual = 0, pPctCargaTribMedia = 0;

    // What the call has already read, by the values that decide it.
    QHash<int, TItemSelecao> itens;        // item
    // The key joins the untranslated code and the NCM text, e.g. code 12 with NCM "8708" gives
    // "12|8708", so the same code under two NCMs is translated twice.
    QHash<QString, int> traduzidos;        // code | NCM -> translated code
    QHash<int, TCodigoTributacao> codigos; // translated code
    QHash<QString, int> cfops;             // code | NCM -> CFOP
    QHash<int, TOperacaoFiscal> operacoes; // CFOP
    QHash<int, bool> enquadrados;          // translated code -> IPI classification
    QHash<QString, double> margens;        // code | NCM -> margin
    // Keyed by pointer, not by text: passing the same literal finds the entry again, and a
    // different literal with equal text only adds a second entry for the same field.
    QHash<const char*, TField*> campos;    // the document's fields, by the name's literal
};

// One line to append: Q is the quantity, V the unit price, D the unit discount and P the
// percentage discount.
struct TdmFuncoesGeraisServer::TLinhaSelecao {
    int Ordem = 0, Item = 0;
    double Q = 0, V = 0, D = 0, P = 0;
    QString OrdemCompra, CodItemPedido;
};

namespace {

// The call's tax and pricing parameters.
TdmFuncoesGeraisServer::TSelecao
Selecao(const QString& Para_ICMS_Retido, const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa,
        int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
        const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE, const QString& pUFCliente,
        const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp,
        bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia) {
    // Only copies the parameters; the caches stay empty until the first line fills them.
    TdmFuncoesGeraisServer::TSelecao s;
    s.Para_ICMS_Retido = Para_ICMS_Retido;
    s.TipoTransacao = TipoTransacao;
    s.pEnquadradoSimples = pEnquadradoSimples;
    s.CEmpresa = CEmpresa;
    s.CRevenda = CRevenda;
    s.pValorizacao = pValorizacao;
    s.SubTipoTransacao = SubTipoTransacao;
    s.pIpiVendaTransacao = pIpiVendaTransacao;
    s.Categoria_Pecas_ST = Categoria_Pecas_ST;
    s.CalculaICMRetVendaDE = CalculaICMRetVendaDE;
    s.pUFCliente = pUFCliente;
    s.pFisjur = pFisjur;
    s.pSuframa = pSuframa;
    s.pSomaIPIICMSCalcST = pSomaIPIICMSCalcST;
    s.pUsaPrecoMarkUp = pUsaPrecoMarkUp;
    s.pCalculaIPIValorizacao = pCalculaIPIValorizacao;
    s.ICMS_InterEstadual = ICMS_InterEstadual;
    s.pPctCargaTribMedia = pPctCargaTribMedia;
    return s;
}

// The document packet in a transient data set, checked for every column a line needs.
void AbreDocumento(TClientDataSet& cds, const TDataPacket& pacote) {
    // SetData loads the caller's packet into this local set, so appends do not reach the caller
    // until Data() is copied back.
    cds.SetData(pacote);
    // The returned field is dropped. The lookup runs only so that a packet lacking any
    // kColunasLinha column is rejected before a line is appended.
    for (const char* c : kColunasLinha)
        cds.FieldByName(QLatin1String(c));
}

} // namespace

// Collects the distinct item codes of the picked rows, reads them in batches, then appends one
// line per picked row in row order. pcdsSelecao is replaced only after every row went in, so a
// throw leaves the caller's packet as it was.
void TdmFuncoesGeraisServer::InsereSelecao(
    TDataPacket& pcdsSelecao, const TDataPacket& pcdsSelecionado, const QString& Para_ICMS_Retido,
    const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao,
    const QString& SubTipoTransacao, const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
    const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
    const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
    double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo, const QString& pCampoQuantidade,
    const QString& pCampoPreco, const QString& pCampoDesconto, const QString& pCampoPreco4Casas,
    const QString& pCampoPerDesconto) {
    TSelecao s =
        Selecao(Para_ICMS_Retido, TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda, pValorizacao, SubTipoTransacao,
                pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente, pFisjur, pSuframa,
                pSomaIPIICMSCalcST, pUsaPrecoMarkUp, pCalculaIPIValorizacao, ICMS_InterEstadual, pPctCargaTribMedia);
    TClientDataSet documento;
    AbreDocumento(documento, pcdsSelecao);
    TClientDataSet selecionado;
    // The picked rows are only read here, so no change log is kept for them.
    selecionado.SetLogChanges(false);
    selecionado.SetData(pcdsSelecionado);

    // Four-decimal prices need brand type "P" or bPvUtiliza4DecimaisPecas, and additionally the
    // last menu called must be 81000.
    const bool quatroCasas = (Aplicacao->TipoMarca() == QLatin1String("P") || bPvUtiliza4DecimaisPecas) &&
                             Aplicacao->UltimoMenuChamado() == 81000;
    const QString campoPreco = quatroCasas ? pCampoPreco4Casas : pCampoPreco;
    if (pCampoCodigo.isEmpty()) throw rtl::Exception(QStringLiteral("A coluna do código do item não foi informada."));
    // Every named column of the picked rows is looked up before anything is added.
    const bool comQuantidade = !pCampoQuantidade.isEmpty();
    const bool comPreco = comQuantidade && !campoPreco.isEmpty();
    const bool comDesconto = comPreco && !pCampoDesconto.isEmpty();
    TField* fCodigo = selecionado.FieldByName(pCampoCodigo);
    TField* fOrdem = pCampoOrdem.isEmpty() ? nullptr : selecionado.FieldByName(pCampoOrdem);
    TField* fQuantidade = comQuantidade ? selecionado.FieldByName(pCampoQuantidade) : nullptr;
    TField* fPreco = comPreco ? selecionado.FieldByName(campoPreco) : nullptr;
    TField* fDesconto = comDesconto ? selecionado.FieldByName(pCampoDesconto) : nullptr;
    // Looked up whenever the discount column is, so pCampoPerDesconto must then name an existing
    // column.
    TField* fPercentual = comDesconto ? selecionado.FieldByName(pCampoPerDesconto) : nullptr;
    // FindField returns null for an absent column, so these two purchase-order columns are
    // optional in the picked rows.
    TField* fOrdemCompra = selecionado.FindField(QStringLiteral("ORDEM_COMPRA_CLIENTE"));
    TField* fCodItemPedido = selecionado.FindField(QStringLiteral("COD_ITEM_PEDIDO_COMPRA"));

    // The lines are read in one transaction (one snapshot, and no commit after each read).
    int proximaOrdem = 1;
    // For the call the work data set opens through the transaction's kept statements: its tax-code, fiscal
    // operation, IPI and margin reads are bound texts repeated for every tax code of the picked rows.
    const QScopedValueRollback<bool> mantidos(sdsAux->KeepStatements, true);
    RunInTransaction(Conexao(), [&] {
        // Distinct codes in first-seen order; e.g. the rows 7, 3, 7 give [7, 3].
        QList<int> itens;
        QSet<int> vistos;
        for (selecionado.First(); !selecionado.Eof(); selecionado.Next())
            if (!vistos.contains(fCodigo->AsInteger())) {
                vistos.insert(fCodigo->AsInteger());
                itens << fCodigo->AsInteger();
            }
        // Fills s.itens for all rows at once. A code the query does not return is read again
        // singly by InsereItemSelecao, which then throws.
        LeItensSelecao(s, itens);
        for (selecionado.First(); !selecionado.Eof(); selecionado.Next()) {
            TLinhaSelecao l;
            l.OrdemCompra = fOrdemCompra ? fOrdemCompra->AsString() : QString();
            l.CodItemPedido = fCodItemPedido ? fCodItemPedido->AsString() : QString();
            // Without an order column l.Ordem stays 0.
            if (fOrdem) {
                l.Ordem = fOrdem->AsInteger();
                if (l.Ordem < 1) l.Ordem = proximaOrdem++;
            }
            l.Item = fCodigo->AsInteger();
            l.Q = fQuantidade ? fQuantidade->AsFloat() : 1;
            l.V = fPreco ? fPreco->AsFloat() : 0;
            if (fDesconto) {
                // The row's discount is shared by its units; a discount on no units cannot be.
                const double desconto = fDesconto->AsFloat();
                if (desconto != 0 && l.Q == 0)
                    throw rtl::Exception(
                        QStringLiteral("O item %1 tem desconto e quantidade zero.").arg(fCodigo->AsString()));
                // D is per unit: a row discount of 10 on quantity 4 becomes 2.5.
                l.D = desconto == 0 ? 0 : desconto / l.Q;
                // The percentage is taken as read, not divided by the quantity.
                l.P = fPercentual->AsFloat();
            }
            InsereItemSelecao(documento, s, l);
        }
    });
    // Reached only when the transaction body returned without throwing.
    pcdsSelecao = documento.Data();
}

// Appends a single line from the given values. The discount is used as given, as a unit value, and
// the order is not renumbered when it is below 1.
void TdmFuncoesGeraisServer::InsereUmItem(
    int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
    TDataPacket& pcdsSelecao, const QString& Para_ICMS_Retido, const QString& TipoTransacao, bool pEnquadradoSimples,
    int CEmpresa, int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao,
    const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
    const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
    bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
    const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra) {
    TSelecao s =
        Selecao(Para_ICMS_Retido, TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda, pValorizacao, SubTipoTransacao,
                pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente, pFisjur, pSuframa,
                pSomaIPIICMSCalcST, pUsaPrecoMarkUp, pCalculaIPIValorizacao, ICMS_InterEstadual, pPctCargaTribMedia);
    TClientDataSet documento;
    AbreDocumento(documento, pcdsSelecao);
    TLinhaSelecao l;
    l.Ordem = Ordem;
    l.Item = itemestoque;
    l.Q = quantidade;
    l.V = valor;
    l.D = desconto;
    l.P = pctdesconto;
    l.OrdemCompra = pOrdemCompraCliente;
    l.CodItemPedido = pCodItemPedidoCompra;
    // The work data set on kept statements, as for a selection.
    const QScopedValueRollback<bool> mantidos(sdsAux->KeepStatements, true);
    // s.itens starts empty here, so InsereItemSelecao reads the item itself through LeItensSelecao
    // with a one-code list.
    RunInTransaction(Conexao(), [&] { InsereItemSelecao(documento, s, l); });
    pcdsSelecao = documento.Data();
}

void TdmFuncoesGeraisServer::LeItensSelecao(TSelecao& s, const QList<int>& itens) {
    // The codes go in blocks of a fixed number of bound parameters (the last block repeats its last code), so
    // the statement has one text: prepared once in the transaction and only bound and run again per block.
    constexpr int kPorConsulta = 10;
    // The margin is the dealer's for a base from the public price, else the category's.
    const QString margem = s.Para_ICMS_Retido == QLatin1String("V") ? QStringLiteral("PIR") : QStringLiteral("PC");
    // The price expression picked by ColunaPreco for the valuation and mark-up choice; the select
    // names it PRECO_VALORIZACAO, and the discount step compares against it.
    const QString preco = ColunaPreco(s.pValorizacao, s.pUsaPrecoMarkUp, QStringLiteral("PIE."));
    QStringList marcadores;
    for (int i = 0; i < kPorConsulta; ++i)
        marcadores << QStringLiteral(":I%1").arg(i);
    // Left joins keep an item that lacks a dealer row, category or tax code; its missing columns
    // read as 0 or empty text. Only items of the company in PIE come back.
    const QString sql =
        QStringLiteral("select PIE.ITEM_ESTOQUE, PIE.ITEM_ESTOQUE_PUB, PIE.ALIQUOTA_IPI, PIE.IPI_VENDA,"
                       " PIE.PRECO_PUBLICO_ATUAL, PIE.CODIGO_TRIBUTACAO_S, PIE.DES_ITEM_ESTOQUE, PIE.CATEGORIA,"
                       " PIE.LOTE_ECONOMICO, PIE.FORNECEDOR, PIE.POSICAO_FISCAL, PIR.BASE_ICMS_RETIDO,"
                       " PIR.QTD_CONTABIL, PIR.VAL_ESTOQUE_SEM_ICMSRET, PIE.PCT_PIS_IMPORTA, %1.PCT_MARGEM_LUCRO,"
                       " GCT.SUBSTITUICAO, PIR.LOCACAO_ZONA, PIR.LOCACAO_RUA, PIR.LOCACAO_ESTANTE,"
                       " PIR.LOCACAO_PRATELEIRA, PIR.LOCACAO_NUMERO, %2 PRECO_VALORIZACAO"
                       " from PEC_ITEM_ESTOQUE PIE"
                       " left join PEC_ITEM_REVENDA PIR on PIR.EMPRESA = PIE.EMPRESA and PIR.REVENDA = :REVENDA"
                       " and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE"
                       " left join PEC_CATEGORIA PC on PC.EMPRESA = PIE.EMPRESA and PC.CATEGORIA = PIE.CATEGORIA"
                       " left join GER_CODIGO_TRIBUTACAO GCT on GCT.EMPRESA = PIE.EMPRESA"
                       " and GCT.CODIGO_TRIBUTACAO = PIE.CODIGO_TRIBUTACAO_S"
                       " where PIE.EMPRESA = :EMPRESA and PIE.ITEM_ESTOQUE in (%3)")
            .arg(margem, preco, marcadores.join(QLatin1Char(',')));
    TParams parametros;
    // Company and dealer come from Aplicacao here, not from the CEmpresa and CRevenda parameters.
    parametros.CreateParam(ftInteger, QStringLiteral("REVENDA"))->SetValue(Aplicacao->Revenda());
    parametros.CreateParam(ftInteger, QStringLiteral("EMPRESA"))->SetValue(Aplicacao->Empresa());
    for (int i = 0; i < kPorConsulta; ++i)
        parametros.CreateParam(ftInteger, QStringLiteral("I%1").arg(i));
    // Shared by every block: the text is the same each time, so a column's index found in the
    // first result is reused for later ones.
    QHash<const char*, int> colunas; // by the name's literal: each column looked up once (one text, one shape)
    for (int inicio = 0; inicio < itens.size(); inicio += kPorConsulta) {
        const QList<int> bloco = itens.mid(inicio, kPorConsulta);
        for (int i = 0; i < kPorConsulta; ++i)
            parametros.ParamByName(QStringLiteral("I%1").arg(i))->SetValue(bloco.value(i, bloco.last()));
        const TQueryResult r = Conexao()->QueryKept(sql, parametros);
        for (const TStoredRow& linha : r.Rows.Rows) {
            auto valor = [&](const char* c) {
                auto i = colunas.constFind(c);
                if (i == colunas.constEnd()) i = colunas.insert(c, r.Fields.IndexOf(QLatin1String(c)));
                return linha.Values.value(*i);
            };
            auto numero = [&](const char* c) { return valor(c).toDouble(); };
            auto texto = [&](const char* c) { return valor(c).toString(); };
            TItemSelecao i;
            i.Publico = texto("ITEM_ESTOQUE_PUB");
            i.IpiVenda = texto("IPI_VENDA");
            i.Descricao = texto("DES_ITEM_ESTOQUE");
            i.Categoria = texto("CATEGORIA");
            i.Lote = texto("LOTE_ECONOMICO");
            i.Fornecedor = texto("FORNECEDOR");
            i.Ncm = texto("POSICAO_FISCAL");
            // Empty parts keep their separators: zone "A", shelf "3" and the rest empty give "A  3
            // ".
            i.Locacao = QStringList{texto("LOCACAO_ZONA"), texto("LOCACAO_RUA"), texto("LOCACAO_ESTANTE"),
                                    texto("LOCACAO_PRATELEIRA"), texto("LOCACAO_NUMERO")}
                            .join(QLatin1Char(' '));
            i.AliquotaIpi = numero("ALIQUOTA_IPI");
            i.PrecoPublico = numero("PRECO_PUBLICO_ATUAL");
            i.BaseRetido = numero("BASE_ICMS_RETIDO");
            i.QtdContabil = numero("QTD_CONTABIL");
            i.ValorSemRetido = numero("VAL_ESTOQUE_SEM_ICMSRET");
            i.PctPisImporta = numero("PCT_PIS_IMPORTA");
            i.Margem = numero("PCT_MARGEM_LUCRO");
            i.PrecoValorizacao = numero("PRECO_VALORIZACAO");
            i.CodigoTributacao = valor("CODIGO_TRIBUTACAO_S").toInt();
            // Keyed by ITEM_ESTOQUE; a later row with the same code replaces the earlier one.
            s.itens.insert(valor("ITEM_ESTOQUE").toInt(), i);
        }
    }
}

// Appends one record, fills item, price, discount and IPI, then passes a chain of gates. Each gate
// that fails posts the line with substitution columns at zero and returns; only lines that pass
// every gate get the retained ICMS.
void TdmFuncoesGeraisServer::InsereItemSelecao(TClientDataSet& cds, TSelecao& s, const TLinhaSelecao& l) {
    // Tax lookups use the session's company and dealer, while the available quantity uses
    // s.CEmpresa and s.CRevenda.
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    const int cliente = Aplicacao->Codigo_do_Cliente();
    const QString ufRevenda = Aplicacao->UFRevenda();

    // 1, 2 and 5: the item, the dealer's row with its location, its category and its tax code.
    if (!s.itens.contains(l.Item)) LeItensSelecao(s, {l.Item});
    const auto achado = s.itens.constFind(l.Item);
    // Thrown before Append, so no partial line is left in the document.
    if (achado == s.itens.constEnd())
        throw rtl::Exception(QStringLiteral("Item %1 não encontrado no cadastro de peças.").arg(l.Item));
    const TItemSelecao& it = *achado;
    const QString &ipiVenda = it.IpiVenda, &categoria = it.Categoria, &ncm = it.Ncm;
    const double aliquotaIpi = it.AliquotaIpi, precoPublico = it.PrecoPublico, pctPisImporta = it.PctPisImporta,
                 qtdContabil = it.QtdContabil;
    const int codigoItem = it.CodigoTributacao;
    // Starts as the query's margin (dealer's or category's), is zeroed unless the tax code has
    // substitution "S", and may be replaced in step 12.
    double M = it.Margem;
    // The lambdas capture ds by reference, so after each Abre they read the data set it returned.
    TSQLDataSet* ds = sdsAux;
    auto numero = [&ds](const char* c) { return ds->FieldByName(QLatin1String(c))->AsFloat(); };
    auto texto = [&ds](const char* c) { return ds->FieldByName(QLatin1String(c))->AsString(); };

    // E.g. BaseRetido 150 and QtdContabil 4 give 37.50; either value at or below 0 gives 0.
    const double baseUnitariaEstoque = it.BaseRetido > 0 && qtdContabil > 0 ? R(it.BaseRetido / qtdContabil) : 0;
    // Same division for the stock value without retained ICMS; own-operation mode needs it above
    // 0.
    const double unitarioSemRetido = it.ValorSemRetido > 0 && qtdContabil > 0 ? R(it.ValorSemRetido / qtdContabil) : 0;

    // 3: the translated code and the code of the fiscal-operation and margin searches.
    const QString chave = QString::number(codigoItem) + QLatin1Char('|') + ncm;
    auto traduzido = s.traduzidos.find(chave);
    if (traduzido == s.traduzidos.end())
        traduzido = s.traduzidos.insert(
            chave, dmGeralServer->RetornaCodTributacao(empresa, revenda, s.TipoTransacao, codigoItem, cliente, ncm, 0));
    const int codigo = *traduzido;
    // With UtilizaNovaRefCTCFOP the CFOP and margin searches use the item's untranslated code,
    // otherwise the translated one; chaveBusca keys those two caches.
    const int codigoBusca = dmGeralServer->UtilizaNovaRefCTCFOP() ? codigoItem : codigo;
    const QString chaveBusca = QString::number(codigoBusca) + QLatin1Char('|') + ncm;

    // 4: the tax code's bases.
    auto tributacao = s.codigos.find(codigo);
    // Read once per translated code and kept for the rest of the call.
    if (tributacao == s.codigos.end()) {
        ds =
            Abre(sdsAux,
                 QStringLiteral("select SUBSTITUICAO, BASE_ICM, BASE_ICMS_NORMAL, PCT_BASE_ICMS_RETIDO"
                                " from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA and CODIGO_TRIBUTACAO = :CODIGO"),
                 {{"EMPRESA", empresa}, {"CODIGO", codigo}});
        TCodigoTributacao c;
        c.Substituicao = texto("SUBSTITUICAO");
        c.BaseIcm = numero("BASE_ICM");
        c.BaseIcmsNormal = numero("BASE_ICMS_NORMAL");
        c.PctBaseIcmsRetido = numero("PCT_BASE_ICMS_RETIDO");
        ds->Close();
        tributacao = s.codigos.insert(codigo, c);
    }
    const TCodigoTributacao& trib = *tributacao;
    // E.g. BaseIcm 100 and BaseIcmsNormal 80 give 80 for a Simples company and 100 otherwise; a
    // normal base of 0 always falls back to BaseIcm.
    const double baseNormal = trib.BaseIcmsNormal == 0 || !s.pEnquadradoSimples ? trib.BaseIcm : trib.BaseIcmsNormal;
    if (trib.Substituicao != QLatin1String("S")) M = 0;

    // 6: the line with the item's data and the available quantity.
    cds.Append();
    // Caches the document's TField pointers in s.campos; they stay valid because the same cds is
    // used for the whole call.
    auto campo = [&cds, &s](const char* c) {
        auto f = s.campos.constFind(c);
        if (f == s.campos.constEnd()) f = s.campos.insert(c, cds.FieldByName(QLatin1String(c)));
        return *f;
    };
    auto grava = [&](const char* c, double v) { campo(c)->SetAsFloat(v); };
    auto valor = [&](const char* c) { return campo(c)->AsFloat(); };
    bool numerico = false;
    // A NCM that does not parse as a whole number, after trimming, is stored as 0.
    const qint64 posicao = ncm.trimmed().toLongLong(&numerico);
    campo("ORDEM")->SetAsInteger(l.Ordem);
    campo("ITEM_ESTOQUE")->SetAsInteger(l.Item);
    campo("ITEM_ESTOQUE_PUB")->SetAsString(it.Publico);
    campo("ITEM_ESTOQUE_PUB_PAF")->SetAsString(FormataCampoFixo(it.Publico, QStringLiteral("N"), 14));
    campo("DES_ITEM_ESTOQUE")->SetAsString(it.Descricao);
    campo("LOTE_ECONOMICO")->SetAsString(it.Lote);
    campo("FORNECEDOR")->SetAsString(it.Fornecedor);
    campo("LOCACAO")->SetAsString(it.Locacao);
    grava("QUANTIDADE", l.Q);
    grava("VALOR", l.V);
    // Both price columns get the same unit price.
    grava("VAL_UNITARIO_4CASAS", l.V);
    grava("PCT_MARGEM_LUCRO", M);
    grava("PCT_PIS_IMPORTA", pctPisImporta);
    campo("POSICAO_FISCAL")->SetValue(numerico ? posicao : 0);
    grava("PCT_BASE_ICMS_RETIDO", trib.PctBaseIcmsRetido);
    // Uses s.CEmpresa and s.CRevenda with "DISPONIVEL" and "BALCAO" to read the available
    // quantity.
    grava("QTDE_DISPONIVEL",
          dmGeralServer->MovimentaItem(Conexao(), s.CEmpresa, s.CRevenda, l.Item, QStringLiteral("DISPONIVEL"),
                                       QStringLiteral("BALCAO"), 0, true));
    // Written only when the packet has this column, and with the translated code.
    if (TField* f = cds.FindField(QStringLiteral("CODIGO_TRIBUTACAO_S"))) f->SetAsInteger(codigo);

    // 7: discount.
    double D = l.D;
    // Covers zero and negative discounts: -2 becomes 2, and the percentage is kept as given.
    if (D < 0.001) {
        D = std::abs(D);
        grava("PCT_DESCONTO", l.P);
    } else {
        const double preco = it.PrecoValorizacao; // what RetornaPrecoPublico answers for the item
        // E.g. valuation price 100, V 110, D 10: 100 - 100 = 0, so the percentage is 0; with V 100
        // and D 5 the gap is 5 and the percentage is kept.
        grava("PCT_DESCONTO", preco - (l.V - D) <= 0.001 ? 0 : l.P);
    }
    grava("VALOR_DESCONTO", D);
    // E.g. V 20, D 2, Q 3 give 54.
    grava("VALOR_TOTAL", (l.V - D) * l.Q);

    // 8: IPI.
    bool semIpi = true;
    if (Aplicacao->Tributa_IPI_Pecas()) {
        // Subtype "D" sets the net base and rate and clears semIpi, skipping the EnquadramentoIPI
        // test.
        if (s.SubTipoTransacao == QLatin1String("D")) {
            grava("BASE_IPI", l.V - D);
            grava("ALIQUOTA_IPI", aliquotaIpi);
            semIpi = false;
        } else if (ipiVenda == QLatin1String("S") && s.pIpiVendaTransacao == QLatin1String("S")) {
            // Cached per translated code; the IPI is computed only when EnquadramentoIPI answers
            // false.
            auto enquadrado = s.enquadrados.find(codigo);
            if (enquadrado == s.enquadrados.end())
                enquadrado =
                    s.enquadrados.insert(codigo, EnquadramentoIPI(empresa, revenda, s.TipoTransacao, codigo, cliente));
            if (!*enquadrado) {
                // Subtype "T" takes V or the public price as decided by pCalculaIPIValorizacao; an
                // item with PIS on import takes the gross V; any other line takes the net price.
                double base = l.V - D;
                if (s.SubTipoTransacao == QLatin1String("T"))
                    base = s.pCalculaIPIValorizacao ? l.V : precoPublico;
                else if (pctPisImporta > 0)
                    base = l.V;
                grava("BASE_IPI", base);
                grava("ALIQUOTA_IPI", aliquotaIpi);
                // E.g. base 50, Q 2 and rate 10 give 10.00.
                grava("VALOR_IPI", R(base * l.Q * aliquotaIpi / 100));
                semIpi = false;
            }
        }
    }
    if (semIpi)
        for (const char* c : {"ALIQUOTA_IPI", "VALOR_IPI", "BASE_IPI"})
            grava(c, 0);

    // 9: no substitution until it is worked out.
    for (const char* c : kColunasSemRetido)
        grava(c, 0);
    grava("BASE_ICMS_OPERACAO_PROPRIA", 0);
    grava("VAL_ICMS_OPER_PROPRIA", 0);
    campo("CATEGORIA_PECAS_ST")->SetAsString(QString());
    // Written before the gates because step 16 reads BASE_ICMS and BASE_ICMS_NORMAL back from the
    // record.
    grava("BASE_ICMS", trib.BaseIcm);
    grava("BASE_ICMS_NORMAL", baseNormal);
    // Copied only when non-empty and when the document has the column.
    if (!l.OrdemCompra.isEmpty())
        if (TField* f = cds.FindField(QStringLiteral("ORDEM_COMPRA_CLIENTE"))) f->SetAsString(l.OrdemCompra);
    if (!l.CodItemPedido.isEmpty())
        if (TField* f = cds.FindField(QStringLiteral("COD_ITEM_PEDIDO_COMPRA"))) f->SetAsString(l.CodItemPedido);

    // 10: the substitution gate.
    const bool categoriaConfere = s.Categoria_Pecas_ST.isEmpty() || s.Categoria_Pecas_ST == categoria;
    // Needs the margin kept by a substitution code "S", CalculaICMRetVendaDE set to "S", and a
    // positive unit stock value without retained ICMS.
    const bool operacaoPropria =
        M != 0 && s.CalculaICMRetVendaDE == QLatin1String("S") && M > 0 && unitarioSemRetido > 0;
    // Any non-empty mode other than "N" counts, e.g. "B" or "V".
    const bool comRetido = !s.Para_ICMS_Retido.isEmpty() && s.Para_ICMS_Retido != QLatin1String("N");
    // The line goes on only through one of three routes: retained-ICMS mode with a matching
    // category, own-operation mode, or a customer with UF "MT", fisjur "F" and a transaction type.
    if (!((comRetido && categoriaConfere) || operacaoPropria ||
          (s.pUFCliente == QLatin1String("MT") && s.pFisjur == QLatin1String("F") && !s.TipoTransacao.isEmpty()))) {
        cds.Post();
        return;
    }

    // 11: the fiscal operation.
    auto cfopAchado = s.cfops.find(chaveBusca);
    // RetornaCFO runs once per chaveBusca in the call.
    if (cfopAchado == s.cfops.end())
        cfopAchado =
            s.cfops.insert(chaveBusca, dmGeralServer->RetornaCFO(empresa, revenda, ufRevenda, s.TipoTransacao, cliente,
                                                                 codigoBusca, QStringLiteral("P"), QString(), ncm, 0));
    const int cfop = *cfopAchado;
    // A CFOP of -1 ends the line with zero substitution.
    if (cfop == -1) {
        cds.Post();
        return;
    }
    auto operacao = s.operacoes.find(cfop);
    // Read once per CFOP and kept for the rest of the call.
    if (operacao == s.operacoes.end()) {
        ds = Abre(sdsAux,
                  QStringLiteral("select SOMA_ICMS_RETIDO_NOTA, SOMA_ICMS_RETIDO_NOTA_DE, ALIQUOTA_ICMS, ICMS_RETIDO,"
                                 " SOMA_ICMS_RETIDO_NOTA_PF, CALCULAR_ICMS_ST_BRUTO from FAT_CODFISCAL_OPERACAO"
                                 " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"),
                  {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CFOP", cfop}});
        TOperacaoFiscal o;
        o.SomaNota = texto("SOMA_ICMS_RETIDO_NOTA");
        o.SomaNotaDE = texto("SOMA_ICMS_RETIDO_NOTA_DE");
        o.SomaNotaPF = texto("SOMA_ICMS_RETIDO_NOTA_PF");
        o.CalcularSTBruto = texto("CALCULAR_ICMS_ST_BRUTO");
        o.AliquotaIcms = numero("ALIQUOTA_ICMS");
        o.IcmsRetido = numero("ICMS_RETIDO");
        ds->Close();
        operacao = s.operacoes.insert(cfop, o);
    }
    const TOperacaoFiscal& op = *operacao;

    // 12: the margin of the cross-references for a substitution base from the public price.
    if (s.Para_ICMS_Retido == QLatin1String("V")) {
        auto margem = s.margens.find(chaveBusca);
        if (margem == s.margens.end())
            margem = s.margens.insert(chaveBusca, BuscaPercMargemLucro(empresa, revenda, cliente, codigoBusca,
                                                                       s.TipoTransacao, ufRevenda, ncm));
        if (*margem > 0) M = *margem;
    }
    // Written again because step 12 may have changed M.
    grava("PCT_MARGEM_LUCRO", M);
    campo("CALCULAR_ICMS_ST_BRUTO")->SetAsString(op.CalcularSTBruto);

    // 13: own-operation mode.
    if (operacaoPropria && op.IcmsRetido > 0) {
        double baseF = 0, retido = 0, propria = 0;
        // Takes the net VALOR_TOTAL and the unit stock value, and returns the base, the retained
        // value and the own-operation ICMS through the last three arguments.
        CalculaValorICMSRetidoOP(l.Q, unitarioSemRetido, valor("VALOR_TOTAL"), M, op.IcmsRetido, baseF, retido,
                                 propria);
        // A negative retained value clears the own-operation columns and the margin;
        // BASE_ICMS_OPERACAO_PROPRIA keeps the 0 from step 9.
        if (retido < 0) {
            for (const char* c :
                 {"VAL_ICMS_OPER_PROPRIA", "BASE_ICMS_RETIDO", "VALOR_ICMS_RETIDO", "ICMS_RETIDO", "PCT_MARGEM_LUCRO"})
                grava(c, 0);
        } else {
            grava("BASE_ICMS_OPERACAO_PROPRIA", unitarioSemRetido);
            grava("VAL_ICMS_OPER_PROPRIA", propria);
            grava("VALOR_ICMS_RETIDO", retido);
            grava("BASE_ICMS_RETIDO", baseF);
            grava("ICMS_RETIDO", op.IcmsRetido);
            grava("PCT_MARGEM_LUCRO", M);
        }
        cds.Post();
        return;
    }

    // 14: outside that mode the operation must add the retained ICMS to the invoice.
    const QLatin1String sim("S");
    // If no flag is "S", the line is posted with the zeros from step 9.
    if (op.SomaNota != sim && op.SomaNotaDE != sim && op.SomaNotaPF != sim) {
        cds.Post();
        return;
    }

    // 15: the substitution base.
    const double valorIpi = valor("VALOR_IPI"), desconto = valor("VALOR_DESCONTO");
    // E.g. a unit stock base of 37.50 and Q 2 give 75.00.
    if (s.Para_ICMS_Retido == QLatin1String("B")) {
        grava("BASE_ICMS_RETIDO", baseUnitariaEstoque * l.Q);
        grava("BASE_ICMS_RETIDO_UNITARIO", baseUnitariaEstoque);
    } else if (s.Para_ICMS_Retido == QLatin1String("V")) {
        // E.g. IPI 10, public price 50, Q 2 and discount 5 give 105 for the total and 55 for the
        // unit base.
        grava("BASE_ICMS_RETIDO", valorIpi + precoPublico * l.Q - desconto);
        grava("BASE_ICMS_RETIDO_UNITARIO", valorIpi + precoPublico - desconto);
    } else {
        // E.g. public price 50, Q 2 and discount 5 give 100 for the total and 45 for the unit
        // base.
        grava("BASE_ICMS_RETIDO", precoPublico * l.Q);
        grava("BASE_ICMS_RETIDO_UNITARIO", precoPublico - desconto);
    }

    // 16 and 17: the retained value, or no substitution at all.
    double baseF = 0, retido = 0, propria = 0;
    // Without a positive base the calculation is skipped, retido stays 0 and step 17 clears the
    // line.
    if (valor("BASE_ICMS_RETIDO") > 0) {
        const double total = valor("VALOR_TOTAL");
        // The gross mode adds the unit discount back: total 54 and discount 2 give 56.
        const double bruto = op.CalcularSTBruto == sim ? total + desconto : total;
        const double baseIcms = valor("BASE_ICMS");
        // E.g. gross 56, no retained-base percentage and BASE_ICMS 100 give 56.
        const double valorItem = bruto * (trib.PctBaseIcmsRetido > 0 ? trib.PctBaseIcmsRetido : baseIcms) / 100;
        // The normal base as a percentage of the net total, falling back to BASE_ICMS when the
        // normal base is 0.
        const double normal = total * (valor("BASE_ICMS_NORMAL") > 0 ? valor("BASE_ICMS_NORMAL") : baseIcms) / 100;
        // Returns the final base, the retained value and the own-operation value through baseF,
        // retido and propria.
        CalculaValorICMSRetido(s.Para_ICMS_Retido, l.Q, valorIpi, M, valor("BASE_ICMS_RETIDO_UNITARIO"), valorItem,
                               op.AliquotaIcms, op.IcmsRetido, s.ICMS_InterEstadual, baseF, retido, propria, s.pSuframa,
                               normal, s.pPctCargaTribMedia, false, s.pSomaIPIICMSCalcST, trib.PctBaseIcmsRetido);
    }
    // Needs both a positive base and a positive retained value; otherwise every substitution
    // column is zeroed again and the category is cleared.
    if (valor("BASE_ICMS_RETIDO") > 0 && retido > 0) {
        grava("BASE_ICMS_RETIDO", baseF);
        grava("VALOR_ICMS_RETIDO", retido);
        grava("ALIQUOTA_ICMS", op.AliquotaIcms);
        grava("ICMS_RETIDO", op.IcmsRetido);
        grava("ICMS_INTERESTADUAL", s.ICMS_InterEstadual);
        // The ST category is recorded only for lines that got retained ICMS.
        campo("CATEGORIA_PECAS_ST")->SetAsString(categoria);
    } else {
        for (const char* c : kColunasSemRetido)
            grava(c, 0);
        campo("CATEGORIA_PECAS_ST")->SetAsString(QString());
    }
    cds.Post();
}

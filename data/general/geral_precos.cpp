// Prices, discounts and costs of the general server module: the judgement of a typed discount, the mark-up
// price choice, a part's cost on a sale's transaction type, the cost increase of a transaction type, the
// replacement cost (computed by the general module library) and the promotions.
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/module_libraries.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using consulta::Abre;

namespace {

// The function right that lets a user price with the mark-up price in every department.
constexpr int kFuncaoPrecoMarkup = 566;

// What the discount judgement knows of an item at the session's dealer.
struct TPrecosItem {
    // Zero-initialised, so an item that is not found leaves no ceiling, no markup price and no
    // stock cost for the judgement to act on.
    double Publico = 0, Markup = 0, Maximo = 0, ValEstoque = 0, QtdContabil = 0;
};

// Reads a column as text by name. It is used with both query results and the module's prepared
// dataset.
QString Texto(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsString();
}
// Reads a column as a number by name.
double Numero(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsFloat();
}

// The item's prices and its discount group's ceiling, without stock values (the fallback of both modes).
TPrecosItem PrecosDoItem(TServerModule& modulo, int empresa, int item) {
    // The left join keeps an item whose discount group is missing. An item that does not exist
    // returns all zeros.
    const auto ds = Abre(modulo,
                         QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA"
                                        " from PEC_ITEM_ESTOQUE PIE left join PEC_GRUPO_DESCONTO PGD on"
                                        " (PGD.EMPRESA = PIE.EMPRESA and PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO)"
                                        " where PIE.EMPRESA = :EMPRESA and PIE.ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                         {{"EMPRESA", empresa}, {"ITEM_ESTOQUE", item}});
    TPrecosItem p;
    if (ds->Eof()) return p;
    p.Publico = Numero(*ds, "PRECO_PUBLICO_ATUAL");
    p.Markup = Numero(*ds, "PRECO_MARKUP");
    p.Maximo = Numero(*ds, "PCT_DESCONTO_VENDA");
    return p;
}

// A department list of the parts parameters ("1, 4, 7"), each item checked to be a whole number and written
// back as one.
QString ListaDepartamentos(const QString& lista) {
    // Each entry is trimmed and passed through StrToInt, so the text later spliced into the IN
    // list holds only numbers that conversion accepted. For example, "1, 4, 7" becomes "1,4,7".
    QStringList numeros;
    for (const QString& item : lista.split(QLatin1Char(',')))
        numeros << QString::number(rtl::StrToInt(item.trimmed()));
    return numeros.join(QLatin1Char(','));
}

} // namespace

// --- discount judgement -----------------------------------------------------------------------------------------

void TdmGeralServer::DefinirUtilizaPrecoMarkup(int Departamento) {
    // Sets bpvUsaPrecoMarkUp for the session's dealer. It is false unless the parts parameters say
    // 'S'.
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    QString usa, departamentos;
    {
        const auto ds = Abre(*this,
                             QStringLiteral("select USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP from PEC_PARAMETRO"
                                            " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                             {{"EMPRESA", empresa}, {"REVENDA", revenda}});
        if (!ds->Eof()) {
            usa = Texto(*ds, "USA_PRECO_MARKUP");
            departamentos = rtl::Trim(Texto(*ds, "DEPTOS_USAM_PRECO_MARCKUP"));
        }
    }
    bpvUsaPrecoMarkUp = usa == QLatin1String("S");
    // The flag stays true for users with the markup right and when no department list is set.
    // Otherwise the department must be in the list.
    if (!bpvUsaPrecoMarkUp || PermissaoFuncao(Aplicacao->Usuario(), kFuncaoPrecoMarkup) || departamentos.isEmpty())
        return;
    const auto ds = Abre(*this,
                         QStringLiteral("select DEPARTAMENTO from GER_DEPARTAMENTO where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and DEPARTAMENTO = :DEPARTAMENTO and DEPARTAMENTO IN ( ") +
                             ListaDepartamentos(departamentos) + QStringLiteral(" )"),
                         {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"DEPARTAMENTO", Departamento}});
    // The department has to exist at the dealer and be in the parameter list. A department outside
    // the list turns the flag off.
    bpvUsaPrecoMarkUp = !ds->Eof();
}

// Judges a typed percentage on an item and returns a code. The code starts at 4; 0 means accepted;
// 1 and 2 mean over the item's or the user's ceiling; 3 means below cost; 5, 6 and 7 come from the
// item's own rule; 8 and 9 from the customer's ceilings. Later steps overwrite earlier codes.
int TdmGeralServer::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                        bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                        const QString& OrigemContato) {
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    int codigo = 4;

    // 1. Lot mode: only where the parameters have the optional column and it says so.
    bool modoLote = false;
    {
        // Reading every column lets FindField look for the optional lot column. Where it is absent
        // the lookup gives no field instead of failing the statement.
        const auto ds = Abre(*this, QStringLiteral("select * from PEC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                             {{"EMPRESA", empresa}, {"REVENDA", revenda}});
        const dal::TField* lote = ds->FindField(QStringLiteral("CONSISTE_DESC_LOTE"));
        modoLote = !ds->Eof() && lote && lote->AsString() == QLatin1String("S");
    }
    // The markup flag is refreshed for the user's department before any price is chosen. This also
    // leaves the flag set on the module for later callers.
    DefinirUtilizaPrecoMarkup(Aplicacao->DepartamentoUsuario());

    // 2.
    if (Item_Estoque <= 0) return codigo;

    // 3. Prices and ceilings.
    TPrecosItem p;
    bool achou = false;
    // The inner join with the economic lot means an item without a lot yields no row and falls
    // back to PrecosDoItem.
    if (modoLote) {
        const auto ds = Abre(*this,
                             QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PLE.DESCONTO_MAXIMO"
                                            " from PEC_ITEM_ESTOQUE PIE inner join PEC_LOTE_ECONOMICO PLE on"
                                            " (PLE.EMPRESA = PIE.EMPRESA and PLE.COD_LOTE = PIE.lote_economico)"
                                            " where PIE.EMPRESA = :EMPRESA and PIE.ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                             {{"EMPRESA", empresa}, {"ITEM_ESTOQUE", Item_Estoque}});
        if ((achou = !ds->Eof())) {
            p.Publico = Numero(*ds, "PRECO_PUBLICO_ATUAL");
            p.Markup = Numero(*ds, "PRECO_MARKUP");
            p.Maximo = Numero(*ds, "DESCONTO_MAXIMO");
        }
    } else {
        // The module's prepared dataset also returns the stock value and the accounting quantity,
        // which are needed for the cost check in step 6. It is closed again after reading.
        auto* sds = FindComponentAs<dal::TSQLDataSet>(QStringLiteral("sdsItemGPDesconto"));
        sds->Close();
        sds->ParamByName(QStringLiteral("Empresa"))->SetValue(empresa);
        sds->ParamByName(QStringLiteral("Revenda"))->SetValue(revenda);
        sds->ParamByName(QStringLiteral("Item_Estoque"))->SetValue(Item_Estoque);
        sds->Open();
        if ((achou = !sds->Eof())) {
            p.Publico = Numero(*sds, "PRECO_PUBLICO_ATUAL");
            p.Markup = Numero(*sds, "PRECO_MARKUP");
            p.Maximo = Numero(*sds, "PCT_DESCONTO_VENDA");
            p.ValEstoque = Numero(*sds, "VAL_ESTOQUE");
            p.QtdContabil = Numero(*sds, "QTD_CONTABIL");
        }
        sds->Close();
    }
    // The fallback carries no stock values, so for it the cost in step 6 is 0 and code 3 cannot
    // arise.
    if (!achou) p = PrecosDoItem(*this, empresa, Item_Estoque);

    // 4. The resulting price: a discount up to 100 %, an increase above.
    const double base = Vlr_Peca > 0 ? Vlr_Peca : (bpvUsaPrecoMarkUp && p.Markup > 0 ? p.Markup : p.Publico);
    // A percentage up to 100 is a discount and one above 100 is an increase. Exactly 100 is a full
    // discount.
    const bool desconto = Pct_Desconto <= 100;
    // With a base of 200, 10 gives 180 and 110 gives 220.
    const double preco = desconto ? base - base * Pct_Desconto / 100 : base * Pct_Desconto / 100;

    // 5. The item's and the user's ceilings.
    if (desconto) {
        // A ceiling counts only when above 0.009. For example, ceiling 15 and 20 typed gives 1;
        // with no ceiling, a user limit of 10 and 12 typed gives 2.
        if (Pct_Desconto > p.Maximo && p.Maximo > 0.009) codigo = 1;
        else if (Pct_Desconto - Aplicacao->Pct_Usuario() > 0.001) codigo = 2;
        else codigo = 0;
    }

    // 6. Never below the unit cost.
    const double custo = p.ValEstoque > 0 && p.QtdContabil > 0 ? Arredonda(p.ValEstoque / p.QtdContabil, -2) : 0;
    // The unit cost is the stock value over the accounting quantity, passed through Arredonda with
    // -2. For example, 1000 over 8 gives 125, so a price of 120 becomes code 3, whatever the code
    // was before.
    if (custo - preco > 0.001) codigo = 3;

    // 7. The item's own rule and the customer's ceiling.
    if (VerificarPermissaoItem) {
        // The reference price is the given part value when a policy applies, and the current
        // public price otherwise.
        const auto ds = Abre(*this,
                             QStringLiteral("select ACRESCIMO_DESCONTO, PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE"
                                            " where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                             {{"EMPRESA", empresa}, {"ITEM_ESTOQUE", Item_Estoque}});
        if (!ds->Eof()) {
            const double referencia = Politica != 0 ? Vlr_Peca : Numero(*ds, "PRECO_PUBLICO_ATUAL");
            const QString regra = Texto(*ds, "ACRESCIMO_DESCONTO");
            // 'N' forbids any change; 'D' rejects a price above the reference; 'A' rejects one
            // below it. An increase still at 4 becomes 0 here.
            if (regra == QLatin1String("N")) codigo = 5;
            else if (regra == QLatin1String("D") && preco > referencia) codigo = 6;
            else if (regra == QLatin1String("A") && preco < referencia) codigo = 7;
            else if (codigo == 4) codigo = 0;
        }
        // The customer's own ceiling applies only to discounts, and only when the item's rule is
        // checked.
        if (Nro_cliente > 0 && desconto) {
            const auto cli = Abre(*this, QStringLiteral("select PCT_DESCONTO from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                                  {{"CLIENTE", Nro_cliente}});
            const double maximo = cli->Eof() ? 0 : Numero(*cli, "PCT_DESCONTO");
            if (maximo > 0 && maximo < Pct_Desconto) codigo = 8;
        }
    }

    // 8. Counter sales: the customer segment's ceiling.
    if (Nro_cliente > 0 && desconto && OrigemContato == QLatin1String("P") && codigo != 8) {
        // Runs whether or not the item's rule was checked, but only for counter sales with origin
        // 'P'. It is skipped when the customer's ceiling already gave 8.
        const auto ds = Abre(*this,
                             QStringLiteral("select FS.PCTO_DESC_PERMITIDO from FAT_CLIENTE FC inner join FAT_SEGMENTO FS"
                                            " on (FS.SEGMENTO = FC.SEGMENTO_PADRAO) where FC.CLIENTE = :CLIENTE"),
                             {{"CLIENTE", Nro_cliente}});
        const double maximo = ds->Eof() ? 0 : Numero(*ds, "PCTO_DESC_PERMITIDO");
        if (maximo > 0 && maximo < Pct_Desconto) codigo = 9;
    }
    // An increase with no item rule check and no cost problem is returned as 4.
    return codigo;
}

// --- costs ------------------------------------------------------------------------------------------------------

double TdmGeralServer::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao,
                                         int pCliente) {
    // Only transaction types valued 'M' bring an increase and a type. Any other type, or none,
    // leaves the increase at 0 and the flag at 'N'.
    double acrescimo = 0;
    QString tipo, aplica = QStringLiteral("N");
    if (!TipoTransacao.isEmpty()) {
        const auto ds = Abre(*this,
                             QStringLiteral("select VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO, APLICA_PCT_ACRESC_CUSTOMED"
                                            " from FAT_TIPO_TRANSACAO where TIPO_TRANSACAO = :TIPO_TRANSACAO"),
                             {{"TIPO_TRANSACAO", TipoTransacao}});
        if (!ds->Eof() && Texto(*ds, "VALORIZACAO") == QLatin1String("M")) {
            acrescimo = Numero(*ds, "PCT_ACRESC_CUSTO_MED");
            tipo = Texto(*ds, "TIPO");
            const dal::TField* f = ds->FieldByName(QStringLiteral("APLICA_PCT_ACRESC_CUSTOMED"));
            // A null flag is read as 'N', so the increase is applied without the tax test.
            aplica = f->IsNull() ? QStringLiteral("N") : f->AsString();
        }
    }

    // The database rounds the unit cost.
    const bool interbase = Aplicacao->BancoDados().trimmed().toUpper() == QLatin1String("INTERBASE");
    // Both forms round the unit cost to two decimals inside the statement.
    const QString custoUnitario = interbase ? QStringLiteral("CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2))")
                                            : QStringLiteral("ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)");
    double custo = 0;
    {
        const auto ds = Abre(*this,
                             QStringLiteral("select ") + custoUnitario +
                                 QStringLiteral(" as CUSTO from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                                " and ITEM_ESTOQUE = :ITEM_ESTOQUE and QTD_CONTABIL > 0"),
                             {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"ITEM_ESTOQUE", ItemEstoque}});
        // Without a row that has a positive accounting quantity the cost is 0, and the division in
        // the statement is never reached.
        if (ds->Eof()) return 0;
        custo = ds->Fields()[0]->AsFloat();
    }

    // Where the type says so, the increase applies only to taxed operations.
    bool aplicaAcrescimo = true;
    // With the flag 'S' the increase applies only when the tax code's fiscal operation is '1'.
    if (aplica == QLatin1String("S")) {
        int codigo = 0;
        {
            const auto ds = Abre(*this,
                                 QStringLiteral("select CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S from PEC_ITEM_ESTOQUE"
                                                " where EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                                 {{"EMPRESA", Empresa}, {"ITEM_ESTOQUE", ItemEstoque}});
            // Entry types ('E') take the entry tax code and every other type takes the exit code.
            // RetornaCodTributacao may then replace it for the customer.
            if (!ds->Eof())
                codigo = ds->FieldByName(tipo == QLatin1String("E") ? QStringLiteral("CODIGO_TRIBUTACAO_E")
                                                                    : QStringLiteral("CODIGO_TRIBUTACAO_S"))
                             ->AsInteger();
        }
        codigo = RetornaCodTributacao(Empresa, Revenda, TipoTransacao, codigo, pCliente, QString(), 0);
        const auto ds = Abre(*this,
                             QStringLiteral("select OPERACAO_FISCAL from GER_CODIGO_TRIBUTACAO where EMPRESA = :EMPRESA"
                                            " and CODIGO_TRIBUTACAO = :CODIGO_TRIBUTACAO"),
                             {{"EMPRESA", Empresa}, {"CODIGO_TRIBUTACAO", codigo}});
        aplicaAcrescimo = !ds->Eof() && Texto(*ds, "OPERACAO_FISCAL") == QLatin1String("1");
    }
    // For example, a cost of 50 with a 10 % increase gives 55.
    return aplicaAcrescimo ? custo * (1 + acrescimo / 100) : custo;
}

// The company, dealer and item are not used. An empty transaction type returns the value
// unchanged.
double TdmGeralServer::CalculaPrecoAcrescimo(int, int, int, const QString& PTipoTransacao, double PValor) {
    if (PTipoTransacao.isEmpty()) return PValor;
    const auto ds = Abre(*this,
                         QStringLiteral("select USA_PCT_ACRESC_DESC_TRAN, PCT_ACRESC_CUSTO_MED from FAT_TIPO_TRANSACAO"
                                        " where TIPO_TRANSACAO = :TIPO_TRANSACAO"),
                         {{"TIPO_TRANSACAO", PTipoTransacao}});
    // Only types flagged 'S' apply their percentage. For example, 200 with 5 % gives 210.
    if (!ds->Eof() && Texto(*ds, "USA_PCT_ACRESC_DESC_TRAN") == QLatin1String("S"))
        return PValor * (1 + Numero(*ds, "PCT_ACRESC_CUSTO_MED") / 100);
    return PValor;
}

double TdmGeralServer::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno) {
    // The general library computes the cost on this module's connection, with a trailing 0.
    return Geral01(Conexao()).CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno, 0);
}

// --- promotions -------------------------------------------------------------------------------------------------

int TdmGeralServer::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao,
                                   const QString& PData) {
    // The list of active promotions is cached per company, dealer, department filter and date, and
    // it is reloaded only when one of them changes.
    const rtl::TDateTime data = rtl::StrToDateTime(PData);
    if (PEmpresa != iPvEmpresaPromocaoAnt || PRevenda != iPvRevendaPromocaoAnt ||
        sPbDepartamentoPromocao != sPvDepartamentoPromocaoAnt || data != tLcDataPromocaoAnt) {
        QStringList promocoes;
        const auto ds = Abre(*this,
                             QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = :EMPRESA"
                                            " and REVENDA = :REVENDA and DTA_INICIO <= :DATA and DTA_FIM >= :DATA"),
                             {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"DATA", rtl::ToQDateTime(data)}});
        // With no department filter every promotion counts. Otherwise EncontrouCampo must find the
        // department in the promotion's list.
        for (; !ds->Eof(); ds->Next())
            if (sPbDepartamentoPromocao.isEmpty() ||
                EncontrouCampo(Texto(*ds, "DEPARTAMENTOS_VALIDADE"), sPbDepartamentoPromocao))
                promocoes << Texto(*ds, "PROMOCAO");
        sPvPromocoes = promocoes;
        iPvEmpresaPromocaoAnt = PEmpresa;
        iPvRevendaPromocaoAnt = PRevenda;
        sPvDepartamentoPromocaoAnt = sPbDepartamentoPromocao;
        tLcDataPromocaoAnt = data;
    }
    // Promotions are tried in the order the first query returned them. The first one that lists
    // the item wins, and its number and price are returned.
    for (const QString& promocao : sPvPromocoes) {
        const auto ds = Abre(*this,
                             QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = :EMPRESA"
                                            " and REVENDA = :REVENDA and PROMOCAO = :PROMOCAO and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                             {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"PROMOCAO", promocao.toInt()},
                              {"ITEM_ESTOQUE", CodigoInterno}});
        if (ds->Eof()) continue;
        PrecoPromocao = Numero(*ds, "PRECO_PROMOCAO");
        return promocao.toInt();
    }
    // No promotion lists the item: 0 is returned and the price argument is left untouched.
    return 0;
}

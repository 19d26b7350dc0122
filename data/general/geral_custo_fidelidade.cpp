// The loyalty cost of the Ford programme, for one item or for every row of a data packet. The packet path is
// called five or six times per row, so it reads the company's items and discount groups and the dealer's
// parameters once per company and dealer into three in-memory data sets, then finds each row by index.
#include <cmath>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/provider.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

namespace {

// What the loyalty cost of one item is made of.
struct TDadosFidelidade {
    QString Marca;
    double PrecoAVista = 0, AliquotaIPI = 0, BasePis = 0, BaseCofins = 0;
    double PctDesconto = 0, PctDescMonofasicas = 0;
    double PercFidelidade = 0, AjusteBA = 0, AjusteSP = 0;
    QString OpcCalcRepos;
};

double CustoFidelidade(const TDadosFidelidade& d, double percLote) {
    if (d.Marca != QLatin1String("FORD")) return -1;
    // Single-phase taxed items (no PIS nor COFINS base) have a discount of their own.
    const bool monofasico = d.BasePis == 0 && d.BaseCofins == 0;
    double custo = d.PrecoAVista * (1 - (monofasico ? d.PctDescMonofasicas : d.PctDesconto) / 100);
    custo *= d.OpcCalcRepos == QLatin1String("B") ? d.AjusteBA : d.AjusteSP;
    custo *= 1 - d.PercFidelidade / 100;
    custo *= 1 - percLote / 100;
    return custo / (1 + d.AliquotaIPI / 100);
}

const QString kItens = QStringLiteral("select ITEM_ESTOQUE, GRUPO_DESCONTO, PRECO_A_VISTA, MARCA, ALIQUOTA_IPI, BASE_PIS,"
                                      " BASE_COFINS from PEC_ITEM_ESTOQUE where EMPRESA = :EMPRESA");
const QString kParametros = QStringLiteral("select PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP, OPC_CALC_REPOS"
                                           " from FOR_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA");
const QString kGrupos = QStringLiteral("select GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS from PEC_GRUPO_DESCONTO"
                                       " where EMPRESA = :EMPRESA");

// The fields a cost is read from, found once by name; the cache reader uses them after each FindKey.
struct TCamposItem {
    dal::TField *Marca, *PrecoAVista, *AliquotaIPI, *BasePis, *BaseCofins, *Grupo;
    explicit TCamposItem(const dal::TDataSet& ds)
        : Marca(ds.FieldByName(QStringLiteral("MARCA"))),
          PrecoAVista(ds.FieldByName(QStringLiteral("PRECO_A_VISTA"))),
          AliquotaIPI(ds.FieldByName(QStringLiteral("ALIQUOTA_IPI"))),
          BasePis(ds.FieldByName(QStringLiteral("BASE_PIS"))),
          BaseCofins(ds.FieldByName(QStringLiteral("BASE_COFINS"))),
          Grupo(ds.FieldByName(QStringLiteral("GRUPO_DESCONTO"))) {}
    void Le(TDadosFidelidade& d) const {
        d.Marca = Marca->AsString();
        d.PrecoAVista = PrecoAVista->AsFloat();
        d.AliquotaIPI = AliquotaIPI->AsFloat();
        d.BasePis = BasePis->AsFloat();
        d.BaseCofins = BaseCofins->AsFloat();
    }
};

void LeParametros(const dal::TDataSet& ds, TDadosFidelidade& d) {
    d.PercFidelidade = ds.FieldByName(QStringLiteral("PERC_FIDELIDADE"))->AsFloat();
    d.AjusteBA = ds.FieldByName(QStringLiteral("FAT_AJUSTE_BA"))->AsFloat();
    d.AjusteSP = ds.FieldByName(QStringLiteral("FAT_AJUSTE_SP"))->AsFloat();
    d.OpcCalcRepos = ds.FieldByName(QStringLiteral("OPC_CALC_REPOS"))->AsString();
}

struct TCamposGrupo {
    dal::TField *PctDesconto, *PctDescMonofasicas;
    explicit TCamposGrupo(const dal::TDataSet& ds)
        : PctDesconto(ds.FieldByName(QStringLiteral("PCT_DESCONTO"))),
          PctDescMonofasicas(ds.FieldByName(QStringLiteral("PCT_DESC_MONOFASICAS"))) {}
    void Le(TDadosFidelidade& d) const {
        d.PctDesconto = PctDesconto->AsFloat();
        d.PctDescMonofasicas = PctDescMonofasicas->AsFloat();
    }
};

// Reads what an item's cost is made of from the three caches: the item and its group by index, the dealer's
// parameters from their first row (read once).
class TLeitorCaches {
public:
    TLeitorCaches(dal::TClientDataSet& itens, dal::TClientDataSet& parametros, dal::TClientDataSet& grupos)
        : itens_(itens), grupos_(grupos), item_(itens), grupo_(grupos) {
        if (!parametros.IsEmpty()) {
            parametros.First();
            LeParametros(parametros, base_);
        }
    }
    TDadosFidelidade Dados(int codigo) {
        TDadosFidelidade d = base_;
        if (!itens_.FindKey({codigo})) return d;
        item_.Le(d);
        if (d.Marca == QLatin1String("FORD") && grupos_.FindKey({item_.Grupo->Value()})) grupo_.Le(d);
        return d;
    }

private:
    dal::TClientDataSet &itens_, &grupos_;
    TCamposItem item_;
    TCamposGrupo grupo_;
    TDadosFidelidade base_;
};

// Hundredths, halves away from zero.
double Centesimos(double valor) { return rtl::SimpleRoundTo(valor, -2); }

} // namespace

// Reads one query into a cache data set of the module (made at its first load), indexed on chave when given.
static void Carrega(TServerModule& modulo, dal::TClientDataSet*& cache, const QString& nome, const QString& sql,
                    consulta::TValores valores, const QString& chave) {
    if (!cache) cache = modulo.Create<dal::TClientDataSet>(nome);
    const auto ds = consulta::Abre(modulo, sql, valores);
    dal::TDataSetProvider provider(nullptr, QString(), ds.get());
    cache->Close();
    cache->FieldDefs().clear();
    cache->IndexDefs().clear();
    cache->SetLogChanges(false);
    if (!chave.isEmpty()) {
        cache->IndexDefs().append({QStringLiteral("IDX_CHAVE"), chave, {}});
        cache->SetIndexName(QStringLiteral("IDX_CHAVE"));
    }
    cache->SetData(provider.GetRecords());
    cache->First();
}

void TdmGeralServer::CarregaCachesFidelidade(int PEmpresa, int PRevenda) {
    if (cdsPvItemEstoque && cdsPvForParametro && cdsPvGrupoDesconto && PEmpresa == EmpresaA && PRevenda == RevendaA)
        return;
    // The key is kept only once the three caches hold that company and dealer.
    EmpresaA = RevendaA = -1;
    Carrega(*this, cdsPvItemEstoque, QStringLiteral("cdsPvItemEstoque"), kItens, {{"EMPRESA", PEmpresa}},
            QStringLiteral("ITEM_ESTOQUE"));
    Carrega(*this, cdsPvForParametro, QStringLiteral("cdsPvForParametro"), kParametros,
            {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}}, QString());
    Carrega(*this, cdsPvGrupoDesconto, QStringLiteral("cdsPvGrupoDesconto"), kGrupos, {{"EMPRESA", PEmpresa}},
            QStringLiteral("GRUPO_DESCONTO"));
    EmpresaA = PEmpresa;
    RevendaA = PRevenda;
}

double TdmGeralServer::CustoFidelidadeDoCache(int Codigo_Interno, double Perc_Lote) {
    TLeitorCaches leitor(*cdsPvItemEstoque, *cdsPvForParametro, *cdsPvGrupoDesconto);
    return CustoFidelidade(leitor.Dados(Codigo_Interno), Perc_Lote);
}

double TdmGeralServer::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                              bool pGeral) {
    if (pGeral) {
        CarregaCachesFidelidade(PEmpresa, PRevenda);
        return CustoFidelidadeDoCache(Codigo_Interno, Perc_Lote);
    }
    TDadosFidelidade d;
    QVariant grupo;
    {
        const auto ds = consulta::Abre(*this, kItens + QStringLiteral(" and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                                       {{"EMPRESA", PEmpresa}, {"ITEM_ESTOQUE", Codigo_Interno}});
        if (ds->Eof()) return -1;
        const TCamposItem item(*ds);
        item.Le(d);
        grupo = item.Grupo->Value();
    }
    if (d.Marca != QLatin1String("FORD")) return -1;
    {
        const auto ds = consulta::Abre(*this, kParametros, {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}});
        if (!ds->Eof()) LeParametros(*ds, d);
    }
    const auto ds = consulta::Abre(*this, kGrupos + QStringLiteral(" and GRUPO_DESCONTO = :GRUPO_DESCONTO"),
                                   {{"EMPRESA", PEmpresa}, {"GRUPO_DESCONTO", grupo}});
    if (!ds->Eof()) TCamposGrupo(*ds).Le(d);
    return CustoFidelidade(d, Perc_Lote);
}

// Every row, for the session's company and dealer: with the session's brand "FORD", VAL_UNITARIO is the cost
// without lot discount; CUSTO_MEDIO_CALC, CUSTO_TOTAL, PUBLICO, CUSTO_REPOSICAO and LUCRO are the costs with the
// lot discounts DESCONTO_1 to DESCONTO_5. Each value in hundredths, halves away from zero.
void TdmGeralServer::CalculaCustoFidelidadeDataset(dal::TDataPacket& pCds) {
    dal::TClientDataSet cds;
    cds.SetLogChanges(false);
    cds.SetData(pCds);
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    CarregaCachesFidelidade(empresa, revenda);

    const bool ford = Aplicacao->Marca() == QLatin1String("FORD");
    dal::TField* item = cds.FieldByName(QStringLiteral("ITEM_ESTOQUE"));
    dal::TField* unitario = ford ? cds.FieldByName(QStringLiteral("VAL_UNITARIO")) : nullptr;
    const char* const destinos[] = {"CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"};
    dal::TField* destino[5];
    dal::TField* lote[5];
    for (int i = 0; i < 5; ++i) {
        destino[i] = cds.FieldByName(QLatin1String(destinos[i]));
        lote[i] = cds.FieldByName(QStringLiteral("DESCONTO_%1").arg(i + 1));
    }
    // The six costs of a row differ only in the lot discount: the item is looked up once per row.
    TLeitorCaches leitor(*cdsPvItemEstoque, *cdsPvForParametro, *cdsPvGrupoDesconto);
    cds.DisableControls();
    for (cds.First(); !cds.Eof(); cds.Next()) {
        const TDadosFidelidade dados = leitor.Dados(item->AsInteger());
        cds.Edit();
        if (unitario) unitario->SetAsFloat(Centesimos(CustoFidelidade(dados, 0)));
        for (int i = 0; i < 5; ++i) destino[i]->SetAsFloat(Centesimos(CustoFidelidade(dados, lote[i]->AsFloat())));
        cds.Post();
    }
    cds.EnableControls();
    pCds = cds.Data();
}

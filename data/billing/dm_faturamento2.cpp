/*
 * Builds the billing-parameters client module, forwards its calls to its server module and gives
 * lazy access to the program's instance. The constructor creates one client data set per entry of
 * the declaration table, expanded from PELMAR_FATURAMENTO2_CDS, binds the member pointers to them
 * by name and builds the in-memory data sets. It then hands DataModuleCreate to CreateAsInstance.
 * DataModuleCreate creates the server module, pairs providers, fetches each bound data set's
 * parameters and runs the installing routines. Every forwarder dereferences dmFaturamento2Server,
 * so each needs DataModuleCreate to have run first.
 */
#include "data/billing/dm_faturamento2.h"

#include <QCoreApplication>

#include "data/billing/manutencao_cadastros.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral.h"
#include "data/general/message_callback.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"

using namespace dal;

TdmFaturamento2* dmFaturamento2 = nullptr;

namespace {

// The standard handlers named by the letters of the declaration list.
unsigned Handlers(const char* letras) {
    // Each known letter ORs its flag into h, and any other character adds nothing: "_" gives 0,
    // "PCR" gives shAfterPost | shAfterCancel | shReconcileError, and a repeated letter changes
    // nothing.
    unsigned h = 0;
    for (const char* c = letras; *c; ++c)
        switch (*c) {
        case 'P':
            h |= shAfterPost;
            break;
        case 'C':
            h |= shAfterCancel;
            break;
        case 'D':
            h |= shAfterDelete;
            break;
        case 'R':
            h |= shReconcileError;
            break;
        default:
            break;
        }
    return h;
}

// The declaration table: every client data set bound to a provider, in component order.
const QList<TClientDataSetDecl>& ClientDataSets() {
    // Built once, on the first call, by this lambda; later calls return the same list.
    static const QList<TClientDataSetDecl> lista = [] {
        QList<TClientDataSetDecl> l;
// #n turns the member name into the data set name and #e turns its letters into the handler mask,
// so X(cdsFormaPagto, PCDR) gives the name "cdsFormaPagto" with all four handlers.
#define PELMAR_DECLARACAO_CDS(n, e) l.append({QStringLiteral(#n), false, true, {}, -1, Handlers(#e)});
        PELMAR_FATURAMENTO2_CDS(PELMAR_DECLARACAO_CDS)
#undef PELMAR_DECLARACAO_CDS
        for (TClientDataSetDecl& d : l) {
            if (d.Name == QLatin1String("cdsBuscaFormulario")) d.PacketRecords = 20;
            if (d.Name == QLatin1String("cdsMovtoNotaCapa"))
                d.Params = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA")};
        }
        return l;
    }();
    return lista;
}

// The display formats set after each open (fields looked up without a presence test but on cdsTituloAux).
const QList<cadastro::TMascara>& Mascaras() {
    // Evaluated on every call, but only the first call's value reaches the static table.
    const QString valor = QStringLiteral("###,###,##0.00");
    // Each row is data sets, fields, a flag, a format and, on the cdsTituloAux row only, a fifth
    // value. cdsRefPoliticaCond and cdsComissaoSequencia each take two rows so that their field
    // groups get different formats.
    static const QList<cadastro::TMascara> table{
        {{"cdsNotaFiscal"}, {"TOT_NOTA_FISCAL"}, false, valor},
        {{"cdsLancamentoContabil", "cdsLctoContabil"}, {"VAL_LANCAMENTO"}, false, valor},
        {{"cdsTitulo"}, {"VAL_TITULO"}, false, valor},
        {{"cdsTitulos"}, {"VAL_TITULO", "DEVOLUCAO"}, false, valor},
        {{"cdsTituloAux"}, {"VALOR", "VALOR_SELECIONADO"}, false, valor, true},
        {{"cdsNotasIntegradas"}, {"TOTAL_NOTA", "VAL_LANCAMENTO"}, false, valor},
        {{"cdsPagamentosTitulo"},
         {"VAL_PAGAMENTO", "VAL_DESCONTO", "VAL_ACRESCIMO", "VAL_MULTA", "VAL_CONTRIBUICAO", "VAL_FLOOR_PLAN",
          "VAL_HOLD_BACK", "VAL_BONUS"},
         false,
         valor},
        {{"cdsProcessoDespesa"}, {"VAL_PROCESSO"}, false, valor},
        {{"cdsReducaoBase"}, {"BASE_IMPOSTO", "VAL_IMPOSTO"}, false, valor},
        {{"cdsReducaoST"}, {"VAL_ST"}, false, valor},
        {{"cdsRefPoliticaCond"}, {"PERACRESCIMO", "PERDESCONTO"}, false, "##,##0.00"},
        {{"cdsRefPoliticaCond"}, {"NROPAGAMENTOS"}, false, "###0"},
        {{"cdsImpressoraFiscal"}, {"IMPRESSORA"}, false, "#0"},
        {{"cdsComissaoSequencia"}, {"VAL_INICIAL", "VAL_FINAL"}, false, "###,###,###,##0.00"},
        {{"cdsComissaoSequencia"}, {"PER_COMISSAO"}, false, "##0.00"},
    };
    return table;
}

// Data sets whose server statements mark no key: their client data sets apply by the table's key.
struct TChaveCliente {
    QStringList DataSets;
    QStringList Chave;
};
const QList<TChaveCliente>& ChavesCliente() {
    // One key row can serve several data sets; the three mandatory-field data sets share TABELA +
    // NOME_CAMPO.
    static const QList<TChaveCliente> table{
        {{"cdsCodigoContabil"}, {"EMPRESA", "REVENDA", "CODIGO_CONTABIL"}},
        {{"cdsCamposObr", "cdsCamposObrPF", "cdsCamposObrPJ"}, {"TABELA", "NOME_CAMPO"}},
    };
    return table;
}

} // namespace

TdmFaturamento2::TdmFaturamento2(QObject* owner, cnx::TdmConexao* conexao, TdmFuncoesGerais* funcoes)
    : TDataModule(owner, QStringLiteral("dmFaturamento2")), conexao_(conexao), funcoes_(funcoes) {
    // The order matters. The components must exist before FindComponentAs binds the pointers, and
    // cdsReducaoZ must be bound before CriaDataSetsEmMemoria points dtsReducaoZ at it.
    CriaClientDataSets(*this, ClientDataSets());
#define PELMAR_LIGA_CDS(n, e) n = FindComponentAs<TClientDataSet>(QStringLiteral(#n));
    PELMAR_FATURAMENTO2_CDS(PELMAR_LIGA_CDS)
#undef PELMAR_LIGA_CDS
    CriaDataSetsEmMemoria();
    CreateAsInstance(dmFaturamento2, this, [this] { DataModuleCreate(); });
}

TdmFaturamento2::~TdmFaturamento2() {
    // The global is cleared only when it points at this module, so destroying any other instance
    // leaves the program's module in place.
    if (dmFaturamento2 == this) dmFaturamento2 = nullptr;
}

void TdmFaturamento2::CriaDataSetsEmMemoria() {
    cdsTituloAux = Create<TClientDataSet>(QStringLiteral("cdsTituloAux"));
    TFieldDefs& titulo = cdsTituloAux->FieldDefs();
    titulo.Add(QStringLiteral("POSICAO"), ftInteger);
    titulo.Add(QStringLiteral("TITULO"), ftFloat);
    titulo.Add(QStringLiteral("DUPLICATA"), ftString, 2);
    titulo.Add(QStringLiteral("DATA"), ftDate);
    titulo.Add(QStringLiteral("VALOR"), ftFloat);
    titulo.Add(QStringLiteral("VALOR_SELECIONADO"), ftFloat);
    titulo.Add(QStringLiteral("CLIENTE"), ftInteger);
    // POSICAO is the primary, unique index of the selection rows.
    cdsTituloAux->IndexDefs().append({QStringLiteral("INDICE1"), QStringLiteral("POSICAO"), ixPrimary | ixUnique});
    cdsTituloAux->BeforePost = [this](TDataSet* d) { cdsTituloAuxBeforePost(d); };

    cdsCamposObr2 = Create<TClientDataSet>(QStringLiteral("cdsCamposObr2"));
    DefineTextos(cdsCamposObr2, kCamposObr2);

    cdsToboaoSerra = Create<TClientDataSet>(QStringLiteral("cdsToboaoSerra"));
    DefineTextos(cdsToboaoSerra, kToboaoSerra);
    cdsToboaoSerra->Params().CreateParam(ftString, QStringLiteral("TRANSACAO"));

    dtsReducaoZ = new TDataSource(this, QStringLiteral("dtsReducaoZ"));
    dtsReducaoZ->SetDataSet(cdsReducaoZ);
    dtsCamposObr2 = new TDataSource(this, QStringLiteral("dtsCamposObr2"));
    dtsCamposObr2->SetDataSet(cdsCamposObr2);
    dtsToboaoSerra = new TDataSource(this, QStringLiteral("dtsToboaoSerra"));
    dtsToboaoSerra->SetDataSet(cdsToboaoSerra);
}

void TdmFaturamento2::DataModuleCreate() {
    // A connection module that was never given, or has been destroyed, leaves conexao_ null, and
    // the server module is then created with a null connection.
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    dmFaturamento2Server = new TdmFaturamento2Server(this, conexao);
    PairWithServer(this, dmFaturamento2Server, conexao, TNameCase::Exact);
    // The parameters of each data set are those of its server statement.
    for (TClientDataSet* cds : ComponentsOf<TClientDataSet>())
        if (cds->Provider() && cds->Params().Count() == 0) cds->FetchParams();
    InstalaMascaras();
    InstalaChavesCliente();
    InstalaLog();
    InstalaReducaoZ();
    InstalaFormulasEParametros();
}

TdmFuncoesGerais& TdmFaturamento2::Funcoes() const {
    // The QPointer also becomes null when the given module is destroyed, and the program's
    // dmFuncoesGerais is then used. If neither exists, this throws.
    TdmFuncoesGerais* f = funcoes_ ? funcoes_.data() : dmFuncoesGerais;
    if (!f) throw rtl::Exception(QStringLiteral("O módulo de funções gerais ainda não foi criado."));
    return *f;
}

cnx::TdmConexao& TdmFaturamento2::ConexaoOuErro() const {
    // Null both when no connection module was given and after it has been destroyed.
    if (!conexao_) throw rtl::Exception(QStringLiteral("O módulo de conexão ainda não foi criado."));
    return *conexao_;
}

void TdmFaturamento2::InstalaMascaras() {
    cadastro::InstalaMascaras(*this, Mascaras());
}

void TdmFaturamento2::InstalaChavesCliente() {
    for (const TChaveCliente& c : ChavesCliente())
        for (const QString& nome : c.DataSets) {
            const TUpdateKey chave{c.Chave, true};
            // Assigning AfterOpen replaces any handler installed before it. The mask table lists
            // none of these five data sets, so no mask handler is lost here.
            FindComponentAs<TClientDataSet>(nome)->AfterOpen = TServerModule::HandlerDeChave(chave);
        }
}

// --- forwarders -------------------------------------------------------------------------------------------

void TdmFaturamento2::AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                                  const QString& pContador, const QString& pXMLNFE) {
    // Each forwarder passes its arguments unchanged and returns the server module's result.
    dmFaturamento2Server->AtualizaNFE(pNumeroNF, pSerieNF, pTipoTransacao, pContador, pXMLNFE);
}

void TdmFaturamento2::AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente,
                                          const QString& PDuplicata, const QString& PNossoNumero,
                                          const QString& PDigNossoNumero, TSQLConnection* PConexao) {
    dmFaturamento2Server->AtualizaNossoNumero(pEmpresa, pRevenda, PTitulo, PCliente, PDuplicata, PNossoNumero,
                                              PDigNossoNumero, PConexao);
}

double TdmFaturamento2::CalculoDaComissao(int PFormula, double PComissao, int POperacao, int POrdem,
                                          const QString& PTipoItem, int PEmpresa, int PRevenda) {
    return dmFaturamento2Server->CalculoDaComissao(PFormula, PComissao, POperacao, POrdem, PTipoItem, PEmpresa,
                                                   PRevenda);
}

double TdmFaturamento2::CalculoDaComissaoMec(int PFormula, double PComissao, double PValServico, double PValDesconto,
                                             double PHoraFaturada, double PHoraTrabalhada, double PValorFranquia,
                                             const QString& PFormaComissao) {
    return dmFaturamento2Server->CalculoDaComissaoMec(PFormula, PComissao, PValServico, PValDesconto, PHoraFaturada,
                                                      PHoraTrabalhada, PValorFranquia, PFormaComissao);
}

double TdmFaturamento2::CalculoDaComissaoHonda(int PFormula, double PComissao, int PNroOS, int PEmpresa, int PRevenda) {
    return dmFaturamento2Server->CalculoDaComissaoHonda(PFormula, PComissao, PNroOS, PEmpresa, PRevenda);
}

void TdmFaturamento2::GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                      const QString& pTipoTransacao, int pContador) {
    dmFaturamento2Server->GravaNFChrysler(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2::GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                  const QString& pTipoTransacao, int pContador) {
    dmFaturamento2Server->GravaNFFiat(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador);
}

void TdmFaturamento2::GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                                   const QString& pTipoTransacao, int pContador) {
    dmFaturamento2Server->GravaNFSugar(pEmpresa, pRevenda, pNroNF, pSerieNF, pTipoTransacao, pContador,
                                       ZuboUtils::cbMensagemUtils);
}

bool TdmFaturamento2::VerificaTipoClienteObr(const QString& pTipoCliente) {
    return dmFaturamento2Server->VerificaTipoClienteObr(pTipoCliente);
}

// --- in-memory data sets ----------------------------------------------------------------------------------

const QList<TdmFaturamento2::TCampoTexto> TdmFaturamento2::kCamposObr2{{"NOME_CAMPO", 40}, {"DESCRICAO_CAMPO", 40}};
const QList<TdmFaturamento2::TCampoTexto> TdmFaturamento2::kToboaoSerra{{"TRANSACAO", 5}, {"COD_ATIVIDADE", 10}};

void TdmFaturamento2::DefineTextos(TClientDataSet* cds, const QList<TCampoTexto>& campos) {
    // Clearing the definitions first means a repeated call redefines the fields instead of
    // appending duplicates.
    cds->FieldDefs().clear();
    for (const TCampoTexto& c : campos)
        cds->FieldDefs().Add(QLatin1String(c.Nome), ftString, c.Tamanho);
}

void TdmFaturamento2::RecriaVazio(TClientDataSet* cds, const QList<TCampoTexto>& campos) {
    // The data set must be closed before its definitions change. Its rows are discarded, and
    // CreateDataSet rebuilds it empty from the fresh definitions.
    cds->Close();
    DefineTextos(cds, campos);
    cds->IndexDefs().clear();
    cds->CreateDataSet();
}

void TdmFaturamento2::AbreCdsToboao() {
    RecriaVazio(cdsToboaoSerra, kToboaoSerra);
}

void TdmFaturamento2::cdsTituloAuxBeforePost(TDataSet* DataSet) {
    // Example: with VALOR 100, VALOR_SELECIONADO 150 and Vlr_Maximo_Adto 80, the first cap lowers
    // the selection to 100 and the second to 80. While Vlr_Maximo_Adto is still 0, any positive
    // selection ends as 0.
    TField* selecionado = DataSet->FieldByName(QStringLiteral("VALOR_SELECIONADO"));
    const double valor = DataSet->FieldByName(QStringLiteral("VALOR"))->AsFloat();
    if (valor < selecionado->AsFloat()) selecionado->SetAsFloat(valor);
    if (selecionado->AsFloat() > Vlr_Maximo_Adto) selecionado->SetAsFloat(Vlr_Maximo_Adto);
}

// --- the program's module -----------------------------------------------------------------------------------

TdmFaturamento2* Faturamento2() {
    // Once created, the module is returned as it is, whatever connection it holds.
    if (dmFaturamento2) return dmFaturamento2;
    if (!dmGeral || !dmGeral->Conexao()) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    // The application owns the new module. No general-functions module is passed, so Funcoes falls
    // back to the program's dmFuncoesGerais.
    return new TdmFaturamento2(QCoreApplication::instance(), dmGeral->Conexao());
}

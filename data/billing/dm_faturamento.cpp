/*
 * Billing data module. It creates its client and DML data sets from the two name lists, binds each
 * member pointer by component name, then pairs them with a server module on the general
 * connection. It then fetches parameters and installs its handlers in a fixed order. The global
 * dmFaturamento points to the live instance. Faturamento() creates it on first use and deletes it
 * if field preparation fails. Geral and Funcoes prefer the modules handed in and fall back to the
 * global ones.
 */
#include "data/billing/dm_faturamento.h"

#include <QCoreApplication>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/campos_dinamicos.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;

TdmFaturamento* dmFaturamento = nullptr;

namespace {

// The declaration table: every client data set and the DML data sets, in component order.
const QList<TClientDataSetDecl>& ClientDataSets() {
    // Built once, client data sets first, then the DML data sets flagged true.
    static const QList<TClientDataSetDecl> lista = [] {
        QList<TClientDataSetDecl> l;
#define PELMAR_DECLARACAO_CDS(n) l.append({QStringLiteral(#n)});
        PELMAR_FATURAMENTO_CDS(PELMAR_DECLARACAO_CDS)
#undef PELMAR_DECLARACAO_CDS
#define PELMAR_DECLARACAO_SDS(n) l.append({QStringLiteral(#n), true});
        PELMAR_FATURAMENTO_SDS(PELMAR_DECLARACAO_SDS)
#undef PELMAR_DECLARACAO_SDS
        return l;
    }();
    return lista;
}

} // namespace

TdmFaturamento::TdmFaturamento(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral, TdmFuncoesGerais* funcoes)
    : TDataModule(owner, QStringLiteral("dmFaturamento")), conexao_(conexao), geral_(geral), funcoes_(funcoes) {
    // The components must exist before the lookups below, which find them by the same macro names.
    CriaClientDataSets(*this, ClientDataSets());
#define PELMAR_LIGA_CDS(n) n = FindComponentAs<TClientDataSet>(QStringLiteral(#n));
    PELMAR_FATURAMENTO_CDS(PELMAR_LIGA_CDS)
#undef PELMAR_LIGA_CDS
#define PELMAR_LIGA_SDS(n) n = FindComponentAs<cnx::TSQLDataSetTarnek>(QStringLiteral(#n));
    PELMAR_FATURAMENTO_SDS(PELMAR_LIGA_SDS)
#undef PELMAR_LIGA_SDS
    cdsDespesaRateioCalc = Create<TClientDataSet>(QStringLiteral("cdsDespesaRateioCalc"));
    // The stored field definitions of the download authorisations.
    cdsAutorizaDownloadNfe->FieldDefs().Add(QStringLiteral("CLIENTE"), ftBCD, 4, true);
    // The names are filled in by cdsAutorizaDownloadNfeCalcFields.
    cdsAutorizaDownloadNfe->OnCalcFields = [this](TDataSet* d) { cdsAutorizaDownloadNfeCalcFields(d); };
    CreateAsInstance(dmFaturamento, this, [this] { DataModuleCreate(); });
}

TdmFaturamento::~TdmFaturamento() {
    // The global is cleared only when it still points to this instance.
    if (dmFaturamento == this) dmFaturamento = nullptr;
}

void TdmFaturamento::DataModuleCreate() {
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    dmFaturamentoServer = new TdmFaturamentoServer(this, conexao);
    // Data sets are matched to the server's components by name with exact letter case; with no
    // connection, a null connection is handed on. Each data set without parameters then takes
    // those of its server statement.
    PairWithServer(this, dmFaturamentoServer, conexao, TNameCase::Exact);
    // The parameters of each data set are those of its server statement.
    for (TClientDataSet* cds : ComponentsOf<TClientDataSet>())
        if (cds->Provider() && cds->Params().Count() == 0) cds->FetchParams();
    InstalaLog();
    InstalaPadroes();
    InstalaMascaras();
    InstalaRegras();
    InstalaMovimento();
    InstalaOrcamento();
    // The server module's own setup runs only after all client-side handlers are installed.
    dmFaturamentoServer->CriadmServer();
    bPbSenhaAlterada = false;
}

TdmGeral& TdmFaturamento::Geral() const {
    // Throws, with a Portuguese message, when neither the injected nor the global general module
    // exists.
    TdmGeral* g = geral_ ? geral_.data() : dmGeral;
    if (!g) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    return *g;
}

TdmFuncoesGerais& TdmFaturamento::Funcoes() const {
    TdmFuncoesGerais* f = funcoes_ ? funcoes_.data() : dmFuncoesGerais;
    if (!f) throw rtl::Exception(QStringLiteral("O módulo de funções gerais ainda não foi criado."));
    return *f;
}

void TdmFaturamento::AntesDoPost(TDataSet* DataSet, TDataSetNotifyEvent regra) {
    TDataSetNotifyEvent seguinte = DataSet->BeforePost;
    // The new rule runs before the earlier handler: after AntesDoPost(d, A) then AntesDoPost(d,
    // B), a post runs B, then A.
    DataSet->BeforePost = [regra = std::move(regra), seguinte = std::move(seguinte)](TDataSet* d) {
        regra(d);
        if (seguinte) seguinte(d);
    };
}

// --- run-time fields of the download authorisations ---------------------------------------------------------

void TdmFaturamento::PreparaCampos() {
    TdmGeral& geral = Geral();
    geral.PreparaCamposSds(QStringLiteral("SELECT * FROM GER_NFE_AUTXML WHERE CLIENTE = -1"), cdsAutorizaDownloadNfe,
                           false);
    // NOME is a calculated string of 40 characters.
    geral.IncluiCampoStringCalculado(cdsAutorizaDownloadNfe, QStringLiteral("NOME"), QStringLiteral("NOME"), 40);
}

void TdmFaturamento::cdsAutorizaDownloadNfeCalcFields(TDataSet* DataSet) {
    TField* nome = DataSet->FindField(QStringLiteral("NOME"));
    // Until PreparaCampos has added NOME as a calculated field, the handler does nothing.
    if (!nome || nome->FieldKind != fkCalculated) return;
    // One query on sdsCon per calculated row; it is closed before and after, so sdsCon is free for
    // other uses. A client that is not found gives an empty name, and a long name is cut to the
    // field's 40 characters.
    sdsCon->Close();
    sdsCon->CommandText = QStringLiteral("SELECT NOME FROM FAT_CLIENTE WHERE CLIENTE = ") +
                          rtl::IntToStr(DataSet->FieldByName(QStringLiteral("CLIENTE"))->AsInteger());
    sdsCon->Open();
    nome->SetAsString(sdsCon->Eof() ? QString() : sdsCon->Fields()[0]->AsString().left(40));
    sdsCon->Close();
}

// --- the program's module -----------------------------------------------------------------------------------

TdmFaturamento* Faturamento() {
    if (dmFaturamento) return dmFaturamento;
    // A new module needs the general module and its connection.
    if (!dmGeral || !dmGeral->Conexao()) throw rtl::Exception(QStringLiteral("O módulo geral ainda não foi criado."));
    // The application instance owns the module.
    auto* modulo = new TdmFaturamento(QCoreApplication::instance(), dmGeral->Conexao());
    try {
        modulo->PreparaCampos();
    } catch (...) {
        // The destructor also clears the global set during construction, so a failed creation
        // leaves no dangling instance.
        delete modulo;
        throw;
    }
    return modulo;
}

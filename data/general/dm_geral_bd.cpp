/*
 * Sets up the client module for parts selection and messages. The constructor creates the declared
 * client data sets and stores them in typed members. It then installs the specific handlers and
 * gives every data set still lacking a before-open handler the standard one. Last, it registers
 * the module as the global instance and runs DataModuleCreate, which builds the server module in
 * the same process and pairs with it. Run-time fields are built lazily on the first standard open.
 * Two methods pass parameters straight through to the server module and return results through
 * reference outputs.
 */
#include "data/general/dm_geral_bd.h"

#include "connection/sql_dataset_tarnek.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"

#include <functional>

using namespace dal;

// The destructor clears this pointer, but only while it still points at the module being
// destroyed.
TdmGeralBD* dmGeralBD = nullptr;

namespace {

// The client data sets bound to a provider (in component order) and their parameters; each opens through
// the module's before-open step instead of the standard handlers.
const QList<TClientDataSetDecl>& ClientDataSets() {
    // A function-local static, built on the first call and shared by the constructor's two passes
    // over it. The second flag is true only for the four sds entries.
    static const QList<TClientDataSetDecl> lista{
        {"cdsRevenda", false, false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsDetPeca", false, false, {"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}},
        {"cdsAlternativa", false, false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsSelPeca", false, false},
        {"cdsKitCon", false, false, {"EMPRESA", "KIT"}},
        {"cdsMensagemRec", false, false, {"DataIni", "Usuario"}},
        {"cdsMensagemEnv", false, false, {"DataIni", "Usuario"}},
        {"cdsPrecoRegiao", false, false},
        {"cdsObjetivoDepartamento", false, false},
        {"cdscustoRentabilidade", false, false},
        {"cdsCustoRentabilidadeLote", false, false},
        {"sdsMensagemRec2", true, false},
        {"sdsSelPeca2", true, false},
        {"sdsItensPromo", true, false},
        {"sdsAux", true, false},
    };
    return lista;
}

} // namespace

// The order matters: components first, then member pointers, then the specific handlers, then the
// default before-open, and only then DataModuleCreate.
TdmGeralBD::TdmGeralBD(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmGeralBD")), conexao_(conexao) {
    CriaClientDataSets(*this, ClientDataSets());
    // Both lookups go by component name, so each member below must match its name in the
    // declaration list exactly.
    auto cds = [this](const char* nome) { return FindComponentAs<TClientDataSet>(QLatin1String(nome)); };
    auto sds = [this](const char* nome) { return FindComponentAs<cnx::TSQLDataSetTarnek>(QLatin1String(nome)); };
    cdsRevenda = cds("cdsRevenda");
    cdsDetPeca = cds("cdsDetPeca");
    cdsAlternativa = cds("cdsAlternativa");
    cdsSelPeca = cds("cdsSelPeca");
    cdsKitCon = cds("cdsKitCon");
    cdsMensagemRec = cds("cdsMensagemRec");
    cdsMensagemEnv = cds("cdsMensagemEnv");
    cdsPrecoRegiao = cds("cdsPrecoRegiao");
    cdsObjetivoDepartamento = cds("cdsObjetivoDepartamento");
    cdscustoRentabilidade = cds("cdscustoRentabilidade");
    cdsCustoRentabilidadeLote = cds("cdsCustoRentabilidadeLote");
    sdsMensagemRec2 = sds("sdsMensagemRec2");
    sdsSelPeca2 = sds("sdsSelPeca2");
    sdsItensPromo = sds("sdsItensPromo");
    sdsAux = sds("sdsAux");
    // This must run before the loop below. The loop fills BeforeOpen only where it is empty, so
    // cdsSelPeca keeps the handler installed here.
    InstalaEventos();
    for (const TClientDataSetDecl& d : ClientDataSets()) {
        auto* ds = FindComponentAs<TClientDataSet>(d.Name);
        // The handler is bound to this module, so the data sets must not fire it after the module
        // is gone.
        if (!ds->BeforeOpen) ds->BeforeOpen = [this](TDataSet* dataSet) { cdsPadraoBeforeOpen(dataSet); };
    }

    // DataModuleCreate runs through this call, after every handler is in place.
    CreateAsInstance(dmGeralBD, this, [this] { DataModuleCreate(); });
}

TdmGeralBD::~TdmGeralBD() {
    // A second module, or a module that was never registered, leaves the global pointer alone.
    if (dmGeralBD == this) dmGeralBD = nullptr;
}

void TdmGeralBD::DataModuleCreate() {
    // conexao_ is a QPointer, so a connection that was never given, or has since been destroyed,
    // reaches the server as null.
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    dmGeralBDServer = new TdmGeralBDServer(this, conexao);
    // Client and server data sets are matched by name with letter case ignored. For example,
    // cdsRevenda pairs with a provider named dspRevenda, dsprevenda or any other casing.
    PairWithServer(this, dmGeralBDServer, conexao, TNameCase::IgnoreCase);
    // Resetting the flag makes the first standard open build the run-time fields.
    dtsspreparados = false;
    Promocoes.clear();
    Validades.clear();
    sPbValorizacao.clear();
    dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
    iPvItemEstoque = 0;
    dPvDisponivel = 0;
    dPvPrecoCusto = 0;
}

void TdmGeralBD::InstalaEventos() {
    using namespace std::placeholders;
    // Binds a member-function pointer to this module, making it a handler that takes the data set.
    auto evento = [this](void (TdmGeralBD::*metodo)(TDataSet*)) { return std::bind(metodo, this, _1); };
    cdsSelPeca->BeforeOpen = evento(&TdmGeralBD::cdsSelPecaBeforeOpen);
    cdsSelPeca->AfterOpen = evento(&TdmGeralBD::cdsSelPecaAfterOpen);
    cdsSelPeca->OnCalcFields = evento(&TdmGeralBD::cdsSelPecaCalcFields);
    cdsRevenda->AfterOpen = evento(&TdmGeralBD::cdsRevendaAfterOpen);
    cdsAlternativa->AfterOpen = evento(&TdmGeralBD::cdsAlternativaAfterOpen);
    cdsKitCon->AfterOpen = evento(&TdmGeralBD::cdsKitConAfterOpen);
    cdsDetPeca->AfterOpen = evento(&TdmGeralBD::cdsDetPecaAfterOpen);

    // The message lists and the planning tables write the change log; each post is applied at once, with its
    // log in one transaction.
    for (TClientDataSet* ds : {cdsMensagemRec, cdsMensagemEnv}) {
        // The key is a semicolon-separated field list that identifies a message row in the change
        // log.
        DeclaraTabelaLog(ds, QStringLiteral("GER_MENSAGEM"),
                         QStringLiteral("DTA_MENSAGEM;USUARIO_ORIGEM;USUARIO_DESTINO"));
        ds->AfterOpen = evento(&TdmGeralBD::cdsMensagemRecAfterOpen);
        ds->OnCalcFields = evento(&TdmGeralBD::cdsMensagemRecCalcFields);
        ds->AfterPost = StandardAfterPost;
        // Each post is applied at once instead of waiting for a batch apply.
        SetAppliesEachPost(ds, true);
    }
    cdsMensagemRec->BeforePost = evento(&TdmGeralBD::cdsMensagemRecBeforePost);
    cdsMensagemRec->BeforeDelete = evento(&TdmGeralBD::cdsMensagemRecBeforeDelete);
    cdsMensagemRec->AfterDelete = evento(&TdmGeralBD::cdsMensagemRecAfterDelete);
    cdsMensagemEnv->BeforePost = evento(&TdmGeralBD::cdsMensagemEnvBeforePost);
    cdsMensagemEnv->BeforeDelete = evento(&TdmGeralBD::cdsMensagemEnvBeforeDelete);
    cdsMensagemEnv->AfterDelete = evento(&TdmGeralBD::cdsMensagemEnvAfterDelete);

    // One row per planning data set: its log table, its key and its six handlers, installed by the
    // loop below.
    struct TPlano {
        TClientDataSet* DataSet;
        const char* Tabela;
        QString Chave;
        void (TdmGeralBD::*AfterOpen)(TDataSet*);
        void (TdmGeralBD::*BeforePost)(TDataSet*);
        void (TdmGeralBD::*AfterPost)(TDataSet*);
        void (TdmGeralBD::*AfterCancel)(TDataSet*);
        void (TdmGeralBD::*BeforeDelete)(TDataSet*);
        void (TdmGeralBD::*AfterDelete)(TDataSet*);
    };
    const QString chave = QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES");
    // The lot table's key extends the plan key. For example,
    // "EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES" plus ";LOTE_ECONOMICO" gives five key fields.
    const TPlano planos[] = {
        {cdsObjetivoDepartamento, "GER_OBJETIVO_DEPARTAMENTO", chave, &TdmGeralBD::cdsObjetivoDepartamentoAfterOpen,
         &TdmGeralBD::cdsObjetivoDepartamentoBeforePost, &TdmGeralBD::cdsObjetivoDepartamentoAfterPost,
         &TdmGeralBD::cdsObjetivoDepartamentoAfterCancel, &TdmGeralBD::cdsObjetivoDepartamentoBeforeDelete,
         &TdmGeralBD::cdsObjetivoDepartamentoAfterDelete},
        {cdscustoRentabilidade, "GER_CUSTO_RENTABILIDADE", chave, &TdmGeralBD::cdscustoRentabilidadeAfterOpen,
         &TdmGeralBD::cdscustoRentabilidadeBeforePost, &TdmGeralBD::cdscustoRentabilidadeAfterPost,
         &TdmGeralBD::cdscustoRentabilidadeAfterCancel, &TdmGeralBD::cdscustoRentabilidadeBeforeDelete,
         &TdmGeralBD::cdscustoRentabilidadeAfterDelete},
        {cdsCustoRentabilidadeLote, "GER_CUSTO_RENTABILIDADE_LOTE", chave + QStringLiteral(";LOTE_ECONOMICO"),
         &TdmGeralBD::cdsCustoRentabilidadeLoteAfterOpen, &TdmGeralBD::cdsCustoRentabilidadeLoteBeforePost,
         &TdmGeralBD::cdsCustoRentabilidadeLoteAfterPost, &TdmGeralBD::cdsCustoRentabilidadeLoteAfterCancel,
         &TdmGeralBD::cdsCustoRentabilidadeLoteBeforeDelete, &TdmGeralBD::cdsCustoRentabilidadeLoteAfterDelete},
    };
    for (const TPlano& p : planos) {
        DeclaraTabelaLog(p.DataSet, QLatin1String(p.Tabela), p.Chave);
        p.DataSet->AfterOpen = evento(p.AfterOpen);
        p.DataSet->BeforePost = evento(p.BeforePost);
        p.DataSet->AfterPost = evento(p.AfterPost);
        p.DataSet->AfterCancel = evento(p.AfterCancel);
        p.DataSet->BeforeDelete = evento(p.BeforeDelete);
        p.DataSet->AfterDelete = evento(p.AfterDelete);
        SetAppliesEachPost(p.DataSet, true); // the after-post ends in the standard apply
    }
}

void TdmGeralBD::PreparaCampos() {
    // After one success, every later standard open skips the field build.
    if (dtsspreparados) return;
    // The field build needs the general module, so it fails with this message before touching any
    // field.
    if (!dmGeral) throw rtl::Exception(QStringLiteral("O módulo geral não foi criado."));
    try {
        PreparaCamposPecas();
        PreparaCamposMensagens();
    } catch (...) {
        // Clears every field of the four lists, so no partial set is left behind. Since
        // dtsspreparados stays false, the next open builds them again from nothing.
        for (TClientDataSet* ds : {cdsAlternativa, cdsSelPeca, cdsMensagemRec, cdsMensagemEnv})
            while (ds->FieldCount() > 0)
                ds->RemoveField(ds->Fields()[0]);
        // Rethrows the original error, so the open that triggered the build fails with it.
        throw;
    }
    // Set only after both builds have succeeded.
    dtsspreparados = true;
}

// The cast assumes the handler is only installed on client data sets.
void TdmGeralBD::cdsPadraoBeforeOpen(TDataSet* DataSet) {
    PreparaCampos();
    // The binding is redone at every open, not just once.
    BindToServerProvider(static_cast<TClientDataSet*>(DataSet), dmGeralBDServer, TNameCase::IgnoreCase);
}

// --- forwards to the server module ------------------------------------------------------------------------

void TdmGeralBD::AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                                 int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                                 int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao,
                                 const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                                 double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco) {
    // Pure forward: the outputs, from pGiroIdeal to pTemPromocao, are written by the server module
    // through the references.
    dmGeralBDServer->AtualizaSelPeca(pGiroIdeal, pPrecoReal, pPrecoCusto, pDisponivel, pPrazoEntrega, pClABC123,
                                     pTemPromocao, pItemEstoque, pItemEstoqueSubstituto, pPreco, pValorizacao,
                                     pPromocoes, pPctPolitica1Gar, pPctPolitica2Gar, pPctPolitica3Gar, pPctPolitica4Gar,
                                     pValPreco);
}

void TdmGeralBD::RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha) {
    // Pure forward: pPercAcrescimoPartilha receives the server's result for the CFOP and the
    // client's state.
    dmGeralBDServer->RetornaPercAcrePartilha(pCFOP, pUFCliente, pPercAcrescimoPartilha);
}

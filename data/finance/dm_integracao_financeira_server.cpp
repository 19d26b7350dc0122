/*
 * Server module that posts a billing operation's financial side: receivables, cancellation,
 * returns and vehicle-title adjustments. The SQL data sets are created from a static table and
 * kept in members. IntegraFinanceiro is the entry point: it resets the per-call state, points the
 * working data sets at the given connection and runs Integra. It uses its own transaction with a
 * retry on conflict when the caller has none, and the caller's transaction otherwise. Erro is
 * shared across the steps; when it is set in the module's own transaction, everything is rolled
 * back and false is returned. Finance-library operations hand over the session and then bind the
 * library's C functions.
 */
#include "data/finance/dm_integracao_financeira_server.h"

#include "data/general/module_libraries.h"
#include "data/general/numeracao.h"
#include "data/finance/nota_fiscal_devolucao.h"
#include "data/finance/zq_financeiro01_api.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

// The first module constructed registers itself here, and only that instance clears it when
// destroyed.
TdmIntegracaoFinanceiraServer* dmIntegracaoFinanceiraServer = nullptr;

namespace {

using M = TdmIntegracaoFinanceiraServer;

// The SQL data sets and the client data sets by name, with the member each one is kept in.
struct TSdsMembro {
    const char* Nome;
    TSQLDataSet* M::*Membro;
};
struct TCdsMembro {
    const char* Nome;
    TClientDataSet* M::*Membro;
};

// A run that ends with Erro set in the call's own transaction leaves through this, so the transaction is rolled
// back; it never leaves IntegraFinanceiro.
struct TAbortaChamada {};

} // namespace

// The list is built once, on the first call. The first eighteen data sets get upWhereAll and the
// flag false. The three auxiliary ones only allow command text.
const QList<TServerDataSet>& TdmIntegracaoFinanceiraServer::DataSets() {
    const TProviderOptions texto = poAllowCommandText;
    static const QList<TServerDataSet> lista = [&] {
        QList<TServerDataSet> l;
        for (const char* nome :
             {"sdsInformacaoNota", "sdsCondicoesNota", "sdsCondicaoDias", "sdsFormaPagamento", "sdsInformacaoFormula",
              "sdsCondicaoDiasPolitica", "sdsTaxaAdministradora", "sdsParametro", "sdsIntegraFinanceiro", "sdsAux",
              "sdsAuxA", "sdsTitulosLancados", "sdsSaldoCaixa", "sdsDevolucoes", "sdsPagamentos", "sdsVeiPagamento",
              "sdsInformacaoVeiculo", "sdsPagamentoPorConta"})
            l.append({QLatin1String(nome), {}, {}, upWhereAll, false});
        // Only these three auxiliary data sets accept SQL sent as command text.
        for (const char* nome : {"sdsAuxiliar", "sdsAuxiliarA", "sdsAuxiliarB"})
            l.append({QLatin1String(nome), {}, texto});
        return l;
    }();
    return lista;
}

TdmIntegracaoFinanceiraServer::TdmIntegracaoFinanceiraServer(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral)
    : TServerModule(owner, QStringLiteral("dmIntegracaoFinanceiraServer"),
                    ServerModulePolicy(QStringLiteral("TdmIntegracaoFinanceiraServer")),
                    conexao ? conexao->SQLConnection : nullptr),
      conexao_(conexao), geral_(geral) {
    // The name-to-member tables let the constructor fill every member in a loop. The names must
    // match those in DataSets().
    static const TSdsMembro sds[] = {
        {"sdsInformacaoNota", &M::sdsInformacaoNota},
        {"sdsCondicoesNota", &M::sdsCondicoesNota},
        {"sdsCondicaoDias", &M::sdsCondicaoDias},
        {"sdsFormaPagamento", &M::sdsFormaPagamento},
        {"sdsInformacaoFormula", &M::sdsInformacaoFormula},
        {"sdsCondicaoDiasPolitica", &M::sdsCondicaoDiasPolitica},
        {"sdsTaxaAdministradora", &M::sdsTaxaAdministradora},
        {"sdsParametro", &M::sdsParametro},
        {"sdsIntegraFinanceiro", &M::sdsIntegraFinanceiro},
        {"sdsAux", &M::sdsAux},
        {"sdsAuxA", &M::sdsAuxA},
        {"sdsAuxiliar", &M::sdsAuxiliar},
        {"sdsAuxiliarA", &M::sdsAuxiliarA},
        {"sdsAuxiliarB", &M::sdsAuxiliarB},
        {"sdsTitulosLancados", &M::sdsTitulosLancados},
        {"sdsSaldoCaixa", &M::sdsSaldoCaixa},
        {"sdsDevolucoes", &M::sdsDevolucoes},
        {"sdsPagamentos", &M::sdsPagamentos},
        {"sdsVeiPagamento", &M::sdsVeiPagamento},
        {"sdsInformacaoVeiculo", &M::sdsInformacaoVeiculo},
        {"sdsPagamentoPorConta", &M::sdsPagamentoPorConta},
    };
    static const TCdsMembro cds[] = {
        {"cdsInformacaoNota", &M::cdsInformacaoNota},
        {"cdsCondicoesNota", &M::cdsCondicoesNota},
        {"cdsCondicaoDias", &M::cdsCondicaoDias},
        {"cdsFormaPagamento", &M::cdsFormaPagamento},
        {"cdsInformacaoFormula", &M::cdsInformacaoFormula},
        {"cdsCondicaoDiasPolitica", &M::cdsCondicaoDiasPolitica},
        {"cdsTitulosPolitica", &M::cdsTitulosPolitica},
        {"cdsTitulosLancados", &M::cdsTitulosLancados},
        {"cdsDevolucoes", &M::cdsDevolucoes},
        {"cdsPagamentos", &M::cdsPagamentos},
        {"cdsPagamentoPorConta", &M::cdsPagamentoPorConta},
    };
    // The data sets must exist before FindComponentAs looks them up by name. The client data sets
    // are created directly and are not found by name. DataModuleCreate runs only after every
    // member has been set.
    CriaDataSets(DataSets());
    for (const TSdsMembro& s : sds)
        this->*s.Membro = FindComponentAs<TSQLDataSet>(QLatin1String(s.Nome));
    for (const TCdsMembro& c : cds)
        this->*c.Membro = Create<TClientDataSet>(QLatin1String(c.Nome));
    DataModuleCreate();
    // A second module does not replace the global pointer.
    if (!dmIntegracaoFinanceiraServer) dmIntegracaoFinanceiraServer = this;
}

TdmIntegracaoFinanceiraServer::~TdmIntegracaoFinanceiraServer() {
    if (dmIntegracaoFinanceiraServer == this) dmIntegracaoFinanceiraServer = nullptr;
    DSServerModuleDestroy();
}

// The module is still returned when CriadmServer rejects the version. In that case a warning names
// the library and the version, and bPbEncerraAplicacao asks the application to end. The caller
// takes ownership of the raw pointer.
TdmIntegracaoFinanceiraServer* CriaDmIntegracaoFinanceira(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral) {
    auto modulo = std::make_unique<TdmIntegracaoFinanceiraServer>(owner, conexao, geral);
    QString versao;
    if (!modulo->CriadmServer(versao)) {
        AvisaVersaoIncompativel(QLatin1String(zqfinanceiro01::kBiblioteca) + QStringLiteral(".dll"), versao);
        modulo->bPbEncerraAplicacao = true;
    }
    return modulo.release();
}

// Pads on the left with zeros up to largura and never cuts. For example, (7, 3) gives "007" and
// (1234, 3) gives "1234".
QString ZerosEsquerda(int valor, int largura) {
    QString texto = QString::number(valor);
    while (texto.size() < largura)
        texto.prepend(QLatin1Char('0'));
    return texto;
}

// --- services of the neighbouring modules -----------------------------------------------------------------

int TdmIntegracaoFinanceiraServer::BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda,
                                                          const QString& PTabela, const QString& PCampo,
                                                          int PIncremento) {
    // Uses the module's own general module when it was given one, and the global dmGeral
    // otherwise. The number is then passed through NumeroValido together with its table and field.
    TdmGeral* geral = geral_ ? geral_.data() : dmGeral;
    return NumeroValido(geral->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento),
                        PTabela, PCampo);
}

bool TdmIntegracaoFinanceiraServer::PermissaoFuncao(int PUsuario, int PFuncao) {
    TdmGeral* geral = geral_ ? geral_.data() : dmGeral;
    return geral->PermissaoFuncao(PUsuario, PFuncao);
}

int TdmIntegracaoFinanceiraServer::ExecutaSQLInteger(const QString& sPfComando) {
    // Runs on the connection module passed to the constructor.
    return conexao_->ExecutaSQLInteger(sPfComando);
}

int TdmIntegracaoFinanceiraServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela,
                                                      const QString& PCampo, int PIncremento) {
    TdmGeral* geral = geral_ ? geral_.data() : dmGeral;
    return NumeroValido(geral->BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, PIncremento), PTabela, PCampo);
}

bool TdmIntegracaoFinanceiraServer::EmTransacao() const {
    return conexao_->EmTransacao();
}

// --- the entry --------------------------------------------------------------------------------------------

const QStringList& TdmIntegracaoFinanceiraServer::DataSetsDeTrabalho() {
    // The data sets that the work reads. Each is closed after every call, so the next call starts
    // with fresh queries.
    static const QStringList lista{
        "sdsIntegraFinanceiro",
        "cdsInformacaoNota",
        "sdsInformacaoNota",
        "cdsInformacaoFormula",
        "sdsInformacaoFormula",
        "cdsCondicoesNota",
        "sdsCondicoesNota",
        "cdsCondicaoDias",
        "sdsCondicaoDias",
        "sdsTaxaAdministradora",
        "cdsTitulosLancados",
        "sdsTitulosLancados",
        "sdsSaldoCaixa",
        "cdsDevolucoes",
        "sdsDevolucoes",
        "cdsPagamentoPorConta",
        "sdsPagamentoPorConta",
        "sdsVeiPagamento",
        "cdsFormaPagamento",
        "sdsFormaPagamento",
        "sdsParametro",
        "sdsAuxiliar",
        "sdsAux",
    };
    return lista;
}

// Repoints the working SQL data sets at the connection of each call, so queries run inside the
// caller's or the module's transaction.
void TdmIntegracaoFinanceiraServer::ConectaDataSets(TSQLConnection* Conexao) {
    // sdsPagamentos keeps the connection it has.
    for (TSQLDataSet* sds : {sdsCondicoesNota,
                             sdsIntegraFinanceiro,
                             sdsInformacaoNota,
                             sdsInformacaoFormula,
                             sdsCondicaoDias,
                             sdsTaxaAdministradora,
                             sdsTitulosLancados,
                             sdsSaldoCaixa,
                             sdsDevolucoes,
                             sdsVeiPagamento,
                             sdsFormaPagamento,
                             sdsParametro,
                             sdsAux,
                             sdsAuxiliar,
                             sdsAuxA,
                             sdsAuxiliarA,
                             sdsAuxiliarB,
                             sdsInformacaoVeiculo,
                             sdsCondicaoDiasPolitica,
                             sdsPagamentoPorConta})
        sds->SetSQLConnection(Conexao);
}

void TdmIntegracaoFinanceiraServer::FechaDataSetsDeTrabalho() {
    for (const QString& nome : DataSetsDeTrabalho()) {
        try {
            // Names that find no component are skipped.
            if (auto* ds = FindComponentAs<TDataSet>(nome)) ds->Close();
        } catch (...) {
            // Every data set is closed even when one of them fails to.
        }
    }
}

// Erro is reset, so a failure from an earlier call does not carry over. The date is converted
// before any work, so unreadable text raises before the transaction starts. The answer is the
// opposite of Erro after the run.
bool TdmIntegracaoFinanceiraServer::IntegraFinanceiro(TSQLConnection* Conexao, int Empresa, int Revenda,
                                                      int FatOperacao, const QString& BancoDados,
                                                      const QString& NotaFatura, const QString& TipoIntegracao,
                                                      const QString& DataProcessamento, TDBXCallback* cbPfMensagem,
                                                      int pUsuario, const QString& Tipo,
                                                      const QString& TestaCaixaAberto) {
    // The answer tells about this call only.
    Erro = false;
    // sdsAuxiliarB is not in the working list, so it is closed here, at the start of each call.
    sdsAuxiliarB->Close();
    // Only the first character of NotaFatura is kept. An empty text gives the null character.
    NotaFiscalFatura = NotaFatura.isEmpty() ? QChar() : NotaFatura.at(0);
    DataAtual = rtl::StrToDateTime(DataProcessamento);
    ConectaDataSets(Conexao);

    RodaNaTransacao(Conexao, [&] {
        Integra(Conexao, Empresa, Revenda, FatOperacao, BancoDados, TipoIntegracao, cbPfMensagem, pUsuario, Tipo,
                TestaCaixaAberto);
    });
    return !Erro;
}

// transacaoPropria_ records whether this call opened the transaction; RepassaConflito reads it
// during the work. When the caller already holds a transaction, the work runs once with no retry,
// and Erro is left for the caller to act on.
void TdmIntegracaoFinanceiraServer::RodaNaTransacao(TSQLConnection* Conexao, const std::function<void()>& trabalho) {
    transacaoPropria_ = !Conexao->InTransaction();
    // Whatever way the work ends, the module is left ready for the next call.
    struct TFim {
        TdmIntegracaoFinanceiraServer* m;
        // Runs on every exit, including exceptions: the own-transaction flag and ValorAdTroco are
        // reset and the working data sets are closed.
        ~TFim() {
            m->transacaoPropria_ = false;
            m->ValorAdTroco = 0;
            m->FechaDataSetsDeTrabalho();
        }
    } fim{this};
    if (!transacaoPropria_) {
        trabalho();
        return;
    }
    // RetryOnConflict may run the whole transaction again, and Integra resets its own totals to
    // allow for that. TAbortaChamada is caught inside the retried block, so a rollback caused by
    // Erro is not retried.
    RetryOnConflict([&] {
        try {
            RunInTransaction(Conexao, [&] {
                trabalho();
                // Throwing here makes RunInTransaction roll back the run's writes instead of
                // committing them.
                if (Erro) throw TAbortaChamada();
            });
        } catch (const TAbortaChamada&) {
            // Rolled back: the answer false tells it.
        }
    });
}

// TipoIntegracao is taken by value because a return note can change it for this run.
void TdmIntegracaoFinanceiraServer::Integra(TSQLConnection* Conexao, int Empresa, int Revenda, int FatOperacao,
                                            const QString& BancoDados, QString TipoIntegracao,
                                            TDBXCallback* cbPfMensagem, int pUsuario, const QString& Tipo,
                                            const QString& TestaCaixaAberto) {
    // A run starts afresh: a conflict may have sent the call back here.
    Erro = false;
    // The running totals start from zero, because a run repeated after a conflict must not add to
    // the previous attempt's values.
    ValorTotalFaturado = 0;
    ValorTotalNota = 0;
    ValorAdTroco = 0;
    // The receivables of this run draw their own "FATURA" number.
    sPvFatura.clear();
    // When the note cannot be loaded, nothing is done. Erro then tells the outcome.
    if (!CarregaInformacaoNota(Empresa, Revenda, FatOperacao, Tipo)) return;

    auto campo = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    // A return note (subtype "D") is handled as a return only when it has an original operation.
    // For example, with FATOPERACAO_ORIGINAL null, "D" becomes "N". A cancellation "C" is never
    // changed.
    if (TipoIntegracao != QLatin1String("C") && campo("SUBTIPO_TRANSACAO")->AsString() == QLatin1String("D"))
        TipoIntegracao = campo("FATOPERACAO_ORIGINAL")->IsNull() ? QStringLiteral("N") : QStringLiteral("D");

    // Only the first character chooses the branch. An empty text, or any character other than C, N
    // or D, does nothing, so the call returns true unless Erro was set.
    const QChar tipo = TipoIntegracao.isEmpty() ? QChar() : TipoIntegracao.at(0);
    if (tipo == QLatin1Char('C')) {
        // A cancellation goes ahead only when the note's payment conditions load.
        if (CarregaCondicoesNota(Empresa, Revenda, FatOperacao, Tipo))
            CancelaIntegracaoFinanceira(Empresa, Revenda, FatOperacao, BancoDados, tipo, DataAtual, cbPfMensagem,
                                        pUsuario);
    } else if (tipo == QLatin1Char('N')) {
        if (!CarregaCondicoesNota(Empresa, Revenda, FatOperacao, Tipo)) return;
        // After the receivables come the client statistics and then the vehicle-title steps. Those
        // steps run only for entry notes ("E") or exit notes ("S") of normal subtype.
        GeraTitulosCondicao(Empresa, Revenda, FatOperacao, BancoDados, tipo, cbPfMensagem, Tipo, TestaCaixaAberto);
        AtualizaEstatisticaCliente(campo("CLIENTE")->AsInteger(), BancoDados, DataAtual);
        const QString tipoNota = campo("TIPO")->AsString();
        const bool normal = campo("SUBTIPO_TRANSACAO")->AsString() == QLatin1String("N");
        if (tipoNota == QLatin1String("E") && normal)
            AtualizaIndiceTituloVeiculo(Empresa, Revenda, BancoDados, FatOperacao);
        if (tipoNota == QLatin1String("S") && normal)
            AjustaVencimentoTituloVeiculo(Empresa, Revenda, BancoDados, FatOperacao);
        AjustaVencimentoGarantiaUsado(Empresa, Revenda, BancoDados, campo("CONTATO")->AsInteger());
        GeraTitulosFormulaCusteio(Empresa, Revenda, cbPfMensagem, Conexao, BancoDados, FatOperacao);
    } else if (tipo == QLatin1Char('D')) {
        if (!CarregaCondicoesNota(Empresa, Revenda, FatOperacao, Tipo)) return;
        // The return object lives for this run only, whatever way the run ends.
        struct TLibera {
            std::unique_ptr<TNotaFiscalDevolucao>& objeto;
            ~TLibera() { objeto.reset(); }
        } libera{NotaFiscalDevolucao};
        // It is created after the guard, so the guard's reset frees it on every way out of this
        // branch.
        NotaFiscalDevolucao = std::make_unique<TNotaFiscalDevolucao>(this, Aplicacao, Empresa, Revenda, BancoDados);
        GeraTitulosCondicao(Empresa, Revenda, FatOperacao, BancoDados, tipo, cbPfMensagem, Tipo, TestaCaixaAberto);
        // The return's date and number are read before the reload below replaces the note's data.
        DataDevolucao = campo("DTA_ENTRADA_SAIDA")->AsDateTime();
        NotaDevolucao = campo("NUMERO_NOTA_FISCAL")->AsInteger();
        // Reloads the note with no type filter before the return is processed. The result is not
        // checked.
        CarregaInformacaoNota(Empresa, Revenda, FatOperacao, QString());
        ProcessaDevolucao(Empresa, Revenda, FatOperacao, BancoDados, tipo, cbPfMensagem);
    }
}

// Called from an exception handler; the bare throw re-raises the exception currently being
// handled. It does so only for a concurrency conflict inside the module's own transaction, so
// RetryOnConflict can run again. In every other case it returns, and the caller handles the error.
void TdmIntegracaoFinanceiraServer::RepassaConflito(const std::exception& e) const {
    const auto* erro = dynamic_cast<const rtl::EDatabaseError*>(&e);
    if (transacaoPropria_ && erro && IsConcurrencyConflict(erro->Message)) throw;
}

// --- the finance module library ---------------------------------------------------------------------------

namespace {

// Binds a named C function of the finance library, looked up by its name and suffix.
template <typename Fn> Fn* Financeiro01(const char* funcao) {
    return ModuleLibrary(QLatin1String(zqfinanceiro01::kBiblioteca), QLatin1String(zqfinanceiro01::kSufixo))
        ->Bind<Fn>(QLatin1String(funcao));
}

// The hand-over before each operation of the finance library, with 0 as the session.
void EntregaSessao(TSQLConnection* conexao) {
    // Hands over the session object and the connection with 0 as the session id.
    ModuleLibrary(QLatin1String(zqfinanceiro01::kBiblioteca), QLatin1String(zqfinanceiro01::kSufixo))
        ->AtualizaTAplicacao(Aplicacao, conexao, 0);
}

} // namespace

bool TdmIntegracaoFinanceiraServer::LancaCaixaBancos(TSQLConnection* Conexao, int Empresa, int Revenda,
                                                     int RevendaTitulo, int Operacao, int OperacaoPagamento,
                                                     int NrPagamento, const QString& BancoDados,
                                                     const QString& TipoIntegracao, const QString& DataLancamento,
                                                     TDBXCallback* cbPfMensagem, int pUsuario, int pTitulo,
                                                     const QString& pDuplicata, const QString& pTipo) {
    // The hand-over comes first, so the library works on this call's connection.
    EntregaSessao(Conexao);
    // The last argument passed is 0.
    return Financeiro01<zqfinanceiro01::LancaCaixaBancosFn>("DLL_LancaCaixaBancos")(
        Conexao, Empresa, Revenda, RevendaTitulo, Operacao, OperacaoPagamento, NrPagamento, BancoDados, TipoIntegracao,
        DataLancamento, cbPfMensagem, pUsuario, pTitulo, pDuplicata, pTipo, 0);
}

bool TdmIntegracaoFinanceiraServer::CriaAdiantamentoTEF(TSQLConnection* cPfConexao, int iPfEmpresa, int iPfRevenda,
                                                        int iPfOperacao, int iPfCliente, int iPfBanco, int iPfUsuario,
                                                        int iPfNroLote, int iPfParcelas, int iPfOrigem,
                                                        int iPfDepartamento, double dPfValor,
                                                        const QString& sPfBancoDados, const QString& sPfHistorico,
                                                        const QString& tPfDataOperacao, int& iPfTitulo,
                                                        TDBXCallback* cbPfMensagem) {
    // Unlike LancaCaixaBancos, this call ends with the module's iPvIDSessao.
    EntregaSessao(cPfConexao);
    return Financeiro01<zqfinanceiro01::CriaAdiantamentoTEFFn>("DLL_CriaAdiantamentoTEF")(
        cPfConexao, iPfEmpresa, iPfRevenda, iPfOperacao, iPfCliente, iPfBanco, iPfUsuario, iPfNroLote, iPfParcelas,
        iPfOrigem, iPfDepartamento, dPfValor, sPfBancoDados, sPfHistorico, tPfDataOperacao, iPfTitulo, cbPfMensagem,
        iPvIDSessao);
}

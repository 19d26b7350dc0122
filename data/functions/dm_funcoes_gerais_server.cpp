/*
 * Builds the general-functions server module: its library with lazily bound functions, its SQL
 * data sets and keys, and a few shared services. The constructor creates the data sets from
 * DataSets, looks up the ones it keeps, declares keys and open handlers, and builds the internal
 * cdsFordFacil with four integer parameters. Only then does it run DataModuleCreate and register
 * itself as the global instance if none is set. Every call into the library goes through
 * FuncoesGerais01, which first refreshes the library's view of the session. ExecutaDML and
 * PovoaUsa4CasasDecimais reuse work data sets, closing them before each new command.
 */
#include "data/functions/dm_funcoes_gerais_server.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

// Points at the first module constructed while it was null; the destructor clears it only when it
// points at that same instance.
TdmFuncoesGeraisServer* dmFuncoesGeraisServer = nullptr;

TZqFuncoesGerais01 ZqFuncoesGerais01() {
    using namespace zqfuncoesgerais01;
    auto biblioteca = ModuleLibrary(QLatin1String(kBiblioteca), QLatin1String(kSufixo));
    // Binds the life-cycle functions now, so a missing one fails at load time instead of at a
    // later call.
    biblioteca->RequireLifeCycle();
    // The remaining functions are bound by exported name at their first call; the braces fill the
    // struct's fields in declaration order, so this list must follow that order.
    return {biblioteca,
            biblioteca->Lazy<VerificaVersaoFn>(QStringLiteral("DLL_VerificaVersao")),
            biblioteca->Lazy<BuscaFrequenciaSMSFn>(QStringLiteral("DLL_BuscaFrequenciaSMS")),
            biblioteca->Lazy<EnviaSMSFn>(QStringLiteral("DLL_EnviaSMS")),
            biblioteca->Lazy<EnviaSMSProvidenciaFn>(QStringLiteral("DLL_EnviaSMSProvidencia")),
            biblioteca->Lazy<AtualizaVMotorsFn>(QStringLiteral("DLL_AtualizaVMotors"))};
}

const QList<TServerDataSet>& TdmFuncoesGeraisServer::DataSets() {
    const TProviderOptions texto = poAllowCommandText;
    const TProviderOptions textoAspas = poAllowCommandText | poUseQuoteChar;
    // Built once, on the first call, and then shared by every instance; later calls return the
    // same list.
    static const QList<TServerDataSet> lista{
        {"sdsAux", {}, texto, upWhereKeyOnly},
        {"sdsAux2", {}, textoAspas},
        {"sdsRateio", {}, texto, upWhereKeyOnly},
        {"sdsFordAux", {}, textoAspas},
        {"sdsFordFacil",
         "select * from FOR_FORD_FACIL where EMPRESA = :Empresa and REVENDA = :Revenda and CONTATO = :Contato "
         "and PROVIDENCIA = :Providencia order by CONTATO, PROVIDENCIA"},
        {"sdsEnviaSMS", TextoFilaSMS(), textoAspas, upWhereKeyOnly},
        {"sdsEmailSMS", {}, textoAspas, upWhereKeyOnly},
        {"sdsDisponivel", {}},
        // Work data sets of the server methods.
        {"sdsAuxClassificacao", {}, {}, upWhereAll, false},
        {"sdsAuxiliar", {}, {}, upWhereAll, false},
        {"sdsSMSAux", {}, {}, upWhereAll, false},
        {"sdsBuscaGrupo", {}, {}, upWhereAll, false},
        {"sdsAuxLoc", {}, {}, upWhereAll, false},
        {"sdsAux1", {}, {}, upWhereAll, false},
        {"sdsExecutaDML", {}, {}, upWhereAll, false},
    };
    return lista;
}

TdmFuncoesGeraisServer::TdmFuncoesGeraisServer(QObject* owner, TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmFuncoesGeraisServer"),
                    ServerModulePolicy(QStringLiteral("TdmFuncoesGeraisServer")), conexao),
      biblioteca_(ZqFuncoesGerais01()) {
    // Must come first: the lookups below find the components this call creates by name.
    CriaDataSets(DataSets());
    sdsAux = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux"));
    sdsExecutaDML = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsExecutaDML"));
    // The statements run exactly as given: no parameters are read from them.
    sdsExecutaDML->ParamCheck = false;
    // Changes through dspAux and dspRateio are applied by the scheduled-report key where the rows have it.
    DeclaraChave({QStringLiteral("sdsAux"), QStringLiteral("sdsRateio")},
                 {{QStringLiteral("MENU"), QStringLiteral("CONTADOR")}, true, {}});
    FindComponentAs<TSQLDataSet>(QStringLiteral("sdsEmailSMS"))->AfterOpen = sdsPadraoAfterOpen;
    FindComponentAs<TSQLDataSet>(QStringLiteral("sdsEnviaSMS"))->AfterOpen = sdsEnviaSMSAfterOpen;
    DeclaraChave({QStringLiteral("sdsFordFacil")}, {{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"),
                                                     QStringLiteral("CONTATO"), QStringLiteral("PROVIDENCIA")}});
    cdsFordFacil = CriaCdsInterno(QStringLiteral("cdsFordFacil"));
    for (const char* p : {"Empresa", "Revenda", "Contato", "Providencia"})
        cdsFordFacil->Params().CreateParam(ftInteger, QLatin1String(p));
    // Runs after every data set, key, handler and parameter above is in place.
    DataModuleCreate();
    if (!dmFuncoesGeraisServer) dmFuncoesGeraisServer = this;
}

TdmFuncoesGeraisServer::~TdmFuncoesGeraisServer() {
    if (dmFuncoesGeraisServer == this) dmFuncoesGeraisServer = nullptr;
    DSServerModuleDestroy();
}

const TZqFuncoesGerais01& TdmFuncoesGeraisServer::FuncoesGerais01() {
    // Passes the current application, connection and session id on each access, so the library
    // always works on this module's session.
    biblioteca_.Biblioteca->AtualizaTAplicacao(Aplicacao, Conexao(), iPvIDSessao);
    return biblioteca_;
}

bool TdmFuncoesGeraisServer::ExecutaDML(TSQLConnection* tConexao, const QString& sPfComando) {
    try {
        // The connection is set on every call, so each statement may run on a different
        // connection; closing before the new text keeps an earlier command from staying open.
        sdsExecutaDML->SetSQLConnection(tConexao);
        sdsExecutaDML->Close();
        sdsExecutaDML->SetCommandText(sPfComando);
        sdsExecutaDML->ExecSQL(true);
        return true;
    } catch (const std::exception& e) {
        // Prefers the rtl::Exception message and otherwise uses what() read as UTF-8; exceptions
        // not derived from std::exception are not caught here.
        const auto* r = dynamic_cast<const rtl::Exception*>(&e);
        sPvMensagemErro = r ? r->Message : QString::fromUtf8(e.what());
        return false;
    }
}

void TdmFuncoesGeraisServer::VerificaVersao(const QString& pPrograma, const QString& pVersao) {
    // COM has no counterpart here: the library is called directly on this thread.
    FuncoesGerais01().VerificaVersao(pPrograma, pVersao, iPvIDSessao);
}

void TdmFuncoesGeraisServer::PovoaUsa4CasasDecimais() {
    auto* sds = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsAux1"));
    sds->Close();
    // Company and dealer go in as literal numbers, 0 without a session. For example, company 3 and
    // dealer 1 give "... empresa = 3 and revenda = 1".
    sds->SetCommandText(QStringLiteral(" select USAR_4DECIMAIS_PECAS  from ger_revenda  where empresa = ") +
                        rtl::IntToStr(Aplicacao ? Aplicacao->Empresa() : 0) + QStringLiteral(" and revenda = ") +
                        rtl::IntToStr(Aplicacao ? Aplicacao->Revenda() : 0));
    sds->Open();
    // False when the dealer has no row or the value is anything but an exact "S"; a lower-case "s"
    // also counts as false.
    bPvUtiliza4DecimaisPecas = !sds->Eof() && sds->Fields()[0]->AsString() == QLatin1String("S");
    sds->Close();
}

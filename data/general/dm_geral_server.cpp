/*
 * Server module of the general pair: the constructor builds the module's SQL data sets, their
 * update keys and its internal client data sets, then sets its remembered state. The service
 * methods are thin forwarders. Each first hands the session object, a connection and the session
 * number to the general library through Geral01, then calls the library operation of the same
 * name, adding the database kind and SQL Server version where the library takes them.
 */
#include "data/general/dm_geral_server.h"

#include "data/general/module_libraries.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

TdmGeralServer::TdmGeralServer(QObject* owner, dal::TSQLConnection* conexao)
    : TServerModule(owner, QStringLiteral("dmGeralServer"), ServerModulePolicy(QStringLiteral("TdmGeralServer")),
                    conexao) {
    CriaDataSets(DataSets());
    DeclaraChaves(Chaves());
    cdsDefault = CriaCdsInterno(QStringLiteral("cdsDefault"));
    cdsPermissaoMenuA = CriaCdsInterno(QStringLiteral("cdsPermissaoMenuA"));
    cdsPermissaoFuncao = CriaCdsInterno(QStringLiteral("cdsPermissaoFuncao"));
    cdsNota = CriaCdsInterno(QStringLiteral("cdsNota"));
    cdsItens = CriaCdsInterno(QStringLiteral("cdsItens"));
    // Read only: of the standard handlers it takes the reconcile dialog alone.
    cdsValorPorNCM = CriaCdsInterno(QStringLiteral("cdsValorPorNCM"), false);

    iPvUsuarioFuncao = -1;
    DataModuleCreate();
    EmpresaA = -1;
    RevendaA = -1;
    iPvEmpresaPromocaoAnt = -1;
    iPvRevendaPromocaoAnt = -1;
    cdsDefault->FetchParams();
    // The parameter list is filled by FetchParams first; when cdsDefault has no CONTADOR1
    // parameter, nothing changes.
    if (dal::TParam* p = cdsDefault->Params().FindParam(QStringLiteral("CONTADOR1"))) p->DataType = dal::ftBCD;
}

TdmGeralServer::~TdmGeralServer() = default;

void TdmGeralServer::SetsdsMenuAfterOpen(bool pbNulo) {
    auto* sdsMenu = FindComponentAs<dal::TSQLDataSet>(QStringLiteral("sdsMenu"));
    // Without an sdsMenu component, both true and false do nothing.
    if (!sdsMenu) return;
    if (pbNulo) {
        sdsMenu->AfterOpen = nullptr;
        return;
    }
    // Every key that lists sdsMenu assigns in turn, so the last such key's handler wins; with
    // none, AfterOpen keeps its value.
    for (const TChaveDataSets& c : Chaves())
        if (c.DataSets.contains(QStringLiteral("sdsMenu"))) sdsMenu->AfterOpen = HandlerDeChave(c.Chave);
}

const TZqGeral01& TdmGeralServer::Geral01(dal::TSQLConnection* conexao) {
    const TZqGeral01& g = ZqGeral01();
    // This runs on every call, so the library works with the current session and the given
    // connection rather than one left from an earlier call.
    g.Biblioteca->AtualizaTAplicacao(Aplicacao, conexao, iPvIDSessao);
    return g;
}

int TdmGeralServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                                       TDBXCallback* cbPfMensagem, int PIncremento) {
    return Geral01(Conexao()).BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, cbPfMensagem, PIncremento,
                                                 Aplicacao->BancoDados(), Aplicacao->VersaoSQLServer(), iPvIDSessao);
}

int TdmGeralServer::BuscaProximoNumeroTran(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda,
                                           const QString& PTabela, const QString& PCampo, int PIncremento) {
    // The caller's connection goes to both the hand-over and the numbering, so both run on that
    // connection and not on the module's own.
    return Geral01(PConexao).BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento,
                                                    Aplicacao->BancoDados(), Aplicacao->VersaoSQLServer(),
                                                    iPvIDSessao);
}

QString TdmGeralServer::DataHoraBD(bool DataBanco, bool FusoHorario) {
    return rtl::DateTimeToStr(Geral01(Conexao()).DataHoraBD(DataBanco, FusoHorario, iPvIDSessao));
}

void TdmGeralServer::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto,
                                   const QString& Mensagem) {
    Geral01(Conexao()).GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem, iPvIDSessao);
}

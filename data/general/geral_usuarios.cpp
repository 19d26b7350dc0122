// The general server module's questions about a user: menu and function rights, the password check, the
// login variables, the seller, user and manager lookups, the state of an approval request, the issued-invoice
// folder and the pick-list printer.
#include <QFileInfo>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/geral_senhas.h"
#include "platform/data/conflict_retry.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "session/aplicacao.h"

using consulta::Abre;

namespace {

// Closes the internal data set, gives it the user and opens it again.
void AbreParaUsuario(dal::TClientDataSet* cds, int usuario) {
    // A data set left open would keep the rows of the previous user, so it is closed first and the
    // Open below runs the query again with the new value.
    cds->Close();
    dal::TParam* p = cds->Params().FindParam(QStringLiteral("USUARIO"));
    // The parameter is created only when the data set has none called USUARIO, so repeated calls
    // reuse one parameter instead of adding another each time.
    if (!p) p = cds->Params().CreateParam(dal::ftInteger, QStringLiteral("USUARIO"));
    p->SetValue(usuario);
    cds->Open();
}

// Every caller in this file reads a column only after checking Eof, so these helpers always read a
// real current row.
QString Texto(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsString();
}
int Inteiro(const dal::TDataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo))->AsInteger();
}

} // namespace

// --- rights -------------------------------------------------------------------------------------------------

dal::TDataPacket TdmGeralServer::PermissaoMenuA(int pUsuario) {
    AbreParaUsuario(cdsPermissaoMenuA, pUsuario);
    // The caller gets the whole set of menu rights for the user in one packet.
    return cdsPermissaoMenuA->Data();
}

dal::TDataPacket TdmGeralServer::PermissaoFuncaoA(int PUsuario) {
    AbreParaUsuario(cdsPermissaoFuncao, PUsuario);
    // Records whose rights the data set now holds; PermissaoFuncaoServer compares this number with
    // the user it is asked about to decide whether to reload.
    iPvUsuarioFuncao = PUsuario;
    return cdsPermissaoFuncao->Data();
}

bool TdmGeralServer::PermissaoFuncao(int PUsuario, int PFuncao) {
    // User 0 passes every function check without any query being run.
    if (PUsuario == 0) return true;
    const auto ds = Abre(*this,
                         QStringLiteral("select USUARIO from GER_FUNCAO_USUARIO where USUARIO = :USUARIO"
                                        " and FUNCAO = :FUNCAO"),
                         {{"USUARIO", PUsuario}, {"FUNCAO", PFuncao}});
    // Any matching row grants the function, and no row denies it.
    return !ds->Eof();
}

bool TdmGeralServer::PermissaoFuncaoServer(int PUsuario, int PFuncao) {
    // The cached rights are reloaded when the set is closed, empty or belongs to another user. For
    // example, asking about user 5 and then user 7 reloads, because 7 differs from the stored 5. A
    // user with no rights leaves the set empty, so every call for that user reloads.
    if (!cdsPermissaoFuncao->Active() || cdsPermissaoFuncao->IsEmpty() || PUsuario != iPvUsuarioFuncao) {
        PermissaoFuncaoA(PUsuario);
        // The index on FUNCAO is rebuilt after each reload so that FindKey below searches by
        // function number.
        cdsPermissaoFuncao->IndexDefs().clear();
        cdsPermissaoFuncao->IndexDefs().append({QStringLiteral("IDX_CHAVE"), QStringLiteral("FUNCAO"), {}});
        cdsPermissaoFuncao->SetIndexName(QStringLiteral("IDX_CHAVE"));
    }
    // This test comes after the reload, so asking about user 0 still replaces the cache with user
    // 0's rows before returning true.
    if (PUsuario == 0) return true;
    return cdsPermissaoFuncao->FindKey({PFuncao});
}

void TdmGeralServer::DescartaPermissoes() {
    cdsPermissaoFuncao->Close();
    cdsPermissaoMenuA->Close();
    // With both sets closed, the next PermissaoFuncaoServer call reloads whatever user it is
    // given.
    iPvUsuarioFuncao = -1;
}

// --- password -----------------------------------------------------------------------------------------------

int TdmGeralServer::CriterioSegurancaSenha() {
    const auto ds = Abre(*this, QLatin1String(kSqlCriterioSenha));
    // With no criterion row the level passed on to SenhaConfere is 0.
    return ds->Eof() ? 0 : ds->Fields()[0]->AsInteger();
}

bool TdmGeralServer::ValidaSenhaUsuario(int PUsuario, const QString& PSenha) {
    const int criterio = CriterioSegurancaSenha();
    const auto ds =
        Abre(*this, QStringLiteral("select SENHA from GER_USUARIO where USUARIO = :USUARIO"), {{"USUARIO", PUsuario}});
    // An unknown user fails the check before any comparison is made.
    if (ds->Eof()) return false;
    return SenhaConfere(Texto(*ds, "SENHA"), PSenha, criterio);
}

// --- login variables ----------------------------------------------------------------------------------------

void TdmGeralServer::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP,
                                      QString& pRamalUsuario, QString& pModalidade, QString& pTipoMarca,
                                      int& pVendedorUsuario, int& pDepartamentoUsuario, int& pMecanicoUsuario) {
    // The workstation address is what the single-session rule reads: a failed write is reported. The same user
    // logging in at two workstations at once writes the same row: the one that meets the other's write runs
    // again once it is committed (in the caller's transaction the conflict is the caller's).
    const int usuarioSessao = Aplicacao->Usuario();
    dal::TSQLConnection* conexao = Conexao();
    const auto grava = [&] {
        // A null address is stored as an empty string, not as null.
        consulta::Executa(conexao, QStringLiteral("update GER_USUARIO set IP = :IP where USUARIO = :USUARIO"),
                          {{"IP", pIP.isNull() ? QStringLiteral("") : pIP}, {"USUARIO", usuarioSessao}});
    };
    try {
        // Outside a transaction the write gets a transaction of its own, and RetryOnConflict
        // repeats that whole transaction when a conflict occurs.
        if (conexao->InTransaction())
            grava();
        else
            dal::RetryOnConflict([&] { dal::RunInTransaction(conexao, grava); });
    } catch (const rtl::Exception& e) {
        // The new error names the address and the user, and keeps the original message at its end.
        throw rtl::EDatabaseError(QStringLiteral("Não foi possível gravar a estação [%1] do usuário [%2]: %3")
                                      .arg(pIP)
                                      .arg(usuarioSessao)
                                      .arg(e.Message));
    }

    // The other variables are read one by one; a failure ends the reading where it is.
    try {
        auto ds = Abre(*this, QStringLiteral("select RAMAL_TELEFONICO from GER_USUARIO where USUARIO = :USUARIO"),
                       {{"USUARIO", pUsuario}});
        // When no row is found, Aplicacao keeps the extension it already held; the same holds for
        // each read below.
        if (!ds->Eof()) Aplicacao->SetRamalUsuario(Texto(*ds, "RAMAL_TELEFONICO"));

        ds = Abre(*this,
                  QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA and USUARIO = :USUARIO"),
                  {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"USUARIO", pUsuario}});
        if (!ds->Eof()) {
            Aplicacao->SetVendedorUsuario(Inteiro(*ds, "VENDEDOR"));
            Aplicacao->SetDepartamentoUsuario(Inteiro(*ds, "DEPARTAMENTO"));
        }

        // This read must come after the seller read, because the department it uses is the one set
        // there, or the one Aplicacao already held when the user has no seller row.
        ds = Abre(*this,
                  QStringLiteral("select MODALIDADE from GER_DEPARTAMENTO where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA and DEPARTAMENTO = :DEPARTAMENTO"),
                  {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"DEPARTAMENTO", Aplicacao->DepartamentoUsuario()}});
        if (!ds->Eof()) Aplicacao->SetModalidade(Texto(*ds, "MODALIDADE"));

        ds = Abre(*this,
                  QStringLiteral("select MECANICO from OFI_MECANICO where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA and USUARIO = :USUARIO"),
                  {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"USUARIO", pUsuario}});
        if (!ds->Eof()) Aplicacao->SetMecanicoUsuario(Inteiro(*ds, "MECANICO"));

        ds = Abre(*this,
                  QStringLiteral("select TIPO_MARCA from GER_REVENDA where EMPRESA = :EMPRESA"
                                 " and REVENDA = :REVENDA"),
                  {{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}});
        if (!ds->Eof()) Aplicacao->SetTipoMarca(Texto(*ds, "TIPO_MARCA"));
    } catch (const std::exception&) {
        // On failure the output parameters are left untouched and no error reaches the caller.
        // Values already stored in Aplicacao by the earlier reads stay as they are.
        return;
    }

    // The outputs are copied from Aplicacao, so fields whose queries found nothing still return
    // the session's previous values.
    pRamalUsuario = Aplicacao->RamalUsuario();
    pModalidade = Aplicacao->Modalidade();
    pTipoMarca = Aplicacao->TipoMarca();
    pVendedorUsuario = Aplicacao->VendedorUsuario();
    pDepartamentoUsuario = Aplicacao->DepartamentoUsuario();
    pMecanicoUsuario = Aplicacao->MecanicoUsuario();
}

// --- lookups ------------------------------------------------------------------------------------------------

int TdmGeralServer::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento) {
    const auto ds = Abre(*this,
                         QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and USUARIO = :USUARIO"),
                         {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"USUARIO", Usuario}});
    // With no seller row, both the department and the returned seller are 0.
    Departamento = ds->Eof() ? 0 : Inteiro(*ds, "DEPARTAMENTO");
    return ds->Eof() ? 0 : Inteiro(*ds, "VENDEDOR");
}

int TdmGeralServer::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor) {
    const auto ds = Abre(*this,
                         QStringLiteral("select USUARIO from FAT_VENDEDOR where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA and VENDEDOR = :VENDEDOR"),
                         {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"VENDEDOR", Vendedor}});
    // Returns 0 when no seller row matches.
    return ds->Eof() ? 0 : Inteiro(*ds, "USUARIO");
}

int TdmGeralServer::BuscaGerenteUsuario(int PUsuario) {
    const auto ds = Abre(*this, QStringLiteral("select GERENTE from GER_USUARIO where USUARIO = :USUARIO"),
                         {{"USUARIO", PUsuario}});
    // Returns 0 for an unknown user or a user with no manager.
    return ds->Eof() ? 0 : Inteiro(*ds, "GERENTE");
}

// --- approvals ------------------------------------------------------------------------------------------------

int TdmGeralServer::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao,
                                           int Condicao) {
    // Cleared first, so the caller sees 0 whenever the returned situation is 0.
    Aprovacao = 0;
    // A negative Condicao leaves the condition out of both the SQL text and the parameters.
    const bool porCondicao = Condicao >= 0;
    // %1 stands for the table alias. arg("GA") builds the outer filter and arg("GA2") the subquery
    // filter, and both use the same named parameters, so one value feeds both places.
    const QString chave =
        QStringLiteral(" where %1.EMPRESA = :EMPRESA and %1.REVENDA = :REVENDA and %1.CONTATO = :CONTATO"
                       " and %1.FUNCAO = :FUNCAO") +
        (porCondicao ? QStringLiteral(" and %1.CONDICAO = :CONDICAO") : QString());
    // The subquery takes the highest APROVACAO among rows with the same key, so the outer select
    // returns only the latest request.
    const QString sql = QStringLiteral("select GA.APROVACAO, GA.APROVADO from GER_APROVACAO GA") + chave.arg("GA") +
                        QStringLiteral(" and GA.APROVACAO = (select max(GA2.APROVACAO) from GER_APROVACAO GA2") +
                        chave.arg("GA2") + QLatin1Char(')');
    // CONDICAO is bound only when its placeholder is in the SQL text.
    const auto ds =
        porCondicao
            ? Abre(*this, sql,
                   {{"EMPRESA", Empresa},
                    {"REVENDA", Revenda},
                    {"CONTATO", Contato},
                    {"FUNCAO", Funcao},
                    {"CONDICAO", Condicao}})
            : Abre(*this, sql, {{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"CONTATO", Contato}, {"FUNCAO", Funcao}});
    if (ds->Eof()) return 0;
    const dal::TField* aprovado = ds->FieldByName(QStringLiteral("APROVADO"));
    const int numero = Inteiro(*ds, "APROVACAO");
    int situacao = 0;
    // A null APROVADO gives 1, N or C gives 2, and S or B gives 3. Any other text gives 0 and
    // leaves Aprovacao at 0, even though a request row exists.
    if (aprovado->IsNull())
        situacao = 1;
    else if (aprovado->AsString() == QLatin1String("N") || aprovado->AsString() == QLatin1String("C"))
        situacao = 2;
    else if (aprovado->AsString() == QLatin1String("S") || aprovado->AsString() == QLatin1String("B"))
        situacao = 3;
    if (situacao != 0) Aprovacao = numero;
    return situacao;
}

// --- issued-invoice folder ----------------------------------------------------------------------------------

bool TdmGeralServer::AchouDirNFe(QString& pPasta) {
    // Cleared so that pPasta is empty on every true return.
    pPasta.clear();
    const auto ds = Abre(*this,
                         QStringLiteral("select USA_NFE, PASTA_NFE_EMITIDA from GER_REVENDA where EMPRESA = :EMPRESA"
                                        " and REVENDA = :REVENDA"),
                         {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}});
    // True means there is nothing to report: the company is not found, or it does not use NF-e.
    if (ds->Eof() || Texto(*ds, "USA_NFE") != QLatin1String("S")) return true;
    const QString pasta = Texto(*ds, "PASTA_NFE_EMITIDA");
    // Folders written on workstations may use "\"; on this system it separates folders as "/" does.
    QString caminho = pasta;
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, a stored "C:\NFE" becomes "C:/NFE"; if that is not a folder here, the result is
    // false and pPasta holds "C:\NFE" as stored. An empty setting also returns false, with pPasta
    // empty.
    if (!caminho.isEmpty() && QFileInfo(caminho).isDir()) return true;
    pPasta = pasta;
    return false;
}

// --- pick-list printer ----------------------------------------------------------------------------------------

int TdmGeralServer::ImpressoraRomaneio(int Item_Estoque) {
    // This default is returned when the item has no location row or when no configuration matches.
    const int padrao = Aplicacao->ImpressoraUsuarioRomaneio();
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    const auto local = Abre(*this,
                            QStringLiteral("select LOCACAO_ZONA, LOCACAO_PRATELEIRA, LOCACAO_RUA, LOCACAO_NUMERO,"
                                           " LOCACAO_ESTANTE from PEC_ITEM_REVENDA where EMPRESA = :EMPRESA"
                                           " and REVENDA = :REVENDA and ITEM_ESTOQUE = :ITEM_ESTOQUE"),
                            {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"ITEM_ESTOQUE", Item_Estoque}});
    if (local->Eof()) return padrao;
    const QString zona = Texto(*local, "LOCACAO_ZONA"), prateleira = Texto(*local, "LOCACAO_PRATELEIRA");
    const int rua = Inteiro(*local, "LOCACAO_RUA"), numero = Inteiro(*local, "LOCACAO_NUMERO"),
              estante = Inteiro(*local, "LOCACAO_ESTANTE");

    // Configurations are read in CONFIGURACAO order, and the loop below depends on that order.
    const auto cfg = Abre(*this,
                          QStringLiteral("select * from PEC_CONFIG_IMP where EMPRESA = :Empresa"
                                         " and REVENDA = :Revenda order by CONFIGURACAO"),
                          {{"Empresa", empresa}, {"Revenda", revenda}});
    auto entreTextos = [&](const QString& valor, const char* ini, const char* fim) {
        // Each range is inclusive at both ends, and the text comparison is case-sensitive. For
        // example, zone "B" falls within "A".."C".
        return QString::compare(valor, Texto(*cfg, ini)) >= 0 && QString::compare(valor, Texto(*cfg, fim)) <= 0;
    };
    auto entreInteiros = [&](int valor, const char* ini, const char* fim) {
        return valor >= Inteiro(*cfg, ini) && valor <= Inteiro(*cfg, fim);
    };
    int impressora = padrao;
    // A later match overrides an earlier one, unless a match gives the default printer, which
    // stops the search. For example, with default 9 and matches giving 4 and then 7, the result is
    // 7; with default 4, the search stops at the first match and returns 4.
    for (; !cfg->Eof(); cfg->Next()) {
        const bool confere =
            entreTextos(zona, "ZONA_INI", "ZONA_FIM") && entreTextos(prateleira, "PRATELEIRA_INI", "PRATELEIRA_FIM") &&
            entreInteiros(rua, "RUA_INI", "RUA_FIM") && entreInteiros(numero, "NUMERO_INI", "NUMERO_FIM") &&
            entreInteiros(estante, "ESTANTE_INI", "ESTANTE_FIM");
        if (!confere) continue;
        impressora = Inteiro(*cfg, "IMPRESSORA");
        if (impressora == padrao) break;
    }
    return impressora;
}

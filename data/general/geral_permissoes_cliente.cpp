// The general client module's rights cache, its approval questions, the duplicate supplier invoice check with
// the user's say, and the user, numbering and invoice-form methods it forwards to the server module.
#include <cmath>

#include "connection/dm_conexao.h"
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Function right that lets a user go on with an invoice already typed for the same supplier.
constexpr int kFuncaoProsseguirNFDuplicada = 456;

// Drops any index definitions and builds a single IDX_CHAVE over the given fields, then makes it
// current. FindKey then matches key values in the order the fields are listed.
void IndiceChave(TClientDataSet* cds, const QString& campos, TIndexOptions opcoes) {
    cds->IndexDefs().clear();
    cds->IndexDefs().append({QStringLiteral("IDX_CHAVE"), campos, opcoes});
    cds->SetIndexName(QStringLiteral("IDX_CHAVE"));
}

// Loads one of the two menu caches for the user when it is closed, empty or another user's: from the other
// cache when that one is open for the same user, else from the server.
void CarregaMenus(TClientDataSet* cache, TClientDataSet* outro, int& usuarioCache, int usuario,
                  TdmGeralServer* servidor, const QString& campos, TIndexOptions opcoes) {
    // Both menu caches share one user number, so a cache that is open, not empty and belongs to
    // the same user is kept as it is.
    if (cache->Active() && !cache->IsEmpty() && usuario == usuarioCache) return;
    // The other cache, when open for the same user, was loaded from the same server call, so
    // copying its data avoids a trip to the server.
    if (outro->Active() && usuario == usuarioCache) {
        cache->SetData(outro->Data());
    } else {
        // The user is recorded before the server is asked, and from then on it is shared by both
        // caches.
        usuarioCache = usuario;
        cache->SetData(servidor->PermissaoMenuA(usuario));
    }
    // The index is rebuilt after every load, whatever the source, because each cache is searched
    // on its own key fields.
    IndiceChave(cache, campos, opcoes);
}

} // namespace

// --- rights -------------------------------------------------------------------------------------------------

bool TdmGeral::PermissaoMenu(int TagMenu) {
    // Cache A is keyed on MENU alone and answers whether the menu is granted anywhere.
    const int usuario = Aplicacao->Usuario();
    CarregaMenus(cdsPermissaoMenuA, cdsPermissaoMenuB, iPvUsuarioMenu, usuario, dmGeralServer, QStringLiteral("MENU"),
                 {});
    // Group 0 is granted every menu. The cache is still loaded before this check.
    if (Aplicacao->GrupoUsu() == 0) return true;
    int posicao = 0;
    // Menus in the always-visible list are granted whatever the user's rights.
    if (Aplicacao->LstMenuSempreVisivel.Find(TagMenu, posicao)) return true;
    return cdsPermissaoMenuA->FindKey({TagMenu});
}

// Cache B holds the same rights keyed by menu, company and dealer with a unique primary index, so
// the answer is given per dealer.
bool TdmGeral::PermissaoMenu(int TagMenu, int empresa, int revenda) {
    const int usuario = Aplicacao->Usuario();
    CarregaMenus(cdsPermissaoMenuB, cdsPermissaoMenuA, iPvUsuarioMenu, usuario, dmGeralServer,
                 QStringLiteral("MENU;EMPRESA;REVENDA"), ixPrimary | ixUnique);
    if (Aplicacao->GrupoUsu() == 0) return true;
    int posicao = 0;
    if (Aplicacao->LstMenuSempreVisivel.Find(TagMenu, posicao)) return true;
    // The key values follow the index order MENU;EMPRESA;REVENDA.
    return cdsPermissaoMenuB->FindKey({TagMenu, empresa, revenda});
}

// The function cache keeps its own user number, separate from the menus. It reloads when the cache
// is closed, empty or loaded for another user.
bool TdmGeral::PermissaoFuncao(int PUsuario, int PFuncao) {
    if (!cdsPermissaoFuncao->Active() || cdsPermissaoFuncao->IsEmpty() || PUsuario != iPvUsuarioFuncao) {
        iPvUsuarioFuncao = PUsuario;
        cdsPermissaoFuncao->SetData(dmGeralServer->PermissaoFuncaoA(PUsuario));
        IndiceChave(cdsPermissaoFuncao, QStringLiteral("FUNCAO"), {});
    }
    // User 0 is granted every function, after the cache has been loaded.
    if (PUsuario == 0) return true;
    return cdsPermissaoFuncao->FindKey({PFuncao});
}

// Closing the three caches and setting both user numbers to -1, which no user has, makes the next
// question reload from the server. The server module drops its own copies as well.
void TdmGeral::DescartaPermissoes() {
    cdsPermissaoMenuA->Close();
    cdsPermissaoMenuB->Close();
    cdsPermissaoFuncao->Close();
    iPvUsuarioMenu = -1;
    iPvUsuarioFuncao = -1;
    dmGeralServer->DescartaPermissoes();
}

// --- approvals ------------------------------------------------------------------------------------------------

bool TdmGeral::AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor) {
    // The company, dealer and approval numbers are integers spliced into the text of the
    // statement, which reads the approved value and the condition of that approval.
    cdsAux->Close();
    cdsAux->CommandText =
        QStringLiteral("select GA.VAL_APROVADO, GA.CONDICAO || ' - ' || FCP.DES_CONDICAO CONDICAO"
                       "  from GER_APROVACAO GA, FAT_CONDICAO_PAGAMENTO FCP"
                       " where GA.EMPRESA = FCP.EMPRESA    and GA.CONDICAO = FCP.CONDICAO    and GA.EMPRESA = ") +
        QString::number(pEmpresa) + QStringLiteral("    and GA.REVENDA   = ") + QString::number(pRevenda) +
        QStringLiteral("    and GA.APROVACAO = ") + QString::number(pAprovacao);
    cdsAux->Open();
    const double aprovado = cdsAux->FieldByName(QStringLiteral("VAL_APROVADO"))->AsFloat();
    // The typed value may not exceed the last approved one. For example, approved 500 and typed
    // 450 gives true, while typed 600 shows the warning and gives false.
    if (aprovado >= pValor) return true;
    ExibeMensagem(
        QStringLiteral("Valor selecionado [%1] é maior que o último valor aprovado [%2] para a condição [%3].")
            .arg(rtl::FloatToStr(pValor), cdsAux->FieldByName(QStringLiteral("VAL_APROVADO"))->AsString(),
                 cdsAux->FieldByName(QStringLiteral("CONDICAO"))->AsString()),
        ui::MsgType::Warning, ui::mbOK);
    return false;
}

bool TdmGeral::SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                                   bool& bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                   double dPfPerSolicitado, double dPfPerSolicitadoMO) {
    bPfAguardandoAprovacao = false;
    // Only users whose request screen type is 'L' are checked here. Every other user gets false,
    // with the waiting flag left false.
    const QString tela = conexao_->ExecutaSQLString(
        QStringLiteral("Select TIPO_TELA_SOLICITACAO from GER_USUARIO where USUARIO = ") + QString::number(iPfUsuario));
    if (tela != QLatin1String("L")) return false;

    const QString empresa = QString::number(iPfEmpresa), revenda = QString::number(iPfRevenda),
                  contato = QString::number(iPfContato), funcao = QString::number(iPfFuncao);
    TClientDataSet* ultima = nullptr;
    // Reads the latest approval for the company, dealer, contact and function, found through a
    // max(APROVACAO) subquery, together with the approving user's name.
    const bool leu = conexao_->RetornaDataset(
        ultima,
        QStringLiteral(
            "Select GAP.APROVADO, GAP.VAL_SOLICITADO, GAP.VAL_SOLICITADO_MO,       GAP.PER_SOLICITADO,"
            " GAP.PER_SOLICITADO_MO, GUS.NOME  from GER_APROVACAO GAP, GER_USUARIO GUS where GAP.EMPRESA = ") +
            empresa + QStringLiteral("   and GAP.REVENDA = ") + revenda + QStringLiteral("   and GAP.CONTATO = ") +
            contato + QStringLiteral("   and GAP.FUNCAO  = ") + funcao +
            QStringLiteral("   and GUS.USUARIO = GAP.USUARIO_APROV"
                           "   and GAP.APROVACAO = (Select max(GA2.APROVACAO) from GER_APROVACAO GA2"
                           "                         where GA2.EMPRESA = ") +
            empresa + QStringLiteral("                           and GA2.REVENDA = ") + revenda +
            QStringLiteral("                           and GA2.CONTATO = ") + contato +
            QStringLiteral("                           and GA2.FUNCAO  = ") + funcao + QLatin1Char(')'),
        QString(), QString());
    // Takes ownership of the returned dataset so that it is freed on every return path below.
    const std::unique_ptr<TClientDataSet> dono(ultima);
    const bool temLinha = leu && ultima && !ultima->IsEmpty();
    auto valor = [&](const char* campo) {
        return temLinha ? ultima->FieldByName(QLatin1String(campo))->AsFloat() : 0.0;
    };
    const QString aprovado = temLinha ? ultima->FieldByName(QStringLiteral("APROVADO"))->AsString() : QString();
    // A latest request with no answer yet means it is still pending. The user is told who must
    // approve it, and the waiting flag is set.
    if (temLinha && aprovado.isEmpty()) {
        ExibeMensagem(QStringLiteral("Solicitação já enviada para o usuário:\r\n[%1].\r\nAguarde aprovação.")
                          .arg(ultima->FieldByName(QStringLiteral("NOME"))->AsString()),
                      ui::MsgType::Warning, ui::mbOK);
        bPfAguardandoAprovacao = true;
        return false;
    }
    const struct {
        double pedido;
        const char* campo;
    } comparacoes[] = {{dPfVlrSolicitado, "VAL_SOLICITADO"},
                       {dPfVlrSolicitadoMO, "VAL_SOLICITADO_MO"},
                       {dPfPerSolicitado, "PER_SOLICITADO"},
                       {dPfPerSolicitadoMO, "PER_SOLICITADO_MO"}};
    // Each requested value above zero must match the last request within 0.001, and zero values
    // are skipped. For example, 150.00 against 150.0004 passes, while 151 fails. With no row each
    // stored value reads as 0, so any positive request fails.
    for (const auto& c : comparacoes)
        if (c.pedido > 0 && std::fabs(c.pedido - valor(c.campo)) > 0.001) return false;
    // Only an explicit 'S' on the matching request counts as approved.
    return aprovado == QLatin1String("S");
}

bool TdmGeral::ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                                     const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                                     QString& pSerieExistente, QString& pCodFornecNotaExistente) {
    // The server module does the search. Without a duplicate there is nothing to ask.
    if (!dmGeralServer->ExisteNFMesmaNumeracaoSerieFornecedor(pNroNotaDigitada, pSerieNotaDigitada,
                                                              pClienteNotaDigitada, pNroNotaExistente, pSerieExistente,
                                                              pCodFornecNotaExistente))
        return false;
    auto texto = [&](const QString& pergunta) {
        return QStringLiteral("Nota Fiscal/Série já foi digitada para o mesmo fornecedor(CNPJ/CPF).\r\n"
                              "Nota Fiscal [%1 - %2]\r\nFornecedor  [%3]. %4")
            .arg(pNroNotaExistente, pSerieExistente, pCodFornecNotaExistente, pergunta);
    };
    // True means the invoice must not go on. Users with the function right are asked, with No as
    // the default, and only Yes lets them continue. Everyone else is only warned and is always
    // stopped.
    if (PermissaoFuncao(Aplicacao->Usuario(), kFuncaoProsseguirNFDuplicada))
        return ExibeMensagem(texto(QStringLiteral("Prosseguir?")), ui::MsgType::Confirmation, ui::mbYesNo, ui::mbNo) !=
               ui::mrYes;
    ExibeMensagem(texto(QString()), ui::MsgType::Warning, ui::mbOK);
    return true;
}

// --- forwarded to the server module -----------------------------------------------------------------------------

bool TdmGeral::ValidaSenhaUsuario(int PUsuario, const QString& PSenha) {
    return dmGeralServer->ValidaSenhaUsuario(PUsuario, PSenha);
}

void TdmGeral::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                                QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario,
                                int& pDepartamentoUsuario, int& pMecanicoUsuario) {
    dmGeralServer->AtualizaVarLogin(pUsuario, pEmpresa, pRevenda, pIP, pRamalUsuario, pModalidade, pTipoMarca,
                                    pVendedorUsuario, pDepartamentoUsuario, pMecanicoUsuario);
    // The skin is checked again once the login values are refreshed.
    VerificaSkin();
}

int TdmGeral::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento) {
    return dmGeralServer->BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
}

int TdmGeral::BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor) {
    return dmGeralServer->BuscaUsuarioPorVendedor(Empresa, Revenda, Vendedor);
}

int TdmGeral::BuscaGerenteUsuario(int PUsuario) {
    return dmGeralServer->BuscaGerenteUsuario(PUsuario);
}

int TdmGeral::ImpressoraRomaneio(int Item_Estoque) {
    return dmGeralServer->ImpressoraRomaneio(Item_Estoque);
}

int TdmGeral::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao) {
    return dmGeralServer->BuscaSituacaoAprovacao(Empresa, Revenda, Contato, Funcao, Aprovacao, Condicao);
}

bool TdmGeral::AchouDirNFe(QString& pPasta) {
    return dmGeralServer->AchouDirNFe(pPasta);
}

rtl::TDateTime TdmGeral::DataBD() {
    // The server sends the date as text, which is converted back into a date on this side.
    return TextoComoData(dmGeralServer->DataBD());
}

int TdmGeral::BuscaNumeroNF(int PCodFormulario, const QString& PScan) {
    return dmGeralServer->BuscaNumeroNF(PCodFormulario, PScan);
}

int TdmGeral::BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem) {
    // The shared message callback goes with the call, so errors the server module reports reach
    // this user.
    return dmGeralServer->BuscaFormularioNotas(PSaidaEntrada, POrigem, ZuboUtils::cbMensagemUtils);
}

QString TdmGeral::BuscaSerieNota(int CodFormulario) {
    // Passes the same message callback, so a form with no series is reported to the user while an
    // empty series is returned.
    return dmGeralServer->BuscaSerieNota(CodFormulario, ZuboUtils::cbMensagemUtils);
}

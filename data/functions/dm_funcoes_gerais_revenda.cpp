// Dealer look-ups and environment checks on the client side: the linked transaction types of a vehicle's
// invoice, the transactions the parts reports leave out, the authority's validation of a company's incoming
// invoices, the Oracle client's language setting, and the forwarders of the server's dealer look-ups.
#include <functional>
#include <memory>

#include "connection/sql_dataset_tarnek.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"
#include "platform/os/registry.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// The line break used in the messages built below.
const QString kQuebra = QStringLiteral("\r\n");

// The session's company, or 0 without an application.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
// The session's dealer, or 0 without an application.
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}

} // namespace

// --- forwarders ---------------------------------------------------------------------------------------------

bool TdmFuncoesGerais::UtilizaWebVeiculos(int pEmpresa, int pRevenda) {
    // Answered by the server module, which must exist before any forwarder runs.
    return dmFuncoesGeraisServer->UtilizaWebVeiculos(pEmpresa, pRevenda);
}

bool TdmFuncoesGerais::UtilizaWebVeiculos() {
    // Uses the session's company and dealer.
    return UtilizaWebVeiculos(EmpresaSessao(), RevendaSessao());
}

bool TdmFuncoesGerais::UsaPrecoMarkUp(int pEmpresa, int pRevenda) {
    return dmFuncoesGeraisServer->UsaPrecoMarkUp(pEmpresa, pRevenda);
}

bool TdmFuncoesGerais::AutopartLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem) {
    // Passes the general message callback so the server can show its message when ExibirMensagem
    // is set.
    return dmFuncoesGeraisServer->AutopartLiberado(udmGeral::cbMensagemGeral, PEmpresa, PRevenda, ExibirMensagem);
}

QString TdmFuncoesGerais::RetornaUFCliente(int Empresa, int Revenda, int Cliente) {
    return dmFuncoesGeraisServer->RetornaUFCliente(Empresa, Revenda, Cliente);
}

bool TdmFuncoesGerais::RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque,
                                           QString& pConta) {
    // The out parameters are filled by the server.
    return dmFuncoesGeraisServer->RetornaCMC7Dividido(pCMC7, pBanco, pAgencia, pNroCheque, pConta);
}

void TdmFuncoesGerais::VerificaTablespaces() {
    // Any findings are reported through the general message callback.
    dmFuncoesGeraisServer->VerificaTablespaces(udmGeral::cbMensagemGeral);
}

// --- client services ----------------------------------------------------------------------------------------

bool TdmFuncoesGerais::VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo,
                                                    const QString& sPfTransacao, QString& sPfMensErro) {
    // Cleared first, so a true result always leaves the message empty.
    sPfMensErro.clear();
    // A query that fails reaches the caller: the invoice is not let through on a failure.
    auto consulta = [this](const QString& sql) {
        // Each dataset is held by a unique_ptr, so it is released when it goes out of scope, also
        // when a later query throws.
        TClientDataSet* ds = nullptr;
        if (!conexao_->RetornaDataset(ds, sql, QString(), QString()))
            throw rtl::EDatabaseError(conexao_->GetMensagemErro());
        return std::unique_ptr<TClientDataSet>(ds);
    };
    // All transaction types linked to the one being issued, with their descriptions.
    const auto vinculadas =
        consulta(QStringLiteral("select V.TIPO_TRANSACAO, V.TIPO_TRANSACAO_VINCULADA, T.DES_TIPO_TRANSACAO "
                                "from FAT_TIPO_TRANSACAO_VINCULADA V, FAT_TIPO_TRANSACAO T "
                                "where V.TIPO_TRANSACAO_VINCULADA = T.TIPO_TRANSACAO and V.TIPO_TRANSACAO = ") +
                 rtl::QuotedStr(sPfTransacao));
    // A transaction with no linked types is always allowed.
    if (vinculadas->IsEmpty()) return true;
    // The vehicle's finished invoices, newest processed first; only the first row is used.
    const auto ultima = consulta(
        QStringLiteral("select MC.EMPRESA, MC.REVENDA, MC.NUMERO_NOTA_FISCAL, MC.SERIE_NOTA_FISCAL, MC.TIPO_TRANSACAO, "
                       "MC.DTA_ENTRADA_SAIDA, MV.VEICULO, VE.SITUACAO, VE.REVENDA_ORIGEM "
                       "from FAT_MOVIMENTO_VEICULO MV inner join FAT_MOVIMENTO_CAPA MC on (MC.EMPRESA = MV.EMPRESA and "
                       "MC.REVENDA = MV.REVENDA and MC.NUMERO_NOTA_FISCAL = MV.NUMERO_NOTA_FISCAL and "
                       "MC.SERIE_NOTA_FISCAL = MV.SERIE_NOTA_FISCAL and MC.TIPO_TRANSACAO = MV.TIPO_TRANSACAO and "
                       "MC.CONTADOR = MV.CONTADOR) inner join VEI_VEICULO VE on (VE.EMPRESA = MV.EMPRESA and "
                       "VE.VEICULO = MV.VEICULO) where MV.EMPRESA = ") +
        rtl::IntToStr(iPfEmpresa) + QStringLiteral(" and MV.VEICULO = ") + rtl::QuotedStr(sPfVeiculo) +
        QStringLiteral(" and MC.STATUS = 'F' order by MC.DTA_PROCESSAMENTO desc"));
    // A vehicle with no finished invoice is allowed.
    if (ultima->IsEmpty()) return true;
    ultima->First();
    auto ultimaCampo = [&](const char* nome) { return ultima->FieldByName(QLatin1String(nome))->AsString(); };
    const QString transacaoUltima = ultimaCampo("TIPO_TRANSACAO");
    QString linhas;
    bool vinculada = false;
    // Allowed when the last invoice's type is among the linked types; every linked type is also
    // listed for the message. For example, type V linked to E1 and E2 with a last invoice of E2
    // gives true.
    for (vinculadas->First(); !vinculadas->Eof(); vinculadas->Next()) {
        const QString tipo = vinculadas->FieldByName(QStringLiteral("TIPO_TRANSACAO_VINCULADA"))->AsString();
        if (vinculadas->FieldByName(QStringLiteral("TIPO_TRANSACAO"))->AsString() == sPfTransacao &&
            tipo == transacaoUltima)
            vinculada = true;
        linhas += QLatin1Char('[') + tipo + QStringLiteral("] ") +
                  vinculadas->FieldByName(QStringLiteral("DES_TIPO_TRANSACAO"))->AsString() + kQuebra;
    }
    if (vinculada) return true;
    // The message names every linked type and the vehicle's last invoice.
    sPfMensErro = QStringLiteral("Nota do tipo [") + sPfTransacao +
                  QStringLiteral("] está vinculada as seguintes transações:") + kQuebra + kQuebra + linhas + kQuebra +
                  QStringLiteral("Última nota emitida para o veículo [") + sPfVeiculo + QStringLiteral("]:") + kQuebra +
                  QStringLiteral("-Nota: ") + ultimaCampo("NUMERO_NOTA_FISCAL") + kQuebra + QStringLiteral("-Série: ") +
                  ultimaCampo("SERIE_NOTA_FISCAL") + kQuebra + QStringLiteral("-Transação: ") + transacaoUltima +
                  kQuebra + QStringLiteral("-Data: ") + ultimaCampo("DTA_ENTRADA_SAIDA") + kQuebra + kQuebra +
                  QStringLiteral("*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*") + kQuebra;
    return false;
}

// Reads the dealer's space-separated list, quotes each part and joins them with commas: "A B"
// becomes "'A','B'". An empty part, as from a leading space or two spaces in a row, ends the list.
QString TdmFuncoesGerais::ObtemTransacoesNaoConsiderar() {
    sdsAux->Close();
    sdsAux->CommandText = QStringLiteral("select TRANSACOES_NAO_MOVIMENTA from PEC_PARAMETRO where EMPRESA = ") +
                          rtl::IntToStr(EmpresaSessao()) + QStringLiteral(" and REVENDA = ") +
                          rtl::IntToStr(RevendaSessao());
    sdsAux->Params().Clear();
    sdsAux->Open();
    // The first column of the first row, or empty when there is no parameter row.
    const QString valor = sdsAux->IsEmpty() ? QString() : sdsAux->Fields()[0]->AsString();
    sdsAux->Close();
    QStringList transacoes;
    if (valor.isEmpty()) return {};
    for (const QString& parte : valor.split(QLatin1Char(' '))) {
        if (parte.isEmpty()) break;
        transacoes << rtl::QuotedStr(parte);
    }
    return transacoes.join(QLatin1Char(','));
}

// The list is cached per company and dealer and read again only when either changes. The query
// itself uses the session's company and dealer.
const QString& TdmFuncoesGerais::TransacoesFora(int pEmpresa, const QString& pRevenda) {
    if (pEmpresa != EmpresaA || pRevenda != RevendaA) {
        EmpresaA = pEmpresa;
        RevendaA = pRevenda;
        sPvTransacoes_Fora = ObtemTransacoesNaoConsiderar();
    }
    return sPvTransacoes_Fora;
}

bool TdmFuncoesGerais::NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao) {
    // An empty answer is also what a failed query gives: the failure is told apart by its error text, and does
    // not count as validated.
    conexao_->SetMensagemErro(QString());
    // Returns the distinct situations of the operation's entry invoices that are not cancelled and
    // whose situation is not 'A'. Any row means some invoice is not yet validated.
    const QString situacao = conexao_->ExecutaSQLString(
        QStringLiteral("select distinct coalesce(NFE_SITUACAO,'N') from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
        rtl::IntToStr(pfEmpresa) + QStringLiteral(" and REVENDA = ") + rtl::IntToStr(pfRevenda) +
        QStringLiteral(" and OPERACAO = ") + rtl::IntToStr(pfOperacao) +
        QStringLiteral(" and STATUS <> 'C' and TIPO_NF = 'E' and NFE_SITUACAO <> 'A'"));
    return situacao.isEmpty() && conexao_->GetMensagemErro().isEmpty();
}

// Only for Oracle. It walks the Oracle registry keys and their subkeys, and rewrites every
// NLS_LANG that does not start with AMERICAN_AMERICA, keeping its character-set part after the
// dot.
void TdmFuncoesGerais::VerificaNLSLang() {
    if (!Aplicacao || Aplicacao->BancoDados() != QLatin1String("ORACLE")) return;
    const QString kCorreto = QStringLiteral("AMERICAN_AMERICA");
    const QString kCodigo = QStringLiteral("\"Código Padrão\"");
    os::TRegistry registro;
    registro.RootKey = QString::fromLatin1(os::HKEY_LOCAL_MACHINE);
    // Each key, then its subkeys, depth first.
    std::function<void(const QString&)> verifica = [&](const QString& chave) {
        // Opens without creating, so a key that cannot be opened is skipped with its subtree.
        if (!registro.OpenKey(chave, false)) return;
        if (registro.ValueExists(QStringLiteral("NLS_LANG"))) {
            const QString valor = registro.ReadString(QStringLiteral("NLS_LANG")).toUpper();
            // "AMERICAN_AMERICA" is 16 characters long, so any value that begins with it passes.
            if (valor.left(16) != kCorreto) {
                // Without a dot, the whole value is taken as the language and the character set is
                // empty, so the written value ends in a bare dot.
                const qsizetype ponto = valor.indexOf(QLatin1Char('.'));
                const QString idioma = ponto < 0 ? valor : valor.left(ponto);
                const QString caracteres = ponto < 0 ? QString() : valor.mid(ponto + 1);
                ui::Dialogs().messageDlg(
                    QStringLiteral("O Registro do Windows %1 não está com NLS_LANG configurado corretamente.")
                            .arg(QLatin1String(os::HKEY_LOCAL_MACHINE) + chave) +
                        kQuebra + QStringLiteral("Correto : ") + kCorreto + QLatin1Char('.') + kCodigo + kQuebra +
                        QStringLiteral("Como está : ") + idioma + QLatin1Char('.') + kCodigo + kQuebra +
                        QStringLiteral("O Registro será acertado automaticamente!"),
                    ui::MsgType::Warning, ui::mbOK);
                // For example, "BRAZILIAN PORTUGUESE_BRAZIL.X" becomes "AMERICAN_AMERICA.X".
                registro.WriteString(QStringLiteral("NLS_LANG"), kCorreto + QLatin1Char('.') + caracteres);
            }
        }
        // The names are read and the key is closed before recursing, because the one registry
        // object holds one open key at a time; each subkey is reopened by its full path.
        QStringList subchaves;
        registro.GetKeyNames(subchaves);
        registro.CloseKey();
        for (const QString& subchave : subchaves)
            verifica(chave + QLatin1Char('\\') + subchave);
    };
    // Both the native and the Wow6432Node view are checked, each only if it exists.
    for (const char* raiz : {"\\SOFTWARE\\ORACLE", "\\SOFTWARE\\Wow6432Node\\ORACLE"})
        if (registro.KeyExists(QLatin1String(raiz))) verifica(QLatin1String(raiz));
    registro.CloseKey();
}

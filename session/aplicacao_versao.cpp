// The program and database version checks of the session object.
#include <memory>

#include "connection/dm_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"

bool TAplicacao::VersaoOk() { return true; }

bool TAplicacao::VersaoBDValida() {
    dal::TClientDataSet* versoes = nullptr;
    if (!dmConexao ||
        !dmConexao->RetornaDataset(versoes, QStringLiteral("select * from GER_DBVERSAO where VERSAO is not null"),
                                   QString(), QString())) {
        // Not a version that differs: the database could not be read, and its own message says why.
        ui::Dialogs().messageDlg(dmConexao ? dmConexao->GetMensagemErro()
                                           : QStringLiteral("Sem conexão com o banco de dados."),
                                 ui::MsgType::Error, ui::mbOK);
        return false;
    }
    const std::unique_ptr<dal::TClientDataSet> dono(versoes);

    bool valida = false;
    if (!versoes->IsEmpty()) {
        versoes->First();
        const QString versao = versoes->FieldByName(QStringLiteral("VERSAO"))->AsString();
        // A test build of the database ("T" in its version) serves the same program version.
        valida = versao == FVersaoBD || QString(versao).remove(QLatin1Char('T'), Qt::CaseInsensitive) == FVersaoBD;
    }
    if (!valida)
        ui::Dialogs().messageDlg(
            QStringLiteral("[Erro 2003] Versão do banco de dados incorreta. Comunique o administrador do sistema."),
            ui::MsgType::Error, ui::mbOK);
    return valida;
}

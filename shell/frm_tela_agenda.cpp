// The update check of the login driver and the unattended run of a scheduled process.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "platform/os/process.h"
#include "platform/os/termination_signals.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/error_watch.h"
#include "session/aplicacao.h"
#include "shell/dialogos_programa.h"
#include "shell/frm_tela.h"
#include "utilities/zubo_utils.h"

namespace {

// A newer program is run only from a regular file of the installation's owner (or the superuser) that not
// every user may write: anything else in a shared folder could be planted there.
bool AtualizacaoConfiavel(const QFileInfo& candidato, const QFileInfo& programa) {
    if (candidato.isSymLink() || !candidato.isFile()) return false;
    if (candidato.ownerId() != programa.ownerId() && candidato.ownerId() != 0) return false;
    return !(candidato.permissions() & QFileDevice::WriteOther);
}

} // namespace

bool TfrmTela::VerificaAtualizacao() {
    const QFileInfo programa(ArquivoPrograma);
    const QDateTime dataPrograma = programa.lastModified();
    QString pasta = Aplicacao->DirAtualizacao();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        ExibeMensagem(QStringLiteral("Não foi possível localizar o diretório configurado para verificar se há nova "
                                     "versão do BRISAR.\r\nConfigure-o para poder utilizar o sistema."),
                      ui::MsgType::Confirmation, ui::mbOK);
        return false;
    }
    const QFileInfo candidato(CaminhoArquivo(pasta, programa.fileName()));
    if (!candidato.exists() || candidato.lastModified() <= dataPrograma) return false;
    if (!AtualizacaoConfiavel(candidato, programa)) {
        ExibeMensagem(QStringLiteral("Atualização recusada: o arquivo [%1] não é um arquivo comum da instalação ou "
                                     "pode ser alterado por qualquer usuário.")
                          .arg(candidato.absoluteFilePath()),
                      ui::MsgType::Warning, ui::mbOK);
        return false;
    }
    os::Process atualizador;
    if (atualizador.start(QDir(PastaPrograma()).filePath(QStringLiteral("ZuboUpd")),
                          {candidato.absoluteFilePath(), programa.absoluteFilePath(), programa.fileName()}) == 0)
        return true;
    ExibeMensagem(QStringLiteral("[Erro 2099] Não foi possível realizar a atualização do BRISAR.\r\nArquivo "
                                 "BrisarUpd.exe não encontrado."),
                  ui::MsgType::Error, ui::mbOK);
    return false;
}

QWidget* TfrmTela::ComponenteDaAplicacao(const QString& nome) const {
    if (nome.isEmpty()) return nullptr;
    for (QMdiSubWindow* w : mdiArea->subWindowList()) {
        if (w->objectName() == nome) return w;
        if (w->widget() && w->widget()->objectName() == nome) return w->widget();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome) return w;
    return nullptr;
}

void TfrmTela::ExecutaProcessoAgendado(const QString& Menu) {
    // A signal before the run: nothing of it starts (the signal's close ends the program, and the log says so).
    if (os::TerminationSignals::Received()) return;
    // Values that are not whole numbers stop here, before anything of the process has run.
    const int menu = rtl::StrToInt(Menu);
    const int contador = rtl::StrToInt(ProcessoLoginAutomatico);
    dal::TClientDataSet* agenda = dmGeral->cdsAgenda;
    agenda->Close();
    agenda->Params().ParamByName(QStringLiteral("Menu"))->SetAsInteger(menu);
    agenda->Params().ParamByName(QStringLiteral("Contador"))->SetAsInteger(contador);
    agenda->Open();
    if (agenda->IsEmpty()) {
        agenda->Close();
        ui::Dialogs().messageDlg(
            QStringLiteral("Processo agendado não encontrado. Menu [%1] Contador [%2].").arg(menu).arg(contador),
            ui::MsgType::Error, ui::mbOK);
        MarcaDesfechoAgendado();
        CodigoSaida = 1;
        close();
        return;
    }
    auto campo = [agenda](const char* nome) { return agenda->FieldByName(QLatin1String(nome)); };
    const int menuLinha = campo("MENU")->AsInteger();
    const int contadorLinha = campo("CONTADOR")->AsInteger();
    // A menu the user has no right to runs nothing: the refusal goes to the log and the run ends with an error.
    if (!ComandoPermitido(menuLinha)) {
        MarcaDesfechoAgendado();
        agenda->Close();
        CodigoSaida = 1;
        close();
        return;
    }
    mniItemFixoClick(menuLinha);

    const QString processo = QStringLiteral("Menu [%1] Contador [%2]").arg(menuLinha).arg(contadorLinha);
    QWidget* form = ComponenteDaAplicacao(campo("FORMULARIO")->AsString());
    if (!form) {
        // The run did nothing: it says why and ends with an error.
        ui::Dialogs().messageDlg(QStringLiteral("Processo agendado não concluído. ") + processo +
                                     QStringLiteral(": formulário [%1] não encontrado.")
                                         .arg(campo("FORMULARIO")->AsString()),
                                 ui::MsgType::Error, ui::mbOK);
        MarcaDesfechoAgendado();
        CodigoSaida = 1;
    } else {
        Aplicacao->SetAgendCamin(campo("DIRETORIO")->AsString());
        Aplicacao->SetAgendDest(campo("EMAIL_DESTINO")->AsString());
        // The filter panel is brought back, its dates moved on to this run and saved again; a form without
        // the panel runs as it stands.
        if (QWidget* painel = form->findChild<QWidget*>(campo("PANEL")->AsString())) {
            dmFuncoesGerais->RestauraAgenda(form, painel, contadorLinha, menuLinha);
            dmFuncoesGerais->AtualizaDatas(form, painel, campo("PERIODO")->AsString(),
                                           rtl::DateOf(campo("ULTIMA_GERACAO")->AsDateTime()));
            dmFuncoesGerais->GravaAgenda(form, painel, true, contadorLinha, menuLinha, campo("BOTAO")->AsString());
        }
        // The process runs first; its period counts as generated only when it ended without an error (one
        // it showed, or one it raised), so a failed period is generated again by the next run.
        QString falha;
        if (auto* botao = form->findChild<QAbstractButton*>(campo("BOTAO")->AsString())) {
            ui::ErrorWatch erros;
            try {
                botao->click();
            } catch (const rtl::Exception& e) {
                falha = e.Message.isEmpty() ? QStringLiteral("erro sem descrição") : e.Message;
            }
            if (falha.isEmpty() && erros.Failed())
                falha = erros.FirstError().isEmpty() ? QStringLiteral("erro sem descrição") : erros.FirstError();
        } else {
            falha = QStringLiteral("botão [%1] não encontrado").arg(campo("BOTAO")->AsString());
        }
        form->close();
        if (os::TerminationSignals::Received()) {
            // Interrupted: whatever the process did, its period is generated again by the next run.
            ui::Dialogs().messageDlg(QStringLiteral("Processo agendado interrompido pelo sinal %1. ")
                                             .arg(os::TerminationSignals::First()) +
                                         processo + QLatin1Char('.'),
                                     ui::MsgType::Error, ui::mbOK);
            MarcaDesfechoAgendado();
            CodigoSaida = os::TerminationSignals::ExitStatus();
        } else if (falha.isEmpty()) {
            agenda->Edit();
            campo("ULTIMA_GERACAO")->SetAsDateTime(rtl::Date() + rtl::Time());
            agenda->Post();
            ui::Dialogs().messageDlg(QStringLiteral("Processo agendado concluído. ") + processo + QLatin1Char('.'),
                                     ui::MsgType::Information, ui::mbOK);
            // The work is done and said so: a signal while the program exits does not count it as failed.
            MarcaDesfechoAgendado();
            os::TerminationSignals::SetExitStatus(0);
        } else {
            ui::Dialogs().messageDlg(QStringLiteral("Processo agendado não concluído. ") + processo +
                                         QStringLiteral(": ") + falha,
                                     ui::MsgType::Error, ui::mbOK);
            MarcaDesfechoAgendado();
            CodigoSaida = 1;
        }
    }
    agenda->Close();
    close();
}

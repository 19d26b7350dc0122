// The run of UpdaterEngine: version questions, the script's commands one by one, the follow-up
// statements, the log and the end-of-run steps.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/data/sql_connection.h"
#include "platform/os/log_text.h"
#include "platform/os/process.h"
#include "platform/os/sleeper.h"
#include "platform/os/termination_signals.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "updater/connection_setup.h"
#include "updater/ddl_translator.h"
#include "platform/data/autonomous_ddl.h"
#include "updater/script_directives.h"
#include "updater/updater_engine.h"

namespace updater {

namespace {
// Whether the run's outcome is known (DeclaraDesfecho): the last resort waits for it a moment.
std::atomic<bool> desfechoConhecido{false};

QString oneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}
} // namespace

RunResult UpdaterEngine::Executa(UpdaterView& view) {
    if (running_) return RunResult::NotRun;
    // The program is to end: no run begins.
    if (os::TerminationSignals::Received()) {
        RelataInterrupcaoAntesDaExecucao();
        LastResult = RunResult::Stopped;
        DeclaraDesfecho(LastResult);
        return LastResult;
    }
    running_ = true;
    // A run of its own begins (a window may run the script again): until its outcome, an end is a run cut.
    desfechoConhecido = false;
    os::TerminationSignals::SetExitStatus(ExitCodeOf(RunResult::Stopped));
    executados_ = 0;
    falhas_ = 0;
    RunResult result = RunResult::Stopped;
    try {
        inicio_ = rtl::CurrentDateTime();
        sPvNomeLog = RunLog::NomeLog(inicio_);
        sPvMsgFinalizado = Textos.finalizado.arg(sPvNomeLog);
        if (Conecta() && ConfirmaVersoes()) {
            if (BancoDados == kOracle) {
                const dal::TQueryResult r = SQLConnection->Query(
                    QStringLiteral(
                        "select TABLESPACE_NAME  from DBA_DATA_FILES where TABLESPACE_NAME = 'BRISARINDICES'"),
                    {});
                bPvBrisarIndices = !r.Rows.Rows.isEmpty();
            }
            result = ExecutaScript(view);
        }
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
    ConfirmaPendentes();
    pendentes_.clear();
    running_ = false;
    // A log that lost lines does not let the run pass for a clean one.
    if (log_.Failed() && (result == RunResult::Completed || result == RunResult::CommandsFailed))
        result = RunResult::LogFailed;
    LastResult = result;
    // The outcome is known before the log closes: an end by signal from now on keeps it, and a last resort that
    // fixed the end first has its line in the log.
    DeclaraDesfecho(result);
    log_.Close();
    return result;
}

bool UpdaterEngine::ConfirmaVersoes() {
    QString versao;
    try {
        const dal::TQueryResult r = SQLConnection->Query(QStringLiteral(" select VERSAO FROM GER_DBVERSAO "), {});
        if (!r.Rows.Rows.isEmpty()) versao = rtl::VarToStr(r.Rows.Rows.first().Values.value(0));
    } catch (const rtl::Exception&) {
        return true; // errors of this step are ignored
    }
    const QString texto = versao == QLatin1String("2.12")      ? Textos.confirmacaoVersao212
                          : versao == QLatin1String("3.01U02") ? Textos.confirmacaoVersao301U02
                                                               : QString();
    if (texto.isEmpty()) return true;
    const int answer =
        ui::Dialogs().messageDlg(texto, ui::MsgType::Confirmation, ui::mbYesNo, QStringLiteral("Confirmação"),
                                 {{ui::mbYes, QStringLiteral("&Sim")}, {ui::mbNo, QStringLiteral("&Não")}});
    return answer == ui::mrYes;
}

bool UpdaterEngine::ConfirmaVersaoTeste() {
    // The safe answer is No; an unattended run takes it without asking.
    if (ExecucaoAutomatica) {
        EscreveLogDialogo(oneLine(Textos.sPvMsgVersaoTeste) + QLatin1Char(' ') +
                          Textos.execucaoAutomatica.arg(iPvIdioma == 2 ? QStringLiteral("No") : QStringLiteral("Não")));
        return false;
    }
    return ui::Dialogs().messageDlg(Textos.sPvMsgVersaoTeste, ui::MsgType::Confirmation, ui::mbYesNo, {}, {},
                                    ui::mbNo) == ui::mrYes;
}

RunResult UpdaterEngine::ExecutaScript(UpdaterView& view) {
    std::optional<ui::BusyCursor> busy(std::in_place);
    const QStringList linhas = FonteScript();
    const QString inicio = rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat + QLatin1Char(' ') +
                                                   rtl::FormatSettings().LongTimeFormat,
                                               rtl::FromQDateTime(inicio_));
    QString erro;
    const QString pasta = iPvIdioma == 2 ? PastaPrograma : PastaAtual;
    if (!log_.Open(sPvNomeLog, pasta, PastaPrograma, &erro))
        throw rtl::Exception(Textos.sPvMsgErroAbrirLog + QLatin1Char('\n') + erro);
    // A name already taken gave the log the next free one: the end of the run names the file written.
    sPvNomeLog = QFileInfo(log_.Path()).fileName();
    sPvMsgFinalizado = Textos.finalizado.arg(sPvNomeLog);
    Registra(Textos.sPvMsgBase + QStringLiteral(": ") + BaseDados + QLatin1Char(' ') + Textos.sPvMsgData +
                   QStringLiteral(": ") + inicio + QStringLiteral(" Script: ") +
                   QCoreApplication::applicationFilePath());
    for (const QString& l : std::as_const(pendentes_))
        Registra(l);
    pendentes_.clear();

    try {
        const AssembledScript script = AssembleCommands(linhas);
        if (!script.unterminated.isEmpty()) throw rtl::Exception(Textos.scriptSemTerminador.arg(script.unterminated));
        const int total = int(linhas.size());
        for (const AssembledCommand& command : script.commands) {
            // A signal that asked the program to end stops the run at the command it came before or during.
            if (os::TerminationSignals::Received()) return Interrompe(command.text);
            if (ExecutaComando(command, view) == Step::Stop) {
                ConfirmaPendentes();
                return RunResult::Stopped;
            }
            if (os::TerminationSignals::Received()) return Interrompe(command.text);
            const int posicao = int((command.lastLine + 1) * 100LL / total);
            if (posicao != view.Progresso()) {
                view.SetProgresso(posicao);
                ui::ProcessMessages();
            }
        }
        busy.reset();
        return FimExecucao(view);
    } catch (const rtl::Exception& e) {
        ConfirmaPendentes(); // what ran stays done
        busy.reset();
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
        return RunResult::Stopped;
    }
}

UpdaterEngine::Step UpdaterEngine::ExecutaComando(const AssembledCommand& command, UpdaterView& view) {
    const PreparedCommand p = PrepareCommand(command.text);
    if (p.expectedVersion || p.testVersion || p.expiryDate) ConfirmaPendentes(); // nothing waits on a question

    if (p.expectedVersion && !VersionAccepted(*p.expectedVersion, VersaoBancoAtual)) {
        ui::Dialogs().messageDlg(Textos.sPvMsgVersaoIncorreta.arg(VersaoBancoAtual, *p.expectedVersion),
                                 ui::MsgType::Warning, ui::mbOK);
        return Step::Stop;
    }
    if (p.testVersion && !ConfirmaVersaoTeste()) return Step::Stop;
    if (p.expiryDate) {
        const rtl::TDateTime validade = rtl::StrToDate(*p.expiryDate);
        if (DataBanco() > validade) {
            ui::Dialogs().messageDlg(
                Textos.sPvMsgDataValidade.arg(rtl::FormatDateTime(QStringLiteral("dd/mm/yy"), validade)),
                ui::MsgType::Warning, ui::mbOK);
            return Step::Stop;
        }
    }

    if (p.runsOn(BancoDados) && p.isExecutable()) {
        ++executados_;
        QString texto = p.text;
        if (BancoDados == kOracle && !texto.contains(QLatin1String("{PROCEDURE}")))
            texto = RemoveOracleTerminator(texto);
        DdlContext ctx;
        ctx.BancoDados = BancoDados;
        ctx.bPvBrisarIndices = bPvBrisarIndices;
        ctx.ContaIndicesDB2 = ContaIndicesDB2;
        ctx.MostraErro = p.showErrors;
        ctx.catalogue = &catalogue_;
        const DdlTranslation t = TraduzComandoDDL(texto, ctx);
        ContaIndicesDB2 = ctx.ContaIndicesDB2;
        MostraErro = ctx.MostraErro;

        if (!t.skip) ExecutaUm(rtl::Trim(t.text), view);
        if (t.nullRequest && BancoDados == kInterbase) ExecutaSeguimento(NullabilityStatement(t), view, true);
        if (!t.reorgTable.isEmpty() && BancoDados == kDB2) {
            Reconecta();
            ExecutaSeguimento(ReorgStatement(kUsuarioEsquema, t.reorgTable), view, false);
        }
    }

    if (BancoDados == kDB2 && executados_ % 1000 == 0) Reconecta();
    if (ContaIndicesDB2 > 10) {
        ContaIndicesDB2 = 0;
        if (BancoDados == kDB2) Reconecta();
    }
    return Step::Continue;
}

QString UpdaterEngine::ParaExecucao(const QString& sql) const {
    return BancoDados == kInterbase ? dal::AutonomousDdl(sql) : sql;
}

// On Firebird, consecutive data changes share one transaction, committed before the next metadata change,
// pause, reconnection, procedure, stop or the end of the run (as isql commits them). A failed statement
// is undone on its own and the transaction goes on, so each command still succeeds or fails by itself.
void UpdaterEngine::IniciaPendentes() {
    if (BancoDados == kInterbase && !SQLConnection->InTransaction()) SQLConnection->StartTransaction();
}

void UpdaterEngine::ConfirmaPendentes() {
    if (!SQLConnection->InTransaction()) return;
    try {
        SQLConnection->Commit();
    } catch (const rtl::Exception& e) {
        LogFalha(QStringLiteral("COMMIT"), e.Message, false);
        try {
            SQLConnection->Rollback();
        } catch (const rtl::Exception&) {
            // the connection forgets the transaction either way
        }
    }
}

void UpdaterEngine::ExecutaUm(const QString& texto, UpdaterView& view) {
    using K = ExecutionStep::Kind;
    try {
        const ExecutionStep step = ClassifyExecution(texto);
        const QString sql = ParaExecucao(texto);
        if (step.kind == K::Statement && BancoDados == kInterbase && sql == texto)
            IniciaPendentes();
        else
            ConfirmaPendentes();
        switch (step.kind) {
        case K::Pause:
            os::Sleep(10000);
            break;
        case K::Reconnect:
            Reconecta();
            break;
        case K::Nothing:
            break;
        case K::Procedure:
            SQLConnection->ExecuteDirect(ParaExecucao(step.sql));
            break;
        case K::StoredProcedure: {
            const QString call = StoredProcedureCall(step.sql, BancoDados);
            if (call.isEmpty()) throw rtl::Exception(Textos.procedimentoInvalido.arg(step.sql));
            SQLConnection->ExecuteDirect(call);
            break;
        }
        case K::Statement:
            view.MostraComando(texto);
            SQLConnection->ExecuteDirect(sql);
            break;
        }
    } catch (const rtl::Exception& e) {
        if (MostraErro) LogFalha(texto, e.Message, false);
    }
}

void UpdaterEngine::ExecutaSeguimento(const QString& sql, UpdaterView& view, bool nullFlagForm) {
    ConfirmaPendentes();
    try {
        view.MostraComando(sql);
        SQLConnection->ExecuteDirect(ParaExecucao(sql));
    } catch (const rtl::Exception& e) {
        if (MostraErro) LogFalha(sql, e.Message, nullFlagForm);
    }
}

// The open transaction (the data changes not yet committed, the command under way among them) is undone, the
// log says where the run stopped, and none of the end-of-run steps follow.
RunResult UpdaterEngine::Interrompe(const QString& comando) {
    if (SQLConnection->InTransaction()) {
        try {
            SQLConnection->Rollback();
        } catch (const rtl::Exception&) {
            // the connection forgets the transaction either way
        }
    }
    const QString linha = Textos.execucaoInterrompida.arg(os::TerminationSignals::First()).arg(oneLine(comando));
    os::WriteToStandardError({linha});
    Registra(linha);
    return RunResult::Stopped;
}

void UpdaterEngine::RelataInterrupcaoAntesDaExecucao() const {
    os::WriteToStandardError({Textos.execucaoNaoIniciada.arg(os::TerminationSignals::First())});
}

void DeclaraDesfecho(RunResult result) {
    os::TerminationSignals::SetExitStatus(ExitCodeOf(result));
    desfechoConhecido = true;
}

void RelataEncerramentoForcado(const UpdaterTexts& textos, int esperaMs) {
    // A run that commits or fails in these moments ends with its own outcome, and nothing is said of a cut.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    while (!desfechoConhecido && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read before the status is fixed: an outcome declared after this is either in the status fixed below or
    // changes nothing any more. The status is fixed while no run log line is written and no log closes; when
    // it is "stopped" and the run did not say so itself, the line is in the run log before the run, should it
    // go on, closes it (it declares its outcome before it closes its log).
    const bool conhecido = desfechoConhecido;
    RunLog::WriteToOpenLog([&textos, conhecido] {
        if (os::TerminationSignals::SettleExitStatus() != ExitCodeOf(RunResult::Stopped) || conhecido)
            return QString();
        const QString linha = textos.execucaoEncerrada.arg(os::TerminationSignals::First());
        os::WriteToStandardError({linha});
        return linha;
    });
}

void UpdaterEngine::LogFalha(const QString& comando, const QString& erro, bool nullFlagForm) {
    ++falhas_;
    Registra(Textos.sPvMsgComando + QLatin1Char(' ') + oneLine(comando) + QStringLiteral("  ") +
                   Textos.sPvMsgErro + (nullFlagForm ? QStringLiteral(":  ") : QStringLiteral("  ")) + oneLine(erro));
}

RunResult UpdaterEngine::FimExecucao(UpdaterView& view) {
    ConfirmaPendentes();
    if (BancoDados == kInterbase || BancoDados == kDB2) Reconecta();
    if (BancoDados == kOracle) {
        const dal::TQueryResult r = SQLConnection->Query(
            QStringLiteral("SELECT 'alter trigger ' ||  object_name || ' compile' FROM   user_objects WHERE  status = "
                           "'INVALID' and    object_type = 'TRIGGER' ORDER BY object_type, object_name"),
            {});
        for (const dal::TStoredRow& row : r.Rows.Rows) {
            try {
                SQLConnection->ExecuteDirect(rtl::VarToStr(row.Values.value(0)));
            } catch (const rtl::Exception&) {
                // a trigger that still does not compile stays as it is
            }
        }
    }
    view.LimpaComando();
    if (!ExecucaoAutomatica) ui::Dialogs().showMessage(sPvMsgFinalizado);
    log_.Close();
    const RunResult result = falhas_ > 0 ? RunResult::CommandsFailed : RunResult::Completed;
    if (iPvIdioma == 2 && QFile::exists(log_.Path())) {
        os::Process editor;
        if (editor.start(EditorLog, {log_.Path()}) != 0) {
            ui::Dialogs().messageDlg(Textos.sPvMsgErroAbrirLog, ui::MsgType::Error, ui::mbOK);
            return RunResult::Stopped;
        }
    }
    return result;
}

} // namespace updater

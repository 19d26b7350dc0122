// Files, processes, memory and the message dialog of zubo_utils.h.
#include <utility>

#include "platform/os/append_file.h"
#include "platform/os/memory.h"
#include "platform/os/process.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "utilities/zubo_utils.h"

void EscreveLog(const QString& arquivo, const QString& linha) {
    try {
        GravaLog(arquivo, linha);
    } catch (const rtl::Exception& e) {
        os::WriteToStandardError({linha, e.Message});
    }
}

QString GravaLog(const QString& arquivo, const QString& texto) {
    const TDateTime agora = rtl::Now();
    const QString linha = QStringLiteral("[") + rtl::DateToStr(agora) + QStringLiteral("] [") + rtl::TimeToStr(agora) +
                          QStringLiteral("] : ") + TextoDeLog(texto, QStringLiteral("\n    ")) + QLatin1Char('\n');
    // Appended whole in one write, or not at all, and only to a regular file: a link at the name is refused,
    // never written through.
    QString motivo;
    if (!os::AppendToFile(arquivo, linha.toUtf8(), &motivo))
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o log %1: %2").arg(arquivo, motivo));
    return QStringLiteral("NULL");
}

int ExecutaEAguarda(const QString& programa, const QStringList& argumentos, int estadoJanela) {
    Q_UNUSED(estadoJanela); // a started program places its own windows here
    constexpr int kEsperaMaximaMs = 3600000;
    const os::ProcessResult r = os::RunProcess(programa, argumentos, kEsperaMaximaMs);
    return r.startError;
}

void LiberaMemoria() {
    try {
        os::TrimWorkingSet();
    } catch (...) {
        // Trimming is a courtesy to the system; a failure changes nothing for the program.
    }
    ui::ProcessMessages();
}

qint64 RetornaMemoriaUsada() {
    return os::WorkingSetKB();
}

int ExibeMensagem(const QString& mensagem, ui::MsgType tipo, ui::Buttons botoes, ui::Button padrao) {
    QString titulo; // the custom type keeps the platform's caption
    switch (tipo) {
    case ui::MsgType::Confirmation:
        titulo = QString::fromUtf8("Confirmação");
        break;
    case ui::MsgType::Warning:
        titulo = QStringLiteral("Aviso");
        break;
    case ui::MsgType::Error:
        titulo = QStringLiteral("Erro");
        break;
    case ui::MsgType::Information:
        titulo = QString::fromUtf8("Informação");
        break;
    case ui::MsgType::Custom:
        break;
    }
    static const std::pair<ui::Button, const char*> legendas[] = {
        {ui::mbYes, "&Sim"},       {ui::mbNo, "&Não"},         {ui::mbCancel, "&Cancelar"}, {ui::mbAbort, "&Abortar"},
        {ui::mbRetry, "&Repetir"}, {ui::mbIgnore, "&Ignorar"}, {ui::mbAll, "&Todos"},       {ui::mbHelp, "A&juda"},
    };
    ui::ButtonTexts textos;
    for (const auto& [botao, legenda] : legendas)
        if (botoes & botao) textos[botao] = QString::fromUtf8(legenda);
    return ui::Dialogs().messageDlg(mensagem, tipo, botoes, titulo, textos, padrao);
}

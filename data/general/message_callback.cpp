/*
 * Turns a message text sent by the server or a module library into a dialog and a JSON reply, and
 * builds the two global sinks that feed incoming JSON values into that handling.
 * TrataTextoMensagem takes the text after the first "#$#" as the body. It then picks the dialog by
 * searching the whole text for a kind name, and maps the button pressed to true/false or to
 * "SIM"/"NAO". Each CreateCallback replaces a function-local static instance, so the global
 * pointer refers to the newest sink.
 */
#include "data/general/message_callback.h"

#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"

namespace {

const QString kSeparador = QStringLiteral("#$#");

// Caption, prompt and default of an "InputBox" text: the parts after the first separator.
void PartesInputBox(const QString& texto, QString& titulo, QString& pergunta, QString& padrao) {
    // Only reached after the caller has found a separator. For example, "InputBox#$#T#$#P#$#d"
    // gives caption "T", prompt "P" and default "d", while "InputBox#$#T" gives caption "T" with
    // an empty prompt and default.
    const QString resto = texto.mid(texto.indexOf(kSeparador) + kSeparador.size());
    const int a = int(resto.indexOf(kSeparador));
    titulo = a < 0 ? resto : resto.left(a);
    const QString depois = a < 0 ? QString() : resto.mid(a + kSeparador.size());
    const int b = int(depois.indexOf(kSeparador));
    pergunta = b < 0 ? depois : depois.left(b);
    padrao = b < 0 ? QString() : depois.mid(b + kSeparador.size());
}

TJSONValue Resposta(bool sim, bool simNao) {
    // A text reply is given only for the library-confirmation case; every other reply is a JSON
    // boolean.
    if (simNao) return JSONString(sim ? QStringLiteral("SIM") : QStringLiteral("NAO"));
    return TJSONValue(sim);
}

}  // namespace

TJSONValue TrataTextoMensagem(const QString& texto, bool respostaDLL) {
    ui::ProcessMessages();
    if (!texto.contains(kSeparador)) {
        ui::Dialogs().messageDlg(texto, ui::MsgType::Warning, ui::mbOK);
        return TJSONValue(false);
    }
    const QString mensagem = texto.mid(texto.indexOf(kSeparador) + kSeparador.size());
    // "mtConfirmationDLL" also contains "mtConfirmation", so the table below already shows it as a
    // Yes/No confirmation. simNao only changes the form of the reply.
    const bool simNao = respostaDLL && texto.contains(QLatin1String("mtConfirmationDLL"));
    struct Tipo {
        const char* nome;
        ui::MsgType tipo;
        ui::Buttons botoes;
    };
    static const Tipo tipos[] = {
        {"mtInformation", ui::MsgType::Information, ui::mbOK},
        {"mtError", ui::MsgType::Error, ui::mbOK},
        {"mtConfirmation", ui::MsgType::Confirmation, ui::mbYesNo},
        {"mtCustom", ui::MsgType::Custom, ui::mbOK},
    };
    // The first table entry found anywhere in the text wins, body included. A text holding both
    // "mtError" and "mtInformation" is shown as information.
    for (const Tipo& t : tipos)
        if (texto.contains(QLatin1String(t.nome))) {
            const int r = ui::Dialogs().messageDlg(mensagem, t.tipo, t.botoes);
            // Only a Yes/No dialog answered Yes gives true or "SIM"; an OK dialog always replies
            // false.
            return Resposta(t.botoes == ui::mbYesNo && r == ui::mrYes, simNao);
        }
    // InputBox is tested after the table, so a text that also names one of the table's kinds is
    // shown as that message instead.
    if (texto.contains(QLatin1String("InputBox"))) {
        QString titulo, pergunta, padrao;
        PartesInputBox(texto, titulo, pergunta, padrao);
        return JSONString(ui::Dialogs().inputBox(titulo, pergunta, padrao));
    }
    ui::Dialogs().messageDlg(mensagem, ui::MsgType::Warning, ui::mbOK);
    return Resposta(false, simNao);
}

namespace ZuboUtils {

TMessageCallback* cbMensagemUtils = nullptr;

void CreateCallback() {
    // Assigning a new instance destroys the previous sink. Any copy of the old pointer taken
    // elsewhere is left dangling.
    static std::unique_ptr<TMessageCallback> instancia;
    // Any JSON value is taken by its text.
    instancia = std::make_unique<TMessageCallback>(
        [](const TJSONValue& Arg) { return TrataTextoMensagem(JSONText(Arg), true); });
    cbMensagemUtils = instancia.get();
}

}  // namespace ZuboUtils

namespace udmGeral {

TMessageCallback* cbMensagemGeral = nullptr;

void CreateCallback(TRecebeRelatorio recebeRelatorio) {
    static std::unique_ptr<TMessageCallback> instancia;
    instancia = std::make_unique<TMessageCallback>([recebe = std::move(recebeRelatorio)](const TJSONValue& Arg) {
        // A number counts as a string: its digits are its text.
        if (Arg.is_string() || Arg.is_number()) return TrataTextoMensagem(JSONText(Arg), false);
        // A JSON object goes to the report receiver when one was given. Arrays, booleans and null
        // are ignored. The reply is false in every non-text case.
        if (Arg.is_object() && recebe) recebe(Arg);
        return TJSONValue(false);
    });
    cbMensagemGeral = instancia.get();
}

}  // namespace udmGeral

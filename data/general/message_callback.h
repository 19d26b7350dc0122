#pragma once

// The client's message sinks: a server method, or a module library it calls, sends a JSON value; the sink
// shows it in a dialog through the dialog service and answers with a JSON value. Two sinks exist, each kept
// in the variable of its unit: the utilities' one (cbMensagemUtils), which also answers "SIM"/"NAO" to the
// libraries' "mtConfirmationDLL" questions, and the general module's one (cbMensagemGeral), which also takes
// error reports. Both are created by the general module when it connects.
//
// A message is a JSON string "kind#$#text" (or "InputBox#$#caption#$#prompt#$#default"); the kind is the
// first of "mtInformation", "mtError", "mtConfirmation", "mtCustom", "InputBox" found anywhere in the text,
// any other kind is shown as a warning, and a text without "#$#" is shown whole as a warning.

#include <functional>
#include <memory>

#include "data/general/dbx_callback.h"

class TMessageCallback : public TDBXCallback {
public:
    explicit TMessageCallback(TDSCallbackMethod CallBackMethod) : FCallBackMethod(std::move(CallBackMethod)) {}
    TJSONValue Execute(const TJSONValue& Arg) override { return FCallBackMethod(Arg); }

private:
    TDSCallbackMethod FCallBackMethod;
};

// Shows one message text and gives the reply. With respostaDLL, a text holding "mtConfirmationDLL" gets
// the JSON string "SIM" (a Yes) or "NAO" instead of true or false.
TJSONValue TrataTextoMensagem(const QString& texto, bool respostaDLL);

namespace ZuboUtils {
extern TMessageCallback* cbMensagemUtils;  // null until the general module connects
// A new sink in cbMensagemUtils (the one it replaces is released).
void CreateCallback();
}  // namespace ZuboUtils

namespace udmGeral {
extern TMessageCallback* cbMensagemGeral;  // null until the general module connects
// What the general sink does with an error report (a JSON object); an exception travels back to the sender.
using TRecebeRelatorio = std::function<void(const TJSONValue& relatorio)>;
// A new sink in cbMensagemGeral (the one it replaces is released).
void CreateCallback(TRecebeRelatorio recebeRelatorio);
}  // namespace udmGeral

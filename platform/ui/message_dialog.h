#pragma once

#include <QDialog>

#include "platform/ui/dialog_service.h"

class QLabel;

namespace ui {

// A message box whose buttons carry the runtime's modal results and the captions the caller gives. Buttons
// are named "YES", "NO", "OK", "CANCEL", ... and the text label "Message". Escape and closing the window
// answer with the cancel button (Cancel, else No, else OK) or mrCancel; Help does not close it. Enter answers
// with DefaultButton(buttons, defaultButton), which also has the focus.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    MessageDialog(const QString& text, MsgType type, Buttons buttons, const QString& caption,
                  const ButtonTexts& buttonTexts, Button defaultButton = Button(0), QWidget* parent = nullptr);

    void reject() override;

private:
    int cancelResult_ = mrCancel;
};

} // namespace ui

#include "platform/ui/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

namespace {

QIcon iconOf(MsgType type, QStyle* style) {
    switch (type) {
    case MsgType::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case MsgType::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case MsgType::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case MsgType::Confirmation:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case MsgType::Custom:
        break;
    }
    return {};
}

} // namespace

MessageDialog::MessageDialog(const QString& text, MsgType type, Buttons buttons, const QString& caption,
                             const ButtonTexts& buttonTexts, Button defaultButton, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(caption.isEmpty() ? DefaultCaption(type) : caption);
    setModal(true);
    if (buttons == 0) buttons = mbOK;

    auto* body = new QHBoxLayout;
    const QIcon icon = iconOf(type, style());
    if (!icon.isNull()) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        image->setPixmap(icon.pixmap(size, size));
        image->setAlignment(Qt::AlignTop);
        body->addWidget(image);
    }
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const Button enterButton = DefaultButton(buttons, defaultButton);
    const Button cancelButton = CancelButton(buttons);
    if (cancelButton) cancelResult_ = ModalResultOf(cancelButton);
    for (Button b : AllButtons()) {
        if (!(buttons & b)) continue;
        const auto custom = buttonTexts.find(b);
        auto* button = new QPushButton(custom != buttonTexts.end() ? custom->second : DefaultButtonText(b), this);
        button->setObjectName(ButtonName(b));
        button->setAutoDefault(false);
        if (b == enterButton) {
            button->setDefault(true);
            button->setFocus();
        }
        if (b != mbHelp) {
            const int result = ModalResultOf(b);
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        row->addWidget(button);
    }
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(row);
}

void MessageDialog::reject() {
    done(cancelResult_);
}

} // namespace ui

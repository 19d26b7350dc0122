#include "platform/ui/message_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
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

// What the box leaves free of the screen's width and height, for the window's frame.
constexpr int kFolgaTela = 48;
// Past this size a text is not measured line by line: it takes the widest box the screen allows.
constexpr qsizetype kTextoMedido = 20000;

// The width of the widest line of a plain text.
int LarguraLinhas(const QString& text, const QFontMetrics& metrics) {
    int largura = 0;
    for (const QString& linha : text.split(QLatin1Char('\n')))
        largura = qMax(largura, metrics.horizontalAdvance(linha));
    return largura;
}

// The title as the window system shows it: the application's display name follows the box's own title there.
QString TituloMostrado(const QString& title) {
    const QString aplicacao = QGuiApplication::applicationDisplayName();
    if (aplicacao.isEmpty() || title.endsWith(aplicacao)) return title;
    return title.isEmpty() ? aplicacao : title + QString::fromUtf8(" \u2014 ") + aplicacao;
}

// What a window title of that text needs: the text as shown (title bars often write it in bold) and room for
// the title bar's icon and buttons.
int LarguraTitulo(const QString& title, const QWidget* w) {
    QFont negrito = w->font();
    negrito.setBold(true);
    return QFontMetrics(negrito).horizontalAdvance(TituloMostrado(title)) +
           4 * w->style()->pixelMetric(QStyle::PM_TitleBarHeight);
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
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText);
    message->setText(text);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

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

    // As wide as the title and the longest line need, up to the screen's width: only longer lines wrap (a
    // label that wraps by itself keeps to about 200 pixels). A text taller than the screen scrolls.
    const QRect tela = screen()->availableGeometry();
    const QMargins margens = layout->contentsMargins();
    int resto = margens.left() + margens.right();
    if (body->count() > 0) resto += body->itemAt(0)->sizeHint().width() + qMax(0, body->spacing());
    const int larguraMaxima = qMax(resto + 100, tela.width() - kFolgaTela);
    const int larguraTexto =
        text.size() > kTextoMedido ? larguraMaxima : LarguraLinhas(text, message->fontMetrics()) + 1;
    const int larguraRotulo = qMin(larguraTexto, larguraMaxima - resto);
    const int alturaMaxima = qMax(100, tela.height() - kFolgaTela - row->sizeHint().height() - margens.top() -
                                           margens.bottom() - layout->spacing());
    if (text.size() > kTextoMedido || message->heightForWidth(larguraRotulo) > alturaMaxima) {
        auto* rolagem = new QScrollArea(this);
        rolagem->setObjectName(QStringLiteral("MessageScroll"));
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidgetResizable(true);
        rolagem->setWidget(message);
        rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        rolagem->setFixedSize(larguraRotulo + barra, alturaMaxima);
        message->setFixedWidth(larguraRotulo);
        body->addWidget(rolagem, 1);
    } else {
        message->setMinimumWidth(larguraRotulo);
        body->addWidget(message, 1);
    }
    setMinimumWidth(qMin(larguraMaxima, qMax(LarguraTitulo(windowTitle(), this), layout->minimumSize().width())));
}

void MessageDialog::reject() {
    done(cancelResult_);
}

} // namespace ui

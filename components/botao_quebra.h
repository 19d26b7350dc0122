#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <type_traits>

// A check box or radio button whose caption goes on over further lines when its width is short of it, so
// that a long caption is read whole instead of pushing its form wider than the window. It asks its layout for
// the height of the lines at the width it gets; with room enough it looks like the plain button.
template <class TBotao> class TBotaoQuebra : public TBotao {
public:
    explicit TBotaoQuebra(QWidget* parent = nullptr) : TBotao(parent) { PermiteQuebra(); }
    TBotaoQuebra(const QString& text, QWidget* parent = nullptr) : TBotao(text, parent) { PermiteQuebra(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QSize umaLinha = TBotao::sizeHint();
        const int linhas = AlturaTexto(width - Recuo());
        return umaLinha.height() + qMax(0, linhas - this->fontMetrics().height());
    }
    // As narrow as the indicator and the longest word; as wide as the caption on one line when there is room.
    QSize minimumSizeHint() const override {
        int palavra = 0;
        for (const QString& p : this->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            palavra = qMax(palavra, this->fontMetrics().horizontalAdvance(p));
        return {qMin(TBotao::sizeHint().width(), Recuo() + palavra + 4), TBotao::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (this->fontMetrics().horizontalAdvance(this->text()) <= TextoAte(this->width())) {
            TBotao::paintEvent(event);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton opcao;
        this->initStyleOption(&opcao);
        const QString texto = opcao.text;
        opcao.text.clear();
        p.drawControl(Controle(), opcao);
        const QRect area(Recuo(), 0, this->width() - Recuo(), this->height());
        p.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                       this->palette(), this->isEnabled(), texto, QPalette::WindowText);
    }
    // The whole surface takes the click, the wrapped lines included.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

private:
    static constexpr bool kRadio = std::is_base_of_v<QRadioButton, TBotao>;
    static QStyle::ControlElement Controle() { return kRadio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox; }

    // It may be narrower than its caption on one line, and its height follows its width.
    void PermiteQuebra() {
        QSizePolicy politica = this->sizePolicy();
        politica.setHorizontalPolicy(QSizePolicy::Preferred);
        politica.setVerticalPolicy(QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        this->setSizePolicy(politica);
    }
    // Where the caption starts: the indicator and the space after it.
    int Recuo() const {
        const QStyle* s = this->style();
        return s->pixelMetric(kRadio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, this) +
               s->pixelMetric(kRadio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr,
                              this);
    }
    // The room the caption has in a width (a margin kept at the right, as the plain button keeps).
    int TextoAte(int width) const { return width - Recuo() - 2; }
    int AlturaTexto(int largura) const {
        return this->fontMetrics()
            .boundingRect(QRect(0, 0, qMax(1, largura), 100000), Qt::TextWordWrap | Qt::TextShowMnemonic, this->text())
            .height();
    }
};

using TCheckBoxQuebra = TBotaoQuebra<QCheckBox>;
using TRadioButtonQuebra = TBotaoQuebra<QRadioButton>;


// A form row's label that wraps when its column is narrow. Its preferred width is its text on one line (at most
// kLarguraMaxima), and its preferred height the lines at that width, so that the height a form layout reserves
// for the row at the label's column width is the height the label is drawn at.
class TRotuloQuebra : public QLabel {
public:
    static constexpr int kLarguraMaxima = 220;
    explicit TRotuloQuebra(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {
        setWordWrap(true);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        int largura = qMin(kLarguraMaxima, fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin());
        // The wrapped text measures a few pixels wider than the plain advance: widen up to one line.
        const int umaLinha = heightForWidth(QWIDGETSIZE_MAX / 2);
        for (int folga = 0; folga < 12 && largura < kLarguraMaxima && heightForWidth(largura) > umaLinha; ++folga)
            ++largura;
        return {largura, heightForWidth(largura)};
    }
};

/*
 * Makes a month/year editor on an editable combo box whose text reads "MM/YYYY". Opening the
 * drop-down shows a TFCalMes month picker placed under the field, or above it when there is no
 * room below. Leaving the field checks the text. Qt focus, key and mouse events are passed to
 * optional callbacks. FCalMesAtivo marks the picker as open, so that the focus changes it causes
 * neither call OnEnter nor check the text, and a second opening is ignored.
 */
#include "components/mes_ano_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "components/cal_mes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"

QString FormataMesAno(const QString& Data) {
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(rtl::StrToDate(Data), ano, mes, dia);
    // Month and year are padded with zeros; for example, month 3 of year 987 gives "03/0987".
    return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano, 4, 10, QLatin1Char('0'));
}

TCustomMesAnoEdit::TCustomMesAnoEdit(QWidget* AOwner) : QComboBox(AOwner) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    resize(80, 25);
    SetDropDownCount(8);
    // A maximum length of 0 becomes 255 in SetMaxLength.
    SetMaxLength(0);
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
    // The field starts on the current month.
    SetText(FormataMesAno(rtl::DateToStr(rtl::Date())));
}

QStringList TCustomMesAnoEdit::Items() const {
    QStringList itens;
    for (int i = 0; i < count(); ++i)
        itens << itemText(i);
    return itens;
}

void TCustomMesAnoEdit::SetItems(const QStringList& Value) {
    const QString texto = Text();
    QComboBox::clear();
    addItems(Value);
    if (FSorted) model()->sort(0);
    // With no current item, no item text replaces the text kept above when SetText restores it.
    setCurrentIndex(-1);
    SetText(texto);
}

void TCustomMesAnoEdit::SetDroppedDown(bool Value) {
    if (Value && !FCalMesAtivo) showPopup();
}

int TCustomMesAnoEdit::SelStart() const {
    const QLineEdit* e = lineEdit();
    if (!e) return 0;
    // The selection start when text is selected, otherwise the cursor position; 0 without a line
    // edit.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TCustomMesAnoEdit::SetSelStart(int Value) {
    if (QLineEdit* e = lineEdit()) e->setCursorPosition(Value);
}

int TCustomMesAnoEdit::SelLength() const {
    const QLineEdit* e = lineEdit();
    return e ? int(e->selectedText().size()) : 0;
}

void TCustomMesAnoEdit::SetSelLength(int Value) {
    // The selection runs from the current SelStart.
    if (QLineEdit* e = lineEdit()) e->setSelection(SelStart(), Value);
}

QString TCustomMesAnoEdit::SelText() const {
    const QLineEdit* e = lineEdit();
    return e ? e->selectedText() : QString();
}

void TCustomMesAnoEdit::SetSelText(const QString& Value) {
    if (QLineEdit* e = lineEdit()) e->insert(Value);
}

void TCustomMesAnoEdit::Clear() {
    QComboBox::clear();
    SetText(QString());
}

void TCustomMesAnoEdit::SelectAll() {
    if (QLineEdit* e = lineEdit()) e->selectAll();
}

void TCustomMesAnoEdit::SetSorted(bool Value) {
    FSorted = Value;
    if (Value) model()->sort(0);
}

void TCustomMesAnoEdit::SetMaxLength(int Value) {
    FMaxLength = Value;
    // A length of 0 or less, or of 256 or more, becomes 255; for example, 7 stays 7. FMaxLength
    // keeps the requested value for SetStyle to apply again.
    if (QLineEdit* e = lineEdit()) e->setMaxLength(Value <= 0 || Value >= 256 ? 255 : Value);
}

void TCustomMesAnoEdit::SetText(const QString& Value) {
    if (isEditable())
        setEditText(Value);
    else
        setCurrentIndex(findText(Value));
}

void TCustomMesAnoEdit::DrawItem(int, const QRect&, QStyle::State) {}

void TCustomMesAnoEdit::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomMesAnoEdit::SetStyle(TComboBoxStyle Value) {
    FStyle = Value;
    setEditable(Value == csDropDown || Value == csSimple);
    if (isEditable()) {
        setInsertPolicy(QComboBox::NoInsert);
        SetMaxLength(FMaxLength);
    }
}

void TCustomMesAnoEdit::showPopup() {
    if (FCalMesAtivo) return;
    if (OnDropDown) OnDropDown(this);
    // The month picker replaces the usual list popup.
    AbreCalendario();
}

void TCustomMesAnoEdit::AbreCalendario() {
    FCalMesAtivo = true;
    // Cleared however the picker ends, so that leaving the field validates again.
    struct Fim {
        bool& ativo;
        ~Fim() { ativo = false; }
    } fim{FCalMesAtivo};
    // Selecting all makes SelText the whole text, so the chosen month replaces it.
    SelectAll();
    try {
        TFCalMes calendario;
        const QString selecao = isEditable() ? SelText() : Text();
        // Characters 0–1 hold the month and 3–6 the year: "03/2024" gives month 3 and year 2024,
        // and the picker opens on the first of that month.
        const int mes = rtl::StrToInt(selecao.mid(0, 2));
        const int ano = rtl::StrToInt(selecao.mid(3, 4));
        calendario.VData = rtl::EncodeDate(ano, mes, 1);
        calendario.MostraAno();

        const QScreen* tela = screen();
        const QRect area = !GeometriaTela.isEmpty() ? GeometriaTela : tela ? tela->geometry() : QRect();
        const QPoint canto = mapToGlobal(QPoint(0, 0));
        int esquerda = canto.x() + 1;
        // The picker is clamped to the area's right edge; for example, a 200-px-wide picker for a
        // field at x 1850 in a 1920-px-wide area starts at 1719.
        if (esquerda + calendario.width() > area.x() + area.width())
            esquerda = area.x() + area.width() - calendario.width() - 1;
        int topo = canto.y() + height() + 1;
        // Without room below the field, the picker opens above it.
        if (topo + calendario.height() > area.y() + area.height()) topo = canto.y() - calendario.height();
        calendario.move(esquerda, topo);

        if (calendario.exec() == QDialog::Accepted) {
            const QString mesAno = FormataMesAno(rtl::DateToStr(calendario.VData));
            isEditable() ? SetSelText(mesAno) : SetText(mesAno);
        }
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

void TCustomMesAnoEdit::ValidaMesAno() {
    const QString texto = Text();
    bool mesOk = false, anoOk = false;
    const int mes = texto.mid(0, 2).trimmed().toInt(&mesOk);
    const int ano = texto.mid(3, 4).trimmed().toInt(&anoOk);
    rtl::TDateTime data = 0;
    // Only a month from 1 to 12 with a year that makes a valid date passes; for example, "13/2024"
    // gets the warning, and the text stays and the focus still leaves.
    if (mesOk && anoOk && rtl::TryEncodeDate(ano, mes, 1, data)) return;
    ui::Dialogs().messageDlg(QStringLiteral("[") + texto + QStringLiteral("] não é um Mês/Ano válido."),
                             ui::MsgType::Warning, ui::mbOK);
}

void TCustomMesAnoEdit::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (!FCalMesAtivo && OnEnter) OnEnter(this);
}

void TCustomMesAnoEdit::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The focus the open picker takes does not leave the field.
    if (FCalMesAtivo) return;
    ValidaMesAno();
    if (OnExit) OnExit(this);
}

void TCustomMesAnoEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) OnKeyDown(this, key, event->modifiers());
    // OnKeyDown can set the key to 0 to drop the key press; OnKeyPress can set the character to
    // null for the same effect.
    if (key == 0) return;
    if (OnKeyPress && !event->text().isEmpty()) {
        QChar c = event->text().at(0);
        OnKeyPress(this, c);
        if (c.isNull()) return;
    }
    QComboBox::keyPressEvent(event);
}

void TCustomMesAnoEdit::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyUp) OnKeyUp(this, key, event->modifiers());
    QComboBox::keyReleaseEvent(event);
}

void TCustomMesAnoEdit::mouseReleaseEvent(QMouseEvent* event) {
    QComboBox::mouseReleaseEvent(event);
    if (OnClick) OnClick(this);
}

void TCustomMesAnoEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QComboBox::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(this);
}

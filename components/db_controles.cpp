/*
 * Data-aware controls: an edit, radio group, lookup combo, memo, image, track bar and record
 * navigator. Each control owns a TFieldDataLink whose OnDataChange reloads it from the field. User
 * input goes back through the link's Escreve, and a control reloads from the field when Escreve
 * returns false. FMostrando marks reloads so that changes made while showing are not written back.
 * Text controls lock the link while it enters edit mode and write only on Enter or on losing
 * focus.
 */
#include "components/db_controles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/botao_quebra.h"
#include "components/data_source.h"
#include "components/frm_find_registro.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/textos_componentes.h"

namespace {

// A null field counts as neither integer nor text.
bool CampoInteiro(const dal::TField* f) {
    return f && (f->DataType == dal::ftSmallint || f->DataType == dal::ftInteger || f->DataType == dal::ftLargeint);
}

bool CampoTexto(const dal::TField* f) {
    return f && (f->DataType == dal::ftString || f->DataType == dal::ftWideString);
}

} // namespace

// --- TDBEdit ----------------------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    // Each keystroke marks the text modified and enters edit mode; the field itself is written
    // later by UpdateData.
    connect(this, &QLineEdit::textEdited, this, [this] {
        FModified = true;
        // Going into edit mode must not put the field's value back over what is being typed.
        const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
        FDataLink->Edit();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { UpdateData(); });
}

void TDBEdit::SetMaxLength(int Value) {
    FMaxLength = Value;
    AjustaLimite();
}

// An explicit MaxLength wins; otherwise a string field's size applies; otherwise 32767. Example:
// MaxLength 0 on an ftString of size 40 gives 40.
void TDBEdit::AjustaLimite() {
    const dal::TField* f = Field();
    int limite = FMaxLength;
    if (limite <= 0 && CampoTexto(f) && f->Size > 0) limite = f->Size;
    setMaxLength(limite > 0 ? limite : 32767);
    // Integer fields accept only an optional minus and digits; for any other field, whatever
    // validator is present is deleted.
    if (CampoInteiro(f)) {
        if (!validator()) setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), this));
    } else if (validator()) {
        delete validator();
        setValidator(nullptr);
    }
}

void TDBEdit::DataChange() {
    AjustaLimite();
    const dal::TField* f = Field();
    setText(f ? f->AsString() : QString());
    // setText does not emit textEdited, so the reload itself leaves nothing pending.
    FModified = false;
}

// With nothing typed it reports success without writing. The flag is cleared before the write, so
// a refused value is not written again on the next focus loss.
bool TDBEdit::UpdateData() {
    if (!FModified) return true;
    FModified = false;
    const QString t = text();
    return FDataLink->Escreve([&](dal::TField* f) {
        // Blank or whitespace-only text stores null: "  " clears the field.
        if (t.trimmed().isEmpty())
            f->Clear();
        else
            f->SetAsString(t);
    });
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Losing focus to another window or a popup keeps the pending text unwritten.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) UpdateData();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    // Escape with pending text reloads the field's value; otherwise the key goes to the edit.
    if (event->key() == Qt::Key_Escape && FModified) {
        DataChange();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- TDBRadioGroup ----------------------------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget* parent)
    : QGroupBox(parent), FDataLink(new TFieldDataLink(this)), FGrupo(new QButtonGroup(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    new QVBoxLayout(this);
    connect(FGrupo, &QButtonGroup::idClicked, this, [this](int id) { Escolhe(id); });
}

// Button ids are positions in Items, matching positions in Values. A missing Values entry names
// the button with a trailing '_' and makes that choice write an empty value.
void TDBRadioGroup::SetItems(const QStringList& Items, const QStringList& Values) {
    for (QAbstractButton* b : FGrupo->buttons()) delete b;
    FValues = Values;
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new TRadioButtonQuebra(Items[i], this);
        b->setObjectName(objectName() + QLatin1Char('_') + Values.value(i));
        FGrupo->addButton(b, i);
        layout()->addWidget(b);
    }
    DataChange();
}

int TDBRadioGroup::ItemIndex() const {
    return FGrupo->checkedId();
}

QAbstractButton* TDBRadioGroup::Botao(const QString& Value) const {
    const int i = FValues.indexOf(Value);
    return i < 0 ? nullptr : FGrupo->button(i);
}

// An invalid index unchecks all; an exclusive group would not let its checked button be unchecked,
// hence the toggle.
void TDBRadioGroup::SetItemIndex(int Index) {
    QAbstractButton* b = FGrupo->button(Index);
    if (!b) {
        FGrupo->setExclusive(false);
        for (QAbstractButton* outro : FGrupo->buttons()) outro->setChecked(false);
        FGrupo->setExclusive(true);
        return;
    }
    b->setChecked(true);
    // A selection made from code is written only when a field is bound.
    if (Field()) Escolhe(Index);
}

void TDBRadioGroup::DataChange() {
    const QScopedValueRollback<bool> mostrando(FMostrando, true);
    const dal::TField* f = Field();
    // A value missing from Values checks no button.
    const int i = f ? FValues.indexOf(f->AsString()) : -1;
    FGrupo->setExclusive(false);
    for (QAbstractButton* b : FGrupo->buttons()) b->setChecked(FGrupo->id(b) == i);
    FGrupo->setExclusive(true);
}

void TDBRadioGroup::Escolhe(int Index) {
    if (FMostrando || !Field()) return;
    // A refused write reloads the buttons so they show what the field still holds.
    if (!FDataLink->Escreve([&](dal::TField* f) { f->SetAsString(FValues.value(Index)); })) DataChange();
}

// --- TDBLookupComboBox ------------------------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), FDataLink(new TFieldDataLink(this)), FListLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    FListLink->OnDataChange = [this] { CarregaLista(); };
    connect(this, &QComboBox::activated, this, [this](int i) { Escolhe(i); });
}

void TDBLookupComboBox::SetListSource(TDataSource* Value) {
    FListSource = Value;
    FListLink->SetDataSource(Value);
}

void TDBLookupComboBox::CarregaLista() {
    dal::TDataSet* ds = FListLink->DataSet();
    QStringList textos;
    QList<QVariant> chaves;
    // Both fields must exist in the list data set; otherwise the list empties.
    if (ds && !KeyField.isEmpty() && !ListField.isEmpty() && ds->FindField(KeyField) && ds->FindField(ListField)) {
        // Read from a position of the list's own, so the list's current row stays where it was.
        const int atual = ds->RecNo();
        // Controls are disabled while the cursor walks rows 1 to RecordCount, and the earlier row
        // is restored when there was one.
        ds->DisableControls();
        for (int r = 1; r <= ds->RecordCount(); ++r) {
            ds->SetRecNo(r);
            chaves << ds->FieldByName(KeyField)->Value();
            textos << ds->FieldByName(ListField)->AsString();
        }
        if (atual > 0) ds->SetRecNo(atual);
        ds->EnableControls();
    }
    // Identical keys and texts skip the rebuild, keeping the selection and sending no signals.
    if (chaves == FKeys && textos.size() == count()) {
        bool iguais = true;
        for (int i = 0; i < textos.size() && iguais; ++i) iguais = itemText(i) == textos[i];
        if (iguais) return;
    }
    {
        const QScopedValueRollback<bool> mostrando(FMostrando, true);
        // Signals are blocked so the rebuild does not emit activated or index changes.
        const QSignalBlocker bloqueio(this);
        clear();
        addItems(textos);
        FKeys = chaves;
    }
    DataChange();
}

// Keys are compared by their string form, so a key holding the integer 7 matches a field reading
// "7"; the first match wins.
void TDBLookupComboBox::DataChange() {
    const QScopedValueRollback<bool> mostrando(FMostrando, true);
    const dal::TField* f = Field();
    int i = -1;
    if (f && !f->IsNull()) {
        const QString chave = f->AsString();
        for (int k = 0; k < FKeys.size() && i < 0; ++k)
            if (FKeys[k].toString() == chave) i = k;
    }
    setCurrentIndex(i);
}

QVariant TDBLookupComboBox::KeyValue() const {
    const int i = currentIndex();
    return i >= 0 && i < FKeys.size() ? FKeys[i] : QVariant();
}

// An invalid or null value selects nothing, and Escolhe(-1) then returns early, so the field is
// not cleared.
void TDBLookupComboBox::SetKeyValue(const QVariant& Value) {
    int i = -1;
    if (Value.isValid() && !Value.isNull())
        for (int k = 0; k < FKeys.size() && i < 0; ++k)
            if (FKeys[k].toString() == Value.toString()) i = k;
    setCurrentIndex(i);
    if (Field()) Escolhe(i);
}

void TDBLookupComboBox::Escolhe(int Index) {
    if (FMostrando || Index < 0 || Index >= FKeys.size()) return;
    if (!FDataLink->Escreve([&](dal::TField* f) { f->SetValue(FKeys[Index]); })) DataChange();
}

// --- TDBMemo ----------------------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    // textChanged also fires for text set from code, hence the FMostrando check.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FMostrando) return;
        const int limite = Limite();
        if (limite > 0 && toPlainText().size() > limite) {
            // What goes past the limit is refused, as an edit's maximum length would.
            const QScopedValueRollback<bool> mostrando(FMostrando, true);
            QTextCursor c = textCursor();
            const int pos = c.position();
            // setPlainText emits textChanged again, which the FMostrando flag skips. The cursor is
            // kept at or before the limit: at limit 10, a cursor at 12 goes to 10.
            setPlainText(toPlainText().left(limite));
            c.setPosition(qMin(pos, limite));
            setTextCursor(c);
        }
        FModified = true;
        const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
        FDataLink->Edit();
    });
}

// MaxLength overrides; otherwise a text field's size applies, and 0 means no limit.
int TDBMemo::Limite() const {
    const dal::TField* f = Field();
    if (MaxLength > 0) return MaxLength;
    return CampoTexto(f) ? f->Size : 0;
}

void TDBMemo::DataChange() {
    const QScopedValueRollback<bool> mostrando(FMostrando, true);
    const dal::TField* f = Field();
    const QString t = f ? f->AsString() : QString();
    // Setting only differing text keeps the cursor and undo history, which setPlainText resets.
    if (toPlainText() != t) setPlainText(t);
    FModified = false;
}

bool TDBMemo::UpdateData() {
    if (!FModified) return true;
    FModified = false;
    const QString t = toPlainText();
    // Unlike TDBEdit, only a fully empty text clears the field; whitespace is stored.
    return FDataLink->Escreve([&](dal::TField* f) {
        if (t.isEmpty())
            f->Clear();
        else
            f->SetAsString(t);
    });
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) UpdateData();
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && FModified) {
        DataChange();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- TDBImage ---------------------------------------------------------------------------------------------------

TDBImage::TDBImage(QWidget* parent) : QLabel(parent), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(84, 84);
}

void TDBImage::DataChange() {
    const dal::TField* f = Field();
    FImagem = QPixmap();
    // Bytes that do not decode leave a null pixmap and an empty label.
    if (f && !f->IsNull()) FImagem.loadFromData(f->AsBytes());
    // Scaled to the label's size when the data changes, keeping the aspect ratio.
    setPixmap(FImagem.isNull() ? QPixmap() : FImagem.scaled(size(), Qt::KeepAspectRatio));
}

void TDBImage::CarregaImagem(const QByteArray& Bytes) {
    // Empty bytes store null. The display reloads afterwards whether or not the write succeeded.
    FDataLink->Escreve([&](dal::TField* f) {
        if (Bytes.isEmpty())
            f->Clear();
        else
            f->SetValue(Bytes);
    });
    DataChange();
}

// --- TDBTrackBar ------------------------------------------------------------------------------------------------

TDBTrackBar::TDBTrackBar(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    setTickPosition(QSlider::TicksBothSides);
    setPageStep(1);
    // Every value change, dragging included, writes the field; a refused write returns the slider
    // to the stored value.
    connect(this, &QSlider::valueChanged, this, [this](int v) {
        if (FMostrando || !Field()) return;
        if (!FDataLink->Escreve([&](dal::TField* f) { f->SetAsInteger(v); })) DataChange();
    });
}

void TDBTrackBar::DataChange() {
    const QScopedValueRollback<bool> mostrando(FMostrando, true);
    const dal::TField* f = Field();
    // A null field puts the slider at its minimum.
    setValue(f && !f->IsNull() ? f->AsInteger() : minimum());
}

// --- TDBNavigator -----------------------------------------------------------------------------------------------

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), FLink(new TFieldDataLink(this)) {
    // Rows are indexed by TNavigateBtn, so their order must follow the enum from nbFirst to
    // nbRefresh.
    static const struct {
        const char* Nome;
        const char* Texto;
        const char* Dica;
    } botoes[] = {
        {"nbFirst", "|<", "First record"}, {"nbPrior", "<", "Prior record"},   {"nbNext", ">", "Next record"},
        {"nbLast", ">|", "Last record"},   {"nbInsert", "+", "Insert record"}, {"nbDelete", "-", "Delete record"},
        {"nbEdit", "^", "Edit record"},    {"nbPost", "✓", "Post edit"},      {"nbCancel", "x", "Cancel edit"},
        {"nbRefresh", "↻", "Refresh data"},
    };
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        auto* botao = new QToolButton(this);
        botao->setObjectName(QLatin1String(botoes[b].Nome));
        botao->setText(QString::fromUtf8(botoes[b].Texto));
        botao->setToolTip(TextoComponente(QLatin1String(botoes[b].Dica)));
        botao->setFocusPolicy(Qt::StrongFocus);
        connect(botao, &QToolButton::clicked, this, [this, b] { BtnClick(TNavigateBtn(b)); });
        l->addWidget(botao);
        FBotoes[b] = botao;
    }
    l->addStretch();
    FLink->OnDataChange = [this] { AtualizaBotoes(); };
}

void TDBNavigator::SetDataSource(TDataSource* Value) {
    FDataSource = Value;
    FLink->SetDataSource(Value);
}

void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn>& Botoes) {
    for (int b = nbFirst; b <= nbRefresh; ++b) FBotoes[b]->setVisible(Botoes.contains(TNavigateBtn(b)));
}

// Without a data set only post and cancel can be enabled. While editing, only post and cancel are
// enabled.
void TDBNavigator::AtualizaBotoes() {
    dal::TDataSet* ds = FLink->DataSet();
    const bool editando = FLink->Editing();
    const bool ativo = ds != nullptr;
    for (int b : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh})
        FBotoes[b]->setEnabled(ativo && !editando);
    FBotoes[nbPost]->setEnabled(editando);
    FBotoes[nbCancel]->setEnabled(editando);
}

void TDBNavigator::BtnClick(TNavigateBtn b) {
    dal::TDataSet* ds = FLink->DataSet();
    if (!ds || !FBotoes[b]->isEnabled()) return;
    // The control being typed in writes its text as it loses the focus.
    if (QWidget* foco = QApplication::focusWidget(); foco && foco != FBotoes[b] && foco->window() == window()) {
        FBotoes[b]->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() == foco) foco->clearFocus();
    }
    // A BeforeAction returning false cancels the action.
    if (BeforeAction && !BeforeAction(b)) return;
    MostraErroDe([&] {
        switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // The record is deleted only after the user confirms.
            if (ui::Dialogs().messageDlg(TextoComponente(QStringLiteral("Delete record?")), ui::MsgType::Confirmation,
                                         ui::mbOKCancel) == ui::mrOk)
                ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        }
    });
    // The enabled states are refreshed even when the action failed.
    AtualizaBotoes();
}

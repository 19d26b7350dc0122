#pragma once

// The controls of a scheduled report's filter panel as the saved-values text knows them, and that text.
//
// A control's kind comes from its class: a class with one of the control names the text knows (TcxDateEdit,
// TDatePicker, TMesAnoEdit, TEditSelRegistro, TRadioGroup, TDBLookupComboBox, TJvDBLookupCombo,
// TJvDBLookupEdit, TcxDBLookupComboBox, TcxMaskEdit, TcxTextEdit, TcxComboBox, TCheckListBox, TListBox,
// TGroupBox, TPanel, TPageControl, TTabSheet) anywhere in its meta-object chain, else the Qt widget it is:
// QDateTimeEdit a date picker, QLineEdit an edit, QCheckBox, QRadioButton, QSpinBox a spin edit, an
// editable QComboBox a text combo and a fixed one an item-index combo, QPlainTextEdit and QTextEdit a memo,
// QListWidget a check-list box when its items have a check state and a list box otherwise, QGroupBox, QTabWidget
// (its pages are tab sheets) and a plain QWidget or QFrame containers. A control class that is none of those
// Qt widgets gives its value through the Qt property named for its kind: "Date" (days since 30/12/1899,
// 0 or less empty) with "Text", "Text", "ItemIndex", "KeyValue", "LookupValue" or "EditValue".
//
// The text: one entry per control, name "||" value ";;" (a check-list box one per item, name "[" item "]").
// A value or item text holding ";" is written with each ";" (and the escape character itself) escaped, so
// it reads back intact; any other value is written as it stands. A name is looked up only where an entry
// begins, so a control whose name ends another's finds its own entry.

#include <QList>
#include <QString>

#include "platform/rtl/date_time.h"

class QWidget;

namespace agenda {

enum class TTipoControle {
    Nenhum,
    Container,       // group box, panel, page control, tab sheet: walked in place
    DateEdit,        // written when it has a text and is not hidden
    LookupEditValue, // written when its editing value is not null
    Texto,           // mask edit, edit, text edit, text combo, memo
    RadioButton,
    EditSelRegistro,
    RadioGroup,
    LookupChave, // key value; restored as null when empty
    LookupEdit,
    ComboBox, // item index
    CheckBox,
    SpinEdit,
    CheckListBox,
    DatePicker,
    ListBox,
    MesAnoEdit, // written when it has a text and is not hidden
};

TTipoControle TipoControle(const QWidget* controle);

// The controls of a panel, in their order (a page control's pages).
QList<QWidget*> Controles(QWidget* painel);

// Appends the entries of the panel's controls, containers walked in place.
void GravaControles(QWidget* painel, QString& config);
// Puts the saved values back into the panel's controls; a control without an entry keeps its value. A
// value that does not convert raises rtl::EConvertError and stops there.
void RestauraControles(QWidget* painel, const QString& config);

// One control's entries, and its value put back from the text (a control without an entry keeps its value; a
// value that does not convert raises rtl::EConvertError before the control changes).
void GravaControle(QWidget* controle, QString& config);
void RestauraControle(QWidget* controle, const QString& config);

// The text of a control (an edit's, a combo's, a memo's, or its "Text" property) and its chosen item index.
QString TextoControle(const QWidget* controle);
int IndiceControle(const QWidget* controle);

// The date of a date control (0 when empty) and its change.
rtl::TDateTime DataControle(const QWidget* controle);
void DefineDataControle(QWidget* controle, rtl::TDateTime data);

// One entry, and the saved value of a name (false when the text has no entry of it).
QString Entrada(const QString& nome, const QString& valor);
bool ValorSalvo(const QString& config, const QString& nome, QString& valor);

} // namespace agenda

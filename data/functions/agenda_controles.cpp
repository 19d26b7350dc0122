/*
 * Saves the values of a panel's controls into one text and puts them back from it. GravaControles
 * and RestauraControles walk the widget tree depth first through Controles. TipoControle decides
 * for each widget how its value is read or set, by the class table first and by Qt widget types
 * after. Each value becomes an entry "name||value;;" made by Entrada and found again by name with
 * ValorSalvo. Saving and restoring therefore rely on the same object names, and a control without
 * an entry is left as it is.
 */
#include "data/functions/agenda_controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include "platform/rtl/sysutils.h"

using rtl::TDateTime;

namespace agenda {

namespace {

// An entry is the name, "||", the encoded value and ";;"; the ";;" is what ValorSalvo uses to find
// where a value ends and the next name begins.
const QString kFimValor = QStringLiteral(";;");
const QString kFimNome = QStringLiteral("||");
// Escapes ";" inside a value: a character rarely typed that every database character set stores (itself
// escaped when a value holds it).
const QChar kEscape(0x00A4);
const QString kQuebra = QStringLiteral("\r\n");

// After encoding, a value holds no ";" and so no ";;". "a;b" becomes "a", the escape character,
// then "sb"; a literal escape character becomes escape plus "e", so decoding can tell the two
// apart.
QString Codifica(const QString& texto) {
    if (!texto.contains(QLatin1Char(';')) && !texto.contains(kEscape)) return texto;
    QString saida;
    for (const QChar c : texto) {
        if (c == QLatin1Char(';'))
            saida += kEscape + QLatin1Char('s');
        else if (c == kEscape)
            saida += kEscape + QLatin1Char('e');
        else
            saida += c;
    }
    return saida;
}

QString Decodifica(const QString& texto) {
    // Undoes Codifica pair by pair. An escape followed by any other character, or standing last,
    // is copied as it is.
    if (!texto.contains(kEscape)) return texto;
    QString saida;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const QChar seguinte = i + 1 < texto.size() ? texto.at(i + 1) : QChar();
        if (c == kEscape && seguinte == QLatin1Char('s')) {
            saida += QLatin1Char(';');
            ++i;
        } else if (c == kEscape && seguinte == QLatin1Char('e')) {
            saida += kEscape;
            ++i;
        } else {
            saida += c;
        }
    }
    return saida;
}

QString Booleano(bool valor) {
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// One of the control classes the saved-values text knows, anywhere in the control's meta-object chain.
struct TClasse {
    const char* Nome;
    TTipoControle Tipo;
};
// Checked in this order with inherits, which also matches subclasses, so the first listed class a
// control descends from decides its kind before any Qt type test.
const TClasse kClasses[] = {
    {"TcxDateEdit", TTipoControle::DateEdit},
    {"TcxDBLookupComboBox", TTipoControle::LookupEditValue},
    {"TcxMaskEdit", TTipoControle::Texto},
    {"TcxTextEdit", TTipoControle::Texto},
    {"TEditSelRegistro", TTipoControle::EditSelRegistro},
    {"TcxComboBox", TTipoControle::Texto},
    {"TRadioGroup", TTipoControle::RadioGroup},
    {"TDBLookupComboBox", TTipoControle::LookupChave},
    {"TJvDBLookupCombo", TTipoControle::LookupChave},
    {"TJvDBLookupEdit", TTipoControle::LookupEdit},
    {"TCheckListBox", TTipoControle::CheckListBox},
    {"TDatePicker", TTipoControle::DatePicker},
    {"TListBox", TTipoControle::ListBox},
    {"TMesAnoEdit", TTipoControle::MesAnoEdit},
    {"TGroupBox", TTipoControle::Container},
    {"TPanel", TTipoControle::Container},
    {"TPageControl", TTipoControle::Container},
    {"TTabSheet", TTipoControle::Container},
};

// A list shows check boxes for the items that have a check state.
bool ListaMarcavel(const QListWidget* lista) {
    // A single item with a check state is enough to make the whole list save per-item check marks
    // instead of its item texts.
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->data(Qt::CheckStateRole).isValid()) return true;
    return false;
}

// A page of a page control: a widget of the control's stack.
bool PaginaDeAbas(const QWidget* w) {
    const QWidget* pai = w->parentWidget();
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is the stack and
    // the stack's parent is the tab widget.
    return pai && qobject_cast<const QStackedWidget*>(pai) && qobject_cast<const QTabWidget*>(pai->parentWidget());
}

QString Texto(const QWidget* c) {
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
    if (auto* e = qobject_cast<const QComboBox*>(c)) return e->currentText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(c)) return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(c)) return e->toPlainText();
    // An empty date gives empty text, which keeps GravaControle from writing a DateEdit that shows
    // nothing.
    if (auto* e = qobject_cast<const QDateTimeEdit*>(c)) return DataControle(c) > 0 ? e->text() : QString();
    // Controls of other classes are read through a dynamic "Text" property; an absent property
    // gives an empty string.
    return c->property("Text").toString();
}

void DefineTexto(QWidget* c, const QString& texto) {
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(texto);
    else if (auto* e = qobject_cast<QComboBox*>(c))
        e->setCurrentText(texto);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(c))
        e->setPlainText(texto);
    else if (auto* e = qobject_cast<QTextEdit*>(c))
        e->setPlainText(texto);
    else
        c->setProperty("Text", texto);
}

int Indice(const QWidget* c) {
    if (auto* e = qobject_cast<const QComboBox*>(c)) return e->currentIndex();
    return c->property("ItemIndex").toInt();
}

void DefineIndice(QWidget* c, int indice) {
    if (auto* e = qobject_cast<QComboBox*>(c))
        e->setCurrentIndex(indice);
    else
        c->setProperty("ItemIndex", indice);
}

QString ItensComoTexto(const QListWidget* lista) {
    QString texto;
    // Every item is followed by "\r\n": items "a" and "b" give "a\r\nb\r\n", which Linhas turns
    // back into two items.
    for (int i = 0; i < lista->count(); ++i)
        texto += lista->item(i)->text() + kQuebra;
    return texto;
}

// The lines of a text as a list's items: "\r\n", "\n" or "\r" end a line; a last line break adds no item.
QStringList Linhas(const QString& texto) {
    QString t = texto;
    // "a\r\nb\r\n" becomes "a\nb\n" and then "a\nb" after the chop, which splits into ["a", "b"].
    // An empty text returns no items, since splitting it would give one empty item.
    t.replace(kQuebra, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

QString NomeItem(const QWidget* c, const QListWidgetItem* item) {
    // Items are named by their encoded text, "lista[texto]", so on restore a check mark goes back
    // to the item with the same text, wherever it now stands.
    return c->objectName() + QLatin1Char('[') + Codifica(item->text()) + QLatin1Char(']');
}

} // namespace

// Appends one entry, or one per item for a check list. DateEdit and MesAnoEdit write nothing when
// empty or explicitly hidden, and containers write nothing themselves.
void GravaControle(QWidget* c, QString& config) {
    const QString nome = c->objectName();
    auto escreve = [&](const QString& valor) { config += Entrada(nome, valor); };
    switch (TipoControle(c)) {
    case TTipoControle::DateEdit:
        if (!Texto(c).isEmpty() && !c->isHidden()) escreve(rtl::DateTimeToStr(DataControle(c)));
        break;
    case TTipoControle::LookupEditValue: {
        const QVariant valor = c->property("EditValue");
        // A null value writes no entry, so restoring leaves the control's current value alone.
        if (valor.isValid() && !valor.isNull()) escreve(rtl::VarToStr(valor));
        break;
    }
    case TTipoControle::Texto:
    case TTipoControle::EditSelRegistro:
        escreve(Texto(c));
        break;
    case TTipoControle::RadioButton:
        escreve(Booleano(qobject_cast<QRadioButton*>(c)->isChecked()));
        break;
    // Index-based kinds save the position, not the text; a reordered list restores a different
    // item.
    case TTipoControle::RadioGroup:
    case TTipoControle::ComboBox:
        escreve(rtl::IntToStr(Indice(c)));
        break;
    case TTipoControle::LookupChave:
        escreve(rtl::VarToStr(c->property("KeyValue")));
        break;
    case TTipoControle::LookupEdit:
        escreve(rtl::VarToStr(c->property("LookupValue")));
        break;
    case TTipoControle::CheckBox:
        escreve(Booleano(qobject_cast<QCheckBox*>(c)->isChecked()));
        break;
    case TTipoControle::SpinEdit:
        escreve(rtl::IntToStr(qobject_cast<QSpinBox*>(c)->value()));
        break;
    case TTipoControle::CheckListBox:
        if (auto* lista = qobject_cast<QListWidget*>(c))
            for (int i = 0; i < lista->count(); ++i)
                config += Entrada(NomeItem(c, lista->item(i)), Booleano(lista->item(i)->checkState() == Qt::Checked));
        break;
    case TTipoControle::DatePicker:
        escreve(rtl::DateTimeToStr(DataControle(c)));
        break;
    case TTipoControle::ListBox:
        if (auto* lista = qobject_cast<QListWidget*>(c)) escreve(ItensComoTexto(lista));
        break;
    case TTipoControle::MesAnoEdit:
        if (!Texto(c).isEmpty() && !c->isHidden()) escreve(Texto(c));
        break;
    case TTipoControle::Container:
    case TTipoControle::Nenhum:
        break;
    }
}

void RestauraControle(QWidget* c, const QString& config) {
    const TTipoControle tipo = TipoControle(c);
    // Check lists are handled before the general lookup because their entries are stored per item,
    // not under the control's own name.
    if (tipo == TTipoControle::CheckListBox) {
        if (auto* lista = qobject_cast<QListWidget*>(c))
            for (int i = 0; i < lista->count(); ++i) {
                QString valor;
                if (ValorSalvo(config, NomeItem(c, lista->item(i)), valor))
                    lista->item(i)->setCheckState(valor == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
            }
        return;
    }
    QString valor;
    if (tipo == TTipoControle::Container || tipo == TTipoControle::Nenhum ||
        !ValorSalvo(config, c->objectName(), valor))
        return;
    switch (tipo) {
    case TTipoControle::DateEdit:
    case TTipoControle::DatePicker:
        DefineDataControle(c, rtl::StrToDateTime(valor));
        break;
    case TTipoControle::LookupEditValue:
        c->setProperty("EditValue", valor);
        break;
    case TTipoControle::Texto:
    case TTipoControle::EditSelRegistro:
    case TTipoControle::MesAnoEdit:
        DefineTexto(c, valor);
        break;
    case TTipoControle::RadioButton:
        qobject_cast<QRadioButton*>(c)->setChecked(valor == QLatin1String("True"));
        break;
    case TTipoControle::RadioGroup:
    case TTipoControle::ComboBox:
        DefineIndice(c, rtl::StrToInt(valor));
        break;
    case TTipoControle::LookupChave:
        // An empty saved key becomes an invalid QVariant, clearing the selection instead of
        // searching for an empty key.
        c->setProperty("KeyValue", valor.isEmpty() ? QVariant() : QVariant(valor));
        break;
    case TTipoControle::LookupEdit:
        c->setProperty("LookupValue", valor);
        break;
    case TTipoControle::CheckBox:
        qobject_cast<QCheckBox*>(c)->setChecked(valor == QLatin1String("True"));
        break;
    case TTipoControle::SpinEdit:
        qobject_cast<QSpinBox*>(c)->setValue(rtl::StrToInt(valor));
        break;
    case TTipoControle::ListBox:
        if (auto* lista = qobject_cast<QListWidget*>(c)) {
            // Cleared first, so the restored lines replace the items instead of adding to them.
            lista->clear();
            lista->addItems(Linhas(valor));
        }
        break;
    case TTipoControle::CheckListBox:
    case TTipoControle::Container:
    case TTipoControle::Nenhum:
        break;
    }
}

TTipoControle TipoControle(const QWidget* c) {
    for (const TClasse& classe : kClasses)
        if (c->inherits(classe.Nome)) return classe.Tipo;
    // Reached only when no class in the table matched, so a plain QDateTimeEdit counts as a
    // DatePicker.
    if (qobject_cast<const QDateTimeEdit*>(c)) return TTipoControle::DatePicker;
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c) ||
        qobject_cast<const QTextEdit*>(c))
        return TTipoControle::Texto;
    if (auto* combo = qobject_cast<const QComboBox*>(c))
        return combo->isEditable() ? TTipoControle::Texto : TTipoControle::ComboBox;
    if (qobject_cast<const QRadioButton*>(c)) return TTipoControle::RadioButton;
    if (qobject_cast<const QCheckBox*>(c)) return TTipoControle::CheckBox;
    if (qobject_cast<const QSpinBox*>(c)) return TTipoControle::SpinEdit;
    if (auto* lista = qobject_cast<const QListWidget*>(c))
        return ListaMarcavel(lista) ? TTipoControle::CheckListBox : TTipoControle::ListBox;
    if (qobject_cast<const QGroupBox*>(c) || qobject_cast<const QTabWidget*>(c) || PaginaDeAbas(c))
        return TTipoControle::Container;
    const char* classe = c->metaObject()->className();
    // Only an exact QWidget or QFrame counts as a container here, so its children are walked;
    // subclasses of them that matched nothing above are skipped.
    if (qstrcmp(classe, "QWidget") == 0 || qstrcmp(classe, "QFrame") == 0) return TTipoControle::Container;
    return TTipoControle::Nenhum;
}

QString TextoControle(const QWidget* controle) {
    return Texto(controle);
}

int IndiceControle(const QWidget* controle) {
    return Indice(controle);
}

QList<QWidget*> Controles(QWidget* painel) {
    QList<QWidget*> controles;
    // A tab widget's own children are its tab bar and page stack, so its pages are taken directly
    // instead.
    if (auto* abas = qobject_cast<QTabWidget*>(painel)) {
        for (int i = 0; i < abas->count(); ++i)
            controles.append(abas->widget(i));
        return controles;
    }
    for (QObject* filho : painel->children())
        if (filho->isWidgetType() && !static_cast<QWidget*>(filho)->isWindow())
            controles.append(static_cast<QWidget*>(filho));
    return controles;
}

void GravaControles(QWidget* painel, QString& config) {
    // Saves the container's entry, which is empty, and then its children's. A duplicate object
    // name anywhere in the tree is restored from the first entry only.
    for (QWidget* c : Controles(painel)) {
        GravaControle(c, config);
        if (TipoControle(c) == TTipoControle::Container) GravaControles(c, config);
    }
}

void RestauraControles(QWidget* painel, const QString& config) {
    for (QWidget* c : Controles(painel)) {
        RestauraControle(c, config);
        if (TipoControle(c) == TTipoControle::Container) RestauraControles(c, config);
    }
}

TDateTime DataControle(const QWidget* c) {
    if (auto* e = qobject_cast<const QDateTimeEdit*>(c)) {
        // The lowest date with a special text shown in its place is the empty date.
        if (!e->specialValueText().isEmpty() && e->dateTime() == e->minimumDateTime()) return 0;
        return rtl::FromQDateTime(e->dateTime());
    }
    // Other controls keep their date in a dynamic "Date" property holding the date-time's numeric
    // value.
    return c->property("Date").toDouble();
}

void DefineDataControle(QWidget* c, TDateTime data) {
    if (auto* e = qobject_cast<QDateTimeEdit*>(c))
        e->setDateTime(data > 0 ? rtl::ToQDateTime(data) : e->minimumDateTime());
    else
        c->setProperty("Date", data);
}

QString Entrada(const QString& nome, const QString& valor) {
    return nome + kFimNome + Codifica(valor) + kFimValor;
}

bool ValorSalvo(const QString& config, const QString& nome, QString& valor) {
    const QString alvo = nome + kFimNome;
    // A match counts only at the start of the text or right after ";;". With config
    // "b||1;;xa||2;;a||3;;" and name "a", the hit at 7 follows ";x" and is skipped. The hit at 13
    // follows ";;", so the value read is "3".
    for (int p = int(config.indexOf(alvo)); p >= 0; p = int(config.indexOf(alvo, p + 1))) {
        if (p != 0 && config.mid(p - 2, 2) != kFimValor) continue;
        const int inicio = p + int(alvo.size());
        const int fim = int(config.indexOf(kFimValor, inicio));
        // A last entry without its ";;" is read to the end of the text.
        valor = Decodifica(fim < 0 ? config.mid(inicio) : config.mid(inicio, fim - inicio));
        return true;
    }
    return false;
}

} // namespace agenda

// Form defaults of the main window: the values a user left in a group of controls of a screen, kept per
// company, dealer, user and form in GER_DEFAULT as one saved-values text, and put back later; and the switch
// of a container's data controls between editable and read-only.
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QCheckBox>
#include <QToolButton>

#include "components/date_picker.h"
#include "components/db_check_box.h"
#include "components/db_combo_box_zubo.h"
#include "components/db_controles.h"
#include "components/db_date_picker.h"
#include "components/edit_sel_registro.h"
#include "data/functions/agenda_controles.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "shell/frm_tela.h"

using agenda::TTipoControle;

namespace {

// Writes a check state as "True" or "False"; RestauraPadrao checks an item only when it reads back
// exactly "True", so any other saved text leaves the item unchecked.
QString Booleano(bool valor) {
    return valor ? QStringLiteral("True") : QStringLiteral("False");
}

// Builds the key for one item of a check list, such as "lstTipos" with index 2 giving
// "lstTipos[2]", so that each item's state gets its own entry in the saved-values text.
QString NomeItem(const QWidget* c, int i) {
    return c->objectName() + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

// The kinds the defaults keep; the others (and the parts of composite controls) are left alone.
bool KindDoPadrao(TTipoControle tipo) {
    switch (tipo) {
    case TTipoControle::Texto:
    case TTipoControle::EditSelRegistro:
    case TTipoControle::RadioGroup:
    case TTipoControle::LookupChave:
    case TTipoControle::ComboBox:
    case TTipoControle::CheckBox:
    case TTipoControle::SpinEdit:
    case TTipoControle::CheckListBox:
    case TTipoControle::DatePicker:
    case TTipoControle::ListBox:
        return true;
    default:
        return false;
    }
}

// The controls under PPai that belong to PForm, in their order, each with whether it is a container walked next.
template <class F> void Percorre(QWidget* PForm, QWidget* PPai, F&& trata) {
    // Walks nothing unless both pointers are set and PPai is PForm itself or lies inside it, so a
    // panel from another form is never saved or restored under this form's name.
    if (!PForm || !PPai || (PForm != PPai && !PForm->isAncestorOf(PPai))) return;
    for (QWidget* c : agenda::Controles(PPai)) {
        // The data-aware option group is one control, not a box of radio buttons.
        const bool grupo = dynamic_cast<TDBRadioGroup*>(c) != nullptr;
        // The callback runs on a container before its children are walked, so a container's own
        // entry comes ahead of the entries of its children.
        trata(c);
        // An option group is not walked into, so its buttons never get entries of their own.
        if (!grupo && agenda::TipoControle(c) == TTipoControle::Container) Percorre(PForm, c, trata);
    }
}

// Appends this control's entries to config. Lookup combos and option groups are tested first
// because they keep a key value and an item index rather than the text the generic writer would
// store.
void GravaPadrao(QWidget* c, QString& config) {
    if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(c)) {
        config += agenda::Entrada(c->objectName(), rtl::VarToStr(lookup->KeyValue()));
        return;
    }
    if (auto* grupo = dynamic_cast<TDBRadioGroup*>(c)) {
        config += agenda::Entrada(c->objectName(), rtl::IntToStr(grupo->ItemIndex()));
        return;
    }
    const TTipoControle tipo = agenda::TipoControle(c);
    // A check list gets one entry per item and none for itself; with three items it writes [0],
    // [1] and [2], each True or False.
    if (tipo == TTipoControle::CheckListBox) {
        auto* lista = qobject_cast<QListWidget*>(c);
        for (int i = 0; lista && i < lista->count(); ++i)
            config += agenda::Entrada(NomeItem(c, i), Booleano(lista->item(i)->checkState() == Qt::Checked));
        return;
    }
    // Any other control is passed to the shared writer only when its kind is in KindDoPadrao;
    // every other kind adds nothing.
    if (KindDoPadrao(tipo)) agenda::GravaControle(c, config);
}

// A value that does not convert (a date, a number) leaves its control as it was.
void RestauraPadrao(QWidget* c, const QString& config) {
    QString valor;
    // Notes whether the control has an entry of its own; the lookup, option group and list box
    // branches act on that, and check-list items are looked up one by one.
    const bool temEntrada = agenda::ValorSalvo(config, c->objectName(), valor);
    try {
        if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(c)) {
            // An empty saved key clears the lookup with a null value instead of searching for an
            // empty key.
            if (temEntrada) lookup->SetKeyValue(valor.isEmpty() ? QVariant() : QVariant(valor));
            return;
        }
        if (auto* grupo = dynamic_cast<TDBRadioGroup*>(c)) {
            // A saved index that is not a whole number raises EConvertError, which is caught below
            // and leaves the selection as it was.
            if (temEntrada) grupo->SetItemIndex(rtl::StrToInt(valor));
            return;
        }
        const TTipoControle tipo = agenda::TipoControle(c);
        switch (tipo) {
        case TTipoControle::CheckListBox:
            // An item restores only when its own entry exists, so an item added to the list after
            // the save keeps its current state.
            if (auto* lista = qobject_cast<QListWidget*>(c))
                for (int i = 0; i < lista->count(); ++i)
                    if (agenda::ValorSalvo(config, NomeItem(c, i), valor))
                        lista->item(i)->setCheckState(valor == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
            return;
        case TTipoControle::ListBox:
            // Cleared in any case; an entry gives the items.
            if (auto* lista = qobject_cast<QListWidget*>(c); lista && !temEntrada) lista->clear();
            break;
        default:
            break;
        }
        // Reached by list boxes and by every kind that had no branch above.
        if (KindDoPadrao(tipo)) agenda::RestauraControle(c, config);
    } catch (const rtl::EConvertError&) {
    }
}

// Eats the input of a control that Qt cannot make read-only (combo boxes, check boxes, option groups).
class TBloqueioEntrada : public QObject {
public:
    // The fixed object name lets BloqueiaEntrada find this filter again, so a widget never gets a
    // second one.
    explicit TBloqueioEntrada(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("bloqueioEntrada"));
    }

protected:
    // Returning true swallows mouse, key and wheel events, so the value cannot change; paint,
    // focus and every other event still reach the control.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

void BloqueiaEntrada(QWidget* w, bool bloqueia) {
    QList<QWidget*> alvos{w};
    // Child buttons are blocked as well because they get their own clicks, such as the radio
    // buttons inside an option group.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) alvos << b;
    for (QWidget* alvo : alvos) {
        // Searching only the direct children by name makes repeated calls harmless: blocking twice
        // leaves one filter, and unblocking an unblocked widget does nothing.
        auto* bloqueio = alvo->findChild<TBloqueioEntrada*>(QStringLiteral("bloqueioEntrada"),
                                                            Qt::FindDirectChildrenOnly);
        if (bloqueia && !bloqueio) {
            alvo->installEventFilter(new TBloqueioEntrada(alvo));
        } else if (!bloqueia && bloqueio) {
            alvo->removeEventFilter(bloqueio);
            // The filter is a child of its target, so without this delete it would stay in memory
            // until the target was destroyed.
            delete bloqueio;
        }
    }
}

} // namespace

void TfrmTela::ObjetoToDefault(QWidget* PForm, QWidget* PPai) {
    // Appends to the member Config without clearing it, so the caller must clear it first, as
    // GravaDefault does.
    Percorre(PForm, PPai, [this](QWidget* c) { GravaPadrao(c, Config); });
}

void TfrmTela::DefaultToObjeto(QWidget* PForm, QWidget* PPai) {
    // Reads from the member Config, which RestauraDefault fills beforehand.
    Percorre(PForm, PPai, [this](QWidget* c) { RestauraPadrao(c, Config); });
}

namespace {

dal::TClientDataSet* AbrePadrao(const QWidget* PForm) {
    // Uses the shared cdsDefault dataset and closes it first, so the new parameters take effect
    // when it is opened again.
    dal::TClientDataSet* ds = dmGeral->cdsDefault;
    ds->Close();
    dal::TParams& p = ds->Params();
    p.ParamByName(QStringLiteral("Empresa"))->SetValue(Aplicacao->Empresa());
    p.ParamByName(QStringLiteral("Revenda"))->SetValue(Aplicacao->Revenda());
    p.ParamByName(QStringLiteral("Formulario"))->SetValue(PForm->objectName());
    p.ParamByName(QStringLiteral("Usuario"))->SetValue(Aplicacao->Usuario());
    p.ParamByName(QStringLiteral("Contador"))->SetValue(0);
    p.ParamByName(QStringLiteral("Contador1"))->Clear(); // without value: only CONTADOR 0 is found
    ds->Open();
    return ds;
}

} // namespace

// With PGravar false, the saved row is deleted if there is one, so the form falls back to its own
// values next time; with true, the row is written or overwritten.
void TfrmTela::GravaDefault(QWidget* PForm, QWidget* PPai, bool PGravar) {
    dal::TClientDataSet* ds = AbrePadrao(PForm);
    if (!PGravar) {
        if (!ds->IsEmpty()) ds->Delete();
        return;
    }
    // Appends when no row exists and edits otherwise, so each key combination keeps a single row.
    if (ds->IsEmpty())
        ds->Append();
    else
        ds->Edit();
    Config.clear();
    ObjetoToDefault(PForm, PPai);
    // The key fields are set on edit as well as on append; they hold the same values the query
    // used.
    ds->FieldByName(QStringLiteral("EMPRESA"))->SetValue(Aplicacao->Empresa());
    ds->FieldByName(QStringLiteral("REVENDA"))->SetValue(Aplicacao->Revenda());
    ds->FieldByName(QStringLiteral("FORMULARIO"))->SetValue(PForm->objectName());
    ds->FieldByName(QStringLiteral("USUARIO"))->SetValue(Aplicacao->Usuario());
    ds->FieldByName(QStringLiteral("CONTADOR"))->SetValue(0);
    ds->FieldByName(QStringLiteral("CONFIGURACAO"))->SetAsString(Config);
    ds->Post();
}

void TfrmTela::RestauraDefault(QWidget* PForm, QWidget* PPai) {
    dal::TClientDataSet* ds = AbrePadrao(PForm);
    // With no saved row, both the controls and Config are left untouched.
    if (ds->IsEmpty()) return;
    Config = ds->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
    DefaultToObjeto(PForm, PPai);
}

void TfrmTela::HabilitaDesabilitaCampos(QWidget* Compo, bool Habilita) {
    if (!Compo) return;
    // findChildren searches recursively, so every control at every depth under Compo is switched.
    for (QWidget* w : Compo->findChildren<QWidget*>()) {
        // Parts of composite controls (a date picker's edit, a key edit's box) follow their control.
        if (dynamic_cast<TCustomDatePicker*>(w->parentWidget()) || qobject_cast<TEditSelRegistro*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // These controls are disabled outright, which covers their inner parts as well.
        if (qobject_cast<TDBComboBoxZubo*>(w) || qobject_cast<TDBDatePicker*>(w) || dynamic_cast<TDBNavigator*>(w)) {
            w->setEnabled(Habilita);
        } else if (auto* b = qobject_cast<QToolButton*>(w)) {
            // Every tool button except btnFechar follows the switch, so the close button still
            // works on a read-only screen.
            if (b->objectName() != QLatin1String("btnFechar")) b->setEnabled(Habilita);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Text editors become read-only instead of disabled, so their text can still be
            // selected.
            e->setReadOnly(!Habilita);
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
            e->setReadOnly(!Habilita);
        } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
            e->setReadOnly(!Habilita);
        } else if (dynamic_cast<TDBRadioGroup*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QCheckBox*>(w)) {
            // Option groups, combo boxes and check boxes have no read-only mode, so their input is
            // eaten by an event filter instead of disabling them.
            BloqueiaEntrada(w, !Habilita);
        }
    }
}

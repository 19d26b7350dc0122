/*
 * Lists the column properties of a table object and binds those properties to a form's editors.
 * Abrir and Salvar both walk every descendant widget of the form and keep only the editors that
 * EditorDe finds bound to this binder. They look up the named property through Propriedade, then
 * convert it with ComoTexto on the way in, or with DoTexto through Escreve on the way out. Both
 * record the table object in FTabela first, even when a null form or table means nothing is
 * copied.
 */
#include "components/tarnek_orm.h"

#include <QMetaProperty>
#include <QSet>

#include "components/calculadora.h"
#include "components/date_picker.h"
#include "components/edit_numero.h"
#include "components/moeda_edit.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"

TTabela::TTabela(QObject* parent) : QObject(parent), FOperacaoOrm(QStringLiteral("C")) {}

QStringList TTabela::Fields() const {
    // The metaobject's properties include inherited ones, so marked names come out with base-class
    // properties first, then the class's own. A Coluna value naming no property is dropped, and
    // repeated marks collapse into one through the set.
    const QMetaObject* mo = metaObject();
    QSet<QString> marcadas;
    for (int i = 0; i < mo->classInfoCount(); ++i)
        if (qstrcmp(mo->classInfo(i).name(), "Coluna") == 0)
            marcadas.insert(QString::fromUtf8(mo->classInfo(i).value()));
    FFields.clear();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QString nome = QString::fromUtf8(mo->property(i).name());
        if (marcadas.contains(nome)) FFields << nome;
    }
    return FFields;
}

namespace {

// The editors the binder fills, by kind.
enum class TipoEditor { Nenhum, Edit, Data, Numero, Moeda };

struct EditorLigado {
    TipoEditor tipo = TipoEditor::Nenhum;
    QString nomeCampo;
};

// An editor whose TabelaORM is another binder, or a widget of no bindable kind, yields Nenhum and
// is skipped by both walks.
EditorLigado EditorDe(QWidget* w, const QObject* binder) {
    if (auto* e = qobject_cast<TTarnekEditORM*>(w); e && e->TabelaORM == binder)
        return {TipoEditor::Edit, e->NomeCampo};
    if (auto* e = qobject_cast<TDatePicker*>(w); e && e->TabelaORM == binder) return {TipoEditor::Data, e->NomeCampo};
    if (auto* e = qobject_cast<TEditNumero*>(w); e && e->TabelaORM == binder) return {TipoEditor::Numero, e->NomeCampo};
    if (auto* e = qobject_cast<TcxMoedaEdit*>(w); e && e->TabelaORM == binder) return {TipoEditor::Moeda, e->NomeCampo};
    return {};
}

// The property of the object with that name; false (with the binder's error) when there is none.
bool Propriedade(const QObject* tabela, const QString& nome, QMetaProperty& p) {
    // An empty name counts as unknown without a lookup. The error dialog appears once for each bad
    // editor on every walk.
    const int i = nome.isEmpty() ? -1 : tabela->metaObject()->indexOfProperty(nome.toUtf8().constData());
    if (i >= 0) {
        p = tabela->metaObject()->property(i);
        return true;
    }
    ui::Dialogs().messageDlg(QStringLiteral("Campo ") + nome + QStringLiteral(" da integração ORM inválido."),
                             ui::MsgType::Error, ui::mbOK);
    return false;
}

// A property value as text, with the regional settings.
QString ComoTexto(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return rtl::FloatToStr(v.toDouble());
    case QMetaType::QDate:
        // An invalid date, such as an unset one, shows as an empty text.
        return v.toDate().isValid() ? rtl::DateToStr(rtl::FromQDate(v.toDate())) : QString();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? rtl::DateTimeToStr(rtl::FromQDateTime(v.toDateTime())) : QString();
    default:
        return v.toString();
    }
}

[[noreturn]] void ErroConversao(const QMetaProperty& p, const QString& texto, const char* tipo) {
    throw rtl::EConvertError(QStringLiteral("Campo %1: '%2' não é %3 válido.")
                                 .arg(QString::fromUtf8(p.name()), texto, QString::fromUtf8(tipo)));
}

double ComoNumero(const QMetaProperty& p, const QString& texto) {
    // Dots are dropped as thousands separators before parsing, so "1.234,5" is read as "1234,5". A
    // blank or dots-only text counts as 0 rather than an error.
    const QString limpo = QString(texto).remove(QLatin1Char('.')).trimmed();
    if (limpo.isEmpty()) return 0;
    double valor = 0;
    if (!rtl::TryStrToFloat(limpo, valor)) ErroConversao(p, texto, "um número");
    return valor;
}

// The text converted into the property's type.
QVariant DoTexto(const QMetaProperty& p, const QString& texto) {
    switch (p.metaType().id()) {
    case QMetaType::QString:
        return texto;
    case QMetaType::Double:
    case QMetaType::Float:
        return ComoNumero(p, texto);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double valor = ComoNumero(p, texto);
        // Whole values only: "12,5" reads as 12.5, which differs from its truncation 12, so it
        // raises. The qint64 is narrowed to the property's own type later by Escreve.
        if (valor != double(qint64(valor))) ErroConversao(p, texto, "um número inteiro");
        return QVariant(qint64(valor));
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A blank text gives a default value of the property's type, which is an invalid date or
        // date-time.
        if (texto.trimmed().isEmpty()) return QVariant(p.metaType());
        rtl::TDateTime data = 0;
        if (!rtl::TryStrToDateTime(texto.trimmed(), data)) ErroConversao(p, texto, "uma data");
        if (p.metaType().id() == QMetaType::QDate) return rtl::ToQDate(data);
        return rtl::ToQDateTime(data);
    }
    default: {
        QVariant v(texto);
        // Any other property type goes through QVariant's own conversion from text, and a refused
        // conversion raises.
        if (!v.convert(p.metaType())) ErroConversao(p, texto, "um valor");
        return v;
    }
    }
}

void Escreve(QObject* tabela, const QMetaProperty& p, const QString& texto) {
    QVariant valor = DoTexto(p, texto);
    // DoTexto can return a wider type than the property, such as qint64 for an int property or
    // double for a float one. Converting first lets write accept it.
    if (valor.metaType() != p.metaType()) valor.convert(p.metaType());
    p.write(tabela, valor);
}

} // namespace

TTarnekTabelaORM::TTarnekTabelaORM(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

void TTarnekTabelaORM::Abrir(QWidget* FormAtivo, QObject* Tabela) {
    FTabela = Tabela;
    if (!FormAtivo || !Tabela) return;
    for (QWidget* w : FormAtivo->findChildren<QWidget*>()) {
        const EditorLigado ligado = EditorDe(w, this);
        if (ligado.tipo == TipoEditor::Nenhum) continue;
        QMetaProperty p;
        if (!Propriedade(Tabela, ligado.nomeCampo, p)) continue;
        const QVariant valor = p.read(Tabela);
        switch (ligado.tipo) {
        case TipoEditor::Edit:
            static_cast<TTarnekEditORM*>(w)->setText(ComoTexto(valor));
            break;
        case TipoEditor::Data:
            static_cast<TDatePicker*>(w)->SetText(ComoTexto(valor));
            break;
        case TipoEditor::Numero:
            static_cast<TEditNumero*>(w)->SetText(ComoTexto(valor));
            break;
        case TipoEditor::Moeda:
            // The currency edit takes a number. A text property is parsed with ComoNumero, so an
            // unparseable value raises EConvertError here as well.
            static_cast<TcxMoedaEdit*>(w)->SetValue(
                valor.metaType().id() == QMetaType::QString ? ComoNumero(p, valor.toString()) : valor.toDouble());
            break;
        case TipoEditor::Nenhum:
            break;
        }
    }
}

void TTarnekTabelaORM::Salvar(QWidget* FormAtivo, QObject* Tabela) {
    FTabela = Tabela;
    if (!FormAtivo || !Tabela) return;
    for (QWidget* w : FormAtivo->findChildren<QWidget*>()) {
        const EditorLigado ligado = EditorDe(w, this);
        if (ligado.tipo == TipoEditor::Nenhum) continue;
        QMetaProperty p;
        if (!Propriedade(Tabela, ligado.nomeCampo, p)) continue;
        QString texto;
        switch (ligado.tipo) {
        case TipoEditor::Edit:
            texto = static_cast<TTarnekEditORM*>(w)->text();
            break;
        case TipoEditor::Data:
            texto = static_cast<TDatePicker*>(w)->Text();
            break;
        case TipoEditor::Numero:
            texto = static_cast<TEditNumero*>(w)->Text().trimmed();
            break;
        case TipoEditor::Moeda:
            // Dots are removed so the currency text reaches ComoNumero without thousands
            // separators.
            texto = static_cast<TcxMoedaEdit*>(w)->Text().remove(QLatin1Char('.'));
            break;
        case TipoEditor::Nenhum:
            break;
        }
        // A conversion error propagates and ends the walk. The properties of the editors met
        // before it stay written.
        Escreve(Tabela, p, texto);
    }
}

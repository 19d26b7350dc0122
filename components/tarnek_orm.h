#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>

// A table object: a plain object whose properties mirror the columns of a table. A property is a column
// when the class marks it with one class info per column, key "Coluna", value the property's name:
//
//     class TCliente : public TTabela {
//         Q_OBJECT
//         Q_CLASSINFO("Coluna", "NOME")
//         Q_PROPERTY(QString NOME MEMBER nome)
//         ...
//
// Fields lists the marked properties in declaration order, rebuilt at each read.
class TTabela : public QObject {
    Q_OBJECT
public:
    explicit TTabela(QObject* parent = nullptr);

    QStringList Fields() const;
    // The object of the values as they were; nothing here assigns it.
    QObject* Old() const { return FObject; }
    QString OperacaoOrm() const { return FOperacaoOrm; }
    void SetOperacaoOrm(const QString& Value) { FOperacaoOrm = Value; }

    // Copies the values of the table class into its object; each table class provides it.
    virtual void MoveToObj() = 0;

protected:
    QPointer<QObject> FObject;

private:
    QString FOperacaoOrm;
    mutable QStringList FFields;
};

// The binder: copies a table object into the bindable editors of a form (Abrir) and back (Salvar). An editor
// takes part when its TabelaORM is this binder; its NomeCampo names the property it shows. Tabela is the table
// object of the last copy, where the currency edit writes each value as it is typed.
class TTarnekTabelaORM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* Tabela READ Tabela)
public:
    explicit TTarnekTabelaORM(QObject* owner = nullptr, const QString& name = QString());

    QString NomeVariavel; // stored only

    // Shows the properties of Tabela in the form's bound editors; an unknown property name shows an error
    // and the walk goes on.
    void Abrir(QWidget* FormAtivo, QObject* Tabela);
    // Assigns the bound editors' texts to the properties of Tabela. A property that is not text takes the
    // text read with the regional settings (numbers "1.234,5", dates "dd/mm/yyyy", empty text 0 or no date);
    // a text that does not convert raises EConvertError naming the property.
    void Salvar(QWidget* FormAtivo, QObject* Tabela);

    QObject* Tabela() const { return FTabela; }

private:
    QPointer<QObject> FTabela;
};

// A plain edit bound to a property of a table object.
class TTarnekEditORM : public QLineEdit {
    Q_OBJECT
public:
    explicit TTarnekEditORM(QWidget* parent = nullptr) : QLineEdit(parent) {}

    QObject* TabelaORM = nullptr;
    QString NomeCampo;
};

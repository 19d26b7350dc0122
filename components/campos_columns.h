#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>

class TStringLista;

// One column of a record picker's selection form, for the field of the picker's command at its position.
class TCamposColumn {
public:
    QString Titulo;          // caption of the grid column; without accents also the in-memory field's name
    int Tamanho = 0;         // display width in characters; 0: the default
    QString Mascara;         // display format of a numeric column; empty: none
    bool CampoChave = false; // the key edit's selection form: this column holds the key
};

// The columns of a record picker (TSelRegistro or the key edit), in the order of the command's fields.
class TCamposColumns {
public:
    explicit TCamposColumns(QObject* owner = nullptr) : owner_(owner) {}
    TCamposColumns(const TCamposColumns&) = default;
    TCamposColumns& operator=(const TCamposColumns& other) {
        items_ = other.items_; // the owner stays
        return *this;
    }

    QObject* GetOwner() const { return owner_; }
    // The multi-record selection's column.
    TCamposColumn& Add(const QString& Title, int Width, const QString& Mask);
    // The key edit's column, marked when it holds the key.
    TCamposColumn& Add(const QString& Title, int Width, bool CampoChave, const QString& Mask);
    TCamposColumn& AddCamposColumn();
    int Count() const { return int(items_.size()); }
    TCamposColumn& operator[](int i) { return items_.at(size_t(i)); }
    const TCamposColumn& operator[](int i) const { return items_.at(size_t(i)); }
    void Clear() { items_.clear(); }

    // The title, width and mask lists of the selection form: one entry per column, read from the text
    // "title|width[|mask];..." (an empty mask where a column has none).
    void MontaListas(TStringLista& titulos, TStringLista& larguras, TStringLista& mascaras) const;

private:
    QPointer<QObject> owner_;
    std::deque<TCamposColumn> items_; // items keep their place as others are added
};

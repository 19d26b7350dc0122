#pragma once

// The document the NF-e writers build: a tree of elements in which a child is created the first time it is
// touched and is appended after the children that exist at that moment, so the order of the writer's
// statements is the document order. A later write to an existing element changes its text and does not move
// it. Repeated groups are appended with Adiciona.

#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

namespace nfe::escrita {

// The position of the first character XML 1.0 cannot carry: NUL and the other controls but tab, line feed and
// carriage return, U+FFFE, U+FFFF, and a surrogate half out of its pair; -1 when the text has none.
qsizetype CaractereInvalido(const QString& texto);
// The code of the character at that position as the failure messages name it ("U+FFFF"); a surrogate pair is
// one character ("U+1F600"), a half out of its pair is named by its own code.
QString CodigoCaractere(const QString& texto, qsizetype posicao);

// A value escaped for XML text or an attribute written by concatenation: "&", "<", ">", both quotes, and the
// tab and line breaks as character references. A character that XML 1.0 cannot carry raises rtl::Exception
// naming the field.
QString EscapaValor(const QString& valor, const QString& campo);

class Elemento {
public:
    explicit Elemento(QString nome) : nome_(std::move(nome)) {}
    Elemento(const Elemento&) = delete;
    Elemento& operator=(const Elemento&) = delete;

    const QString& Nome() const { return nome_; }
    const QString& Texto() const { return texto_; }
    void DefineTexto(const QString& texto) { texto_ = texto; }

    // The first child of that name; created, empty, after the existing children when there is none.
    Elemento& Filho(QStringView nome);
    // The element at a path of names separated by "/" ("enderEmit/UF"), each step as Filho.
    Elemento& Caminho(QStringView caminho);
    // A new child after the existing ones: an item of a repeated group.
    Elemento& Adiciona(QStringView nome);
    // Whether a child of that name exists (does not create it).
    bool TemFilho(QStringView nome) const;

    void DefineAtributo(QStringView nome, const QString& valor);
    QString Atributo(QStringView nome) const;

    // Compact text of the element and everything inside it: no indentation or line breaks, attributes in
    // double quotes in the order they were first set, an element without text or children as
    // "<name></name>". Text and attribute values are escaped here, once. A character that XML 1.0 cannot
    // carry raises rtl::Exception naming the element.
    void Serializa(QString& saida) const;
    QString Serializa() const;

private:
    Elemento* Procura(QStringView nome) const;

    QString nome_;
    QString texto_;
    std::vector<std::pair<QString, QString>> atributos_;
    std::vector<std::unique_ptr<Elemento>> filhos_;
};

} // namespace nfe::escrita

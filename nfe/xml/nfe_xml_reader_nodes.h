#pragma once

// Element lookup and value conversions of the NF-e readers. Elements are found by local name below their
// parent, whatever namespace prefix they carry; an element the document lacks reads as empty text. The
// conversions use fixed formats ("." as decimal sign, "YYYY-MM-DD" dates), whatever the process settings.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <utility>

#include "platform/rtl/date_time.h"

namespace nfe::leitura {

// Parses the text into the document with namespace processing, keeping text that holds only blanks (a blank
// value is a value). Raises rtl::Exception with the parser's message when the text is not well-formed XML.
void CarregaDocumento(QDomDocument& doc, const QString& texto);

// The first child element with that local name (a null element when there is none or the parent is null).
QDomElement Filho(const QDomElement& pai, QStringView nome);
// The element at a path of local names separated by "/", such as "veicProd/tpOp".
QDomElement Caminho(const QDomElement& pai, QStringView caminho);
// Every child element with that local name, in document order.
QList<QDomElement> Filhos(const QDomElement& pai, QStringView nome);
// The text of the element at the path; empty when it is absent.
QString Texto(const QDomElement& pai, QStringView caminho);

// The child elements of one element with their local names, listed once. A step that reads many values of
// one group looks them up here: walking the DOM copies a node handle at every sibling, once per value.
class Grupo {
public:
    explicit Grupo(const QDomElement& elemento);

    // The first child with that local name (a null element when there is none).
    QDomElement Filho(QStringView nome) const;

private:
    QList<std::pair<QString, QDomElement>> filhos_;
};

// The lookups above, from a listed group; a path's first step is taken from the list.
QDomElement Filho(const Grupo& pai, QStringView nome);
QDomElement Caminho(const Grupo& pai, QStringView caminho);
QString Texto(const Grupo& pai, QStringView caminho);

// "int": a decimal integer; the default when empty or malformed.
int Inteiro(const QString& texto, int padrao = 0);
// "num": a decimal number with "."; 0 when empty or malformed.
double Numero(const QString& texto);
// "dt": "YYYY-MM-DD", then "hh:mm:ss" (with optional ".ms") from the next digit after the date; anything
// after the time (the UTC offset) is ignored; a date alone gives midnight; 0 when empty or malformed.
rtl::TDateTime DataHora(const QString& texto);
// "d": exactly "YYYY-MM-DD"; 0 when empty, malformed or followed by anything.
rtl::TDateTime Data(const QString& texto);

} // namespace nfe::leitura

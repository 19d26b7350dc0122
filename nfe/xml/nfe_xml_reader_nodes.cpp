/*
 * Turns XML text into a DOM that keeps blank values, and gives the readers lookups by local name
 * plus fixed-format conversions of element text. CarregaDocumento builds the document from
 * stream-reader events. The lookups then walk it from any element or from a Grupo list, and Texto
 * chains a path lookup with the element's text, so a missing step anywhere yields empty text.
 * Inteiro, Numero, Data and DataHora turn that text into values, falling to zero or a given
 * default on empty or malformed input.
 */
#include "nfe/xml/nfe_xml_reader_nodes.h"

#include <QXmlStreamReader>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"

namespace nfe::leitura {

// QDomDocument's own parser drops text made only of blanks; the documents are built here instead so that
// such a value reads as it was written. Blanks between elements (indentation) are not kept.
void CarregaDocumento(QDomDocument& doc, const QString& texto) {
    // Any earlier content is dropped; the document holds only what this text builds.
    doc = QDomDocument();
    QXmlStreamReader xml(texto);
    // Needed so that namespaceUri is filled and prefixed names are split, which lets elements
    // match later by local name.
    xml.setNamespaceProcessing(true);
    QDomNode atual;        // taken from the document once its first node exists
    QString brancos;       // blank text not yet known to be a value or indentation
    bool temFilho = false; // whether the current element already holds an element
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The qualified name keeps any prefix; the lookups compare the local name.
            QDomElement elemento = doc.createElementNS(xml.namespaceUri().toString(), xml.qualifiedName().toString());
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                // Attributes without a namespace are set plainly, and the others with their URI.
                if (a.namespaceUri().isEmpty())
                    elemento.setAttribute(a.qualifiedName().toString(), a.value().toString());
                else
                    elemento.setAttributeNS(a.namespaceUri().toString(), a.qualifiedName().toString(),
                                            a.value().toString());
            }
            // The first element becomes the document's root. Each later element is appended to the
            // current one and then becomes current.
            atual = (atual.isNull() ? QDomNode(doc) : atual).appendChild(elemento);
            // Blanks seen before a child element are indentation, so they are dropped.
            brancos.clear();
            temFilho = false;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Pending blanks become text only when the element held no child element. For example,
            // <xCpl>   </xCpl> keeps its three spaces, while the blanks after the last child of a
            // group are dropped.
            if (!brancos.isEmpty() && !temFilho) atual.appendChild(doc.createTextNode(brancos));
            brancos.clear();
            atual = atual.parentNode();
            // Back in the parent, which now holds at least one element.
            temFilho = true;
            break;
        case QXmlStreamReader::Characters:
            // Text before the root, or after the root closes, is skipped.
            if (!atual.isElement()) break;
            // Blank text is held until the element's end shows whether it is the whole value.
            // Blank CDATA counts as a value at once.
            if (xml.isWhitespace() && !xml.isCDATA()) {
                brancos += xml.text();
            } else {
                // Pending blanks are put in front, so leading blanks reported as a separate token
                // stay in the value.
                atual.appendChild(doc.createTextNode(brancos + xml.text().toString()));
                brancos.clear();
            }
            break;
        default:
            break;
        }
    }
    // The check runs after the loop; on error, the document holds what was built up to that point.
    if (xml.hasError())
        throw rtl::Exception(QStringLiteral("XML inválido (linha %1, coluna %2): %3")
                                 .arg(xml.lineNumber())
                                 .arg(xml.columnNumber())
                                 .arg(xml.errorString()));
}

namespace {

// Falls back to the tag name when the element has no local name.
QString NomeLocal(const QDomElement& e) {
    QString local = e.localName();
    return local.isEmpty() ? e.tagName() : local;
}

bool MesmoNome(const QDomElement& e, QStringView nome) {
    return NomeLocal(e) == nome;
}

// text() gathers the text of all descendants, so for a group element it returns its children's
// text joined together.
QString TextoDe(const QDomElement& e) {
    return e.isNull() ? QString() : e.text();
}

} // namespace

// A null parent has no first child, so the result is null.
QDomElement Filho(const QDomElement& pai, QStringView nome) {
    for (QDomElement e = pai.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (MesmoNome(e, nome)) return e;
    return {};
}

QDomElement Caminho(const QDomElement& pai, QStringView caminho) {
    QDomElement atual = pai;
    // Example: "veicProd/tpOp" finds veicProd below pai and then tpOp below it. The walk stops at
    // the first missing step and returns null.
    for (const QStringView parte : caminho.tokenize(u'/')) {
        atual = Filho(atual, parte);
        if (atual.isNull()) break;
    }
    return atual;
}

QList<QDomElement> Filhos(const QDomElement& pai, QStringView nome) {
    QList<QDomElement> lista;
    for (QDomElement e = pai.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (MesmoNome(e, nome)) lista.append(e);
    return lista;
}

QString Texto(const QDomElement& pai, QStringView caminho) {
    return TextoDe(Caminho(pai, caminho));
}

// Children with the same name are all listed; the lookups return the first of them.
Grupo::Grupo(const QDomElement& elemento) {
    for (QDomElement e = elemento.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        filhos_.emplaceBack(NomeLocal(e), e);
}

QDomElement Grupo::Filho(QStringView nome) const {
    for (const auto& [local, e] : filhos_)
        if (local == nome) return e;
    return {};
}

QDomElement Filho(const Grupo& pai, QStringView nome) {
    return pai.Filho(nome);
}

// Example: "comb/cProdANP" takes comb from the list, then hands "cProdANP" to the element lookup.
// A path without "/" stays in the list.
QDomElement Caminho(const Grupo& pai, QStringView caminho) {
    const qsizetype barra = caminho.indexOf(u'/');
    if (barra < 0) return pai.Filho(caminho);
    return Caminho(pai.Filho(caminho.left(barra)), caminho.mid(barra + 1));
}

QString Texto(const Grupo& pai, QStringView caminho) {
    return TextoDe(Caminho(pai, caminho));
}

int Inteiro(const QString& texto, int padrao) {
    int valor = 0;
    // Example: "12" gives 12, while "" or "abc" gives padrao.
    return rtl::TryStrToInt(texto, valor) ? valor : padrao;
}

double Numero(const QString& texto) {
    double valor = 0;
    // The invariant settings make "." the decimal sign whatever the process locale, so "12.50"
    // gives 12.5.
    return rtl::TryStrToFloat(texto, valor, rtl::InvariantFormatSettings()) ? valor : 0;
}

namespace {

bool Digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a fixed number of digits at a position; -1 when they are not all there.
int Digitos(QStringView texto, qsizetype inicio, int quantos) {
    // When too few characters are left, the result is -1 before any character is read.
    if (inicio + quantos > texto.size()) return -1;
    int valor = 0;
    for (int i = 0; i < quantos; ++i) {
        const QChar c = texto[inicio + i];
        if (!Digito(c)) return -1;
        // Example: "03" gives 0 * 10 + 3 = 3.
        valor = valor * 10 + (c.unicode() - u'0');
    }
    return valor;
}

bool LeData(QStringView texto, rtl::TDateTime& data) {
    // Only the first ten characters are checked here; Data and DataHora decide what may follow
    // them.
    if (texto.size() < 10 || texto[4] != u'-' || texto[7] != u'-') return false;
    const int ano = Digitos(texto, 0, 4), mes = Digitos(texto, 5, 2), dia = Digitos(texto, 8, 2);
    // A date that TryEncodeDate refuses makes the whole parse fail.
    return ano >= 0 && mes >= 0 && dia >= 0 && rtl::TryEncodeDate(ano, mes, dia, data);
}

} // namespace

rtl::TDateTime Data(const QString& texto) {
    rtl::TDateTime data = 0;
    // Example: "2014-03-05" parses, while "2014-03-05T10:00:00" gives 0 because of its length.
    return texto.size() == 10 && LeData(texto, data) ? data : 0;
}

rtl::TDateTime DataHora(const QString& texto) {
    rtl::TDateTime data = 0;
    if (!LeData(texto, data)) return 0;
    qsizetype i = 10;
    // Skips the separator, such as T or a space, up to the first digit.
    while (i < texto.size() && !Digito(texto[i]))
        ++i;
    // A date alone, or one followed only by non-digits, gives midnight of that date.
    if (i >= texto.size()) return data;
    const QStringView hora = QStringView(texto).mid(i);
    // Example: "2014-03-05T10:20:30-03:00" gives hora "10:20:30-03:00", which is read as 10, 20
    // and 30 with the offset ignored.
    if (hora.size() < 8 || hora[2] != u':' || hora[5] != u':') return 0;
    const int h = Digitos(hora, 0, 2), m = Digitos(hora, 3, 2), s = Digitos(hora, 6, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return 0;
    int ms = 0;
    // Example: ".5" gives 500 ms, ".05" gives 50 and ".123456" gives 123.
    if (hora.size() > 9 && hora[8] == u'.' && Digito(hora[9])) {
        // Milliseconds: the first three digits of the fraction.
        for (int k = 0, escala = 100; k < 3 && 9 + k < hora.size() && Digito(hora[9 + k]); ++k, escala /= 10)
            ms += (hora[9 + k].unicode() - u'0') * escala;
    }
    return rtl::ComposeDateTime(data, rtl::EncodeTime(h, m, s, ms));
}

} // namespace nfe::leitura

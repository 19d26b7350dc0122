/*
 * Builds an XML element tree in memory and serializes it to compact text, escaping as it goes, and
 * checks characters against XML 1.0 before a value enters the tree. An element keeps its
 * attributes and children in insertion order. Filho reuses the first child with a given name,
 * Adiciona always appends, and Caminho walks a slash-separated path, creating missing levels.
 * Serialization writes the attributes, then the element's own text, then the children. A character
 * XML cannot carry throws rtl::Exception, naming the element.
 */
#include "nfe/xml/nfe_xml_writer_document.h"

#include "platform/rtl/exceptions.h"

namespace nfe::escrita {

namespace {

// Characters XML 1.0 allows: tab, line feed, carriage return, and from the blank up, except the
// surrogate halves when they do not form a pair and U+FFFE/U+FFFF.
bool CaractereValido(const QString& texto, qsizetype& i) {
    const char16_t u = texto[i].unicode();
    if (u < 0x20) return u == 0x09 || u == 0x0A || u == 0x0D;
    if (u == 0xFFFE || u == 0xFFFF) return false;
    // A valid surrogate pair advances i past the low half, so the caller treats the pair as one
    // character.
    if (QChar::isHighSurrogate(u)) {
        if (i + 1 < texto.size() && QChar::isLowSurrogate(texto[i + 1].unicode())) {
            ++i;
            return true;
        }
        return false;
    }
    return !QChar::isLowSurrogate(u);
}

void Escapa(const QString& texto, bool atributo, const QString& elemento, QString& saida) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        switch (c.unicode()) {
        case u'&':
            saida += QLatin1String("&amp;");
            continue;
        case u'<':
            saida += QLatin1String("&lt;");
            continue;
        case u'>':
            saida += QLatin1String("&gt;");
            continue;
        case u'\r':
            // A parser would turn a bare carriage return into a line feed.
            saida += QLatin1String("&#13;");
            continue;
        // In attributes, the quote is escaped because values are delimited by '"'. Line feed and
        // tab become references because attribute normalization would otherwise turn them into
        // spaces. In element text they stay literal.
        case u'"':
            saida += atributo ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        case u'\n':
            saida += atributo ? QLatin1String("&#10;") : QLatin1String("\n");
            continue;
        case u'\t':
            saida += atributo ? QLatin1String("&#9;") : QLatin1String("\t");
            continue;
        default:
            break;
        }
        // The start is kept because the check may move i over a surrogate pair. The copy then
        // takes i - inicio + 1 units, which is two for a pair.
        const qsizetype inicio = i;
        if (!CaractereValido(texto, i))
            throw rtl::Exception(QStringLiteral("Caractere inválido (código %1) no campo %2 do XML")
                                     .arg(int(c.unicode()))
                                     .arg(elemento));
        saida += QStringView(texto).mid(inicio, i - inicio + 1);
    }
}

} // namespace

qsizetype CaractereInvalido(const QString& texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype inicio = i;
        if (!CaractereValido(texto, i)) return inicio;
    }
    return -1;
}

QString CodigoCaractere(const QString& texto, qsizetype posicao) {
    char32_t codigo = texto[posicao].unicode();
    if (QChar::isHighSurrogate(codigo) && posicao + 1 < texto.size() && texto[posicao + 1].isLowSurrogate())
        codigo = QChar::surrogateToUcs4(texto[posicao], texto[posicao + 1]);
    // Padded to at least four uppercase hex digits: 0x1 gives "U+0001", and a pair for U+1F600
    // gives "U+1F600". A lone surrogate reports its own unit.
    return QStringLiteral("U+%1").arg(uint(codigo), 4, 16, QLatin1Char('0')).toUpper();
}

QString EscapaValor(const QString& valor, const QString& campo) {
    QString saida;
    saida.reserve(valor.size());
    Escapa(valor, true, campo, saida);
    // Escapa never emits a literal apostrophe, so this replacement cannot double-escape. The
    // result then fits inside either quote style.
    return saida.replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

Elemento* Elemento::Procura(QStringView nome) const {
    for (const auto& filho : filhos_)
        if (filho->nome_ == nome) return filho.get();
    return nullptr;
}

Elemento& Elemento::Filho(QStringView nome) {
    if (Elemento* existente = Procura(nome)) return *existente;
    return Adiciona(nome);
}

// For "a/b/c", a and b are found or created and c is returned. An empty path returns this element,
// and a trailing slash, as in "a/", returns a.
Elemento& Elemento::Caminho(QStringView caminho) {
    Elemento* atual = this;
    while (!caminho.isEmpty()) {
        const qsizetype barra = caminho.indexOf(u'/');
        if (barra < 0) return atual->Filho(caminho);
        atual = &atual->Filho(caminho.left(barra));
        caminho = caminho.mid(barra + 1);
    }
    return *atual;
}

// Each child is held through a unique_ptr, so the returned reference stays valid when later
// children are added.
Elemento& Elemento::Adiciona(QStringView nome) {
    filhos_.push_back(std::make_unique<Elemento>(nome.toString()));
    return *filhos_.back();
}

bool Elemento::TemFilho(QStringView nome) const {
    return Procura(nome) != nullptr;
}

// An existing attribute keeps its position and takes the new value; a new one goes last.
void Elemento::DefineAtributo(QStringView nome, const QString& valor) {
    for (auto& [n, v] : atributos_)
        if (n == nome) {
            v = valor;
            return;
        }
    atributos_.emplace_back(nome.toString(), valor);
}

QString Elemento::Atributo(QStringView nome) const {
    for (const auto& [n, v] : atributos_)
        if (n == nome) return v;
    return {};
}

// An element is never self-closed: an empty element gives "<x></x>".
void Elemento::Serializa(QString& saida) const {
    saida += QLatin1Char('<');
    saida += nome_;
    for (const auto& [n, v] : atributos_) {
        saida += QLatin1Char(' ');
        saida += n;
        saida += QLatin1String("=\"");
        Escapa(v, true, nome_, saida);
        saida += QLatin1Char('"');
    }
    saida += QLatin1Char('>');
    Escapa(texto_, false, nome_, saida);
    for (const auto& filho : filhos_)
        filho->Serializa(saida);
    saida += QLatin1String("</");
    saida += nome_;
    saida += QLatin1Char('>');
}

QString Elemento::Serializa() const {
    QString saida;
    saida.reserve(4096);
    Serializa(saida);
    return saida;
}

} // namespace nfe::escrita

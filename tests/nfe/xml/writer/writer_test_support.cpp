/*
 * Wraps the writer for the tests and reads back what it wrote. Escreve runs
 * TNFeSerializer::NotaToXML into an Escrita, and Escrito adds a non-fatal expectation that the
 * write succeeded before parsing. Documento parses the XML once, keeps the infNFe element, and
 * answers every path query by walking down from it; Tem and Texto build on No. The file helpers
 * report failures through ADD_FAILURE and return an empty result instead.
 */
#include "writer_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "nfe/xml/nfe_serializer.h"
#include "tests/support/esquemas_nfe.h"

namespace nfewriter {

using namespace nfe;

Escrita Escreve(TNotaFiscalEletronica& nota) {
    Escrita e;
    TNFeSerializer serializer;
    e.ok = serializer.NotaToXML(nota, e.xml, e.erro);
    return e;
}

// A parse failure is only an expectation failure, so the test goes on. infNFe_ is then null, and
// every path reads as a null element and empty text.
Documento::Documento(const QString& xml) {
    QString erro;
    const bool lido = doc_.setContent(xml, &erro);
    EXPECT_TRUE(lido) << erro.toStdString() << " in " << xml.toStdString();
    infNFe_ = doc_.documentElement().firstChildElement(QStringLiteral("infNFe"));
}

// Each step may carry an index: "det[2]" gives name "det" and ordem 2, so the walk takes the first
// det and then one next sibling. An index of 0 or a non-number gives ordem 0, and the loop stops
// at the first match. A missing step returns the null element at once.
QDomElement Documento::No(const QString& caminho) const {
    QDomElement e = infNFe_;
    for (const QString& passo : caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString nome = passo;
        int ordem = 1;
        if (const qsizetype a = passo.indexOf(QLatin1Char('[')); a >= 0) {
            nome = passo.left(a);
            ordem = passo.mid(a + 1, passo.size() - a - 2).toInt();
        }
        e = e.firstChildElement(nome);
        while (!e.isNull() && --ordem > 0)
            e = e.nextSiblingElement(nome);
        if (e.isNull()) return e;
    }
    return e;
}

QString Documento::Filhos(const QString& caminho) const {
    QStringList nomes;
    for (QDomElement f = No(caminho).firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        nomes << f.tagName();
    return nomes.join(QLatin1Char(','));
}

// Counts only direct children named nome. An element nested deeper is not counted.
int Documento::Conta(const QString& caminho, const QString& nome) const {
    int n = 0;
    for (QDomElement f = No(caminho).firstChildElement(nome); !f.isNull(); f = f.nextSiblingElement(nome))
        ++n;
    return n;
}

Documento Escrito(TNotaFiscalEletronica& nota) {
    const Escrita e = Escreve(nota);
    EXPECT_TRUE(e.ok) << e.erro.toStdString();
    return Documento(e.xml);
}

// QTemporaryDir deletes the file when dir goes out of scope, which happens only after the schema
// check has returned.
QString ValidaEsquema310(const QString& xml) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nfe.xml"));
    GravaArquivo(arquivo, xml);
    return testsupport::ErrosDeEsquemaNfe(arquivo, QStringLiteral("nfe_v3.10_unsigned.xsd"));
}

QString LeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << caminho.toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

void GravaArquivo(const QString& caminho, const QString& texto) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << caminho.toStdString();
        return;
    }
    f.write(texto.toUtf8());
}

} // namespace nfewriter

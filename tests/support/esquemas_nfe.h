#pragma once

// The published NF-e schemas kept in the source tree (nfe/schemas), for tests that validate documents against
// them. A schema that is missing or cannot be read fails the test that asked for it, naming the file: a check
// against it never passes by skipping, not even one that expects the document to be refused. Header only.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace testsupport {

inline QString PastaEsquemasNfe() {
    return sourceDir() + QStringLiteral("/nfe/schemas");
}

// The path of the schema `nome` of the folder, after checking that it and every schema it includes or imports
// can be read; each one that cannot is a failure of the calling test.
inline QString EsquemaNfe(const QString& nome, const QString& pasta = PastaEsquemasNfe()) {
    static const QRegularExpression local(QStringLiteral("schemaLocation=\"([^\"]+)\""));
    QSet<QString> vistos;
    QStringList pendentes{nome};
    while (!pendentes.isEmpty()) {
        const QString atual = pendentes.takeFirst();
        if (vistos.contains(atual)) continue;
        vistos.insert(atual);
        QFile f(QDir(pasta).filePath(atual));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "NF-e schema " << f.fileName().toStdString()
                          << " cannot be read: " << f.errorString().toStdString();
            continue;
        }
        const QString texto = QString::fromUtf8(f.readAll());
        for (auto m = local.globalMatch(texto); m.hasNext();)
            pendentes << m.next().captured(1);
    }
    return QDir(pasta).filePath(nome);
}

// xmllint's complaints about a document file checked against the schema `nome`; empty when it is valid.
inline QString ErrosDeEsquemaNfe(const QString& documento, const QString& nome,
                                 const QString& pasta = PastaEsquemasNfe()) {
    const QString xsd = EsquemaNfe(nome, pasta);
    QProcess xmllint;
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, documento});
    if (!xmllint.waitForFinished(120000)) return QStringLiteral("xmllint did not finish");
    const QString saida = QString::fromLocal8Bit(xmllint.readAll());
    if (xmllint.exitStatus() != QProcess::NormalExit || xmllint.exitCode() != 0)
        return saida.isEmpty() ? QStringLiteral("xmllint failed") : saida;
    return {};
}

} // namespace testsupport

#pragma once

// Golden files of long exact texts under tests/data/functions/golden/, one line per text line (empty lines
// ignored). FUNCTIONS_UPDATE_GOLDEN=1 rewrites them.

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

inline ::testing::AssertionResult Confere(const QString& nome, const QStringList& linhas) {
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/golden/") + nome + ".txt");
    if (qEnvironmentVariable("FUNCTIONS_UPDATE_GOLDEN") == "1") {
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << f.fileName().toStdString();
        f.write((linhas.join('\n') + '\n').toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!f.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "missing " << f.fileName().toStdString();
    const QStringList esperadas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    if (esperadas == linhas) return ::testing::AssertionSuccess();
    auto falha = ::testing::AssertionFailure();
    falha << nome.toStdString() << " differs:\n";
    for (int i = 0; i < std::max(esperadas.size(), linhas.size()); ++i)
        if (esperadas.value(i) != linhas.value(i))
            falha << "line " << i + 1 << "\n- " << esperadas.value(i).toStdString() << "\n+ "
                  << linhas.value(i).toStdString() << "\n";
    return falha;
}

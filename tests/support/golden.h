#pragma once

// Compares a long exact text (SQL, XML, JSON) with a golden file; PELMAR_UPDATE_GOLDEN=1 rewrites the file
// from the text instead (review the difference before committing it). Header only.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

inline ::testing::AssertionResult ConfereGolden(const QString& arquivo, const QString& texto) {
    QFile f(arquivo);
    if (qEnvironmentVariable("PELMAR_UPDATE_GOLDEN") == QLatin1String("1")) {
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << arquivo.toStdString();
        f.write(texto.toUtf8());
        return ::testing::AssertionSuccess();
    }
    if (!f.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "missing " << arquivo.toStdString();
    const QString esperado = QString::fromUtf8(f.readAll());
    if (esperado == texto) return ::testing::AssertionSuccess();
    const QStringList a = esperado.split(QLatin1Char('\n')), b = texto.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a.at(i) == b.at(i)) ++i;
    return ::testing::AssertionFailure() << arquivo.toStdString() << " differs at line " << i + 1 << ":\n- "
                                         << a.value(i).toStdString() << "\n+ " << b.value(i).toStdString();
}

} // namespace testsupport

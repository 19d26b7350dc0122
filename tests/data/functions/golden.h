#pragma once

// The golden files of the functions tests: tests/data/functions/golden/<nome>.txt, one line per text line.
// PELMAR_UPDATE_GOLDEN=1 rewrites them.

#include <QStringList>

#include "tests/support/golden.h"

inline ::testing::AssertionResult Confere(const QString& nome, const QStringList& linhas) {
    return testsupport::ConfereGolden(QStringLiteral(TEST_SOURCE_DIR "/golden/") + nome + QStringLiteral(".txt"),
                                      linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

#pragma once

#include <QString>

// The numbering's answer when it is a number. The general module library answers -1 when it cannot write its
// counter (and a replacement library might answer 0); such an answer is never used as a key: it raises
// rtl::EDatabaseError "Não foi possível buscar o próximo número de TABELA.CAMPO.", so that the caller's step fails on
// its own error road.
int NumeroValido(int numero, const QString& tabela, const QString& campo);

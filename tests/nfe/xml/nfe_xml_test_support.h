#pragma once

// Shared helpers of the NF-e reading tests.

#include <QString>
#include <memory>

#include "nfe/nota_fiscal_eletronica.h"

namespace nfetest {

QString Fixture(const QString& name);   // path of a fixture document
QString LeArquivo(const QString& path); // UTF-8 text of a file

struct Leitura {
    std::unique_ptr<nfe::TNotaFiscalEletronica> nota = std::make_unique<nfe::TNotaFiscalEletronica>();
    bool falhou = false;
    QString erro;
};

// Reads the XML text into a new invoice (or into the given one) through ConverteXMLNota.
Leitura Le(const QString& xml);
void LeEm(const QString& xml, Leitura& leitura);

} // namespace nfetest

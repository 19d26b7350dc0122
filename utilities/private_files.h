#pragma once

// Files that hold secrets (the scrambled database password, the cipher key, private keys) are written readable
// by their owner only (os::WriteWholeFile with FileAccess::OwnerOnly); a warning goes to a log when one that is
// read lets the group or others read it.

#include <QByteArray>
#include <QString>

// The warning for a file the group or others may read, naming the file and its mode ("0644"); empty when only
// its owner can read it or it cannot be examined.
QString AvisoArquivoExposto(const QString& arquivo);

// Appends that warning to the log file `log` (GravaLog), once per file in the life of the process. A log that
// cannot be written gets the line on the error output instead; the caller always goes on.
void AvisaArquivoExposto(const QString& arquivo, const QString& log = QStringLiteral("logeis.txt"));

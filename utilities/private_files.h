#pragma once

// Files that hold secrets (the scrambled database password, the cipher key, private keys): written readable by
// their owner only, and a warning in a log when one that is read lets the group or others read it.

#include <QByteArray>
#include <QString>

// Writes the whole file through a temporary file in the same folder and renames it into place, mode 0600 also
// when it replaces a file with wider rights. False, with the reason in `erro`, when it cannot; the earlier
// file, if any, is then left as it was.
bool GravaArquivoPrivado(const QString& arquivo, const QByteArray& conteudo, QString* erro = nullptr);

// The warning for a file the group or others may read, naming the file and its mode ("0644"); empty when only
// its owner can read it or it cannot be examined.
QString AvisoArquivoExposto(const QString& arquivo);

// Appends that warning to the log file `log` (GravaLog), once per file in the life of the process. A log that
// cannot be written gets the line on the error output instead; the caller always goes on.
void AvisaArquivoExposto(const QString& arquivo, const QString& log = QStringLiteral("logeis.txt"));

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "updater/database_kind.h"

namespace updater {

// "/DIR=<folder>" (folder of the connection file) and "/EXE=<mode>" ("AUTO": unattended run).
struct UpdaterCommandLine {
    QString folder; // empty: the current directory
    QString mode;
};
// The arguments after the program name. The keys are matched in any case, anywhere in the argument; the
// value is the text after the first "=" (the whole argument without one); a later argument wins.
UpdaterCommandLine ParseCommandLine(const QStringList& arguments);

// The longest database name and database kind read from the connection file (the main program's cuts).
constexpr int kTamanhoBaseDados = 100;
constexpr int kTamanhoBancoDados = 20;

// What the updater reads of the connection file "conexao.dat".
struct ConnectionFileSettings {
    int BancoDados = kInterbase;
    QString BaseDados;
    QString updateFolder;                              // "DIRATUALIZACAO": holds the password file
    QString sPvUsuarioOracle = QStringLiteral("Zubo"); // schema user on Oracle
    bool UsuarioPadraoFirebird = true;
    bool kindGiven = false; // a "BANCODADOS" line was there
    // The value of the deciding "BANCODADOS" line when it names none of the four kinds (read as SQL Server), cut
    // as the main program cuts it; none when the kind was named.
    std::optional<QString> unknownKind;
};
// Reads the keys "BANCODADOS", "DATABASE", "DIRATUALIZACAO", "[USUARIO_ORACLE]" and
// "[USUARIOPADRAOFIREBIRD]" from the lines (case-sensitive, anywhere in the line; "//" lines are comments).
ConnectionFileSettings ParseConnectionFile(const QStringList& lines, ConnectionFileSettings defaults = {});

// A file of a folder named in the set-up files: a folder ending in "/" or "\" takes the name directly,
// any other gets "/" + name. "\" in the folder counts as "/" on this system.
QString FileInFolder(const QString& folder, const QString& name);

} // namespace updater

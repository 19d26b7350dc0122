/*
 * Reads the updater's command-line switches and the lines of a connection file into settings, and
 * joins a folder with a file name. Lines match by substring and with case, and each matching line
 * overwrites the field it sets, so the last such line wins. Values are the text after the first
 * '=', cut to fixed lengths.
 */
#include "updater/connection_files.h"

#include "platform/rtl/sysutils.h"

namespace updater {

namespace {
// Only the first '=' splits, so "DATABASE=a=b" gives "a=b"; with no '=' the whole line is the
// value.
QString valueOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}
} // namespace

UpdaterCommandLine ParseCommandLine(const QStringList& arguments) {
    UpdaterCommandLine out;
    for (const QString& arg : arguments) {
        const QString upper = arg.toUpper();
        // Switches match anywhere in the upper-cased argument but the value keeps its own case;
        // one argument holding both switches sets both fields.
        if (upper.contains(QLatin1String("/DIR"))) out.folder = valueOf(arg);
        if (upper.contains(QLatin1String("/EXE"))) out.mode = valueOf(arg);
    }
    return out;
}

// Starts from the settings passed in, so a field that no line sets keeps its incoming value.
ConnectionFileSettings ParseConnectionFile(const QStringList& lines, ConnectionFileSettings s) {
    for (const QString& line : lines) {
        // A line is a comment when its trimmed text starts with "//".
        if (rtl::Trim(line).startsWith(QLatin1String("//"))) continue;
        if (line.contains(QLatin1String("BANCODADOS"))) {
            s.kindGiven = true;
            // The first name found wins in this order, and anything else counts as SQL Server.
            if (line.contains(QLatin1String("INTERBASE")))
                s.BancoDados = kInterbase;
            else if (line.contains(QLatin1String("ORACLE")))
                s.BancoDados = kOracle;
            else if (line.contains(QLatin1String("DB2")))
                s.BancoDados = kDB2;
            else
                s.BancoDados = kSQLServer;
            // unknownKind is cleared on every kind line and set again only when the line falls
            // through to SQL Server without saying SQLSERVER.
            s.unknownKind.reset();
            if (s.BancoDados == kSQLServer && !line.contains(QLatin1String("SQLSERVER")))
                s.unknownKind = valueOf(line).left(kTamanhoBancoDados);
        }
        // Cut as the main program cuts it, so both name the same database, and a junk line reaches no label.
        if (line.contains(QLatin1String("DATABASE"))) s.BaseDados = valueOf(line).left(kTamanhoBaseDados);
        if (line.contains(QLatin1String("DIRATUALIZACAO"))) s.updateFolder = valueOf(line).left(200);
        if (line.contains(QLatin1String("[USUARIO_ORACLE]"))) s.sPvUsuarioOracle = valueOf(line).left(100);
        // Only the first five characters of the value are trimmed and compared, so "NAO" or "nao"
        // clears the flag; any other value leaves it as it was.
        if (line.contains(QLatin1String("[USUARIOPADRAOFIREBIRD]")) &&
            rtl::Trim(valueOf(line).left(5)).toUpper() == QLatin1String("NAO"))
            s.UsuarioPadraoFirebird = false;
    }
    return s;
}

// Backslashes become slashes, an empty folder gives the bare name, and a slash is added only when
// the folder does not already end with one.
QString FileInFolder(const QString& folder, const QString& name) {
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (f.isEmpty() || f.endsWith(QLatin1Char('/'))) return f + name;
    return f + QLatin1Char('/') + name;
}

} // namespace updater

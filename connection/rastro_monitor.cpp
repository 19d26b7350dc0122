/*
 * Processes SQL monitor trace lines and switches the monitor on and off. Each call of
 * RegistraLinhaMonitor changes only the last entry of the list, but it rewrites the file from the
 * whole list. LigaMonitor empties the list, so a new trace also starts a new file content.
 */
#include "connection/rastro_monitor.h"

#include "connection/mascara_senhas.h"
#include "platform/data/sql_connection.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace cnx {

void RegistraLinhaMonitor(QStringList& trace, const QString& arquivo) {
    if (trace.isEmpty()) return;
    QString& linha = trace.last();
    // A single replace halves a run of four blanks to two, so it repeats until no double blank is
    // left.
    while (linha.contains(QLatin1String("  ")))
        linha.replace(QLatin1String("  "), QLatin1String(" "));
    linha = rtl::Trim(linha);
    const QString cinco = linha.left(5);
    if (linha.left(3) == QLatin1String("OCI") || cinco == QLatin1String("INTER") || cinco == QLatin1String("OLEDB") ||
        cinco == QLatin1String("DB2 -")) {
        // Driver lines are removed from the list itself, so they never reach the file on any later
        // write.
        trace.removeLast();
        return;
    }
    linha = rtl::DateTimeToStr(rtl::Now()) + QStringLiteral(" -  ") + MascaraSenhas(linha);
    try {
        // Every line, the last included, ends with CR LF.
        os::WriteWholeFile(arquivo, trace.join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8());
    } catch (const rtl::Exception&) {
        // The trace is a help for the technician: a file that cannot be written leaves the work undisturbed.
    }
}

void LigaMonitor(dal::TSQLMonitor& monitor, dal::TSQLConnection* conexao, bool ativar) {
    if (ativar) {
        monitor.SetSQLConnection(conexao);
        monitor.SetActive(true);
    } else {
        monitor.SetActive(false);
        monitor.SetSQLConnection(nullptr);
    }
    monitor.TraceList.clear();
}

} // namespace cnx

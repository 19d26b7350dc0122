#pragma once

// A workbook read back by another program, as a user's spreadsheet would read it.
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The first sheet of a workbook, a line a row: the cells' values joined by "|", an empty cell as nothing (read
// with openpyxl, the Debian package python3-openpyxl; a python3 earlier in PATH may lack it).
inline QStringList LinhasDaPlanilha(const QString& arquivo) {
    QProcess p;
    p.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
            {"-c",
             "import openpyxl,sys\n"
             "for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
             "    print('|'.join('' if v is None else str(v) for v in r))\n",
             arquivo});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace testsupport

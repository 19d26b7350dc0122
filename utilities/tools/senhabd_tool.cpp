// Writes a password file (senhabd.dat) with the scrambled form of a password read from standard input
// (one line; read there so that it never shows in the process list). The file is readable by its owner only.
//   echo 'password' | senhabd_tool [file]      default file: senhabd.dat in the current folder
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/os/log_text.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "uso: senhabd_tool [arquivo] < senha\n");
        return 2;
    }
    const QString arquivo = args.isEmpty() ? QStringLiteral("senhabd.dat") : args[0];
    QTextStream entrada(stdin);
    const QString senha = entrada.readLine();
    try {
        const QString embaralhada = EmbaralhaTexto(senha);
        // Written whole or not at all, readable by its owner only.
        os::WriteWholeFile(arquivo, embaralhada.toLatin1(), os::ExistingFile::Replace, os::FileAccess::OwnerOnly);
        return 0;
    } catch (const rtl::Exception& e) {
        os::WriteToStandardError({e.Message});
        return 1;
    }
}

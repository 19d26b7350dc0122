// Prints the stored (enciphered) form of a password read from standard input, with the key file the programs
// read ($PELMAR_KEY_FILE or pelmar.key beside them); used to write users' passwords into a new database.
//   echo 'password' | cript_tool
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/os/log_text.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() > 1) {
        std::fprintf(stderr, "uso: cript_tool < senha\n");
        return 2;
    }
    QTextStream entrada(stdin);
    const QString senha = entrada.readLine();
    try {
        CarregaZqUtils01();
        std::printf("%s\n", qPrintable(Cript(senha)));
        return 0;
    } catch (const rtl::Exception& e) {
        os::WriteToStandardError({e.Message});
        return 1;
    }
}

// Writes a new key file for the stored-password cipher (mode 0600; an existing file is never replaced).
//   chave_tool [file]      default: the key file the programs read ($PELMAR_KEY_FILE or pelmar.key beside them)
#include <QCoreApplication>
#include <cstdio>

#include "platform/os/log_text.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "uso: chave_tool [arquivo]\n");
        return 2;
    }
    try {
        CarregaZqUtils01();
        const QString arquivo = args.isEmpty() ? ArquivoChaveCript() : args[0];
        GeraArquivoChaveCript(arquivo);
        std::printf("%s\n", qPrintable(arquivo));
        return 0;
    } catch (const rtl::Exception& e) {
        os::WriteToStandardError({e.Message});
        return 1;
    }
}

// Runs a fuzz entry over every file of the folders it is given (the kept corpus and the crash inputs), as the
// fuzzer would; a fault stops the run with the file named. Missing folders count as empty.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int lidos = 0;
    for (int i = 1; i < argc; ++i) {
        const QDir pasta(QString::fromLocal8Bit(argv[i]));
        for (const QString& nome : pasta.entryList(QDir::Files, QDir::Name)) {
            QFile f(pasta.filePath(nome));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
                return 1;
            }
            const QByteArray dados = f.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(f.fileName()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(dados.constData()), size_t(dados.size()));
            ++lidos;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", lidos);
    return 0;
}

// A second writer for the test of two processes putting files in place under one name without replacing.
//   pending_file_racer <folder> <rounds> <id> <rename|link> <fifo>
// For each round n: makes the pending file "<folder>/r<n>.txt" holding <id>, prints "PRONTO", waits for a byte
// from the named pipe <fifo> (one write there wakes both writers at once), then puts it in place without
// replacing (rename: PendingFile::publish; link: a file of its
// own put there by the hard-link road of file systems without the no-replace rename), prints "OK", "EXISTE"
// or "ERRO <text>" and waits for a line on standard input before the next round (so that it never takes the
// other writer's byte).
// Exit code: 0 done, 2 bad arguments.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

#include "platform/os/pending_file.h"

namespace {

void Linha(const QString& texto) {
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = false;
    const int rodadas = args.value(1).toInt(&ok);
    if (args.size() != 5 || !ok || (args[3] != QLatin1String("rename") && args[3] != QLatin1String("link"))) {
        std::fputs("usage: pending_file_racer <folder> <rounds> <id> <rename|link> <fifo>\n", stderr);
        return 2;
    }
    const int sinal = ::open(QFile::encodeName(args[4]).constData(), O_RDONLY | O_CLOEXEC);
    if (sinal < 0) {
        std::perror("fifo");
        return 2;
    }
    auto espera = [&] {
        char c;
        return ::read(sinal, &c, 1) == 1;
    };
    const bool porLink = args[3] == QLatin1String("link");
    std::string segue;
    for (int n = 0; n < rodadas; ++n) {
        if (n > 0 && !std::getline(std::cin, segue)) return 0;
        const QString nome = QDir(args[0]).filePath(QStringLiteral("r%1.txt").arg(n));
        if (porLink) {
            // A whole file of this writer's own, then the link road.
            const QString temporario = QDir(args[0]).filePath(QStringLiteral(".r%1.txt.%2").arg(n).arg(args[2]));
            QFile arquivo(temporario);
            if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(args[2].toUtf8()) < 0 || !arquivo.flush()) {
                Linha(QStringLiteral("ERRO ") + arquivo.errorString());
                continue;
            }
            arquivo.close();
            Linha(QStringLiteral("PRONTO"));
            if (!espera()) return 0;
            const int erro =
                os::detail::LinkWithoutReplacing(AT_FDCWD, QFile::encodeName(temporario), QFile::encodeName(nome));
            if (erro != 0) QFile::remove(temporario);
            Linha(erro == 0        ? QStringLiteral("OK")
                  : erro == EEXIST ? QStringLiteral("EXISTE")
                                   : QStringLiteral("ERRO %1").arg(erro));
            continue;
        }
        try {
            os::PendingFile arquivo(nome);
            arquivo.write(args[2].toUtf8());
            Linha(QStringLiteral("PRONTO"));
            if (!espera()) return 0;
            arquivo.publish(os::ExistingFile::Keep);
            Linha(QStringLiteral("OK"));
        } catch (const os::EFileExists&) {
            Linha(QStringLiteral("EXISTE"));
        } catch (const rtl::Exception& e) {
            Linha(QStringLiteral("ERRO ") + e.Message);
        }
    }
    return 0;
}

// Files put in place only when complete: the content under the final name or nothing, on a full disk (a file
// size limit of this process, which has no database) too; a file there replaced or kept; a link there never
// followed; no temporary left; the mode of a new file from the umask, also while other threads make files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/file_mode.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/planted_name.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_database.h"

namespace {

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

void Grava(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

using testsupport::Arquivos;
using testsupport::Erro;

// The umask, read while this test program runs one thread.
mode_t Mascara() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    return mascara;
}

} // namespace

TEST(ArquivoPendente, WrittenWholeReplacedOrKept) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath("AV143015.065");
    os::WriteWholeFile(alvo, "primeiro");
    EXPECT_EQ(Le(alvo), "primeiro");
    // The mode of any new file, not the temporary file's owner-only one.
    EXPECT_EQ(testsupport::FileMode(alvo), int(0666 & ~Mascara()));

    os::WriteWholeFile(alvo, "segundo", os::ExistingFile::Replace);
    EXPECT_EQ(Le(alvo), "segundo");
    EXPECT_THROW(os::WriteWholeFile(alvo, "terceiro", os::ExistingFile::Keep), os::EFileExists);
    EXPECT_EQ(Erro([&] { os::WriteWholeFile(alvo, "terceiro", os::ExistingFile::Keep); }),
              "O arquivo " + alvo + " já existe.");
    EXPECT_EQ(Le(alvo), "segundo");
    // A secret replaces a file with wider rights with one for its owner only.
    os::WriteWholeFile(alvo, "segredo", os::ExistingFile::Replace, os::FileAccess::OwnerOnly);
    EXPECT_EQ(testsupport::FileMode(alvo), 0600);
    EXPECT_EQ(Arquivos(pasta.path()), QStringList{"AV143015.065"});

    // A writer that takes a device (a PDF writer) writes through the pending file.
    {
        os::PendingFile pendente(pasta.filePath("relatorio.pdf"));
        pendente.device().write("%PDF-");
        pendente.write("1.4");
        pendente.publish(os::ExistingFile::Keep);
    }
    EXPECT_EQ(Le(pasta.filePath("relatorio.pdf")), "%PDF-1.4");

    // Not published: the temporary file goes with the object.
    {
        os::PendingFile pendente(pasta.filePath("rascunho.xlsx"));
        pendente.write("meio");
        EXPECT_TRUE(QFile::exists(pendente.temporaryPath()));
        // Hidden, and short whatever the final name: ".", twelve letters and digits, ".tmp".
        EXPECT_TRUE(QRegularExpression("^\\.[A-Za-z0-9]{12}\\.tmp$")
                        .match(QFileInfo(pendente.temporaryPath()).fileName())
                        .hasMatch())
            << pendente.temporaryPath().toStdString();
    }
    EXPECT_EQ(Arquivos(pasta.path()), (QStringList{"AV143015.065", "relatorio.pdf"}));
}

// A link planted under the final name, to a file elsewhere or to a name that does not exist yet: Replace puts
// the new file in the link's place, Keep refuses naming the file; either way nothing outside the folder changes.
TEST(ArquivoPendente, ALinkAtTheFinalNameIsNeverFollowed) {
    struct Caso {
        const char* nome;
        os::ExistingFile modo;
        bool alvoExiste;
    };
    const Caso casos[] = {
        {"Replace, alvo existente", os::ExistingFile::Replace, true},
        {"Replace, alvo inexistente", os::ExistingFile::Replace, false},
        {"Keep, alvo existente", os::ExistingFile::Keep, true},
        {"Keep, alvo inexistente", os::ExistingFile::Keep, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta, fora;
        const QString alheio = fora.filePath("alheio.txt");
        if (c.alvoExiste) Grava(alheio, "texto do usuário");
        const QString final = pasta.filePath("35150698765432000198550010000043211123456786-nfe.pdf");
        ASSERT_EQ(::symlink(QFile::encodeName(alheio).constData(), QFile::encodeName(final).constData()), 0);

        const QString erro = Erro([&] { os::WriteWholeFile(final, "%PDF novo", c.modo); });
        if (c.modo == os::ExistingFile::Replace) {
            EXPECT_EQ(erro, "<sem erro>");
            EXPECT_FALSE(QFileInfo(final).isSymLink());
            EXPECT_EQ(Le(final), "%PDF novo");
        } else {
            EXPECT_EQ(erro, "O arquivo " + final + " já existe.");
            EXPECT_EQ(QFileInfo(final).symLinkTarget(), alheio);
        }
        EXPECT_EQ(Arquivos(fora.path()), c.alvoExiste ? QStringList{"alheio.txt"} : QStringList());
        if (c.alvoExiste) EXPECT_EQ(Le(alheio), "texto do usuário");
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{QFileInfo(final).fileName()});
    }
}

// Another user of the folder swaps the temporary file, while it is written, for a link to a file of theirs or for
// a regular file of theirs: nothing is published, what they put under the temporary name stays there as it was,
// the final name holds what it held before, and the failure is told. A folder swapped for a link after the file
// was begun changes nothing: the file goes where it began.
TEST(ArquivoPendente, ASwappedTemporaryFileOrFolderIsNeverPublished) {
    for (const bool porLink : {true, false}) {
        for (const os::ExistingFile modo : {os::ExistingFile::Replace, os::ExistingFile::Keep}) {
            SCOPED_TRACE(std::string(porLink ? "link, " : "regular file, ") +
                         (modo == os::ExistingFile::Replace ? "Replace" : "Keep"));
            QTemporaryDir pasta, fora;
            const QString alheio = fora.filePath("alheio.txt");
            Grava(alheio, "texto do usuário");
            const QString final = pasta.filePath("vendas.xlsx");
            // Replace has a workbook to replace; Keep would refuse one, so it has none.
            if (modo == os::ExistingFile::Replace) Grava(final, "PK planilha anterior");
            QString erro, temporario;
            {
                os::PendingFile pendente(final);
                pendente.write("PK planilha");
                temporario = pendente.temporaryPath();
                const QByteArray nome = QFile::encodeName(temporario);
                ASSERT_EQ(::rename(nome.constData(), QFile::encodeName(pasta.filePath("levado")).constData()), 0);
                if (porLink)
                    ASSERT_EQ(::symlink(QFile::encodeName(alheio).constData(), nome.constData()), 0);
                else
                    Grava(temporario, "arquivo do outro");
                erro = Erro([&] { pendente.publish(modo); });
            }
            EXPECT_EQ(erro, "Não foi possível gravar o arquivo " + final +
                                ": o arquivo temporário foi trocado por outro durante a gravação; nada foi publicado");
            EXPECT_EQ(Le(alheio), "texto do usuário");
            EXPECT_EQ(Arquivos(fora.path()), QStringList{"alheio.txt"});
            EXPECT_EQ(QFileInfo(temporario).isSymLink(), porLink);
            EXPECT_EQ(Le(temporario), porLink ? "texto do usuário" : "arquivo do outro");
            EXPECT_EQ(Le(pasta.filePath("levado")), "PK planilha");
            EXPECT_EQ(Le(final), modo == os::ExistingFile::Replace ? "PK planilha anterior" : "<sem arquivo>");
            const QStringList esperados = modo == os::ExistingFile::Replace
                                              ? QStringList{QFileInfo(temporario).fileName(), "levado", "vendas.xlsx"}
                                              : QStringList{QFileInfo(temporario).fileName(), "levado"};
            EXPECT_EQ(Arquivos(pasta.path()), esperados);
        }
    }

    QTemporaryDir pasta, fora;
    ASSERT_TRUE(QDir(pasta.path()).mkdir("saida"));
    {
        os::PendingFile pendente(pasta.filePath("saida/vendas.csv"));
        pendente.write("1;2\n");
        ASSERT_TRUE(QDir(pasta.path()).rename("saida", "movida"));
        ASSERT_TRUE(QFile::link(fora.path(), pasta.filePath("saida")));
        pendente.publish(os::ExistingFile::Replace);
    }
    EXPECT_EQ(Arquivos(fora.path()), QStringList());
    EXPECT_EQ(Le(pasta.filePath("movida/vendas.csv")), "1;2\n");
}

// Replace gives the new file no right the replaced one did not have (a narrower file stays as narrow, a wider one
// does not widen the new one); a final name as long as the file system takes (255 bytes) is written, one longer
// is told.
TEST(ArquivoPendente, ReplaceKeepsNarrowerRightsAndLongNamesFit) {
    const mode_t anterior = ::umask(022);
    QTemporaryDir pasta;
    struct Caso {
        int modoAnterior;
        int modoNovo;
    };
    for (const Caso c : {Caso{0600, 0600}, Caso{0640, 0640}, Caso{0400, 0400}, Caso{0666, 0644}, Caso{0755, 0644}}) {
        SCOPED_TRACE(QString::number(c.modoAnterior, 8).toStdString());
        const QString alvo = pasta.filePath("registro.dat");
        Grava(alvo, "anterior");
        ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), mode_t(c.modoAnterior)), 0);
        os::WriteWholeFile(alvo, "novo", os::ExistingFile::Replace);
        EXPECT_EQ(Le(alvo), "novo");
        EXPECT_EQ(testsupport::FileMode(alvo), c.modoNovo);
        QFile::remove(alvo);
    }
    ::umask(anterior);

    const QString longo = QString(251, QLatin1Char('n')) + ".xml";
    ASSERT_EQ(longo.size(), 255);
    for (const os::ExistingFile modo : {os::ExistingFile::Keep, os::ExistingFile::Replace}) {
        EXPECT_EQ(Erro([&] { os::WriteWholeFile(pasta.filePath(longo), "<nfe/>", modo); }), "<sem erro>");
        EXPECT_EQ(Le(pasta.filePath(longo)), "<nfe/>");
    }
    const QString demais = QLatin1Char('n') + longo;
    EXPECT_TRUE(Erro([&] {
                    os::WriteWholeFile(pasta.filePath(demais), "<nfe/>");
                }).startsWith("Não foi possível gravar o arquivo " + pasta.filePath(demais) + ": "));
    EXPECT_EQ(Arquivos(pasta.path()), QStringList{longo});
}

// The folder is synced once per publication, after the file took its final name (so the entry survives a power
// loss), by either road; a folder that does not confirm it is told.
TEST(ArquivoPendente, TheFolderIsSyncedAfterPublishing) {
    QTemporaryDir pasta;
    struct stat daPasta {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta.path()).constData(), &daPasta), 0);
    QStringList vistos;
    int falha = 0;
    os::detail::ScopedFolderSync observa([&](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        const bool mesma = info.st_ino == daPasta.st_ino && info.st_dev == daPasta.st_dev;
        vistos << (mesma ? Arquivos(pasta.path()).join(',') : QStringLiteral("<outra pasta>"));
        return falha != 0 ? falha : (::fsync(fd) == 0 ? 0 : errno);
    });
    os::WriteWholeFile(pasta.filePath("a.txt"), "a", os::ExistingFile::Keep);
    os::WriteWholeFile(pasta.filePath("a.txt"), "b", os::ExistingFile::Replace);
    EXPECT_EQ(vistos, (QStringList{"a.txt", "a.txt"}));

    falha = EIO;
    EXPECT_EQ(Erro([&] { os::WriteWholeFile(pasta.filePath("b.txt"), "b"); }),
              "Não foi possível gravar o arquivo " + pasta.filePath("b.txt") + ": a pasta não confirmou a gravação (" +
                  QString::fromLocal8Bit(std::strerror(EIO)) + ")");
}

// While a file is published, every descriptor this process holds of it is closed on exec: a program another
// thread starts meanwhile gets none of them (the folder's sync comes while the file is still held).
TEST(ArquivoPendente, NoDescriptorOfTheFileOutlivesAnExec) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath("nota.xml");
    QStringList vistos;
    os::detail::ScopedFolderSync observa([&](int) {
        struct stat arquivo {};
        if (::stat(QFile::encodeName(alvo).constData(), &arquivo) != 0) return errno;
        const QDir descritores(QStringLiteral("/proc/self/fd"));
        for (const QString& nome : descritores.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const int fd = nome.toInt();
            struct stat info {};
            if (::fstat(fd, &info) != 0 || info.st_dev != arquivo.st_dev || info.st_ino != arquivo.st_ino) continue;
            const int flags = ::fcntl(fd, F_GETFD);
            vistos << (flags >= 0 && (flags & FD_CLOEXEC) ? QStringLiteral("fecha") : QStringLiteral("herdado"));
        }
        return 0;
    });
    for (const os::ExistingFile modo : {os::ExistingFile::Keep, os::ExistingFile::Replace}) {
        vistos.clear();
        QFile::remove(alvo);
        os::WriteWholeFile(alvo, "<nota/>", modo);
        EXPECT_EQ(vistos.join(',').toStdString(), "fecha") << int(modo);
    }
}

// Names that cannot take the file: a clear error naming it, nothing under the name, no temporary file left.
TEST(ArquivoPendente, ANameThatCannotTakeTheFileIsTold) {
    QTemporaryDir pasta;
    Grava(pasta.filePath("arquivo.txt"), "um arquivo");
    ASSERT_TRUE(QDir(pasta.path()).mkdir("sub"));
    struct Caso {
        const char* nome;
        QString final;
        os::ExistingFile modo;
        QString motivo; // empty: any reason the system gives
    };
    const Caso casos[] = {
        {"pasta que não existe", pasta.filePath("nao/existe.txt"), os::ExistingFile::Replace, {}},
        {"pasta que é um arquivo", pasta.filePath("arquivo.txt/nota.xml"), os::ExistingFile::Replace, {}},
        {"nome de pasta, Replace", pasta.filePath("sub"), os::ExistingFile::Replace, "o nome é de uma pasta"},
        {"nome de pasta, Keep", pasta.filePath("sub"), os::ExistingFile::Keep, "o nome é de uma pasta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString erro = Erro([&] { os::WriteWholeFile(c.final, "x", c.modo); });
        const QString inicio = "Não foi possível gravar o arquivo " + c.final + ": ";
        EXPECT_TRUE(erro.startsWith(inicio) && erro.size() > inicio.size()) << erro.toStdString();
        if (!c.motivo.isEmpty()) EXPECT_EQ(erro, inicio + c.motivo);
        EXPECT_EQ(Arquivos(pasta.path()), (QStringList{"arquivo.txt", "sub"}));
        EXPECT_EQ(Arquivos(pasta.filePath("sub")), QStringList());
        EXPECT_EQ(Le(pasta.filePath("arquivo.txt")), "um arquivo");
    }
}

TEST(ArquivoPendente, AFolderWithoutWriteRightsIsTold) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder; a name under a regular file covers a folder that refuses";
    QTemporaryDir pasta;
    ASSERT_TRUE(QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString final = pasta.filePath("AV143015.065");
    EXPECT_TRUE(Erro([&] { os::WriteWholeFile(final, "x"); }).startsWith("Não foi possível gravar o arquivo " + final));
    EXPECT_EQ(Arquivos(pasta.path()), QStringList());
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A full disk shows when the buffered bytes are flushed, not when they are written: the failure is told and
// neither a cut file nor an empty one appears, whether a file was there or not, whether the bytes came whole or
// through the device.
TEST(ArquivoPendente, AFullDiskLeavesNothingHalfWritten) {
    QTemporaryDir pasta;
    const QString existente = pasta.filePath("existente.txt");
    os::WriteWholeFile(existente, "anterior");
    const QByteArray grande(64 * 1024, 'x');
    for (const QString& nome : {QStringLiteral("novo.txt"), QStringLiteral("existente.txt")}) {
        for (bool peloDispositivo : {false, true}) {
            SCOPED_TRACE(nome.toStdString() + (peloDispositivo ? " pelo dispositivo" : ""));
            for (rlim_t limite : {rlim_t(0), rlim_t(1000)}) {
                QString erro;
                {
                    testsupport::FileSizeLimit disco(limite);
                    ASSERT_TRUE(disco.Active());
                    erro = Erro([&] {
                        if (!peloDispositivo) return os::WriteWholeFile(pasta.filePath(nome), grande);
                        os::PendingFile pendente(pasta.filePath(nome));
                        pendente.device().write(grande);
                        pendente.publish(os::ExistingFile::Replace);
                    });
                }
                EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo " + pasta.filePath(nome) + ": "))
                    << erro.toStdString();
            }
        }
    }
    EXPECT_EQ(Arquivos(pasta.path()), QStringList{"existente.txt"});
    EXPECT_EQ(Le(existente), "anterior");
}

// While one thread makes pending files, another creates files of its own: none of them, nor any pending file,
// is wider than the umask allows (the umask is never changed to be read).
TEST(ArquivoPendente, FilesMadeMeanwhileKeepTheUmask) {
    QTemporaryDir pasta;
    const mode_t anterior = ::umask(022);
    constexpr int kPendentes = 5000;
    std::atomic<bool> fim{false};
    std::atomic<int> pendentesLargos{0};
    std::thread pendentes([&] {
        for (int i = 0; i < kPendentes; ++i) {
            os::PendingFile pendente(pasta.filePath(QStringLiteral("p%1").arg(i)));
            if (testsupport::FileMode(pendente.temporaryPath()) != 0644) ++pendentesLargos;
        }
        fim = true;
    });
    int criados = 0, largos = 0;
    for (; !fim || criados < 1000; ++criados) {
        const QByteArray nome = QFile::encodeName(pasta.filePath(QStringLiteral("t%1").arg(criados)));
        const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        struct stat info {};
        ::fstat(fd, &info);
        if ((info.st_mode & 07777) != 0644) ++largos;
        ::close(fd);
        ::unlink(nome.constData());
    }
    pendentes.join();
    ::umask(anterior);
    EXPECT_EQ(largos, 0) << "of " << criados;
    EXPECT_EQ(pendentesLargos, 0);
    EXPECT_EQ(Arquivos(pasta.path()), QStringList());
}

namespace {

// The next line a racer printed.
QString Linha(QProcess& p) {
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000)) return QStringLiteral("<sem resposta: %1>").arg(p.readAllStandardError());
    return QString::fromUtf8(p.readLine()).trimmed();
}

} // namespace

// Two processes publish one name without replacing, 500 times, woken together each round by one write to a
// named pipe: exactly one wins, the other is told the name exists, and the file holds the winner's content (a
// copy over the winner's file, the fault this guards against, showed many times in 500). By the no-replace
// rename and by the hard-link road of file systems without it.
TEST(ArquivoPendente, TwoProcessesKeepingOneNameNeverBothWin) {
    constexpr int kRodadas = 500;
    for (const char* modo : {"rename", "link"}) {
        SCOPED_TRACE(modo);
        QTemporaryDir pasta, controle;
        const QByteArray fifo = QFile::encodeName(controle.filePath("vai"));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        // Read and write: opening never waits for the writers, and the pipe stays open between rounds.
        const int sinal = ::open(fifo.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(sinal, 0);
        QProcess a, b;
        for (auto [p, id] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
            p->start(testsupport::binDir() + "/pending_file_racer",
                     {pasta.path(), QString::number(kRodadas), id, modo, QFile::decodeName(fifo)});
        ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
        int venceuA = 0, venceuB = 0, falhas = 0;
        for (int n = 0; n < kRodadas && falhas < 10; ++n) {
            ASSERT_EQ(Linha(a), "PRONTO");
            ASSERT_EQ(Linha(b), "PRONTO");
            ASSERT_EQ(::write(sinal, "vv", 2), 2);
            const QString ra = Linha(a), rb = Linha(b);
            a.write("\n");
            b.write("\n");
            const QString nome = pasta.filePath(QStringLiteral("r%1.txt").arg(n));
            if (ra == "OK" && rb == "EXISTE" && Le(nome) == "A") {
                ++venceuA;
            } else if (rb == "OK" && ra == "EXISTE" && Le(nome) == "B") {
                ++venceuB;
            } else {
                ++falhas;
                ADD_FAILURE() << "round " << n << ": " << ra.toStdString() << " / " << rb.toStdString() << " / "
                              << Le(nome).toStdString();
            }
        }
        ::close(sinal);
        a.kill();
        b.kill();
        a.waitForFinished();
        b.waitForFinished();
        EXPECT_EQ(venceuA + venceuB, kRodadas) << "A " << venceuA << ", B " << venceuB;
        // Every round's file and nothing else: no temporary file left.
        EXPECT_EQ(Arquivos(pasta.path()).size(), kRodadas);
        EXPECT_TRUE(Arquivos(pasta.path()).filter(QRegularExpression("^\\.")).isEmpty());
    }
}

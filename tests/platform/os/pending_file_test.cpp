// Files put in place only when complete: the content under the final name or nothing, on a full disk (a file
// size limit of this process, which has no database) too; a file there replaced or kept; no temporary left.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_print.h"

namespace {

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

QStringList Arquivos(const QTemporaryDir& pasta) {
    return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return QStringLiteral("<sem erro>");
}

} // namespace

TEST(ArquivoPendente, WrittenWholeReplacedOrKept) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath("AV143015.065");
    os::WriteWholeFile(alvo, "primeiro");
    EXPECT_EQ(Le(alvo), "primeiro");
    // The mode of any new file, not the temporary file's owner-only one.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    EXPECT_EQ(int(QFile::permissions(alvo) & (QFile::ReadGroup | QFile::ReadOther)),
              int(((mascara & 040) ? 0 : QFile::ReadGroup) | ((mascara & 004) ? 0 : QFile::ReadOther)));

    os::WriteWholeFile(alvo, "segundo", os::ExistingFile::Replace);
    EXPECT_EQ(Le(alvo), "segundo");
    EXPECT_EQ(Erro([&] { os::WriteWholeFile(alvo, "terceiro", os::ExistingFile::Keep); }),
              "O arquivo " + alvo + " já existe.");
    EXPECT_EQ(Le(alvo), "segundo");
    EXPECT_EQ(Arquivos(pasta), QStringList{"AV143015.065"});

    // A folder that is not there: told, nothing made.
    const QString semPasta = pasta.filePath("nao/existe.txt");
    EXPECT_TRUE(Erro([&] { os::WriteWholeFile(semPasta, "x"); })
                    .startsWith("Não foi possível gravar o arquivo " + semPasta + ": "));

    // Not published: the temporary file goes with the object.
    {
        os::PendingFile pendente(pasta.filePath("rascunho.xlsx"));
        pendente.write("meio");
        EXPECT_TRUE(QFile::exists(pendente.temporaryPath()));
        EXPECT_TRUE(QFileInfo(pendente.temporaryPath()).fileName().startsWith(".rascunho.xlsx."));
    }
    EXPECT_EQ(Arquivos(pasta), QStringList{"AV143015.065"});
}

// A full disk shows when the buffered bytes are flushed, not when they are written: the failure is told and
// neither a cut file nor an empty one appears, whether a file was there or not.
TEST(ArquivoPendente, AFullDiskLeavesNothingHalfWritten) {
    QTemporaryDir pasta;
    const QString existente = pasta.filePath("existente.txt");
    os::WriteWholeFile(existente, "anterior");
    const QByteArray grande(64 * 1024, 'x');
    for (const QString& nome : {QStringLiteral("novo.txt"), QStringLiteral("existente.txt")}) {
        SCOPED_TRACE(nome.toStdString());
        for (rlim_t limite : {rlim_t(0), rlim_t(1000)}) {
            QString erro;
            {
                testsupport::FileSizeLimit disco(limite);
                ASSERT_TRUE(disco.Active());
                erro = Erro([&] { os::WriteWholeFile(pasta.filePath(nome), grande); });
            }
            EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo " + pasta.filePath(nome) + ": "))
                << erro.toStdString();
        }
    }
    EXPECT_EQ(Arquivos(pasta), QStringList{"existente.txt"});
    EXPECT_EQ(Le(existente), "anterior");
}

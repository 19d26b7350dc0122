// Files appended to by name: a line goes whole into a regular file or not at all; a link, a hard link, a folder, a
// named pipe (read or not) or a device at the name is refused with its kind named, without waiting, and nothing is
// written through it nor emptied; on a full disk the file keeps what it had, or is not made.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/planted_name.h"

namespace {

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

QStringList Arquivos(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AppendFile, AppendsToARegularFileMadeWhenMissing) {
    QTemporaryDir pasta;
    const QString log = pasta.filePath("logbrisar.txt");
    QString motivo;
    EXPECT_TRUE(os::AppendToFile(log, "um\n", &motivo)) << motivo.toStdString();
    EXPECT_TRUE(os::AppendToFile(log, "dois\n", &motivo)) << motivo.toStdString();
    EXPECT_EQ(Le(log), "um\ndois\n");
}

TEST(AppendFile, WhatIsNotARegularFileIsRefusedAndNothingGoesThroughIt) {
    for (const testsupport::Planted tipo : testsupport::PlantedForWriters()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, fora;
        const QString log = pasta.filePath("logbrisar.txt");
        const testsupport::PlantedAtName plantado(tipo, log, fora.path());
        if (!plantado.Made()) {
            EXPECT_EQ(tipo, testsupport::Planted::Device) << "only a device node may be out of reach";
            continue;
        }
        QString motivo;
        EXPECT_FALSE(os::AppendToFile(log, "[05/03/2016] [14:02:33] : linha\n", &motivo));
        EXPECT_TRUE(motivo.startsWith(plantado.Reason())) << motivo.toStdString();
        EXPECT_TRUE(plantado.Untouched());
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{"logbrisar.txt"});
        // An open that empties the file refuses the same before it empties anything.
        EXPECT_EQ(os::OpenRegularFile(log, O_WRONLY | O_CREAT | O_TRUNC, &motivo), -1);
        EXPECT_TRUE(motivo.startsWith(plantado.Reason())) << motivo.toStdString();
        EXPECT_TRUE(plantado.Untouched());
        // A file of several names is still read (a set-up file someone linked).
        if (tipo == testsupport::Planted::HardLinkToFile) {
            const int fd = os::OpenRegularFile(log, O_RDONLY, &motivo);
            EXPECT_GE(fd, 0) << motivo.toStdString();
            if (fd >= 0) ::close(fd);
        }
    }
}

TEST(AppendFile, AFolderThatCannotTakeTheFileIsTold) {
    QTemporaryDir pasta;
    QString motivo;
    EXPECT_FALSE(os::AppendToFile(pasta.filePath("nao/existe.txt"), "x\n", &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    if (::geteuid() == 0) return; // root writes in any folder
    ASSERT_TRUE(QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(os::AppendToFile(pasta.filePath("log.txt"), "x\n", &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Arquivos(pasta.path()), QStringList());
}

// No room at all, or room for part of the line: the file keeps its lines whole, and one that was not there is
// not left behind empty.
TEST(AppendFile, AFullDiskLeavesTheFileAsItWas) {
    QTemporaryDir pasta;
    const QString novo = pasta.filePath("novo.txt"), existente = pasta.filePath("existente.txt");
    ASSERT_TRUE(os::AppendToFile(existente, "[05/03/2016] [14:02:33] : anterior\n", nullptr));
    const QByteArray linha = "[05/03/2016] [14:02:34] : uma linha que não cabe\n";
    for (rlim_t folga : {rlim_t(0), rlim_t(10)}) {
        SCOPED_TRACE(folga);
        QString motivoNovo, motivoExistente;
        bool gravouNovo = true, gravouExistente = true;
        {
            testsupport::FileSizeLimit disco(folga);
            ASSERT_TRUE(disco.Active());
            gravouNovo = os::AppendToFile(novo, linha, &motivoNovo);
        }
        {
            testsupport::FileSizeLimit disco(rlim_t(Le(existente).size()) + folga);
            ASSERT_TRUE(disco.Active());
            gravouExistente = os::AppendToFile(existente, linha, &motivoExistente);
        }
        EXPECT_FALSE(gravouNovo);
        EXPECT_FALSE(gravouExistente);
        EXPECT_FALSE(motivoNovo.isEmpty());
        EXPECT_FALSE(motivoExistente.isEmpty());
        EXPECT_EQ(Le(existente), "[05/03/2016] [14:02:33] : anterior\n");
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{"existente.txt"});
    }
}

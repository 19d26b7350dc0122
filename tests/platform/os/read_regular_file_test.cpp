// Files read whole by name (the set-up files): a regular file, also through a symbolic link or under a second
// name; what is not a regular file is refused with its kind named, without waiting on a pipe; a file over the
// limit is refused at once with its size named, nothing of it read.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "tests/support/bytes_read.h"
#include "tests/support/planted_name.h"

namespace {

void Grava(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(conteudo), conteudo.size());
}

} // namespace

TEST(ReadRegularFile, ARegularFileIsReadByAnyOfItsNames) {
    QTemporaryDir pasta, instalacao;
    const QString arquivo = pasta.filePath("brisar.ini"), original = instalacao.filePath("brisar.ini");
    Grava(original, "/srv/brisar\n");
    ASSERT_TRUE(QFile::link(original, arquivo));
    ASSERT_EQ(
        ::link(QFile::encodeName(original).constData(), QFile::encodeName(pasta.filePath("outro.ini")).constData()), 0);
    for (const QString& nome : {original, arquivo, pasta.filePath("outro.ini")}) {
        SCOPED_TRACE(nome.toStdString());
        QString motivo;
        qint64 tamanho = 0;
        EXPECT_EQ(os::ReadRegularFile(nome, 100, &motivo, &tamanho).value_or("<recusado>"), "/srv/brisar\n")
            << motivo.toStdString();
        EXPECT_EQ(tamanho, 12);
    }
    Grava(original, "");
    EXPECT_EQ(os::ReadRegularFile(arquivo, 100, nullptr).value_or("<recusado>"), "");
}

// A link is followed, so only what cannot be read as a file is refused: a folder, a pipe (with a reader or
// without a writer: the open does not wait), a device, or a link that leads nowhere.
TEST(ReadRegularFile, WhatIsNotARegularFileIsRefusedWithItsKind) {
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        if (tipo == testsupport::Planted::LinkToFile) continue;
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, fora;
        const QString arquivo = pasta.filePath("conexao.dat");
        const testsupport::PlantedAtName plantado(tipo, arquivo, fora.path());
        if (!plantado.Made()) continue;
        QString motivo;
        qint64 tamanho = 0;
        EXPECT_FALSE(os::ReadRegularFile(arquivo, 1024, &motivo, &tamanho).has_value());
        if (tipo == testsupport::Planted::LinkToMissing)
            EXPECT_FALSE(motivo.isEmpty());
        else
            EXPECT_TRUE(motivo.startsWith(plantado.Reason())) << motivo.toStdString();
        EXPECT_EQ(tamanho, -1);
        EXPECT_TRUE(plantado.Untouched());
    }
}

// Up to the limit the file is read; one byte more and it is refused naming both sizes. A 600 MB file (sparse)
// is refused without a byte of it read.
TEST(ReadRegularFile, AFileOverTheLimitIsRefusedUnread) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("brisar.ini");
    Grava(arquivo, QByteArray(1024, 'x'));
    EXPECT_EQ(os::ReadRegularFile(arquivo, 1024, nullptr).value_or("").size(), 1024);
    Grava(arquivo, QByteArray(1025, 'x'));
    QString motivo;
    qint64 tamanho = 0;
    EXPECT_FALSE(os::ReadRegularFile(arquivo, 1024, &motivo, &tamanho).has_value());
    EXPECT_EQ(motivo, "o arquivo tem 1.025 bytes, mais que o limite de 1.024 bytes");
    EXPECT_EQ(tamanho, 1025);

    {
        QFile f(arquivo);
        ASSERT_TRUE(f.resize(600LL * 1024 * 1024));
    }
    const qint64 antes = testsupport::BytesRead();
    ASSERT_GE(antes, 0);
    EXPECT_FALSE(os::ReadRegularFile(arquivo, 1024 * 1024, &motivo, &tamanho).has_value());
    EXPECT_LT(testsupport::BytesRead() - antes, 4096);
    EXPECT_EQ(motivo, "o arquivo tem 629.145.600 bytes, mais que o limite de 1.048.576 bytes");
    EXPECT_EQ(tamanho, 629145600);
}

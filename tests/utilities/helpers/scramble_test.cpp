/*
 * Tests EmbaralhaTexto and DesembaralhaTexto, which scramble a password into printable text and
 * back, and the senhabd_tool program that writes such a file. Round trips are checked exhaustively
 * over every printable character and length up to 40, then with seeded random passwords. Other
 * tests check the scrambled form stays printable and hides the password, and that unsupported
 * passwords and cut texts raise EConvertError. The tool test runs the binary twice on one path and
 * checks the file's contents and its 0600 mode each time.
 */
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/exceptions.h"
#include "tests/support/file_mode.h"
#include "tests/support/test_database.h"
#include "utilities/zubo_utils.h"

namespace {

// Builds the printable ASCII characters from '!' to '~', 94 of them, with no space.
QString printable() {
    QString s;
    for (char16_t c = '!'; c <= '~'; ++c)
        s += QChar(c);
    return s;
}

TEST(Embaralha, EveryPrintablePasswordUpTo40CharactersComesBack) {
    const QString todos = printable();
    // Every character in every position, at every length.
    for (int tamanho = 0; tamanho <= 40; ++tamanho)
        for (int deslocamento = 0; deslocamento < todos.size(); ++deslocamento) {
            QString senha;
            for (int i = 0; i < tamanho; ++i)
                senha += todos[(deslocamento + i * 7) % todos.size()];
            const QString e = EmbaralhaTexto(senha);
            ASSERT_EQ(DesembaralhaTexto(e), senha) << senha.toStdString();
        }
    // And random ones.
    QRandomGenerator r(4242);
    for (int n = 0; n < 2000; ++n) {
        QString senha;
        const int tamanho = r.bounded(41);
        for (int i = 0; i < tamanho; ++i)
            senha += todos[r.bounded(int(todos.size()))];
        ASSERT_EQ(DesembaralhaTexto(EmbaralhaTexto(senha)), senha) << senha.toStdString();
    }
}

TEST(Embaralha, ScrambledTextIsPrintableAndDoesNotShowThePassword) {
    const QString e = EmbaralhaTexto("SenhaSecreta!9");
    // Even a 14-character password gives at least 254 characters.
    EXPECT_GE(e.size(), 254);
    for (QChar c : e)
        EXPECT_TRUE(c.unicode() >= '!' && c.unicode() <= '~');
    EXPECT_FALSE(e.contains("SenhaSecreta"));
    EXPECT_EQ(DesembaralhaTexto(""), "");
}

TEST(Embaralha, RefusesWhatTheFileCannotHold) {
    // Over 40 characters, a space, or non-ASCII text is refused before scrambling.
    for (const QString& ruim : {QString(41, 'a'), QString("com espaco"), QString::fromUtf8("ação")})
        EXPECT_THROW(EmbaralhaTexto(ruim), rtl::EConvertError) << ruim.toStdString();
    // A scrambled text cut short is refused rather than read past its end.
    const QString e = EmbaralhaTexto(QString(40, 'z'));
    // The first 20 characters plus the last one keep the end but drop the middle.
    EXPECT_THROW(DesembaralhaTexto(e.left(20) + e.back()), rtl::EConvertError);
}

// The tool writes the file the programs read, readable by its owner only, also where it replaces a file that
// others could read.
TEST(Embaralha, ToolWritesThePasswordFile) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("senhabd.dat");
    QProcess p;
    for (const char* senha : {"masterkey!\n", "outra-senha\n"}) {
        p.start(testsupport::binDir() + "/senhabd_tool", {arquivo});
        p.write(senha);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file is read as Latin-1 and must give back the password without its trailing
        // newline.
        EXPECT_EQ(DesembaralhaTexto(QString::fromLatin1(f.readAll())), QString(senha).trimmed());
        EXPECT_EQ(testsupport::FileMode(arquivo), 0600);
        // Widening the mode lets the second pass check that replacing the file brings it back to
        // 0600.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    // A password the file cannot hold leaves no file behind.
    const QString outro = pasta.filePath("outro.dat");
    p.start(testsupport::binDir() + "/senhabd_tool", {outro});
    p.write("com espaco\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    // A refused password gives a nonzero exit code and creates no file.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(outro));
}

} // namespace

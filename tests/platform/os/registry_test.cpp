// The registry file: keys through their subkeys, values by kind, writes that keep every other line, and the
// errors of a file that cannot be read, of a malformed file and of a value of the wrong kind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/os/registry.h"
#include "tests/support/bytes_read.h"
#include "tests/support/planted_name.h"
#include "tests/support/qt_print.h"

namespace {

// Writes texto over registro.reg inside pasta and returns its path; every call uses the same name,
// so each call replaces the previous contents.
QString Escreve(const QTemporaryDir& pasta, const QByteArray& texto) {
    const QString arquivo = pasta.filePath("registro.reg");
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(texto);
    return arquivo;
}

// Reads the whole file back so a test can compare the exact bytes a TRegistry wrote.
QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Registro, KeysValuesAndWrites) {
    QTemporaryDir pasta;
    const QString arquivo = Escreve(pasta, "; topo\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\n"
                                           "\"Nome\"=\"um \\\"dois\\\"\"\n"
                                           "\"Numero\"=dword:0000000a\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\C\\D]\n"
                                           "[HKEY_CURRENT_USER\\SOFTWARE\\A\\E]\n");
    os::TRegistry r(arquivo);
    // Key paths leave out the root; \SOFTWARE\A exists only as the parent of the B and C\D
    // sections, and the lower-case query below still finds C, so matching ignores case.
    EXPECT_TRUE(r.KeyExists("\\SOFTWARE\\A"));
    EXPECT_TRUE(r.KeyExists("\\software\\a\\c"));
    // E sits under HKEY_CURRENT_USER and is not found: only the HKEY_LOCAL_MACHINE sections count
    // here.
    EXPECT_FALSE(r.KeyExists("\\SOFTWARE\\A\\E"));
    EXPECT_FALSE(r.OpenKey("\\SOFTWARE\\X", false));
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\A", false));
    QStringList nomes;
    r.GetKeyNames(nomes);
    // GetKeyNames lists only the direct children of the open key: D is under C, and C appears
    // although it has no section of its own.
    EXPECT_EQ(nomes, (QStringList{"B", "C"}));
    ASSERT_TRUE(r.OpenKey("B", false)); // relative to the open key
    EXPECT_EQ(r.CurrentPath(), "\\SOFTWARE\\A\\B");
    // Value names match regardless of case, and the escaped quotes in the stored text come back
    // unescaped.
    EXPECT_EQ(r.ReadString("nome"), "um \"dois\"");
    EXPECT_EQ(r.ReadInteger("Numero"), 10);
    // A missing value reads as empty text, yet ReadInteger on a missing value throws, as does
    // reading either value as the other kind.
    EXPECT_EQ(r.ReadString("Falta"), "");
    EXPECT_THROW(r.ReadInteger("Nome"), os::ERegistryException);
    EXPECT_THROW(r.ReadString("Numero"), os::ERegistryException);
    EXPECT_THROW(r.ReadInteger("Falta"), os::ERegistryException);

    // The backslash is written escaped, the new value goes after the last line of section B, and
    // every other line, the comment included, stays as it was.
    r.WriteString("Nome", "três\\quatro");
    r.WriteString("Novo", "x");
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\A\\C", false)); // exists through its subkey only
    r.WriteString("V", "1");
    // The second argument true creates the key; C, which had no section, and F each get a new
    // section appended after a blank line.
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\F", true));
    r.WriteString("W", "2");
    EXPECT_EQ(Le(arquivo), QByteArray("; topo\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\n"
                                      "\"Nome\"=\"três\\\\quatro\"\n"
                                      "\"Numero\"=dword:0000000a\n"
                                      "\"Novo\"=\"x\"\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\C\\D]\n"
                                      "[HKEY_CURRENT_USER\\SOFTWARE\\A\\E]\n"
                                      "\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\C]\n"
                                      "\"V\"=\"1\"\n"
                                      "\n"
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\F]\n"
                                      "\"W\"=\"2\"\n"));
    // A fresh TRegistry over the written file reads the escaped value back unchanged.
    os::TRegistry relido(arquivo);
    ASSERT_TRUE(relido.OpenKeyReadOnly("\\SOFTWARE\\A\\B"));
    EXPECT_EQ(relido.ReadString("Nome"), "três\\quatro");
    // A key opened read-only refuses writes, and so does a registry with no key open.
    EXPECT_THROW(relido.WriteString("Nome", "y"), os::ERegistryException);
    relido.CloseKey();
    EXPECT_THROW(relido.WriteString("Nome", "y"), os::ERegistryException);

    // A missing file is an empty registry.
    os::TRegistry vazio(pasta.filePath("nenhum.reg"));
    EXPECT_FALSE(vazio.KeyExists("\\SOFTWARE"));
}

// A registry file that cannot be read, or a malformed line, is told naming the file (and the line). What is no
// file is named by its kind, without waiting on a pipe; a file over 1 MB is refused unread.
TEST(Registro, UnreadableFilesAndMalformedLinesAreTold) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("registro.reg");
    // Makes a case step that writes the given contents; conteudo is captured by value because the
    // step runs later, after this call has returned.
    const auto texto = [&](const char* conteudo) { return [&, conteudo] { Escreve(pasta, conteudo); }; };
    const struct {
        std::function<void()> prepara;
        QString erro; // after the file's name
    } casos[] = {
        {texto("\"Solto\"=\"x\"\n"), ", linha 1: valor fora de uma chave."},
        {texto("[HKEY_LOCAL_MACHINE\\A\n"), ", linha 1: chave sem \"]\" no fim."},
        {texto("[HKEY_LOCAL_MACHINE\\A]\nNome=\"x\"\n"), ", linha 2: nome de valor sem aspas."},
        {texto("[HKEY_LOCAL_MACHINE\\A]\n\"Nome\"\"x\"\n"), ", linha 2: falta \"=\"."},
        {texto("[HKEY_LOCAL_MACHINE\\A]\n\n\"Nome\"=\"x\n"), ", linha 3: valor de texto malformado."},
        {texto("[HKEY_LOCAL_MACHINE\\A]\n\"N\"=dword:zz\n"), ", linha 2: dword inválido."},
        {[&] { ASSERT_EQ(::mkfifo(QFile::encodeName(arquivo).constData(), 0600), 0); },
         ": o nome é de um pipe nomeado, não de um arquivo comum"},
        {[&] { ASSERT_TRUE(QDir().mkdir(arquivo)); }, ": o nome é de uma pasta"},
        {[&] {
             QFile f(arquivo);
             // resize extends the file to 600 MB without writing data, so the file is sparse and
             // cheap to make.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(600LL * 1024 * 1024)); // sparse
         },
         ": o arquivo tem 629.145.600 bytes, mais que o limite de 1.048.576 bytes"},
    };
    // Each case starts with nothing at the name, builds its own file, pipe or folder, and expects
    // the error from KeyExists, the first query.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.erro.toStdString());
        // Clears what the previous case left: rmdir for the folder case, remove for a file or
        // pipe.
        QDir().rmdir(arquivo);
        QFile::remove(arquivo);
        c.prepara();
        os::TRegistry r(arquivo);
        const qint64 lidos = testsupport::BytesRead();
        const QString erro = testsupport::Erro([&] { r.KeyExists("\\A"); });
        // Fewer than 64 KB read shows the 600 MB sparse file is refused from its size alone.
        EXPECT_LT(testsupport::BytesRead() - lidos, 64 * 1024);
        // Errors whose text begins with ':' concern the file itself and take the "could not read"
        // prefix; errors about a line take the shorter "Registro " prefix.
        const QString antes = c.erro.startsWith(':') ? "Não foi possível ler o registro " : "Registro ";
        EXPECT_EQ(erro, antes + arquivo + c.erro);
    }
}

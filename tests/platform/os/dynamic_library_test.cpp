/*
 * Loads libraries by a bare name as lib<name>.so from the program's folder, binds symbols eagerly
 * with bind or lazily with lazy, and checks the ELibraryError messages for bad names, missing
 * files and files that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/os/dynamic_library.h"

using namespace os;

namespace {

// Returns the ELibraryError message, or "<no error>" when f throws nothing, so each test can
// compare the exact text.
template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const ELibraryError& e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(DynamicLibrary, LoadsByNameFromTheProgramFolderAndBindsNow) {
    auto lib = DynamicLibrary::open("OsTestLib");
    EXPECT_EQ(lib->path(), QCoreApplication::applicationDirPath() + "/libOsTestLib.so");
    EXPECT_EQ(DynamicLibrary::pathFor("OsTestLib"), lib->path());
    auto add = lib->bind<int(int, int)>("OsTest_Add");
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_STREQ(lib->bind<const char*()>("OsTest_Name")(), "OsTestLib");
    // A missing symbol gives resolve a nullptr, while bind throws, naming the symbol and the
    // library path.
    EXPECT_EQ(lib->resolve("DLL_Missing"), nullptr);
    EXPECT_EQ(errorOf([&] { lib->bind<int()>("DLL_Missing"); }),
              "Function DLL_Missing not found in library " + lib->path());
}

TEST(DynamicLibrary, LazyBindingFailsOnlyAtTheFirstCallAndKeepsTheLibraryLoaded) {
    auto lib = DynamicLibrary::open("OsTestLib");
    const QString path = lib->path();
    auto add = lib->lazy<int(int, int)>("OsTest_Add");
    auto missing = lib->lazy<int(int)>("DLL_Missing");
    // After the reset, add binds on its first call (40 + 2 gives 42), and missing throws only when
    // called, still naming the path.
    lib.reset(); // the bindings hold the library
    EXPECT_FALSE(add.isBound());
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_TRUE(add.isBound());
    EXPECT_EQ(errorOf([&] { missing(1); }), "Function DLL_Missing not found in library " + path);
}

TEST(DynamicLibrary, RefusesNamesThatCouldLeaveTheFolderAndReportsMissingFiles) {
    // Each name holds something besides letters, digits and "_", or is empty.
    for (const char* bad : {"", "../OsTestLib", "a/b", "a.b", "a b", "a-b", "Ação", "/tmp/x"}) {
        EXPECT_EQ(errorOf([&] { DynamicLibrary::open(QString::fromUtf8(bad)); }),
                  QStringLiteral("Invalid library name \"%1\": only letters, digits and \"_\" are allowed")
                      .arg(QString::fromUtf8(bad)));
        EXPECT_FALSE(DynamicLibrary::isValidName(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_TRUE(DynamicLibrary::isValidName("Zq_Utils01"));
    EXPECT_EQ(errorOf([] { DynamicLibrary::open("NoSuchLib"); }),
              "Library file not found: " + QCoreApplication::applicationDirPath() + "/libNoSuchLib.so");

    // A file with the expected name but no library inside fails at load; only the prefix is
    // checked, because the loader's own text follows it.
    QTemporaryDir dir;
    QFile junk(dir.filePath("libJunk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_TRUE(errorOf([&] {
                    DynamicLibrary::openIn(dir.path(), "Junk");
                }).startsWith("Cannot load library " + dir.filePath("libJunk.so") + ": "));
}

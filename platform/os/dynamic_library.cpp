/*
 * Loads shared libraries only as lib<name>.so inside a folder made absolute, after checking that
 * the name holds nothing but ASCII letters, digits and "_". A bad name, a missing file or a failed
 * dlopen each throw ELibraryError with the path. The library object owns the dlopen handle and
 * closes it when the last shared owner goes. resolve returns null for a missing function, while
 * require throws.
 */
#include "platform/os/dynamic_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace os {

QString ProgramFolder() {
    // Before a QCoreApplication exists, the folder is taken from the target of the /proc/self/exe
    // link.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString PathBesideProgram(const char* variable, const QString& name) {
    const QString definido = qEnvironmentVariable(variable);
    // An empty variable counts as unset.
    return definido.isEmpty() ? QDir(ProgramFolder()).filePath(name) : definido;
}

bool DynamicLibrary::isValidName(const QString& name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII is accepted, so "my-lib" fails at "-" and "../x" fails at ".", and no name
        // can reach a path outside the folder.
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok) return false;
    }
    return true;
}

namespace {

// lib<name>.so in the folder, as an absolute path; the name cannot lead anywhere else.
QString libraryFile(const QString& folder, const QString& name) {
    if (!DynamicLibrary::isValidName(name))
        throw ELibraryError(
            QStringLiteral("Invalid library name \"%1\": only letters, digits and \"_\" are allowed").arg(name));
    return QDir(QDir(folder).absolutePath()).absoluteFilePath(QStringLiteral("lib%1.so").arg(name));
}

} // namespace

QString DynamicLibrary::pathFor(const QString& name) {
    return libraryFile(ProgramFolder(), name);
}

std::shared_ptr<DynamicLibrary> DynamicLibrary::open(const QString& name) {
    return openIn(ProgramFolder(), name);
}

std::shared_ptr<DynamicLibrary> DynamicLibrary::openIn(const QString& folder, const QString& name) {
    const QString path = libraryFile(folder, name);
    // A missing file is reported by its path before dlopen is tried.
    if (!QFileInfo::exists(path)) throw ELibraryError(QStringLiteral("Library file not found: %1").arg(path));
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not at a later
    // call. RTLD_LOCAL keeps this library's symbols from binding libraries loaded later.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw ELibraryError(QStringLiteral("Cannot load library %1: %2").arg(path, QString::fromLocal8Bit(dlerror())));
    return std::shared_ptr<DynamicLibrary>(new DynamicLibrary(name, path, handle));
}

DynamicLibrary::DynamicLibrary(QString name, QString path, void* handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

DynamicLibrary::~DynamicLibrary() {
    if (handle_) dlclose(handle_);
}

void* DynamicLibrary::resolve(const QString& function) const {
    // The function name is passed to dlsym as Latin-1 bytes.
    return dlsym(handle_, function.toLatin1().constData());
}

void* DynamicLibrary::require(const QString& function) const {
    void* address = resolve(function);
    if (!address) throw ELibraryError(QStringLiteral("Function %1 not found in library %2").arg(function, path_));
    return address;
}

} // namespace os

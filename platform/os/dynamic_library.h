#pragma once

#include <QString>
#include <memory>

#include "platform/rtl/exceptions.h"

namespace os {

// A library that cannot be loaded, or a function it lacks.
class ELibraryError : public rtl::Exception {
public:
    using Exception::Exception;
};

class DynamicLibrary;

// A function of a library bound by name at its first call. A missing function raises ELibraryError at that
// call, naming the library and the function. The binding keeps the library loaded.
template <typename Signature> class LazyFunction;

template <typename R, typename... Args> class LazyFunction<R(Args...)> {
public:
    LazyFunction(std::shared_ptr<const DynamicLibrary> library, QString name)
        : library_(std::move(library)), name_(std::move(name)) {}

    R operator()(Args... args) const;
    bool isBound() const { return fn_ != nullptr; }
    const QString& name() const { return name_; }

private:
    std::shared_ptr<const DynamicLibrary> library_;
    QString name_;
    mutable R (*fn_)(Args...) = nullptr;
};

// A shared library loaded by name from the program's own folder, never through the system's search path.
class DynamicLibrary : public std::enable_shared_from_this<DynamicLibrary> {
public:
    // Loads lib<name>.so from the program's folder. The name may hold only letters, digits and "_".
    static std::shared_ptr<DynamicLibrary> open(const QString& name);
    // The same from a given folder (an absolute path is made of it).
    static std::shared_ptr<DynamicLibrary> openIn(const QString& folder, const QString& name);
    // Where open() looks: lib<name>.so in the program's folder (ELibraryError for a bad name).
    static QString pathFor(const QString& name);
    static bool isValidName(const QString& name);

    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const QString& name() const { return name_; }
    const QString& path() const { return path_; }

    // The address of an exported function, or null.
    void* resolve(const QString& function) const;
    // Binds now: ELibraryError when the function is missing.
    template <typename Signature> Signature* bind(const QString& function) const {
        return reinterpret_cast<Signature*>(require(function));
    }
    // Binds at the first call.
    template <typename Signature> LazyFunction<Signature> lazy(const QString& function) const {
        return LazyFunction<Signature>(shared_from_this(), function);
    }

    // The address of a function, or ELibraryError naming the library and the function.
    void* require(const QString& function) const;

private:
    DynamicLibrary(QString name, QString path, void* handle);

    QString name_;
    QString path_;
    void* handle_;
};

template <typename R, typename... Args> R LazyFunction<R(Args...)>::operator()(Args... args) const {
    if (!fn_) fn_ = reinterpret_cast<R (*)(Args...)>(library_->require(name_));
    return fn_(std::forward<Args>(args)...);
}

// The folder of the running program.
QString ProgramFolder();

// A file or folder of the installation kept beside the program: the path the environment variable names when
// it is set (another layout, or a test's own), else `name` in the program's folder.
QString PathBesideProgram(const char* variable, const QString& name);

} // namespace os

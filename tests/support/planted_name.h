#pragma once

// Something that is not a regular file, planted by a test at the name a writer appends to: a link to a file of
// another user (it must keep its text), a link to a name that does not exist (it must not be made), a folder, a
// named pipe with or without a reader (the writer must not wait on it, nor put anything in it) or a device; and
// for writers a hard link, a second name of another user's file (a reader may read it, a writer must not write).
// Each says whether everything it points to is as it was, and the reason a writer gives for refusing it.
// Header only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace testsupport {

// Every entry of a folder, hidden ones too, by name: what a writer left there.
inline QStringList Arquivos(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The message of the error the call raises, or "<sem erro>".
inline QString Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return QStringLiteral("<sem erro>");
}

enum class Planted { LinkToFile, LinkToMissing, Folder, Fifo, FifoWithReader, Device, HardLinkToFile };

inline std::vector<Planted> AllPlanted() {
    return {Planted::LinkToFile, Planted::LinkToMissing,  Planted::Folder,
            Planted::Fifo,       Planted::FifoWithReader, Planted::Device};
}

// What a writer that writes in place must refuse: the above and a hard link.
inline std::vector<Planted> PlantedForWriters() {
    std::vector<Planted> todos = AllPlanted();
    todos.push_back(Planted::HardLinkToFile);
    return todos;
}

inline const char* PlantedName(Planted p) {
    switch (p) {
    case Planted::LinkToFile:
        return "link to another user's file";
    case Planted::LinkToMissing:
        return "link to a missing file";
    case Planted::Folder:
        return "folder";
    case Planted::Fifo:
        return "named pipe";
    case Planted::FifoWithReader:
        return "named pipe with a reader";
    case Planted::Device:
        return "device";
    case Planted::HardLinkToFile:
        return "hard link to another user's file";
    }
    return "?";
}

class PlantedAtName {
public:
    // Plants it at `path`; a file or name pointed to lives in `outside`. Made() is false when the system does
    // not let the test make it (a device node needs root and a file system that takes one).
    PlantedAtName(Planted kind, const QString& path, const QString& outside)
        : kind_(kind), path_(QFile::encodeName(path)),
          victim_(QFile::encodeName(QDir(outside).filePath(QStringLiteral(".profile")))) {
        switch (kind) {
        case Planted::LinkToFile:
        case Planted::HardLinkToFile: {
            QFile f(QFile::decodeName(victim_));
            planted_ = f.open(QIODevice::WriteOnly) && f.write(kVictim) == kVictim.size();
            f.close();
            planted_ = planted_ && (kind == Planted::LinkToFile ? ::symlink(victim_.constData(), path_.constData())
                                                                : ::link(victim_.constData(), path_.constData())) == 0;
            break;
        }
        case Planted::LinkToMissing:
            planted_ = ::symlink(victim_.constData(), path_.constData()) == 0;
            break;
        case Planted::Folder:
            planted_ = ::mkdir(path_.constData(), 0755) == 0;
            break;
        case Planted::Fifo:
        case Planted::FifoWithReader:
            planted_ = ::mkfifo(path_.constData(), 0666) == 0;
            if (planted_ && kind == Planted::FifoWithReader) {
                reader_ = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                planted_ = reader_ >= 0;
            }
            break;
        case Planted::Device:
            planted_ = ::mknod(path_.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0; // what /dev/null is
            break;
        }
    }
    ~PlantedAtName() {
        if (reader_ >= 0) ::close(reader_);
    }
    PlantedAtName(const PlantedAtName&) = delete;
    PlantedAtName& operator=(const PlantedAtName&) = delete;

    bool Made() const { return planted_; }

    // The start of the reason a writer gives for refusing the name.
    QString Reason() const {
        switch (kind_) {
        case Planted::LinkToFile:
        case Planted::LinkToMissing:
            return QStringLiteral("o nome é de um link simbólico");
        case Planted::Folder:
            return QStringLiteral("o nome é de uma pasta");
        case Planted::Fifo:
        case Planted::FifoWithReader:
            return QStringLiteral("o nome é de um pipe nomeado");
        case Planted::Device:
            return QStringLiteral("o nome é de um dispositivo");
        case Planted::HardLinkToFile:
            return QStringLiteral("o nome é de um arquivo com mais de um nome");
        }
        return {};
    }

    // Still what was planted, and what it points to as it was: the victim's text whole, no file made where the
    // link pointed nowhere, the folder empty, nothing sent into the pipe.
    ::testing::AssertionResult Untouched() const {
        struct stat info {};
        if (::lstat(path_.constData(), &info) != 0) return ::testing::AssertionFailure() << "the planted name is gone";
        switch (kind_) {
        case Planted::LinkToFile: {
            QFile f(QFile::decodeName(victim_));
            if (!S_ISLNK(info.st_mode)) return ::testing::AssertionFailure() << "the link was replaced";
            const QByteArray texto = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
            if (texto != kVictim) return ::testing::AssertionFailure() << "the victim holds: " << texto.constData();
            break;
        }
        case Planted::LinkToMissing:
            if (!S_ISLNK(info.st_mode)) return ::testing::AssertionFailure() << "the link was replaced";
            if (::access(victim_.constData(), F_OK) == 0)
                return ::testing::AssertionFailure() << "a file was made where the link pointed";
            break;
        case Planted::Folder:
            if (!S_ISDIR(info.st_mode) || !QDir(QFile::decodeName(path_)).isEmpty())
                return ::testing::AssertionFailure() << "the folder changed";
            break;
        case Planted::Fifo:
        case Planted::FifoWithReader: {
            if (!S_ISFIFO(info.st_mode)) return ::testing::AssertionFailure() << "the pipe was replaced";
            char c;
            if (reader_ >= 0 && ::read(reader_, &c, 1) > 0)
                return ::testing::AssertionFailure() << "something was written into the pipe";
            break;
        }
        case Planted::Device:
            if (!S_ISCHR(info.st_mode)) return ::testing::AssertionFailure() << "the device was replaced";
            break;
        case Planted::HardLinkToFile: {
            struct stat vitima {};
            if (::lstat(victim_.constData(), &vitima) != 0 || vitima.st_ino != info.st_ino ||
                vitima.st_dev != info.st_dev)
                return ::testing::AssertionFailure() << "the second name was replaced";
            QFile f(QFile::decodeName(victim_));
            const QByteArray texto = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
            if (texto != kVictim) return ::testing::AssertionFailure() << "the victim holds: " << texto.constData();
            break;
        }
        }
        return ::testing::AssertionSuccess();
    }

private:
    inline static const QByteArray kVictim = "export PATH=$HOME/bin:$PATH\n";
    Planted kind_;
    QByteArray path_;
    QByteArray victim_;
    int reader_ = -1;
    bool planted_ = false;
};

} // namespace testsupport

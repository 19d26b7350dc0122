#pragma once

// The set-up files both programs read at start ("brisar.ini", "conexao.dat", "senhabd.dat", "memoria.txt"): small
// text files, read whole and taken line by line.

#include <QString>
#include <QStringList>
#include <optional>

// The most a set-up file may hold (1 MB): a larger one is no set-up file, and is refused without being read.
constexpr qint64 kTamanhoMaximoConfiguracao = 1024 * 1024;

// The lines of the set-up file, without their ends (CR LF, LF or CR). The files come from Windows installations
// (8-bit code page) or from this system (UTF-8): text that is not valid UTF-8 is read as windows-1252, and a byte
// order mark is dropped. Only a regular file is read, also through a symbolic link; nullopt with the reason in
// `why` (in Portuguese: the kind of what is at the name, the size of a file over the limit, or the system's
// reason) when it cannot be.
std::optional<QStringList> ReadSetUpLines(const QString& path, QString* why = nullptr);

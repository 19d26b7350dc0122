/*
 * Checks that opening a file with the default application starts the xdg-open found through PATH,
 * passing the file's absolute name as its single argument, and that an opener set through
 * ScopedOpener receives the file and is removed when its scope ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/os/default_application.h"

using namespace os;

TEST(DefaultApplication, StartsXdgOpenWithTheAbsoluteNameAsItsOneArgument) {
    // A stand-in xdg-open first in PATH records its arguments, one a line.
    QTemporaryDir bin;
    const QString log = bin.filePath("args.txt");
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder goes first in PATH so it is found first; PATH and the current folder are
    // put back before the ASSERT, so a failure leaves neither changed.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    QTemporaryDir work;
    // The name holds spaces, a semicolon and $(...), and must still arrive as one unchanged
    // argument joined to the working folder.
    const QString name = "nota $(id); 1.pdf";
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const bool started = OpenWithDefaultApplication(name);
    QDir::setCurrent(previous);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(started);

    // The script runs in its own process, so the log is polled for up to 2 s (200 checks, 10 ms
    // apart) before it is read.
    for (int i = 0; i < 200 && !QFile::exists(log); ++i)
        QThread::msleep(10);
    QThread::msleep(20);
    QFile recorded(log);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), QDir(work.path()).filePath(name) + "\n");
}

TEST(DefaultApplication, AReplacedOpenerSeesTheFileAndIsRestored) {
    QStringList seen;
    {
        ScopedOpener opener([&](const QString& file) {
            seen << file;
            return false;
        });
        EXPECT_FALSE(OpenWithDefaultApplication("/tmp/a.pdf"));
    }
    EXPECT_EQ(seen, QStringList({"/tmp/a.pdf"}));
    EXPECT_FALSE(SetOpener({})); // nothing left in place: the real opener is back
}

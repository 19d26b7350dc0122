#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include "platform/smtp/mensagem_email.h"
#include "tests/support/qt_print.h"
#include "tests/support/smtp_server.h"

namespace mailtest {

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// What Python's email parser reads in the message as this system writes it.
inline QJsonObject ParseWritten(const TMensagemEmail& message) {
    QTemporaryDir dir;
    return testsupport::SmtpServer::Parse(WriteFile(dir, QStringLiteral("m.eml"), message.ParaMime()));
}

// "Name <address>" items of a parsed address header.
inline QStringList Addresses(const QJsonObject& parsed, const char* header) {
    QStringList out;
    for (const QJsonValue& v : parsed[QLatin1String(header)].toArray()) {
        const QJsonObject a = v.toObject();
        out << a[QStringLiteral("name")].toString() + QStringLiteral(" <") + a[QStringLiteral("address")].toString() +
                   u'>';
    }
    return out;
}

} // namespace mailtest

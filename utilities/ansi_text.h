#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// Text in the 8-bit code page the export files are read with (windows-1252). A character that code page lacks
// becomes "?", as the platform's conversion wrote it.
class TAnsiText {
public:
    QByteArray operator()(const QString& text);

private:
    QStringEncoder encoder_{"windows-1252"};
};

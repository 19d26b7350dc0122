/*
 * Assigning a text encodes it to windows-1252 and keeps at most 255 bytes; reading decodes those
 * bytes back.
 */
#include "nfe/bridge/nfe_param.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace nfe {

TTextoCurto& TTextoCurto::operator=(const QString& texto) {
    QStringEncoder encoder("windows-1252");
    bytes_ = QByteArray(encoder.encode(texto)).left(255);
    return *this;
}

QString TTextoCurto::Texto() const {
    return QStringDecoder("windows-1252").decode(bytes_);
}

} // namespace nfe

// The URL shortener. The real one asks a remote service; here the short address is made from a hash of the
// URL, so the same URL always gets the same address, and every call is journaled for tests to read.
#include <QCryptographicHash>
#include <QMutex>
#include <QStringList>

#include "data/functions/zq_compacta_api.h"

#define ZQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QMutex& trava() {
    static QMutex m;
    return m;
}
QStringList& diario() {
    static QStringList d;
    return d;
}

} // namespace

ZQ_EXPORT QString DLLEncurtaUrl(const QString& Url) {
    const QByteArray hash = QCryptographicHash::hash(Url.toUtf8(), QCryptographicHash::Sha256);
    const QString curta =
        QStringLiteral("https://zq.to/") + QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding).left(8));
    QMutexLocker guarda(&trava());
    diario() << QStringLiteral("EncurtaUrl %1 %2").arg(Url, curta);
    return curta;
}

// The calls received since the last look (cleared when asked).
ZQ_EXPORT void DLL_DiarioCompacta(QStringList& linhas, bool limpa) {
    QMutexLocker guarda(&trava());
    linhas = diario();
    if (limpa) diario().clear();
}

static_assert(std::is_same_v<decltype(DLLEncurtaUrl), zqcompacta::EncurtaUrlFn>);

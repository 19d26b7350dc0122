/*
 * Turns skin data into a style sheet and keeps the application's style sheet in step with the
 * controller's settings. Each setter and LoadUserSkin stores its value and then calls Apply. Apply
 * works out the one sheet that should show and passes it to the application only when it differs
 * from the sheet last applied.
 */
#include "components/skin_controller.h"

#include <QApplication>
#include <QStringDecoder>

#include "platform/rtl/exceptions.h"

namespace {

const QByteArray kCabecalho = QByteArrayLiteral("PELMAR-SKIN 1");

// The style sheet of a skin file; an exception when the data is not one.
QString FolhaDoSkin(const QByteArray& data) {
    const qsizetype fim = data.indexOf('\n');
    const QByteArray cabecalho = (fim < 0 ? data : data.left(fim)).trimmed();
    if (cabecalho != kCabecalho) throw rtl::Exception(QStringLiteral("Not a skin file"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString folha = utf8(data.mid(fim + 1));
    if (utf8.hasError()) throw rtl::Exception(QStringLiteral("The skin file is not UTF-8 text"));
    if (folha.trimmed().isEmpty()) throw rtl::Exception(QStringLiteral("The skin file has no style"));
    // Counts the open braces. A close brace with none open stops the count at -1, so "a{}}{" ends
    // at -1 and is refused, and "a{" ends at 1 and is refused too.
    int nivel = 0;
    for (QChar c : folha) {
        if (c == QLatin1Char('{')) ++nivel;
        if (c == QLatin1Char('}') && --nivel < 0) break;
    }
    if (nivel != 0) throw rtl::Exception(QStringLiteral("The skin file's style is not balanced"));
    return folha;
}

} // namespace

TdxSkinController::TdxSkinController(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TdxSkinController::~TdxSkinController() {
    if (!applied_.isEmpty() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        qApp->setStyleSheet(QString());
}

void TdxSkinController::SetSkinName(const QString& name) {
    skinName_ = name;
    Apply();
}

void TdxSkinController::SetUseSkins(bool on) {
    useSkins_ = on;
    Apply();
}

void TdxSkinController::LoadUserSkin(const QByteArray& data, const QString& name) {
    // FolhaDoSkin throws before anything is assigned, so a bad skin leaves the earlier user sheet
    // and name in place.
    userSheet_ = FolhaDoSkin(data);
    userSkinName_ = name;
    Apply();
}

void TdxSkinController::Apply() {
    // Any skin name other than UserSkin, or skins off, gives the empty sheet, which is the plain
    // look.
    const QString folha = useSkins_ && skinName_ == UserSkin() ? userSheet_ : QString();
    if (folha == applied_) return;
    applied_ = folha;
    // The sheet is only handed over when the running instance is a QApplication, which a console
    // QCoreApplication is not.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) qApp->setStyleSheet(folha);
}

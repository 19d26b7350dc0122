#include "platform/ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "platform/rtl/exceptions.h"
#include "platform/ui/dialog_service.h"

namespace ui {

BusyCursor::BusyCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

BusyCursor::~BusyCursor() {
    if (active_ && QCoreApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

void DefaultCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

namespace {
int processingDepth = 0;
}

void ProcessMessages() {
    if (!QCoreApplication::instance()) return;
    struct Depth {
        Depth() { ++processingDepth; }
        ~Depth() { --processingDepth; }
    } depth;
    QCoreApplication::processEvents();
}

bool ProcessingMessages() {
    return processingDepth > 0;
}

void CloseModalWindows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A window that refuses to close stays; the next one is not tried then.
    for (int i = 0; i < 32; ++i) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->close()) break;
    }
}

bool LoadPlatformTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QString name = QStringLiteral("PlatformTranslations");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool ShowErrors(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const rtl::EAbort&) {
    } catch (const rtl::Exception& e) {
        Dialogs().messageDlg(e.Message, MsgType::Error, mbOK);
    } catch (const std::exception& e) {
        Dialogs().messageDlg(QString::fromUtf8(e.what()), MsgType::Error, mbOK);
    }
    return false;
}

} // namespace ui

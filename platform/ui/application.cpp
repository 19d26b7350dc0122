#include "platform/ui/application.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScrollBar>
#include <QTranslator>
#include <QWidget>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application_filter.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/platform_locale.h"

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
    InstallPlatformLocale();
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

namespace {

// A control whose value the wheel steps: a combo box, a spin box or date edit, a slider (a scroll bar only
// scrolls).
bool WheelChangesValue(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           (qobject_cast<const QAbstractSlider*>(o) && !qobject_cast<const QScrollBar*>(o));
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish && WheelChangesValue(o)) {
            // The wheel gives a control of the wheel-focus policy the focus before the event reaches it.
            auto* w = static_cast<QWidget*>(o);
            if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
        } else if (e->type() == QEvent::Wheel && WheelChangesValue(o) && !static_cast<QWidget*>(o)->hasFocus()) {
            // Not taken: the application hands a wheel event from the window system on to the parent widgets,
            // up to the scroll area of the page.
            e->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void InstallWheelGuard() {
    InstallApplicationFilter<WheelGuard>(QStringLiteral("WheelGuard"));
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

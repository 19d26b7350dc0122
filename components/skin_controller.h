#pragma once

#include <QObject>
#include <QString>

// The look-and-feel controller of the forms. A skin is UTF-8 text: the header line "PELMAR-SKIN 1", then a Qt
// style sheet. A skin loaded from a stream is registered under a name as the user skin, which the controller
// shows while SkinName is "UserSkin" and skins are on; with skins off (or another skin name) the application
// has the plain look. The controller owns the application's style sheet while it lives.
class TdxSkinController : public QObject {
    Q_OBJECT
public:
    explicit TdxSkinController(QObject* owner = nullptr, const QString& name = QString());
    ~TdxSkinController() override;

    // The name under which the skin loaded from a stream is registered.
    static QString UserSkin() { return QStringLiteral("UserSkin"); }

    QString SkinName() const { return skinName_; }
    void SetSkinName(const QString& name);
    bool UseSkins() const { return useSkins_; }
    void SetUseSkins(bool on);

    // Loads the user skin from a stream's data, under the name given: rtl::Exception when the data is not a
    // skin (the user skin loaded before stays).
    void LoadUserSkin(const QByteArray& data, const QString& name);
    QString UserSkinName() const { return userSkinName_; }
    // The style sheet the controller has put on the application (empty: the plain look).
    QString AppliedStyleSheet() const { return applied_; }

private:
    void Apply();

    QString skinName_;
    bool useSkins_ = false;
    QString userSkinName_, userSheet_;
    QString applied_;
};

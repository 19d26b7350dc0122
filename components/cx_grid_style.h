#pragma once

#include <QObject>

#include "components/tcolor.h"

// A named style of the grid views: a background colour (clDefault leaves the control's own) and a tag the
// owner may use for a setting of its own.
class TcxStyle : public QObject {
    Q_OBJECT
public:
    explicit TcxStyle(QObject* owner = nullptr, const QString& name = QString()) : QObject(owner) {
        setObjectName(name);
    }
    TColor Color() const { return color_; }
    void SetColor(TColor color) {
        if (color_ == color) return;
        color_ = color;
        emit Changed();
    }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

signals:
    void Changed();

private:
    TColor color_ = clDefault;
    int tag_ = 0;
};

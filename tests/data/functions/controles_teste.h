#pragma once

// Controls known by the class names the saved-values text knows, as a filter panel may hold them: each gives its
// value through the Qt property named for its kind (or through the Qt widget it derives from).

#include <QGroupBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include "components/edit_sel_registro.h"
#include "components/mes_ano_edit.h"
#include "platform/rtl/sysutils.h"

class TcxDateEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Date MEMBER Date)
    Q_PROPERTY(QString Text READ Text)
public:
    using QWidget::QWidget;
    double Date = 0;
    QString Text() const { return Date > 0 ? rtl::DateToStr(Date) : QString(); }
};

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex MEMBER ItemIndex)
public:
    using QGroupBox::QGroupBox;
    int ItemIndex = -1;
};

class TDBLookupComboBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant KeyValue MEMBER KeyValue)
public:
    using QWidget::QWidget;
    QVariant KeyValue;
};

class TcxDBLookupComboBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant EditValue MEMBER EditValue)
public:
    using QWidget::QWidget;
    QVariant EditValue;
};

class TJvDBLookupEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString LookupValue MEMBER LookupValue)
public:
    using QWidget::QWidget;
    QString LookupValue;
};

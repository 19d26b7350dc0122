#pragma once

#include <QObject>

namespace numtest {

// A table object as the form binder holds it: one number and one text column.
class TabelaTeste : public QObject {
    Q_OBJECT
    Q_PROPERTY(double VALOR MEMBER valor)
    Q_PROPERTY(QString TEXTO MEMBER texto)
public:
    double valor = 0;
    QString texto;
};

} // namespace numtest

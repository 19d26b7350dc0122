#pragma once

#include <QDate>
#include <QObject>

#include "components/tarnek_orm.h"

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

// A table object of the binder: four columns and one property that is not a column.
class TCarroTeste : public TTabela {
    Q_OBJECT
    Q_CLASSINFO("Coluna", "PLACA")
    Q_CLASSINFO("Coluna", "DTA_COMPRA")
    Q_CLASSINFO("Coluna", "KM")
    Q_CLASSINFO("Coluna", "VALOR")
    Q_PROPERTY(QString PLACA MEMBER placa)
    Q_PROPERTY(QString OBSERVACAO MEMBER observacao)
    Q_PROPERTY(QDate DTA_COMPRA MEMBER dtaCompra)
    Q_PROPERTY(int KM MEMBER km)
    Q_PROPERTY(double VALOR MEMBER valor)
public:
    void MoveToObj() override {}
    QString placa, observacao;
    QDate dtaCompra;
    int km = 0;
    double valor = 0;
};

} // namespace numtest

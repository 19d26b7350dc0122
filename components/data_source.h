#pragma once

#include <QObject>
#include <QPointer>

#include "platform/data/dataset.h"

// The link between a data set and the controls that show it. Pointing it at another data set (a query
// that made a new one, say) moves every bound control to the new data.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr, const QString& name = QString()) : QObject(owner) {
        setObjectName(name);
    }
    dal::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(dal::TDataSet* dataSet) {
        if (dataSet_ == dataSet) return;
        dataSet_ = dataSet;
        emit DataSetReplaced();
    }

signals:
    void DataSetReplaced();

private:
    QPointer<dal::TDataSet> dataSet_;
};

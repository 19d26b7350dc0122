#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class TDataSource;
namespace dal {
class TDataSet;
class TField;
} // namespace dal

// The link between a data-aware control and one field of its data source: follows the data source to a
// new data set, tells the control when the record moves or its values change (unless Locked), and puts the
// data set into edit mode for it.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject* control);
    ~TFieldDataLink() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value);

    // The bound data set while it is open, else null.
    dal::TDataSet* DataSet() const;
    // The bound field (null without data source, open data set or a field of that name).
    dal::TField* Field() const;
    // The data set is editing or inserting.
    bool Editing() const;
    // Puts the data set into edit mode unless it is editing or inserting already (or cannot be changed);
    // true when it is editing afterwards.
    bool Edit();
    // Writes into the field with the data set in edit mode, the notices held back; a value the field refuses
    // is shown through the dialog service, the control told to show the field again (OnDataChange) and false
    // returned. False as well without a field or when the data set cannot be edited.
    bool Escreve(const std::function<void(dal::TField*)>& escrita);

    // While set, the data set's notices do not reach the control (its own writes, say).
    bool Locked = false;
    // The record moved or its values changed.
    std::function<void()> OnDataChange;

private:
    void Liga();
    void Avisa();

    QString FFieldName;
    QPointer<TDataSource> FDataSource;
    QPointer<dal::TDataSet> FDataSet;
    QList<QMetaObject::Connection> conexoes_;
};

#pragma once

#include <QComboBox>
#include <QStringList>
#include <functional>

class TDataSource;
class TFieldDataLink;
namespace dal {
class TField;
}

// A data-aware combo box whose shown items (Items) map by position to the values stored in the field
// (Values). Position i stands for Values[i] when that entry exists and is not empty, else for its item text.
// Picking an item writes its value into the bound field; moving to another record selects the item of the
// field's value (none for an unknown value).
class TDBComboBoxZubo : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TDBComboBoxZubo(QWidget* AOwner = nullptr);
    ~TDBComboBoxZubo() override;

    QStringList Items() const;
    void SetItems(const QStringList& Value);
    const QStringList& Values() const { return FValues; }
    void SetValues(const QStringList& Value);

    // The Values entry of the selected item as it stands (empty when nothing is selected or the entry is).
    QString Value() const;
    // Selects the first item whose value is Value (nothing when none), unless the selected item's Values
    // entry equals it already; then the change handling runs.
    void SetValue(const QString& Value);
    // What position Index stands for.
    QString ValorDaPosicao(int Index) const;

    QString DataField() const;
    void SetDataField(const QString& Value);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    dal::TField* Field() const;

    // A read-only box shows the field but takes no choice.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

    TNotifyEvent OnChange;

protected:
    // The selection changed: OnChange, and the field takes the value while its data set is being edited.
    virtual void Change();

    void showPopup() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void DataChange();
    void EscolhaDoUsuario(int Index);

    TFieldDataLink* FDataLink;
    QStringList FValues;
    bool FReadOnly = false;
    bool FMostrando = false; // showing the field: no write back
};

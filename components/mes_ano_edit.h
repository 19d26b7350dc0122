#pragma once

#include <QComboBox>
#include <QRect>
#include <QStyle>
#include <functional>

// "MM/YYYY" of a date text read with the regional settings (EConvertError when it is not a date).
QString FormataMesAno(const QString& Data);

// An entry for a month and year ("MM/YYYY") that looks like a drop-down combo box: its drop-down button opens
// the month picker (TFCalMes) in place of a list, and leaving the field while the picker is not open checks
// that the text is a valid month/year (a warning; the text stays). A new control shows the current month.
class TCustomMesAnoEdit : public QComboBox {
    Q_OBJECT
public:
    enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TDrawItemEvent = std::function<void(QObject* Control, int Index, const QRect& Rect, QStyle::State State)>;
    using TMeasureItemEvent = std::function<void(QObject* Control, int Index, int& Height)>;
    using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

    explicit TCustomMesAnoEdit(QWidget* AOwner = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& Value);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int Value) { setCurrentIndex(Value); }
    // True while the month picker is open; setting it opens the picker.
    bool DroppedDown() const { return FCalMesAtivo; }
    void SetDroppedDown(bool Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    QString SelText() const;
    // Replaces the selected text.
    void SetSelText(const QString& Value);
    // Empties the items and the text.
    void Clear();
    void SelectAll();
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // 0 or 256 and above mean 255 characters.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int Value) { setMaxVisibleItems(Value); }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { FItemHeight = Value; }
    TComboBoxStyle Style() const { return FStyle; }
    QString Text() const { return currentText(); }
    void SetText(const QString& Value);
    bool CalMesAtivo() const { return FCalMesAtivo; }

    // The screen area the picker is placed in; empty: the screen the control is on.
    QRect GeometriaTela;

    TNotifyEvent OnChange, OnDropDown, OnClick, OnDblClick, OnEnter, OnExit;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;

    virtual void DrawItem(int Index, const QRect& Rect, QStyle::State State);
    virtual void MeasureItem(int Index, int& Height);
    virtual void SetStyle(TComboBoxStyle Value);

    // The drop-down was pressed: the month picker in place of the list.
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void AbreCalendario();
    void ValidaMesAno();

    bool FCalMesAtivo = false;
    bool FSorted = false;
    int FMaxLength = 0;
    int FItemHeight = 16;
    TComboBoxStyle FStyle = csDropDown;
};

// The month/year edit as forms place it.
class TMesAnoEdit : public TCustomMesAnoEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
public:
    explicit TMesAnoEdit(QWidget* AOwner = nullptr) : TCustomMesAnoEdit(AOwner) {}
};

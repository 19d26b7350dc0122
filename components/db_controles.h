#pragma once

// Plain data-aware controls over a data source: an edit, an option group, a lookup combo box, a memo, a
// picture, a slider and a navigator (the check box is TDBCheckBox, components/db_check_box.h). Each shows its field when the record moves; typing or
// clicking puts the data set into edit mode; an edit or memo writes its text into the field when it is left
// (or Enter is pressed in an edit), the others write at once. A value the field refuses is reported through
// the dialog service and the field keeps its value. The controls add no signals of their own: they are found
// by name and cast with dynamic_cast.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QStringList>
#include <functional>

#include "components/data_source.h"
#include "components/field_data_link.h"

class QButtonGroup;
class QToolButton;
class TDataSource;
namespace dal {
class TField;
}

// Shared by the controls: data source and field name through one data link.
#define PELMAR_DB_CONTROLE                                                                                             \
public:                                                                                                                \
    QString DataField() const { return FDataLink->FieldName(); }                                                       \
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }                                        \
    TDataSource* DataSource() const { return FDataLink->DataSource(); }                                                \
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }                                        \
    dal::TField* Field() const { return FDataLink->Field(); }                                                          \
                                                                                                                       \
private:                                                                                                               \
    TFieldDataLink* FDataLink;

// A text edit. MaxLength 0 takes the field's own length (text fields). An integer field takes digits only.
class TDBEdit : public QLineEdit {
    PELMAR_DB_CONTROLE
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    // Writes the edited text into the field (a blank text clears it); false when the field refused it.
    bool UpdateData();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DataChange();
    void AjustaLimite();
    int FMaxLength = 0;
    bool FModified = false;
};

// A group of options, one radio button per item; the field stores the Values entry of the chosen item.
class TDBRadioGroup : public QGroupBox {
    PELMAR_DB_CONTROLE
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);
    // Items and their stored values, one each; the buttons are named after the group + "_" + the value.
    void SetItems(const QStringList& Items, const QStringList& Values);
    const QStringList& Values() const { return FValues; }
    int ItemIndex() const;
    // Checks the item (none for -1) and writes its value into the field, as a click would.
    void SetItemIndex(int Index);
    // The button of a stored value (null when none).
    QAbstractButton* Botao(const QString& Value) const;

private:
    void DataChange();
    void Escolhe(int Index);
    QButtonGroup* FGrupo;
    QStringList FValues;
    bool FMostrando = false;
};

// A combo box listing the ListField texts of the rows of ListSource; the field holds the KeyField value of
// the chosen row. A key with no row in the list shows no text.
class TDBLookupComboBox : public QComboBox {
    PELMAR_DB_CONTROLE
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    TDataSource* ListSource() const { return FListSource; }
    void SetListSource(TDataSource* Value);
    QString KeyField, ListField;
    // Reads the list again (its data set was reopened or re-sorted).
    void CarregaLista();
    // The key of the chosen row (null when none). Setting a key of the list chooses its row and writes it into
    // the field, as a choice would; a null key or one the list lacks leaves no row chosen.
    QVariant KeyValue() const;
    void SetKeyValue(const QVariant& Value);

private:
    void DataChange();
    void Escolhe(int Index);
    QPointer<TDataSource> FListSource;
    TFieldDataLink* FListLink;
    QList<QVariant> FKeys;
    bool FMostrando = false;
};

// A memo over a text field; MaxLength 0 takes the field's own length.
class TDBMemo : public QPlainTextEdit {
    PELMAR_DB_CONTROLE
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    int MaxLength = 0;
    bool UpdateData();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DataChange();
    int Limite() const;
    bool FModified = false;
    bool FMostrando = false;
};

// A picture held in a binary field, shown scaled into the control.
class TDBImage : public QLabel {
    PELMAR_DB_CONTROLE
public:
    explicit TDBImage(QWidget* parent = nullptr);
    // Puts the record into edit mode and stores the picture file's bytes (empty bytes clear the field).
    void CarregaImagem(const QByteArray& Bytes);
    QPixmap Imagem() const { return FImagem; }

private:
    void DataChange();
    QPixmap FImagem;
};

// A slider over an integer field.
class TDBTrackBar : public QSlider {
    PELMAR_DB_CONTROLE
public:
    explicit TDBTrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

private:
    void DataChange();
    bool FMostrando = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

// The navigator: one button per action on the data set of its data source, named after the action
// ("nbFirst" ... "nbRefresh"). BeforeAction runs first and may stop the action by returning false. Before
// Post the control with the focus writes its text (it loses the focus to the button). Delete asks first.
class TDBNavigator : public QWidget {
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    void SetVisibleButtons(const QList<TNavigateBtn>& Botoes);
    QToolButton* Botao(TNavigateBtn b) const { return FBotoes[b]; }
    // Runs an action as its button would.
    void BtnClick(TNavigateBtn b);
    std::function<bool(TNavigateBtn)> BeforeAction;

private:
    void AtualizaBotoes();
    QPointer<TDataSource> FDataSource;
    TFieldDataLink* FLink;
    QToolButton* FBotoes[nbRefresh + 1];
};

#undef PELMAR_DB_CONTROLE

#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>

#include "components/data_source.h"
#include "components/deferred_call.h"

namespace dal {
class TClientDataSet;
class TDataSet;
class TField;
class TSQLConnection;
class TSQLDataSet;
} // namespace dal
namespace cnx {
class TdmConexaoServerClient;
}
class QScrollBar;
class TDBGridZuboModel;
class TDBGridZuboFrozenView;
class TDBGridZuboTitles;

// A list of pictures drawn by index (the selection column takes 0 unchecked and 1 checked).
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* owner = nullptr, const QString& name = QString()) : QObject(owner) {
        setObjectName(name);
    }
    QList<QPixmap> Images;
    int Count() const { return int(Images.size()); }
};

// The plain data grid of the forms: a table over the data set of its data source, with the row indicator
// (the vertical header), fixed columns that stay in place when the grid scrolls sideways, and, over that, a
// selection column "SEL" toggled by a click, mark-all and unmark-all, sorting by a click on a title, zebra
// rows, fixing and renaming columns with the right button, the user's column layout kept in
// GER_USUARIO_GRID, and the export of its rows to a ";"-separated text file.
//
// Grid coordinates follow the platform grid: column 0 is the indicator, data column i (in the order shown)
// is grid column i + 1; row 0 is the title row. Errors of the handlers the grid runs itself (the layout read
// at the first drawing, the layout saved after a mouse action, the keys) are shown through the dialog
// service; the public methods let them reach the caller.
class TDBGridZubo : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridZubo(QWidget* parent = nullptr, const QString& name = QString());
    ~TDBGridZubo() override;

    // --- the platform grid ---
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    dal::TDataSet* DataSet() const; // the data source's data set, if any
    // The fixed columns, the indicator counting as one: FixedCols 3 keeps the first two data columns in place.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);

    // Columns in the order shown (index 0 is the leftmost data column).
    int ColumnCount() const;
    QString ColumnFieldName(int index) const;
    dal::TField* ColumnField(int index) const; // null when the data set lacks the field
    QString ColumnTitle(int index) const;
    void SetColumnTitle(int index, const QString& title);
    int ColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    Qt::Alignment ColumnTitleAlignment(int index) const;
    void SetColumnTitleAlignment(int index, Qt::Alignment alignment);
    void MoveColumn(int from, int to);
    int ColumnIndexOfField(const QString& fieldName) const; // -1 when not shown; letter case ignored

    // The view that keeps the fixed columns in place (hidden while there are none).
    QTableView* FrozenView() const;

    // --- published properties ---
    bool GridSelecao = false;
    QPointer<TImageList> ImageListSelecao;
    bool Ordenar = true;
    bool Zebrar = true;
    bool GravarEstado = true;
    QString CamposOrdenacaoFixa;
    QString NomeFormPai;
    int Idioma = 1;
    QString Tecnologia; // "DATASNAP" takes the remote road; the unit-wide technology by default
    QPointer<dal::TSQLConnection> SQLConnection;
    QPointer<QObject> RemoteServer;
    cnx::TdmConexaoServerClient* ConexaoServerClient = nullptr;

    // --- fields ---
    int Usuario = 0;
    dal::TSQLDataSet* sdsAAux;
    dal::TClientDataSet* fcdsDBGridZubo;
    QPointer<TDataSource> DataSourceAux;
    bool fTeclaShiftPressionada = false;
    bool bPvOrdenacaoAtiva = false;
    bool nao_ordena = false;
    bool estado_gravado = false;

    // --- methods ---
    void GravaEstado();
    void LeEstado();
    void ExportToTxt();
    void MarcarTodos();
    void DesMarcarTodos();
    // Deletes the user's saved layout of this grid (Shift+R).
    void ApagaEstado();
    // The export's writing steps into a file already chosen: false (and the error shown) when it failed.
    bool ExportToFile(const QString& fileName);
    // The name the layout is kept under: NomeFormPai, else the name of the form holding the grid.
    QString NomeFormulario() const;
    // The two pictures of the selection column (0 unchecked, 1 checked), drawn here.
    static TImageList* ImagensSelecaoPadrao(QObject* owner);

    // --- the grid's own handlers (grid coordinates) ---
    void CellClick(int column);
    void TitleClick(int column);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int gridCol, int gridRow,
                 const std::function<void()>& defaultHandling = {});

    // Zebra colour of the even records ($FFEFDF, a light blue).
    static QColor ZebraColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    friend class TDBGridZuboModel;
    friend class TDBGridZuboDelegate;
    friend class TDBGridZuboTitles;
    friend class TDBGridZuboFrozenView;

    struct Column {
        QString FieldName;
        QString Title;
        int Width = 0;
        Qt::Alignment TitleAlignment = Qt::AlignLeft;
    };

    void AttachDataSet();
    void ModelReset();
    void ApplyColumns();
    void SyncFrozen();
    void PlaceFrozen();
    void SyncCurrentFromDataSet();
    void CurrentCellChanged(const QModelIndex& current);
    void SectionMoved(int logical, int oldVisual, int newVisual);
    void SectionResized(int logical, int oldSize, int newSize);
    int LogicalOfColumn(int index) const;
    int ColumnOfLogical(int logical) const;
    bool IsFixedLogical(int logical) const;
    bool IsSelectionField(const dal::TField* field) const;
    void FirstCellDrawn();
    void TitleReleased(QMouseEvent* event, QHeaderView* header, const std::function<void()>& base);
    void ViewReleased(QMouseEvent* event, QTableView* view, const std::function<void()>& base);
    void Ordena(int gridCol);
    void MarcaTodos(bool marca);
    void ShowError(const QString& message) const;
    template <class F> void Guarded(F&& work) const;
    // Layout table access (direct or remote road).
    bool LayoutRoad(bool& remote) const;
    void RunLayoutStatements(const QStringList& statements);
    QString ComandoApaga(const QString& form) const;

    QPointer<TDataSource> dataSource_;
    TDBGridZuboModel* model_ = nullptr;
    TDBGridZuboFrozenView* frozen_ = nullptr;
    TDBGridZuboTitles* titles_ = nullptr;
    QList<Column> columns_; // in the order shown; kept while the data set is away
    int fixedCols_ = 1;
    bool applying_ = false;
    bool syncing_ = false;
    // The data set's cursor is followed lazily: a move marks the grid, which catches up once per turn of the loop.
    TDeferredCall followCurrent_{this, [this] { SyncCurrentFromDataSet(); }};
    bool readQueued_ = false;
    bool readTried_ = false;
    Qt::MouseButton releasing_ = Qt::NoButton;
};

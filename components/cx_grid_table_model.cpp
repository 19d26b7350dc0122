/*
 * Builds the rows and columns a grid table view shows from its data set. Reload keeps the view
 * rows that pass the view's filter, the find words and, in a detail clone, the fixed detail key
 * values. It sorts them by the sorted columns and lays them out in rows_, where an expanded master
 * row is followed by an entry with dataRow -1 for its detail. When the view has a detail pattern
 * and is not a detail clone, an expander column comes first, so ColumnAt and FieldAt shift every
 * column number by one. Expansion is remembered in expanded_ as text keys of the master key
 * values, so Reload re-inserts detail rows for the same masters. Row-number lookups use maps
 * rebuilt from rows_ on the first call after mapsStale_ is set. QTableView reads the cells through
 * data, headerData and flags, and a tick sent to setData goes back to the view's ToggleCheck.
 */
#include "components/cx_grid_table_model.h"

#include <QCollator>
#include <QColor>
#include <algorithm>
#include <optional>

#include "components/cx_grid_table_view.h"
#include "platform/data/dataset.h"
#include "platform/data/values.h"

namespace {

// How much of a text its sort key is taken from.
constexpr qsizetype kCollatedLength = 2000;

} // namespace

// The view is the QObject parent, so the model is destroyed with its view.
TcxGridTableModel::TcxGridTableModel(TcxGridDBTableView* view) : QAbstractTableModel(view), view_(view) {}

// Splits a ";"-separated list of names, trims each one and keeps only the fields the open data set
// has. Unknown names are dropped silently, so "Id; Code;;X" with no field X gives [Id, Code], and
// the result can be shorter than the list.
QList<dal::TField*> TcxGridTableModel::KeyFields(const QString& names) const {
    QList<dal::TField*> out;
    dal::TDataSet* ds = view_->DataSet();
    if (!ds || !ds->Active()) return out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (dal::TField* f = ds->FindField(n.trimmed())) out.append(f);
    return out;
}

void TcxGridTableModel::Reload() {
    // The whole model is reset, because rows, columns and the expander column can all change at
    // once.
    beginResetModel();
    rows_.clear();
    columns_ = view_->ShownColumnOrder();
    fields_.clear();
    dal::TDataSet* ds = view_->DataSet();
    const bool open = ds && ds->Active();
    // fields_ runs parallel to columns_, with a null entry when the data set is closed or has no
    // such field; FieldAt and PassesFind rely on that null.
    for (TcxGridDBColumn* c : columns_) fields_.append(open ? ds->FindField(c->FieldName) : nullptr);
    // A detail clone never gets an expander, so detail views nest only one level below a master
    // here.
    TcxGridDBTableView* pattern = view_->IsDetailClone() ? nullptr : view_->DetailPattern();
    hasExpander_ = pattern != nullptr;

    QList<int> data;
    if (open) {
        // Done once before the loop, which then asks PassesFilter about each view row.
        view_->PrepareFilterQuietly();
        // A detail view shows the rows whose detail keys hold its master row's values.
        const QList<dal::TField*> keys = view_->IsDetailClone() ? KeyFields(view_->DetailKeyFieldNames)
                                                                : QList<dal::TField*>();
        const QVariantList& fixed = view_->DetailKeyValues();
        // Every view row of the data set is tested, so the cost of a reload grows with the data
        // set, not with the rows shown.
        const int n = ds->ViewCount();
        for (int r = 0; r < n; ++r) {
            if (!view_->PassesFilter(r) || !PassesFind(r)) continue;
            // A row is kept only when the key field count equals the count of fixed values, so a
            // detail key name the data set lacks makes every row fail; when both lists are empty,
            // every row matches.
            bool match = keys.size() == fixed.size();
            for (int k = 0; match && k < keys.size(); ++k)
                match = dal::CompareValues(ds->ViewValue(r, keys[k]), fixed[k]) == 0;
            if (match) data.append(r);
        }
        // Sort by the sorted columns in their sort index order; equal rows keep the data set's order.
        QList<TcxGridDBColumn*> sorted;
        // Only sorted columns whose field exists take part; columns with equal SortIndex keep
        // their order in Columns() through stable_sort.
        for (TcxGridDBColumn* c : view_->Columns())
            if (c->SortOrder != soNone && ds->FindField(c->FieldName)) sorted.append(c);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TcxGridDBColumn* a, const TcxGridDBColumn* b) { return a->SortIndex < b->SortIndex; });
        // The fields are looked up once, not in every comparison. Text is ordered as a Brazilian reader orders it
        // (letters first, then accents, then case), whatever the process locale: each shown row's text gets its
        // collation key once per sort, by view row; a null has none and comes first, as dal::CompareValues puts it.
        // The key is taken from the text's first kCollatedLength characters only (a key's cost can grow with the
        // square of a text's length, a run of combining marks say); texts whose starts collate equal are ordered by
        // what follows, character by character, a text that ends there first.
        struct SortKey {
            dal::TField* field;
            bool ascending;
            int texts;  // its keys in textKeys; -1: values compared by dal::CompareValues
        };
        struct CollatedText {
            QCollatorSortKey start;
            QString rest;
        };
        using TextKey = std::optional<CollatedText>;
        QList<SortKey> sortKeys;
        std::vector<std::vector<TextKey>> textKeys;
        std::optional<QCollator> collator;
        for (const TcxGridDBColumn* c : sorted) {
            dal::TField* f = ds->FindField(c->FieldName);
            // Stays -1 for non-text fields, whose values are compared by dal::CompareValues in
            // each comparison.
            int texts = -1;
            if (dal::IsTextType(f->DataType)) {
                if (!collator) collator.emplace(QLocale(QLocale::Portuguese, QLocale::Brazil));
                // One slot per view row (n of them), indexed by the data row, so the comparator
                // can look a key up directly. Rows that are not shown, or are null, keep an empty
                // slot.
                std::vector<TextKey>& keys = textKeys.emplace_back(size_t(n));
                for (const int r : data)
                    if (const QVariant v = ds->ViewValue(r, f); !dal::IsNullValue(v)) {
                        const QString text = dal::ValueToText(v);
                        // For a 2500-character text, cut is 2000: the collation key covers
                        // characters 0 to 1999 and rest holds the last 500.
                        qsizetype cut = std::min(text.size(), kCollatedLength);
                        // If character 1999 is a high surrogate, cut becomes 1999, so the whole
                        // pair goes into rest instead of being split between the two parts.
                        if (cut < text.size() && text[cut - 1].isHighSurrogate()) --cut;  // a pair stays whole
                        keys[size_t(r)].emplace(CollatedText{collator->sortKey(text.left(cut)), text.mid(cut)});
                    }
                // The position of this column's keys in textKeys, which is stored in its SortKey.
                texts = int(textKeys.size()) - 1;
            }
            sortKeys.append({f, c->SortOrder == soAscending, texts});
        }
        const auto compareTexts = [](const std::vector<TextKey>& keys, int x, int y) {
            const TextKey &a = keys[size_t(x)], &b = keys[size_t(y)];
            // A null sorts before any text (-1 or 1), and two nulls are equal (0).
            if (!a || !b) return int(a.has_value()) - int(b.has_value());
            const int cmp = a->start.compare(b->start);
            // When the starts collate equal, rest decides by QString::compare. Two short texts
            // with empty rests that collate equal return 0 and keep the data set's order.
            return cmp != 0 ? cmp : a->rest.compare(b->rest);
        };
        if (!sortKeys.isEmpty())
            std::stable_sort(data.begin(), data.end(), [&](int x, int y) {
                for (const SortKey& k : sortKeys) {
                    const int cmp = k.texts < 0
                                        ? dal::CompareValues(ds->ViewValue(x, k.field), ds->ViewValue(y, k.field))
                                        : compareTexts(textKeys[size_t(k.texts)], x, y);
                    // The first key that differs decides the order; descending flips it, so nulls
                    // go last.
                    if (cmp != 0) return k.ascending ? cmp < 0 : cmp > 0;
                }
                // false for rows equal on every key, so stable_sort keeps their data set order.
                return false;
            });
    }
    // Counts data rows only; the detail rows added below are not included.
    dataRowCount_ = int(data.size());
    // The master key fields are looked up once for the whole pass (none to look for when nothing is expanded).
    const bool anyExpanded = hasExpander_ && !expanded_.isEmpty();
    const QList<dal::TField*> masterKeys =
        anyExpanded ? KeyFields(pattern->MasterKeyFieldNames) : QList<dal::TField*>();
    for (int i = 0; i < data.size(); ++i) {
        rows_.append({data[i], i});
        // i becomes the row's zebra (its position among data rows), and a detail row copies its
        // master's zebra. A master is expanded again only if its key text is still in expanded_.
        if (anyExpanded && expanded_.contains(ExpansionKey(KeyValues(data[i], masterKeys)))) rows_.append({-1, i});
    }
    // The row-number maps are rebuilt on the next lookup, not here.
    mapsStale_ = true;
    currentDataRow_ = open ? ds->CurrentViewRow() : -1;
    endResetModel();
}

void TcxGridTableModel::SetFindWords(const QStringList& all, const QStringList& none) {
    findAll_ = all;
    findNone_ = none;
}

// Each shown, non-check-box column's display text is case-folded, and each word is matched as a
// substring of any single column. With all=["ana"] and none=["sp"], a row with "Ana" in one column
// and "SP" in another fails.
bool TcxGridTableModel::PassesFind(int dataRow) const {
    if (findAll_.isEmpty() && findNone_.isEmpty()) return true;
    dal::TDataSet* ds = view_->DataSet();
    QStringList texts;
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i] && !columns_[i]->CheckBox)
            texts << ds->ViewDisplayText(dataRow, fields_[i]).toCaseFolded();
    const auto inSomeColumn = [&](const QString& word) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(word); });
    };
    return std::all_of(findAll_.begin(), findAll_.end(), inSomeColumn) &&
           std::none_of(findNone_.begin(), findNone_.end(), inSomeColumn);
}

int TcxGridTableModel::DataRowOf(int modelRow) const {
    return modelRow >= 0 && modelRow < rows_.size() ? rows_[modelRow].dataRow : -1;
}

// modelRowOfShown_ has one slot per data row. modelRowOfData_ is sized by the largest data row + 1
// and holds -1 for rows not shown. For rows_ {(5,0),(-1,0),(2,1)}, shown becomes [0,2] and data
// becomes [-1,-1,2,-1,-1,0].
void TcxGridTableModel::BuildMaps() const {
    modelRowOfShown_.assign(size_t(dataRowCount_), -1);
    int dataRows = 0;
    for (const Row& row : rows_) dataRows = std::max(dataRows, row.dataRow + 1);
    modelRowOfData_.assign(size_t(dataRows), -1);
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.dataRow < 0) continue;
        modelRowOfShown_[size_t(row.zebra)] = i;
        modelRowOfData_[size_t(row.dataRow)] = i;
    }
    mapsStale_ = false;
}

int TcxGridTableModel::ModelRowOfDataRow(int dataRow) const {
    if (mapsStale_) BuildMaps();
    return dataRow >= 0 && size_t(dataRow) < modelRowOfData_.size() ? modelRowOfData_[size_t(dataRow)] : -1;
}

int TcxGridTableModel::ModelRowOfShownRow(int shownRow) const {
    if (mapsStale_) BuildMaps();
    return shownRow >= 0 && size_t(shownRow) < modelRowOfShown_.size() ? modelRowOfShown_[size_t(shownRow)] : -1;
}

int TcxGridTableModel::ShownRowOf(int modelRow) const {
    // The shown row number is the row's zebra; detail rows have none.
    return modelRow >= 0 && modelRow < rows_.size() && rows_[modelRow].dataRow >= 0 ? rows_[modelRow].zebra : -1;
}

bool TcxGridTableModel::IsDetailRow(int modelRow) const {
    return modelRow >= 0 && modelRow < rows_.size() && rows_[modelRow].dataRow < 0;
}

TcxGridDBColumn* TcxGridTableModel::ColumnAt(int modelColumn) const {
    // With an expander, model column 0 maps to index -1, so it has no grid column (nullptr).
    const int i = modelColumn - (hasExpander_ ? 1 : 0);
    return i >= 0 && i < columns_.size() ? columns_[i] : nullptr;
}

int TcxGridTableModel::ModelColumnOf(const TcxGridDBColumn* column) const {
    // The const_cast is needed only because the list holds non-const pointers for indexOf.
    const int i = int(columns_.indexOf(const_cast<TcxGridDBColumn*>(column)));
    return i < 0 ? -1 : i + (hasExpander_ ? 1 : 0);
}

dal::TField* TcxGridTableModel::FieldAt(int modelColumn) const {
    const int i = modelColumn - (hasExpander_ ? 1 : 0);
    return i >= 0 && i < fields_.size() ? fields_[i] : nullptr;
}

QVariant TcxGridTableModel::ValueAt(int dataRow, int modelColumn) const {
    dal::TField* f = FieldAt(modelColumn);
    dal::TDataSet* ds = view_->DataSet();
    return f && ds && dataRow >= 0 ? ds->ViewValue(dataRow, f) : QVariant();
}

QString TcxGridTableModel::TextAt(int modelRow, int modelColumn, QVariant& value) const {
    const int dataRow = DataRowOf(modelRow);
    dal::TField* f = FieldAt(modelColumn);
    dal::TDataSet* ds = view_->DataSet();
    value = QVariant();
    if (!f || !ds || dataRow < 0) return QString();
    // A check box column shows a mark, no text.
    if (ColumnAt(modelColumn)->CheckBox) {
        value = ds->ViewValue(dataRow, f);
        return QString();
    }
    return ds->ViewDisplayText(dataRow, f, value);
}

// The values' texts are joined with the control character 0x1F, so [12, "AB"] gives "12", 0x1F,
// "AB". Value lists whose texts are equal share one key.
QString TcxGridTableModel::ExpansionKey(const QVariantList& keyValues) {
    QStringList parts;
    for (const QVariant& v : keyValues) parts << v.toString();
    return parts.join(QChar(0x1F));
}

QVariantList TcxGridTableModel::KeyValues(int dataRow, const QList<dal::TField*>& fields) const {
    QVariantList out;
    dal::TDataSet* ds = view_->DataSet();
    if (!ds || dataRow < 0) return out;
    for (dal::TField* f : fields) out.append(ds->ViewValue(dataRow, f));
    return out;
}

// Looks the key fields up again on every call.
QVariantList TcxGridTableModel::MasterKeyValues(int dataRow) const {
    TcxGridDBTableView* pattern = view_->DetailPattern();
    return pattern ? KeyValues(dataRow, KeyFields(pattern->MasterKeyFieldNames)) : QVariantList();
}

// Read from rows_: a data row is expanded exactly when the next model row is a detail row.
bool TcxGridTableModel::Expanded(int modelRow) const {
    return hasExpander_ && !IsDetailRow(modelRow) && modelRow + 1 < rows_.size() && IsDetailRow(modelRow + 1);
}

// Inserts or removes one detail row with the matching begin/end signals, so the table keeps its
// other rows and focus without a reset. The dataChanged on column 0 redraws the +/− mark.
void TcxGridTableModel::SetExpanded(int modelRow, bool expanded) {
    const int dataRow = DataRowOf(modelRow);
    if (!hasExpander_ || dataRow < 0 || Expanded(modelRow) == expanded) return;
    const QString key = ExpansionKey(MasterKeyValues(dataRow));
    const int zebra = rows_[modelRow].zebra;
    if (expanded) {
        expanded_.insert(key);
        beginInsertRows(QModelIndex(), modelRow + 1, modelRow + 1);
        rows_.insert(modelRow + 1, {-1, zebra});
        endInsertRows();
    } else {
        expanded_.remove(key);
        beginRemoveRows(QModelIndex(), modelRow + 1, modelRow + 1);
        rows_.removeAt(modelRow + 1);
        endRemoveRows();
    }
    mapsStale_ = true;
    emit dataChanged(index(modelRow, 0), index(modelRow, 0));
}

// Builds a new row list and resets the model once, instead of sending one insert or remove per
// master.
bool TcxGridTableModel::SetAllExpanded(bool expanded) {
    TcxGridDBTableView* pattern = view_->DetailPattern();
    if (!hasExpander_ || !pattern) return false;
    const QList<dal::TField*> masterKeys = KeyFields(pattern->MasterKeyFieldNames);
    QList<Row> rows;
    // Expanding can at most double the rows, since each data row gets at most one detail row.
    rows.reserve(expanded ? 2 * dataRowCount_ : dataRowCount_);
    bool changed = false;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.dataRow < 0) {
            if (expanded) rows.append(row);
            continue;
        }
        rows.append(row);
        // The master is already expanded: it is left as it is when expanding, or its key is
        // forgotten and its detail row dropped when collapsing.
        if (i + 1 < rows_.size() && rows_[i + 1].dataRow < 0) {
            if (expanded) continue;
            expanded_.remove(ExpansionKey(KeyValues(row.dataRow, masterKeys)));
        } else {
            if (!expanded) continue;
            expanded_.insert(ExpansionKey(KeyValues(row.dataRow, masterKeys)));
            // The new detail row takes its master's zebra, as in Reload.
            rows.append({-1, row.zebra});
        }
        changed = true;
    }
    // Nothing changed, so no reset is sent and the caller skips placing details.
    if (!changed) return false;
    beginResetModel();
    rows_ = std::move(rows);
    mapsStale_ = true;
    endResetModel();
    return true;
}

void TcxGridTableModel::SetCurrentDataRow(int dataRow) {
    if (dataRow == currentDataRow_) return;
    // The old model row is looked up before currentDataRow_ changes, so both the old and the new
    // indicator rows are repainted.
    const int before = ModelRowOfDataRow(currentDataRow_);
    currentDataRow_ = dataRow;
    const int after = ModelRowOfDataRow(dataRow);
    if (before >= 0) emit headerDataChanged(Qt::Vertical, before, before);
    if (after >= 0) emit headerDataChanged(Qt::Vertical, after, after);
}

int TcxGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TcxGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size()) + (hasExpander_ ? 1 : 0);
}

QVariant TcxGridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return QVariant();
    const Row& row = rows_[index.row()];
    // Detail rows give nothing for any role, because the view places a widget there.
    if (row.dataRow < 0) return QVariant();
    if (role == Qt::BackgroundRole) {
        const TcxStyle* odd = view_->Styles.ContentOdd;
        const TcxStyle* content = view_->Styles.Content;
        QColor c;
        // Odd data rows try ContentOdd's colour first; when it gives no valid colour, Content's is
        // used.
        if (row.zebra % 2 == 1 && odd) c = ColorToQColor(odd->Color());
        if (!c.isValid() && content) c = ColorToQColor(content->Color());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (hasExpander_ && index.column() == 0) {
        // Shows the expand (+) or collapse (−) mark.
        if (role == Qt::DisplayRole) return Expanded(index.row()) ? QStringLiteral("−") : QStringLiteral("+");
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
        return QVariant();
    }
    dal::TField* f = FieldAt(index.column());
    if (!f) return QVariant();
    // A check-box column answers only CheckStateRole, with no text or alignment.
    if (ColumnAt(index.column())->CheckBox) {
        if (role != Qt::CheckStateRole) return QVariant();
        return dal::ValueToBool(view_->DataSet()->ViewValue(row.dataRow, f)) ? Qt::Checked : Qt::Unchecked;
    }
    switch (role) {
    case Qt::DisplayRole: return view_->DataSet()->ViewDisplayText(row.dataRow, f);
    case Qt::ForegroundRole: {
        // Runs the view's OnCustomDrawCell for every cell on every foreground request.
        const TColor cor = view_->CellFontColor(row.dataRow, ColumnAt(index.column()));
        return cor == clDefault ? QVariant() : QVariant(ColorToQColor(cor));
    }
    case Qt::TextAlignmentRole:
        return dal::IsNumericType(f->DataType) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default: return QVariant();
    }
}

QVariant TcxGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) {
        // The row indicator: a mark on the current row.
        return section < rows_.size() && rows_[section].dataRow >= 0 && rows_[section].dataRow == currentDataRow_
                   ? QVariant(QStringLiteral("▶"))
                   : QVariant(QString());
    }
    if (hasExpander_ && section == 0) return QString();
    TcxGridDBColumn* c = ColumnAt(section);
    // An empty caption falls back to the field name.
    return c ? QVariant(c->Caption.isEmpty() ? c->FieldName : c->Caption) : QVariant();
}

Qt::ItemFlags TcxGridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const TcxGridDBColumn* c = ColumnAt(index.column());
    // Ticking is offered only in editable check-box columns, and never on detail rows.
    if (c && c->CheckBox && c->Editing && !IsDetailRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// A tick in an editable check-box column: the view writes it to the row.
bool TcxGridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TcxGridDBColumn* c = index.isValid() ? ColumnAt(index.column()) : nullptr;
    const int dataRow = DataRowOf(index.row());
    // Every other role, column or row is refused, so nothing is written for them.
    if (role != Qt::CheckStateRole || !c || !c->CheckBox || !c->Editing || dataRow < 0) return false;
    view_->ToggleCheck(dataRow, c, value.toInt() == Qt::Checked);
    return true;
}

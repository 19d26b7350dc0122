// The data-set helper of the utility unit.

#include <QHeaderView>
#include <QTableView>

#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "utilities/zubo_utils.h"

// Close comes first so the field definitions can be replaced. They follow the source's order, so
// index i names the same field in both sets in the row loop. The source is walked from its first
// row and left at its end.
void PreencheCopia(dal::TClientDataSet& copia, dal::TDataSet& origem) {
    copia.Close();
    copia.FieldDefs().clear();
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const dal::TField* f = origem.Fields()[i];
        copia.FieldDefs().Add(f->FieldName, f->DataType, f->Size);
    }
    copia.CreateDataSet();
    for (origem.First(); !origem.Eof(); origem.Next()) {
        copia.Append();
        for (int i = 0; i < origem.FieldCount(); ++i) copia.Fields()[i]->SetValue(origem.Fields()[i]->Value());
        copia.Post();
    }
    copia.First();
}

bool CopiaDataSet(dal::TClientDataSet*& copia, dal::TDataSet* origem) {
    try {
        // The copy is stored before the source is checked, so the caller always has an object to
        // free, which may be partial after a failure.
        copia = new dal::TClientDataSet(nullptr);
        if (!origem) dal::DatabaseError(QStringLiteral("Source data set required"));
        PreencheCopia(*copia, *origem);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// For "VALOR": "VALOR_ORD" when that field exists, else "_ORDEMLINHA;VALOR" when _ORDEMLINHA
// exists, else "VALOR". dados must not be null.
QString CamposOrdenacaoTitulo(const dal::TDataSet* dados, const QString& campo) {
    if (dados->FindField(campo + QStringLiteral("_ORD"))) return campo + QStringLiteral("_ORD");
    if (dados->FindField(QStringLiteral("_ORDEMLINHA"))) return QStringLiteral("_ORDEMLINHA;") + campo;
    return campo;
}

QString RemoveMarcaOrdenacao(const QString& titulo) {
    const QString marca = QStringLiteral("[*]");
    QString t = titulo;
    const qsizetype i = t.indexOf(marca);
    if (i >= 0) t.remove(i, marca.size());
    return t;
}

void OrdenaGridTitulo(QTableView* grid, int x, int y) {
    if (!grid) return;
    auto* modelo = qobject_cast<dal::TDataSetModel*>(grid->model());
    auto* dados = modelo ? dynamic_cast<dal::TClientDataSet*>(modelo->DataSet()) : nullptr;
    QHeaderView* titulos = grid->horizontalHeader();
    const QPoint ponto(x, y);
    if (!dados || titulos->isHidden() || !titulos->geometry().contains(ponto)) return;
    // The header's geometry is in grid coordinates, and subtracting its position gives the point
    // in the header's own coordinates. Past the last column the index is -1.
    const int coluna = titulos->logicalIndexAt(ponto - titulos->pos());
    if (coluna < 0) return;

    // Every title loses its first mark before the clicked one gets its mark, so the previous sort
    // column's mark goes even when the clicked field is calculated.
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (dal::TField* f = modelo->FieldOfColumn(c)) f->SetDisplayLabel(RemoveMarcaOrdenacao(f->DisplayLabel()));
    dal::TField* campo = modelo->FieldOfColumn(coluna);
    if (campo && !campo->Calculated()) {
        dados->SetIndexFieldNames(CamposOrdenacaoTitulo(dados, campo->FieldName));
        campo->SetDisplayLabel(campo->DisplayLabel() + QStringLiteral("[*]"));
    }
    // Tells the view that every title changed, so the new labels are repainted.
    emit modelo->headerDataChanged(Qt::Horizontal, 0, modelo->columnCount() - 1);
}

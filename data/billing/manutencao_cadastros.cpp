/*
 * Small helpers shared by the billing client modules for their maintained data sets. The
 * change-log helpers work on a data set that the caller passes in. TipoPost and TextoChave read
 * its state and its field values. CopiaAntesDeExcluir keeps a snapshot before a delete, and
 * AplicaOuDesfaz either commits the pending changes or throws them all away. InstalaMascaras reads
 * a table of masks once and wires an after-open step into each data set it names.
 */
#include "data/billing/manutencao_cadastros.h"

#include <QHash>

#include "platform/data/values.h"

using namespace dal;

namespace cadastro {

QString TipoPost(const TDataSet* DataSet) {
    if (DataSet->State() == dsEdit) return QStringLiteral("A");
    if (DataSet->State() == dsInsert) return QStringLiteral("I");
    return {};
}

// Fields are read in the order of campos. For example, {"EMPRESA","NUMERO"} with the values 1 and
// 25 gives "1-25".
QString TextoChave(TDataSet* DataSet, const QStringList& campos, bool antigos) {
    QStringList valores;
    for (const QString& nome : campos) {
        const TField* f = DataSet->FieldByName(nome);
        valores << ValueToText(antigos ? f->OldValue() : f->Value());
    }
    return valores.join(QLatin1Char('-'));
}

std::shared_ptr<TClientDataSet> CopiaAntesDeExcluir(TClientDataSet* origem) {
    // The copy has no owner component, so the returned shared pointer alone keeps it alive.
    auto copia = std::make_shared<TClientDataSet>(nullptr, QStringLiteral("cdsLcDelete"));
    copia->SetData(origem->Data());
    copia->SetRecNo(origem->RecNo());
    return copia;
}

bool AplicaOuDesfaz(TClientDataSet* DataSet) {
    // ApplyUpdates returns the number of failed updates, and -1 lifts the error limit, so true
    // means every change was applied.
    if (DataSet->ApplyUpdates(-1) == 0) return true;
    DataSet->CancelUpdates();
    return false;
}

void InstalaMascaras(TDataModule& modulo, const QList<TMascara>& mascaras) {
    // The masks are grouped by data set, so each data set gets a single AfterOpen handler that
    // covers all of its masks. Masks later in the list overwrite earlier ones set on the same
    // field.
    QHash<QString, QList<TMascara>> porDataSet;
    for (const TMascara& m : mascaras)
        for (const QString& nome : m.DataSets)
            porDataSet[nome].append(m);
    for (auto it = porDataSet.cbegin(); it != porDataSet.cend(); ++it) {
        const QList<TMascara> lista = it.value();
        // The list is captured by value, so the handler does not depend on the caller's table. It
        // replaces any AfterOpen handler that was already set.
        modulo.FindComponentAs<TClientDataSet>(it.key())->AfterOpen = [lista](TDataSet* d) {
            for (const TMascara& m : lista)
                for (const QString& nome : m.Campos) {
                    TField* f = m.SePresente ? d->FindField(nome) : d->FieldByName(nome);
                    if (!f) continue;
                    (m.Edicao ? f->EditMask : f->DisplayFormat) = m.Mascara;
                }
        };
    }
}

} // namespace cadastro

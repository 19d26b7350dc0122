#pragma once

// What the billing client modules share for their maintained data sets: the steps of the change log (the kind
// of a post, the key text, the copy of a data set taken before a delete, the delete applied or undone) and the
// display masks set after each open, installed from a table.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

namespace cadastro {

// The change-log handlers of a maintained data set, wired or not (empty members for a data set that is none).
struct THandlersLog {
    dal::TDataSetNotifyEvent BeforePost, BeforeDelete, AfterDelete;
};

// The kind of a logged post: "A" while editing, "I" while inserting, empty in any other state.
QString TipoPost(const dal::TDataSet* DataSet);
// The values of the fields (old values with antigos), each as text, joined by "-"; null gives an empty part.
QString TextoChave(dal::TDataSet* DataSet, const QStringList& campos, bool antigos);
// A copy of the whole data of the data set (old values and pending changes included), on the same record.
std::shared_ptr<dal::TClientDataSet> CopiaAntesDeExcluir(dal::TClientDataSet* origem);
// Applies the pending changes with no error limit; when any fails, undoes them all and returns false.
bool AplicaOuDesfaz(dal::TClientDataSet* DataSet);

// A mask set on fields of data sets after each open.
struct TMascara {
    QStringList DataSets;
    QStringList Campos;
    bool Edicao; // an edit mask; otherwise a display format
    QString Mascara;
    bool SePresente = false; // a field the data set lacks is skipped; otherwise it must be there
};
// Gives each named data set of the module an after-open step that sets its masks.
void InstalaMascaras(dal::TDataModule& modulo, const QList<TMascara>& mascaras);

} // namespace cadastro

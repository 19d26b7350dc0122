#pragma once

#include <QList>
#include <QString>

#include "platform/data/data_types.h"

namespace dal {

// The definition of one column: what a data packet carries and what CreateDataSet builds fields from.
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters of a text column
    int Precision = 0; // decimal places of a scaled number
    bool Required = false;
    TProviderFlags ProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
};

class TFieldDefs : public QList<TFieldDef> {
public:
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    int IndexOf(const QString& name) const; // letter case ignored; -1 when absent
    const TFieldDef* Find(const QString& name) const;
    // Renames the columns whose name an earlier column already has (letter case ignored): the second DADOS
    // becomes DADOS_1, the third DADOS_2, skipping names already taken.
    void MakeNamesUnique();
};

} // namespace dal

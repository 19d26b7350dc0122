/*
 * Keeps an ordered list of column definitions that callers grow through Add and search by name
 * with letter case ignored. Find and IndexOf share one linear scan that returns the first match,
 * and MakeNamesUnique renames repeated names in place.
 */
#include "platform/data/field_def.h"

#include <QSet>

namespace dal {

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    append(def);
    // The reference points into the list, so it stays valid only until the list next grows or
    // reallocates.
    return last();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (int i = 0; i < size(); ++i)
        if (at(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &at(i);
}

void TFieldDefs::MakeNamesUnique() {
    QSet<QString> taken;
    for (const TFieldDef& def : std::as_const(*this))
        taken.insert(def.Name.toUpper());
    QSet<QString> seen;
    for (TFieldDef& def : *this) {
        if (!seen.contains(def.Name.toUpper())) {
            seen.insert(def.Name.toUpper());
            continue;
        }
        QString name;
        // The counter restarts at 1 for each duplicate and skips every name in taken. With DADOS,
        // dados, DADOS_1, the second becomes dados_2 and the third is kept.
        for (int n = 1; name.isEmpty() || taken.contains(name.toUpper()); ++n)
            name = def.Name + QLatin1Char('_') + QString::number(n);
        taken.insert(name.toUpper());
        seen.insert(name.toUpper());
        def.Name = name;
    }
}

} // namespace dal

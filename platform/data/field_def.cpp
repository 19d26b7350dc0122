#include "platform/data/field_def.h"

namespace dal {

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    append(def);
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

} // namespace dal

// The data-set helper of the utility unit.

#include "platform/data/client_dataset.h"
#include "utilities/zubo_utils.h"

bool CopiaDataSet(dal::TClientDataSet*& copia, dal::TDataSet* origem) {
    try {
        copia = new dal::TClientDataSet(nullptr);
        if (!origem) dal::DatabaseError(QStringLiteral("Source data set required"));
        for (int i = 0; i < origem->FieldCount(); ++i) {
            const dal::TField* f = origem->Fields()[i];
            copia->FieldDefs().Add(f->FieldName, f->DataType, f->Size);
        }
        copia->CreateDataSet();
        for (origem->First(); !origem->Eof(); origem->Next()) {
            copia->Append();
            for (int i = 0; i < origem->FieldCount(); ++i) copia->Fields()[i]->SetValue(origem->Fields()[i]->Value());
            copia->Post();
        }
        copia->First();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

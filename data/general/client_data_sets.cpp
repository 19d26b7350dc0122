/*
 * Creates the declared client data sets in a module and can add a type check on their parameters
 * that runs before each open. It also sets the change-log aggregates and makes the delete
 * snapshot. InstalaConferenciaParametros looks each data set up by name and skips any it does not
 * find, so it must run after CriaClientDataSets.
 */
#include "data/general/client_data_sets.h"

#include "connection/sql_dataset_tarnek.h"
#include "platform/data/client_dataset.h"
#include "platform/data/standard_handlers.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"

void CriaClientDataSets(dal::TDataModule& modulo, const QList<TClientDataSetDecl>& lista) {
    for (const TClientDataSetDecl& d : lista) {
        // A Dml entry is created as cnx::TSQLDataSetTarnek and is handled from here on through its
        // TClientDataSet pointer.
        dal::TClientDataSet* ds = d.Dml ? modulo.Create<cnx::TSQLDataSetTarnek>(d.Name)
                                        : modulo.Create<dal::TClientDataSet>(d.Name);
        ds->PacketRecords = d.PacketRecords;
        // Every parameter is created as ftUnknown, whatever Type it declares. The declared type is
        // used only by the open check.
        for (const TParamDecl& p : d.Params) ds->Params().CreateParam(dal::ftUnknown, p.Name);
        if (d.StandardHandlers) dal::InstallStandardHandlers(ds, d.Handlers);
    }
}

namespace {

bool ValorDoTipo(const QVariant& valor, dal::TFieldType tipo) {
    // An untyped declaration, a null value or a text-typed parameter is accepted at once, so these
    // never fail the check.
    if (tipo == dal::ftUnknown || dal::IsNullValue(valor) || dal::IsTextType(tipo)) return true;
    const dal::TFieldType tem = dal::FieldTypeOf(valor.metaType());
    // A text value passes only if it converts to the declared type. A text that CoerceValue cannot
    // convert raises, and the value is refused.
    if (dal::IsTextType(tem)) {
        try {
            dal::CoerceValue(valor, tipo);
            return true;
        } catch (const rtl::Exception&) {
            return false;
        }
    }
    // For a non-text value, only the family must match: a numeric value for a numeric parameter, a
    // date-time value for a date-time one. Every other type passes.
    if (dal::IsNumericType(tipo)) return dal::IsNumericType(tem);
    if (dal::IsDateTimeType(tipo)) return dal::IsDateTimeType(tem);
    return true;
}

QString NomeDoTipo(dal::TFieldType tipo) {
    if (dal::IsDateTimeType(tipo)) return QStringLiteral("data");
    // Integer types are tested before the general numeric test, which would also match them. Types
    // outside these families fall back to the library's type name.
    if (tipo == dal::ftSmallint || tipo == dal::ftInteger || tipo == dal::ftLargeint)
        return QStringLiteral("número inteiro");
    if (dal::IsNumericType(tipo)) return QStringLiteral("número");
    return dal::FieldTypeName(tipo);
}

}  // namespace

void InstalaConferenciaParametros(dal::TDataModule& modulo, const QList<TClientDataSetDecl>& lista) {
    for (const TClientDataSetDecl& d : lista) {
        QList<TParamDecl> tipados;
        for (const TParamDecl& p : d.Params)
            if (p.Type != dal::ftUnknown) tipados << p;
        auto* ds = modulo.FindComponentAs<dal::TClientDataSet>(d.Name);
        // Declarations with no typed parameter, and names missing from the module, keep their
        // BeforeOpen as it was.
        if (tipados.isEmpty() || !ds) continue;
        // The previous handler is captured by value and called after the check. A later assignment
        // to BeforeOpen would replace the whole lambda and drop the check.
        ds->BeforeOpen = [tipados, antes = ds->BeforeOpen](dal::TDataSet* DataSet) {
            auto* cds = static_cast<dal::TClientDataSet*>(DataSet);
            for (const TParamDecl& p : tipados) {
                const dal::TParam* param = cds->Params().FindParam(p.Name);
                // A declared parameter that the data set does not have is not checked.
                if (!param || ValorDoTipo(param->Value(), p.Type)) continue;
                // This raises, so the first mismatched parameter stops the open, and the captured
                // handler is not called.
                dal::DatabaseError(QStringLiteral("O parâmetro %1 espera %2 e recebeu '%3'.")
                                       .arg(p.Name, NomeDoTipo(p.Type), dal::ValueToText(param->Value())),
                                   cds->Name());
            }
            if (antes) antes(DataSet);
        };
    }
}

void DeclaraTabelaLog(dal::TClientDataSet* DataSet, const QString& tabela, const QString& chave) {
    // The log description travels in two aggregates: the table name, then "CHAVE:" followed by the
    // key list.
    DataSet->Aggregates = {dal::TAggregate{tabela, {}, false, false},
                           dal::TAggregate{QStringLiteral("CHAVE:") + chave, {}, false, false}};
}

dal::TClientDataSet* CopiaParaExclusao(QObject* dono, dal::TClientDataSet* origem) {
    auto* foto = new dal::TClientDataSet(dono, QStringLiteral("cdsLcDelete"));
    try {
        foto->SetData(origem->Data());
        foto->SetRecNo(origem->RecNo());
    } catch (...) {
        delete foto;
        throw;
    }
    return foto;
}

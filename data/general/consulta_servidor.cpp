#include "data/general/consulta_servidor.h"

#include "data/general/server_module_frame.h"

namespace consulta {

namespace {

dal::TParams Parametros(TValores valores) {
    dal::TParams p;
    for (const auto& v : valores)
        p.CreateParam(dal::ftUnknown, QLatin1String(v.first))->SetValue(v.second);
    return p;
}

} // namespace

std::unique_ptr<dal::TSQLDataSet> Abre(TServerModule& modulo, const QString& sql, TValores valores) {
    auto ds = std::make_unique<dal::TSQLDataSet>();
    ds->SetSQLConnection(modulo.Conexao());
    ds->SetCommandText(sql);
    for (const auto& v : valores)
        ds->ParamByName(QLatin1String(v.first))->SetValue(v.second);
    // The data set lives for this query only: nothing goes to the command store.
    modulo.PreparaAbertura(*ds);
    ds->Open();
    return ds;
}

int Executa(dal::TSQLConnection* conexao, const QString& sql, TValores valores) {
    return conexao->Execute(sql, Parametros(valores));
}

QVariant ValorRetornado(dal::TSQLConnection* conexao, const QString& sql, TValores valores) {
    const dal::TQueryResult r = conexao->Query(sql, Parametros(valores));
    return r.Rows.Rows.isEmpty() ? QVariant() : r.Rows.Rows.first().Values.value(0);
}

} // namespace consulta

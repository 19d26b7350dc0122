/*
 * Opens and runs parameterised queries on a server module's connection. Abre converts the
 * char-named values and hands them to AbreLista, which builds a new data set owned by the caller.
 * AbreEm reuses a data set the caller already has. Executa and ValorRetornado go straight to the
 * connection.
 */
#include "data/general/consulta_servidor.h"

#include "data/general/server_module_frame.h"

namespace consulta {

std::unique_ptr<dal::TSQLDataSet> Abre(TServerModule& modulo, const QString& sql, TValores valores) {
    QList<QPair<QString, QVariant>> lista;
    for (const auto& v : valores) lista.append({QLatin1String(v.first), v.second});
    return AbreLista(modulo, sql, lista);
}

std::unique_ptr<dal::TSQLDataSet> AbreLista(TServerModule& modulo, const QString& sql,
                                            const QList<QPair<QString, QVariant>>& valores) {
    auto ds = std::make_unique<dal::TSQLDataSet>();
    ds->SetSQLConnection(modulo.Conexao());
    ds->SetCommandText(sql);
    // Each name here goes through ParamByName, unlike AbreEm, which skips names it does not find.
    for (const auto& v : valores)
        ds->ParamByName(v.first)->SetValue(v.second);
    // The data set lives for this query only: nothing goes to the command store.
    modulo.PreparaAbertura(*ds);
    ds->Open();
    return ds;
}

dal::TSQLDataSet& AbreEm(dal::TSQLDataSet& sds, const QString& sql, const QList<QPair<QString, QVariant>>& valores) {
    sds.Close();
    // Clearing the parameters before setting the new text drops the previous query's values, so
    // only the values given now are set.
    sds.Params().Clear();
    sds.SetCommandText(sql);
    for (const auto& v : valores)
        if (dal::TParam* p = sds.Params().FindParam(v.first)) p->SetValue(v.second);
    sds.Open();
    return sds;
}

int Executa(dal::TSQLConnection* conexao, const QString& sql, TValores valores) {
    return conexao->Execute(sql, dal::NamedParams(valores));
}

QVariant ValorRetornado(dal::TSQLConnection* conexao, const QString& sql, TValores valores) {
    return dal::FirstValue(conexao, sql, valores);
}

} // namespace consulta

#pragma once

// What the NF-e operations of the general-functions server module share: the session's NF-e settings handed
// to an operation of the bridge, the consumer-invoice rule and the environment's column names.

#include <QString>

namespace nfe {
class TNfeObjeto;
}
namespace dal {
class TSQLDataSet;
}

namespace funcoesnfe {

// The session's connection settings on an operation: integration address, company CNPJ, certificate serial,
// path and password, service type, environment, state code and layout version.
void PreencheConexao(nfe::TNfeObjeto& op);
// A consumer invoice (model "65") of a dealer that uses NFC-e goes to the middleware: service type "MD" and the
// middleware's address.
void AplicaRegraNfce(nfe::TNfeObjeto& op, const QString& modelo);
// Opens the query of one dealer (parameters :EMPRESA and :REVENDA) on a work data set of the module.
void AbreDaRevenda(dal::TSQLDataSet& sds, const QString& sql, int empresa, int revenda);
// The environment's column of a service: "PRO_" + service in production (NfeAmbiente 1), "HOM_" + service
// otherwise.
QString ColunaAmbiente(const QString& servico);
// The recipient's manifestation events ("210200", "210210", "210220", "210240"), which have their own address
// and receiving body.
bool EventoDeManifestacao(const QString& tipoEvento);

} // namespace funcoesnfe

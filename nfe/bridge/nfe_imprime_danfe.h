#pragma once

// What the DANFE printing reads of the dealership: its logo and whether parts prices take four decimals.

#include <memory>

#include "nfe/bridge/nfe_objeto.h"

namespace dal {
class TSQLConnection;
class TSQLDataSet;
} // namespace dal

namespace nfe {

class TImprimeDanfe : public TNfeObjeto {
#define NFE_TIMPRIMEDANFE_FIELDS(P, S, R)                                                                              \
    R(QString, Logotipo)                                                                                               \
    R(QString, MarcaDagua)                                                                                             \
    R(bool, Utiliza4DecimaisPecas)
    NFE_BRIDGE_DECLARE(NFE_TIMPRIMEDANFE_FIELDS)

    // Reads LOGOMARCA and USAR_4DECIMAIS_PECAS of the dealership over the borrowed connection. The logo's
    // bytes are held one character each (Latin-1), so toLatin1 gives them back unchanged. MarcaDagua stays
    // empty.
    TImprimeDanfe(int PEmpresa, int PRevenda, dal::TSQLConnection* PConexao, const QString& PChaveNfe);
    ~TImprimeDanfe() override;

private:
    int FEmpresa;
    int FRevenda;
    QString FChaveNfe;
    dal::TSQLConnection* FConexao;
    std::unique_ptr<dal::TSQLDataSet> FDataSet;
};

} // namespace nfe

// The dealer's DANFE print settings, read by the NF-e bridge's printing object.
#include "data/functions/dm_funcoes_gerais_server.h"
#include "nfe/bridge/nfe_imprime_danfe.h"

void TdmFuncoesGeraisServer::CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe,
                                              int& pTipoIntegracaoNFe, QString& pLogotipo, QString& pMarcaDagua,
                                              bool /*PUtiliza4DecimaisPecas*/) {
    const nfe::TImprimeDanfe danfe(pEmpresa, pRevenda, Conexao(), pChaveNFe);
    pTipoIntegracaoNFe = 0;
    pLogotipo = danfe.Logotipo();
    pMarcaDagua = danfe.MarcaDagua();
}

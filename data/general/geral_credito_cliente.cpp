// The credit check and receivables services of the general client module, forwarded to the server module
// (dates cross as text).
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral.h"

// Forwards to the server's rule chain; the date crosses as text through DataComoTexto and the
// result code comes back unchanged.
int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                     int Status, const QString& Tipo_Servico_OS, rtl::TDateTime DataProcessamento,
                                     const QString& BancoDados, const QString& pParcelas) {
    return dmGeralServer->VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                                  Tipo_Servico_OS, DataComoTexto(DataProcessamento), BancoDados,
                                                  pParcelas);
}

// This overload forwards to VerificaCreditoClienteB, which fills dPfTotPrazo and dPfTotVencido
// before it returns its code.
int TdmGeral::VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                     int Status, const QString& Tipo_Servico_OS, rtl::TDateTime DataProcessamento,
                                     const QString& BancoDados, double& dPfTotPrazo, double& dPfTotVencido,
                                     const QString& pParcelas) {
    return dmGeralServer->VerificaCreditoClienteB(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                                  Tipo_Servico_OS, DataComoTexto(DataProcessamento), BancoDados,
                                                  dPfTotPrazo, dPfTotVencido, pParcelas);
}

int TdmGeral::ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                       const QString& Tipo_Servico_os) {
    return dmGeralServer->ValidaClienteFaturamento(Empresa, Revenda, Contato, Nro_os, ClienteFat, Tipo_Servico_os);
}

// Always creates a new client data set with this module as owner and hands it back through
// pDatset, even when the server returns no packet; data is loaded only from a non-empty packet,
// and the server's result is returned as is.
bool TdmGeral::ValorTitulosAbertoMensal(dal::TClientDataSet*& pDatset, int pCliente, int pGrupo) {
    pDatset = new dal::TClientDataSet(this);
    dal::TDataPacket pacote = pDatset->Data();
    const bool resultado = dmGeralServer->ValorTitulosAbertoMensal(pacote, pCliente, pGrupo);
    if (!pacote.IsEmpty()) pDatset->SetData(pacote);
    return resultado;
}

double TdmGeral::BuscaValoresNaoFaturados(int pCliente, int pGrupo) {
    return dmGeralServer->BuscaValoresNaoFaturados(pCliente, pGrupo);
}

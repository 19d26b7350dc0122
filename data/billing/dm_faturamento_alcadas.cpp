// Expense approval levels of the client module: each call goes on to the server module unchanged.
#include "data/billing/dm_faturamento.h"

// The client module adds no check or default here: the text returned is exactly the server
// module's answer, and pValidaUsuario is passed through as given.
QString TdmFaturamento::BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor,
                                              bool pValidaUsuario) {
    return dmFaturamentoServer->BuscaUsuarioPorAlcada(PEmpresa, pRevenda, pCentro_Custo, pValor, pValidaUsuario);
}

QString TdmFaturamento::EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, dal::TClientDataSet* pDataset,
                                                    int pDepartamento, int pNroProcesso, int pOrigem, double pValorOc,
                                                    bool pUsaAprovacaoCompleta) {
    // A null pDataset is sent as an empty TDataPacket, so the server call is still made without a
    // dataset; otherwise the dataset's current Data() packet is what the server receives.
    return dmFaturamentoServer->EnviaMensagemPoliticaAlcada(pEmpresa, pRevenda,
                                                            pDataset ? pDataset->Data() : dal::TDataPacket(),
                                                            pDepartamento, pNroProcesso, pOrigem, pValorOc,
                                                            pUsaAprovacaoCompleta);
}

void TdmFaturamento::GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto, int PSequencia,
                                      int PUsuarioAprov, int PRevendaCC, const QString& PSituacao) {
    // Nothing is returned or checked on the client side, so any exception thrown by the server
    // call reaches the caller unchanged.
    dmFaturamentoServer->GravaAprovadores(PEmpresa, PRevenda, PNroProcesso, PCentroCusto, PSequencia, PUsuarioAprov,
                                          PRevendaCC, PSituacao);
}

bool TdmFaturamento::TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso,
                                            double PValLancamento) {
    // The client decides nothing itself: the boolean comes straight from the server module, with
    // the arguments in the order received.
    return dmFaturamentoServer->TodosUsuariosAprovaram(PEmpresa, PRevendaCC, PCentroCusto, PNroProcesso,
                                                       PValLancamento);
}

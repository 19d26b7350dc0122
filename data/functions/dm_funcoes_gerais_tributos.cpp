// Invoice item taxes, prices, sellers and the selection insert on the client side: forwarders to the server
// module, and the retained-ICMS computations made here as on the server.
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"

double TdmFuncoesGerais::CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao,
                                         double PValLiquidoItem_I, int pEmpresa, int pRevenda) {
    // The message sink is inserted after the item's net value and before the company and dealer.
    return dmFuncoesGeraisServer->CalculaICMSItem(PCodigoItem, PCodigoCliente, PCodigoTransacao, PValLiquidoItem_I,
                                                  udmGeral::cbMensagemGeral, pEmpresa, pRevenda);
}

void TdmFuncoesGerais::CalculaValorICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                                              double Pct_Margem_Lucro, double Base_ICMS_Retido,
                                              double Valor_Total_Item, double Aliquota_ICMS, double Aliq_ICMS_Retido,
                                              double ICMS_Interestadual, double& BaseF_ICMS_Retido,
                                              double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria,
                                              const QString& PSuframa, double ValorTotalItemICMSNormal,
                                              double PPctCargaTribMedia, bool PUtilizaSuframaNordeste,
                                              const QString& PSomaIPIICMSCalcST, double PctBaseICMSRetido) {
    // Calls a static member of TdmFuncoesGeraisServer, not the dmFuncoesGeraisServer object, so
    // the computation is done in this process. BaseF_ICMS_Retido, Valor_ICMS_Retido and
    // Valor_ICMS_Operacao_Propria are passed on by reference, and they are how the results reach
    // the caller.
    TdmFuncoesGeraisServer::CalculaValorICMSRetido(
        PPara_ICMS_Retido, Quantidade, Valor_IPI, Pct_Margem_Lucro, Base_ICMS_Retido, Valor_Total_Item, Aliquota_ICMS,
        Aliq_ICMS_Retido, ICMS_Interestadual, BaseF_ICMS_Retido, Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria,
        PSuframa, ValorTotalItemICMSNormal, PPctCargaTribMedia, PUtilizaSuframaNordeste, PSomaIPIICMSCalcST,
        PctBaseICMSRetido);
}

void TdmFuncoesGerais::CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria,
                                                double Valor_Total_Item, double Pct_Margem_Lucro,
                                                double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                                double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria) {
    // Also a static server member run in this process. Its three results come back through
    // Basef_ICMS_Retido, Valor_ICMS_Retido and Valor_ICMS_Operacao_Propria, which are passed by
    // reference.
    TdmFuncoesGeraisServer::CalculaValorICMSRetidoOP(quantidade, Base_ICMS_Operacao_Propria, Valor_Total_Item,
                                                     Pct_Margem_Lucro, Aliquota_ICMS_Ret, Basef_ICMS_Retido,
                                                     Valor_ICMS_Retido, Valor_ICMS_Operacao_Propria);
}

bool TdmFuncoesGerais::EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut,
                                        int pCodCliente) {
    // Returns the server's answer for the company, dealer, transaction kind, tax code and
    // customer, with no message sink.
    return dmFuncoesGeraisServer->EnquadramentoIPI(pEmpresa, pRevenda, pTipoTransacao, pCodigo_tribut, pCodCliente);
}

QString TdmFuncoesGerais::BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                      const QString& PSerieNota, const QString& PTipoTransacao) {
    // Forwards the invoice key (company, dealer, number, counter, series, transaction kind) and
    // returns the server's text.
    return dmFuncoesGeraisServer->BuscaOrigem(PEmpresa, PRevenda, PNumeroNota, PContador, PSerieNota, PTipoTransacao);
}

QString TdmFuncoesGerais::RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                                        const QString& PCFOP, const QString& PPessoaFisicaJurica,
                                        const QString& PComSemValorIPI, const QString& PPosicaoFiscal,
                                        const QString& PComSemBaseIPI) {
    // Company and dealer travel here as text, not as numbers as in the other calls.
    return dmFuncoesGeraisServer->RetornaCSTIPI(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                                PComSemValorIPI, PPosicaoFiscal, PComSemBaseIPI);
}

QString TdmFuncoesGerais::RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda,
                                              const QString& PTipoTransacao, const QString& PCFOP,
                                              const QString& PPessoaFisicaJurica, const QString& PComSemValorPisCofins,
                                              const QString& PPosicaoFiscal, QString& sPfNatOperacaoCred,
                                              const QString& PComSemBasePisCofins) {
    // sPfNatOperacaoCred is an output. It is passed by reference, so the caller's string holds
    // whatever the server leaves in it. The returned text is the server's.
    return dmFuncoesGeraisServer->RetornaCSTPisCofins(PEmpresa, PRevenda, PTipoTransacao, PCFOP, PPessoaFisicaJurica,
                                                      PComSemValorPisCofins, PPosicaoFiscal, sPfNatOperacaoCred,
                                                      PComSemBasePisCofins);
}

double TdmFuncoesGerais::BuscaAliquotaIR(int PCliente, const QString& PTipo) {
    // Returns the server's rate for the customer and kind without any conversion.
    return dmFuncoesGeraisServer->BuscaAliquotaIR(PCliente, PTipo);
}

void TdmFuncoesGerais::TotalizaNF(dal::TClientDataSet* cdsCapa) {
    // Only the data packet of cdsCapa is handed to the server; nothing is written back into
    // cdsCapa here.
    dmFuncoesGeraisServer->TotalizaNF(cdsCapa->Data());
}

double TdmFuncoesGerais::BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                              const QString& pTipoTransacao, const QString& pUF, const QString& PNCM) {
    // All seven keys go through unchanged, and the percentage comes back as the server returns it.
    return dmFuncoesGeraisServer->BuscaPercMargemLucro(pEmpresa, pRevenda, pCliente, PCodTributacao, pTipoTransacao,
                                                       pUF, PNCM);
}

double TdmFuncoesGerais::RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem) {
    // Forwards the valuation kind, the mark-up flag and the item code, and returns the server's
    // price.
    return dmFuncoesGeraisServer->RetornaPrecoPublico(pValorizacao, pUsaPrecoMarkUp, CodItem);
}

bool TdmFuncoesGerais::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda) {
    // The message sink sits between the price and bPfAgenda.
    return dmFuncoesGeraisServer->GravaPrecoHistorico(pEmpresa, pItemEstoque, pPreco, udmGeral::cbMensagemGeral,
                                                      bPfAgenda);
}

double TdmFuncoesGerais::DescontoLoteEconomico(int cod_item, int num_lote) {
    // Returns the server's discount for the item and lot, with no message sink.
    return dmFuncoesGeraisServer->DescontoLoteEconomico(cod_item, num_lote);
}

bool TdmFuncoesGerais::ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie,
                                          const QString& TipoTransacao, int Contador, const QString& TipoVendedor,
                                          int Vendedor) {
    // The server takes the invoice number as a double, so the int is widened. Every int value is
    // exact as a double, so 1234 arrives as 1234.0.
    return dmFuncoesGeraisServer->ExisteVendedorTipo(Empresa, Revenda, double(NotaFiscal), Serie, TipoTransacao,
                                                     Contador, TipoVendedor, Vendedor);
}

bool TdmFuncoesGerais::ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                              const QString& Serie, const QString& TipoTransacao, int Contador,
                                              int Vendedor, const QString& TipoVendedor, int NovoVendedor) {
    // Here the invoice number is already a double. The message sink goes after TipoVendedor and
    // before NovoVendedor.
    return dmFuncoesGeraisServer->ManutencaoVendedorNota(TipoOperacao, Empresa, Revenda, NotaFiscal, Serie,
                                                         TipoTransacao, Contador, Vendedor, TipoVendedor,
                                                         udmGeral::cbMensagemGeral, NovoVendedor);
}

void TdmFuncoesGerais::InsereSelecao(
    dal::TDataPacket& pcdsSelecao, const dal::TDataPacket& pcdsSelecionado, const QString& Para_ICMS_Retido,
    const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao,
    const QString& SubTipoTransacao, const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
    const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
    const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual,
    double pPctCargaTribMedia, const QString& pCampoOrdem, const QString& pCampoCodigo,
    const QString& pCampoQuantidade, const QString& pCampoPreco, const QString& pCampoDesconto,
    const QString& pCampoPreco4Casas, const QString& pCampoPerDesconto) {
    // pcdsSelecao is passed by non-const reference and is the packet the server may change.
    // pcdsSelecionado is read-only. The pCampo* arguments are field names given as text, and all
    // arguments keep the order of the server call.
    dmFuncoesGeraisServer->InsereSelecao(
        pcdsSelecao, pcdsSelecionado, Para_ICMS_Retido, TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda,
        pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST, CalculaICMRetVendaDE, pUFCliente,
        pFisjur, pSuframa, pSomaIPIICMSCalcST, pUsaPrecoMarkUp, pCalculaIPIValorizacao, ICMS_InterEstadual,
        pPctCargaTribMedia, pCampoOrdem, pCampoCodigo, pCampoQuantidade, pCampoPreco, pCampoDesconto,
        pCampoPreco4Casas, pCampoPerDesconto);
}

void TdmFuncoesGerais::InsereUmItem(
    int Ordem, int itemestoque, double quantidade, double valor, double desconto, double pctdesconto,
    dal::TDataPacket& pcdsSelecao, const QString& Para_ICMS_Retido, const QString& TipoTransacao,
    bool pEnquadradoSimples, int CEmpresa, int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao,
    const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
    const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa, const QString& pSomaIPIICMSCalcST,
    bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
    const QString& pOrdemCompraCliente, const QString& pCodItemPedidoCompra) {
    // Adds one item by the same route as InsereSelecao. The item's order, stock code, quantity,
    // value and discounts come first, and pcdsSelecao is passed by reference so the server's
    // changes reach the caller.
    dmFuncoesGeraisServer->InsereUmItem(Ordem, itemestoque, quantidade, valor, desconto, pctdesconto, pcdsSelecao,
                                        Para_ICMS_Retido, TipoTransacao, pEnquadradoSimples, CEmpresa, CRevenda,
                                        pValorizacao, SubTipoTransacao, pIpiVendaTransacao, Categoria_Pecas_ST,
                                        CalculaICMRetVendaDE, pUFCliente, pFisjur, pSuframa, pSomaIPIICMSCalcST,
                                        pUsaPrecoMarkUp, pCalculaIPIValorizacao, ICMS_InterEstadual,
                                        pPctCargaTribMedia, pOrdemCompraCliente, pCodItemPedidoCompra);
}

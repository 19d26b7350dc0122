// The general client module's forwards of prices, discounts and costs, tax helpers and parts movements:
// dates cross as text, the short forms fill in their defaults.
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral.h"
#include "data/general/message_callback.h"
#include "session/aplicacao.h"

// --- prices, discounts and costs --------------------------------------------------------------------------------

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                                  int Nro_cliente, int Politica, const QString& OrigemContato) {
    // Passes every argument through unchanged to the server module's full form, which computes the
    // result.
    return dmGeralServer->Desconto_Individual(Item_Estoque, Pct_Desconto, Vlr_Peca, VerificarPermissaoItem, Nro_cliente,
                                              Politica, OrigemContato);
}

int TdmGeral::Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                                  const QString& OrigemContato) {
    // The short form fills in 0 for the part value Vlr_Peca and 0 for Politica, then calls the
    // full form.
    return Desconto_Individual(Item_Estoque, Pct_Desconto, 0, VerificarPermissaoItem, Nro_cliente, 0, OrigemContato);
}

double TdmGeral::CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao,
                                   int pCliente) {
    // A plain forward: company, dealer, item, transaction type and client reach the server in the
    // same order.
    return dmGeralServer->CalculaPrecoCusto(Empresa, Revenda, ItemEstoque, TipoTransacao, pCliente);
}

double TdmGeral::CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao,
                                       double PValor) {
    // PValor reaches the server unchanged, and the result is the server's.
    return dmGeralServer->CalculaPrecoAcrescimo(PEmpresa, PRevenda, PItemEstoque, PTipoTransacao, PValor);
}

double TdmGeral::CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno) {
    // Passes the company, dealer and internal code straight to the server's replacement-cost
    // calculation.
    return dmGeralServer->CalculaCustoReposicao(PEmpresa, PRevenda, Codigo_Interno);
}

double TdmGeral::CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote,
                                        bool pGeral) {
    // pGeral and Perc_Lote are handed through as given, with no defaults filled in here.
    return dmGeralServer->CalculaCustoFidelidade(PEmpresa, PRevenda, Codigo_Interno, Perc_Lote, pGeral);
}

// The packet is passed by reference, so anything the server writes into it is seen by the caller.
void TdmGeral::CalculaCustoFidelidadeDataset(dal::TDataPacket& pCds) { dmGeralServer->CalculaCustoFidelidadeDataset(pCds); }

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao,
                             rtl::TDateTime PData) {
    // The reference date crosses to the server as text from DataComoTexto. PrecoPromocao is a
    // reference, so what the server writes there reaches the caller.
    return dmGeralServer->ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, DataComoTexto(PData));
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao) {
    // Without a date, the session's processing date is used.
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, Aplicacao->DataProcessamento());
}

int TdmGeral::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno) {
    // The promotional price is read into a local and thrown away; only the returned value matters
    // to this form.
    double descartado = 0;
    return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, descartado);
}

// --- tax helpers ----------------------------------------------------------------------------------------------------

int TdmGeral::RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                         int Tributacao, QChar TipoItem, const QString& UFForaMunicipio, const QString& NCM,
                         int PIndicadorPresenca) {
    // The one-character item type is sent to the server as a QString holding that character.
    return dmGeralServer->RetornaCFO(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, QString(TipoItem),
                                     UFForaMunicipio, NCM, PIndicadorPresenca);
}

int TdmGeral::RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                                   int pCodCliente, const QString& NCM, int PIndicadorPresenca) {
    // A plain forward of the tax-code lookup, arguments in the same order.
    return dmGeralServer->RetornaCodTributacao(Empresa, Revenda, TipoTransacao, CodTributacao, pCodCliente, NCM,
                                               PIndicadorPresenca);
}

int TdmGeral::PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                                    double& PBaseCofins) {
    // PBasePis and PBaseCofins are references handed through, so the server's writes to them reach
    // the caller.
    return dmGeralServer->PegaCodTributacaoPeca(ItemEstoque, EntradaSaida, PBasePis, PBaseCofins);
}

void TdmGeral::CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro,
                                      double PValor_Item, bool PEstPecas_St, const QString& PEntradaSaida,
                                      const QString& PCalculaPisCofins, double PPctPis, double PPctCofins,
                                      double PPercentPis, double PPercentCofins,
                                      zqgeral01::TImpostosAjuste& Resultado) {
    // Resultado is a reference passed straight through, so whatever the server puts into it is
    // what the caller sees.
    dmGeralServer->CalculaImpostoNFAjuste(PCodTributacao, PCodFiscalOperacao, PMargemLucro, PValor_Item, PEstPecas_St,
                                          PEntradaSaida, PCalculaPisCofins, PPctPis, PPctCofins, PPercentPis,
                                          PPercentCofins, Resultado);
}

void TdmGeral::RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao,
                                      int Cliente, int Tributacao, const QString& TipoItem,
                                      const QString& UFForaMunicipio, const QString& NCM, double& PctPISRefNCM,
                                      double& PctCOFINSRefNCM) {
    // The two percentage outputs are references passed through to the server unchanged.
    dmGeralServer->RetornaPctPisPctCofins(Empresa, Revenda, UF, TipoTransacao, Cliente, Tributacao, TipoItem,
                                          UFForaMunicipio, NCM, PctPISRefNCM, PctCOFINSRefNCM);
}

void TdmGeral::RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres, QString& PConsFinal,
                                        const QString& PUFRevenda) {
    // PIndPres and PConsFinal are references, so the server's values reach the caller directly.
    dmGeralServer->RetornaIndPresEConsFinal(PEmpresa, PRevenda, PContato, PIndPres, PConsFinal, PUFRevenda);
}

bool TdmGeral::ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato) {
    // Returns the server's answer for the company, dealer and contact as it is.
    return dmGeralServer->ExisteIndicadorPresenca(PEmpresa, PRevenda, PContato);
}

double TdmGeral::CalculaICMSFrete(const QString& PArredonda, double PValorFrete, int PCodtrib_frete,
                                  double& PValIsento, double& PValOutros, double& PValBase, double& PAliq_ICMS,
                                  double& PICMS_Reduzido, const QString& PBCReduz, const QString& PBcRedIsenOut,
                                  const QString& PTipoTransacao, bool& PIcmsRetido) {
    // All the reference outputs, down to PIcmsRetido, are passed through, so the server writes
    // straight into the caller's variables.
    return dmGeralServer->CalculaICMSFrete(PArredonda, PValorFrete, PCodtrib_frete, PValIsento, PValOutros, PValBase,
                                           PAliq_ICMS, PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PTipoTransacao,
                                           PIcmsRetido);
}

double TdmGeral::CalculaICMSEncargos(double PValorEncargos, int PCodtrib_Encargos, double& PValIsento,
                                     double& PValOutros, double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido,
                                     const QString& PBCReduz, const QString& PBcRedIsenOut,
                                     const QString& PTipoTransacao, bool& PIcmsRetido) {
    // Same pattern as the freight form: the charges value and tax code go in, and the references
    // carry the server's results back.
    return dmGeralServer->CalculaICMSEncargos(PValorEncargos, PCodtrib_Encargos, PValIsento, PValOutros, PValBase,
                                              PAliq_ICMS, PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PTipoTransacao,
                                              PIcmsRetido);
}

double TdmGeral::CalculaICMSSeguro(double PValorSeguro, int PCodtrib_Seguro, double& PValIsento, double& PValOutros,
                                   double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido,
                                   const QString& PBCReduz, const QString& PBcRedIsenOut,
                                   const QString& PTipoTransacao, bool& PIcmsRetido) {
    // Same pattern for insurance, with the arguments in the same order as the server's.
    return dmGeralServer->CalculaICMSSeguro(PValorSeguro, PCodtrib_Seguro, PValIsento, PValOutros, PValBase,
                                            PAliq_ICMS, PICMS_Reduzido, PBCReduz, PBcRedIsenOut, PTipoTransacao,
                                            PIcmsRetido);
}

bool TdmGeral::ItemTributaIPI(int PEmpresa, int CodigoInterno) {
    // Forwards the company and internal code and returns the server's answer unchanged.
    return dmGeralServer->ItemTributaIPI(PEmpresa, CodigoInterno);
}

double TdmGeral::BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda) {
    // Note the order: the CFOP comes first, then company and dealer, as the server expects.
    return dmGeralServer->BuscaAliquotaICMS(PCfop, pEmpresa, pRevenda);
}

void TdmGeral::AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                                   const QString& PSerie, const QString& PBaseICMS, const QString& PValorICMS,
                                   const QString& PIsento, const QString& POutros, const QString& PBaseICMSRet,
                                   const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                                   const QString& PValorICMS_Outros, const QString& PBasePis, const QString& PValorPis,
                                   const QString& PBaseCofins, const QString& PValorCofins,
                                   const QString& PCustoComICMSRet, const QString& PCustoSemICMSRet) {
    // The totals all cross as text, and nothing is converted here.
    dmGeralServer->AtualizaTotalOutros(PNrContato, PNrNota, PTransacao, PSerie, PBaseICMS, PValorICMS, PIsento, POutros,
                                       PBaseICMSRet, PValorICMSRet, PBaseICMS_Outros, PValorICMS_Outros, PBasePis,
                                       PValorPis, PBaseCofins, PValorCofins, PCustoComICMSRet, PCustoSemICMSRet);
}

// --- parts movements ------------------------------------------------------------------------------------------------

double TdmGeral::MovimentaItem(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                               const QString& PCampo, const QString& Opcao, double Quantidade, bool UsaTransacao) {
    // The given connection is passed through, so the movement runs on it. UsaTransacao is
    // forwarded as given.
    return dmGeralServer->MovimentaItem(PConexao, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                                        UsaTransacao);
}

double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                               const QString& Opcao, double Quantidade, bool UsaTransacao) {
    // Without a connection argument, the module's own connection, Conexao()->SQLConnection, is
    // used.
    return MovimentaItem(Conexao()->SQLConnection, PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade,
                         UsaTransacao);
}

double TdmGeral::MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo,
                               const QString& Opcao, double Quantidade) {
    // Without UsaTransacao, true is passed.
    return MovimentaItem(PEmpresa, PRevenda, Codigo_Interno, PCampo, Opcao, Quantidade, true);
}

bool TdmGeral::LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno,
                                     rtl::TDateTime pDataInicialMovimento, bool pEncerramento) {
    // The start date crosses to the server as text from DataComoTexto.
    return dmGeralServer->LancaEncerramentoItem(PEmpresa, PRevenda, Codigo_Interno,
                                                DataComoTexto(pDataInicialMovimento), pEncerramento);
}

bool TdmGeral::GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                                   int Nro_OS) {
    // Adds udmGeral::cbMensagemGeral so that the server's messages reach the client.
    return dmGeralServer->GravaPecaPendenteOS(Empresa, Revenda, Contato, Nro_Solicitacao, Nro_Lancamento, Nro_OS,
                                              udmGeral::cbMensagemGeral);
}

int TdmGeral::ItemSubstituido(int codempresa, int coditem) { return dmGeralServer->ItemSubstituido(codempresa, coditem); }

int TdmGeral::BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario) {
    return dmGeralServer->BuscaUsuarioResgate(iPfEmpresa, iPfRevenda, iPfUsuario);
}

// SMS contacts, customer visits and the special-customer classification on the client side: forwarders that
// pass the program's message sink and send date-times as text.
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/client_forwarding.h"
#include "data/general/message_callback.h"

// Passes every argument to the server module unchanged and returns its result. The program's
// message sink udmGeral::cbMensagemGeral goes in between bPfPerguntar and sPfTipoOS, so any
// message the server raises while creating the contact reaches the program.
bool TdmFuncoesGerais::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                      const QString& sPfTipoSMS, const QString& sPfTextoTAG, bool bPfPerguntar,
                                      const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                                      int iPfRevendaProposta, int iPfPropostaProposta) {
    return dmFuncoesGeraisServer->GeraContatoSMS(
        iPfCliente, iPfCodPais, iPfDDD, iPfCelular, sPfTipoSMS, sPfTextoTAG, bPfPerguntar, udmGeral::cbMensagemGeral,
        sPfTipoOS, iPfNroOS, iPfNroContato, iPfEmpresaProposta, iPfRevendaProposta, iPfPropostaProposta);
}

// The date-time is turned into text by DataComoTexto before it is forwarded. The message sink goes
// last, after the SMS kind.
bool TdmFuncoesGerais::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                           int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                           rtl::TDateTime tPfDtaProvidencia, const QString& sPfTexto,
                                           const QString& sPfTipoSMS) {
    return dmFuncoesGeraisServer->GravaProvidenciaSMS(
        iPfEmpresa, iPfRevenda, iPfContato, iPfCliente, iPfCodPais, iPfDDD, iPfCelular, iPfFormaContato,
        DataComoTexto(tPfDtaProvidencia), sPfTexto, sPfTipoSMS, udmGeral::cbMensagemGeral);
}

// The returned text comes straight from the server call, with the message sink added as the last
// argument.
QString TdmFuncoesGerais::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor) {
    return dmFuncoesGeraisServer->EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, udmGeral::cbMensagemGeral);
}

QString TdmFuncoesGerais::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                              const QString& sPfProvedor) {
    // The same as EnviaSMS, with the providence number passed between the contact and the
    // provider.
    return dmFuncoesGeraisServer->EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                                      udmGeral::cbMensagemGeral);
}

// The server sets its statement first, and then the client parameter list is rebuilt from nothing.
void TdmFuncoesGerais::SetSQLsdsEnviaSMS() {
    dmFuncoesGeraisServer->SetSQLsdsEnviaSMS();
    // Clearing first keeps repeated calls from adding more parameters to the list.
    cdsEnviaSMS->Params().Clear();
    // The names repeat, so the list ends as four integer parameters in the order EMPRESA, REVENDA,
    // EMPRESA, REVENDA, and they can only be told apart by position.
    for (const char* nome : {"EMPRESA", "REVENDA", "EMPRESA", "REVENDA"})
        cdsEnviaSMS->Params().CreateParam(dal::ftInteger, QLatin1String(nome));
}

bool TdmFuncoesGerais::AjustaVisitas(rtl::TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                     bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                                     bool bLcParamNovoDia, int iLcParamTamanhoSalto, int iLcParamContadorSalto) {
    // The reference date is sent as text. The message sink sits third, right after the visiting
    // user and before the four flags and the two jump values.
    return dmFuncoesGeraisServer->AjustaVisitas(DataComoTexto(dLcParamDataReferencia), iLcParamUsuarioVisita,
                                                udmGeral::cbMensagemGeral, bLcParamConsiderarSabado,
                                                bLcParamConsiderarMeioExpediente, bLcParamNovoDia, iLcParamTamanhoSalto,
                                                iLcParamContadorSalto);
}

int TdmFuncoesGerais::ClassificaCliente(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                                        const QString& BancoDados, rtl::TDateTime DataProcessamento, int Opcao) {
    // Uses the connection the caller supplies, not one of this module, and passes no message sink.
    // The processing date goes as text.
    return dmFuncoesGeraisServer->ClassificaCliente(Conexao, Empresa, Revenda, Cliente, BancoDados,
                                                    DataComoTexto(DataProcessamento), Opcao);
}

bool TdmFuncoesGerais::TestaParametroClassificacao(dal::TSQLConnection* Conexao, int Empresa, int Cliente,
                                                   int NroVeiculos, int Aquisicao, int Condicao, const QString& Marca,
                                                   const QString& Modelo, const QString& Local,
                                                   const QString& NovoUsado, const QString& BancoDados,
                                                   rtl::TDateTime DataProcessamento) {
    // As with ClassificaCliente, the caller's connection is passed through and the processing date
    // is sent as text.
    return dmFuncoesGeraisServer->TestaParametroClassificacao(Conexao, Empresa, Cliente, NroVeiculos, Aquisicao,
                                                              Condicao, Marca, Modelo, Local, NovoUsado, BancoDados,
                                                              DataComoTexto(DataProcessamento));
}

void TdmFuncoesGerais::AtualizaClienteBolsao(int pCliente, const QString& pValor) {
    // No result comes back; any message from the server goes to the program's sink.
    dmFuncoesGeraisServer->AtualizaClienteBolsao(pCliente, pValor, udmGeral::cbMensagemGeral);
}

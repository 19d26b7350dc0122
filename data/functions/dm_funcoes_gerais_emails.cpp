// Automatic e-mails on the client side: the forwarders of the server's operations, dates sent as text.
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/rtl/sysutils.h"

void TdmFuncoesGerais::EnviaEmails(const QString& Anexo, const QString& Padrao) {
    // Forwards the attachment and pattern unchanged.
    dmFuncoesGeraisServer->EnviaEmails(Anexo, Padrao);
}

void TdmFuncoesGerais::EnviaEmailsNFSe(const QStringList& pMensagem) {
    dmFuncoesGeraisServer->EnviaEmailsNFSe(pMensagem);
}

void TdmFuncoesGerais::EnviaEmailsLocacao(const QString& Anexo, int Recibo, rtl::TDateTime DataEmissao,
                                          QString& Retorno, const QString& NumeroNota, const QString& SerieNota,
                                          const QString& NomeCliente) {
    // The emission date crosses to the server as text through DateTimeToStr. Retorno is passed by
    // reference, so the caller sees what the server writes there.
    dmFuncoesGeraisServer->EnviaEmailsLocacao(Anexo, Recibo, rtl::DateTimeToStr(DataEmissao), Retorno, NumeroNota,
                                              SerieNota, NomeCliente);
}

void TdmFuncoesGerais::EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa,
                                       const QString& prevenda, const QString& PNrotitulo,
                                       const QString& pnroduplicata, double pvalor, rtl::TDateTime pdatapagto) {
    // The payment date is sent as text in the same way; every other value goes unchanged.
    dmFuncoesGeraisServer->EnviaEmailPagar(PDestinatario, pempresa, prevenda, PNrotitulo, pnroduplicata, pvalor,
                                           rtl::DateTimeToStr(pdatapagto));
}

bool TdmFuncoesGerais::EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo,
                                                 const QString& pEmailUsuario, const QString& pDestinatarios) {
    // The result is the server's, with no check on the client side.
    return dmFuncoesGeraisServer->EnviaEmailsTitulosReceber(pAssunto, pConteudo, pEmailUsuario, pDestinatarios);
}

void TdmFuncoesGerais::PreparaEmailTitulosReceber(const dal::TDataPacket& pcdsPvAux) {
    // The packet goes to the server as it is.
    dmFuncoesGeraisServer->PreparaEmailTitulosReceber(pcdsPvAux);
}

// Fiscal printer control on the client side: the forwarders of the server's services and the MD5 code
// registered for the session dealer's state.
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;

// Passes the shared message callback so that the server's check can report through the client's
// general message handler; the answer is the server's.
bool TdmFuncoesGerais::ImpressoraFiscalOK(const QString& PCaixa) {
    return dmFuncoesGeraisServer->ImpressoraFiscalOK(PCaixa, udmGeral::cbMensagemGeral);
}

void TdmFuncoesGerais::AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF,
                                             double PGrandeTotal) {
    // Forwards the three values unchanged.
    dmFuncoesGeraisServer->AtualizaVendaBrutaEcf(PPastaArqCriptECF, PSerieECF, PGrandeTotal);
}

void TdmFuncoesGerais::RetornaDadosUltimaRedZBrisar(const QString& Pimpressora, rtl::TDateTime& PDataReducao,
                                                    QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                                    QString& PUltimaContadorCRO, QString& PUltimaVendaBruta) {
    QString data;
    // The server hands the reduction date back as text into this local string; the counters and
    // the gross sale go straight into the caller's strings.
    dmFuncoesGeraisServer->RetornaDadosUltimaRedZBrisar(Pimpressora, data, PUltimaContadorReducaoZ,
                                                        PUltimaContadorCOO, PUltimaContadorCRO, PUltimaVendaBruta);
    // The text date becomes a TDateTime only here, after the server call has filled it.
    PDataReducao = rtl::StrToDateTime(data);
}

bool TdmFuncoesGerais::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                const QString& PConteudo, const QString& PSerieOuValor,
                                                const QString& PImpressora) {
    return dmFuncoesGeraisServer->PodeRecomporArquivoEcfSC(PContadorReducaoZ, PContadorCRO, PVendaBruta, PConteudo,
                                                           PSerieOuValor, PImpressora);
}

// Reads the code for the session dealer's state. It is empty when no row matches, and the UF
// parameter is empty when there is no Aplicacao.
QString TdmFuncoesGerais::RetornaCodigoMD5() {
    // cdsAux is shared, so it is closed before it takes this command text and parameter.
    cdsAux->Close();
    cdsAux->CommandText = QStringLiteral("select CODIGO_MD5 from GER_DADOS_PAF_ECF  where UF = :UF");
    cdsAux->Params().Clear();
    cdsAux->Params().CreateParam(ftString, QStringLiteral("UF"))->SetAsString(Aplicacao ? Aplicacao->UFRevenda()
                                                                                         : QString());
    cdsAux->Open();
    const QString codigo = cdsAux->IsEmpty() ? QString() : cdsAux->FieldByName(QStringLiteral("CODIGO_MD5"))->AsString();
    // Clears the UF parameter and closes the set, so the next user of cdsAux starts without them.
    cdsAux->Params().Clear();
    cdsAux->Close();
    return codigo;
}

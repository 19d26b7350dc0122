// The steps of an NF-e send: the bridge calls with the run's settings, the DPEC/EPEC registration, the automatic
// DPEC activation with its notice, the authorised document and the two file writers.
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include "data/general/mensagem_interna.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/envio_nfe.h"
#include "nfe/bridge/nfe_assinatura.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_consulta.h"
#include "nfe/bridge/nfe_dpec.h"
#include "nfe/bridge/nfe_evento.h"
#include "nfe/bridge/nfe_recepcao.h"
#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/data/run_in_transaction.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Used both in the text of the DPEC notice and as the line ending that GravaArquivoXml writes.
const QString kCRLF = QStringLiteral("\r\n");
// The menu whose users, together with every user of group 0, receive the automatic DPEC notice.
constexpr int kMenuDpec = 15195;

// The settings every bridge object of the run gets.
void Comuns(const TEnvioNfe& E, nfe::TNfeObjeto& op) {
    // Every bridge object built in this file, except the one in Assina, starts from these values.
    // Assina sets the certificate, CNPJ, service type and URL itself but never the environment or
    // the UF code.
    op.set_Ambiente(E.Ambiente);
    op.set_CodigoUF(E.CodigoUf);
    op.set_UrlWebService(E.UrlIntegracao);
    op.set_Cnpj(E.Cnpj);
    op.set_SerialCertificado(E.Certificado);
    op.set_PathCertificado(E.PathCertificado);
    op.set_PasswordCertificado(E.PasswordCertificado);
    op.set_TipoServico(E.TipoServico);
}

// Used for the reason of a failed call. For example, a reason "Rejeição" with detail "timeout"
// becomes "Rejeição - [timeout]".
QString ComDetalhe(const nfe::TNfeObjeto& op) {
    return op.Motivo() + QStringLiteral(" - [") + op.Detalhe() + QStringLiteral("]");
}

} // namespace

// Every answer field below is copied into E whether or not the call succeeded, so callers can read
// E.Status after a failure. E.Recibo is left untouched here.
bool TdmNotaFiscalEletronicaServer::ConsultaNfeChave(TEnvioNfe& E, const QString& Chave) {
    nfe::TConsultaNFe op;
    Comuns(E, op);
    op.set_UrlConsultaNfe(E.WsConsulta);
    op.set_Versao(E.Versao);
    op.set_ChaveNfe(Chave);
    const bool ok = op.Executa();
    E.Status = op.Status();
    E.Motivo = op.Motivo();
    E.Protocolo = op.Protocolo();
    E.XmlRetorno = op.XmlRetorno();
    E.Danfe = op.Danfe();
    E.UrlDanfe = op.UrlDanfe();
    E.XmlCompactado = op.XmlCompactado();
    E.ChaveRetorno = op.ChaveNfe();
    return ok;
}

// The lot sent is the run's request number. On success the reason is the bridge's own; on failure
// it also carries the detail.
bool TdmNotaFiscalEletronicaServer::EnviaLote(TEnvioNfe& E, const QString& Xml) {
    nfe::TRecepcaoNFe op;
    Comuns(E, op);
    op.set_urlRecepcao(E.WsRecepcao);
    op.set_Versao(E.Versao);
    op.set_Sincronia(E.Sincronia);
    // Without an Aplicacao object the NFC-e contingency flag is false.
    op.set_EmiteNFCeContingencia(Aplicacao && Aplicacao->bPbEmiteNFCeContingencia());
    op.set_Lote(E.Requisicao);
    op.set_XmlNfe(Xml);
    const bool ok = op.Executa();
    E.ChaveRetorno = op.ChaveNfe();
    E.XmlRetorno = op.XmlRetorno();
    E.Status = op.Status();
    E.Motivo = ok ? op.Motivo() : ComDetalhe(op);
    E.Protocolo = op.Protocolo();
    // When the bridge gives back no receipt number, the protocol is kept as the receipt.
    // EstradaNormal later polls ConsultaRecibo with E.Recibo on status "103".
    E.Recibo = op.NroRecibo().isEmpty() ? op.Protocolo() : op.NroRecibo();
    E.Danfe = op.Danfe();
    E.UrlDanfe = op.UrlDanfe();
    E.XmlCompactado = op.XmlCompactado();
    return ok;
}

// Only status, reason, return XML and protocol are refreshed. The DANFE, its URL, the compact XML
// and the returned key stay as the send left them.
bool TdmNotaFiscalEletronicaServer::ConsultaRecibo(TEnvioNfe& E, const QString& Recibo) {
    nfe::TRetRecepcaoNFe op;
    Comuns(E, op);
    op.set_urlRetRecepcao(E.WsRetRecepcao);
    op.set_Versao(E.Versao);
    op.set_NroRecibo(Recibo);
    const bool ok = op.Executa();
    E.Status = op.Status();
    E.Motivo = op.Motivo();
    E.XmlRetorno = op.XmlRetorno();
    E.Protocolo = op.Protocolo();
    return ok;
}

// The results go to the caller's variables rather than into E. This lets MontaXmlAutorizado sign
// one element without overwriting the run's status and reason.
bool TdmNotaFiscalEletronicaServer::Assina(const TEnvioNfe& E, const QString& Tipo, const QString& Xml,
                                           QString& Assinado, QString& Status, QString& Motivo) {
    nfe::TAssinaNFe op;
    op.set_XmlNfe(Xml);
    op.set_TipoAssinatura(Tipo);
    op.set_Cnpj(E.Cnpj);
    op.set_SerialCertificado(E.Certificado);
    op.set_TipoServico(E.TipoServico);
    op.set_PathCertificado(E.PathCertificado);
    op.set_PasswordCertificado(E.PasswordCertificado);
    op.set_UrlWebService(E.UrlIntegracao);
    const bool ok = op.Executa();
    Status = op.Status();
    Motivo = op.Motivo();
    Assinado = op.XmlRetorno();
    return ok;
}

bool TdmNotaFiscalEletronicaServer::AssinaXml(TEnvioNfe& E, const QString& Tipo, const QString& Xml) {
    // An NFC-e is not signed here: its XML is taken as the signed one and success is returned. An
    // NF-e's signed text, status and reason land in E.
    if (E.NFCe) {
        E.XmlAssinado = Xml;
        return true;
    }
    return Assina(E, Tipo, Xml, E.XmlAssinado, E.Status, E.Motivo);
}

bool TdmNotaFiscalEletronicaServer::EnviaDpec(TEnvioNfe& E, const QString& Xml, QString& Status, QString& Motivo,
                                              QString& XmlResposta, rtl::TDateTime& DthrRegistro,
                                              QString& NroRegistro) {
    // The invoice stays default-built when the XML cannot be read. The fields read from it below
    // then hold whatever that default gives, and the registration is still tried.
    nfe::TNotaFiscalEletronica nota;
    QString chave;
    // A document that does not read leaves the invoice as far as it was read; the registration is still tried.
    try {
        QString erro;
        if (nfe::ConverteXMLNota(Xml, nota, erro)) Motivo = erro;
        chave = nota.ChaveDeAcesso();
    } catch (const rtl::Exception& e) {
        Motivo = e.Message;
    }
    const auto& emitente = nota.Emitente();
    const auto& destinatario = nota.Destinatario();
    const auto& total = nota.TotalICMS();
    // The event road is chosen only when "RecepcaoEvento" appears after the first character of the
    // URL. A URL that begins with it has index 0 and goes the DPEC road.
    const bool epec = E.WsRecepcaoDpec.indexOf(QLatin1String("RecepcaoEvento")) > 0;
    try {
        if (epec) {
            nfe::TEvento op;
            Comuns(E, op);
            op.set_UrlEvento(E.WsRecepcaoDpec);
            op.set_Versao(Aplicacao ? Aplicacao->VersaoNfeOrigem() : QString());
            op.set_TipoEvento(QStringLiteral("110140"));
            op.set_ChaveNfe(chave);
            op.set_FusoLocal(E.FusoHorario);
            // An entry invoice is sent as 0; any other type is sent as 1.
            op.set_TipoNota(nota.Identificacao().tpNF() == nfe::TTipoNota::tnEntrada ? 0 : 1);
            // Without an Aplicacao object the request time is the local clock.
            op.set_DtHrRequisicao(Aplicacao ? Aplicacao->DataHora(false, true) : rtl::Now());
            op.set_MotivoOUCorrecao(QStringLiteral("EPEC"));
            op.set_Sequencia(1);
            op.set_IEEmitente(emitente.IE());
            op.set_DhEmissao(nota.Identificacao().dhEmi());
            op.set_CpfCnpj(destinatario.CNPJCPF());
            op.set_IECliente(destinatario.IE());
            op.set_UF(destinatario.enderDest().UF());
            op.set_vNF(total.vNF());
            op.set_vICMS(total.vICMS());
            op.set_vST(total.vST());
            op.set_Lote(E.Requisicao);
            const bool ok = op.Executa();
            if (ok) {
                XmlResposta = op.XmlRetorno();
                // The event file is written only for a successful call answered "136". Its name is
                // the key plus "01", so GravaArquivoEvento takes "01" as the part after the
                // 44-digit key.
                if (op.Status() == QLatin1String("136"))
                    GravaArquivoEvento(Aplicacao ? Aplicacao->PathNfeEmitida() : QString(), chave + QStringLiteral("01"),
                                       QStringLiteral("eve"), XmlResposta);
            }
            // On this road a failed call leaves XmlResposta as the caller passed it. The DPEC road
            // below sets it in every case.
            Motivo = ok ? op.Motivo() : ComDetalhe(op);
            Status = op.Status();
            NroRegistro = op.ProtocoloEvento();
            DthrRegistro = op.DtHrRequisicao();
            return ok;
        }
        nfe::TRecepcaoDpec op;
        Comuns(E, op);
        op.set_urlRecepcaoDpec(E.WsRecepcaoDpec);
        op.set_Versao(E.Versao);
        op.set_chNFe(chave);
        op.set_verProc(Aplicacao ? Aplicacao->VersaoBD() : QString());
        op.set_IEEmitente(emitente.IE());
        op.set_CpfCnpj(destinatario.CNPJCPF());
        op.set_UF(destinatario.enderDest().UF());
        op.set_vNF(total.vNF());
        op.set_vICMS(total.vICMS());
        op.set_vST(total.vST());
        op.set_Lote(E.Requisicao);
        const bool ok = op.Executa();
        XmlResposta = op.XmlRetorno();
        NroRegistro = op.NroRegDpec();
        DthrRegistro = op.DtHrRegDpec();
        Status = op.Status();
        Motivo = ok ? op.Motivo() : ComDetalhe(op);
        return ok;
    } catch (const rtl::Exception& e) {
        // The bridge refuses a document without a usable key: a failed registration, told in the reason.
        Motivo = e.Message;
        // Only rtl::Exception is turned into a false result; any other exception leaves this
        // method.
        return false;
    }
}

// Switches off the UF's web service and posts one internal notice per recipient. The recipients
// are read before the transaction, outside it.
void TdmNotaFiscalEletronicaServer::AtivaDpecAutomatico(const QString& Uf) {
    TSQLConnection* conexao = sdsAuxNFE->CheckConnection();
    const QString aviso =
        QStringLiteral("O WebService: [") + Uf + QStringLiteral("] entrou em DPEC automatico às [") +
        rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), Aplicacao->DataHora(false, true)) +
        QStringLiteral("].") + kCRLF + kCRLF +
        QStringLiteral("Todas as NF-e emitidas a partir deste momento serão enviadas desta forma") + kCRLF +
        QStringLiteral("até que seja ativado o envio normal, pelo menu [Brisar > Configuração > Cadastros > "
                       "Status dos WebService de NF-e].");
    // UNION drops duplicates, so a user who is both in group 0 and holds the menu gets one
    // message.
    const TQueryResult destinos =
        conexao->Query(QStringLiteral("SELECT USUARIO FROM GER_USUARIO WHERE GRUPO = 0 "
                                      "UNION SELECT USUARIO FROM GER_USUARIO_MENU WHERE MENU = :MENU"),
                       NamedParams({{"MENU", kMenuDpec}}));
    const QDateTime momento = rtl::ToQDateTime(Aplicacao->DataHora(true, false));
    // The deactivation and all the messages run in one transaction on the auxiliary NF-e
    // connection.
    RunInTransaction(conexao, [&] {
        conexao->Execute(QStringLiteral("UPDATE GER_NFE_WEBSERVICE SET ATIVO = 'N' WHERE WS_UF = :WS_UF"),
                         NamedParams({{"WS_UF", Uf}}));
        for (const auto& linha : destinos.Rows.Rows)
            GravaMensagemInterna(conexao, {.Momento = momento,
                                           .Origem = Aplicacao->Usuario(),
                                           .Destino = linha.Values.value(0).toInt(),
                                           .Assunto = QStringLiteral("Ativação de DPEC"),
                                           .Mensagem = aviso});
    });
}

// A document with no X509Data has its NFe element cut out, signed and put back in place. If the
// element is empty or the signing fails, the unsigned document is used. Either way it is then
// joined with the authority's answer.
QString TdmNotaFiscalEletronicaServer::MontaXmlAutorizado(const TEnvioNfe& E, const QString& Xml,
                                                         const QString& XmlResposta) {
    QString documento = Xml;
    if (!Xml.contains(QLatin1String("<X509Data>"))) {
        const QString elemento = RetornaValorTag(Xml, QStringLiteral("NFe"), true);
        QString comMarca = Xml;
        // The marker holds the element's place, matched without regard to case, until the signed
        // text replaces it. The replace in the next step only runs when the signing succeeds.
        comMarca.replace(elemento, QStringLiteral("@@NFE_XML@@"), Qt::CaseInsensitive);
        QString assinado, status, motivo;
        if (!elemento.isEmpty() && Assina(E, QStringLiteral("LN"), elemento, assinado, status, motivo))
            documento = comMarca.replace(QLatin1String("@@NFE_XML@@"), assinado);
    }
    QString proc;
    // The result is whatever MontaNfeProc leaves in proc; it is returned without a check.
    nfe::MontaNfeProc(documento, XmlResposta, proc);
    return proc;
}

// Returns false when the folder cannot be made or when anything throws. Otherwise the file is
// replaced whole, in windows-1252.
bool TdmNotaFiscalEletronicaServer::GravaArquivoXml(const QString& Pasta, const QString& NomeArquivo,
                                                    const QString& Texto) {
    try {
        if (!QDir().mkpath(Pasta)) return false;
        // The text as lines, each ended by CR LF.
        QString linhas = Texto;
        // Worked example: "a\rb\r\nc" becomes "a\nb\nc", then "a\nb\nc\n", then "a\r\nb\r\nc\r\n".
        // An empty text stays empty and writes an empty file.
        linhas.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!linhas.isEmpty() && !linhas.endsWith(QLatin1Char('\n'))) linhas += QLatin1Char('\n');
        linhas.replace(QLatin1Char('\n'), kCRLF);
        QStringEncoder cp1252("windows-1252");
        os::WriteWholeFile(QDir(Pasta).filePath(NomeArquivo), cp1252.encode(linhas));
        return true;
    } catch (...) {
        return false;
    }
}

// Any exception is swallowed, and the writer's false result is ignored, so an event file that
// cannot be written never stops the caller.
void TdmNotaFiscalEletronicaServer::GravaArquivoEvento(const QString& Pasta, const QString& Nome,
                                                       const QString& Sufixo, const QString& Texto) {
    try {
        // The name begins with the 44-digit key: the file can only land in the folder.
        const QString arquivo =
            nfe::ArquivoDaChave(Pasta, QString(), Nome.left(44), Nome.mid(44) + QLatin1Char('-') + Sufixo +
                                                                     QStringLiteral(".xml"));
        // Only the file name of the path built from the key is kept. It is joined to Pasta,
        // whatever folder ArquivoDaChave placed it in.
        GravaArquivoXml(Pasta, QFileInfo(arquivo).fileName(), Texto);
    } catch (...) {
    }
}

// The e-mail of an NF-e to the customer: the authorised XML (or its B2B document), the DANFE as PDF, the
// cancellation XML of a cancelled invoice or a correction letter, with the dealer's mail settings and
// templates; a copy to the carrier. Every call leaves a row in the send log.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/numeracao.h"
#include "platform/smtp/email_tarnek_object.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// Placeholder put after each client name in the body at step 8; step 13 either turns it into the
// carrier line or removes it.
const QString kTransportador = QStringLiteral("/ @NOME_TRANSPORTADOR@");

// The hourglass while the e-mail is prepared and sent.
struct TCursorEspera {
    // True only when the running application is a QApplication, so a run without a GUI makes no
    // cursor calls; constructor and destructor read the same flag, so each override that is set
    // gets restored.
    bool ativo = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    TCursorEspera() {
        if (ativo) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TCursorEspera() {
        if (ativo) QApplication::restoreOverrideCursor();
    }
};

// Case-insensitive, so a template written with "@numero_nota@" is filled too.
void Troca(QString& texto, const QString& de, const QString& para) { texto.replace(de, para, Qt::CaseInsensitive); }

void ErroDialogo(const QString& texto) { ui::Dialogs().messageDlg(texto, ui::MsgType::Error, ui::mbOK); }

// The files written only to be attached (the correction letter, the B2B document): removed when the e-mail
// ends, sent or not. The B2B document takes the issued XML's name, so it is made in a folder of this e-mail's
// own: never over the issued XML (the program's folder may be the folder of issued invoices), nor over a file
// of another workstation in the shared program folder.
struct TAnexosTemporarios {
    // Paths are registered before they are written, so a write that fails half-way still has its
    // file removed.
    QStringList arquivos;
    std::unique_ptr<QTemporaryDir> pasta; // removed with what it holds
    // Creates the folder on the first call and reuses it afterwards. An invalid folder throws
    // rtl::Exception, which the handler of EnviaEmailNFeEtapas turns into a logged occurrence and
    // a false result.
    QString PastaPropria() {
        if (!pasta) pasta = std::make_unique<QTemporaryDir>();
        if (!pasta->isValid())
            throw rtl::Exception(
                QStringLiteral("Não foi possível criar a pasta temporária: %1").arg(pasta->errorString()));
        return pasta->path();
    }
    ~TAnexosTemporarios() {
        for (const QString& a : arquivos)
            QFile::remove(a);
    }
};

}  // namespace

// Adds one row to GER_LOG_ENVIO_XML. The SQL is built as text, with QuotedStr strings and date
// literals for the database type from BancoDados. A failed insert throws with the connection's
// message.
void TdmNotaFiscalEletronica::GravaLogEnvioEmailXML(int pEmpresa, int pRevenda, int pNroNota, int pCliente,
                                                    rtl::TDateTime pDataDocumento, const QString& pSerie,
                                                    const QString& pEmail, const QString& pOcorrencia) {
    TSQLConnection* compartilhada = conexao_->SQLConnection;
    // When the shared connection already holds an open transaction, the number is taken through it
    // with BuscaProximoNumeroTran; otherwise BuscaProximoNumero is used.
    const int sequencia = NumeroValido(
        compartilhada->InTransaction()
            ? dmGeral->BuscaProximoNumeroTran(compartilhada, 1, 1, QStringLiteral("GER_LOG_ENVIO_XML"),
                                              QStringLiteral("SEQUENCIA"), 1)
            : dmGeral->BuscaProximoNumero(1, 1, QStringLiteral("GER_LOG_ENVIO_XML"), QStringLiteral("SEQUENCIA"), 1),
        QStringLiteral("GER_LOG_ENVIO_XML"), QStringLiteral("SEQUENCIA"));
    const QString banco = Aplicacao->BancoDados();
    const QString sql =
        QStringLiteral("INSERT INTO GER_LOG_ENVIO_XML (SEQUENCIA, EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                       "SERIE_NOTA_FISCAL, DTA_EMISSAO_NOTA_FISCAL, DTA_ENVIO_EMAIL, CLIENTE, E_MAIL, "
                       "OCORRENCIA_ENVIO) VALUES (") +
        rtl::IntToStr(sequencia) + QLatin1Char(',') + rtl::IntToStr(pEmpresa) + QLatin1Char(',') +
        rtl::IntToStr(pRevenda) + QLatin1Char(',') + rtl::IntToStr(pNroNota) + QLatin1Char(',') +
        rtl::QuotedStr(pSerie) + QLatin1Char(',') + DataPSql(banco, pDataDocumento) + QLatin1Char(',') +
        DataHoraPSql(banco, rtl::Now()) + QLatin1Char(',') + rtl::IntToStr(pCliente) + QLatin1Char(',') +
        rtl::QuotedStr(pEmail) + QLatin1Char(',') + rtl::QuotedStr(pOcorrencia) + QLatin1Char(')');
    if (!conexao_->ExecutaDML(sql)) throw rtl::Exception(conexao_->GetMensagemErro());
}

// Writes the send log once on every return and before any exception leaves. Number, series, client
// and date start from the arguments, 0 and 0, and the steps update them by reference, so an ECF
// lookup logs the invoice's real number and series.
bool TdmNotaFiscalEletronica::EnviaEmailNFe(int PEmpresa, int PRevenda, int PNumeroNota, int PContador,
                                            const QString& PSerie, const QString& PTransacao, const QString& PChaveNFe,
                                            const QString& PDestinatario, bool PAlteraDestinatario, bool PEnviar,
                                            const QByteArray& PXmlEnvioEventoCarta, const QString& PCartaPDF) {
    TCursorEspera cursor;
    QString ocorrencia;
    int numero = PNumeroNota, cliente = 0;
    QString serie = PSerie;
    rtl::TDateTime dataDocumento = 0;
    bool resultado = false;
    // Any path that leaves ocorrencia empty is logged as "E-mail enviado.", the early returns in
    // the steps included.
    auto registra = [&] {
        GravaLogEnvioEmailXML(PEmpresa, PRevenda, numero, cliente, dataDocumento, serie, PDestinatario,
                              ocorrencia.isEmpty() ? QStringLiteral("E-mail enviado.") : ocorrencia);
    };
    try {
        resultado = EnviaEmailNFeEtapas(PEmpresa, PRevenda, PContador, PTransacao, PChaveNFe, PDestinatario,
                                        PAlteraDestinatario, PEnviar, PXmlEnvioEventoCarta, PCartaPDF, numero, serie,
                                        cliente, dataDocumento, ocorrencia);
    } catch (...) {
        registra();
        throw;
    }
    registra();
    return resultado;
}

// Returns true when there is nothing to send, when the dealer turns e-mail off, or when the
// message went out. Returns false, with ocorrencia set and an error dialog, for a missing file, a
// refused send or an rtl::Exception. Other exception types reach EnviaEmailNFe unhandled.
bool TdmNotaFiscalEletronica::EnviaEmailNFeEtapas(int PEmpresa, int PRevenda, int PContador,
                                                  const QString& PTransacao, const QString& PChaveNFe,
                                                  const QString& PDestinatario, bool PAlteraDestinatario,
                                                  bool PEnviar, const QByteArray& PXmlEnvioEventoCarta,
                                                  const QString& PCartaPDF, int& numero, QString& serie, int& cliente,
                                                  rtl::TDateTime& dataDocumento, QString& ocorrencia) {
    // 2.-3.
    if (PAlteraDestinatario && !PEnviar) return false;
    // Without a key or a recipient nothing is sent and no occurrence is set.
    if (PChaveNFe.isEmpty() || PDestinatario.isEmpty()) return true;
    QString lista = PDestinatario;
    // Recipients may be separated by ';' or ','; "a@x;b@y" becomes "a@x,b@y" for the recipient
    // list, the failure text and the history row.
    lista.replace(QLatin1Char(';'), QLatin1Char(','));

    QString arquivoPdf;
    // The DANFE PDF exists only after step 10. The refused send, the success path and the
    // rtl::Exception handler each call this, while the correction XML and the B2B document are
    // left to temporarios.
    auto apagaPdf = [&] {
        if (!arquivoPdf.isEmpty() && QFile::exists(arquivoPdf)) QFile::remove(arquivoPdf);
    };
    // Declared outside the try, so the attachments outlive the send and are removed when the
    // method returns, by any route.
    TAnexosTemporarios temporarios;
    TEmailTarnekObject email;
    QString servidor;
    try {
        // 4. The invoice.
        const bool ecf = serie == QLatin1String("ECF");
        const QString consulta = QStringLiteral(
            "SELECT CAPA.DTA_DOCUMENTO, CAPA.STATUS, CAPA.NOTA_REFERENTE_CUPOM, CAPA.NUMERO_CUPOM, "
            "CAPA.NUMERO_NOTA_FISCAL, CAPA.SERIE_NOTA_FISCAL, NFE.NFCE_DANFE, CLI.NOME, CLI.CONSIDERA_NFE_B2B, "
            "COALESCE(CLI.CLIENTE, 0) AS CLIENTE, ADI.DTA_B2B_PREVISAO_ENTREGA, DEP.NFE_ENVIA_PDF "
            "FROM FAT_MOVIMENTO_CAPA CAPA "
            "LEFT JOIN FAT_MOVIMENTO_NFE NFE ON NFE.EMPRESA = CAPA.EMPRESA AND NFE.REVENDA = CAPA.REVENDA AND "
            "NFE.NUMERO_NOTA_FISCAL = CAPA.NUMERO_NOTA_FISCAL AND NFE.SERIE_NOTA_FISCAL = CAPA.SERIE_NOTA_FISCAL AND "
            "NFE.TIPO_TRANSACAO = CAPA.TIPO_TRANSACAO AND NFE.CONTADOR = CAPA.CONTADOR "
            "@CLIENTE@ JOIN FAT_CLIENTE CLI ON CLI.CLIENTE = CAPA.CLIENTE "
            "LEFT JOIN FAT_DADO_ADICIONAL ADI ON ADI.EMPRESA = CAPA.EMPRESA AND ADI.REVENDA = CAPA.REVENDA AND "
            "ADI.CONTATO = CAPA.CONTATO "
            "LEFT JOIN GER_DEPARTAMENTO DEP ON DEP.EMPRESA = CAPA.EMPRESA AND DEP.REVENDA = CAPA.REVENDA AND "
            "DEP.DEPARTAMENTO = CAPA.DEPARTAMENTO "
            "WHERE CAPA.EMPRESA = :EMPRESA AND CAPA.REVENDA = :REVENDA AND CAPA.TIPO_TRANSACAO = :TIPO AND "
            "CAPA.CONTADOR = :CONTADOR AND @NOTA@");
        QString sql = consulta;
        // A LEFT join here, so an invoice without a client row is still returned, with CLIENTE 0
        // from COALESCE.
        sql.replace(QLatin1String("@CLIENTE@"), QLatin1String("LEFT"));
        QVariantMap parametros{
            {"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"TIPO", PTransacao}, {"CONTADOR", PContador}};
        // With series "ECF" the invoice is found by access key instead of by number and series,
        // and the row found then supplies both.
        if (ecf) {
            sql.replace(QLatin1String("@NOTA@"), QLatin1String("CAPA.NFE_CHAVE_ACESSO = :CHAVE"));
            parametros.insert("CHAVE", PChaveNFe);
        } else {
            sql.replace(QLatin1String("@NOTA@"),
                        QLatin1String("CAPA.NUMERO_NOTA_FISCAL = :NUMERO AND CAPA.SERIE_NOTA_FISCAL = :SERIE"));
            parametros.insert("NUMERO", numero);
            parametros.insert("SERIE", serie);
        }
        const QVariantMap nota = LinhaAux(sql, parametros);
        // With an empty result, the number and series stay as passed in.
        if (ecf && !nota.isEmpty()) {
            serie = nota.value("SERIE_NOTA_FISCAL").toString();
            numero = nota.value("NUMERO_NOTA_FISCAL").toInt();
        }
        QVariantMap dados = nota;
        const QDateTime documento = nota.value("DTA_DOCUMENTO").toDateTime();
        // An invalid or missing date gives 0 for the log and an empty text for @DATA_EMISSAO@.
        dataDocumento = documento.isValid() ? rtl::FromQDateTime(documento) : 0;
        const QString dataTexto = documento.isValid() ? documento.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        const QString danfeNfce = nota.value("NFCE_DANFE").toString();
        // 5. An invoice issued for a receipt takes the receipt's own movement.
        const bool cupom = nota.value("NOTA_REFERENTE_CUPOM").toString() == QLatin1String("S") &&
                           !nota.value("NUMERO_CUPOM").toString().isEmpty();
        // Parameters of the movement whose client and carrier are used. For an invoice issued for
        // a receipt, NUMERO and SERIE become the receipt's: invoice 1234 with NUMERO_CUPOM 55 is
        // queried with NUMERO 55 and SERIE "ECF", here and in step 12.
        QVariantMap movimento{{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"TIPO", PTransacao},
                              {"CONTADOR", PContador}, {"NUMERO", numero}, {"SERIE", serie}};
        if (cupom) {
            sql = consulta;
            // Dropping the placeholder leaves a plain inner JOIN on the client, so a receipt
            // movement without a client row gives an empty map: client 0, and an empty name and
            // status.
            sql.replace(QLatin1String("@CLIENTE@"), QString());
            sql.replace(QLatin1String("@NOTA@"),
                        QLatin1String("CAPA.NUMERO_NOTA_FISCAL = :NUMERO AND CAPA.SERIE_NOTA_FISCAL = :SERIE"));
            movimento.insert("NUMERO", nota.value("NUMERO_CUPOM").toInt());
            movimento.insert("SERIE", QStringLiteral("ECF"));
            dados = LinhaAux(sql, movimento);
        }
        // When there is a receipt, the client, name, status, B2B flag, delivery date and
        // department PDF flag come from the receipt's row. The NFC-e DANFE and the date stay from
        // the invoice's row.
        cliente = dados.value("CLIENTE").toInt();
        const QString nome = dados.value("NOME").toString();
        const QString status = dados.value("STATUS").toString();
        const bool b2b = dados.value("CONSIDERA_NFE_B2B").toString() == QLatin1String("S");
        const QDateTime entrega = dados.value("DTA_B2B_PREVISAO_ENTREGA").toDateTime();
        const bool pdfDepartamento = dados.value("NFE_ENVIA_PDF").toString() == QLatin1String("S");

        // 6. The dealer's settings.
        const QVariantMap revenda = LinhaAux(
            QStringLiteral("SELECT * FROM GER_REVENDA WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA"),
            {{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}});
        auto r = [&](const char* coluna) { return revenda.value(QLatin1String(coluna)).toString(); };
        // Returns true with the reason in ocorrencia, so the log records why nothing was sent.
        if (r("NFE_ENVIA_EMAIL") != QLatin1String("S")) {
            ocorrencia = QStringLiteral("E-mail não enviado.(Parâmentro <Envia E-Mail da NF-e> desmarcado.)");
            return true;
        }
        servidor = r("NFE_SERVIDOR_EMAIL");
        bool portaOk = false;
        // A port that is not an integer, an empty one included, falls back to 25; a timeout of
        // zero or less becomes 10.
        int porta = r("NFE_PORTA_EMAIL").toInt(&portaOk);
        if (!portaOk) porta = 25;
        int espera = revenda.value("READTIMEOUT").toInt();
        if (espera < 1) espera = 10;
        const QString senha = DeCript(r("NFE_SENHA_EMAIL"));
        const QString numeroTexto = QString::number(numero);

        // 7.-8. The message.
        IdMsg.Clear();
        QString corpo = r("NFE_MENSAGEM_EMAIL");
        // The template's stored markers become a line feed and a carriage return.
        Troca(corpo, QStringLiteral("<@#>"), QStringLiteral("\n"));
        Troca(corpo, QStringLiteral("<@$>"), QStringLiteral("\r"));
        Troca(corpo, QStringLiteral("@NUMERO_NOTA@"), numeroTexto);
        Troca(corpo, QStringLiteral("@DATA_EMISSAO@"), dataTexto);
        Troca(corpo, QStringLiteral("@CHAVE_NOTA@"), PChaveNFe);
        // Each client-name placeholder first gets the carrier placeholder after it, and then the
        // name is filled in: "Prezado @NOME_CLIENTE@," becomes "Prezado ACME /
        // @NOME_TRANSPORTADOR@,". QString::replace does not rescan the text it inserts, so this
        // does not loop. A template without @NOME_CLIENTE@ never gets a carrier line.
        Troca(corpo, QStringLiteral("@NOME_CLIENTE@"), QStringLiteral("@NOME_CLIENTE@ ") + kTransportador);
        Troca(corpo, QStringLiteral("@NOME_CLIENTE@"), nome);
        const bool carta = !PXmlEnvioEventoCarta.isEmpty();
        QString assunto = (carta ? QStringLiteral("Carta de correção - ") : QString()) + r("NFE_ASSUNTO_EMAIL");
        Troca(assunto, QStringLiteral("@NUMERO_NOTA@"), numeroTexto);
        Troca(assunto, QStringLiteral("@DATA_EMISSAO@"), dataTexto);
        Troca(assunto, QStringLiteral("@CHAVE_NOTA@"), PChaveNFe);
        Troca(assunto, QStringLiteral("@NOME_CLIENTE@"), nome);
        // IdMsg is a member shared between calls, which is why it was cleared just above. The
        // sending address serves as the sender name and the reply-to as well.
        IdMsg.From.Address = r("NFE_EMAIL_ENVIO");
        IdMsg.From.Name = r("NFE_EMAIL_ENVIO");
        IdMsg.ReplyTo.SetText(r("NFE_EMAIL_ENVIO"));
        IdMsg.Subject = assunto;
        IdMsg.Recipients.SetText(lista);
        QString copia = r("NFE_EMAIL_COPIA").trimmed();
        // The trailing comma lets step 13 append the carrier's address directly; an empty copy
        // setting stays empty.
        if (!copia.isEmpty()) copia += QLatin1Char(',');
        IdMsg.CCList.SetText(copia);

        // 9. A correction letter: its event XML in the program's folder and its PDF.
        QString situacao = status;
        if (carta) {
            QString carimbo = rtl::DateToStr(rtl::Date()) + rtl::TimeToStr(rtl::Time());
            carimbo.remove(QLatin1Char(':'));
            carimbo.remove(QLatin1Char('/'));
            const QString arquivo = nfe::ArquivoDaChave(Aplicacao->PastaPrograma(),
                                                        QStringLiteral("Carta_Correcao_") + carimbo + QLatin1Char('_'),
                                                        PChaveNFe, QStringLiteral(".xml"));
            temporarios.arquivos << arquivo;
            os::WriteWholeFile(arquivo, PXmlEnvioEventoCarta + "\r\n");
            IdMsg.AdicionaAnexo(arquivo);
            if (!PCartaPDF.isEmpty()) IdMsg.AdicionaAnexo(PCartaPDF);
            // Forcing "R" skips steps 10 and 11, so a correction e-mail carries only the letter's
            // XML and, when given, its PDF.
            situacao = QStringLiteral("R");
        }

        // The issued-invoice folder holds both the -nfe.xml and the -can.xml files looked up
        // below.
        const QString pasta = r("PASTA_NFE_EMITIDA");
        // 10. The NF-e XML (or its B2B document) and the DANFE.
        if (situacao != QLatin1String("C") && situacao != QLatin1String("R")) {
            const QString arquivoXml = nfe::ArquivoDaChave(pasta, {}, PChaveNFe, QStringLiteral("-nfe.xml"));
            QFile f(arquivoXml);
            // A missing or unreadable XML ends the call before anything is sent.
            if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
                ocorrencia = QStringLiteral("Arquivo XML da NF-e não encontrado no PATH: <") + arquivoXml +
                             QLatin1Char('>');
                ErroDialogo(ocorrencia);
                return false;
            }
            QString xml = QString::fromUtf8(f.readAll());
            f.close();
            QString anexo = arquivoXml;
            if (b2b) {
                const QString documentoB2B =
                    nfe::GeraXmlB2B(xml, entrega.isValid() ? rtl::FromQDateTime(entrega) : 0);
                // An empty B2B result keeps the issued file as the attachment and the original XML
                // for the DANFE. Otherwise the B2B text is written under the issued file's name in
                // the e-mail's own folder and also drives the DANFE.
                if (!documentoB2B.isEmpty()) {
                    xml = documentoB2B;
                    anexo = nfe::ArquivoDaChave(temporarios.PastaPropria(), {}, PChaveNFe, QStringLiteral("-nfe.xml"));
                    os::WriteWholeFile(anexo, xml.toUtf8());
                }
            }
            IdMsg.AdicionaAnexo(anexo);
            // Both the dealer's flag and the department's flag must be "S"; a movement without a
            // department row has no flag, so it gets no PDF.
            if (r("NFE_ENVIA_PDF") == QLatin1String("S") && pdfDepartamento) {
                const QString logo = QString::fromLatin1(revenda.value("LOGOMARCA").toByteArray());
                SalvarDanfePDF(xml, danfeNfce, logo, PChaveNFe, arquivoPdf);
                if (!arquivoPdf.isEmpty()) IdMsg.AdicionaAnexo(arquivoPdf);
            }
        }
        // 11. A cancelled invoice: its cancellation XML.
        if (situacao == QLatin1String("C")) {
            const QString arquivoCan = nfe::ArquivoDaChave(pasta, {}, PChaveNFe, QStringLiteral("-can.xml"));
            // Only the file's existence is checked here, not that it opens.
            if (!QFile::exists(arquivoCan)) {
                ocorrencia = QStringLiteral("Arquivo XML de cancelamento da NF-e não encontrado no PATH: <") +
                             arquivoCan + QLatin1Char('>');
                ErroDialogo(ocorrencia);
                return false;
            }
            IdMsg.AdicionaAnexo(arquivoCan);
        }
        // 12.-13. The carrier's copy and line.
        if (r("ENVIA_NFE_TRANSPORTADORA") == QLatin1String("S")) {
            // Inner joins with FIRST 1 give at most one carrier row, and none when the movement
            // has no additional data or no carrier client.
            const QVariantMap transportador = LinhaAux(
                QStringLiteral(
                    "SELECT FIRST 1 T.E_MAIL_TRABALHO, T.E_MAIL_CASA, T.NOME FROM FAT_MOVIMENTO_CAPA CAPA "
                    "JOIN FAT_DADO_ADICIONAL ADI ON ADI.EMPRESA = CAPA.EMPRESA AND ADI.REVENDA = CAPA.REVENDA AND "
                    "ADI.CONTATO = CAPA.CONTATO JOIN FAT_CLIENTE T ON T.CLIENTE = ADI.TRANSPORTADOR "
                    "WHERE CAPA.EMPRESA = :EMPRESA AND CAPA.REVENDA = :REVENDA AND CAPA.TIPO_TRANSACAO = :TIPO AND "
                    "CAPA.NUMERO_NOTA_FISCAL = :NUMERO AND CAPA.SERIE_NOTA_FISCAL = :SERIE AND "
                    "CAPA.CONTADOR = :CONTADOR"),
                movimento);
            if (!transportador.isEmpty()) {
                QString endereco = transportador.value("E_MAIL_TRABALHO").toString().trimmed();
                // The work address is preferred, and the home address is used only when the work
                // one is blank; with neither, the copy list and the body get no carrier.
                if (endereco.isEmpty()) endereco = transportador.value("E_MAIL_CASA").toString().trimmed();
                if (!endereco.isEmpty()) {
                    IdMsg.CCList.SetText(copia + endereco);
                    Troca(corpo, kTransportador,
                          kCRLF + QStringLiteral("Transportador: ") + transportador.value("NOME").toString());
                }
            }
        }
        Troca(corpo, kTransportador, QString());
        IdMsg.Body = QStringList{corpo};

        // 14. The send; one the sender answers False for takes the failure road.
        const bool enviado =
            r("NFE_UTILIZA_OFFICE_365") == QLatin1String("S")
                ? email.Enviar365(servidor, r("NFE_USUARIO_EMAIL"), senha, porta, IdMsg, espera)
                : email.Enviar(servidor, r("NFE_USUARIO_EMAIL"), senha, porta,
                               r("NFE_UTILIZA_SSL_EMAIL") == QLatin1String("S"), IdMsg, espera);
        // The Office 365 flag picks Enviar365, which takes no SSL flag; otherwise the SSL setting
        // is passed to Enviar.
        if (!enviado) {
            IdMsg.Clear();
            apagaPdf();
            const int codigo = email.UltimoCodigo();
            QString dica;
            // Code 250 gets a hint about the recipient, and 530 or 535 a hint about the dealer's
            // mail settings; other codes get none. A code of 0 or less gives only the generic
            // text.
            if (codigo == 250) dica = kCRLF + QStringLiteral("Solução: Verifique o endereço do destinatário.");
            else if (codigo == 530 || codigo == 535)
                dica = kCRLF +
                       QStringLiteral("Solução: Verifique a configuração de e-mail do cadastro de Empresa/Revenda.");
            // For code 535 the text holds the recipients, the server name, "Código: 535", the
            // trimmed last reply and the settings hint, one per line.
            ocorrencia = codigo > 0 ? QStringLiteral("Endereço de e-mail: ") + lista + kCRLF +
                                          QStringLiteral("Resposta do Servidor: ") + servidor + kCRLF +
                                          QStringLiteral("Código: ") + QString::number(codigo) + kCRLF +
                                          QStringLiteral("Descricao: ") + email.UltimaResposta().trimmed() + dica
                                    : QStringLiteral("E-mail não enviado. Verifique as configurações");
            ErroDialogo(ocorrencia);
            return false;
        }

        // 15.
        IdMsg.Clear();
        apagaPdf();
        // The history row uses user 0 and type 'E'. A failed insert throws, and the handler below
        // then returns false and shows the error, although the message has already gone.
        const QString historico =
            QStringLiteral("INSERT INTO GER_NFE_HISTORICO (CHAVE_ACESSO, DTA_MOVIMENTO, DES_MOVIMENTO, USUARIO, "
                           "DES_OBSERVACAO, TIPO) VALUES (") +
            rtl::QuotedStr(PChaveNFe) + QLatin1Char(',') + DataHoraPSql(Aplicacao->BancoDados(), rtl::Now()) +
            QStringLiteral(",'Envio de email da NFe',0,") + rtl::QuotedStr(QStringLiteral("Destinatário(s): ") + lista) +
            QStringLiteral(",'E')");
        if (!conexao_->ExecutaDML(historico)) throw rtl::Exception(conexao_->GetMensagemErro());
        return true;
    } catch (const rtl::Exception& e) {
        IdMsg.Clear();
        apagaPdf();
        ocorrencia = e.Message;
        // Only rtl::Exception is handled here; an exception with no message is logged with the
        // generic text.
        if (ocorrencia.isEmpty()) ocorrencia = QStringLiteral("E-mail não enviado. Verifique as configurações");
        ErroDialogo(ocorrencia);
        return false;
    }
}

// Automatic e-mails of the server module: the file of a scheduled report, an NFS-e notice, a rental receipt, a
// payment notice to a supplier and the notice of open receivable titles to each customer. Each reads one of
// the dealer's two mail accounts, builds one message and hands it to the SMTP sender; a message the sender did
// not deliver is a failure, told the way each operation tells its failures.
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/smtp/email_tarnek_object.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Subject of the internal message that AvisaFalhaEmail leaves for the return user when a
// general-account send fails.
const QString kAssuntoFalha = QStringLiteral("Erro ao enviar e-mail de geração autom.");
const QString kAssuntoPadrao = QStringLiteral("E-mail Automático");
// Used for every money value in the notices: two decimals and thousands grouping, so 1234.5 shows
// as 1,234.50 under the usual separators.
const QString kFormatoValor = QStringLiteral("###,###,###,##0.00");
// What a failed send says: the sender keeps no text of its own.
const QString kNaoAceita = QStringLiteral("O servidor de e-mail não aceitou a mensagem.");
// Opening of every failure notice. The scheduled report appends the attachment path right after
// it; the other callers go straight to a line break.
const QString kFalhaAgendado = QStringLiteral("Ocorreu um erro ao enviar o relatório agendado ");
const QString kDetalhes = QStringLiteral("Abaixo seguem maiores detalhes sobre o ocorrido:");

// Both read 0 when no application session exists, so queries then look for company and dealer 0.
int EmpresaSessao() { return Aplicacao ? Aplicacao->Empresa() : 0; }
int RevendaSessao() { return Aplicacao ? Aplicacao->Revenda() : 0; }

// One of the dealer's mail accounts, and who is told when the general one fails (null: nobody).
struct TContaEmail {
    // Mensagem and Assunto are filled only for the NF-e account. NomeFantasia is filled only for
    // the general one. SenhaCifrada stays enciphered until Envia needs it.
    QString Usuario, SenhaCifrada, Servidor, Remetente, NomeFantasia, Mensagem, Assunto;
    // TempoLimite starts at 10, the same value the TempoLimite function gives for a zero or
    // negative setting.
    int Porta = 0, TempoLimite = 10;
    bool SSL = false, Provedor = false;
    QVariant UsuarioRetorno;
};

// READTIMEOUT in seconds: 0 or less is 10.
int TempoLimite(int segundos) { return segundos < 1 ? 10 : segundos; }

// A missing column is not checked here; it goes through FieldByName unchanged.
QString Texto(const dal::TDataSet& ds, const char* coluna) {
    return ds.FieldByName(QLatin1String(coluna))->AsString();
}
// Only an exact uppercase "S" counts as yes; "s", "N" and an empty value are all false.
bool Sim(const dal::TDataSet& ds, const char* coluna) { return Texto(ds, coluna) == QLatin1String("S"); }

// The general account (columns without prefix) or the NF-e account ("NFE_") of the dealer's row; an empty
// account without a row.
TContaEmail LeConta(const dal::TDataSet& revenda, bool nfe) {
    TContaEmail c;
    // With no row, the account keeps its defaults: empty strings, port 0, a ten-second limit and a
    // null return user.
    if (revenda.Eof()) return c;
    // Picks the column name by account; for example, col("HOST_EMAIL", "NFE_SERVIDOR_EMAIL") reads
    // NFE_SERVIDOR_EMAIL when nfe is true.
    auto col = [&](const char* geral, const char* daNfe) { return nfe ? daNfe : geral; };
    c.Usuario = Texto(revenda, col("USUARIO_EMAIL", "NFE_USUARIO_EMAIL"));
    c.SenhaCifrada = Texto(revenda, col("SENHA_EMAIL", "NFE_SENHA_EMAIL"));
    c.Servidor = Texto(revenda, col("HOST_EMAIL", "NFE_SERVIDOR_EMAIL"));
    c.Porta = revenda.FieldByName(QLatin1String(col("PORT_EMAIL", "NFE_PORTA_EMAIL")))->AsInteger();
    c.SSL = Sim(revenda, col("UTILIZA_SSL_EMAIL", "NFE_UTILIZA_SSL_EMAIL"));
    c.Provedor = Sim(revenda, col("UTILIZA_OFFICE_365", "NFE_UTILIZA_OFFICE_365"));
    // READTIMEOUT has no NF-e twin, so both accounts share the same limit.
    c.TempoLimite = TempoLimite(revenda.FieldByName(QStringLiteral("READTIMEOUT"))->AsInteger());
    if (nfe) {
        c.Remetente = Texto(revenda, "NFE_EMAIL_ENVIO");
        c.Mensagem = Texto(revenda, "NFE_MENSAGEM_EMAIL");
        c.Assunto = Texto(revenda, "NFE_ASSUNTO_EMAIL");
    } else {
        c.Remetente = Texto(revenda, "EMAIL_AGENDA");
        c.NomeFantasia = Texto(revenda, "NOME_FANTASIA");
        // A null USUARIO_RETORNO leaves the QVariant null, and AvisaFalhaEmail then tells nobody.
        const dal::TField* retorno = revenda.FieldByName(QStringLiteral("USUARIO_RETORNO"));
        if (!retorno->IsNull()) c.UsuarioRetorno = retorno->AsInteger();
    }
    return c;
}

// The sending rule: the provider mode always negotiates TLS and authenticates, otherwise the SSL flag decides.
// A message the sender did not deliver raises, with the sender's reason, so that each operation tells it as its
// failure.
void Envia(const TContaEmail& conta, const TMensagemEmail& mensagem) {
    // The password is deciphered on every send and is held only for the length of this call.
    const QString senha = DeCript(conta.SenhaCifrada);
    TEmailTarnekObject envio;
    const bool enviado =
        conta.Provedor
            ? envio.Enviar365(conta.Servidor, conta.Usuario, senha, conta.Porta, mensagem, conta.TempoLimite)
            : envio.Enviar(conta.Servidor, conta.Usuario, senha, conta.Porta, conta.SSL, mensagem,
                           conta.TempoLimite);
    // A failed send raises kNaoAceita, followed by a space and the sender's reason when it gives
    // one.
    if (!enviado)
        throw rtl::Exception(envio.UltimoErro().isEmpty() ? kNaoAceita : kNaoAceita + QLatin1Char(' ') + envio.UltimoErro());
}

// Escapes only &, < and >. The ampersand goes first so the entities added afterwards are not
// escaped again.
QString EscapaHtml(QString texto) {
    return texto.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

const QString kEstiloCelula = QStringLiteral("border-color: #000000; border-style: solid; padding: 1px;");

// Leaves the <td> open on purpose; every caller appends "</td>" itself, and the last cell of a row
// appends "</td></tr>".
QString Celula(int largura, const char* alinhamento, const QString& conteudo) {
    return QStringLiteral("<td width=%1 valign=top style=\"%2\"><p align=%3>%4</p>")
        .arg(QString::number(largura), kEstiloCelula, QLatin1String(alinhamento), conteudo);
}

// Opens the body but never closes it; EnviaEmailsTitulosReceber appends the paragraphs and then
// "</body></html>".
const QString kCabecalhoHtml = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"
    "<html><head><title></title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<style type=\"text/css\"><!--\n"
    "body {\n  margin: 5px 5px 5px 5px;\n  background-color: #ffffff;\n}\n"
    "body, table, span.rvts0 {\n  font-size: 10pt;\n  font-family: 'Arial', 'Helvetica', sans-serif;\n"
    "  font-style: normal;\n  font-weight: normal;\n  color: #000000;\n  text-decoration: none;\n}\n"
    "span.rvts1 {\n  font-weight: bold;\n}\n"
    "p,ul,ol {\n  text-align: left;\n  text-indent: 0px;\n  padding: 0px 0px 0px 0px;\n  margin: 0px 0px 0px 0px;\n}\n"
    "--></style>\n</head>\n<body>");

// One open receivable title of the packet.
struct TTituloReceber {
    // These stay as the packet's raw values so the UPDATE can use them as parameters unchanged.
    // Cliente is an int because the grouping compares it.
    QVariant Empresa, Revenda, Titulo, Duplicata;
    int Cliente = 0;
    QString Nome, Vencimento;
    double Valor = 0;
};

// The notice's table of the customer's titles: four headings, one row per title.
QString TabelaTitulos(const QList<TTituloReceber>& titulos) {
    QString t = QStringLiteral("<div><table border=1 cellpadding=1 cellspacing=2 style=\"border-color: #000000; "
                               "border-style: solid; border-spacing: 2px;\">");
    t += QStringLiteral("<tr valign=top>");
    // The heading texts already hold HTML entities, so they go into the cells without EscapaHtml.
    const struct {
        int largura;
        const char* titulo;
    } cabecalhos[] = {{115, "T&#237;tulo"}, {134, "Parcela"}, {137, "Data de Vencimento"}, {126, "Valor"}};
    for (const auto& c : cabecalhos)
        t += Celula(c.largura, "center", QStringLiteral("<b>%1</b>").arg(QLatin1String(c.titulo))) +
             QStringLiteral("</td>");
    t += QStringLiteral("</tr>");
    for (const TTituloReceber& r : titulos) {
        t += QStringLiteral("<tr valign=top>");
        // Each data row has four cells in heading order: title, installation (duplicata), due date
        // and value. Only the value is right-aligned.
        t += Celula(115, "center", EscapaHtml(r.Titulo.toString())) + QStringLiteral("</td>");
        t += Celula(115, "center", EscapaHtml(r.Duplicata.toString())) + QStringLiteral("</td>");
        t += Celula(115, "center", EscapaHtml(r.Vencimento)) + QStringLiteral("</td>");
        t += Celula(115, "right", EscapaHtml(rtl::FormatFloat(kFormatoValor, r.Valor))) + QStringLiteral("</td></tr>");
    }
    return t + QStringLiteral("</table></div>");
}

// The session dealer's row on the general server module's data set.
const dal::TDataSet& AbreRevendaAtual(TdmGeralServer& geral) {
    // The data set belongs to the general module. The reference returned below stays valid only
    // until the next call closes and reopens it, so LeConta copies the fields out at once.
    auto* sds = geral.FindComponentAs<dal::TSQLDataSet>(QStringLiteral("sdsRevendaAtual"));
    sds->Close();
    sds->ParamByName(QStringLiteral("EMPRESA"))->SetValue(EmpresaSessao());
    sds->ParamByName(QStringLiteral("REVENDA"))->SetValue(RevendaSessao());
    sds->Open();
    return *sds;
}

// The message body of the automatic login's scheduled entry.
QString AbreAgendaAutomatica(TdmGeralServer& geral) {
    // Only the automatic-login road sets these; without them the conversion fails.
    const int menu = rtl::StrToInt(Aplicacao ? Aplicacao->MenuLoginAutomatico() : QString());
    const int contador = rtl::StrToInt(Aplicacao ? Aplicacao->ProcessoLoginAutomatico() : QString());
    // The menu and counter pick the scheduled entry. With no matching row, the body is empty.
    auto* sds = geral.FindComponentAs<dal::TSQLDataSet>(QStringLiteral("sdsAgenda"));
    sds->Close();
    sds->ParamByName(QStringLiteral("MENU"))->SetValue(menu);
    sds->ParamByName(QStringLiteral("CONTADOR"))->SetValue(contador);
    sds->Open();
    const QString corpo = sds->Eof() ? QString() : sds->FieldByName(QStringLiteral("CORPO_MENSAGEM"))->AsString();
    // Closed once the body is read, so the next call starts from a closed data set.
    sds->Close();
    return corpo;
}

// The failure notice of the general account: an internal message to the return user, none without one.
void AvisaFalhaEmail(TdmGeralServer& geral, const QVariant& usuarioRetorno, const QString& texto) {
    // Only the general account sets a return user, so any NF-e account failure routed here would
    // be dropped.
    if (usuarioRetorno.isNull()) return;
    // Sender 0. Single quotes are removed from the text before it is stored.
    geral.GravaMensagem(0, usuarioRetorno.toInt(), kAssuntoFalha, QString(texto).remove(QLatin1Char('\'')));
}

// The message of the scheduled and rental e-mails: from and replied to the sender, to the session's scheduled
// recipients.
void PreparaEmailAgendado(TMensagemEmail& m, const QString& remetente, const QStringList& corpo,
                          const QString& assunto) {
    // IdMsg is a shared member, so clearing here drops any attachment or recipients left from an
    // earlier message.
    m.Clear();
    m.Body = corpo;
    m.From.Address = remetente;
    m.From.Name = remetente;
    m.ReplyTo.SetText(remetente);
    m.Subject = assunto;
    // Recipients come from the session's scheduled destinations, not from the account. With no
    // session, the list is empty.
    m.Recipients.SetText(Aplicacao ? Aplicacao->AgendDest() : QString());
    m.ContentType = QStringLiteral("multipart/mixed");
}

// The customer's addresses for the notice of open titles: those flagged for it, else the work address, else
// the home address.
QString DestinatariosTitulos(TServerModule& modulo, int cliente) {
    QStringList enderecos;
    // Only addresses flagged to receive receivable notices are taken; blank ones are skipped
    // below.
    auto ds = consulta::Abre(modulo,
                             QStringLiteral(" select E_MAIL              from FAT_CLIENTE_EMAIL  where CLIENTE         = "
                                            ":CLIENTE   and RECEBE_EMAIL_TITULOS_RECEBER = 'S'"),
                             {{"CLIENTE", cliente}});
    for (; !ds->Eof(); ds->Next()) {
        const QString endereco = Texto(*ds, "E_MAIL").trimmed();
        if (!endereco.isEmpty()) enderecos << endereco;
    }
    // For example, two flagged addresses a@x and b@y give "a@x;b@y". The customer's own columns
    // are then not read.
    if (!enderecos.isEmpty()) return enderecos.join(QLatin1Char(';'));
    auto cli = consulta::Abre(modulo,
                              QStringLiteral("select E_MAIL_TRABALHO, E_MAIL_CASA from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                              {{"CLIENTE", cliente}});
    // An unknown customer, or one with neither address filled, yields an empty string, and the
    // caller then skips the customer.
    if (cli->Eof()) return {};
    const QString trabalho = Texto(*cli, "E_MAIL_TRABALHO").trimmed();
    return trabalho.isEmpty() ? Texto(*cli, "E_MAIL_CASA").trimmed() : trabalho;
}

} // namespace

// --- the scheduled report and the NFS-e notice ------------------------------------------------------------------

void TdmFuncoesGeraisServer::EnviaEmails(const QString& Anexo, const QString& Padrao) {
    // The account is read outside the try, so a failure while opening the dealer's row reaches the
    // caller instead of becoming a notice.
    const TContaEmail conta = LeConta(AbreRevendaAtual(*dmGeralServer), false);
    try {
        const QString corpo = AbreAgendaAutomatica(*dmGeralServer);
        // An empty Padrao gives the fixed subject. Otherwise the subject is the attachment's file
        // name; for example, "C:/rel/vendas.pdf" gives "vendas.pdf".
        PreparaEmailAgendado(IdMsg, conta.Remetente, {corpo}, Padrao.isEmpty() ? kAssuntoPadrao : QFileInfo(Anexo).fileName());
        // An attachment path made only of spaces counts as no attachment.
        if (!Anexo.trimmed().isEmpty()) IdMsg.AdicionaAnexo(Anexo);
        Envia(conta, IdMsg);
        // Cleared after a send as well as after a failure, so the attachment does not ride on the
        // next message built on IdMsg.
        IdMsg.Clear();
    } catch (const rtl::Exception& e) {
        IdMsg.Clear();
        AvisaFalhaEmail(*dmGeralServer, conta.UsuarioRetorno,
                        kFalhaAgendado + Anexo + QLatin1Char('\n') + kDetalhes + QLatin1Char('\n') + e.Message);
    }
}

void TdmFuncoesGeraisServer::EnviaEmailsNFSe(const QStringList& pMensagem) {
    // As in EnviaEmails, the account is read outside the try.
    const TContaEmail conta = LeConta(AbreRevendaAtual(*dmGeralServer), false);
    try {
        // The body read here is not used; the message body is pMensagem. The call still needs the
        // automatic-login settings, and a failure inside the try becomes the notice.
        AbreAgendaAutomatica(*dmGeralServer);
        PreparaEmailAgendado(IdMsg, conta.Remetente, pMensagem, kAssuntoPadrao);
        Envia(conta, IdMsg);
        IdMsg.Clear();
    } catch (const rtl::Exception& e) {
        IdMsg.Clear();
        // Unlike the scheduled report, this notice names no attachment.
        AvisaFalhaEmail(*dmGeralServer, conta.UsuarioRetorno, kFalhaAgendado + QLatin1Char('\n') + kDetalhes + QLatin1Char('\n') + e.Message);
    }
}

// --- the rental receipt ----------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::EnviaEmailsLocacao(const QString& Anexo, int /*Recibo*/, const QString& DataEmissao,
                                                QString& Retorno, const QString& NumeroNota,
                                                const QString& /*SerieNota*/, const QString& NomeCliente) {
    // An empty Retorno after the call means the receipt was sent; otherwise it holds the failure
    // text for the caller.
    Retorno.clear();
    try {
        // Uses the NF-e account, with its own template and subject, and reads it inside the try so
        // a read failure also lands in Retorno.
        const TContaEmail conta = LeConta(AbreRevendaAtual(*dmGeralServer), true);
        QString texto = conta.Mensagem;
        // Order matters. Each client tag first grows a carrier tag, then the client part becomes
        // the name, and then " / carrier" is removed. Traced: "Olá @nome_cliente@" becomes "Olá
        // @NOME_CLIENTE@ / @NOME_TRANSPORTADOR@", then "Olá Ana / @NOME_TRANSPORTADOR@", then "Olá
        // Ana ".
        const std::pair<const char*, QString> trocas[] = {
            {"<@#>", QStringLiteral("\n")},
            {"<@$>", QStringLiteral("\r")},
            {"@NUMERO_NOTA@", NumeroNota},
            {"@DATA_EMISSAO@", DataEmissao},
            {"@NOME_CLIENTE@", QStringLiteral("@NOME_CLIENTE@ / @NOME_TRANSPORTADOR@")},
            {"@NOME_CLIENTE@", NomeCliente},
            // A rental receipt has no carrier.
            {"/ @NOME_TRANSPORTADOR@", QString()},
        };
        // Every replacement ignores case, so a template tag written in lowercase is also replaced.
        for (const auto& [de, para] : trocas)
            texto.replace(QLatin1String(de), para, Qt::CaseInsensitive);
        PreparaEmailAgendado(IdMsg, conta.Remetente, {texto}, conta.Assunto);
        if (!Anexo.trimmed().isEmpty()) IdMsg.AdicionaAnexo(Anexo);
        Envia(conta, IdMsg);
        IdMsg.Clear();
    } catch (const rtl::Exception& e) {
        IdMsg.Clear();
        // The failure text goes back to the caller; no internal message is left.
        Retorno = QStringLiteral("Erro ao enviar e-mail do recibo de locação.\n") + kDetalhes + QLatin1Char('\n') +
                  e.Message;
    }
}

// --- the payment notice ----------------------------------------------------------------------------------------

void TdmFuncoesGeraisServer::EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa,
                                             const QString& prevenda, const QString& PNrotitulo,
                                             const QString& pnroduplicata, double pvalor, const QString& pdatapagto) {
    // The supplier is looked up by the customer code given as text; StrToInt rejects a non-numeric
    // value before any query runs.
    const int fornecedor = rtl::StrToInt(PDestinatario);
    QStringList enderecos;
    QString nome;
    {
        auto ds = consulta::Abre(*this,
                                 QStringLiteral(" select EMA.E_MAIL ,CLI.NOME             from FAT_CLIENTE_EMAIL EMA, "
                                                " FAT_CLIENTE CLI  where EMA.CLIENTE         = :CLIENTE   and "
                                                "EMA.CLIENTE = CLI.CLIENTE   and EMA.RECEBE_EMAIL_TITULOS_Pagar = 'S'"),
                                 {{"CLIENTE", fornecedor}});
        for (; !ds->Eof(); ds->Next()) {
            const QString endereco = Texto(*ds, "E_MAIL").trimmed();
            if (endereco.isEmpty()) continue;
            enderecos << endereco;
            // The join is on a single customer, so every row carries the same name; the one kept
            // is from the last row with an address.
            nome = Texto(*ds, "NOME").trimmed();
        }
    }
    // A supplier with no flagged address gets nothing, not even a log line.
    if (enderecos.isEmpty()) return;

    // Uses the NF-e account. The sender shown below is the account's user, not a configured sender
    // address.
    const TContaEmail conta = LeConta(AbreRevendaAtual(*dmGeralServer), true);
    const QString lista = enderecos.join(QLatin1Char(';'));
    // Line breaks inside the single body string are written as LF followed by CR.
    const QString quebra = QStringLiteral("\n\r");
    TMensagemEmail mensagem;
    mensagem.From.Name = conta.Usuario;
    mensagem.From.Address = conta.Usuario;
    // The date stamp is the current local time plus three hours.
    mensagem.Date = QDateTime::currentDateTime().addSecs(3 * 3600);
    // Replies go to the supplier's own addresses, the same list as the recipients.
    mensagem.ReplyTo.SetText(lista);
    mensagem.Subject = QStringLiteral("Pagamento de Título");
    mensagem.Recipients.SetText(lista);
    mensagem.Body << QStringLiteral("Prezado Fornecedor ") + nome + QStringLiteral(", ") + quebra +
                         QStringLiteral("Pagamento de seu Título: ") + PNrotitulo + QLatin1Char('/') + pnroduplicata +
                         quebra + QStringLiteral(" Pago em ") + pdatapagto + quebra + QStringLiteral(" Valor de ") +
                         rtl::FormatFloat(kFormatoValor, pvalor) + quebra + QStringLiteral(" Empresa: ") + pempresa +
                         QStringLiteral(", Revenda:") + prevenda + QLatin1Char('.');
    try {
        // The message is local, so unlike IdMsg nothing needs clearing after the send.
        Envia(conta, mensagem);
    } catch (const rtl::Exception& e) {
        // Nobody waits for this notice: the failure goes to the program's log, or to the standard error when even
        // the log cannot take it.
        const QString linha =
            QStringLiteral("Pagamento de Título %1/%2 para %3: %4").arg(PNrotitulo, pnroduplicata, lista, e.Message);
        EscreveLog(CaminhoArquivo(Aplicacao ? Aplicacao->PastaPrograma() : QString(), QStringLiteral("logemail.txt")),
                   linha);
    }
}

// --- the receivable titles -------------------------------------------------------------------------------------

bool TdmFuncoesGeraisServer::EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo,
                                                       const QString& pEmailUsuario, const QString& pDestinatarios) {
    const TContaEmail conta = LeConta(AbreRevendaAtual(*dmGeralServer), false);
    try {
        QString html = kCabecalhoHtml;
        // Compiled once and shared by all calls. It splits on CR LF, lone CR or lone LF.
        static const QRegularExpression quebras(QStringLiteral("\r\n|\r|\n"));
        QString conteudo = pConteudo;
        // CR LF pairs become <br> before the split, so only lone CR or LF start new paragraphs.
        // For example, "A\r\nB\nC" gives the paragraphs "A<br>B" and "C".
        conteudo.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        for (const QString& linha : conteudo.split(quebras))
            html += QStringLiteral("<p>") + linha + QStringLiteral("</p><br>");
        html += QStringLiteral("</body></html>");

        TMensagemEmail mensagem;
        // Declared UTF-8, matching the charset in kCabecalhoHtml's meta tag.
        mensagem.ContentType = QStringLiteral("multipart/mixed; charset=\"utf-8\"");
        mensagem.TextPartType = QStringLiteral("text/html;charset=\"utf-8\"");
        mensagem.Body << html;
        // Shows the dealer's trade name over the scheduled-mail address of the general account.
        // Replies go to the user given by the caller.
        mensagem.From.Name = conta.NomeFantasia;
        mensagem.From.Address = conta.Remetente;
        mensagem.ReplyTo.SetText(pEmailUsuario);
        mensagem.Date = QDateTime::currentDateTime();
        mensagem.Recipients.SetText(pDestinatarios);
        mensagem.Subject = pAssunto;
        Envia(conta, mensagem);
        // True only when the sender delivered. Any rtl::Exception inside the try gives false after
        // the notice.
        return true;
    } catch (const rtl::Exception& e) {
        // The same notice as the NFS-e failure, sent to the general account's return user.
        AvisaFalhaEmail(*dmGeralServer, conta.UsuarioRetorno, kFalhaAgendado + QLatin1Char('\n') + kDetalhes + QLatin1Char('\n') + e.Message);
        return false;
    }
}

void TdmFuncoesGeraisServer::PreparaEmailTitulosReceber(const dal::TDataPacket& pcdsPvAux) {
    QString assunto, modelo, responder;
    {
        auto ds = consulta::Abre(*this,
                                 QStringLiteral("select EMAIL_TITULOS_ASSUNTO, EMAIL_TITULOS_CONTEUDO from "
                                                "FIN_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                 {{"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}});
        if (!ds->Eof()) {
            assunto = Texto(*ds, "EMAIL_TITULOS_ASSUNTO");
            modelo = Texto(*ds, "EMAIL_TITULOS_CONTEUDO");
        }
        auto usuario = consulta::Abre(*this, QStringLiteral("select EMAIL from GER_USUARIO where USUARIO = :USUARIO"),
                                      {{"USUARIO", Aplicacao ? Aplicacao->Usuario() : 0}});
        if (!usuario->Eof()) responder = Texto(*usuario, "EMAIL");
    }

    // The packet is copied out whole first, so the loops below never move a data-set cursor.
    QList<TTituloReceber> titulos;
    {
        dal::TClientDataSet cds;
        // The packet is only read, so no change log is kept.
        cds.SetLogChanges(false);
        cds.SetData(pcdsPvAux);
        for (cds.First(); !cds.Eof(); cds.Next()) {
            TTituloReceber t;
            t.Empresa = cds.FieldByName(QStringLiteral("EMPRESA"))->Value();
            t.Revenda = cds.FieldByName(QStringLiteral("REVENDA"))->Value();
            t.Titulo = cds.FieldByName(QStringLiteral("TITULO"))->Value();
            t.Duplicata = cds.FieldByName(QStringLiteral("DUPLICATA"))->Value();
            t.Cliente = cds.FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
            t.Nome = Texto(cds, "NOME");
            t.Vencimento = Texto(cds, "DTA_VENCIMENTO");
            t.Valor = cds.FieldByName(QStringLiteral("VAL_TITULO"))->AsFloat();
            titulos << t;
        }
    }

    // The client tag is matched without regard to case, while <RELACAO_TITULOS> below must match
    // exactly.
    static const QRegularExpression nomeCliente(QStringLiteral("<NOME_CLIENTE>"),
                                                QRegularExpression::CaseInsensitiveOption);
    bool primeiro = true;
    int ultimo = 0;
    // A title is skipped only when it comes right after another of the customer last handled. With
    // the packet grouped by customer, each customer is handled once. Its group collects that
    // customer's titles from the whole list.
    for (const TTituloReceber& inicio : titulos) {
        if (!primeiro && inicio.Cliente == ultimo) continue;
        primeiro = false;
        ultimo = inicio.Cliente;
        QList<TTituloReceber> doCliente;
        for (const TTituloReceber& t : titulos)
            if (t.Cliente == inicio.Cliente) doCliente << t;

        // Each customer starts again from the untouched template, so one customer's name and table
        // never leak into the next notice.
        QString texto = modelo;
        texto.replace(nomeCliente, QStringLiteral("<span class=rvts1><b>") + EscapaHtml(inicio.Nome) +
                                       QStringLiteral("</span></b>"));
        texto.replace(QStringLiteral("<RELACAO_TITULOS>"), TabelaTitulos(doCliente));

        // A customer with no address is passed over, and its titles stay unmarked for a later run.
        const QString destinatarios = DestinatariosTitulos(*this, inicio.Cliente);
        // A failed send also leaves the titles unmarked. The failure has already been reported by
        // EnviaEmailsTitulosReceber, and the loop moves on to the next customer.
        if (destinatarios.isEmpty() || !EnviaEmailsTitulosReceber(assunto, texto, responder, destinatarios)) continue;

        // The customer's titles are marked together or not at all.
        const QString agora = DataHoraPSql(Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE"),
                                           rtl::Now());
        // The timestamp is written into the SQL text in the database's own date format, with
        // INTERBASE used when there is no session. The key values go in as parameters, and only
        // receivable titles (TIPO 'CR') are touched.
        dal::RunInTransaction(Conexao(), [&] {
            for (const TTituloReceber& t : doCliente)
                consulta::Executa(
                    Conexao(),
                    QStringLiteral("UPDATE FIN_TITULO   SET ENVIADO_EMAIL_AUTOMATICO   = 'S'       "
                                   ",DTA_ENVIO_EMAIL_AUTOMATICO = ") +
                        agora +
                        QStringLiteral(" WHERE EMPRESA                    = :EMPRESA   AND REVENDA                    "
                                       "= :REVENDA   AND TITULO                     = :TITULO   AND DUPLICATA        "
                                       "          = :DUPLICATA   AND CLIENTE                    = :CLIENTE   AND "
                                       "TIPO                       = 'CR' "),
                    {{"EMPRESA", t.Empresa},
                     {"REVENDA", t.Revenda},
                     {"TITULO", t.Titulo},
                     {"DUPLICATA", t.Duplicata},
                     {"CLIENTE", t.Cliente}});
        });
    }
}

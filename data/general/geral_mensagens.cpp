// Messages and e-mail of the general server module: an e-mail from the session dealer's account, whose failure
// becomes an internal message to the dealer's return user, and the periodic check of unread messages,
// approvals to grant and answered requests.
#include <QRegularExpression>

#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral_server.h"
#include "data/general/enviador_email.h"
#include "platform/smtp/email_tarnek_object.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using consulta::Abre;

namespace {

// Used when no factory is installed. Each call goes straight to its own TEmailTarnekObject, so
// UltimoErro reports what the last send on this same object left behind.
class TEnviadorSmtp : public IEnviadorEmail {
public:
    bool Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta, bool UtilizaSSL,
                const TMensagemEmail& Mensagem, int iLcTimeOut) override {
        return objeto_.Enviar(ServidorSmtp, Usuario, Senha, Porta, UtilizaSSL, Mensagem, iLcTimeOut);
    }
    // This variant takes no SSL flag. EnviaEmail calls it instead of Enviar when the dealer's
    // UTILIZA_OFFICE_365 is "S".
    bool Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                   const TMensagemEmail& Mensagem, int iLcTimeOut) override {
        return objeto_.Enviar365(ServidorSmtp, Usuario, Senha, Porta, Mensagem, iLcTimeOut);
    }
    QString UltimoErro() const override { return objeto_.UltimoErro(); }

private:
    TEmailTarnekObject objeto_;
};

// As a function-local static, the factory exists on first use, whatever the order of static
// initialisation. It starts empty, and while it is empty CriaEnviadorEmail falls back to
// TEnviadorSmtp.
TFabricaEnviadorEmail& Fabrica() {
    static TFabricaEnviadorEmail fabrica;
    return fabrica;
}

} // namespace

// Returns the factory it replaced, so a caller can restore it by passing that value back. Passing
// an empty factory brings back the SMTP default.
TFabricaEnviadorEmail DefineFabricaEnviadorEmail(TFabricaEnviadorEmail fabrica) {
    std::swap(Fabrica(), fabrica);
    return fabrica;
}

std::unique_ptr<IEnviadorEmail> CriaEnviadorEmail() {
    // The factory is checked on every call, so a replacement takes effect from the next send.
    return Fabrica() ? Fabrica()() : std::make_unique<TEnviadorSmtp>();
}

void TdmGeralServer::EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                                const QString& pAnexo) {
    const std::unique_ptr<IEnviadorEmail> enviador = CriaEnviadorEmail();
    // Declared outside the try so the catch knows whom to tell. If the failure comes before the
    // dealer row is read, it stays 0 and the failure is dropped without a trace.
    int usuarioRetorno = 0;
    try {
        // Without a company (before the login) the first dealer's account sends.
        const bool semEmpresa = Aplicacao->Empresa() == 0;
        // Before login Empresa() is 0, so both parameters become 1 and the account of dealer 1 of
        // company 1 is used.
        const auto revenda = Abre(
            *this,
            QStringLiteral("select USUARIO_EMAIL, SENHA_EMAIL, HOST_EMAIL, PORT_EMAIL,"
                           " UTILIZA_SSL_EMAIL, UTILIZA_OFFICE_365, READTIMEOUT, EMAIL_AGENDA,"
                           " USUARIO_RETORNO from GER_REVENDA where EMPRESA = :EMPRESA"
                           " and REVENDA = :REVENDA"),
            {{"EMPRESA", semEmpresa ? 1 : Aplicacao->Empresa()}, {"REVENDA", semEmpresa ? 1 : Aplicacao->Revenda()}});
        auto campo = [&](const char* nome) { return revenda->FieldByName(QLatin1String(nome)); };
        usuarioRetorno = campo("USUARIO_RETORNO")->AsInteger();
        const QString usuario = campo("USUARIO_EMAIL")->AsString();
        const QString senha = DeCript(campo("SENHA_EMAIL")->AsString());
        const QString host = campo("HOST_EMAIL")->AsString();
        const int porta = campo("PORT_EMAIL")->AsInteger();
        const bool ssl = campo("UTILIZA_SSL_EMAIL")->AsString() == QLatin1String("S");
        const bool office365 = campo("UTILIZA_OFFICE_365")->AsString() == QLatin1String("S");
        const int timeOut = campo("READTIMEOUT")->AsInteger() > 0 ? campo("READTIMEOUT")->AsInteger() : 10;
        const QString remetente = campo("EMAIL_AGENDA")->AsString();
        // Every field is copied into a local first, so the query can be closed before the send,
        // which may be slow.
        revenda->Close();

        TMensagemEmail mensagem;
        // Splits on CRLF, LF or CR. Only one trailing empty line is removed: "a\nb\n" gives
        // ["a","b",""] and then ["a","b"], while "a\n\n" keeps ["a",""].
        mensagem.Body = pMensagem.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (!mensagem.Body.isEmpty() && mensagem.Body.last().isEmpty()) mensagem.Body.removeLast();
        mensagem.From.Address = remetente;
        mensagem.From.Name = remetente;
        mensagem.ReplyTo.SetText(remetente);
        mensagem.Subject = pAssunto;
        mensagem.Recipients.SetText(pDestinatario);
        mensagem.ContentType = QStringLiteral("multipart/mixed");
        // An attachment path made only of blanks adds no attachment.
        if (!rtl::Trim(pAnexo).isEmpty()) mensagem.AdicionaAnexo(pAnexo);

        const bool enviou = office365 ? enviador->Enviar365(host, usuario, senha, porta, mensagem, timeOut)
                                      : enviador->Enviar(host, usuario, senha, porta, ssl, mensagem, timeOut);
        // A refused send is told like any other failure, with the sender's reason.
        if (!enviou)
            throw rtl::Exception(
                (QStringLiteral("O servidor de e-mail %1 (porta %2) não aceitou o e-mail para %3. ")
                     .arg(host)
                     .arg(porta)
                     .arg(pDestinatario) +
                 enviador->UltimoErro())
                    .trimmed());
    } catch (const std::exception& e) {
        // When the dealer has no return user, the failure is swallowed and the caller never learns
        // the e-mail was not sent.
        if (usuarioRetorno == 0) return;
        // An rtl::Exception contributes its Message, and any other exception its what() text.
        const auto* erro = dynamic_cast<const rtl::Exception*>(&e);
        try {
            GravaMensagem(0, usuarioRetorno, QStringLiteral("Erro ao enviar e-mail"),
                          erro ? erro->Message : QString::fromUtf8(e.what()));
        } catch (const std::exception&) {
            // Nothing reaches the caller, not even a failure to tell the return user.
        }
    }
}

// The flags are only ever set here, apart from the final clearing of the two approval flags, and
// pAbreMensagem is never set to false. The caller must therefore reset them before each call. The
// session user is used, not pUsuario.
void TdmGeralServer::IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita) {
    Q_UNUSED(pUsuario);
    const int usuario = Aplicacao->Usuario();
    const auto mensagens = Abre(*this,
                                QStringLiteral("select distinct SITUACAO from GER_MENSAGEM where"
                                               " USUARIO_DESTINO = :USUARIO and SITUACAO = 'N'"),
                                {{"USUARIO", usuario}});
    // One unread message (SITUACAO 'N') addressed to the user is enough to raise pAbreMensagem.
    if (!mensagens->Eof()) pAbreMensagem = true;

    // Records whether either approval flag was raised, so the screen-type query below runs only
    // when it could change something.
    bool aprovacao = false;
    // Workshop approvals go to every approver of their department.
    const auto autoriza = Abre(*this,
                               QStringLiteral("select USUARIO_APROV from GER_APROVACAO where USUARIO_APROV = :USUARIO"
                                              " and APROVADO is null union select OD.USUARIO USUARIO_APROV from"
                                              " OFI_APROVACAO OA join OFI_DEPARTAMENTO_USUARIO_APROV OD on"
                                              " (OD.EMPRESA = OA.EMPRESA and OD.REVENDA = OA.REVENDA and"
                                              " OD.DEPARTAMENTO = OA.DEPARTAMENTO) where OA.APROVADO is null"
                                              " and OD.USUARIO = :USUARIO"),
                               {{"USUARIO", usuario}});
    // Fields()[0] is USUARIO_APROV. A row whose value is empty does not count as a pending
    // approval.
    if (!autoriza->Eof() && !autoriza->Fields()[0]->AsString().isEmpty()) {
        pAbreAutoriza = true;
        aprovacao = true;
    }

    // Finds requests made by this user that are answered (APROVADO 'B' or 'C') and whose function
    // has TRATAMENTO 'A'.
    const auto solicita = Abre(*this,
                               QStringLiteral("select GA.APROVACAO from GER_APROVACAO GA join GER_FUNCAO GF on"
                                              " (GF.FUNCAO = GA.FUNCAO) where GA.USUARIO_SOLIC = :USUARIO and"
                                              " GA.APROVADO in ('B', 'C') and GF.TRATAMENTO = 'A'"),
                               {{"USUARIO", usuario}});
    if (!solicita->Eof()) {
        pAbreSolicita = true;
        aprovacao = true;
    }

    // A user who opens the approval screens by hand is not prompted for them.
    if (aprovacao) {
        const auto tela =
            Abre(*this, QStringLiteral("select TIPO_TELA_AUTORIZACAO from GER_USUARIO where USUARIO = :USUARIO"),
                 {{"USUARIO", usuario}});
        // Screen type "M" clears both approval flags, even ones that were already true when the
        // call began. pAbreMensagem is left as it is.
        if (!tela->Eof() && tela->Fields()[0]->AsString() == QLatin1String("M")) pAbreAutoriza = pAbreSolicita = false;
    }
}

/*
 * Sends one mail message over SMTP through a client and a TLS handler. Enviar reuses a client and
 * handler that the object owns for its whole life. Enviar365 builds a fresh pair on every call and
 * requires TLS. Both clear the last reply code, reply text and error first, and copy them from the
 * client after Send. Any exception makes the call return false.
 */
#include "platform/smtp/email_tarnek_object.h"

#include "platform/os/sleeper.h"

TEmailTarnekObject::TEmailTarnekObject()
    : SMTP(std::make_unique<TSmtpClient>()), SSLIOHandler(std::make_unique<TSslIoHandler>()) {}

// The client is released before the handler its IOHandler may point at.
TEmailTarnekObject::~TEmailTarnekObject() {
    SMTP.reset();
    SSLIOHandler.reset();
}

bool TEmailTarnekObject::Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                                bool UtilizaSSL, const TMensagemEmail& Mensagem, int iLcTimeOut) {
    ultimoCodigo_ = 0;
    ultimaResposta_.clear();
    ultimoErro_.clear();
    try {
        SMTP->Host = ServidorSmtp;
        SMTP->Port = Porta;
        // Login is used only when both user and password are non-blank after trimming.
        if (!Usuario.trimmed().isEmpty() && !Senha.trimmed().isEmpty()) {
            SMTP->AuthType = TSmtpClient::TAuthType::Default;
            SMTP->Username = Usuario;
            SMTP->Password = Senha;
        } else {
            SMTP->AuthType = TSmtpClient::TAuthType::None;
        }
        // Seconds are converted to milliseconds. The qint64 cast keeps large timeouts from
        // overflowing int.
        SMTP->ReadTimeout = qint64(iLcTimeOut) * 1000;
        // Settings made here stay on the member client. A later call with UtilizaSSL false keeps
        // the earlier TLS handler and mode.
        if (UtilizaSSL) {
            SSLIOHandler->MinimumVersion = TSslIoHandler::TVersion::TLSv1_2;
            SMTP->IOHandler = SSLIOHandler.get();
            SMTP->UseTLS = TSmtpClient::TUseTLS::ImplicitTLS;
        }
        // Every call waits one second before sending.
        os::Sleep(1000);
        const bool enviado = SMTP->Send(Mensagem);
        ultimoCodigo_ = SMTP->LastReplyCode();
        ultimaResposta_ = SMTP->LastReplyText();
        ultimoErro_ = SMTP->LastError();
        return enviado;
    } catch (...) {
        return false;
    }
}

bool TEmailTarnekObject::Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                                   const TMensagemEmail& Mensagem, int iLcTimeOut) {
    ultimoCodigo_ = 0;
    ultimaResposta_.clear();
    ultimoErro_.clear();
    try {
        // The handler is declared first, so it is destroyed after the client that points to it.
        auto handler = std::make_unique<TSslIoHandler>();
        auto client = std::make_unique<TSmtpClient>();
        client->IOHandler = handler.get();
        client->UseTLS = TSmtpClient::TUseTLS::RequireTLS;
        handler->MinimumVersion = TSslIoHandler::TVersion::TLSv1_2;
        client->Host = ServidorSmtp;
        client->Port = Porta;
        client->AuthType = TSmtpClient::TAuthType::Default;
        client->Username = Usuario;
        client->Password = Senha;
        client->ReadTimeout = qint64(iLcTimeOut) * 1000;
        const bool enviado = client->Send(Mensagem);
        ultimoCodigo_ = client->LastReplyCode();
        ultimaResposta_ = client->LastReplyText();
        ultimoErro_ = client->LastError();
        return enviado;
    } catch (...) {
        return false;
    }
}

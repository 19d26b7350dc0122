#pragma once

#include <QString>
#include <memory>

#include "platform/smtp/mensagem_email.h"
#include "platform/smtp/smtp_client.h"

// Sends one prepared e-mail message to an SMTP server and answers True or False. Callers create one object,
// send one or more messages with it and free it; the message stays theirs and is neither changed nor freed.
// Nothing is shown or logged and no exception leaves a send: a failure only answers False.
class TEmailTarnekObject {
public:
    TEmailTarnekObject();
    ~TEmailTarnekObject();
    TEmailTarnekObject(const TEmailTarnekObject&) = delete;
    TEmailTarnekObject& operator=(const TEmailTarnekObject&) = delete;

    // Used by Enviar only; its settings stay for the object's later sends.
    std::unique_ptr<TSmtpClient> SMTP;
    std::unique_ptr<TSslIoHandler> SSLIOHandler;

    // Sends through ServidorSmtp:Porta with the object's own client: authenticates only when user and password
    // are both non-blank; UtilizaSSL asks for TLS from the first byte, and without it the client still
    // upgrades with STARTTLS whenever the server offers it (clear text only with a server that offers none);
    // iLcTimeOut is the read time-out in seconds, for each answer. Waits one second before connecting.
    bool Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta, bool UtilizaSSL,
                const TMensagemEmail& Mensagem, int iLcTimeOut);
    // The same send with a client of its own that starts in clear text, requires STARTTLS and always
    // authenticates with Usuario and Senha; no pause.
    bool Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                   const TMensagemEmail& Mensagem, int iLcTimeOut);

    // The code and text of the server's last reply in the last send of either kind (0 and empty when none).
    int UltimoCodigo() const { return ultimoCodigo_; }
    const QString& UltimaResposta() const { return ultimaResposta_; }
    // Why the last send failed (a time limit, a refused STARTTLS, ...); empty after a send that succeeded.
    const QString& UltimoErro() const { return ultimoErro_; }

private:
    int ultimoCodigo_ = 0;
    QString ultimaResposta_;
    QString ultimoErro_;
};

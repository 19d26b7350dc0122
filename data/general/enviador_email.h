#pragma once

// The sender the general module's e-mail goes through: the SMTP sender unless another was installed (tests
// install a recording one). One sender is made per e-mail and freed after it.

#include <QString>
#include <functional>
#include <memory>

#include "platform/smtp/mensagem_email.h"

class IEnviadorEmail {
public:
    virtual ~IEnviadorEmail() = default;
    // The two sends of the SMTP sender: True when the message was handed over.
    virtual bool Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                        bool UtilizaSSL, const TMensagemEmail& Mensagem, int iLcTimeOut) = 0;
    virtual bool Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                           const TMensagemEmail& Mensagem, int iLcTimeOut) = 0;
    // Why the last send failed; empty when it did not or the sender cannot tell.
    virtual QString UltimoErro() const { return {}; }
};

using TFabricaEnviadorEmail = std::function<std::unique_ptr<IEnviadorEmail>()>;

// Installs the factory (an empty one puts the SMTP sender back) and returns the one it replaces.
TFabricaEnviadorEmail DefineFabricaEnviadorEmail(TFabricaEnviadorEmail fabrica);
std::unique_ptr<IEnviadorEmail> CriaEnviadorEmail();

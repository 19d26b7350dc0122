#pragma once

// Checking a typed password against the one stored in GER_USUARIO.SENHA (enciphered with Cript). The cipher
// gives a different text at each call, so the stored password is deciphered and the plain texts compared.

#include <QString>

// The password policy of the installation (GER_REVENDA.CRITERIO_SEGURANCA_SENHA of company 1, dealer 1):
// 0 none (passwords in capitals), 1 at least medium strength, 2 strong, others no strength check.
inline constexpr const char* kSqlCriterioSenha =
    "Select CRITERIO_SEGURANCA_SENHA from GER_REVENDA where EMPRESA = 1   and REVENDA = 1";

// True when the typed password is the stored one. With policy 0 letters compare without regard to case;
// with any other policy exactly. A stored text that does not decipher matches nothing; a missing key file
// raises rtl::Exception.
bool SenhaConfere(const QString& senhaArmazenada, const QString& senhaDigitada, int criterioSeguranca);

#pragma once

// The functions of the general-functions module library libZqFuncoesGerais01.so (C linkage names DLL_<name>).
// Every call ends with the session id of the calling server session (0 in process). Its four life-cycle
// functions are those of every module library (module_library_api.h) with the suffix "FuncoesGerais01".

#include <QString>

#include "data/general/dbx_callback.h"
#include "data/general/module_library_api.h"

namespace zqfuncoesgerais01 {

inline constexpr const char* kBiblioteca = "ZqFuncoesGerais01";
inline constexpr const char* kSufixo = "FuncoesGerais01";

// Reports the running program (upper-case file name) and its build stamp.
using VerificaVersaoFn = void(const QString& programa, const QString& versao, int idSessao);
// The dealer's SMS frequency.
using BuscaFrequenciaSMSFn = int(int empresa, int revenda, int idSessao);
// Sends the SMS of a contact (or of one follow-up of it) through the provider; the answer goes back to the
// caller unchanged, problems are told through the message sink.
using EnviaSMSFn = QString(int empresa, int revenda, int contato, const QString& provedor, TDBXCallback* mensagem,
                           int idSessao);
using EnviaSMSProvidenciaFn = QString(int empresa, int revenda, int contato, int providencia, const QString& provedor,
                                      TDBXCallback* mensagem, int idSessao);
// Hands a vehicle evaluation to the outside evaluation platform.
using AtualizaVMotorsFn = void(int avaliacao, int idVMotors, const QString& json, int idSessao);

} // namespace zqfuncoesgerais01

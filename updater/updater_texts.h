#pragma once

#include <QString>

namespace updater {

// The language of this build: 1 Portuguese, 2 Spanish.
constexpr int IdiomaPadrao = 1;

// The updater's texts in one language. "%1"/"%2" mark the values put in.
struct UpdaterTexts {
    QString caption;  // window caption
    QString labDescr; // description line
    QString btnExecutar;
    QString btnFechar;
    QString sPvMsgErroBD;
    QString sPvMsgVersaoIncorreta; // %1 current version, %2 expected version
    QString sPvMsgVersaoTeste;
    QString sPvMsgDataValidade; // %1 the expiry date
    QString sPvMsgComando;
    QString sPvMsgErro;
    QString sPvMsgBase;
    QString sPvMsgData;
    QString sPvMsgErroAbrirLog;
    QString finalizado;           // %1 the log name
    QString confirmacaoVersao212; // asked before a run on a database of version 2.12
    QString confirmacaoVersao301U02;
    // Messages of our own.
    QString scriptSemTerminador;  // %1 the command
    QString senhaAusente;         // %1 the password file
    QString procedimentoInvalido; // %1 the name
    QString execucaoAutomatica;   // %1 the answer taken
    QString execucaoInterrompida; // %1 the signal's number, %2 the command
    QString execucaoNaoIniciada;  // %1 the signal's number: it came before the run began
    QString execucaoEncerrada;    // %1 the signal's number: the program was ended while held (the last resort)
    QString logNaoGravado;        // %1 the log file, %2 the system's reason
    QString senhaIlegivel;        // %1 the password file
    QString falhaBanco;           // %1 the database, %2 why it could not be opened (one of the four below)
    QString senhaRecusada;        // %1 the password file
    QString servidorSemResposta;  // %1 the server
    QString servidorSemArquivo;   // %1 the server
    QString arquivoBancoInacessivel;
    QString conexaoAusente;   // %1 the connection file
    QString conexaoIlegivel;  // %1 the connection file, %2 why it could not be read
    QString chaveAusente;     // %1 the connection file, %2 the key
    QString tipoDesconhecido; // %1 the connection file, %2 the value of "[BANCODADOS]"
};

// The texts of a language; any other language than 1 and 2 leaves them empty.
UpdaterTexts TextosDoIdioma(int idioma);

} // namespace updater

#pragma once

#include <QString>
#include <QStringList>

// The command line of the main program. Keys are compared in capitals; a value is what follows the first "="
// up to a second one ("/EMP=1=2" gives "1"). A later parameter with the same key replaces an earlier one.
//   /USU=<login>  /SEN=<password>   (trimmed, in capitals)   /EMP=<company>  /REV=<dealer>  /MEN=<menu code>
//   /PRO=<scheduled process>: any parameter whose text holds "/PRO"; its value is all after the first "="
//   two bare parameters (neither starting with "/"): user and password of the first login of the run
struct TLinhaComando {
    QString Usuario, Senha, Empresa, Revenda, Menu, Processo;

    static TLinhaComando Le(const QStringList& parametros);
    // An unattended run of a scheduled process: both a menu code and a process were given.
    bool ExecucaoAgendada() const { return !Menu.isEmpty() && !Processo.isEmpty(); }
};

// The value of "/PRO" as the main window's creation reads it (empty when absent).
QString LeProcessoAutomatico(const QStringList& parametros);

// The user and password of two bare parameters; false unless there are exactly two and neither is a switch.
bool ParametrosSoltos(const QStringList& parametros, QString& usuario, QString& senha);

#pragma once

#include <QString>
#include <memory>

#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/general/dm_geral.h"
#include "session/aplicacao.h"

namespace shared {

// The set-up files of a shared installation: in the server folder "conexao.dat" naming the database on the
// server (which is also the update folder, so "senhabd.dat" with the scrambled password sits beside it); in a
// workstation's program folder "brisar.ini" naming the server folder.
void WriteServerFolder(const QString& serverFolder, const QString& database, const QString& password);
void WriteProgramFolder(const QString& programFolder, const QString& serverFolder);

// A Pelmar workstation started as the main window starts one: the session object reads brisar.ini, conexao.dat
// and senhabd.dat, the connection module is configured from it and the general module checks the connection.
// The session object becomes the program's global one while the workstation is connected.
class Workstation {
public:
    explicit Workstation(const QString& programFolder);
    ~Workstation();
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    // False when a step fails; what it told the user went through the dialog service.
    bool Connect();

    TAplicacao aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
};

} // namespace shared

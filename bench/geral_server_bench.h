#pragma once

// What a benchmark of the general server module stands on: a test database, the session object ("INTERBASE",
// company 1, dealer 1), a Firebird connection and the server module. Abre() comes once the data is loaded.

#include <memory>

#include "data/general/dm_geral_server.h"
#include "platform/data/sql_connection.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace bench {

struct GeralServerBench {
    testsupport::TestDatabase banco;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<dal::TSQLConnection> conexao;
    std::unique_ptr<TdmGeralServer> geral;

    void Abre() {
        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        conexao = std::make_unique<dal::TSQLConnection>(nullptr, QStringLiteral("SQLConnection"));
        conexao->DriverName = QStringLiteral("Firebird");
        conexao->Params << QStringLiteral("Database=") + banco.path() << QStringLiteral("User_Name=sysdba");
        conexao->Open();
        geral = std::make_unique<TdmGeralServer>(nullptr, conexao.get());
    }
};

} // namespace bench

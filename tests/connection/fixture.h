/*
 * Gives each connection-module test the same starting data. It sets company 1 and dealer 2 in the
 * session before the base setup runs. It then empties the session, user and company tables and
 * inserts two companies and two users (1 'Ana' and 2 'Bia', both in group 10). Any rejected
 * statement stops the test fatally, with the module's error text.
 */
#pragma once

#include "tests/support/conexao_module_test.h"

// A connection module on an embedded Firebird database with the schema: two companies, two users.
class ConexaoFixture : public testsupport::ConexaoModuleTest {
protected:
    void SetUp() override {
        sessao.vEmpresa = 1;
        sessao.vRevenda = 2;
        ConexaoModuleTest::SetUp();
        // The deletes run before the inserts, so rows left by an earlier test cannot collide with
        // the fixed keys 1 and 2.
        for (const char* s : {"delete from GER_SESSAO_USUARIO", "delete from GER_USUARIO", "delete from GER_EMPRESA",
                              "insert into GER_EMPRESA (EMPRESA, ENDERECO_WEB) values (1, 'matriz.com')",
                              "insert into GER_EMPRESA (EMPRESA, ENDERECO_WEB) values (2, 'filial.com')",
                              "insert into GER_USUARIO (USUARIO, NOME, GRUPO) values (1, 'Ana', 10)",
                              "insert into GER_USUARIO (USUARIO, NOME, GRUPO) values (2, 'Bia', 10)"})
            ASSERT_TRUE(dm->ExecutaDML(s)) << dm->GetMensagemErro().toStdString();
    }
};

#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "connection/dm_conexao.h"
#include "tests/support/test_database.h"

// A connection module on an embedded Firebird database with the schema: two companies, two users.
class ConexaoFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() { db_ = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { db_.reset(); }

protected:
    void SetUp() override {
        sessao.vBancoDados = "INTERBASE";
        sessao.vDataBase = db_->path();
        sessao.vEmpresa = 1;
        sessao.vRevenda = 2;
        dm = std::make_unique<cnx::TdmConexao>(nullptr, &sessao);
        dm->PastaPrograma = pasta.path();
        dm->AtribuiConexao();
        dm->SQLConnection->Open();
        for (const char* s : {"delete from GER_SESSAO_USUARIO", "delete from GER_USUARIO", "delete from GER_EMPRESA",
                              "insert into GER_EMPRESA (EMPRESA, ENDERECO_WEB) values (1, 'matriz.com')",
                              "insert into GER_EMPRESA (EMPRESA, ENDERECO_WEB) values (2, 'filial.com')",
                              "insert into GER_USUARIO (USUARIO, NOME, GRUPO) values (1, 'Ana', 10)",
                              "insert into GER_USUARIO (USUARIO, NOME, GRUPO) values (2, 'Bia', 10)"})
            ASSERT_TRUE(dm->ExecutaDML(s)) << dm->GetMensagemErro().toStdString();
    }
    void TearDown() override { dm.reset(); }

    static std::unique_ptr<testsupport::TestDatabase> db_;
    QTemporaryDir pasta;
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexao> dm;
};

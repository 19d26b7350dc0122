#pragma once

#include <QTemporaryDir>
#include <memory>

#include "connection/dm_conexao.h"
#include "tests/support/suite_database.h"

namespace testsupport {

// The connection module on the suite's database, open before each test, with a program folder of its own.
// A derived SetUp may fill `sessao` before calling this one.
class ConexaoModuleTest : public SuiteDatabaseTest {
protected:
    void SetUp() override {
        sessao.vBancoDados = "INTERBASE";
        sessao.vDataBase = db_->path();
        dm = std::make_unique<cnx::TdmConexao>(nullptr, &sessao);
        dm->PastaPrograma = pasta.path();
        dm->AtribuiConexao();
        dm->SQLConnection->Open();
    }
    void TearDown() override { dm.reset(); }

    QTemporaryDir pasta;
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexao> dm;
};

} // namespace testsupport

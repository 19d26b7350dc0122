#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "connection/dm_conexao.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/test_database.h"

// The connection module on an embedded Firebird database with the schema (one database per suite), and
// scripted dialogs.
class JobsFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() { db_ = std::make_unique<testsupport::TestDatabase>(); }
    static void TearDownTestSuite() { db_.reset(); }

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

    void Sql(const QString& comando) { ASSERT_TRUE(dm->ExecutaDML(comando)) << dm->GetMensagemErro().toStdString(); }
    int Inteiro(const QString& consulta) { return dm->ExecutaSQLInteger(consulta); }
    QString Texto(const QString& consulta) { return dm->ExecutaSQLString(consulta); }
    // Runs an isql script with the module's connection closed (DDL of a test).
    void Isql(const QString& script) {
        dm->SQLConnection->Close();
        db_->isql(script);
        dm->SQLConnection->Open();
    }

    static std::unique_ptr<testsupport::TestDatabase> db_;
    QTemporaryDir pasta;
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexao> dm;
    ui::ScriptedDialogsGuard dialogs;
};

#pragma once

#include "platform/ui/scripted_dialogs.h"
#include "tests/support/conexao_module_test.h"

// The connection module on an embedded Firebird database with the schema (one database per suite), and
// scripted dialogs.
class JobsFixture : public testsupport::ConexaoModuleTest {
protected:
    void Sql(const QString& comando) { ASSERT_TRUE(dm->ExecutaDML(comando)) << dm->GetMensagemErro().toStdString(); }
    int Inteiro(const QString& consulta) { return dm->ExecutaSQLInteger(consulta); }
    QString Texto(const QString& consulta) { return dm->ExecutaSQLString(consulta); }
    // Runs an isql script with the module's connection closed (DDL of a test).
    void Isql(const QString& script) {
        dm->SQLConnection->Close();
        db_->isql(script);
        dm->SQLConnection->Open();
    }

    ui::ScriptedDialogsGuard dialogs;
};

/*
 * Tests VersaoBDValida against a test database. The fixture sets the session's database type, path
 * and Firebird-user flag. It builds a connection module that reads those values through a
 * TSessaoConexaoDe wrapper, opens it and hands it to the session. Cases then rewrite GER_DBVERSAO
 * and check the result and the single error dialog.
 */
#include <memory>

#include "connection/dm_conexao.h"
#include "tests/session/session_fixture.h"
#include "tests/support/test_database.h"

namespace {

// The session reads the database through a connection module set up from its own values.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        aplicacao.SetBancoDados("INTERBASE");
        aplicacao.SetDataBase(db.path());
        aplicacao.SetUsuarioPadraoFirebird(true);
        dm = std::make_unique<cnx::TdmConexao>(nullptr, &sessao);
        dm->AtribuiConexao();
        dm->SQLConnection->Open();
        aplicacao.dmConexao = dm.get();
    }
    void versao(const char* valor) {
        // The value goes into the SQL unquoted: callers pass quoted text, or null for a SQL NULL.
        ASSERT_TRUE(dm->ExecutaDML(QString("update GER_DBVERSAO set VERSAO = %1").arg(valor)))
            << dm->GetMensagemErro().toStdString();
    }

    testsupport::TestDatabase db;
    ui::ScriptedDialogsGuard dialogs;
    TAplicacao aplicacao;
    // Declared after aplicacao, which it refers to; dm comes last so it is destroyed first, before
    // the session and database it uses.
    cnx::TSessaoConexaoDe<TAplicacao> sessao{aplicacao};
    std::unique_ptr<cnx::TdmConexao> dm;
};

const QString kErro2003 = "[Erro 2003] Versão do banco de dados incorreta. Comunique o administrador do sistema.";

TEST_F(VersionCheck, DatabaseVersionAgainstTheProgramsVersion) {
    // A stored text counts when it contains 3.03U01 anywhere with the same letter case; '3.03u01',
    // empty text and null fail.
    const std::pair<const char*, bool> casos[] = {
        {"'3.03U01'", true},  {"'3.03U01T'", true}, {"'t3.03U01t'", true}, {"'3.03U02'", false},
        {"'3.03u01'", false}, {"''", false},        {"null", false},
    };
    for (const auto& [valor, valida] : casos) {
        SCOPED_TRACE(valor);
        dialogs->clear();
        versao(valor);
        EXPECT_EQ(aplicacao.VersaoBDValida(), valida);
        if (valida) {
            EXPECT_TRUE(dialogs->shown().empty());
        } else {
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].text, kErro2003);
            EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
        }
    }
}

TEST_F(VersionCheck, NoRowIsAnotherVersionButAnUnreadableDatabaseIsNot) {
    ASSERT_TRUE(dm->ExecutaDML("delete from GER_DBVERSAO"));
    EXPECT_FALSE(aplicacao.VersaoBDValida());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, kErro2003);  // no row: a version that is not ours

    // A database that cannot be read reports the connection's own error.
    dialogs->clear();
    // A second module pointed at a database file that does not exist; the session must show this
    // module's own error text, not the 2003 message.
    cnx::TValoresSessaoConexao outra;
    outra.vBancoDados = "INTERBASE";
    outra.vDataBase = db.folder() + "/nenhum.fdb";
    cnx::TdmConexao sem(nullptr, &outra);
    sem.AtribuiConexao();
    aplicacao.dmConexao = &sem;
    EXPECT_FALSE(aplicacao.VersaoBDValida());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_NE(dialogs->shown()[0].text, kErro2003);
    EXPECT_EQ(dialogs->shown()[0].text, sem.GetMensagemErro());
    EXPECT_FALSE(sem.GetMensagemErro().isEmpty());

    dialogs->clear();
    // With no module at all the check still fails, with a message other than 2003.
    aplicacao.dmConexao = nullptr;
    EXPECT_FALSE(aplicacao.VersaoBDValida());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_NE(dialogs->shown()[0].text, kErro2003);
}

}  // namespace

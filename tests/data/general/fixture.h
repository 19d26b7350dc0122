#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/general/module_libraries.h"
#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "tests/support/qt_print.h"
#include "tests/support/suite_database.h"

// An embedded Firebird database with the schema, the session object on it (company 1, dealer 1), the
// connection module (configured, not open), scripted dialogs, and the module libraries of the build.
class GeralFixture : public testsupport::SuiteDatabaseTest {
protected:
    void SetUp() override {
        SetModuleLibraryFolder(QString());
        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados("INTERBASE");
        aplicacao->SetDataBase(db_->path());
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetPastaPrograma(pasta.path());
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        conexao->AtribuiConexao();
    }
    void TearDown() override {
        conexao.reset();
        Aplicacao = nullptr;
        aplicacao.reset();
        SetModuleLibraryFolder(QString());
    }

    // Runs statements on the connection (opened when needed); a failure fails the test.
    void Executa(std::initializer_list<const char*> comandos) {
        for (const char* c : comandos)
            ASSERT_TRUE(conexao->ExecutaDML(c)) << c << ": " << conexao->GetMensagemErro().toStdString();
    }
    QString Valor(const QString& sql) { return conexao->ExecutaSQLString(sql); }
    // The calls a stand-in library received since the last look.
    static QStringList Diario(const QString& biblioteca, const QString& sufixo) {
        using Fn = void(QStringList&, bool);
        QStringList linhas;
        ModuleLibrary(biblioteca, sufixo)->Bind<Fn>("DLL_Diario" + sufixo)(linhas, true);
        return linhas;
    }

    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
};

#pragma once

// A fresh embedded Firebird database with the schema for each test, the session object on it (company 1,
// dealer 1, user 7), the connection module connected through the general module, the general-functions
// module pair, scripted dialogs and the stand-in libraries' outbox in a folder of the test.

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/module_libraries.h"
#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_database.h"

class FuncoesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("ZQFUNCOESGERAIS01_SAIDA", pasta.path().toUtf8());
        SetModuleLibraryFolder(QString());
        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados("INTERBASE");
        aplicacao->SetDataBase(db.path());
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetUsuario(7);
        aplicacao->SetVersaoBD("3.03U01");
        aplicacao->SetPastaPrograma(pasta.path());
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
        Diario(true);
    }
    void TearDown() override {
        funcoes.reset();
        geral.reset();
        conexao.reset();
        Aplicacao = nullptr;
        aplicacao.reset();
        qunsetenv("ZQFUNCOESGERAIS01_VERSOES");
        qunsetenv("ZQFUNCOESGERAIS01_SAIDA");
        SetModuleLibraryFolder(QString());
    }

    TdmFuncoesGerais& Funcoes() {
        if (!funcoes) funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        return *funcoes;
    }
    // Runs statements on the connection; a failure fails the test.
    void Executa(std::initializer_list<QString> comandos) {
        for (const QString& c : comandos)
            ASSERT_TRUE(conexao->ExecutaDML(c)) << c.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
    }
    QString Valor(const QString& sql) { return conexao->ExecutaSQLString(sql); }
    // The calls the general-functions stand-in received since the last look.
    static QStringList Diario(bool limpa = true) {
        QStringList linhas;
        ModuleLibrary("ZqFuncoesGerais01", "FuncoesGerais01")
            ->Bind<void(QStringList&, bool)>("DLL_DiarioFuncoesGerais01")(linhas, limpa);
        return linhas;
    }

    testsupport::TestDatabase db;
    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
};

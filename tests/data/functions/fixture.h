#pragma once

// A fresh embedded Firebird database with the schema for each test, the session object on it (company 1,
// dealer 1, user 7), the connection module connected through the general module, the general-functions
// module pair, scripted dialogs and the stand-in libraries' outbox in a folder of the test.

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/module_libraries.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/fecha_modal.h"
#include "tests/support/qt_print.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

using testsupport::AoAbrirModal;

class FuncoesFixture : public ::testing::Test, protected testsupport::SessaoGeral {
protected:
    void SetUp() override {
        qputenv("ZQFUNCOESGERAIS01_SAIDA", pasta.path().toUtf8());
        SetModuleLibraryFolder(QString());
        ASSERT_TRUE(AbreSessao(db.path(), pasta.path()));
        Diario(true);
    }
    void TearDown() override {
        funcoes.reset();
        FechaSessao();
        qunsetenv("ZQFUNCOESGERAIS01_VERSOES");
        qunsetenv("ZQFUNCOESGERAIS01_SAIDA");
        SetModuleLibraryFolder(QString());
    }

    TdmFuncoesGerais& Funcoes() {
        if (!funcoes) funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        return *funcoes;
    }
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
    std::unique_ptr<TdmFuncoesGerais> funcoes;
};

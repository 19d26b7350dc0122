#pragma once

// The harness of the financial integration's tests: a fresh embedded database per test seeded with the base
// scenario, the session object (company 1, dealer 1, user 7, "INTERBASE"), the connection module, the general
// module connected, the financial-integration module after CriadmServer, a message sink keeping every text,
// a fixed clock and a sleeper that only counts. Scenario seeds are SQL files under cenarios/; the row snapshot
// of the financial tables is compared with golden files under golden/ (FINANCE_UPDATE_GOLDEN=1 rewrites them);
// a trigger can make a chosen row fail in the middle of a call.

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "data/general/message_callback.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "platform/os/sleeper.h"
#include "platform/rtl/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/data/finance/modulo_aberto.h"
#include "tests/support/qt_print.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

class FinanceiroFixture : public ::testing::Test, protected testsupport::SessaoGeral {
protected:
    void SetUp() override;
    void TearDown() override;

    // The module, created (and its library started) at the first use; a module class of the test may be given.
    template <class M = TdmIntegracaoFinanceiraServer> M& Modulo() {
        if (!modulo) {
            auto m = std::make_unique<M>(nullptr, conexao.get(), geral.get());
            QString versao;
            EXPECT_TRUE(m->CriadmServer(versao));
            modulo = std::move(m);
        }
        return static_cast<M&>(*modulo);
    }
    // IntegraFinanceiro of the module on the session's connection, date and user, for company 1 and dealer 1.
    bool Integra(const QString& tipoIntegracao, int fatOperacao, const QString& tipo = QString());
    // Runs the routine inside IntegraFinanceiro of the operation (kind "N", "D" or "C"): the invoice and its
    // conditions loaded by the real loaders, in the call's transaction, at the first step of the road. The
    // answer is IntegraFinanceiro's; an exception of the routine leaves the call as it would.
    bool NaChamada(const QString& tipoIntegracao, int fatOperacao, const std::function<void(TModuloAberto&)>& rotina,
                   const QString& testaCaixaAberto = "S");
    // The first column of every row of the query, as text.
    QStringList Linhas(const QString& sql);

    // Runs the statements of cenarios/<name>.sql (statements end with ";" at the end of a line; "--" lines
    // are comments); a failing statement fails the test.
    void Semeia(const QString& cenario);

    // The rows of the financial tables as sorted text lines "TABLE COLUMN=value ..." (null columns left out).
    QStringList Retrato();
    // The snapshot against golden/<name>.txt; a mismatch lists the missing ("-") and unexpected ("+") lines.
    ::testing::AssertionResult ConfereRetrato(const QString& golden);
    // Lines against golden/<name>.txt (FINANCE_UPDATE_GOLDEN=1 rewrites it); ordenadas compares them as sets.
    static ::testing::AssertionResult ConfereGolden(const QString& golden, QStringList linhas, bool ordenadas);

    // Makes every insert or update of the table fail where the condition on NEW holds ("new.DUPLICATA = '03'").
    void InjetaFalha(const QString& tabela, const QString& condicao);

    // The calls a stand-in library received since the last look ("ZqFinanceiro01", "Financeiro01").
    static QStringList Diario(const QString& biblioteca, const QString& sufixo, bool limpa = true);

    testsupport::TestDatabase db;
    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
    rtl::ScopedClock relogio{QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33))};
    QList<int> esperas;
    os::ScopedSleeper dorme{[this](int ms) { esperas << ms; }};
    std::unique_ptr<TdmIntegracaoFinanceiraServer> modulo;
    // The message sink: every text it was sent ("mtError#$#...").
    QStringList mensagens;
    std::unique_ptr<TMessageCallback> callback;
};

#pragma once

// The billing module pair on the program's database: before each test the tables these tests write are
// emptied; the session object is on company 1, dealer 1 (state "PR"), user 7, processing date 15/03/2024, with
// the connection module connected through the general module, the general-functions module pair, scripted
// dialogs and a key file for enciphered values. The billing client module is created at the first call of
// Fat().

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "data/billing/dm_faturamento.h"
#include "platform/data/provider.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/sessao_geral.h"

class FaturamentoTest : public ::testing::Test, protected testsupport::SessaoGeral {
protected:
    void SetUp() override;
    void TearDown() override;

    TdmFaturamento& Fat();
    dal::TSQLConnection* Conexao() const { return conexao->SQLConnection; }

    int Conta(const QString& sql) { return Valor(sql).toInt(); }
    // Each change-log header written, in order, as "kind table key" (the key of its first item).
    QStringList Logs() const;
    // Every change-log item written, in order, as "kind table field: before -> after".
    QStringList ItensLog() const;
    // The calls the billing module library received since the last look.
    static QStringList Diario(bool limpa = true);
    // Opens a client data set with its parameters set by name (the others null).
    static void Abre(dal::TClientDataSet* cds, const QVariantMap& parametros = {});
    // The messages the scripted dialogs showed since the last look.
    QStringList Mensagens();
    // Through the provider (its data set opened with the parameters): a row of other key values, then a row keyed
    // by the fields the data set marks after opening, inserted, its last key field edited and deleted, each applied
    // and found in the table by that key while the other row stays; the table is emptied afterwards.
    void AplicaPelaChave(dal::TDataSetProvider* dsp, const QString& tabela, const QVariantMap& parametros = {});

    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmFaturamento> fat;
};

// A recording connection of a database kind, with the session set to it.
std::unique_ptr<dal::TSQLConnection> Gravadora(TAplicacao& aplicacao, const QString& banco);

#pragma once

// One embedded Firebird database with the schema for the whole program; before each test the tables a stock
// movement touches are emptied and the base rows written again (company 1 with dealers 1 and 2, the
// transaction types below). The session object is on company 1, dealer 1, user 7, with the connection module
// connected through the general module, and the parts server module on its connection. The current folder is
// a folder of the test, where "integrapecas.txt" goes. The general-functions module exists (the SMS of an arrival).
//
// Transaction types: "VS" sale (exit "N"), "CE" purchase (entry "N"), "DV" return (entry "D"), "DF" return to
// the supplier (exit "D"), "TS" transfer exit, "TE" transfer entry, "RT" exit to third parties ("S"),
// "RR" their return (entry "D"), "PT" belonging to third parties (entry "P"), "LT" litigation (entry "L"),
// "AZ" warehouse (exit "Z").

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "data/billing/dm_peca_server.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

// The key of a test invoice.
struct NotaTeste {
    int Empresa = 1, Revenda = 1, Numero = 100;
    QString Serie = QStringLiteral("1"), Tipo = QStringLiteral("VS");
    int Contador = 1;
};

class MovimentoTest : public ::testing::Test, protected testsupport::SessaoGeral {
protected:
    void SetUp() override;
    void TearDown() override;

    // Empties the touched tables, writes the base rows again and makes a new parts server module: what each
    // test starts from, and what a table of cases runs before each case.
    void Limpa();

    dal::TSQLConnection* Conexao() const { return conexao->SQLConnection; }
    TdmPecaServer& Peca() { return *peca; }

    // --- data ---
    QString Valor(const QString& sql) const; // first column of the first row, as text ("" when none)
    double Numero(const QString& sql) const { return Valor(sql).toDouble(); }
    // Inserts a row: the defaults, then the given values over them (column names in capitals).
    void Insere(const QString& tabela, const QVariantMap& padrao, dal::TNamedValues valores = {});
    // The invoice header (status "A", contact 0, customer 900, dates 10/03/2024) and its parts lines.
    void Capa(const NotaTeste& n, dal::TNamedValues valores = {}, const QVariantMap& mais = {});
    void Linha(const NotaTeste& n, int ordem, int item, double quantidade, double custo,
               dal::TNamedValues valores = {});
    // An item of the catalogue (public code "P<item>") and its stock at the dealership: every quantity 0,
    // ORDEM_TRANSACAO 0, then the given values.
    void Item(int item, dal::TNamedValues valores = {}, int revenda = 1);
    // The invoice moved on the fixture's connection with the processing date below.
    int Movimenta(const NotaTeste& n, const QString& operacao, const QString& origem = QStringLiteral("null"));
    QString dataProcessamento = QStringLiteral("15/03/2024"); // "dd/mm/yyyy"; back to 15/03/2024 by Limpa
    QDate DataDoBanco() const;                                // the database server's date
    // Column of the item's stock at the dealership, as a number.
    double Estoque(int item, const QString& coluna, int revenda = 1) const;

    // The journal of a module library stand-in ("ZqPecas02", "Pecas02"), emptied as it is read.
    static QStringList Diario(const char* biblioteca, const char* sufixo);

    // --- snapshot ---
    // The rows of the touched tables as text lines ("TABLE|COL=value|..."), sorted; the named columns left out.
    QStringList Retrato(const QStringList& semColunas = {}) const;

    static testsupport::TestDatabase& Banco();

    QTemporaryDir pasta;
    QString pastaAnterior;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TdmPecaServer> peca;
    std::unique_ptr<TdmFuncoesGerais> funcoes; // the arrival's SMS goes through it
};

#pragma once

// The billing-parameters module pair on the program's database, on the billing fixture's session: before each
// test the tables these tests write are emptied as well. The client module is created at the first call of
// Fat2().

#include <memory>

#include "data/billing/dm_faturamento2.h"
#include "platform/data/sql_connection.h"
#include "tests/data/billing/faturamento_fixture.h"

class Faturamento2Test : public FaturamentoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TdmFaturamento2& Fat2();
    void LimpaLog() { Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS"}); }
    // Runs the statements in one transaction (one commit costs more than many statements); a failure fails the test.
    void ExecutaJuntos(const QStringList& comandos);
    // Appends a row with the values and posts it.
    static void Insere(dal::TClientDataSet* cds, const QVariantMap& valores);

    // The statements the connection ran since Monitora() that contain the piece (letter case ignored).
    QStringList Comandos(const QString& trecho) const;
    void Monitora();

    std::unique_ptr<TdmFaturamento2> fat2;
    dal::TSQLMonitor monitor;
};

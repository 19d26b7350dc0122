#pragma once

// The harness of the NF-e module tests: one embedded database for the whole program (each test empties the
// tables it may touch), the session with the general module connected (testsupport::SessaoGeral), the NF-e
// server module, a message sink keeping every text, the tax-authority simulator in a folder of the test, and a
// seeded parts invoice.

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "data/general/message_callback.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/nfe/bridge/bridge_test_support.h"
#include "tests/support/qt_print.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

// The text pdftotext reads in a PDF, blanks folded.
QString TextoDoPdf(const QString& arquivo);

class NfeModuloTest : public bridgetest::SimuladorTest, protected testsupport::SessaoGeral {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first column of the first row as the driver gives it (null when there is none).
    QVariant Bruto(const QString& sql);

    // Dealer 1 of company 1 in state SP (35), customer 100 (a company), two parts and the parts invoice 4321 series
    // "1" type "P21" with counter 0 and its two lines.
    void SemeiaNota();
    // Makes every update of the table fail; removed before the next test.
    void InjetaFalha(const QString& tabela);

    // GeraNFeletronica for invoice 4321 with the status buffers given; the generator's journal is cleared first.
    bool Gera(QString& status, QString& descricao, QString& situacao, const QString& dataHora = "05/03/2016 14:02:33");
    // The generator stand-in's journal since the last look.
    static QStringList DiarioGerador(bool limpa = true);

    static testsupport::TestDatabase& Banco();

    QTemporaryDir pasta;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TdmNotaFiscalEletronicaServer> modulo;
    QStringList mensagens;
    std::unique_ptr<TMessageCallback> callback;
};

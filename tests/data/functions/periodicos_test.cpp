// The rebuild of the periodic-service schedule on embedded Firebird: readings and averages, scope and chassis runs,
// the rows kept, deleted and re-inserted, realised revisions that restart the schedule, due dates by time and by
// kilometres, the vehicle's classification, the options on realised rows, all-or-nothing and bad input.
#include "data/functions/periodicos_sql.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/periodicos_fixture.h"

class Periodicos : public PeriodicosFixture {};

TEST_F(Periodicos, ReadingStoresTheMonthlyAverageSinceTheSaleAndZeroChangesNothing) {
    const struct Caso {
        const char* chassi;
        const char* venda; // "null": no sale date
        int leitura;
        const char* media; // KM_MEDIA after the run
    } casos[] = {
        {"SEMVENDA", "null", 3000, "3000"},      // the reading itself
        {"VENDA45", "2024-05-01", 3000, "2000"}, // 45 days: 1.5 months
        {"VENDA10", "2024-06-05", 3000, "3000"}, // at least one month
        {"ZERO", "2024-05-01", 0, "77"},         // untouched
        {"NEGATIVA", "2024-05-01", -5, "77"},
    };
    for (const Caso& c : casos) {
        Veiculo(c.chassi, 2021, c.venda, 77);
        Calcula(c.chassi, c.leitura);
        EXPECT_EQ(Ficha(c.chassi, "KM_MEDIA"), c.media) << c.chassi;
        EXPECT_EQ(Ficha(c.chassi, "KM_ATUAL"), c.leitura > 0 ? QString::number(c.leitura) : "-") << c.chassi;
        EXPECT_EQ(Ficha(c.chassi, "DTA_ATUALIZACAO_KM") != "-", c.leitura > 0) << c.chassi;
        const rtl::TDateTime venda =
            QString(c.venda) == "null" ? 0 : rtl::FromQDate(QDate::fromString(c.venda, "yyyy-MM-dd"));
        if (c.leitura > 0) EXPECT_EQ(QString::number(TdmFuncoesGerais::CalculaKmMedia(venda, c.leitura)), c.media);
    }
    EXPECT_EQ(TdmFuncoesGerais::CalculaKmMedia(0, 0), 0);
}

// Due dates by time, brought forward by the kilometre date (sale plus kilometres / average * 30 days) but never
// delayed by it, and the classification that follows.
TEST_F(Periodicos, DueDatesByTimeAndKilometresAndTheClassification) {
    const struct Caso {
        const char* chassi;
        int kmMedia;
        QStringList agenda;
        const char* tipo;
    } casos[] = {
        {"MEDIA0", 0, {"1 P 10000 2025-01-10", "2 P 20000 2026-01-10", "3 P 30000 2027-01-10", "4 P 5000 -"}, "T"},
        {"MEDIA5000",
         5000,
         {"1 P 10000 2024-03-10", "2 P 20000 2024-05-09", "3 P 30000 2027-01-10", "4 P 5000 2024-02-09"},
         "K"},
        // 300000 days and more: no kilometre date.
        {"MEDIA1", 1, {"1 P 10000 2025-01-10", "2 P 20000 2026-01-10", "3 P 30000 2027-01-10", "4 P 5000 -"}, "T"},
        // Later than the time date: not delayed; the kilometre-only row takes it.
        {"MEDIA500",
         500,
         {"1 P 10000 2025-01-10", "2 P 20000 2026-01-10", "3 P 30000 2027-01-10", "4 P 5000 2024-11-05"},
         "T"},
        // 10000 km at 3000 a month: 100 days, not the 90 of whole months.
        {"MEDIA3000",
         3000,
         {"1 P 10000 2024-04-19", "2 P 20000 2024-07-28", "3 P 30000 2027-01-10", "4 P 5000 2024-02-29"},
         "K"},
    };
    for (const Caso& c : casos) {
        Veiculo(c.chassi, 2021, "2024-01-10", c.kmMedia);
        Calcula(c.chassi);
        EXPECT_EQ(Agenda(c.chassi), c.agenda) << c.chassi;
        EXPECT_EQ(Ficha(c.chassi, "TIPO_PERIODICO"), c.tipo) << c.chassi;
    }
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("\n").toStdString();
}

TEST_F(Periodicos, ScopeRunTellsItsSuccessAndFiltersOnlyWithoutAChassis) {
    Veiculo("T10", 2021, "2024-01-10", 0);
    Veiculo("T20", 2024, "2024-01-10", 0);
    Calcula("", 0, false, false, "NEN'HUMA"); // a quote is looked up as written
    EXPECT_TRUE(Agenda("T10").isEmpty());
    EXPECT_EQ(dialogs->texts(), QStringList{"Atualização Efetuada com Sucesso."});
    dialogs->clear();
    // A chassis run ignores the filters and says nothing.
    Calcula("T10", 0, false, false, "NENHUMA", "OUTRA", "MOD9", "99");
    EXPECT_EQ(Agenda("T10").size(), 4);
    EXPECT_TRUE(dialogs->shown().empty());
    // The table filter of a scope run.
    Calcula("", 0, false, false, "MARCA1", "FAMILIA UM", "MOD1", "20");
    EXPECT_EQ(Agenda("T20"), (QStringList{"1 P 10000 2025-01-10", "3 P 30000 2027-01-10"}));
}

TEST_F(Periodicos, RowsKeptDeletedAndInsertedAgain) {
    // A pending row with a contact stays (its kilometres and date recomputed); one without is made again.
    Veiculo("CONTATO", 2021, "2024-01-10", 0);
    Linha("CONTATO", 1, 9999, "P", "2030-01-01", "A", 55);
    Linha("CONTATO", 2, 1, "P", "2030-01-01", "M");
    // Outside every window (model year 2019): a scope run does not reach it, a chassis run empties it.
    Veiculo("FORA", 2019, "2024-01-10", 0);
    Linha("FORA", 1, 10000, "R", "2024-05-01", "A");
    Linha("FORA", 2, 20000, "P", "2026-01-10", "A", 56);
    // A chassis holding a quote is looked up as written.
    Veiculo("AS'PA", 2021, "2024-01-10", 0);

    Calcula("");
    EXPECT_EQ(Agenda("CONTATO"),
              (QStringList{"1 P 10000 2025-01-10 c55", "2 P 20000 2026-01-10", "3 P 30000 2027-01-10", "4 P 5000 -"}));
    EXPECT_EQ(Agenda("FORA"), (QStringList{"1 R 10000 2024-05-01", "2 P 20000 2026-01-10 c56"}));
    EXPECT_EQ(Agenda("AS'PA").size(), 4);
    Executa({"delete from OFI_FICHA_PERIODICOS where CHASSI = 'AS''PA'"});
    Calcula("AS'PA");
    EXPECT_EQ(Agenda("AS'PA").size(), 4);
    EXPECT_EQ(Agenda("CONTATO").size(), 4);
    Calcula("FORA");
    EXPECT_TRUE(Agenda("FORA").isEmpty());
}

// A revision of the 10000 km item done at 10500 km on a table that restarts the schedule: the row is realised at
// the work order's date and kilometres, the vehicle keeps the difference and the later "S" items move by 500 and
// count their months from it. A kilometre-only item realised there changes the row only.
TEST_F(Periodicos, RestartingRevisionMovesTheLaterItems) {
    Veiculo("RESET", 2021, "2023-06-15", 0);
    Revisao(500, "RESET", 1, "2024-06-01", 10500, 77);
    Revisao(501, "RESET", 4, "2024-05-01", 5200, 78);
    Calcula("RESET");
    EXPECT_EQ(Agenda("RESET"), (QStringList{"1 R 10500 2024-06-01 c500", "2 P 20500 2025-06-01", "3 P 30000 2026-06-15",
                                            "4 R 5200 2024-05-01 c501"}));
    EXPECT_EQ(Ficha("RESET", "DIF_KM_REVISAO"), "500");
    EXPECT_EQ(Ficha("RESET", "DTA_ULTIMA_REVISAO"), "2024-06-01");
    EXPECT_EQ(Ficha("RESET", "QTD_MESES_ULTIMA_REVISAO"), "12");
    EXPECT_EQ(Ficha("RESET", "TIPO_PERIODICO"), "T");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("\n").toStdString();

    // Rebuilt from the work orders: what was changed by hand goes, and a revision whose labour line is gone is
    // pending again.
    Executa({"update OFI_FICHA_PERIODICOS set DTA_PREVISTA = '2000-01-01' where CHASSI = 'RESET' and TIPO_REVISAO = 1",
             "update OFI_FICHA_SEGUIMENTO set DIF_KM_REVISAO = 999, QTD_MESES_ULTIMA_REVISAO = 99",
             "delete from OFI_SERVICO_OS where CONTATO = 501"});
    Calcula("RESET", 0, /*recalcular*/ true);
    EXPECT_EQ(Agenda("RESET"),
              (QStringList{"1 R 10500 2024-06-01 c500", "2 P 20500 2025-06-01", "3 P 30000 2026-06-15", "4 P 5000 -"}));
    EXPECT_EQ(Ficha("RESET", "DIF_KM_REVISAO"), "500");
    EXPECT_EQ(Ficha("RESET", "QTD_MESES_ULTIMA_REVISAO"), "12");
}

TEST_F(Periodicos, RealisedRowsBroughtForwardOnlyWhenAsked) {
    for (const bool atualizar : {false, true}) {
        const QString chassi = atualizar ? "ATUALIZA" : "MANTEM";
        Veiculo(chassi, 2021, "2024-01-10", 5000);
        Linha(chassi, 2, 20000, "R", "2026-01-10", "A");
        Calcula(chassi, 0, false, atualizar);
        EXPECT_EQ(Agenda(chassi).value(1), atualizar ? "2 R 20000 2024-05-09" : "2 R 20000 2026-01-10");
        EXPECT_EQ(Agenda(chassi).value(0), "1 P 10000 2024-03-10");
    }
}

TEST_F(Periodicos, KeepsTheClassificationWithoutPendingTimeRows) {
    Veiculo("SO_N", 2024, "2024-01-10", 0, "K");
    Linha("SO_N", 1, 10000, "R", "2024-05-01", "A");
    Calcula("SO_N");
    EXPECT_EQ(Agenda("SO_N"), (QStringList{"1 R 10000 2024-05-01", "3 P 30000 2027-01-10"}));
    EXPECT_EQ(Ficha("SO_N", "TIPO_PERIODICO"), "K");
}

TEST_F(Periodicos, FailedSetStatementUndoesTheWholeRun) {
    Veiculo("FALHA", 2021, "2024-01-10", 0);
    Executa({"update OFI_FICHA_SEGUIMENTO set KM_ATUAL = 100 where CHASSI = 'FALHA'"});
    Linha("FALHA", 1, 10000, "P", "2030-01-01", "A", 55);
    Linha("FALHA", 2, 1, "P", "2030-01-01", "M");
    const QStringList antes = Agenda("FALHA");
    // Step 9 moves the contact's row to its date: refused.
    Recusa("TST_DATA", "update", "new.CHASSI = 'FALHA' and new.DTA_PREVISTA is distinct from old.DTA_PREVISTA");
    try {
        Calcula("FALHA", 4000);
        FAIL() << "the refusal did not reach the caller";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("Recusado pelo teste")) << e.Message.toStdString();
    }
    EXPECT_EQ(Agenda("FALHA"), antes);
    EXPECT_EQ(Ficha("FALHA", "KM_ATUAL"), "100");
    EXPECT_EQ(Ficha("FALHA", "DTA_ATUALIZACAO_KM"), "-");

    // A refused insert of the missing rows is told and ends the run, undone as well.
    Executa({"drop trigger TST_DATA"});
    Recusa("TST_INSERE", "insert", "new.CHASSI = 'FALHA'");
    EXPECT_THROW(Calcula("FALHA", 4000), rtl::EAbort);
    EXPECT_EQ(Agenda("FALHA"), antes);
    EXPECT_EQ(Ficha("FALHA", "KM_ATUAL"), "100");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Erro ao gravar o Serviço Periódico\r\nErro ocorrido: \r\n"))
        << dialogs->shown()[0].text.toStdString();
}

TEST_F(Periodicos, FailedRowCorrectionIsToldAndTheRestIsKept) {
    Veiculo("LINHA", 2021, "2024-01-10", 0);
    Veiculo("OUTRO", 2021, "2024-01-10", 0);
    Linha("LINHA", 1, 9999, "P", "2025-01-10", "A", 55);
    Recusa("TST_KM", "update", "new.CHASSI = 'LINHA' and new.KILOMETRAGEM is distinct from old.KILOMETRAGEM");
    Calcula("");
    EXPECT_EQ(dialogs->texts(), (QStringList{"Erro na atualização de tipo de revisão.\r- CHASSI: LINHA\r- KM: 10000",
                                             "Atualização Efetuada com Sucesso."}));
    EXPECT_EQ(Agenda("LINHA").value(0), "1 P 9999 2025-01-10 c55");
    EXPECT_EQ(Agenda("LINHA").size(), 4);
    EXPECT_EQ(Agenda("OUTRO").size(), 4);
    // Committed: another connection sees it.
    auto outra = conexao->SQLConnection->CloneConnection();
    outra->Open();
    EXPECT_EQ(dal::FirstValue(outra.get(), "select count(*) from OFI_FICHA_PERIODICOS", {}).toInt(), 8);
}

TEST_F(Periodicos, TableNumberMustBeAWholeNumberBeforeAnyStatement) {
    Veiculo("V1", 2021, "2024-01-10", 0);
    QStringList comandos;
    const int escuta = conexao->SQLConnection->AddTraceListener([&](const QString& t) { comandos << t; });
    for (const char* tabela : {"x1", "1.5", "10; delete from OFI_FICHA_SEGUIMENTO"}) {
        try {
            Calcula("", 0, false, false, "", "", "", tabela);
            FAIL() << tabela;
        } catch (const rtl::EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(tabela)) << e.Message.toStdString();
        }
    }
    conexao->SQLConnection->RemoveTraceListener(escuta);
    EXPECT_TRUE(comandos.isEmpty()) << comandos.join("\n").toStdString();
    EXPECT_EQ(Ficha("V1", "CHASSI"), "V1");
}

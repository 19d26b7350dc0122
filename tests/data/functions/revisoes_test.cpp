// Revision counts of a vehicle, the odometer check against its last work order and the link of work-order contacts
// to revision types.
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/periodicos_fixture.h"

class Revisoes : public PeriodicosFixture {};

TEST_F(Revisoes, CountsTheRevisionsDueAndRealised) {
    // Sold 400 days before the processing date with 1000 km a month: 13 months, 13000 km. Of table 10, the items
    // of 12 months / 10000 km and the 5000 km one are due.
    Veiculo("CONTA", 2021, "2023-05-12", 1000);
    Revisao(500, "CONTA", 1, "2024-05-01", 10100, 77);
    Revisao(501, "CONTA", 2, "2024-05-02", 10200, 78); // labour code of the 5000 km item, not of type 2
    TdmFuncoesGerais& f = Funcoes();
    int total = -1;
    EXPECT_EQ(f.BuscaNroRevisoes(conexao->SQLConnection, "CONTA", 99, rtl::EncodeDate(2001, 1, 1), total), 1);
    EXPECT_EQ(total, 2);
    // Without a follow-up record.
    total = -1;
    EXPECT_EQ(f.BuscaNroRevisoes(conexao->SQLConnection, "NENHUM", 1, rtl::EncodeDate(2024, 6, 15), total), 0);
    EXPECT_EQ(total, 0);
    // A processing date that does not read stops the server method.
    EXPECT_THROW(f.dmFuncoesGeraisServer->BuscaNroRevisoes(conexao->SQLConnection, "CONTA", 1, "31/02/2024", total),
                 rtl::EConvertError);
    // Sold today: no month yet; only what the kilometres reach (none at 0 km).
    Veiculo("NOVO", 2021, "2024-06-15", 1000);
    EXPECT_EQ(f.BuscaNroRevisoes(conexao->SQLConnection, "NOVO", 1, rtl::EncodeDate(2024, 6, 15), total), 0);
    EXPECT_EQ(total, 0);
}

TEST_F(Revisoes, OdometerReadingAgainstTheLastWorkOrder) {
    Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 600, 'ODO')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 2, 601, 'ODO')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 602, 'ODO')",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM, NRO_VIRADA, "
             "SITUACAO_OS) values (1, 1, 1000, 600, '2024-05-01', 20000, 0, 1)",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM, NRO_VIRADA, "
             "SITUACAO_OS) values (1, 2, 1001, 601, '2024-06-01 10:00', 25000, 1, 1)",
             // Cancelled (situation 7): never the last one.
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, DTA_EMISSAO, KILOMETRAGEM, NRO_VIRADA, "
             "SITUACAO_OS) values (1, 1, 1002, 602, '2024-06-10', 99999, 5, 7)"});
    const QString aviso =
        "Quilometragem do veículo inferior a quilometragem da O.S. anterior. Revenda [2] O.S. [1001] KM [1][25000]";
    const struct Caso {
        const char* chassi;
        int km, virada;
        bool valida;
    } casos[] = {
        {"", 0, -1, false},      // no chassis: false, nothing said
        {"SEM_OS", 0, -1, true}, // no work order: 0 and 0
        {"SEM_OS", 0, 0, true},   {"ODO", 26000, -1, true},  {"ODO", 26000, 1, true},
        {"ODO", 25000, 2, true},  {"ODO", 26000, 0, false},  // fewer turn-overs than the last order
        {"ODO", 24000, 2, true},                             // the odometer turned over since
        {"ODO", 24000, 1, false}, {"ODO", 24000, -1, false}, // -1 never counts as more
    };
    for (const Caso& c : casos) {
        dialogs->clear();
        EXPECT_EQ(Funcoes().KmValida(conexao->SQLConnection, c.chassi, c.km, c.virada), c.valida)
            << c.chassi << " " << c.km << " " << c.virada;
        EXPECT_EQ(dialogs->texts(), c.valida || !*c.chassi ? QStringList() : QStringList{aviso})
            << c.chassi << " " << c.km << " " << c.virada;
        if (!dialogs->shown().empty()) EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    }
}

TEST_F(Revisoes, ContactsLinkedToTheRevisionTypeOfTheirLabour) {
    Veiculo("LIGA", 2021, "2024-01-10", 0);
    Veiculo("OUTRA", 2024, "2024-01-10", 0); // table 20
    Calcula("");
    dialogs->clear();
    Executa(
        {"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 700, 'LIGA')",
         "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, CONTATO, SITUACAO) values (1, 1, 1700, 78, "
         "700, 'N')",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 701, 'OUTRA')",
         "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, CONTATO, SITUACAO) values (1, 1, 1701, 77, "
         "701, 'N')"});
    Funcoes().AtualizaTipoRevisaoContatos(conexao->SQLConnection, "10");
    EXPECT_EQ(Valor("select TIPO_REVISAO_SERVICO from CAC_CONTATO where CONTATO = 700"), "4");
    EXPECT_EQ(Agenda("LIGA").value(3), "4 P 5000 - c700");
    // The other table's vehicle is not reached.
    EXPECT_EQ(Valor("select coalesce(TIPO_REVISAO_SERVICO, 0) from CAC_CONTATO where CONTATO = 701"), "0");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("\n").toStdString();

    // A refused update is told, the loop goes on and the rest is kept.
    Executa({"create or alter exception TST_RECUSA 'Recusado pelo teste'",
             "create trigger TST_CONTATO for CAC_CONTATO active before update position 0 as begin if (new.CONTATO = "
             "701) then exception TST_RECUSA; end"});
    Funcoes().AtualizaTipoRevisaoContatos(conexao->SQLConnection, "20");
    EXPECT_EQ(dialogs->texts(), QStringList{"Erro na atualização de contato.\r- CHASSI: OUTRA\r- TIPO REVISAO: 1"});
    EXPECT_EQ(Agenda("OUTRA").value(0), "1 P 10000 2025-01-10 c701");

    // The table is required and must be a whole number.
    for (const char* tabela : {"", "dez", "10 or 1=1"}) {
        try {
            Funcoes().AtualizaTipoRevisaoContatos(conexao->SQLConnection, tabela);
            FAIL() << tabela;
        } catch (const rtl::EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(QString("'%1'").arg(tabela))) << e.Message.toStdString();
        }
    }
}

// Special customers, the pool mark and Ford leads on embedded Firebird: the three criteria against the vehicles a
// customer owns and their revisions (the revision cycles of the periodic fixture), the credit check, the lists
// a criterion writes into its statement, and the lead rows of recent vehicle-department contacts.
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/periodicos_fixture.h"

// Vehicles of MOD1 (brand MARCA1) sold new: "OK..." sold this month (no revision due yet), "DEVE..." sold in
// May 2023 with 1000 km a month and no revision made (two due). Customer 200 owns OK1, OK2 and DEVE1; 201 owns
// OK3 and OK4; 202 nothing; 203 owns OK5 but its credit is blocked; 204 owns DEVE2 and sold OK6.
class Classificacao : public PeriodicosFixture {
protected:
    void SetUp() override {
        PeriodicosFixture::SetUp();
        if (HasFatalFailure()) return;
        const struct {
            const char* chassi;
            int cliente;
            const char* atual;
        } frota[] = {{"OK1", 200, "S"}, {"OK2", 200, "S"}, {"DEVE1", 200, "S"}, {"OK3", 201, "S"},
                     {"OK4", 201, "S"}, {"OK5", 203, "S"}, {"DEVE2", 204, "S"}, {"OK6", 204, "N"}};
        for (const auto& v : frota) {
            const bool deve = QString(v.chassi).startsWith("DEVE");
            Veiculo(v.chassi, 2021, deve ? "2023-05-12" : "2024-06-01", deve ? 1000 : 0);
            Executa({QString("insert into OFI_FICHA_PROPRIETARIO values ('%1', %2, '%3')")
                         .arg(v.chassi)
                         .arg(v.cliente)
                         .arg(v.atual),
                     QString("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, DTA_VENDA, NOVO_USADO) values (1, "
                             "'V%1', '%1', '%2', 'N')")
                         .arg(v.chassi)
                         .arg(deve ? "2023-05-12" : "2024-06-01")});
        }
        for (int cliente = 200; cliente <= 204; ++cliente)
            Executa({QString("insert into FAT_CLIENTE (CLIENTE, NOME, TIPOCLI) values (%1, 'C%1', 'X')").arg(cliente)});
        Executa({"update FAT_CLIENTE set BLOQUEIO_CREDITO = '2' where CLIENTE = 203",
                 // 1: two vehicles with every revision made; 2: two vehicles; 3: no vehicle needed, revisions up to
                 // date.
                 "insert into CAC_PARAMETRO (EMPRESA, REVENDA, CLASSIFICA_CLIENTE_ESPECIAL, NRO_VEICULO_C1, "
                 "CONDICAO_C1, MARCA_C1, NRO_VEICULO_C2, CONDICAO_C2, MODELO_C2, NRO_VEICULO_C3, CONDICAO_C3, "
                 "REVISAO_C3) values (1, 1, 'S', 2, 1, '''MARCA1''', 2, 2, '''MOD1''', 0, 1, 'S')",
                 "insert into CAC_PARAMETRO (EMPRESA, REVENDA, CLASSIFICA_CLIENTE_ESPECIAL, NRO_VEICULO_C1, "
                 "CONDICAO_C1) values (1, 2, 'N', 1, 2)"});
    }
    int Classifica(int cliente, int revenda = 1) {
        return Funcoes().ClassificaCliente(conexao->SQLConnection, 1, revenda, cliente, "INTERBASE",
                                           rtl::EncodeDate(2024, 6, 15), 0);
    }
    QString Tipo(int cliente) {
        return Valor(
            QString(
                "select TIPOCLI || ' ' || coalesce(cast(cast(DTA_INCLUSAO_ESPECIAL as date) as varchar(10)), '-') from "
                "FAT_CLIENTE where CLIENTE = %1")
                .arg(cliente));
    }
};

TEST_F(Classificacao, EachCriterionDecidesInTurn) {
    const struct {
        int cliente, grau;
        const char* tipo;
    } casos[] = {
        {201, 1, "1 2024-06-15"}, // two vehicles, revisions up to date
        {200, 2, "2 2024-06-15"}, // three vehicles, one behind: condition 1 fails, condition 2 holds
        {202, 3, "3 2024-06-15"}, // no vehicle: 0 wanted, and no revision is behind
        {204, 0, "N -"},          // one current vehicle, behind: no criterion
        {203, 0, "X -"},          // refused by the credit check: left as it was
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Classifica(c.cliente), c.grau) << c.cliente;
        EXPECT_EQ(Tipo(c.cliente), c.tipo) << c.cliente;
    }
    // Classification off for dealer 2.
    EXPECT_EQ(Classifica(201, 2), 0);
    EXPECT_EQ(Classifica(201, 3), 0);
    Executa({"update FAT_CLIENTE set TIPOCLI = 'X', DTA_INCLUSAO_ESPECIAL = null where CLIENTE = 201"});
    EXPECT_EQ(Classifica(201, 2), 0);
    EXPECT_EQ(Tipo(201), "X -");
}

TEST_F(Classificacao, FiltersOfACriterion) {
    TdmFuncoesGerais& f = Funcoes();
    const rtl::TDateTime hoje = rtl::EncodeDate(2024, 6, 15);
    const struct {
        int veiculos, aquisicao;
        const char *marca, *modelo, *local, *novoUsado;
        bool esperado;
    } casos[] = {
        {3, 0, "", "", "", "", true},         {3, 0, "'MARCA1', 'OUTRA'", "'MOD1'", "1.1,", "Novo", true},
        {1, 0, "'OUTRA'", "", "", "", false}, {1, 0, "", "'D''X'", "", "", false},
        {1, 0, "", "", "1.2,", "", false},    {1, 0, "", "", "", "U", false},
        {3, 6, "", "", "", "", false}, // DEVE1 was sold more than 6 months ago
        {2, 6, "", "", "", "", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(f.TestaParametroClassificacao(conexao->SQLConnection, 1, 200, c.veiculos, c.aquisicao, 2, c.marca,
                                                c.modelo, c.local, c.novoUsado, "INTERBASE", hoje),
                  c.esperado)
            << c.veiculos << " " << c.marca << " " << c.modelo << " " << c.local << " " << c.novoUsado;
    // Condition 1 also wants the revisions of every vehicle; any other condition is never met.
    EXPECT_FALSE(
        f.TestaParametroClassificacao(conexao->SQLConnection, 1, 200, 2, 0, 1, "", "", "", "", "INTERBASE", hoje));
    EXPECT_FALSE(
        f.TestaParametroClassificacao(conexao->SQLConnection, 1, 201, 2, 0, 3, "", "", "", "", "INTERBASE", hoje));
}

TEST_F(Classificacao, ABrandOrModelListThatIsNoListEndsWithItsColumnNamed) {
    const struct {
        const char* coluna;
        const char* valor;
    } casos[] = {{"MARCA_C1", "'MARCA1') or (1 = 1"},
                 {"MARCA_C1", "MARCA1"},
                 {"MODELO_C2", "'MOD1',"},
                 {"MODELO_C2", "'MOD1'; delete from FAT_CLIENTE"}};
    for (const auto& c : casos) {
        Executa({QString("update CAC_PARAMETRO set %1 = '%2' where REVENDA = 1")
                     .arg(c.coluna, QString(c.valor).replace("'", "''"))});
        try {
            Classifica(201);
            ADD_FAILURE() << c.valor;
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.contains(c.coluna)) << e.Message.toStdString();
        }
        EXPECT_EQ(Tipo(201), "X -");
        Executa({"update CAC_PARAMETRO set MARCA_C1 = '''MARCA1''', MODELO_C2 = '''MOD1''' where REVENDA = 1"});
    }
    EXPECT_EQ(Valor("select count(*) from FAT_CLIENTE"), "5");
}

TEST_F(Classificacao, PoolMark) {
    TdmFuncoesGerais& f = Funcoes();
    f.AtualizaClienteBolsao(200, "S");
    f.AtualizaClienteBolsao(201, "'");
    f.AtualizaClienteBolsao(202, "");
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(Valor("select list(coalesce(BOLSAO, '-'), ' ') from (select BOLSAO from FAT_CLIENTE where CLIENTE in "
                    "(200, 201, 202) order by CLIENTE)"),
              "S ' -");
    // A value the column cannot hold: told, nothing changed.
    f.AtualizaClienteBolsao(200, "NN");
    EXPECT_EQ(dialogs->texts(),
              QStringList{"[Erro 2479] Erro ao atualizar [Campo \"Bolsão\" do Cadastro de Clientes]."});
    EXPECT_EQ(Valor("select BOLSAO from FAT_CLIENTE where CLIENTE = 200"), "S");
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

// Vehicle-department contacts since yesterday (the 14th) become Ford leads once per contact and follow-up.
TEST_F(Classificacao, FordLeadsOfRecentVehicleContacts) {
    Executa({"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 2, 'V')",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, 'O')"});
    const struct {
        int contato;
        const char *origem, *descricao, *situacaoProposta, *pedido;
        bool interesse;
        int departamento;
        const char* data;
    } contatos[] = {
        {1, "V", "", "2", nullptr, false, 2, "2024-06-15"},                        // AP
        {2, "V", "", "7", "PF1", false, 2, "2024-06-14"},                          // NF
        {3, "V", "", "8", nullptr, false, 2, "2024-06-15"},                        // CA without a Ford order: none
        {4, "V", "", nullptr, nullptr, true, 2, "2024-06-15"},                     // FL, two follow-ups
        {5, "E", "RECEBIMENTO VEICULO", nullptr, nullptr, false, 2, "2024-06-15"}, // RB
        {6, "V", "", nullptr, nullptr, false, 2, "2024-06-15"},                    // FL
        {7, "E", "", nullptr, nullptr, false, 2, "2024-06-15"},                    // none
        {8, nullptr, "", nullptr, nullptr, false, 2, "2024-06-15"},                // none
        {9, "V", "", nullptr, nullptr, false, 2, "2024-06-13"},                    // old, a follow-up on the 14th
        {10, "V", "", nullptr, nullptr, false, 3, "2024-06-15"},                   // workshop
        {11, "V", "", "8", "PF2", false, 2, "2024-06-15"},                         // CA
        {12, "V", "", "3", nullptr, true, 2, "2024-06-15"},                        // a proposal in another state: none
    };
    for (const auto& c : contatos) {
        Executa({QString("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, DES_CONTATO, DEPARTAMENTO, "
                         "DTA_CONTATO) values (1, 1, %1, %2, '%3', %4, '%5')")
                     .arg(c.contato)
                     .arg(c.origem ? QString("'%1'").arg(c.origem) : "null")
                     .arg(c.descricao)
                     .arg(c.departamento)
                     .arg(c.data)});
        if (c.situacaoProposta)
            Executa({QString("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, SITUACAO, VEICULO, "
                             "PEDIDO_FORD) values (1, 1, %1, %2, '%3', 'VX%2', %4)")
                         .arg(c.contato + 100)
                         .arg(c.contato)
                         .arg(c.situacaoProposta)
                         .arg(c.pedido ? QString("'%1'").arg(c.pedido) : "null")});
        if (c.interesse) Executa({QString("insert into CAC_INTERESSE values (1, 1, %1, 7, 3)").arg(c.contato)});
    }
    // An old contact with a recent follow-up counts by the follow-up only.
    Executa({"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (1, 1, 4, "
             "1, '2024-06-15')",
             "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (1, 1, 4, "
             "2, '2024-06-15')",
             "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (1, 1, 9, "
             "1, '2024-06-14')"});
    const QString esperado = "1.0 AP - 101 VX1 0|2.0 NF - 102 VX2 0|4.1 FL 7 - - 0|4.2 FL 7 - - 0|5.0 RB - - - 0|"
                             "6.0 FL - - - 0|9.1 FL - - - 0|11.0 CA - 111 VX11 0";
    const QString leads = "select list(CONTATO || '.' || PROVIDENCIA || ' ' || TIPO_REMESSA || ' ' || "
                          "coalesce(cast(INTERESSE as varchar(9)), '-') || ' ' || coalesce(cast(PROPOSTA as "
                          "varchar(9)), '-') || ' ' || coalesce(VEICULO, '-') || ' ' || SITUACAO, '|') from (select * "
                          "from FOR_FORD_FACIL order by CONTATO, PROVIDENCIA)";
    TdmFuncoesGerais& f = Funcoes();
    f.PesquisaContatosFordFacil();
    EXPECT_EQ(Valor(leads), esperado);
    f.PesquisaContatosFordFacil();
    EXPECT_EQ(Valor(leads), esperado);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Classificacao, TransferFrequenciesOfTheSessionsDealer) {
    TdmFuncoesGerais& f = Funcoes();
    EXPECT_EQ(QList<int>({f.BuscaFrequenciaFordFacil(9, 9), f.BuscaFrequenciaAgendaFord(9, 9),
                          f.BuscaFrequenciaPartnet(0, 9, 9), f.BuscaFrequenciaPartnet(1, 9, 9)}),
              QList<int>({0, 0, 0, 0}));
    Executa({"insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS, FREQUENCIA_AGENDA) values (1, 1, 15, 30)",
             "insert into CUM_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_IMP, FREQUENCIA_ENV) values (1, 1, 5, 10)",
             "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FREQUENCIA_LEADS) values (1, 2, 99)"});
    EXPECT_EQ(QList<int>({f.BuscaFrequenciaFordFacil(9, 9), f.BuscaFrequenciaAgendaFord(9, 9),
                          f.BuscaFrequenciaPartnet(0, 9, 9), f.BuscaFrequenciaPartnet(1, 9, 9)}),
              QList<int>({15, 30, 5, 10}));
}

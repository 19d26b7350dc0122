// The vehicle cost-formula titles: bonus groups from the shared-vehicle library's records, the due-date rule, a
// negative cost written positive on the invoice road, the reference date and a malformed library file, a refused
// posting, and the direct sale against a golden snapshot with its failures.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/veiculo_fixture.h"

class Formula : public VeiculoFixture {
protected:
    // The formula payables of the sale's invoice 9740 of that incidence: value, then the communications.
    QStringList Titulos(const QString& incidencia) {
        QStringList linhas;
        for (const QString& l : Linhas("select VAL_TITULO || '#' || HISTORICO from FIN_TITULO where TITULO = 9740 and"
                                       " ORIGEM_FORMULA_CUSTEIO = '" +
                                       incidencia + "' order by DUPLICATA")) {
            const QString comunicados = l.section("DA FÁBRICA: ", 1);
            linhas << (l.section('#', 0, 0) + (comunicados.isEmpty() ? "" : " " + comunicados));
        }
        return linhas;
    }
    bool VendaDireta() {
        return M().PegaInformacaoFormulaVD(1, 1, 60, 7, "05/03/2016", "INTERBASE", conexao->SQLConnection,
                                           callback.get());
    }
    void SemeiaVendaDireta() {
        Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 85, 200)",
                 "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO) values (1, 1, 60, 85,"
                 " 'V-3001')",
                 "update VEI_VEICULO set NUMERO_NOTA_VENDA_DIRETA = 7777, DTA_VENDA = '2016-03-01' where VEICULO ="
                 " 'V-3001'",
                 "update VEI_VEICULO_CUSTEIO set VAL_HISTORICO = -120.00 where LINHA_FORMULA = 4",
                 "update VEI_FORMULA_LINHA set GERAR_TITULO_VALOR_NEGATIVO = 'S' where LINHA_FORMULA = 4"});
    }
};

// A bonus line writes one title per bonus group: amounts summed and communications joined by ", "; a record
// without a group is a group of its own; a group change writes even an amount of 0, the last group only when not
// 0; the text ends at its first empty record; an amount that is not a number counts 0.
TEST_F(Formula, BonusGroupsFromTheLibraryRecords) {
    Executa({"insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, CLIENTE, GERAR_TITULO, TIPO_VALOR,"
             " TIPO_TRANSACAO, TIPO_VECTO, DIAS_VECTO, ORIGEM, INCIDENCIA, TITULO_INDIVIDUAL_BONUS, GRUPO_BONUS)"
             " values (1, 10, 5, 300, 'P', 'H', 'S', 'S', 10, 2, 'U', 'S', 'G1')",
             "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO)"
             " values (1, 'V-3001', 10, 5, 1.00)"});
    struct Caso {
        const char* veiculo;
        const char* dados;
        QStringList esperado;
    } casos[] = {
        {"V-3001", "1;G1;C1;10§1;G1;C2;5§1;G2;C3;7", {"15.00 C1, C2", "7.00 C3"}},
        {"V-3001", "", {}},
        {"V-3001", "1;G1;C1;0§1;G2;C2;4", {"0.00 C1", "4.00 C2"}},
        {"V-3001", "1;G1;C1;4§1;G2;C2;0", {"4.00 C1"}},
        {"V-3001", "1; ;C1;3§1;;C2;2,50§", {"3.00 C1", "2.50 C2"}},
        {"V-3001", "1;G1;C1;dez§1;G1;C2;2,50", {"2.50 C1, C2"}},
        {"V-3001", "1;G1;C1;10§ §1;G1;C2;5", {"10.00 C1"}},
        {"V-9999", "1;G1;C1;10", {}},
    };
    for (const Caso& c : casos) {
        Veiculos(QString(R"({"bonus": [{"veiculo": "%1", "grupo": "G1", "dados": "%2"}]})")
                     .arg(c.veiculo, c.dados)
                     .toUtf8());
        NoCaso({}, [&] {
            EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {})) << c.dados;
            EXPECT_EQ(Titulos("U"), c.esperado) << c.dados;
        });
    }
}

TEST_F(Formula, DueDateRule) {
    struct Caso {
        const char* tipo;
        int dias;
        QDate data, esperado;
    } casos[] = {
        {"S", 31, {2016, 1, 15}, {2016, 2, 29}},  {"S", 0, {2016, 1, 31}, {2016, 2, 29}},
        {"S", 10, {2016, 12, 20}, {2017, 1, 10}}, {"C", 31, {2016, 4, 10}, {2016, 4, 30}},
        {"C", 5, {2016, 2, 10}, {2016, 2, 5}},    {"X", 10, {2016, 2, 25}, {2016, 3, 6}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(rtl::ToQDate(M().CalculaVencimentoFormula(c.tipo, c.dias, rtl::FromQDate(c.data))), c.esperado)
            << c.tipo << " " << c.dias;
}

// A negative cost is written positive on the invoice road when its line asks so, and not at all otherwise.
TEST_F(Formula, NegativeCostOnTheInvoiceRoad) {
    for (const auto& [gera, esperado] : {std::pair{"'S'", QStringList{"120"}}, std::pair{"null", QStringList{}}})
        NoCaso({"update VEI_VEICULO_CUSTEIO set VAL_HISTORICO = -120.00 where LINHA_FORMULA = 4",
                QString("update VEI_FORMULA_LINHA set GERAR_TITULO_VALOR_NEGATIVO = %1 where LINHA_FORMULA in (1, 4)")
                    .arg(gera),
                "update VEI_VEICULO_CUSTEIO set VAL_HISTORICO = 0 where LINHA_FORMULA = 1"},
               [&] {
                   EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {}));
                   EXPECT_EQ(Linhas("select VAL_TITULO from FIN_TITULO where TITULO = 9740 and TIPO = 'CP'"), esperado)
                       << gera;
               });
}

// A reference due date comes from the library (the processing date for a vehicle it does not know); a malformed
// library file fails the call with the library's error and keeps nothing.
TEST_F(Formula, ReferenceDateAndMalformedLibraryFile) {
    Executa({"update VEI_FORMULA_LINHA set TIPO_VECTO = 'R' where LINHA_FORMULA = 1"});
    for (const auto& [json, esperado] :
         {std::pair{QByteArray(R"({"referencias": [{"veiculo": "V-3001", "formula": "10", "linha": 1,
                                                     "data": "2016-04-20"}]})"),
                    "2016-04-20"},
          std::pair{QByteArray(R"({"referencias": [{"veiculo": "V-9999", "formula": "10", "linha": 1,
                                                     "data": "2016-04-20"}]})"),
                    "2016-03-05"}}) {
        Veiculos(json);
        NoCaso({}, [&] {
            EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {}));
            EXPECT_EQ(Linhas("select cast(DTA_VENCIMENTO as date) from FIN_TITULO where TITULO = 9740 and TIPO = 'CP'"),
                      QStringList({esperado}));
        });
    }
    EXPECT_TRUE(Diario("ZqVeiculoCompartilhado01", "VeiculoCompartilhado01").contains("LerVeiculo 1 V-3001 N 0"));

    Veiculos("{\"referencias\": [");
    const QStringList antes = Retrato();
    M().TitulosReais = true;
    try {
        Integra("N", 7410);
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("veiculos.json")) << e.Message.toStdString();
    }
    EXPECT_EQ(Retrato(), antes);
}

// A refused posting of a formula title rolls the whole sale back.
TEST_F(Formula, RefusedPostingRollsTheSaleBack) {
    Executa({"delete from FAT_OPERACAO_CONDICAO where OPERACAO = 7410 and CONDICAO = 5"});
    const QStringList antes = Retrato();
    qputenv("ZQINTEGRACAOCONTABIL01_RECUSA", "L");
    M().TitulosReais = true;
    EXPECT_FALSE(Integra("N", 7410));
    EXPECT_EQ(Retrato(), antes);
}

// A direct sale: one financial operation for the proposal's formula titles (positive values only, any kind of
// transaction), numbered by the direct-sale invoice; a failing title or a missing cross reference keeps nothing.
TEST_F(Formula, DirectSale) {
    SemeiaVendaDireta();
    const QStringList antes = Retrato();

    InjetaFalha("FIN_TITULO", "new.TIPO = 'CR'");
    EXPECT_FALSE(VendaDireta());
    EXPECT_EQ(Retrato(), antes);
    Executa({"drop trigger TST_FALHA_FIN_TITULO", "delete from FIN_REFCRUZADA where REFCRUZADA = 504"});
    EXPECT_FALSE(VendaDireta());
    EXPECT_EQ(Retrato(), antes);
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith("mtError#$#Referência cruzada não cadastrada")) << mensagens[0].toStdString();
    Executa({"insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, ORIGEM)"
             " values (1, 1, 504, 'CP', 'LC', 'S', 2)"});

    mensagens.clear();
    EXPECT_TRUE(VendaDireta());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("venda_direta"));
}

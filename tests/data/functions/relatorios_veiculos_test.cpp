// The vehicle report SQL builders: the texts of every form and database kind against golden files, the
// INTERBASE texts run on the fixture's dealership, and the rules the texts must keep (orderings, the vehicle
// kind, the DB2 differences, the DADOS prefix of the vehicles with third parties).
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/golden.h"
#include "tests/data/functions/relatorios_fixture.h"
#include "utilities/zubo_utils.h"

namespace {

const rtl::TDateTime kInventario = rtl::EncodeDate(2024, 3, 31);
const char kColunas[] = "VEICULO TIPO VAL_CUSTO_CONTABIL SITUACAO_PAGAR IDENTIFICACAO CFOP_ENTRADA DADOS";

class RelatoriosVeiculos : public RelatoriosFixture {
protected:
    // MontaSQL with every option on, in the past-date or the current form.
    QString Completo(bool passado, bool referencia = true) {
        return Funcoes().MontaSQL(1, 1, 2, 0, true, true, passado, kInventario, "'E01','ET','S02'", "'EST','RES'",
                                  "'PASSEIO'", "'M1'", true, referencia, true);
    }
    // MontaSQL with every option off, past-date form.
    QString Minimo() {
        return Funcoes().MontaSQL(1, 1, 0, 2, false, false, true, kInventario, "", "", "", "", false, false, false);
    }
    QString Terceiros() {
        auto& f = Funcoes();
        return f.MontaSQLQtdVeicTerceiros(1, "1", "'S02'", DataPSql(aplicacao->BancoDados(), kInventario),
                                          "'2024-03-01'", "'2024-03-31'", f.sPbSQLValCustoContabil, "1");
    }
    static QStringList Colunas(const char* colunas) { return QString(colunas).split(' '); }
    QStringList Ordenadas(const QString& sql, const QStringList& colunas) {
        QStringList linhas = Linhas(sql, colunas);
        linhas.sort();
        return linhas;
    }
};

} // namespace

TEST_F(RelatoriosVeiculos, TextsOfEveryFormAndKindMatchTheGoldenFiles) {
    for (const char* banco : {"ORACLE", "INTERBASE", "SQLSERVER", "DB2"}) {
        aplicacao->SetBancoDados(banco);
        funcoes.reset();
        QStringList linhas;
        linhas << "# terceiros sem MontaSQL" << Terceiros();
        linhas << "# passado, todas as opcoes" << Completo(true) << "# terceiros depois dele" << Terceiros();
        linhas << "# passado, nenhuma opcao" << Minimo() << "# terceiros depois dele" << Terceiros();
        linhas << "# atual, todas as opcoes" << Completo(false) << "# terceiros depois dele" << Terceiros();
        linhas << "# atual, nenhuma opcao"
               << Funcoes().MontaSQL(1, 1, 0, 2, false, false, false, kInventario, "", "", "", "", false, false, false);
        EXPECT_TRUE(Confere(QString("relatorios_veiculos_") + QString(banco).toLower(), linhas));
    }
    QStringList valores;
    for (auto* builder : {&TdmFuncoesGerais::MontaSQLValorCustoHistorico, &TdmFuncoesGerais::MontaSQLValorCustoPresente,
                          &TdmFuncoesGerais::MontaSQLValorLucroBruto, &TdmFuncoesGerais::MontaSQLValorLucroGerencial,
                          &TdmFuncoesGerais::MontaSQLValorPresenteVenda})
        valores << builder("VP", "VV");
    EXPECT_TRUE(Confere("relatorios_valores", valores));
}

// On the inventory date V1 is in stock at its entry cost plus the freight up to the date (its complement came
// later), V2 (sold later) at its invoice cost plus the expenses up to the date (the "-" one added, the "+" one
// taken off), V3 was last sent to a third party. The filters and the vehicle kind narrow the rows.
TEST_F(RelatoriosVeiculos, PastDateFormGivesTheStockOfTheDateWithItsCost) {
    const QStringList colunas = Colunas(kColunas);
    using Monta = std::function<QString(TdmFuncoesGerais&)>;
    const QList<std::tuple<const char*, Monta, QStringList>> casos = {
        // Ordered by company, dealer, new/used, entry date: V1 and V3 are new, V2 used. The title of V1 was
        // half paid on the date.
        {"every option",
         [](TdmFuncoesGerais& f) {
             return f.MontaSQL(1, 1, 2, 2, true, true, true, kInventario, "", "", "", "", true, true, true);
         },
         {"V1|E|50800|Pend.|IDENT-1|1102|2024-01-10E100", "V3|S|30000||||2024-03-01S201",
          "V2|E|40500|||1102|2024-02-01E101"}},
        // Without the expenses V2 keeps its book cost; payments of any date pay V1's title off.
        {"no expenses, payments of any date",
         [](TdmFuncoesGerais& f) {
             return f.MontaSQL(1, 1, 2, 2, true, false, true, kInventario, "", "", "", "", true, false, false);
         },
         {"V1|E|50800|Pago ||1102|2024-01-10E100", "V3|S|30000||||2024-03-01S201", "V2|E|41000|||1102|2024-02-01E101"}},
        {"used only",
         [](TdmFuncoesGerais& f) {
             return f.MontaSQL(1, 1, 0, 1, false, false, true, kInventario, "", "", "", "", true, false, false);
         },
         {"V2|E|41000|||1102|2024-02-01E101"}},
        // Only the sending transaction: the last of the vehicles' movements of that type.
        {"types and lists",
         [](TdmFuncoesGerais& f) {
             return f.MontaSQL(1, 1, 0, 2, false, false, true, kInventario, "'S02'", "'EST'", "'PASSEIO'", "'M1'", true,
                               false, false);
         },
         {"V3|S|30000||||2024-03-01S201"}},
        {"another model",
         [](TdmFuncoesGerais& f) {
             return f.MontaSQL(1, 1, 0, 2, false, false, true, kInventario, "", "", "", "'M2'", true, false, false);
         },
         {}},
    };
    for (const auto& [nome, monta, esperadas] : casos)
        EXPECT_EQ(Linhas(monta(Funcoes()), colunas).join('\n'), esperadas.join('\n')) << nome;
}

// The current form: every vehicle of the origin dealer at its book cost, the DADOS case (the entry invoice,
// else V3's transfer entry) and the second DADOS column of the entry fields, numbered by the data layer; an
// empty payment situation without the option.
TEST_F(RelatoriosVeiculos, CurrentFormGivesEveryVehicleWithTwoDadosColumns) {
    const QStringList colunas = Colunas("VEICULO VAL_CUSTO_CONTABIL CFOP_ENTRADA SITUACAO_PAGAR DADOS DADOS_1 TIPO");
    // New vehicles only; the payments up to the inventory date leave V1's title pending.
    EXPECT_EQ(Linhas(Completo(false), colunas),
              QStringList({"V1|52000|1102|Pend.|2024-01-10E100|2024-01-10E100|E", "V3|30000|||2024-01-20E102||E"}));
    const QString sem =
        Funcoes().MontaSQL(1, 1, 0, 2, true, false, false, kInventario, "", "", "", "", true, false, false);
    EXPECT_EQ(Ordenadas(sem, Colunas("VEICULO SITUACAO_PAGAR IDENTIFICACAO")),
              QStringList({"V1|Pago |", "V2||", "V3||"}));
    const QString nada =
        Funcoes().MontaSQL(1, 1, 0, 2, false, false, false, kInventario, "", "", "", "", true, false, false);
    EXPECT_EQ(Ordenadas(nada, Colunas("VEICULO SITUACAO_PAGAR IDENTIFICACAO")), QStringList({"V1||", "V2||", "V3||"}));
}

// The vehicles with third parties: V3, whose last movement up to the date is the sending, after each form of
// MontaSQL and without one; the cost and DADOS columns are those the last MontaSQL left.
TEST_F(RelatoriosVeiculos, VehiclesWithThirdPartiesAfterEachForm) {
    const QStringList colunas = Colunas("INDICA_PROPRIEDADE VEICULO TIPO_TRANSACAO CODIGO_CST TIPO");
    EXPECT_EQ(Linhas(Terceiros(), colunas), QStringList({"1|V3|S02|000|S"}));
    Completo(true);
    EXPECT_EQ(Linhas(Terceiros(), colunas + Colunas("VAL_CUSTO_CONTABIL DADOS")),
              QStringList({"1|V3|S02|000|S|30000|2024-03-01S201"}));
    Completo(false);
    EXPECT_EQ(Linhas(Terceiros(), colunas + Colunas("VAL_CUSTO_CONTABIL DADOS DADOS_1")),
              QStringList({"1|V3|S02|000|S|30000|2024-01-20E102|2024-03-01S201"}));
}

// The value expressions inside a statement over the sale proposals: proposal 7 has no costing date (the
// vehicle's costing lines count), proposal 8 has one (its history counts). Active lines only, but the
// contribution margin takes every status and leaves type B out.
TEST_F(RelatoriosVeiculos, ValueExpressionsSumTheFormulaLines) {
    auto& f = Funcoes();
    const QString sql = "select P.PROPOSTA, " + f.MontaSQLValorCustoHistorico("P", "V") + " HISTORICO, " +
                        f.MontaSQLValorCustoPresente("P", "V") + " PRESENTE, " + f.MontaSQLValorLucroBruto("P", "V") +
                        " BRUTO, " + f.MontaSQLValorLucroGerencial("P", "V") +
                        " GERENCIAL from VEI_PROPOSTA P, VEI_VEICULO V where V.EMPRESA = P.EMPRESA_VEICULO and "
                        "V.VEICULO = P.VEICULO order by P.PROPOSTA";
    EXPECT_EQ(Linhas(sql, Colunas("PROPOSTA HISTORICO PRESENTE BRUTO GERENCIAL")),
              QStringList({"7|900|950|950|970", "8|750|790|790|790"}));
    const QString venda = "select " + f.MontaSQLValorPresenteVenda("P", "V") +
                          " VALOR from (select %1 VAL_PRESENTE_VENDA from RDB$DATABASE) P, (select %2 "
                          "VAL_PRESENTE_VENDA from RDB$DATABASE) V";
    EXPECT_EQ(Linhas(venda.arg("12.5", "9"), {"VALOR"}), QStringList({"12,5"}));
    EXPECT_EQ(Linhas(venda.arg("cast(null as numeric(15,2))", "9"), {"VALOR"}), QStringList({"9"}));
    EXPECT_EQ(Linhas(venda.arg("cast(null as numeric(15,2))", "cast(null as numeric(15,2))"), {"VALOR"}),
              QStringList({"0"}));
}

TEST_F(RelatoriosVeiculos, OrderingsAndTheVehicleKind) {
    auto& f = Funcoes();
    const auto monta = [&](int selecao, int tipo, bool passado) {
        return f.MontaSQL(1, 1, selecao, tipo, false, false, passado, kInventario, "", "", "", "", true, false, false);
    };
    // Selection 2, each form: the company and dealer columns of the form, then the list.
    EXPECT_TRUE(monta(2, 2, false)
                    .endsWith(" order by EMPRESA, REVENDA_ORIGEM, NOVO_USADO, DTA_ENTRADA, CHASSI, VEICULO, "
                              "POSICAO_FISCAL  ,  CEST"));
    EXPECT_TRUE(
        monta(2, 2, true)
            .endsWith(" order by EMPRESA, REVENDA, NOVO_USADO, DTA_ENTRADA, CHASSI, VEICULO, POSICAO_FISCAL  ,  CEST"));
    // A selection outside 0 to 3 keeps the previous list.
    for (const auto& [selecao, ordem] : QList<std::pair<int, const char*>>{
             {0, "VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL "},
             {1, "VV.NOVO_USADO, VV.CHASSI, VV.VEICULO, VV.POSICAO_FISCAL "},
             {3, "VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL "},
             {4, "VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL "},
             {-1, "VV.SITUACAO, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL "}}) {
        monta(selecao, 2, true);
        EXPECT_EQ(f.sPvOrdem, QString("MC.EMPRESA, MC.REVENDA, ") + ordem) << selecao;
    }
    for (const auto& [tipo, novos, usados] : QList<std::tuple<int, bool, bool>>{
             {0, true, false}, {1, false, true}, {2, false, false}, {-1, false, false}}) {
        const QString sql = monta(0, tipo, false);
        EXPECT_EQ(sql.contains("VV.NOVO_USADO = 'N'"), novos) << tipo;
        EXPECT_EQ(sql.contains("VV.NOVO_USADO = 'U'"), usados) << tipo;
    }
    // Without any MontaSQL, an out-of-range selection leaves the list empty: the vehicles with third parties
    // take their default.
    funcoes.reset();
    Funcoes().MontaSQL(1, 1, 9, 2, false, false, true, kInventario, "", "", "", "", true, false, false);
    EXPECT_TRUE(Funcoes().sPvOrdem.isEmpty());
    EXPECT_TRUE(Terceiros().contains(" ORDER BY VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_FISCAL"));
}

// DB2: the past-date form has no FORMULA column but still groups by it, its cost comes from the LATERAL
// block and ignores the expenses; the vehicles with third parties get their key expression.
TEST_F(RelatoriosVeiculos, Db2PastDateFormAndKey) {
    aplicacao->SetBancoDados("DB2");
    auto& f = Funcoes();
    const QString com = Completo(true);
    const QString selecao = com.left(com.indexOf(" FROM VEI_VEICULO VV"));
    EXPECT_FALSE(selecao.contains("VV.FORMULA"));
    EXPECT_TRUE(com.contains(" GROUP BY ") && com.mid(com.indexOf(" GROUP BY ")).contains("VV.FORMULA"));
    EXPECT_TRUE(com.contains(", LATERAL (SELECT COUNT(V1.VEICULO) AS VEIC"));
    EXPECT_FALSE(com.contains("VEI_DESPESA"));
    EXPECT_EQ(com, f.MontaSQL(1, 1, 2, 0, true, true, true, kInventario, "'E01','ET','S02'", "'EST','RES'", "'PASSEIO'",
                              "'M1'", true, true, false));
    EXPECT_TRUE(
        Terceiros().contains(" AND CHAR(CAST(MC.DTA_ENTRADA_SAIDA AS DATE))||TT.TIPO||CHAR(MC.OPERACAO) = (SELECT "
                             "MAX(CHAR(CAST(FMC1.DTA_ENTRADA_SAIDA AS DATE))||TT1.TIPO||CHAR(FMC1.OPERACAO)) FROM"));
}

// Repeated calls put " MAX" in front of the DADOS case once; the text does not change between them.
TEST_F(RelatoriosVeiculos, RepeatedThirdPartyCallsKeepOneMax) {
    auto& f = Funcoes();
    Completo(false);
    const QString dados = f.sPvDados;
    const QString primeira = Terceiros();
    EXPECT_EQ(Terceiros(), primeira);
    EXPECT_EQ(Terceiros(), primeira);
    EXPECT_EQ(f.sPvDados, " MAX" + dados);
    EXPECT_TRUE(f.sPvDados.startsWith(" MAX(CASE WHEN EXISTS"));
    EXPECT_EQ(Linhas(primeira, {"VEICULO"}), QStringList({"V3"}));
}

// The builders check nothing: an empty list gives a statement the database refuses with its own message.
TEST_F(RelatoriosVeiculos, AnEmptyListFailsWhenTheCallerRunsIt) {
    Completo(true);
    const QString sql = Funcoes().MontaSQLQtdVeicTerceiros(1, "", "'S02'", "CAST('2024-03-31' AS DATE)", "", "",
                                                           Funcoes().sPbSQLValCustoContabil, "1");
    try {
        Linhas(sql, {"VEICULO"});
        FAIL() << "ran";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Token unknown")) << e.Message.toStdString();
    }
}

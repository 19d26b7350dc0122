// The parts report SQL builders: texts against a golden file, the INTERBASE texts run on the fixture's parts,
// the stock-neutral list read once per company and dealer, and the date and "P" rules.
#include "tests/data/functions/golden.h"
#include "tests/data/functions/relatorios_fixture.h"

namespace {

const QString kInicio = "CAST('2024-03-01' AS DATE)", kFim = "CAST('2024-03-31' AS DATE)";
const QStringList kColunas = {"ITEM_ESTOQUE",        "NRO_OS",    "TIPO_TRANSACAO",
                              "QUANTIDADE",          "NOME",      "DTA_ENTRADA_SAIDA",
                              "VAL_TOTAL_NOTA_ITEM", "CLIENTE_NF"};
const QStringList kColunasPT = {"ITEM_ESTOQUE", "NUMERO_NOTA_FISCAL", "TIPO",
                                "QUANTIDADE",   "QUANTIDADE_TOTAL",   "UNIDADE_MEDIDA_1"};

class RelatoriosPecas : public RelatoriosFixture {
protected:
    QString Terceiros(const QString& inicio, const QString& fim, int item = 0, const QString& grupos = "",
                      const QString& revendas = "1") {
        return Funcoes().MontaSQLQtdPecasTerceiros(1, revendas, item, inicio, fim, grupos,
                                                   grupos.isEmpty() ? "" : "'1'", "", "", 2024, 3);
    }
    QString Pertence(const QString& inicio, const QString& fim, const QString& mostrar, int item = 0,
                     const QString& grupos = "") {
        return TdmFuncoesGerais::MontaSQLQtdPecasPertenceTerceiros(1, "1", item, inicio, fim, mostrar, grupos,
                                                                   grupos.isEmpty() ? "" : "'1'");
    }
    int LeiturasDoParametro = 0;
    void ContaLeituras() {
        conexao->SQLConnection->AddTraceListener([this](const QString& s) {
            if (s.contains("TRANSACOES_NAO_MOVIMENTA from PEC_PARAMETRO")) ++LeiturasDoParametro;
        });
    }
};

} // namespace

TEST_F(RelatoriosPecas, TextsMatchTheGoldenFile) {
    QStringList linhas;
    linhas << "# terceiros sem datas" << Terceiros("", "");
    linhas << "# terceiros com datas, item e grupos" << Terceiros(kInicio, kFim, 1001, "'2','3'");
    linhas << "# terceiros so com a data final, tabela do mes"
           << Funcoes().MontaSQLQtdPecasTerceiros(1, "1,2", 0, "", kFim, "", "", "PEC_ITEM_REVENDA_MES PIR",
                                                  " and PIR.ANO = 2024 and PIR.MES = 3", 2024, 3);
    Executa({"update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = null"});
    linhas << "# terceiros sem transacoes fora do estoque" << Terceiros("", "", 0, "", "2");
    linhas << "# pertence P com datas, item e grupos" << Pertence(kInicio, kFim, "P", 1002, "'3'");
    linhas << "# pertence P sem datas" << Pertence("", "", "P");
    linhas << "# pertence outro com datas, item e grupos" << Pertence(kInicio, kFim, "", 1002, "'3'");
    linhas << "# pertence outro sem datas" << Pertence("", "", "");
    EXPECT_TRUE(Confere("relatorios_pecas", linhas));
}

// With the period (March): the part sent in March and returned in April (block A), the one sent in February and
// never returned (block B), the stock-neutral exit still out (the returned one is not), the warehouse row on
// the period's end. Now: only the work-order part still marked as out, the exit and the warehouse row.
TEST_F(RelatoriosPecas, PartsWithThirdPartiesInThePeriodAndNow) {
    EXPECT_EQ(
        Linhas(Terceiros(kInicio, kFim), kColunas),
        QStringList({"1001|||4|CLIENTE ARMAZEM|31/03/2024|99|700", "1001|900|S03|2|CLIENTE OFICINA|10/03/2024|20|600",
                     "1002|900|S03|1|CLIENTE OFICINA|10/02/2024|10|600", "1003||S04|5|FORNECEDOR|15/03/2024|50|0"}));
    EXPECT_EQ(Linhas(Terceiros("", ""), kColunas),
              QStringList({"1001|||4|CLIENTE ARMAZEM||99|700", "1002|900|S03|1|CLIENTE OFICINA|10/02/2024|10|600",
                           "1003||S04|5|FORNECEDOR|15/03/2024|50|0"}));
    // One item (the warehouse block takes no item condition); groups and brands.
    EXPECT_EQ(Linhas(Terceiros(kInicio, kFim, 1002), {"ITEM_ESTOQUE", "NRO_OS"}), QStringList({"1001|", "1002|900"}));
    EXPECT_EQ(Linhas(Terceiros(kInicio, kFim, 0, "'3'"), {"ITEM_ESTOQUE", "NRO_OS"}), QStringList({"1002|900"}));
}

TEST_F(RelatoriosPecas, WithoutDatesThePresentStateAndNoSecondBlock) {
    const QString sem = Terceiros("", "");
    EXPECT_TRUE(sem.contains(" and POS.SITUACAO     = 'T'"));
    EXPECT_FALSE(sem.contains("FMC.DTA_ENTRADA_SAIDA between"));
    EXPECT_EQ(sem.count(" from OFI_PECA_OS POS"), 1);
    EXPECT_TRUE(sem.contains(", null DTA_ENTRADA_SAIDA"));
    EXPECT_FALSE(sem.contains("FMC.DTA_ENTRADA_SAIDA <"));
    // Only one of the two dates counts as none for the work orders.
    const QString fim = Terceiros("", kFim);
    EXPECT_TRUE(fim.contains(" and POS.SITUACAO     = 'T'"));
    EXPECT_TRUE(fim.contains(" and FMC.DTA_ENTRADA_SAIDA < " + kFim + " and exists"));
    EXPECT_EQ(Terceiros(kInicio, kFim).count(" from OFI_PECA_OS POS"), 2);
}

// The parameter is read on the first call, again only when the company or the dealer list changes; without
// stock-neutral transactions the exits block is left out.
TEST_F(RelatoriosPecas, StockNeutralListReadOncePerCompanyAndDealer) {
    ContaLeituras();
    auto& f = Funcoes();
    const QString primeira = Terceiros("", "");
    EXPECT_EQ(LeiturasDoParametro, 1);
    EXPECT_EQ(Terceiros("", ""), primeira);
    EXPECT_EQ(LeiturasDoParametro, 1);
    EXPECT_TRUE(primeira.contains("FMC.TIPO_TRANSACAO in ('S04','S05')"));
    Executa({"update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = null"});
    EXPECT_EQ(Terceiros("", ""), primeira);
    EXPECT_EQ(LeiturasDoParametro, 1);
    const QString outra = Terceiros("", "", 0, "", "1,2");
    EXPECT_EQ(LeiturasDoParametro, 2);
    EXPECT_FALSE(outra.contains("FAT_MOVIMENTO_ITEM FMI"));
    EXPECT_EQ(f.EmpresaA, 1);
    EXPECT_EQ(f.RevendaA, "1,2");
    f.MontaSQLQtdPecasTerceiros(2, "1,2", 0, "", "", "", "", "", "", 2024, 3);
    EXPECT_EQ(LeiturasDoParametro, 3);
    EXPECT_EQ(Linhas(outra, {"ITEM_ESTOQUE", "NRO_OS"}), QStringList({"1001|", "1002|900"}));
}

// The parts of third parties: with "P" the entry's quantity still held (10 received, 3 sent back), limited to
// the end date when both dates are given; otherwise every line of a "P" transaction in full.
TEST_F(RelatoriosPecas, PartsBelongingToThirdParties) {
    const QString marco = "CAST('2024-03-10' AS DATE)";
    const QList<std::tuple<const char*, QString, QStringList>> casos = {
        {"P", Pertence("", "", "P"), {"1002|400|E|7|10|UN"}},
        {"P, both dates", Pertence(kInicio, marco, "P"), {"1002|400|E|7|10|UN"}},
        {"P, one item", Pertence("", "", "P", 1002), {"1002|400|E|7|10|UN"}},
        {"P, another group", Pertence("", "", "P", 0, "'2'"), {}},
        {"other", Pertence("", "", ""), {"1002|400|E|10|10|UN", "1002|401|S|3|3|UN"}},
        // Only the end date limits, and only when the start is given too.
        {"other, both dates", Pertence(kInicio, marco, ""), {"1002|400|E|10|10|UN"}},
        {"other, end date only", Pertence("", marco, ""), {"1002|400|E|10|10|UN", "1002|401|S|3|3|UN"}},
        {"other, start date only", Pertence(marco, "", ""), {"1002|400|E|10|10|UN", "1002|401|S|3|3|UN"}},
        // Without "P" no group condition.
        {"other, another group", Pertence("", "", "", 0, "'2'"), {"1002|400|E|10|10|UN", "1002|401|S|3|3|UN"}},
    };
    for (const auto& [nome, sql, esperadas] : casos)
        EXPECT_EQ(Linhas(sql, kColunasPT).join('\n'), esperadas.join('\n')) << nome;
    // A later exit counts as returned whatever the end date.
    Executa({"update FAT_MOVIMENTO_CAPA set DTA_ENTRADA_SAIDA = '2024-05-01' where NUMERO_NOTA_FISCAL = 401"});
    EXPECT_EQ(Linhas(Pertence(kInicio, marco, "P"), kColunasPT), QStringList({"1002|400|E|7|10|UN"}));
}

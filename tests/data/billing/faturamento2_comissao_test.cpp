// Commission formulas of the billing-parameters module pair: every value code in each flavour against invoice
// lines, a work order and a mechanic's values that all differ, the operators, nesting, company and dealer, the
// failures (item type, division by zero, a formula that comes back to itself), and the master/detail handlers
// of the formula and variable-commission screens.
#include <cmath>

#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento2_fixture.h"

using namespace dal;

namespace {

// A line of a formula: operator, reference, code, constant, other formula (0: null).
struct Linha {
    QString operador, referencia, campo;
    double valor = 0;
    int outra = 0;
};

// The operation numbers of the invoices of the fixture, by item type.
constexpr int kOperacaoV = 600, kOperacaoP = 500, kOperacaoL = 700, kOperacaoM = 800;
constexpr int kOS = 77;

} // namespace

class Faturamento2Comissao : public Faturamento2Test {
protected:
    void SetUp() override {
        Faturamento2Test::SetUp();
        const QString capa =
            "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR, FATOPERACAO, TOT_NOTA_FISCAL, VAL_ENCARGOS_FINANCEIROS) values ";
        const QString nota = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM";
        ExecutaJuntos({
            // A new vehicle with options, bought on entry invoice 50 and with three cost lines.
            capa + "(1, 1, 200, '1', 'VV', 1, 600, 60000, 0)",
            "insert into FAT_MOVIMENTO_VEICULO (" + nota +
                ", VEICULO, VAL_CUSTO, VAL_TOTAL, VAL_DEVERIA, VAL_OPCIONAIS, VAL_FRETE, VAL_SEGURO, VAL_DESCONTO, "
                "VAL_ICMS, VAL_PIS, VAL_COFINS, VAL_ENCARGOS_FINANCEIROS) values (1, 1, 200, '1', 'VV', 1, 1, 'CH1', "
                "50000, 60000, 58000, 1500, 700, 300, 2000, 7200, 990, 4560, 260)",
            "insert into FAT_MOVIMENTO_VEICULO (" + nota +
                ", VEICULO, VAL_TOTAL, VAL_DESCONTO) values (1, 1, 50, 'E', 'VC', 1, 1, 'CH1', 48000, 800)",
            "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, EMPRESA_NFENTRADA, REVENDA_NFENTRADA, "
            "NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA, CONTADOR_NFENTRADA) "
            "values (1, 'CH1', 'N', 1, 1, 50, 'E', 'VC', 1)",
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, COMISSAO) values (1, 9, 1, '+')",
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, COMISSAO) values (1, 9, 2, '-')",
            "insert into VEI_FORMULA_LINHA (EMPRESA, FORMULA, LINHA_FORMULA, COMISSAO) values (1, 9, 3, 'N')",
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_PRESENTE) "
            "values (1, 'CH1', 9, 1, 400)",
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_PRESENTE) "
            "values (1, 'CH1', 9, 2, 150)",
            "insert into VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_PRESENTE) "
            "values (1, 'CH1', 9, 3, 999)",
            // A part, at dealer 1 and at dealer 2.
            capa + "(1, 1, 100, '1', 'VS', 1, 500, 1000, 0)",
            "insert into FAT_MOVIMENTO_ITEM (" + nota +
                ", VAL_CUSTO_MEDIO, VAL_CUSTO_REPOSICAO, VAL_TOTAL_REAL_ITEM, VAL_DEVERIA, VAL_FRETE, VAL_SEGURO, "
                "VAL_DESCONTO, VAL_ICMS, VAL_PIS, VAL_COFINS, VAL_ENCARGOS_FINANCEIROS, VAL_DESCONTO_FRANQUIA) "
                "values (1, 1, 100, '1', 'VS', 1, 1, 11.5, 12.25, 1000, 1050, 15, 16, 100, 180, 6.5, 30, 21, 22)",
            capa + "(1, 2, 100, '1', 'VS', 1, 500, 1000, 0)",
            "insert into FAT_MOVIMENTO_ITEM (" + nota +
                ", VAL_TOTAL_REAL_ITEM) values (1, 2, 100, '1', 'VS', 1, 1, 1000)",
            // A free-description line of a quarter of an invoice with financial charges.
            capa + "(1, 1, 300, '1', 'VL', 1, 700, 4000, 80)",
            "insert into FAT_MOVIMENTO_DESC_LIVRE (" + nota +
                ", VAL_TOTAL_NOTA_ITEM, VAL_FRETE, VAL_SEGURO, VAL_DESCONTO, VAL_ICMS, VAL_PIS, VAL_COFINS) "
                "values (1, 1, 300, '1', 'VL', 1, 1, 1000, 31, 32, 33, 34, 35, 36)",
            // A service.
            capa + "(1, 1, 400, '1', 'VM', 1, 800, 450, 0)",
            "insert into FAT_MOVIMENTO_SERVICO (" + nota +
                ", VAL_REAL_TOTAL, VAL_DEVERIA, VAL_DESCONTO, VAL_ICMS, VAL_PIS, VAL_COFINS, VAL_DESCONTO_FRANQUIA) "
                "values (1, 1, 400, '1', 'VM', 1, 1, 450, 470, 41, 42, 43, 44, 45)",
            // A work order of two services.
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS) values (1, 1, 77)",
            "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, VAL_SERVICO, QUANTIDADE, VAL_DESCONTO, "
            "VAL_DESCONTO_FRANQUIA) values (1, 1, 77, 1, 120, 2.5, 51, 52)",
            "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, VAL_SERVICO, QUANTIDADE, VAL_DESCONTO, "
            "VAL_DESCONTO_FRANQUIA) values (1, 1, 77, 2, 999, 1, 9, 9)",
        });
    }

    // The formula's lines, numbered from 1 in the order given, at the company and dealer.
    void Formula(int formula, const QList<Linha>& linhas, int revenda = 1) {
        QStringList comandos{QString("insert into FAT_FORMULA_COMISSAO (EMPRESA, REVENDA, FORMULA) values (1, %1, %2)")
                                 .arg(revenda)
                                 .arg(formula)};
        for (int i = 0; i < linhas.size(); ++i) {
            const Linha& l = linhas[i];
            comandos << QString("insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA, OPERADOR, "
                                "REFERENCIA, CAMPO, VALOR_PERCENTUAL, OUTRA_FORMULA) values (1, %1, %2, %3, '%4', "
                                "'%5', '%6', %7, %8)")
                            .arg(revenda)
                            .arg(formula)
                            .arg(i + 1)
                            .arg(l.operador, l.referencia, l.campo)
                            .arg(l.valor)
                            .arg(l.outra ? QString::number(l.outra) : QString("null"));
        }
        ExecutaJuntos(comandos);
    }
    // The invoice-line flavour on line 1 of the fixture's invoice of the item type.
    double Nota(int formula, const QString& tipo, int empresa = 1, int revenda = 1) {
        const int operacao = tipo == "V"   ? kOperacaoV
                             : tipo == "L" ? kOperacaoL
                             : tipo == "M" ? kOperacaoM
                                           : kOperacaoP;
        return Fat2().CalculoDaComissao(formula, 0.5, operacao, 1, tipo, empresa, revenda);
    }
    // The mechanic's values: service 80 an hour, discount 61, 3 hours billed, 2.5 worked, franchise 62.
    double Mecanico(int formula, const QString& forma = "T") {
        return Fat2().CalculoDaComissaoMec(formula, 0.5, 80, 61, 3, 2.5, 62, forma);
    }
    double OS(int formula, int nroOS = kOS) { return Fat2().CalculoDaComissaoHonda(formula, 0.5, nroOS, 1, 1); }

    // The message of the exception the call raises (empty when none).
    template <typename F> static QString Erro(F&& chamada) {
        try {
            chamada();
        } catch (const rtl::Exception& e) {
            return e.Message;
        }
        return {};
    }
};

// The worked example: (0 + 1000 - 100) x 3 / 100 on a part line, the lines stored out of their order.
TEST_F(Faturamento2Comissao, WorkedExampleOnAPartLine) {
    Formula(1, {});
    Executa({"insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA, OPERADOR, REFERENCIA, CAMPO, "
             "VALOR_PERCENTUAL) values (1, 1, 1, 3, '%', 'C', 'PRC', 3)",
             "insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA, OPERADOR, REFERENCIA, CAMPO) "
             "values (1, 1, 1, 1, '+', 'C', 'VLB')",
             "insert into FAT_LINHA_FORMULA_COMIS (EMPRESA, REVENDA, FORMULA, SEQUENCIA, OPERADOR, REFERENCIA, CAMPO) "
             "values (1, 1, 1, 2, '-', 'C', 'DSC')"});
    EXPECT_DOUBLE_EQ(Nota(1, "P"), 27);
    EXPECT_DOUBLE_EQ(Nota(1, "Peça"), 27); // only the first letter counts
}

// Each code alone ("+" line) in every flavour: invoice lines V, P, L, M, the mechanic ("T": 2.5 hours) and the
// work order (its first service: 120 x 2.5).
TEST_F(Faturamento2Comissao, EveryCodeInEveryFlavour) {
    struct Caso {
        const char* codigo;
        double v, p, l, m, mec, os;
    } casos[] = {
        {"CMT", 50000, 11.5, 1000, 0, 0, 0},
        {"CTR", 0, 12.25, 1000, 0, 0, 0},
        {"VLB", 60000, 1000, 1000, 450, 200, 300},
        {"VLD", 59500, 1050, 1000, 470, 200, 300},
        {"VLC", 47200, 0, 0, 0, 200, 300},
        {"PRP", 59500, 1050, 1000, 470, 200, 300},
        {"FRT", 700, 15, 31, 0, 0, 0},
        {"SEG", 300, 16, 32, 0, 0, 0},
        {"DSC", 2000, 100, 33, 41, 61, 51},
        {"ICM", 7200, 180, 34, 42, 0, 0},
        {"PIS", 990, 6.5, 35, 43, 0, 0},
        {"COF", 4560, 30, 36, 44, 0, 0},
        {"ENC", 260, 21, 20, 0, 0, 0},
        {"PRC", 3.5, 3.5, 3.5, 3.5, 3.5, 3.5},
        {"VLR", 3.5, 3.5, 3.5, 3.5, 3.5, 3.5},
        {"COM", 250, 0, 0, 0, 0, 0},
        {"FRA", 0, 22, 0, 45, 62, 52},
        // Codes are compared exactly.
        {"vlb", 0, 0, 0, 0, 0, 0},
        {"VLB ", 0, 0, 0, 0, 0, 0},
        {"XYZ", 0, 0, 0, 0, 0, 0},
    };
    int formula = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        Formula(++formula, {{"+", "C", c.codigo, 3.5}});
        EXPECT_DOUBLE_EQ(Nota(formula, "V"), c.v);
        EXPECT_DOUBLE_EQ(Nota(formula, "P"), c.p);
        EXPECT_DOUBLE_EQ(Nota(formula, "L"), c.l);
        EXPECT_DOUBLE_EQ(Nota(formula, "M"), c.m);
        EXPECT_DOUBLE_EQ(Mecanico(formula), c.mec);
        EXPECT_DOUBLE_EQ(OS(formula), c.os);
    }
}

// Operators, references and nesting, on the part line (VLB 1000, DSC 100) and with the mechanic's values.
TEST_F(Faturamento2Comissao, OperatorsReferencesAndNesting) {
    Formula(2, {{"+", "C", "PRC", 10}, {"*", "C", "PRC", 2}}); // 20
    struct Caso {
        const char* nome;
        QList<Linha> linhas;
        double nota, mecanico;
    } casos[] = {
        {"no lines", {}, 0, 0},
        {"first *", {{"*", "C", "VLB"}}, 0, 0},
        {"first %", {{"%", "C", "PRC", 50}}, 0, 0},
        {"%", {{"+", "C", "VLB"}, {"%", "C", "PRC", 5}}, 50, 10},
        {"/", {{"+", "C", "VLB"}, {"/", "C", "PRC", 8}}, 125, 25},
        {"F null under +", {{"+", "C", "VLB"}, {"+", "F", ""}}, 1000, 200},
        {"F null under *", {{"+", "C", "VLB"}, {"*", "F", ""}}, 0, 0},
        {"unknown and empty operators", {{"+", "C", "VLB"}, {"x", "C", "DSC"}, {"", "C", "DSC"}}, 1000, 200},
        {"first character", {{"+", "C", "VLB"}, {"-5", "C", "DSC"}}, 900, 139},
        {"other reference", {{"+", "X", "VLB"}, {"+", "c", "VLB"}}, 0, 0},
        {"nested in the middle", {{"+", "C", "VLB"}, {"+", "F", "", 0, 2}, {"-", "C", "DSC"}}, 920, 159},
    };
    int formula = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Formula(++formula, c.linhas);
        EXPECT_DOUBLE_EQ(Nota(formula, "P"), c.nota);
        EXPECT_DOUBLE_EQ(Mecanico(formula), c.mecanico);
    }
    // No rounding: a third stays a third.
    Formula(150, {{"+", "C", "VLB"}, {"/", "C", "PRC", 3}});
    EXPECT_DOUBLE_EQ(Nota(150, "P"), 1000.0 / 3);
}

// The mechanic's hours: worked ("T"), billed ("F"), none otherwise; every service code follows them.
TEST_F(Faturamento2Comissao, MechanicHoursByCommissionForm) {
    Formula(3, {{"+", "C", "VLB"}, {"+", "C", "VLD"}, {"+", "C", "VLC"}, {"+", "C", "PRP"}, {"+", "C", "DSC"}});
    EXPECT_DOUBLE_EQ(Mecanico(3, "T"), 4 * 200 + 61);
    EXPECT_DOUBLE_EQ(Mecanico(3, "F"), 4 * 240 + 61);
    for (const char* forma : {"X", "", "t"})
        EXPECT_DOUBLE_EQ(Mecanico(3, forma), 61) << forma;
}

// A line or work order that is not there gives 0 without reading the formula's lines.
TEST_F(Faturamento2Comissao, MissingLineOrWorkOrderGivesZeroWithoutReadingLines) {
    Formula(4, {{"+", "C", "PRC", 7}});
    Fat2();
    Monitora();
    EXPECT_EQ(Fat2().CalculoDaComissao(4, 0, kOperacaoP, 2, "P", 1, 1), 0);
    EXPECT_EQ(Fat2().CalculoDaComissao(4, 0, 999, 1, "V", 1, 1), 0);
    EXPECT_EQ(OS(4, 78), 0);
    EXPECT_EQ(Comandos("FAT_MOVIMENTO_ITEM").size(), 1);
    EXPECT_EQ(Comandos("OFI_SERVICO_OS").size(), 1);
    EXPECT_EQ(Comandos("FAT_LINHA_FORMULA_COMIS"), QStringList());
    // Found, the lines are read once per level.
    EXPECT_EQ(OS(4), 7);
    EXPECT_EQ(Comandos("FAT_LINHA_FORMULA_COMIS").size(), 1);
}

// Company and dealer 0 are the session's (dealer 1); a nested formula is read at the same company and dealer.
TEST_F(Faturamento2Comissao, CompanyAndDealerZeroAreTheSessions) {
    for (int revenda : {1, 2}) {
        Formula(40, {{"+", "F", "", 0, 41}}, revenda);
        Formula(41, {{"+", "C", "PRC", revenda == 1 ? 7.0 : 99.0}}, revenda);
    }
    EXPECT_EQ(Nota(40, "P", 0, 0), 7);
    EXPECT_EQ(Nota(40, "P", 1, 2), 99);
    aplicacao->SetRevenda(2);
    EXPECT_EQ(Nota(40, "P", 0, 0), 99);
    EXPECT_EQ(Mecanico(40), 99);
    aplicacao->SetRevenda(1);
    EXPECT_EQ(Fat2().CalculoDaComissaoHonda(40, 0, kOS, 0, 0), 7);
}

// An item type without a value query, a division by zero and a formula that comes back to itself fail with a
// message naming them, in every flavour where they can happen.
TEST_F(Faturamento2Comissao, FailuresNameTheirCause) {
    Formula(5, {{"+", "C", "VLB"}});
    for (const char* tipo : {"X", "", "p"}) {
        SCOPED_TRACE(tipo);
        const QString erro = Erro([&] { Fat2().CalculoDaComissao(5, 0, kOperacaoP, 1, tipo, 1, 1); });
        EXPECT_TRUE(erro.contains(QString("Tipo de item \"%1\"").arg(tipo))) << erro.toStdString();
        EXPECT_THROW(Fat2().CalculoDaComissao(5, 0, kOperacaoP, 1, tipo, 1, 1), rtl::EDatabaseError);
    }

    Formula(6, {{"+", "C", "VLB"}, {"+", "C", "DSC"}, {"/", "C", "CMT"}});
    const QString zero = "Divisão por zero na fórmula de comissão 6, sequência 3.";
    EXPECT_EQ(Erro([&] { Nota(6, "M"); }), zero);
    EXPECT_EQ(Erro([&] { Mecanico(6); }), zero);
    EXPECT_EQ(Erro([&] { OS(6); }), zero);
    EXPECT_EQ(Erro([&] { Nota(6, "P"); }), QString()); // CMT 11.5

    // Directly, and through another formula; a formula used twice side by side is no cycle.
    Formula(7, {{"+", "C", "VLB"}, {"+", "F", "", 0, 7}});
    Formula(8, {{"+", "F", "", 0, 9}});
    Formula(9, {{"+", "C", "DSC"}, {"*", "F", "", 0, 8}});
    Formula(10, {{"+", "F", "", 0, 2}, {"+", "F", "", 0, 2}});
    Formula(2, {{"+", "C", "PRC", 10}});
    for (int formula : {7, 8}) {
        SCOPED_TRACE(formula);
        const QString ciclo = QString("Fórmula de comissão %1 referencia a si mesma.").arg(formula);
        EXPECT_EQ(Erro([&] { Nota(formula, "P"); }), ciclo);
        EXPECT_EQ(Erro([&] { Mecanico(formula); }), ciclo);
        EXPECT_EQ(Erro([&] { OS(formula); }), ciclo);
    }
    EXPECT_EQ(Nota(10, "P"), 20);
}

// The lines shown are the current formula's, the ranges the current commission code's; new rows take the key.
TEST_F(Faturamento2Comissao, MaintenanceShowsTheCurrentMastersDetail) {
    TdmFaturamento2& f = Fat2();
    Formula(20, {{"+", "C", "VLB"}});
    Formula(21, {{"+", "C", "VLB"}, {"-", "C", "DSC"}});
    Executa({"insert into FAT_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO) values (1, 1, 3)",
             "insert into FAT_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO) values (1, 1, 4)",
             "insert into FAT_COMISSAO_VARIAVEL (EMPRESA, REVENDA, COD_COMISSAO, SEQUENCIA, VAL_INICIAL, VAL_FINAL, "
             "PER_COMISSAO) values (1, 1, 4, 1, 0, 1000, 2)"});
    const QVariantMap er{{"EMPRESA", 1}, {"REVENDA", 1}};
    Abre(f.cdsFormulaComissao, er);
    EXPECT_TRUE(f.cdsLinhaFormula->Active());
    EXPECT_EQ(f.cdsLinhaFormula->RecordCount(), 1);
    f.cdsFormulaComissao->Next();
    EXPECT_EQ(f.cdsLinhaFormula->RecordCount(), 2);
    f.cdsLinhaFormula->Append();
    EXPECT_EQ(f.cdsLinhaFormula->FieldByName("EMPRESA")->AsInteger(), 1);
    EXPECT_EQ(f.cdsLinhaFormula->FieldByName("REVENDA")->AsInteger(), 1);
    EXPECT_EQ(f.cdsLinhaFormula->FieldByName("FORMULA")->AsInteger(), 21);
    f.cdsLinhaFormula->FieldByName("SEQUENCIA")->SetAsInteger(3);
    f.cdsLinhaFormula->Post();
    EXPECT_EQ(Conta("select count(*) from FAT_LINHA_FORMULA_COMIS where FORMULA = 21"), 3);

    Abre(f.cdsComissaoVariavel, er);
    EXPECT_EQ(f.cdsComissaoSequencia->RecordCount(), 0);
    f.cdsComissaoVariavel->Last();
    EXPECT_EQ(f.cdsComissaoSequencia->RecordCount(), 1);
    f.cdsComissaoSequencia->Append();
    EXPECT_EQ(f.cdsComissaoSequencia->FieldByName("EMPRESA")->AsInteger(), 1);
    EXPECT_EQ(f.cdsComissaoSequencia->FieldByName("REVENDA")->AsInteger(), 1);
    EXPECT_EQ(f.cdsComissaoSequencia->FieldByName("COD_COMISSAO")->AsInteger(), 4);
    f.cdsComissaoSequencia->Cancel();
}

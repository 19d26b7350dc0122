// Tax helpers of the general module: the ICMS of freight, charges and insurance, the presence indicator and
// final consumer, PIS and COFINS by NCM, IPI, the ICMS rate, the invoice totals, and the general library's
// answers with their hand-over.
#include "platform/rtl/exceptions.h"
#include "tests/data/general/usuarios_fixture.h"

// Builds on UsuariosFixture, so geral is already a connected TdmGeral when SetUp runs; each test
// then inserts only the rows its lookups should find.
class Tributos : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        // The tables are emptied after the base SetUp because the connection exists only once that
        // has run. Rows left in any of these tables would change which code, category, range or
        // invoice a lookup finds.
        Limpa({"GER_CODIGO_TRIBUTACAO", "GER_REVENDA", "GER_DEPARTAMENTO", "VEI_PARAMETRO", "OFI_PARAMETRO",
               "PEC_PARAMETRO", "CAC_FORMA_CONTATO", "CAC_CONTATO", "FAT_CLIENTE", "FAT_CATEGORIA_CLIENTE",
               "FAT_DADO_ADICIONAL", "FAT_REF_NCM_COD_TRIB", "FAT_CODFISCAL_OPERACAO", "PEC_ITEM_ESTOQUE",
               "FAT_MOVIMENTO_CAPA"});
    }
    // Gives tests direct access to the server module's flag bPvUsarPctAcrescPartilha, which the
    // presence-indicator test sets beforehand and reads afterwards.
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
};

// One rule behind three entries: ICMS and base to even, the reduced ICMS away from zero, freight cut to cents
// with PArredonda "N". The outputs start at isento 1, outros 2, base -1, reduced -1, withheld true.
TEST_F(Tributos, ICMSOfAnAdditionalValue) {
    // Codes 1 to 7 belong to company 1 and cover the branches: BASE_ICM is the taxed percentage,
    // OPERACAO_FISCAL '2' and '3' send the whole value to isento or outros, and SUBSTITUICAO 'S'
    // (code 3) leaves retido true. Code 9 belongs to company 2, so it behaves like code 8, which
    // has no row.
    Executa({"insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO,"
             " BCRED_ISEN_OUT) values (1, 1, 100, '1', 'N', 'I')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO,"
             " BCRED_ISEN_OUT) values (1, 2, 60, '1', 'N', 'I')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL, SUBSTITUICAO,"
             " BCRED_ISEN_OUT) values (1, 3, 60, '1', 'S', 'O')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 4, '3')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 5, '2')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL) values (1, 6, 50, '1')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL) values (1, 7, 15, '1')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL) values (2, 9, 100, '1')"});
    // Frete and FreteCortado reach the same CalculaICMSFrete and differ only in its first
    // argument. Encargos and Seguro each call their own entry, which takes no such flag.
    enum Entrada { Frete, FreteCortado, Encargos, Seguro };
    // One row per case: the expected return value (icms) and expected outputs. The aliquota and
    // reduz fields are inputs passed through unchanged.
    const struct Caso {
        const char* nome;
        Entrada entrada;
        double valor;
        int codigo;
        double aliquota;
        const char* reduz;
        double icms, base, isento, outros, reduzido;
        bool retido;
    } casos[] = {
        {"base 100 %", Frete, 100, 1, 18, "N", 18, 100, 1, 2, 0, false},
        {"reduced base, exempt part", Frete, 100, 2, 18, "N", 10.8, 60, 41, 2, 0, false},
        {"reduced base kept whole", Frete, 100, 2, 18, "S", 10.8, 100, 1, 2, 17.89, false},
        {"reduction as other, not reduced", Seguro, 100, 3, 18, "N", 10.8, 60, 41, 2, 0, true},
        {"reduction as other, reduced", Encargos, 100, 3, 18, "S", 10.8, 100, 1, 2, 17.89, true},
        {"operation 3: other", Frete, 100, 4, 18, "N", 0, -1, 1, 102, 0, false},
        {"operation 2: exempt", Encargos, 100, 5, 18, "S", 0, -1, 101, 2, 0, false},
        {"ICMS half to even", Encargos, 6.25, 1, 18, "N", 1.12, 6.25, 1, 2, 0, false},
        {"base half to even", Seguro, 100.25, 6, 18, "N", 9.02, 50.12, 51.13, 2, 0, false},
        {"reduced ICMS half away from zero", Frete, 100, 7, 10, "S", 1.5, 100, 1, 2, 9.99, false},
        {"freight rounded", Frete, 7.03, 2, 18, "N", 0.76, 4.22, 3.81, 2, 0, false},
        {"freight cut", FreteCortado, 7.03, 2, 18, "N", 0.75, 4.21, 3.82, 2, 0, false},
        {"freight cut, reduced", FreteCortado, 7.03, 2, 18, "S", 0.75, 7.03, 1, 2, 1.25, false},
        {"charges never cut", Encargos, 7.03, 2, 18, "N", 0.76, 4.22, 3.81, 2, 0, false},
        {"code without a row", Frete, 100, 8, 18, "S", 0, -1, 1, 2, -1, true},
        {"another company's code", Seguro, 100, 9, 18, "N", 0, -1, 1, 2, -1, true},
    };
    for (const Caso& c : casos) {
        // Sentinel start values. isento 1 and outros 2 show what the call adds rather than sets,
        // base and reduzido -1 show whether they were written, and retido true shows whether it
        // was cleared. For codes 8 and 9 every sentinel is expected back untouched.
        double isento = 1, outros = 2, base = -1, aliquota = c.aliquota, reduzido = -1;
        bool retido = true;
        double icms = 0;
        switch (c.entrada) {
        case Frete:
        case FreteCortado:
            // Worked example for code 2 (base 60 %) and value 7.03. 7.03 × 60 % = 4.218. Rounded,
            // the base is 4.22 and the ICMS is 0.76 (0.7596); cut, the base is 4.21 and the ICMS
            // is 0.75 (0.7578). The untaxed rest, 2.81 or 2.82, is added to isento 1.
            icms = geral->CalculaICMSFrete(c.entrada == Frete ? "S" : "N", c.valor, c.codigo, isento, outros, base,
                                           aliquota, reduzido, c.reduz, "I", "V1", retido);
            break;
        case Encargos:
            icms = geral->CalculaICMSEncargos(c.valor, c.codigo, isento, outros, base, aliquota, reduzido, c.reduz,
                                              "I", "V1", retido);
            break;
        case Seguro:
            icms = geral->CalculaICMSSeguro(c.valor, c.codigo, isento, outros, base, aliquota, reduzido, c.reduz, "I",
                                            "V1", retido);
            break;
        }
        // The tolerance is tiny because the expected values are exact cents, so a different
        // rounding rule fails at once. For example, 6.25 × 18 % = 1.125 must give 1.12 (half to
        // even). Likewise 100.25 at base 50 % gives 50.12, with isento 1 + 50.13.
        EXPECT_NEAR(icms, c.icms, 1e-9) << c.nome;
        EXPECT_NEAR(base, c.base, 1e-9) << c.nome;
        EXPECT_NEAR(isento, c.isento, 1e-9) << c.nome;
        EXPECT_NEAR(outros, c.outros, 1e-9) << c.nome;
        EXPECT_NEAR(reduzido, c.reduzido, 1e-9) << c.nome;
        EXPECT_EQ(retido, c.retido) << c.nome;
        // aliquota is passed by reference, yet no case expects the call to change it.
        EXPECT_EQ(aliquota, c.aliquota) << c.nome;
    }
}

// The presence indicator and the final-consumer flag of a sale, branch by branch. The dealer's state is "SP";
// the outputs start at -7 and "X".
TEST_F(Tributos, PresenceIndicatorAndFinalConsumer) {
    // Each department's IDENTIFICACAO letter selects an area. Each area's parameter row points to
    // a contact form whose INDICADOR_PRESENCA serves as that area's default. Forms 6 and 7 are
    // used by the contacts below: 6 has no indicator and 7 has indicator 2.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_PER_ACRESCIMO_PARTILHA) values (1, 1, 'N')",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'V')",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 20, 'O')",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 30, 'P')",
             // Defaults: vehicles 4, parts 9, workshop none.
             "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 2)",
             "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 3)",
             "insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO) values (1, 1, 5)",
             "insert into CAC_FORMA_CONTATO (EMPRESA, REVENDA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 2, 4)",
             "insert into CAC_FORMA_CONTATO (EMPRESA, REVENDA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 3, null)",
             "insert into CAC_FORMA_CONTATO (EMPRESA, REVENDA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 5, 9)",
             "insert into CAC_FORMA_CONTATO (EMPRESA, REVENDA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 6, null)",
             "insert into CAC_FORMA_CONTATO (EMPRESA, REVENDA, FORMA_CONTATO, INDICADOR_PRESENCA) values (1, 1, 7, 2)",
             "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (1, 'S')",
             "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (2, 'N')",
             "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, CONSUMIDOR_FINAL) values (3, null)",
             // 900 a person in SP (final consumers), 901 a company in RJ (not), 902 a person in RJ (no say).
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA, FISJUR) values (900, 'SP', 1, 'F')",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA, FISJUR) values (901, 'RJ', 2, 'J')",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA, FISJUR) values (902, 'RJ', 3, 'F')"});
    // The 1xx contacts get an additional-data row; the 2xx contacts, marked "-", get none. This
    // forces the lookup through the category, the department default or the contact form. The
    // indicador of the 2xx rows is never used.
    const struct {
        int contato, departamento, forma, cliente;
        const char* consumidor;  // of FAT_DADO_ADICIONAL, "-" for no row
        const char* indicador;
    } contatos[] = {
        {101, 20, 6, 901, "N", "1"}, {102, 20, 6, 900, "N", "null"}, {103, 10, 6, 901, "null", "null"},
        {104, 20, 6, 902, "null", "null"}, {201, 30, 6, 900, "-", ""}, {202, 20, 6, 901, "-", ""},
        {203, 20, 7, 901, "-", ""}, {204, 30, 7, 902, "-", ""}, {205, 0, 6, 900, "-", ""},
    };
    for (const auto& c : contatos) {
        // A department of 0 is written as SQL null, so contact 205 has no department. The expected
        // result for that case is still the parts default, 9.
        Sql(QString("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO, FORMA_CONTATO, CLIENTE)"
                    " values (1, 1, %1, %2, %3, %4)")
                .arg(c.contato)
                .arg(c.departamento ? QString::number(c.departamento) : "null")
                .arg(c.forma)
                .arg(c.cliente));
        // Only contacts not marked "-" get a FAT_DADO_ADICIONAL row, with ORIGEM 'P'. The consumer
        // flag is quoted unless it is "null". The indicator is inserted as raw SQL text, so "1"
        // and "null" both fit.
        if (QString(c.consumidor) != "-")
            Sql(QString("insert into FAT_DADO_ADICIONAL (EMPRESA, REVENDA, CONTATO, ORIGEM, CONSUMIDOR_FINAL,"
                        " INDICADOR_PRESENCA) values (1, 1, %1, 'P', %2, %3)")
                    .arg(c.contato)
                    .arg(QString(c.consumidor) == "null" ? "null" : QString("'%1'").arg(c.consumidor), c.indicador));
    }
    // partilha becomes the dealer's USAR_PER_ACRESCIMO_PARTILHA. An expected indicator of -7 and
    // consumer of "X" mean the call left its outputs alone.
    const struct Caso {
        const char* nome;
        int contato;
        bool partilha;
        int indicador;
        const char* consumidor;
    } casos[] = {
        {"additional data decide", 101, false, 1, "N"},
        {"a person of a final-consumer category", 102, false, 1, "S"},
        {"category flag and the department's default", 103, false, 4, "N"},
        {"sharing: the UF rule, another state", 103, true, 3, "N"},
        {"no flags, same rule without sharing", 104, false, 1, "X"},
        {"contact: the department's default", 201, false, 9, "S"},
        {"contact: form without indicator, UF rule", 201, true, 1, "S"},
        {"contact: another state with sharing", 202, true, 3, "N"},
        {"contact form's indicator, no sharing", 203, false, 1, "N"},
        {"contact form's indicator, sharing", 203, true, 2, "N"},
        {"default over the contact form's indicator", 204, false, 9, "X"},
        {"no department: parts", 205, false, 9, "S"},
        {"no contact row: the default", 999, false, 9, "X"},
        {"no contact row with sharing: untouched", 999, true, -7, "X"},
        {"no contact at all", 0, true, -7, "X"},
    };
    for (const Caso& c : casos) {
        Sql(QString("update GER_REVENDA set USAR_PER_ACRESCIMO_PARTILHA = '%1'").arg(c.partilha ? "S" : "N"));
        // The in-memory flag is set opposite to the table before each call. The check below
        // therefore shows whether the call reread the dealer: for a contact above 0 the flag must
        // match the table afterwards, and for contact 0 it stays inverted.
        servidor().bPvUsarPctAcrescPartilha = !c.partilha;
        int indicador = -7;
        QString consumidor = "X";
        // "SP" is the dealer's state, compared against the customer's delivery state. Contact 103
        // (customer 901 in RJ) gives the department's 4 without sharing, but 3 once sharing is on.
        geral->RetornaIndPresEConsFinal(1, 1, c.contato, indicador, consumidor, "SP");
        EXPECT_EQ(indicador, c.indicador) << c.nome;
        EXPECT_EQ(consumidor, c.consumidor) << c.nome;
        EXPECT_EQ(servidor().bPvUsarPctAcrescPartilha, c.contato > 0 ? c.partilha : !c.partilha) << c.nome;
    }
    // Contact 103 has an additional-data row, although its indicator is null, and is reported
    // true. Contact 201 has no such row and is reported false.
    EXPECT_TRUE(geral->ExisteIndicadorPresenca(1, 1, 103));
    EXPECT_FALSE(geral->ExisteIndicadorPresenca(1, 1, 201));
}

TEST_F(Tributos, PisCofinsByNcm) {
    // The two ranges cover the same NCMs, type and state, and differ in CATEGORIA and percentages.
    // Customer 900 (category 1) gets 1.65 and 7.6. Customer 903 has no category and gets the
    // category-0 row's 2 and 3.
    Executa({"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (900, 'SP', 1)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (903, null, null)",
             "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF,"
             " COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS) values (1, 1, 87080000, 87089999, 'V1', 1, 'SP', 10, 1.65, 7.6)",
             "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF,"
             " COD_TRIBUTACAO_ORI, PCT_PIS, PCT_COFINS) values (1, 1, 87080000, 87089999, 'V1', 0, 'SP', 10, 2, 3)"});
    // An expected -1 means the outputs were never written (service item, unknown customer, empty
    // NCM, no state). An expected 0 means they were set to zero: another state outside the
    // municipality, or an NCM outside every range.
    const struct Caso {
        const char* nome;
        int cliente;
        const char* uf;
        const char* tipoItem;
        const char* ufFora;
        const char* ncm;
        double pis, cofins;
    } casos[] = {
        {"the customer's range", 900, "", "P", "", "87089990", 1.65, 7.6},
        {"a service item", 900, "", "S", "", "87089990", -1, -1},
        {"outside the municipality: another state", 900, "", "P", "RJ", "87089990", 0, 0},
        {"outside the range", 900, "", "P", "", "87090000", 0, 0},
        {"no customer", 999, "SP", "P", "", "87089990", -1, -1},
        {"no NCM", 900, "", "P", "", "", -1, -1},
        {"no state of the customer's: the argument", 903, "SP", "P", "", "87089990", 2, 3},
        {"no state at all", 903, "", "P", "", "87089990", -1, -1},
    };
    for (const Caso& c : casos) {
        double pis = -1, cofins = -1;
        // The uf argument matters only when the customer has no state. For 900 it is empty and the
        // customer's SP is used; for 903, "SP" supplies the state, and an empty uf leaves both
        // outputs at -1.
        geral->RetornaPctPisPctCofins(1, 1, c.uf, "V1", c.cliente, 10, c.tipoItem, c.ufFora, c.ncm, pis, cofins);
        EXPECT_DOUBLE_EQ(pis, c.pis) << c.nome;
        EXPECT_DOUBLE_EQ(cofins, c.cofins) << c.nome;
    }
    // An NCM with dots or extra words must raise EConvertError with the exact message before any
    // output is written, so pis keeps its -1.
    for (const char* ncm : {"8708.99.90", "8708 or 1=1"}) {
        double pis = -1, cofins = -1;
        try {
            geral->RetornaPctPisPctCofins(1, 1, "", "V1", 900, 10, "P", "", ncm, pis, cofins);
            ADD_FAILURE() << ncm;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message, QString("'%1' is not a valid NCM").arg(ncm));
        }
        EXPECT_EQ(pis, -1);
    }
}

TEST_F(Tributos, IpiAndIcmsRate) {
    // Only item 40 with IPI_VENDA 'S' counts as taxing IPI. 'N', null, a missing item (43) and
    // another company's item all give false.
    Executa({"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 40, 'S')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 41, 'N')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, IPI_VENDA) values (1, 42, null)",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (1, 1, 5102, 18)",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (2, 3, 5102, 12)"});
    EXPECT_TRUE(geral->ItemTributaIPI(1, 40));
    EXPECT_FALSE(geral->ItemTributaIPI(1, 41));
    EXPECT_FALSE(geral->ItemTributaIPI(1, 42));
    EXPECT_FALSE(geral->ItemTributaIPI(1, 43));
    EXPECT_FALSE(geral->ItemTributaIPI(2, 40));

    // With -1 for company and dealer, the session's company and dealer (1 and 1) are used, giving
    // 18. An explicit 2 and 3 gives 12, while (2, -1) and a CFOP with no row both give 0.
    EXPECT_DOUBLE_EQ(geral->BuscaAliquotaICMS(5102, -1, -1), 18);
    EXPECT_DOUBLE_EQ(geral->BuscaAliquotaICMS(5102, 2, 3), 12);
    EXPECT_DOUBLE_EQ(geral->BuscaAliquotaICMS(5102, 2, -1), 0);
    EXPECT_DOUBLE_EQ(geral->BuscaAliquotaICMS(6102, -1, -1), 0);
    // After the session moves to company 2 and dealer 3, the -1 defaults reach the second row.
    aplicacao->SetEmpresa(2);
    aplicacao->SetRevenda(3);
    EXPECT_DOUBLE_EQ(geral->BuscaAliquotaICMS(5102, -1, -1), 12);
}

// One invoice of the session's dealer gets the fourteen values in their columns; numbers are checked first.
TEST_F(Tributos, InvoiceTaxTotals) {
    // Three invoices share number 100, type 'V1' and contact 500, differing only in series or
    // dealer. The checks can therefore show that only the session dealer's series-1 invoice
    // changes.
    Executa({"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CONTATO) values (1, 1, 100, '1', 'V1', 1, 500)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CONTATO) values (1, 1, 100, '2', 'V1', 1, 500)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CONTATO) values (1, 2, 100, '1', 'V1', 1, 500)"});
    // The fourteen columns, joined with '|' in the same order as AtualizaTotalOutros takes its
    // values, so one string comparison checks every column's placement.
    const QString colunas = "VAL_BASE_ICMS || '|' || VAL_ICMS || '|' || VAL_ISENTO || '|' || VAL_OUTROS_ICMS || '|' ||"
                            " VAL_BASE_ICM_RETIDO || '|' || VAL_ICMS_RETIDO || '|' || BASE_ICMS_AUX_OUTROS || '|' ||"
                            " VALOR_ICMS_AUX_OUTROS || '|' || VAL_BASE_PIS || '|' || VAL_PIS || '|' || VAL_BASE_COFINS"
                            " || '|' || VAL_COFINS || '|' || TOT_CUSTO_MEDIO || '|' || TOT_CUSTO_MEDIO_SEM_ICMSRET";
    // An invoice that was never updated reads back as an empty string.
    const auto totais = [&](int revenda, const char* serie) {
        return Valor(QString("select %1 from FAT_MOVIMENTO_CAPA where REVENDA = %2 and SERIE_NOTA_FISCAL = '%3'")
                         .arg(colunas)
                         .arg(revenda)
                         .arg(serie));
    };
    // Distinct values expose any column swap. The last value, "-14", reads back as -14.00, so a
    // negative integer without decimals is accepted.
    const QStringList valores{"1.01", "2.02", "3.03", "4.04", "5.05", "6.06", "7.07", "8.08",
                              "9.09", "10.10", "11.11", "12.12", "13.13", "-14"};
    // Contact and series go in as text, next to the fixed invoice number "100" and type "V1".
    const auto atualiza = [&](const QString& contato, const QString& serie, const QStringList& v) {
        geral->AtualizaTotalOutros(contato, "100", "V1", serie, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                   v[9], v[10], v[11], v[12], v[13]);
    };
    atualiza("500", "1", valores);
    EXPECT_EQ(totais(1, "1"), "1.01|2.02|3.03|4.04|5.05|6.06|7.07|8.08|9.09|10.10|11.11|12.12|13.13|-14.00");
    EXPECT_EQ(totais(1, "2"), "");
    EXPECT_EQ(totais(2, "1"), "");

    // A series that would close the quote and cut the statement short changes nothing: it is a value.
    atualiza("500", "2'--", QStringList(14, "0"));
    EXPECT_EQ(totais(1, "2"), "");
    EXPECT_EQ(totais(1, "1"), "1.01|2.02|3.03|4.04|5.05|6.06|7.07|8.08|9.09|10.10|11.11|12.12|13.13|-14.00");

    // A decimal comma, a trailing statement, empty text, an exponent and hex each raise
    // EConvertError naming the exact value. Only the last of the fourteen is bad, so the check
    // covers every position up to it.
    for (const char* ruim : {"12,50", "1; delete from FAT_MOVIMENTO_CAPA", "", "1e3", "0x10"}) {
        QStringList v(14, "0");
        v[13] = ruim;
        try {
            atualiza("500", "1", v);
            ADD_FAILURE() << ruim;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message, QString("'%1' is not a valid SQL number").arg(ruim));
        }
    }
    // A contact that is not a number is rejected too. The next check shows that none of the
    // rejected calls touched the stored totals.
    EXPECT_THROW(atualiza("500 or 1=1", "1", QStringList(14, "0")), rtl::EConvertError);
    EXPECT_EQ(totais(1, "1"), "1.01|2.02|3.03|4.04|5.05|6.06|7.07|8.08|9.09|10.10|11.11|12.12|13.13|-14.00");
}

// Each wrapper hands the session over to the general library first and passes its arguments in order, the
// session id last; the answers come back unchanged.
TEST_F(Tributos, LibraryWrappers) {
    Executa({"insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF,"
             " COD_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, 1, 87080000, 87089999, 'V1', 1, 'SP', 10, 5405)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S, BASE_PIS,"
             " BASE_COFINS) values (1, 40, 11, 12, 100, 90)",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, BASE_ICM, OPERACAO_FISCAL) values (1, 12, 100, '1')",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS) values (1, 1, 5405, 18)"});
    // The log is read before the calls so that the comparison below holds only the entries made by
    // these five calls.
    Diario("ZqGeral01", "Geral01");
    EXPECT_EQ(geral->RetornaCFO(1, 1, "SP", "V1", 900, 10, QChar('P'), "", "87089990", 1), 5405);
    EXPECT_EQ(geral->RetornaCodTributacao(1, 1, "V1", 12, 900, "87089990", 2), 12);
    double basePis = 0, baseCofins = 0;
    // The item's CODIGO_TRIBUTACAO_S, 12, is the code returned for "S". basePis and baseCofins are
    // outputs filled from BASE_PIS and BASE_COFINS.
    EXPECT_EQ(geral->PegaCodTributacaoPeca("40", "S", basePis, baseCofins), 12);
    EXPECT_EQ(basePis, 100);
    EXPECT_EQ(baseCofins, 90);
    zqgeral01::TImpostosAjuste r;
    // The answers match 200 at 18 % (ValorICMS 36) and 200 at 1.65 % (ValorPis 3.3).
    geral->CalculaImpostoNFAjuste(12, 5405, 30, 200, false, "S", "S", 1.65, 7.6, 100, 100, r);
    EXPECT_DOUBLE_EQ(r.ValorICMS, 36);
    EXPECT_DOUBLE_EQ(r.ValorPis, 3.3);
    EXPECT_NO_THROW(geral->CalculaCustoReposicao(1, 1, 40));
    // PegaCodTributacaoPeca logs its two bases as 0|0, the values they held going in, even though
    // they come back as 100 and 90.
    EXPECT_EQ(Diario("ZqGeral01", "Geral01"),
              QStringList({"AtualizaTAplicacao 0", "RetornaCFO 0 [1|1|SP|V1|900|10|P||87089990|1]",
                           "AtualizaTAplicacao 0", "RetornaCodTributacao 0 [1|1|V1|12|900|87089990|2]",
                           "AtualizaTAplicacao 0", "PegaCodTributacaoPeca 0 [40|S|0|0]", "AtualizaTAplicacao 0",
                           "CalculaImpostoNFAjuste 0 [12|5405|30|200|false|S|S|1.65|7.6|100|100]",
                           "AtualizaTAplicacao 0", "CalculaCustoReposicao 0 [1|1|40]"}));
}

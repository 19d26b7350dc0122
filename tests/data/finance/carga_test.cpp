// The loaders of the financial integration: the invoices an operation's filter letter selects, the retention
// flags of the customer, and the grouped or detailed payment conditions.
#include "tests/data/finance/fixture.h"
#include "tests/data/finance/modulo_aberto.h"

namespace {

// Walks the data set from its first row and returns the field of every row as text in row order.
// It leaves the cursor past the last row.
QStringList Coluna(dal::TDataSet* ds, const QString& campo) {
    QStringList valores;
    for (ds->First(); !ds->Eof(); ds->Next())
        valores << ds->FieldByName(campo)->AsString();
    return valores;
}

} // namespace

class Carga : public FinanceiroFixture {
protected:
    // The service-order seed provides operation 2001 and its invoices 6001 to 6004, which every
    // test of the class loads.
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("ordem_servico");
    }
    TModuloAberto& M() { return Modulo<TModuloAberto>(); }
    // The conditions of operation 2001 as "CONDICAO/CONTADOR=value" in their order, loaded after its invoices.
    QStringList Condicoes(const QString& tipo) {
        EXPECT_TRUE(M().CarregaInformacaoNota(1, 1, 2001, tipo));
        EXPECT_TRUE(M().CarregaCondicoesNota(1, 1, 2001, tipo));
        QStringList linhas;
        // Values go through QString::number, so 150.00 prints as "150" and 19.5 as "19.5". This is
        // the form the expected lists use.
        dal::TClientDataSet* c = M().cdsCondicoesNota;
        for (c->First(); !c->Eof(); c->Next())
            linhas << c->FieldByName("CONDICAO")->AsString() + "/" + c->FieldByName("CONTADOR")->AsString() + "=" +
                          QString::number(c->FieldByName("VAL_OPERACAO_CONDICAO")->AsFloat());
        return linhas;
    }
    // Reads the flag of the row the cursor is on. Only "S" counts as grouped, and any other value,
    // including empty, does not.
    bool Agrupadas() { return M().cdsCondicoesNota->FieldByName("REINTEGRACAO_SEPARADA")->AsString() == "S"; }
};

// Pads with leading zeros up to the width. A number already at or over the width is left as it is:
// 123 at width 2 stays "123", and 9 at width 0 stays "9".
TEST(ZerosEsquerda, PadsToTheWidthAndKeepsLongerNumbers) {
    struct Caso {
        int valor, largura;
        const char* texto;
    } casos[] = {{7, 2, "07"}, {123, 2, "123"}, {0, 2, "00"}, {12, 2, "12"}, {5, 4, "0005"}, {9, 0, "9"}};
    for (const Caso& c : casos)
        EXPECT_EQ(ZerosEsquerda(c.valor, c.largura), c.texto) << c.valor << "/" << c.largura;
}

// An empty letter and a blank one both select all four invoices. The quoted letter selects the
// same invoices as "X", so it is read as an ordinary unknown letter.
TEST_F(Carga, EachFilterLetterSelectsTheInvoicesWithItsLines) {
    struct Caso {
        const char* tipo;
        QStringList notas;
    } casos[] = {
        {"", {"6001", "6002", "6003", "6004"}},
        {"  ", {"6001", "6002", "6003", "6004"}},
        {"B", {"6001", "6004"}}, // manufacturer-order lines
        {"D", {"6001"}},         // manufacturer-order lines under tax substitution
        {"S", {"6002"}},         // service lines
        {"Z", {"6002"}},
        {"P", {"6001", "6003", "6004"}}, // any item line
        {"N", {"6001", "6003", "6004"}},
        {"X", {"6001", "6003"}},            // any other letter: items under tax substitution
        {"X' or '1'='1", {"6001", "6003"}}, // a quote changes nothing
    };
    for (const Caso& c : casos) {
        EXPECT_TRUE(M().CarregaInformacaoNota(1, 1, 2001, c.tipo)) << c.tipo;
        EXPECT_EQ(Coluna(M().cdsInformacaoNota, "NUMERO_NOTA_FISCAL"), c.notas) << c.tipo;
        // After each load, the query data set is closed and only the client copy keeps the rows.
        EXPECT_FALSE(M().sdsInformacaoNota->Active()) << c.tipo;
    }
    // An operation with no invoices gives false and leaves the client data set empty.
    EXPECT_FALSE(M().CarregaInformacaoNota(1, 1, 2999, ""));
    EXPECT_TRUE(M().cdsInformacaoNota->IsEmpty());
}

TEST_F(Carga, HeaderRowCarriesTheNetTotalTheVehicleMarkAndTheJoinedColumns) {
    // The vehicle movement row for invoice 6002 is what makes its NOTA_VEICULO "S", while the
    // other three invoices stay "N".
    Executa({"insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, 6002, '1', 'S21', 0, 1)"});
    ASSERT_TRUE(M().CarregaInformacaoNota(1, 1, 2001, ""));
    dal::TClientDataSet* n = M().cdsInformacaoNota;
    EXPECT_EQ(Coluna(n, "TOT_NOTA_FISCAL"), QStringList({"170", "75", "40", "30"})); // less both discounts
    EXPECT_EQ(Coluna(n, "NOTA_VEICULO"), QStringList({"N", "S", "N", "N"}));
    n->First();
    EXPECT_EQ(n->FieldByName("NOME")->AsString(), "Joao da Silva");
    EXPECT_EQ(n->FieldByName("TIPO")->AsString(), "S");
    EXPECT_EQ(n->FieldByName("SUBTIPO_TRANSACAO")->AsString(), "N");
    EXPECT_EQ(n->FieldByName("IDENTIFICACAO")->AsString(), "O");
    EXPECT_EQ(n->FieldByName("OPERACAO")->AsInteger(), 7001);
    EXPECT_EQ(n->FieldByName("FATOPERACAO")->AsInteger(), 2001);
    // The header row carries 38 columns in all.
    EXPECT_EQ(n->FieldCount(), 38);
}

TEST_F(Carga, RetentionFlagsComeFromTheCompanyRowOfACompanyCustomer) {
    struct Caso {
        int cliente;
        const char *pis, *cofins, *csll;
    } casos[] = {
        {100, "N", "N", "N"}, // a person
        {200, "S", "N", "S"}, // a company with its row
        {300, "N", "N", "N"}, // a company without one
    };
    for (const Caso& c : casos) {
        // The customer of operation 2001 is changed before each load, so the flags come from that
        // customer's rows.
        Executa({QString("update FAT_MOVIMENTO_CAPA set CLIENTE = %1 where FATOPERACAO = 2001").arg(c.cliente)});
        ASSERT_TRUE(M().CarregaInformacaoNota(1, 1, 2001, ""));
        EXPECT_EQ(M().incide_pis_st, c.pis) << c.cliente;
        EXPECT_EQ(M().incide_cofins_st, c.cofins) << c.cliente;
        EXPECT_EQ(M().incide_csll, c.csll) << c.cliente;
    }
}

// Grouped conditions only for a sale without a filter letter, with kinds on its conditions and one title for
// parts and services.
TEST_F(Carga, GroupedOrDetailConditionsByTheFourConditions) {
    struct Caso {
        const char* caso;
        QStringList preparo;
        const char* tipo;
        bool agrupadas;
    } casos[] = {
        {"sale with kinds, one title", {}, "", true},
        {"a filter letter", {}, "S", false},
        {"separate titles", {"update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'S'"}, "", false},
        {"warranty order with both parameters",
         {"update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'S', TITULO_UNICO_OS_GARANTIA = 'S'",
          "update FAT_MOVIMENTO_CAPA set TIPO_OS = 'G'"},
         "",
         true},
        {"customer asks for separate titles",
         {"update FAT_CLIENTE set SEPARA_TITULO = 'S' where CLIENTE = 100"},
         "",
         false},
        {"customer's own N keeps the dealer's one title",
         {"update FAT_CLIENTE set SEPARA_TITULO = 'N' where CLIENTE = 100"},
         "",
         true},
        {"no condition with a kind", {"update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = null"}, "", false},
        {"a purchase", {"update FAT_TIPO_TRANSACAO set TIPO = 'E' where TIPO_TRANSACAO = 'P21'"}, "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // These statements reset every parameter a case may change, because the updates of one
        // case stay in place for the next.
        Executa({"update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'N', TITULO_UNICO_OS_GARANTIA = 'N'",
                 "update FAT_MOVIMENTO_CAPA set TIPO_OS = 'C'", "update FAT_CLIENTE set SEPARA_TITULO = null",
                 "update FAT_TIPO_TRANSACAO set TIPO = 'S' where TIPO_TRANSACAO = 'P21'"});
        // The kinds are given by counter: 'N' on counter 3, 'S' on 2 and 4, 'T' on 1. Each case
        // then changes only what it needs.
        Executa({"update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = 'N' where CONTADOR = 3",
                 "update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = 'S' where CONTADOR in (2, 4)",
                 "update FAT_OPERACAO_CONDICAO set TIPO_OPERACAO = 'T' where CONTADOR = 1"});
        for (const QString& p : c.preparo)
            Executa({p});
        // The loaded rows are discarded here, and only the flag of the result is checked.
        Condicoes(c.tipo);
        EXPECT_EQ(Agrupadas(), c.agrupadas);
    }
}

TEST_F(Carga, GroupsSumTheirValuesKeepTheSmallestCounterAndCarryTheTermColumns) {
    // Counters 3 and 4 of condition 2 are 100 and 50 in the detail rows (see the next test). Here
    // they form one row of 150 that keeps counter 3, the smaller one.
    EXPECT_EQ(Condicoes(""), QStringList({"2/3=150", "1/2=30", "3/1=40", "4/5=20"}));
    dal::TClientDataSet* c = M().cdsCondicoesNota;
    c->First();
    EXPECT_EQ(c->FieldByName("NRO_PAC")->AsString(), "PAC-4");
    EXPECT_EQ(c->FieldByName("DESCONTAR_TAXA_ADMIN_PAGTO_TR")->AsString(), "S");
    EXPECT_EQ(c->FieldByName("TIPO_PAGTO")->AsString(), "F");
    EXPECT_EQ(c->FieldByName("INT_CONTABIL_DEV")->AsString(), "T");
    // As with the invoices, the condition query's data set is closed once the client copy is
    // filled.
    EXPECT_FALSE(M().sdsCondicoesNota->Active());
}

// Detail rows by cheque due date (none first on this database), condition number, condition and counter;
// a filter letter keeps the conditions of its kind ("B" the parts', "D" the card's).
TEST_F(Carga, DetailRowsComeInDueDateConditionAndCounterOrder) {
    // With separate titles turned on, the rows come back in detail and are not grouped.
    Executa({"update FIN_PARAMETRO set TITULO_PECA_SERVICO_SEPARADO = 'S'"});
    EXPECT_EQ(Condicoes(""), QStringList({"2/3=100", "2/4=50", "1/2=30", "3/1=40", "4/5=20"}));
    // The detail rows carry 36 columns.
    EXPECT_EQ(M().cdsCondicoesNota->FieldCount(), 36);
    // Letter "S" keeps only counters 4 and 2, the ones marked 'S' in the seed.
    EXPECT_EQ(Condicoes("S"), QStringList({"2/4=50", "1/2=30"}));
    EXPECT_EQ(Condicoes("B"), QStringList({"2/3=100"}));
    EXPECT_EQ(Condicoes("D"), QStringList({"3/1=40"}));
    EXPECT_TRUE(M().CarregaInformacaoNota(1, 1, 2001, ""));
    // After the invoices are reloaded, the quoted letter makes the condition load answer false.
    EXPECT_FALSE(M().CarregaCondicoesNota(1, 1, 2001, "X' or 'a'='a"));
}

// Prices, discounts and costs of the general module: the discount judgement, the mark-up choice, a part's
// cost, the cost increase, the loyalty cost and the promotions.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"

// Fixture for the price tests. Before each test it empties every table these tests write, so one
// test's rows never change the codes or costs another test expects. It also fixes the session user
// that the discount checks read.
class Precos : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"PEC_PARAMETRO", "PEC_ITEM_ESTOQUE", "PEC_ITEM_REVENDA", "PEC_GRUPO_DESCONTO", "PEC_LOTE_ECONOMICO",
               "FAT_CLIENTE", "FAT_SEGMENTO", "GER_DEPARTAMENTO", "GER_FUNCAO_USUARIO", "FAT_TIPO_TRANSACAO",
               "GER_CODIGO_TRIBUTACAO", "FOR_PARAMETRO", "PEC_PROMOCAO", "PEC_ITEM_PROMOCAO"});
        // The session is user 5 with a personal ceiling of 15 % and department 3. The user-maximum
        // cases depend on 15: 15.001 still returns 0 and 15.002 returns 2. Department 3 is the one
        // the mark-up lists name.
        aplicacao->SetUsuario(5);
        aplicacao->SetPct_Usuario(15);
        aplicacao->SetDepartamentoUsuario(3);
    }
    // Gives direct access to the module's server object; the calls made on geral go through the
    // client side instead.
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }

    // Items 10 to 14 of company 1 at public price 100 (mark-up 120), group G10 (at most 10 %) and lot L1 (at most
    // 5 %); item 10 is stocked by dealer 1 at a unit cost of 80; item 14's group has a ceiling of 0.009.
    // Customer 900 takes at most 5 %, 901 no limit of its own; both belong to segment 1 (at most 3 %).
    void Itens() {
        // One parameter row for company 1, dealer 1 with lot checking and mark-up pricing both
        // off, so the plain cases are judged against the group ceiling and the dealer's stock.
        // Dealer 1 holds 10 units of item 10 valued at 800, a unit cost of 800 / 10 = 80.
        Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA, CONSISTE_DESC_LOTE, USA_PRECO_MARKUP) values (1, 1, 'N', 'N')",
                 "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G10', 10)",
                 "insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO_VENDA) values (1, 'G0', 0.009)",
                 "insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_MAXIMO) values (1, 'L1', 5)",
                 "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 10, 800, 10)",
                 "insert into FAT_SEGMENTO (SEGMENTO, PCTO_DESC_PERMITIDO) values (1, 3)",
                 "insert into FAT_CLIENTE (CLIENTE, PCT_DESCONTO, SEGMENTO_PADRAO) values (900, 5, 1)",
                 "insert into FAT_CLIENTE (CLIENTE, PCT_DESCONTO, SEGMENTO_PADRAO) values (901, 0, 1)"});
        // The items differ only in their ACRESCIMO_DESCONTO rule, plus item 14's group. Going by
        // the case names, S takes both increases and discounts, N neither, D discounts only and A
        // increases only.
        const struct {
            int item;
            const char* regra;
            const char* grupo;
        } itens[] = {{10, "S", "G10"}, {11, "N", "G10"}, {12, "D", "G10"}, {13, "A", "G10"}, {14, "S", "G0"}};
        for (const auto& i : itens)
            Sql(QString("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_MARKUP,"
                        " GRUPO_DESCONTO, LOTE_ECONOMICO, ACRESCIMO_DESCONTO) values (1, %1, 100, 120, '%2', 'L1', '%3')")
                    .arg(i.item)
                    .arg(i.grupo, i.regra));
    }
};

TEST_F(Precos, DiscountCodes) {
    Itens();
    // Each row holds one call's arguments: item, percentage, piece value, whether the item's rules
    // are checked, customer, policy and origin. It also holds the code the call must return.
    const struct Caso {
        const char* nome;
        int item;
        double pct, valor;
        bool verifica;
        int cliente, politica;
        const char* origem;
        int codigo;
    } casos[] = {
        {"invalid item", 0, 5, 0, false, 0, 0, "", 4},
        {"accepted", 10, 5, 0, false, 0, 0, "", 0},
        {"exactly the item maximum", 10, 10, 0, false, 0, 0, "", 0},
        {"just above the item maximum", 10, 10.01, 0, false, 0, 0, "", 1},
        {"item maximum of 0.009 is none", 14, 12, 0, false, 0, 0, "", 0},
        {"user maximum within 0.001", 14, 15.001, 0, false, 0, 0, "", 0},
        {"above the user maximum", 14, 15.002, 0, false, 0, 0, "", 2},
        {"price at the unit cost", 10, 0, 80, false, 0, 0, "", 0},
        {"price below the unit cost", 10, 6, 85, false, 0, 0, "", 3},
        {"increase not judged", 10, 110, 0, false, 0, 0, "", 4},
        {"increase, item takes both", 10, 110, 0, true, 0, 0, "", 0},
        {"increase, item takes none", 11, 110, 0, true, 0, 0, "", 5},
        {"discount, item takes none", 11, 5, 0, true, 0, 0, "", 5},
        {"increase, item takes discounts only", 12, 110, 0, true, 0, 0, "", 6},
        {"discount, item takes discounts only", 12, 5, 0, true, 0, 0, "", 0},
        {"increase, item takes increases only", 13, 110, 0, true, 0, 0, "", 0},
        {"discount, item takes increases only", 13, 5, 0, true, 0, 0, "", 7},
        {"policy price as reference", 13, 110, 50, true, 0, 1, "", 0},
        {"public price as reference", 13, 110, 50, true, 0, 0, "", 7},
        {"above the customer's discount", 10, 6, 0, true, 900, 0, "", 8},
        {"the customer's limit wins over the segment's", 10, 6, 0, true, 900, 0, "P", 8},
        {"customer limit needs the item check", 10, 6, 0, false, 900, 0, "", 0},
        {"above the segment's discount at the counter", 10, 4, 0, true, 901, 0, "P", 9},
        {"segment only at the counter", 10, 4, 0, true, 901, 0, "B", 0},
        {"segment without the item check", 10, 6, 0, false, 900, 0, "P", 9},
        {"increase ignores the customer", 10, 110, 0, true, 900, 0, "P", 0},
    };
    // Each case's name goes into the failure message. Worked example: item 10 at 6 % on a piece
    // value of 85 gives 85 × 0.94 = 79.9, below the unit cost of 80, so code 3. At 0 % on 80 the
    // price stays at 80 and passes with 0.
    for (const Caso& c : casos)
        EXPECT_EQ(servidor().Desconto_Individual(c.item, c.pct, c.valor, c.verifica, c.cliente, c.politica, c.origem),
                  c.codigo)
            << c.nome;
    // The client's short form: no piece value, no policy.
    EXPECT_EQ(geral->Desconto_Individual(13, 110, true, 0, ""), 0);

    // The client's data set reads the same row through the module's provider.
    auto* cds = geral->FindComponentAs<dal::TClientDataSet>("cdsItemGPDesconto");
    // ASSERT ends the test here, because the lines after it dereference the data set.
    ASSERT_NE(cds, nullptr);
    cds->Params().ParamByName("Empresa")->SetValue(1);
    cds->Params().ParamByName("Revenda")->SetValue(1);
    cds->Params().ParamByName("Item_Estoque")->SetValue(10);
    // The three parameters select dealer 1's row for item 10. That row carries the item's group
    // ceiling (10, from G10) and the dealer's accounting quantity (10).
    cds->Open();
    ASSERT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(cds->FieldByName("PCT_DESCONTO_VENDA")->AsFloat(), 10);
    EXPECT_EQ(cds->FieldByName("QTD_CONTABIL")->AsFloat(), 10);
}

// Lot mode reads the lot's ceiling and no stock values; it needs the optional parameter column.
TEST_F(Precos, LotMode) {
    // With lot checking off, 6 % is within the group's 10 and returns 0. In the same mode, 5 % off
    // 84 gives 79.8, below the cost of 80, so code 3. With lot checking on, 6 % exceeds the lot's
    // 5 and returns 1, while 79.8 passes because no stock cost is read.
    Itens();
    EXPECT_EQ(servidor().Desconto_Individual(10, 6, 0, false, 0, 0, ""), 0);
    EXPECT_EQ(servidor().Desconto_Individual(10, 5, 84, false, 0, 0, ""), 3);
    // Every later call in this test is judged against the lot's ceiling once this flag is set.
    Executa({"update PEC_PARAMETRO set CONSISTE_DESC_LOTE = 'S'"});
    EXPECT_EQ(servidor().Desconto_Individual(10, 6, 0, false, 0, 0, ""), 1);
    EXPECT_EQ(servidor().Desconto_Individual(10, 5, 84, false, 0, 0, ""), 0);
    // An item without a lot row falls back to its group's ceiling.
    Executa({"update PEC_ITEM_ESTOQUE set LOTE_ECONOMICO = 'L9' where ITEM_ESTOQUE = 10"});
    // L9 has no PEC_LOTE_ECONOMICO row, so the group's 10 applies: 6 % returns 0 and 11 % returns
    // 1.
    EXPECT_EQ(servidor().Desconto_Individual(10, 6, 0, false, 0, 0, ""), 0);
    EXPECT_EQ(servidor().Desconto_Individual(10, 11, 0, false, 0, 0, ""), 1);
    // Item 10 goes back to lot L1, so the column check below starts from the rows the first calls
    // used.
    Executa({"update PEC_ITEM_ESTOQUE set LOTE_ECONOMICO = 'L1' where ITEM_ESTOQUE = 10"});

    // Without the column, the same parameters judge by the dealer's stock again.
    Executa({"alter table PEC_PARAMETRO drop CONSISTE_DESC_LOTE"});
    // The result is saved and the column added back before the expectation, so the table is
    // restored right after the call.
    const int semColuna = servidor().Desconto_Individual(10, 6, 0, false, 0, 0, "");
    Executa({"alter table PEC_PARAMETRO add CONSISTE_DESC_LOTE VARCHAR(1)"});
    EXPECT_EQ(semColuna, 0);
}

TEST_F(Precos, MarkupPriceChoice) {
    Itens();
    // Departments 3 and 5 exist for dealer 1; each case switches the session between them.
    Executa({"insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 3)",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO) values (1, 1, 5)"});
    // 30 % off the public price (70) falls below the unit cost (80); off the mark-up price (84) it does not.
    const struct Caso {
        // The cases show the rules. Flag N turns mark-up off even with function 566. Flag S with
        // an empty list turns it on. With a list, a listed department or function 566 turns it on.
        // Spaces around list entries are accepted.
        const char* usa;
        const char* departamentos;
        int departamento;
        bool funcao566;
        bool markup;
    } casos[] = {
        {"N", "", 3, true, false},      {"S", "", 3, false, true},      {"S", "3, 4", 3, false, true},
        {"S", "3, 4", 5, false, false}, {"S", "3, 4", 5, true, true},  {"S", " 4 ,3 ", 3, false, true},
    };
    // Each case rewrites the flag and list and grants function 566 only where asked, so nothing
    // carries over from the previous case.
    for (const Caso& c : casos) {
        Sql(QString("update PEC_PARAMETRO set USA_PRECO_MARKUP = '%1', DEPTOS_USAM_PRECO_MARCKUP = '%2'")
                .arg(c.usa, c.departamentos));
        Executa({"delete from GER_FUNCAO_USUARIO"});
        if (c.funcao566) Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 566)"});
        aplicacao->SetDepartamentoUsuario(c.departamento);
        // The code shows which price was used. Mark-up gives 120 × 0.7 = 84: not below the cost of
        // 80 but beyond the group's 10 %, so 1. The public price gives 70, below the cost, so 3.
        // The server's flag bpvUsaPrecoMarkUp must agree with the code.
        EXPECT_EQ(servidor().Desconto_Individual(10, 30, 0, false, 0, 0, ""), c.markup ? 1 : 3) << c.departamentos;
        EXPECT_EQ(servidor().bpvUsaPrecoMarkUp, c.markup) << c.departamentos;
    }
    // The list entry after the comma is converted to an integer, so '4 or 1=1' raises
    // EConvertError with the message checked below.
    Executa({"delete from GER_FUNCAO_USUARIO", "update PEC_PARAMETRO set DEPTOS_USAM_PRECO_MARCKUP = '3, 4 or 1=1'"});
    try {
        servidor().DefinirUtilizaPrecoMarkup(3);
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message, "'4 or 1=1' is not a valid integer value");
    }
    // With no parameter row at all, the choice falls back to the public price without raising.
    Executa({"delete from PEC_PARAMETRO"});
    servidor().DefinirUtilizaPrecoMarkup(3);
    EXPECT_FALSE(servidor().bpvUsaPrecoMarkUp);
}

TEST_F(Precos, PartCostOnTransactionType) {
    // V1 and V2 value at average cost with a 10 % increase. V1 sets USA_PCT_ACRESC_DESC_TRAN; V2
    // sets APLICA_PCT_ACRESC_CUSTOMED. E1 is of type E, and V3 has VALORIZACAO 'C' instead of 'M'.
    // Taxation codes 1 and 2 carry fiscal operations '1' and '3', and items 20 and 21 swap them
    // between entry and exit.
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO,"
             " APLICA_PCT_ACRESC_CUSTOMED, USA_PCT_ACRESC_DESC_TRAN) values ('V1', 'M', 10, 'S', null, 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO,"
             " APLICA_PCT_ACRESC_CUSTOMED) values ('V2', 'M', 10, 'S', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO,"
             " APLICA_PCT_ACRESC_CUSTOMED) values ('E1', 'M', 10, 'E', 'S')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, VALORIZACAO, PCT_ACRESC_CUSTO_MED, TIPO) values ('V3', 'C', 10, 'S')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 1, '1')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 2, '3')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S) values (1, 20, 2, 1)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_E, CODIGO_TRIBUTACAO_S) values (1, 21, 1, 2)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 20, 100, 3)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 21, 10.01, 2)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 22, 50, 0)"});
    // Item 20 costs 100 / 3 = 33.333, returned as 33.33, and the 10 % increase gives 33.33 × 1.1 =
    // 36.663. Item 21 costs 10.01 / 2 = 5.005, returned as 5.01, or 5.511 with the increase. A
    // zero quantity or a missing stock row returns 0.
    const struct Caso {
        int item;
        const char* tipo;
        double custo;
    } casos[] = {
        {20, "", 33.33},          // 33.333 rounded by the database
        {21, "", 5.01},           // 5.005: the database's rounding
        {20, "V1", 36.663},       // increase applies whatever the taxation
        {20, "V2", 36.663},       // exit code 1: taxed
        {21, "V2", 5.01},         // exit code 2: not taxed
        {21, "E1", 5.511},        // entry code 1: taxed
        {20, "E1", 33.33},        // entry code 2: not taxed
        {20, "V3", 33.33},        // not valued at average cost
        {20, "XX", 33.33},        // unknown type
        {22, "V1", 0},            // no accounting quantity
        {23, "V1", 0},            // not stocked
    };
    // Every call uses company 1, dealer 1 and customer 900; the 1e-9 tolerance absorbs the
    // floating-point product of the increase.
    for (const Caso& c : casos)
        EXPECT_NEAR(geral->CalculaPrecoCusto(1, 1, c.item, c.tipo, 900), c.custo, 1e-9) << c.item << c.tipo;

    // The transaction's percentage is applied to the given price. With no type, 50 stays 50. V1
    // gives 50 × 1.1 = 55. V2, without USA_PCT_ACRESC_DESC_TRAN, leaves 50.
    EXPECT_DOUBLE_EQ(geral->CalculaPrecoAcrescimo(1, 1, 20, "", 50), 50);
    EXPECT_NEAR(geral->CalculaPrecoAcrescimo(1, 1, 20, "V1", 50), 55, 1e-9);
    EXPECT_DOUBLE_EQ(geral->CalculaPrecoAcrescimo(1, 1, 20, "V2", 50), 50);
}

// The database rounds the unit cost: ROUND everywhere but on Firebird, which casts.
TEST_F(Precos, PartCostStatementByDatabaseKind) {
    // Pairs each database kind with the exact unit-cost expression the recorded statement must
    // start with.
    const struct {
        const char* banco;
        const char* custo;
    } casos[] = {
        {"ORACLE", "ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)"},
        {"INTERBASE", "CAST((VAL_ESTOQUE / QTD_CONTABIL) AS NUMERIC(13,2))"},
        {"SQLSERVER", "ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)"},
        {"DB2", "ROUND((VAL_ESTOQUE / QTD_CONTABIL), 2)"},
    };
    for (const auto& c : casos) {
        // The kind is set before the server is built on the recording connection, and the
        // statement text depends on it.
        aplicacao->SetBancoDados(c.banco);
        dal::TSQLConnection gravador;
        // In recording mode every statement's text is kept. The canned result answers statements
        // naming PEC_ITEM_REVENDA with one CUSTO row of 12.5.
        gravador.SetRecording(true);
        gravador.AddCannedResult("PEC_ITEM_REVENDA", {{"CUSTO"}, {{12.5}}});
        gravador.Open();
        TdmGeralServer servidorGravado(nullptr, &gravador);
        // Getting 12.5 back shows the cost is read from the CUSTO column of that single result.
        EXPECT_DOUBLE_EQ(servidorGravado.CalculaPrecoCusto(1, 1, 20, "", 0), 12.5) << c.banco;
        QStringList textos;
        // Only statements on PEC_ITEM_REVENDA are kept, and exactly one must be found.
        for (const auto& s : gravador.RecordedStatements())
            if (s.Text.contains("PEC_ITEM_REVENDA")) textos << s.Text;
        ASSERT_EQ(textos.size(), 1) << c.banco;
        EXPECT_TRUE(textos[0].startsWith(QString("select ") + c.custo + " as CUSTO from PEC_ITEM_REVENDA"))
            << textos[0].toStdString();
    }
    // The loop leaves the kind at DB2; this sets it to INTERBASE for whatever runs after.
    aplicacao->SetBancoDados("INTERBASE");
}

// Promotions valid on the date, in the order listed; the list is read again only for a new key.
TEST_F(Precos, Promotions) {
    // Promotion 7 is for departments 3 and 4. Promotion 8 runs a month longer and has no
    // department list. Promotion 9 covers ten days inside 7's month and is for department 5. Item
    // 50 is in 7 and 8, item 51 only in 9.
    Executa({"insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE)"
             " values (1, 1, 7, '2024-03-01', '2024-03-31', '3, 4')",
             "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE)"
             " values (1, 1, 8, '2024-03-01', '2024-04-30', '')",
             "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, DEPARTAMENTOS_VALIDADE)"
             " values (1, 1, 9, '2024-03-10', '2024-03-20', '5')",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 7, 50, 70)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 8, 50, 80)",
             "insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO) values (1, 1, 9, 51, 90)"});
    // From here the statements sent are counted, so ContaComandos can tell how often the promotion
    // list is read.
    VigiaComandos();
    const struct Caso {
        const char* departamento;
        const char* data;
        int item;
        int promocao;
        double preco;
    } casos[] = {
        {"", "15/03/2024", 50, 7, 70},   // the first listed wins
        {"", "15/03/2024", 51, 9, 90},
        {"3", "15/03/2024", 50, 7, 70},
        {"4", "15/03/2024", 51, 0, -1},  // 9 is for department 5; 8 has no list: skipped
        {"5", "15/03/2024", 51, 9, 90},
        {"", "15/04/2024", 50, 8, 80},   // only 8 is still valid
        {"", "15/05/2024", 50, 0, -1},
    };
    // The price starts at -1 and the no-promotion cases expect -1 back, so a call that finds
    // nothing leaves the price alone.
    for (const Caso& c : casos) {
        // The department is server state read by the next ItemEmPromocao call. An empty one
        // accepts every valid promotion; a set one skips promotions without a list.
        servidor().SetsPbDepartamentoPromocao(c.departamento);
        double preco = -1;
        EXPECT_EQ(servidor().ItemEmPromocao(1, 1, c.item, preco, c.data), c.promocao) << c.departamento << c.data;
        EXPECT_DOUBLE_EQ(preco, c.preco) << c.departamento << c.data;
    }
    EXPECT_EQ(ContaComandos("from PEC_PROMOCAO"), 6);  // one list per new key
    // The seven cases hold six distinct department and date pairs, the first two sharing one,
    // hence 6. Asking again with the same dealer and date reads nothing new, while dealer 2 makes
    // a new key.
    double preco = 0;
    EXPECT_EQ(servidor().ItemEmPromocao(1, 1, 51, preco, "15/05/2024"), 0);
    EXPECT_EQ(ContaComandos("from PEC_PROMOCAO"), 6);
    EXPECT_EQ(servidor().ItemEmPromocao(1, 2, 51, preco, "15/05/2024"), 0);  // another dealer
    EXPECT_EQ(ContaComandos("from PEC_PROMOCAO"), 7);
    // A day that does not exist in the date text raises EConvertError instead of returning 0.
    EXPECT_THROW(servidor().ItemEmPromocao(1, 1, 50, preco, "31/02/2024"), rtl::EConvertError);

    // The client's forms: a date, the processing date, and the price discarded.
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 15));
    // The department is cleared so the client's calls see every valid promotion.
    servidor().SetsPbDepartamentoPromocao("");
    EXPECT_EQ(geral->ItemEmPromocao(1, 1, 50, preco, rtl::EncodeDate(2024, 4, 15)), 8);
    EXPECT_DOUBLE_EQ(preco, 80);
    // Without a date the processing date set above is used, where promotion 7 is listed first at
    // 70.
    EXPECT_EQ(geral->ItemEmPromocao(1, 1, 50, preco), 7);
    EXPECT_DOUBLE_EQ(preco, 70);
    // The form without a price argument still returns the promotion number.
    EXPECT_EQ(geral->ItemEmPromocao(1, 1, 51), 9);
}

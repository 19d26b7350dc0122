// Prices, margins and sellers on embedded Firebird: the margin of the cross-references, the price by
// valuation, the price history, the economic-batch discount and the sellers of an invoice.
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/functions/fixture.h"

namespace {

using Precos = FuncoesFixture;

} // namespace

// Customer 50 delivers in RJ (category 2), 51 has no delivery state (category null: 0), 99 does not exist.
TEST_F(Precos, BuscaPercMargemLucroByCrossReferences) {
    // Customer 51 stores an empty UF_ENTREGA, not null, and the expected 20 shows that an empty
    // state falls back to the caller's SP. 'V''1' is the SQL form of V'1, the transaction every
    // call passes, so a match needs the quote kept.
    Executa({"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (50, 'RJ', 2)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, CATEGORIA) values (51, '', null)",
             "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI,"
             " PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'V''1', 'RJ', 2, 10, 30)",
             "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI,"
             " PCT_MARGEM_LUCRO_CFOP) values (1, 1, 'V''1', 'SP', 0, 10, 20)",
             "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF,"
             " COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 87000000, 87999999, 'V''1', 2, 'RJ', 10, 45)",
             // A cross-reference row without a margin: the CFOP margin stays and the NCM table is not read.
             "insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF,"
             " COD_TRIBUTACAO_ORI, PCT_MARGEM_LUCRO_NCM) values (1, 1, 84000000, 84999999, 'V''1', 2, 'RJ', 10, null)",
             "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values"
             " ('RJ', 0, '84000001', 70)",
             "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values"
             " ('RJ', 0, '85000000', 55)",
             "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values"
             " ('RJ', 0, '85000001', 0)",
             "insert into FAT_IMPOSTO_NCM_NBS (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS, PCT_MARGEM_LUCRO_NCM) values"
             " ('', 0, '86000000', 60)"});
    TdmFuncoesGerais& f = Funcoes();
    // Each case is one call: customer, tax code of origin and NCM go in, and the margin comes out.
    // With an empty NCM, the expected value is the CFOP margin alone.
    struct Caso {
        int cliente, codigo;
        const char* ncm;
        double esperado;
        const char* porque;
    } casos[] = {
        {50, 10, "", 30, "the customer's delivery state wins over the caller's"},
        {51, 10, "", 20, "no delivery state: the caller's, category 0"},
        {99, 10, "", 0, "unknown customer"},
        {50, 11, "", 0, "no CFOP cross-reference"},
        {50, 10, "87089990", 45, "the NCM cross-reference replaces it"},
        {50, 10, "84000001", 30, "an NCM row without margin keeps it"},
        {50, 10, "85000000", 55, "no NCM row: the NCM table"},
        {50, 10, "85000001", 30, "a zero margin in the NCM table keeps it"},
        {99, 10, "86000000", 60, "unknown customer: the NCM table under an empty state"},
    };
    // Worked case: customer 50 with code 10 and NCM 87089990 falls in the RJ/category 2 range
    // 87000000..87999999, so 45 replaces the CFOP margin of 30.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(f.BuscaPercMargemLucro(1, 1, c.cliente, c.codigo, "V'1", "SP", c.ncm), c.esperado) << c.porque;
    // An NCM text that is not a plain number is expected to raise rtl::EConvertError instead of
    // returning a margin.
    EXPECT_THROW(f.BuscaPercMargemLucro(1, 1, 50, 10, "V'1", "SP", "8708 or 1=1"), rtl::EConvertError);
}

// Item 1 holds all four prices, so each valuation code picks a different one: G gives 80, M and R
// give the cost 60, P gives 100, and an empty code with markup gives 120.
TEST_F(Precos, RetornaPrecoPublicoByValuation) {
    Executa({"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_CUSTO,"
             " PRECO_MARKUP) values (1, 1, 100, 80, 60, 120)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_MARKUP) values (1, 2, 50, 0)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL) values (2, 3, 999)"});
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        const char* valorizacao;
        bool markup;
        int item;
        double esperado;
    } casos[] = {{"G", true, 1, 80}, {"M", true, 1, 60},  {"R", false, 1, 60}, {"P", false, 1, 100},
                 {"", true, 1, 120}, {"P", true, 2, 50}, {"P", false, 99, 0}, {"P", false, 3, 0}};
    // Asking for markup on item 2, whose PRECO_MARKUP is 0, gives the public 50. Item 99 is absent
    // and item 3 exists only under company 2, and both are expected to give 0.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(f.RetornaPrecoPublico(c.valorizacao, c.markup, c.item), c.esperado)
            << c.valorizacao << " " << c.markup << " " << c.item;
}

TEST_F(Precos, GravaPrecoHistoricoKeepsOneRowPerDate) {
    // The history date comes from the processing date, which the test sets here, so both writes
    // below land on day 5.
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2026, 3, 5));
    TdmFuncoesGerais& f = Funcoes();
    EXPECT_TRUE(f.GravaPrecoHistorico(1, 7, 10.5, false));
    // A second write on the same date is expected to leave one row with the later price, 12.25.
    EXPECT_TRUE(f.GravaPrecoHistorico(1, 7, 12.25, false));
    aplicacao->SetDataProcessamento(rtl::EncodeDate(2026, 3, 6));
    EXPECT_TRUE(f.GravaPrecoHistorico(1, 7, 13, false));
    // The subquery orders the rows by date before list() joins them; prices read back with four
    // decimals.
    EXPECT_EQ(Valor("select list(extract(day from DTA_PRECO) || '=' || PRECO_PUBLICO, ' ') from"
                    " (select * from PEC_PRECO_HISTORICO where ITEM_ESTOQUE = 7 order by DTA_PRECO)"),
              "5=12.2500 6=13.0000");
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // A history that cannot be written: false, told unless the run is a scheduled one.
    Executa({"alter table PEC_PRECO_HISTORICO drop PRECO_PUBLICO"});
    // Dropping PRECO_PUBLICO makes every later history write fail. With true as the last argument,
    // the failure is expected to return false and show no dialog.
    EXPECT_FALSE(f.GravaPrecoHistorico(1, 8, 20, true));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_FALSE(f.GravaPrecoHistorico(1, 8, 20, false));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().first().startsWith("Não foi possível gravar o histórico de preços do item 8."))
        << dialogs->texts().first().toStdString();
    EXPECT_EQ(Valor("select count(*) from PEC_PRECO_HISTORICO where ITEM_ESTOQUE = 8"), "0");
}

TEST_F(Precos, DescontoLoteEconomicoBySteps) {
    Executa({"insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_1, DESCONTO_2, DESCONTO_3, DESCONTO_4,"
             " DESCONTO_5) values (1, 'L1', 1.5, 2, 3, 4, 5)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, LOTE_ECONOMICO) values (1, 1, 'L1')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE) values (1, 2)"});
    TdmFuncoesGerais& f = Funcoes();
    // The array is indexed by step: steps 1 to 5 give DESCONTO_1 to DESCONTO_5 of lot L1, and
    // steps 0 and 6 are expected to give 0.
    const double esperado[] = {0, 1.5, 2, 3, 4, 5, 0};
    for (int passo = 0; passo <= 6; ++passo)
        EXPECT_DOUBLE_EQ(f.DescontoLoteEconomico(1, passo), esperado[passo]) << passo;
    // Item 2 has no LOTE_ECONOMICO, so even step 1 gives 0.
    EXPECT_DOUBLE_EQ(f.DescontoLoteEconomico(2, 1), 0);
}

// One invoice (series with a quote) through the seller operations in turn; each step tells what it leaves.
TEST_F(Precos, ManutencaoVendedorNotaSequence) {
    TdmFuncoesGerais& f = Funcoes();
    // Lists invoice 500's sellers in seller order, each as its number plus its kind, with '-' for
    // a null kind; e.g. "10N 11A".
    auto vendedores = [&] {
        return Valor("select list(VENDEDOR || coalesce(TIPO_VENDEDOR, '-'), ' ') from (select * from FAT_NOTAS_VENDEDOR"
                     " where NUMERO_NOTA_FISCAL = 500 and SERIE_NOTA_FISCAL = 'U''' order by VENDEDOR)");
    };
    // Clears the dialog log before each call so each step's messages are only its own; novo = -1
    // means no replacement seller.
    auto opera = [&](const char* operacao, int vendedor, const char* tipo, int novo = -1) {
        dialogs->clear();
        return f.ManutencaoVendedorNota(operacao, 1, 1, 500, "U'", "V1", 0, vendedor, tipo, novo);
    };
    const QString jaAssociado = "[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal.";
    struct Passo {
        const char* operacao;
        int vendedor;
        const char* tipo;
        int novo;
        bool resultado;
        QString mensagem, depois;
    } passos[] = {
        {"INSERT", 10, "A", -1, true, "", "10N"},              // the first seller is normal whatever is passed
        {"insert", 11, "N", -1, true, "", "10N 11A"},          // later ones aggregated
        {"INSERT", 10, "N", -1, false, jaAssociado, "10N 11A"},
        {"UPDATE", 11, "A", 10, false, jaAssociado, "10N 11A"}, // onto a seller already there
        {"UPDATE", 11, "A", -1, false, "", "10N 11A"},
        {"DELETE", 10, "", -1, false,
         "[Erro 2354] O vendedor normal não pode ser excluído se existirem vendedores agregados", "10N 11A"},
        {"Delete", 11, "a", -1, true, "", "10N"},
        {"UPDATE", 10, "N", 12, true, "", "12N"},
        {"MERGE", 12, "N", -1, false, "", "12N"},
        {"DELETE", 12, "N", -1, true,
         "[Erro 2355] Observe que a nota fiscal não possui mais nenhum vendedor. \r\nNotas fiscais sem vendedor podem "
         "afetar a emissão de vários relatórios!",
         ""},
    };
    // Operation names match in any case ("insert", "Delete"). An UPDATE without a new seller and
    // the unknown MERGE return false with no message.
    for (const Passo& p : passos) {
        EXPECT_EQ(opera(p.operacao, p.vendedor, p.tipo, p.novo), p.resultado) << p.operacao << " " << p.vendedor;
        EXPECT_EQ(dialogs->texts().join("|"), p.mensagem) << p.operacao << " " << p.vendedor;
        EXPECT_EQ(vendedores(), p.depois) << p.operacao << " " << p.vendedor;
    }

    // A seller of no kind counts as normal; the client takes the number as an integer.
    Executa({"insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, VENDEDOR) values (1, 1, 501, 'U', 'V1', 0, 20)"});
    // Lowercase "n" matches the seller 20, which has no kind.
    EXPECT_TRUE(f.ExisteVendedorTipo(1, 1, 501, "U", "V1", 0, "n", 20));
    EXPECT_FALSE(f.ExisteVendedorTipo(1, 1, 501, "U", "V1", 0, "A", -1));
    // Series U' does not match the row stored under U.
    EXPECT_FALSE(f.ExisteVendedorTipo(1, 1, 501, "U'", "V1", 0, "N", -1));
    // Invoice 501 already has seller 20, so seller 21 is expected to be stored as aggregated even
    // though N is passed.
    EXPECT_TRUE(f.ManutencaoVendedorNota("INSERT", 1, 1, 501, "U", "V1", 0, 21, "N", -1));
    EXPECT_EQ(Valor("select TIPO_VENDEDOR from FAT_NOTAS_VENDEDOR where NUMERO_NOTA_FISCAL = 501 and VENDEDOR = 21"), "A");
}

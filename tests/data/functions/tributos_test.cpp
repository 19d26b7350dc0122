// Invoice item taxes on embedded Firebird: the ICMS of a part line (the general library's stand-in answering
// the CFOP from the reference rows of the fixture), the IPI classification, the tax situations, the IR rate,
// the origin of an invoice and the header totals.
#include <array>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "tests/data/functions/fixture.h"

namespace {

// Tests of the general library's tax functions: each test seeds the embedded database through
// Executa, takes the function module from Funcoes() and checks its return values, its out
// parameters, the header row it writes, or the dialog texts it raises. SetUp fixes the session's
// dealer state and customer before every test. DadosICMS is called only by the ICMS test, before
// its first CalculaICMSItem call, so the other tests run without its dealers, items and fiscal
// operations.
class Tributos : public FuncoesFixture {
protected:
    // The base SetUp runs first; on a fatal failure this returns before aplicacao is touched. "SP"
    // matches dealer 1's UF in the rows the tests insert.
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        aplicacao->SetUFRevenda("SP");
        aplicacao->SetCodigo_do_Cliente(900);
    }
    // Seeds the ICMS data; only CalculaICMSItemByDealerTaxCodeAndFiscalOperation calls it.
    void DadosICMS();
};

// Dealer 1.1 (SP) has no SUFRAMA north-east benefit, dealer 1.2 (AM) has it; PIS 0.65 % and COFINS 3 % on both.
// Items 10..15 of NCM 87089990, each with its own tax code; the reference rows give CFOP 5102 (18 %) to codes
// 10, 11, 12, 15 and CFOP 5403 (18 %, advance payment) to code 13; code 14 has no reference row.
void Tributos::DadosICMS() {
    // The two dealers differ only in UF and the SUFRAMA north-east flag, so a different ICMS
    // result between revenda 1 and 2 comes from that flag.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE) values"
             " (1, 1, 'SP', 0.65, 3, 'N')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_PIS, PCT_COFINS, UTILIZA_SUFRAMA_NORDESTE) values"
             " (1, 2, 'AM', 0.65, 3, 'S')"});
    // operacao fills OPERACAO_FISCAL and substituicao fills SUBSTITUICAO; cfop 0 means the code
    // gets no reference row at all.
    struct Codigo {
        int codigo;
        const char *operacao, *substituicao;
        int cfop;
    } codigos[] = {{10, "1", "N", 5102}, {11, "1", "S", 5102}, {12, "2", "N", 5102},
                   {13, "1", "N", 5403}, {14, "1", "N", 0},    {15, "1", "N", 5999}};
    for (const Codigo& c : codigos) {
        // The item number and its tax code share one value, so item N is taxed by code N. NCM
        // 87089990 falls inside the 87000000..87999999 range of the reference rows.
        Executa({QString("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, CODIGO_TRIBUTACAO_S, BASE_PIS, BASE_COFINS,"
                         " POSICAO_FISCAL) values (1, %1, %1, 100, 100, '87089990')")
                     .arg(c.codigo),
                 QString("insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL, BASE_ICM,"
                         " SUBSTITUICAO) values (1, %1, '%2', 100, '%3')")
                     .arg(c.codigo)
                     .arg(c.operacao, c.substituicao)});
        // Code 14 stops here, which is what makes the error 2081 case reachable.
        if (c.cfop == 0) continue;
        // Each string fills both REVENDA and UF through the single %1, so dealer 1 gets an SP row
        // and dealer 2 an AM row.
        for (const char* ruf : {"1, 'SP'", "2, 'AM'"})
            Executa({QString("insert into FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, UF, NCM_INICIAL, NCM_FINAL,"
                             " TIPO_TRANSACAO, COD_TRIBUTACAO_ORI, CODFISCAL_OPERACAO) values (1, %1, 87000000, 87999999,"
                             " 'V1', %2, %3)")
                         .arg(ruf)
                         .arg(c.codigo)
                         .arg(c.cfop)});
    }
    // Every dealer gets the same three operations: 5102 plain at 18 %, 5403 at 18 % flagged
    // ANTECIPACAO, and 5999 at rate 0 with the other columns left to their defaults.
    for (int revenda : {1, 2})
        Executa({QString("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS,"
                         " ANTECIPACAO, ICMS_RETIDO_SUBST) values (1, %1, 5102, 18, 'N', 'N')")
                     .arg(revenda),
                 QString("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS,"
                         " ANTECIPACAO, ICMS_RETIDO_SUBST) values (1, %1, 5403, 18, 'S', 'N')")
                     .arg(revenda),
                 QString("insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, ALIQUOTA_ICMS)"
                         " values (1, %1, 5999, 0)")
                     .arg(revenda)});
}

} // namespace

// A line of 10.00 at 100 % base and 18 %: ICMS = H(H(18 / 100 × H(10.00 × 100) / 100)) = 1.80. With the SUFRAMA
// north-east benefit PIS = H(H(10.00 × 100) / 100 × 0.65 / 100) = H(0.065) = 0.07 (the half cent upward) and
// COFINS = H(10.00 × 3 / 100) = 0.30, so 1.80 + 0.07 + 0.30 = 2.17.
TEST_F(Tributos, CalculaICMSItemByDealerTaxCodeAndFiscalOperation) {
    DadosICMS();
    TdmFuncoesGerais& f = Funcoes();
    // porque is streamed after a failed expectation, so the failure report names the case.
    struct Caso {
        int item, empresa, revenda;
        double esperado;
        const char* porque;
    } casos[] = {
        {10, 1, 1, 1.80, "taxed code, plain operation"},
        {10, -1, -1, 1.80, "-1 is the session's dealer"},
        {10, 1, 2, 2.17, "SUFRAMA north-east adds PIS and COFINS (another dealer: its own state AM)"},
        {11, 1, 1, 0, "substitution code"},
        {11, 1, 2, 2.17, "substitution code under SUFRAMA"},
        {12, 1, 1, 0, "not a taxed operation"},
        {12, 1, 2, 2.17, "not taxed, but SUFRAMA goes on"},
        {13, 1, 1, 0, "advance payment"},
        {13, 1, 2, 2.17, "advance payment under SUFRAMA"},
        {15, 1, 2, 0, "rate 0 even with PIS and COFINS computed"},
    };
    // Item 10 on dealer 1 traces as code 10, operation "1", no substitution, CFOP 5102 at 18 %,
    // giving 1.80 on 10.00. The tolerance absorbs double rounding.
    for (const Caso& c : casos)
        EXPECT_NEAR(f.CalculaICMSItem(c.item, 0, "V1", 10.00, c.empresa, c.revenda), c.esperado, 1e-9) << c.porque;
    // All ten cases must pass without any dialog. The check comes before item 14, so its warning
    // is the only text recorded afterwards.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join("\n").toStdString();

    // No fiscal operation for the situation: the warning, and 0.
    EXPECT_EQ(f.CalculaICMSItem(14, 0, "V1", 10.00, 1, 1), 0);
    // The comparison is with the whole list, so the warning must be raised exactly once.
    EXPECT_EQ(dialogs->texts(), QStringList{"[Erro 2081] Não foram encontradas operações fiscais para esta situação "
                                            "(referência cruzada).Não irá calcular o valor do ICMS!"});
}

TEST_F(Tributos, EnquadramentoIPIByCustomer) {
    Executa({"insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) values"
             " (1, 1, 'V1', 10, 0)",
             "insert into FAT_ENQUADRAMENTO_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO, CLIENTE) values"
             " (1, 1, 'V1', 20, 15)"});
    TdmFuncoesGerais& f = Funcoes();
    // The row with CLIENTE 0 answers for any customer (15 and 99 both pass for code 10), while the
    // row with 15 answers only for 15. A type with a quote, "V1'", matches nothing and must not
    // break the statement.
    EXPECT_TRUE(f.EnquadramentoIPI(1, 1, "V1", 10, 15));
    EXPECT_TRUE(f.EnquadramentoIPI(1, 1, "V1", 10, 99));
    EXPECT_TRUE(f.EnquadramentoIPI(1, 1, "V1", 20, 15));
    EXPECT_FALSE(f.EnquadramentoIPI(1, 1, "V1", 20, 16));
    EXPECT_FALSE(f.EnquadramentoIPI(1, 1, "V1", 30, 15));
    EXPECT_FALSE(f.EnquadramentoIPI(1, 1, "V1'", 10, 15));
}

TEST_F(Tributos, BuscaOrigemByBrandLinesAndContact) {
    // Column list shared by every invoice insert. The series is U' (a quote), written 'U''' in
    // SQL.
    const char* chave = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR";
    // One line on counter 0, order 1, of the given invoice.
    auto item = [&](int nota) {
        return QString("insert into FAT_MOVIMENTO_ITEM (%1, ORDEM) values (1, 1, %2, 'U''', 'V1', 0, 1)").arg(chave).arg(nota);
    };
    auto capa = [&](int nota, int contato) {
        return QString("insert into FAT_MOVIMENTO_CAPA (%1, CONTATO) values (1, 1, %2, 'U''', 'V1', 0, %3)")
            .arg(chave)
            .arg(nota)
            .arg(contato);
    };
    // The table name also forms the id column, ID_<table>, and the row points at the output
    // invoice by its full key.
    auto vinculo = [](const char* tabela, int id, int nota) {
        return QString("insert into %1 (ID_%1, EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, TIPO_TRANSACAO_SAIDA,"
                       " CONTADOR_SAIDA) values (%2, 1, 1, %3, 'U''', 'V1', 0)")
            .arg(tabela)
            .arg(id)
            .arg(nota);
    };
    // Invoices 1..3 each have a line plus a link in one brand's table. Invoice 4 has only a free
    // description line. Headers 11..17 carry contacts whose ORIGEM is O, V, X, null and E. Invoice
    // 15 adds a part line, 16 a vehicle line, and 17 has no lines.
    Executa({item(1), vinculo("GMC_RECOMPRA", 1, 1), item(2), vinculo("CUM_PARTNET", 1, 2), item(3),
             vinculo("MBB_RECOMPRA", 1, 3),
             QString("insert into FAT_MOVIMENTO_DESC_LIVRE (%1, ORDEM, TIPO) values (1, 1, 4, 'U''', 'V1', 0, 1, 'X')")
                 .arg(chave),
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 71, 'O')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 72, 'V')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 73, 'X')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO) values (1, 1, 74)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 75, 'E')", capa(11, 71),
             capa(12, 72), capa(13, 73), capa(14, 74), capa(15, 75), item(15), capa(16, 75),
             QString("insert into FAT_MOVIMENTO_VEICULO (%1, ORDEM) values (1, 1, 16, 'U''', 'V1', 0, 1)").arg(chave),
             capa(17, 75)});
    TdmFuncoesGerais& f = Funcoes();
    // MBB with invoice 1 gives "P" because that invoice's link sits in GMC_RECOMPRA, not
    // MBB_RECOMPRA. GM with invoice 4 gives "L" from its free description line. Contacts X and
    // null fall to "P", like an invoice with no header.
    struct Caso {
        const char* marca;
        int nota;
        const char* esperado;
    } casos[] = {
        {"GM", 1, "A"},   {"CUMI", 2, "A"}, {"MBB", 3, "A"}, {"VW", 1, "P"},  // other brands ask nothing
        {"MBB", 1, "P"},  {"GM", 4, "L"},   {"GM", 11, "O"}, {"GM", 12, "V"}, {"GM", 13, "P"},
        {"GM", 14, "P"},  {"GM", 15, "P"},  // "E" with part lines
        {"GM", 16, "V"},                    // "E" with vehicle lines only
        {"GM", 17, "E"},                    // "E" without lines
        {"GM", 99, "P"},                    // no header
    };
    for (const Caso& c : casos) {
        // The brand is set before each call because it picks which link table counts.
        aplicacao->SetMarca(c.marca);
        EXPECT_EQ(f.BuscaOrigem(1, 1, c.nota, 0, "U'", "V1"), c.esperado) << c.marca << " " << c.nota;
    }
    aplicacao->SetMarca("GM");
    // Series "U" is not "U'", so invoice 1's link is not found and the answer is "P".
    EXPECT_EQ(f.BuscaOrigem(1, 1, 1, 0, "U", "V1"), "P"); // another series is another invoice
}

TEST_F(Tributos, CSTCodesFallBackPadAndRejectWhatIsNotANumber) {
    // IPI rows exist for person types F ('5') and J ('52'), both for positions 0..87999999. The
    // PIS/COFINS row exists only for F and carries NAT_BC_CRED 12.
    Executa({"insert into FAT_CST_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA,"
             " COM_SEM_VALOR_IPI, COM_SEM_BASE_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2, CST_IPI) values"
             " (1, 1, 'V1', 5102, 'F', 'C', 'C', 0, 87999999, '5')",
             "insert into FAT_CST_IPI (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA,"
             " COM_SEM_VALOR_IPI, COM_SEM_BASE_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2, CST_IPI) values"
             " (1, 1, 'V1', 5102, 'J', 'C', 'C', 0, 87999999, '52')",
             "insert into FAT_CST_PIS_COFINS (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO,"
             " PESSOA_FISICA_JURIDICA, COM_SEM_VALOR_PIS_COFINS, COM_SEM_BASE_PIS_COFINS, POSICAO_FISCAL1,"
             " POSICAO_FISCAL2, CST_PIS_COFINS, NAT_BC_CRED) values (1, 1, 'V1', 5102, 'F', 'S', 'N', 0, 87999999, '1', '12')"});
    TdmFuncoesGerais& f = Funcoes();
    // The stored '5' comes back padded as "05". Position 88000000 is outside the range, and person
    // type X has neither a row nor a fallback, so both give "".
    struct Caso {
        const char *pessoa, *posicao, *esperado;
    } casos[] = {
        {"F", "87089990", "05"}, {"O", "87089990", "05"}, // "O" without a row of its own reads "F"
        {"J", "87089990", "52"}, {"J", "", "52"},         // an empty position is 0
        {"J", "88000000", ""},   {"X", "87089990", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(f.RetornaCSTIPI("1", "1", "V1", "5102", c.pessoa, "C", c.posicao, "C"), c.esperado)
            << c.pessoa << " " << c.posicao;

    // natureza is an in-out argument. It starts as "velha" to show that a hit overwrites it with
    // the row's NAT_BC_CRED and a miss clears it.
    QString natureza = "velha";
    // "O" has no row of its own and reads the F row, whose '1' is padded to "01".
    EXPECT_EQ(f.RetornaCSTPisCofins("1", "1", "V1", "5102", "O", "S", "87089990", natureza, "N"), "01");
    EXPECT_EQ(natureza, "12");
    EXPECT_EQ(f.RetornaCSTPisCofins("1", "1", "V1", "5102", "J", "S", "87089990", natureza, "N"), "");
    EXPECT_EQ(natureza, "");

    // The values written unquoted must be numbers: the statement never sees anything else.
    for (const auto& [empresa, revenda, cfop, posicao] :
         std::vector<std::array<QString, 4>>{{"1 or 1=1", "1", "5102", "0"},
                                             {"1", "x", "5102", "0"},
                                             {"1", "1", "5102) or (1=1", "0"},
                                             {"1", "1", "5102", "0 or 1=1"}}) {
        // Each tuple puts text that is not a number in exactly one unquoted field. The call must
        // throw; reaching ADD_FAILURE means the text was accepted.
        try {
            f.RetornaCSTIPI(empresa, revenda, "V1", cfop, "F", "C", posicao, "C");
            ADD_FAILURE() << "accepted " << (empresa + revenda + cfop + posicao).toStdString();
        } catch (const rtl::EConvertError& e) {
            // The message must quote the rejected text: "or 1=1" for the company or the position,
            // "'x'" for the dealer, "(1=1" for the CFOP.
            EXPECT_TRUE(e.Message.contains("or 1=1") || e.Message.contains("'x'") || e.Message.contains("(1=1"))
                << e.Message.toStdString();
        }
    }
}

TEST_F(Tributos, BuscaAliquotaIRByTypeAndPublicBody) {
    // Dealer rates: 1.5 for parts, 1.2 general, 4.8 for government services.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, UF, PCT_IR_PECAS, PCT_IR, PCT_IR_SERVICOS_GOVERNO) values"
             " (1, 1, 'SP', 1.5, 1.2, 4.8)",
             // 40 withholds its own rates; 41 does not withhold; 42 is an out-of-state public body, 43 one in SP.
             "insert into FAT_CLIENTE (CLIENTE, RETER_IR, PCT_IR_PECA, PCT_IR_SERVICO, PCT_IR_VEICULO) values"
             " (40, 'S', 2, 3, 0)",
             "insert into FAT_CLIENTE (CLIENTE, RETER_IR, PCT_IR_PECA) values (41, 'N', 2)",
             "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (42, 1, 'RJ', 'SP')",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (42, 'S')",
             "insert into FAT_CLIENTE (CLIENTE, ENDERECO_MALA, UF_ENTREGA, UF_COBRANCA) values (43, 0, 'RJ', 'SP')",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, EH_ORGAO_PUBLICO) values (43, 'S')"});
    TdmFuncoesGerais& f = Funcoes();
    // Customer 41 does not withhold, so it gets the dealer's 1.5 for parts and 1.2 for services.
    // Customer 99 has no row and gets 1.5. Customer 42 has ENDERECO_MALA 1, so its delivery state
    // RJ is used; RJ differs from SP, so it takes 4.8. Customer 43 has ENDERECO_MALA 0, so its
    // billing state SP is used and it takes the general 1.2.
    struct Caso {
        int cliente;
        const char* tipo;
        double esperado;
    } casos[] = {
        {40, "P", 2},   {40, "Servico", 3}, {40, "V", 1.5}, // a zero rate falls back to the dealer's parts rate
        {41, "P", 1.5}, {99, "A", 1.5},     {42, "S", 4.8}, // out of state (delivery address): government rate
        {43, "S", 1.2},                                     // billing address in the dealer's state
        {41, "S", 1.2}, {40, "", 1.5},                      // an empty type reads the constant 0
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(f.BuscaAliquotaIR(c.cliente, c.tipo), c.esperado) << c.cliente << " " << c.tipo;
}

// The header takes the sums of its counter-0 lines, to the cent, whatever the session's number format.
TEST_F(Tributos, TotalizaNFWritesExactTotalsUnderAnyFormatSettings) {
    const char* chave = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR";
    // valores is pasted unquoted into the values list, so it may hold null or bare decimals.
    auto linha = [&](int nota, int contador, int ordem, const char* valores) {
        return QString("insert into FAT_MOVIMENTO_ITEM (%1, ORDEM, VAL_TOTAL_REAL_ITEM, VAL_IPI, BASE_ICMS, VAL_ICMS,"
                       " VAL_BASE_ICM_RETIDO, VAL_ICMS_RETIDO) values (1, 1, %2, 'U''', 'V1', %3, %4, %5)")
            .arg(chave)
            .arg(nota)
            .arg(contador)
            .arg(ordem)
            .arg(valores);
    };
    // Invoice 7 has a counter-0 header with two lines, plus a counter-1 header and line that must
    // stay untouched. Invoice 8 has one line without IPI.
    Executa({QString("insert into FAT_MOVIMENTO_CAPA (%1) values (1, 1, 7, 'U''', 'V1', 0)").arg(chave),
             QString("insert into FAT_MOVIMENTO_CAPA (%1, TOT_MERCADORIA) values (1, 1, 7, 'U''', 'V1', 1, 5)").arg(chave),
             QString("insert into FAT_MOVIMENTO_CAPA (%1) values (1, 1, 8, 'U''', 'V1', 0)").arg(chave),
             linha(7, 0, 1, "1234.56, 0.01, 1000.10, 180.02, 10.00, 1.70"),
             linha(7, 0, 2, "98765.43, 0, 2000.20, 360.03, null, null"),
             linha(7, 1, 1, "5000.00, 7, 7, 7, 7, 7"), linha(8, 0, 1, "10.00, 0, 0, 0, 0, 0")});
    TdmFuncoesGerais& f = Funcoes();
    auto totaliza = [&](int nota) {
        dal::TClientDataSet capa;
        dal::TClientDataSet* ds = nullptr;
        // An ASSERT failure here returns only from the lambda. The returned dataset is then owned
        // by dono, so it is freed even if TotalizaNF throws.
        ASSERT_TRUE(conexao->RetornaDataset(ds, QString("select * from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1"
                                                        " and CONTADOR = 0").arg(nota), {}, {}));
        std::unique_ptr<dal::TClientDataSet> dono(ds);
        f.TotalizaNF(ds);
    };
    {
        // The separators change only for the two totalling calls; restaura puts the session's
        // settings back when the block ends.
        rtl::ScopedFormatSettings restaura;
        rtl::FormatSettings().DecimalSeparator = '.';
        rtl::FormatSettings().ThousandSeparator = ',';
        totaliza(7);
        totaliza(8);
    }
    auto capa = [&](int nota, int contador) {
        // Concatenation shows each stored decimal as text at its column scale, so a total is
        // checked to the cent.
        return Valor(QString("select TOT_MERCADORIA || '|' || VAL_BASE_ICMS || '|' || VAL_ICMS || '|' ||"
                             " VAL_BASE_ICM_RETIDO || '|' || VAL_ICMS_RETIDO || '|' || TOT_IPI || '|' || CALCULAR_IPI"
                             " from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = %1 and CONTADOR = %2")
                         .arg(nota)
                         .arg(contador));
    };
    EXPECT_EQ(capa(7, 0), "99999.99|3000.30|540.05|10.00|1.70|0.01|S");
    // Invoice 8 has zero IPI, so CALCULAR_IPI is 'N' and every other total is 0.00.
    EXPECT_EQ(capa(8, 0), "10.00|0.00|0.00|0.00|0.00|0.00|N");
    // The counter-1 header keeps its 5.00 and a null CALCULAR_IPI, shown as '-', even though its
    // own line holds 5000.00.
    EXPECT_EQ(Valor("select TOT_MERCADORIA || '|' || coalesce(CALCULAR_IPI, '-') from FAT_MOVIMENTO_CAPA"
                    " where NUMERO_NOTA_FISCAL = 7 and CONTADOR = 1"),
              "5.00|-");
}

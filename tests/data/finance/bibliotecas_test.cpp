// The calls of the finance, accounting and shared-vehicle module libraries: each wrapper's arguments reach the
// stand-in in its order (read from their journals), and what the stand-ins answer and write.
#include <QDir>
#include <QFile>
#include <functional>

#include "data/finance/bibliotecas_contabil_veiculo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

// Adds to the finance fixture the connection that every wrapper receives and a writer for the
// shared-vehicle file.
class Bibliotecas : public FinanceiroFixture {
protected:
    dal::TSQLConnection* C() { return conexao->SQLConnection; }
    // Truncates and rewrites veiculos.json in the fixture's folder, so each call replaces the
    // whole file that the shared-vehicle lookups read.
    void Veiculos(const QByteArray& json) {
        QFile f(QDir(pasta.path()).filePath("veiculos.json"));
        // A failed open ends only this helper, because a fatal assertion returns from the function
        // it is in; the calling test keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
};

TEST_F(Bibliotecas, EachWrapperForwardsItsArgumentsInOrder) {
    TdmIntegracaoFinanceiraServer& m = Modulo();
    // Reads the journal once before the cases. Each case's expected list then holds only the lines
    // from its own call.
    Diario("ZqFinanceiro01", "Financeiro01");
    // These outputs are shared by the cross-reference cases and the card advance; this test
    // compares only the journals, not the values written back.
    double revenda = 0;
    QString falta;
    int titulo = 0;
    struct Caso {
        const char* biblioteca;
        const char* sufixo;
        std::function<void()> chamada;
        QStringList diario;
    } casos[] = {
        {"ZqFinanceiro01",
         "Financeiro01",
         [&] {
             m.LancaCaixaBancos(C(), 1, 2, 3, 4, 5, 6, "INTERBASE", "N", "05/03/2016", callback.get(), 7, 8, "09",
                                "CR");
         },
         {"AtualizaTAplicacao 0", "LancaCaixaBancos 0",
          "LancaCaixaBancos 1 2 3 4 5 6 INTERBASE N 05/03/2016 7 8 09 CR 0"}},
        {"ZqFinanceiro01",
         "Financeiro01",
         [&] {
             m.CriaAdiantamentoTEF(C(), 1, 1, 7001, 100, 900, 7, 55, 2, 1, 10, 123.45, "INTERBASE", "Adiantamento TEF",
                                   "05/03/2016", titulo, callback.get());
         },
         {"AtualizaTAplicacao 0", "CriaAdiantamentoTEF 0",
          "CriaAdiantamentoTEF 1 1 7001 100 900 7 55 2 1 10 123.45 INTERBASE Adiantamento TEF 05/03/2016 0 0"}},
        // The two plain integers reach the library in reverse order.
        {"ZqIntegracaoContabil01",
         "IntegracaoContabil01",
         [&] { IntegraContabilidade("C", C(), 7, 1, 2, 7001, callback.get(), 6001, 11, 22, true, false); },
         {"AtualizaTAplicacao 0", "IntegraContabilidade 0", "IntegraContabilidade C 7 1 2 7001 6001 22 11 S N 0"}},
        {"ZqIntegracaoContabil01",
         "IntegracaoContabil01",
         [&] {
             // The date and time reach the library as one argument, and the empty defaults in the
             // next case show up as empty fields in the journal.
             LancaContabilidade("L", C(), 1, 1, 2001, 7001, 7, callback.get(), "null", "05/03/2016 14:02:33", 0, "01",
                                503, "6001");
         },
         {"AtualizaTAplicacao 0", "LancaContabilidade 0",
          "LancaContabilidade L 1 1 2001 7001 7 null 05/03/2016 14:02:33 0 01 503 6001 0"}},
        {"ZqIntegracaoContabil01",
         "IntegracaoContabil01",
         [&] { LancaContabilidade("P", C(), 1, 1, 2001, 7001, 7, callback.get(), "null", "0", 0, "", 0, ""); },
         {"AtualizaTAplicacao 0", "LancaContabilidade 0", "LancaContabilidade P 1 1 2001 7001 7 null 0 0  0  0"}},
        {"ZqIntegracaoContabil01",
         "IntegracaoContabil01",
         [&] { BuscaRefCruzada(1, 2, 1, -1, 1, "CX", "LC", "C", revenda, falta, callback.get(), true, "INTERBASE"); },
         {"AtualizaTAplicacao 0", "BuscaRefCruzada 0", "BuscaRefCruzada 1 2 1 -1 1 CX LC C S INTERBASE 0"}},
        {"ZqIntegracaoContabil01",
         "IntegracaoContabil01",
         [&] {
             // This accounting variant journals under the same BuscaRefCruzada name, and its false
             // flag is written as N, where true in the case above gives S.
             BuscaRefCruzadaContabil(1, 1, -1, 341, 2, "CP", "PG", "V", revenda, falta, callback.get(), false,
                                     "ORACLE");
         },
         {"AtualizaTAplicacao 0", "BuscaRefCruzada 0", "BuscaRefCruzada 1 1 -1 341 2 CP PG V N ORACLE 0"}},
        {"ZqVeiculoCompartilhado01",
         "VeiculoCompartilhado01",
         [&] { LerVeiculo(1, "V1", false); },
         {"LerVeiculo 1 V1 N 0"}},
        {"ZqVeiculoCompartilhado01",
         "VeiculoCompartilhado01",
         [&] { BuscaReferencia("V1", "10", 1, 2, rtl::EncodeDate(2016, 3, 5)); },
         {"BuscaReferencia V1 10 1 2 05/03/2016 0"}},
        {"ZqVeiculoCompartilhado01",
         "VeiculoCompartilhado01",
         [&] {
             BuscaDadosBonus("V1", "9BWZZZ", "GOL", "2016", "P1", "01/02/2016", "05/03/2016", 1, 2015, 2016, 4, "G1",
                             4);
         },
         {"BuscaDadosBonus V1 9BWZZZ GOL 2016 P1 01/02/2016 05/03/2016 1 2015 2016 4 G1 4 0"}},
    };
    for (const Caso& c : casos) {
        c.chamada();
        EXPECT_EQ(Diario(c.biblioteca, c.sufixo), c.diario);
    }
}

// The cash posting fails until a payment row exists for the title it names; the card advance
// numbers a new title on each call.
TEST_F(Bibliotecas, CashPostingAndCardAdvanceAnswerFromTheTitles) {
    TdmIntegracaoFinanceiraServer& m = Modulo();
    auto lanca = [&] {
        // Every call has the same arguments, so the only thing that changes the answer is the
        // inserted payment row.
        return m.LancaCaixaBancos(C(), 1, 1, 1, 7001, 7002, 1, "INTERBASE", "N", "05/03/2016", callback.get(), 7, 6001,
                                  "01", "CR");
    };
    EXPECT_FALSE(lanca());
    // Title 6001 with duplicate '01' matches the title and duplicate the posting passes.
    Executa({"insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO, "
             "VAL_PAGAMENTO) values (1, 1, 6001, '01', 100, 'CR', 1, 10)"});
    EXPECT_TRUE(lanca());

    // Two identical advances get titles 1 and then 2, which shows that each call writes a new
    // title rather than reusing one.
    for (int esperado : {1, 2}) {
        int titulo = 0;
        // The apostrophe in the history has to reach the snapshot intact.
        EXPECT_TRUE(m.CriaAdiantamentoTEF(C(), 1, 1, 7001, 100, 900, 7, 55, 2, 1, 10, 123.45, "INTERBASE",
                                          "Adiantamento D'Avila", "05/03/2016", titulo, callback.get()));
        EXPECT_EQ(titulo, esperado);
    }
    EXPECT_TRUE(ConfereRetrato("adiantamento_tef"));
}

TEST_F(Bibliotecas, AccountingPostingsAreWrittenUnlessTheirKindIsRefused) {
    EXPECT_TRUE(
        LancaContabilidade("L", C(), 1, 1, 2001, 7001, 7, callback.get(), "null", "05/03/2016", 0, "01", 0, "6001"));
    EXPECT_TRUE(IntegraContabilidade("C", C(), 7, 1, 1, 7001, callback.get(), 6001, 0, 0, false, false));
    // Lists the refused kinds. After this line, kind L is refused, while kind P, which is not
    // listed, is still written.
    qputenv("ZQINTEGRACAOCONTABIL01_RECUSA", "A,L");
    EXPECT_FALSE(LancaContabilidade("L", C(), 1, 1, 2001, 7001, 7, callback.get(), "null", "0", 0, "02", 0, "6001"));
    EXPECT_TRUE(LancaContabilidade("P", C(), 1, 1, 2001, 7001, 7, callback.get(), "null", "0", 0, "", 0, ""));
    // Three rows: the first L posting, the integration and the P posting. The refused L adds none.
    EXPECT_EQ(Valor("select count(*) from CTB_LANCAMENTO"), "3");
    // An impossible date raises the conversion error, even though kind L is refused at this point.
    EXPECT_THROW(LancaContabilidade("L", C(), 1, 1, 1, 1, 7, callback.get(), "null", "31/02/2016", 0, "", 0, ""),
                 rtl::EConvertError);
}

TEST_F(Bibliotecas, CrossReferenceLookupUsesThePostingDealerAndTellsWhatIsMissing) {
    // A code of -1 means the lookup failed. The dealer in the last field is the one the posting is
    // made under, which the call writes back through its output.
    struct Caso {
        int revenda, caixa, banco, origem;
        const char *tipo, *cobranca;
        int codigo, revendaLancamento;
    } casos[] = {
        {1, 1, -1, 1, "CX", "C", 501, 1},  {2, 1, -1, 1, "CX", "C", 501, 1}, // dealer 2 posts under dealer 1
        {1, 3, -1, 1, "CX", "C", -1, 1},   // the box must match, or be null on both sides
        {1, -1, -1, 1, "CR", "V", 502, 1}, // "V" is looked up as "S"
        {1, -1, -1, 1, "CR", "S'", -1, 1},
    };
    for (const Caso& c : casos) {
        // Fresh outputs for each case, so a value from an earlier case cannot satisfy the checks.
        double revenda = 0;
        QString falta;
        EXPECT_EQ(BuscaRefCruzada(1, c.revenda, c.caixa, c.banco, c.origem, c.tipo, "LC", c.cobranca, revenda, falta,
                                  callback.get(), true, "INTERBASE"),
                  c.codigo)
            << c.tipo << c.caixa;
        EXPECT_EQ(revenda, c.revendaLancamento);
        // The missing-data text is filled exactly when the lookup finds no code.
        EXPECT_EQ(falta.isEmpty(), c.codigo != -1);
    }
    // One message for each failed case (box 3 and cobrança "S'"). The first one prints bank -1 as
    // Null.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens.first(), "mtError#$#Referência cruzada não cadastrada\npara inclusão de título \n"
                                 "Revenda      : 1\nTipo Lcto    : CX\nOperação     : LC\nTipo Cobrança: C\n"
                                 "Caixa        : 3\nBanco        : Null\nOrigem       : 1");
}

TEST_F(Bibliotecas, SharedVehicleDataComesFromItsFile) {
    const rtl::TDateTime hoje = rtl::EncodeDate(2016, 3, 5);
    // With no file there is no bonus, and the reference falls back to the date it was given.
    EXPECT_EQ(BuscaDadosBonus("V1", "", "", "", "", "", "", 1, 0, 0, 0, "G1", 4), ""); // no file
    EXPECT_EQ(BuscaReferencia("V1", "10", 1, 2, hoje), hoje);
    Veiculos(R"({"bonus": [{"veiculo": "V1", "grupo": "G1", "dados": "1;G1;COM-1;1500,00§"},
                           {"veiculo": "V1", "grupo": "G2", "dados": "1;G2;COM-2;300,00§"}],
                 "referencias": [{"veiculo": "V1", "formula": "10", "linha": 2, "data": "2016-04-20"}]})");
    EXPECT_EQ(BuscaDadosBonus("V1", "", "", "", "", "", "", 1, 0, 0, 0, "G2", 4), "1;G2;COM-2;300,00§");
    // No row for vehicle V2 gives an empty answer, not an error.
    EXPECT_EQ(BuscaDadosBonus("V2", "", "", "", "", "", "", 1, 0, 0, 0, "G1", 4), "");
    EXPECT_EQ(BuscaReferencia("V1", "10", 1, 2, hoje), rtl::EncodeDate(2016, 4, 20));
    EXPECT_EQ(BuscaReferencia("V1", "10", 1, 3, hoje), hoje);
    EXPECT_EQ(LerVeiculo(1, "V1", false), 0);

    // A truncated document, a non-object root, bonus as an object, an unreadable date, and a
    // non-string vehicle.
    for (const QByteArray& malformado :
         {QByteArray("{\"bonus\": ["), QByteArray("[]"), QByteArray("{\"bonus\": {}}"),
          QByteArray(
              "{\"referencias\": [{\"veiculo\": \"V1\", \"formula\": \"10\", \"linha\": 2, \"data\": \"amanha\"}]}"),
          QByteArray("{\"bonus\": [{\"veiculo\": 1}]}")}) {
        Veiculos(malformado);
        // For each malformed file, one of the two lookups must throw. Reaching ADD_FAILURE means
        // neither did.
        try {
            BuscaDadosBonus("V1", "", "", "", "", "", "", 1, 0, 0, 0, "G1", 4);
            BuscaReferencia("V1", "10", 1, 2, hoje);
            ADD_FAILURE() << malformado.toStdString();
        } catch (const rtl::Exception& e) {
            // The error has to name the file it could not read.
            EXPECT_TRUE(e.Message.contains(QDir(pasta.path()).filePath("veiculos.json"))) << e.Message.toStdString();
        }
    }
    // Compares the database with the snapshot "base" after all the lookups.
    EXPECT_TRUE(ConfereRetrato("base"));
}

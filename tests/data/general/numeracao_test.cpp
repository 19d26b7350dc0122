// Invoice numbering, the database date, the invoice form and series of the dealer, and the supplier's invoice
// typed twice, on the general server module.
#include "data/general/message_callback.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"

namespace {

// A message sink that keeps what it was sent.
struct Mensagens {
    // Each message is kept as its JSON text, so tests can compare the exact string the server
    // module builds, such as the "mtError#$#[Erro ...]" form.
    QStringList textos;
    // The callback answers TJSONValue(true) for every message and stores its text in textos.
    TMessageCallback sink{[this](const TJSONValue& v) {
        textos << JSONText(v);
        return TJSONValue(true);
    }};
};

} // namespace

class Numeracao : public UsuariosFixture {
protected:
    // Numerator, form, dealer, invoice and customer tables are emptied, so in each test a
    // numerator is created at its first use and the first number it hands out is 1.
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"GER_NUMERADOR", "GER_FORMULARIO_CAPA", "GER_REVENDA", "FAT_MOVIMENTO_CAPA", "FAT_TIPO_TRANSACAO",
               "FAT_PESSOA_JURIDICA", "FAT_PESSOA_FISICA", "FAT_CLIENTE"});
    }
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
    // Reads the stored next number of a numerator for company 1, dealer 1 and table
    // FAT_MOVIMENTO_CAPA; the name is spliced into the SQL text, so only fixed test names are
    // passed.
    QString Proximo(const QString& numerador) {
        return Valor("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 and NUMERADOR = '" +
                     numerador + "' and TABELA = 'FAT_MOVIMENTO_CAPA'");
    }
};

TEST_F(Numeracao, InvoiceNumbersStartAtOneAndScanFormsCountApart) {
    // The first use creates the row: it hands out 1 and stores 2 as the next number.
    EXPECT_EQ(geral->BuscaNumeroNF(55, "N"), 1);
    EXPECT_EQ(Proximo("NUMERO_NOTA_55"), "2");
    QStringList rastro; // what the SQL monitor sees
    // Every statement text is collected while the second number is taken, so the test can show
    // that an existing numerator takes one statement carrying "returning PROXIMO_NUMERO".
    const int ouvinte = conexao->SQLConnection->AddTraceListener([&](const QString& s) { rastro << s; });
    EXPECT_EQ(geral->BuscaNumeroNF(55, "N"), 2);
    conexao->SQLConnection->RemoveTraceListener(ouvinte);
    // On failure the collected statements are printed to show what ran instead.
    EXPECT_EQ(rastro.filter("returning PROXIMO_NUMERO").size(), 1) << rastro.join('\n').toStdString();
    EXPECT_EQ(Proximo("NUMERO_NOTA_55"), "3");
    // "S" uses its own numerator, NUMERO_NOTA_SCAN_55, which starts at 1 whatever the plain
    // sequence holds.
    EXPECT_EQ(geral->BuscaNumeroNF(55, "S"), 1);
    EXPECT_EQ(geral->BuscaNumeroNF(55, "S"), 2);
    // An empty flag takes the plain numerator: it gives 3, the next number of NUMERO_NOTA_55,
    // while the scan numerator still holds 3 after handing out 1 and 2.
    EXPECT_EQ(geral->BuscaNumeroNF(55, ""), 3);
    EXPECT_EQ(Proximo("NUMERO_NOTA_SCAN_55"), "3");
}

TEST_F(Numeracao, InvoiceNumberTakenInTheCallersTransaction) {
    EXPECT_EQ(geral->BuscaNumeroNF(60, "N"), 1);
    // The number is now taken inside a transaction the caller opened.
    conexao->SQLConnection->StartTransaction();
    EXPECT_EQ(geral->BuscaNumeroNF(60, "N"), 2);
    // The call neither commits nor ends a transaction it did not start.
    EXPECT_TRUE(conexao->SQLConnection->InTransaction());
    conexao->SQLConnection->Rollback();
    // After the rollback, 2 is handed out again, so the increment was part of the caller's
    // transaction and was undone with it.
    EXPECT_EQ(geral->BuscaNumeroNF(60, "N"), 2);
}

// Another caller creates the numerator between this caller's increment (no row yet) and its insert: the
// insert's key conflict sends it back to the increment, and it gets the number after the other caller's.
TEST_F(Numeracao, KeyConflictAtFirstUseRetriesTheIncrement) {
    // The trigger stands in for the other caller: before the first insert for numerators 77 or 78
    // (the row carrying 2 as next), it commits the same key with 5 in an autonomous transaction,
    // so the outer insert meets a key conflict.
    Sql("create trigger TST_OUTRO_CHAMADOR for GER_NUMERADOR before insert position 0 as "
        "begin "
        "  if (new.NUMERADOR in ('NUMERO_NOTA_77', 'NUMERO_NOTA_78') and new.PROXIMO_NUMERO = 2) then "
        "    in autonomous transaction do "
        "      insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) "
        "      values (new.EMPRESA, new.REVENDA, new.NUMERADOR, new.TABELA, 5); "
        "end");
    // Outside any caller's transaction the retried increment finds the committed row, hands out 5
    // and leaves 6 stored, as checked below.
    const int numero = geral->BuscaNumeroNF(77, "N");
    // In the caller's transaction (a snapshot, which cannot see the other caller's row) the conflict reaches
    // the caller, whose transaction stays open: no number is handed out twice.
    conexao->SQLConnection->StartTransaction();
    // Inside the caller's transaction the conflict comes out as rtl::EDatabaseError instead of a
    // retry.
    EXPECT_THROW(geral->BuscaNumeroNF(78, "N"), rtl::EDatabaseError);
    EXPECT_TRUE(conexao->SQLConnection->InTransaction());
    // The rollback discards the caller's failed attempt; the row with 5 committed by the trigger
    // for 78 stays.
    conexao->SQLConnection->Rollback();
    // The trigger is dropped before the last call, so numerator 78 is then used without the
    // simulated caller.
    Sql("drop trigger TST_OUTRO_CHAMADOR");
    EXPECT_EQ(numero, 5);
    EXPECT_EQ(Proximo("NUMERO_NOTA_77"), "6");
    // Outside a transaction, the committed row for 78 is found and its number 5 is handed out.
    EXPECT_EQ(geral->BuscaNumeroNF(78, "N"), 5);
}

// For the other database kinds the statements are recorded and answered from canned results, so
// the test checks the SQL each dialect is given.
TEST_F(Numeracao, InvoiceNumberStatementsOfTheOtherKinds) {
    struct Caso {
        const char* banco;
        const char* trecho;    // the piece the canned answer replies to
        QStringList esperados; // pieces of the statements run, in order
    } casos[] = {
        {"SQLSERVER",
         "output inserted.PROXIMO_NUMERO",
         {"coalesce(PROXIMO_NUMERO, 1) + 1 output inserted.PROXIMO_NUMERO where"}},
        {"DB2", "final table", {"select PROXIMO_NUMERO from final table (update GER_NUMERADOR"}},
        {"ORACLE",
         "select PROXIMO_NUMERO",
         {"update GER_NUMERADOR set", "select PROXIMO_NUMERO from GER_NUMERADOR where"}},
    };
    // Each case rebuilds the connection and the module after SetBancoDados, so the new database
    // kind is seen when they are built.
    for (const Caso& c : casos) {
        // The module is released before its connection is replaced, because it is built on that
        // connection.
        geral.reset();
        aplicacao->SetBancoDados(c.banco);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->SQLConnection->SetRecording(true);
        // The canned row holds 41, the value after the increment; the number handed out is 41 - 1
        // = 40.
        conexao->SQLConnection->AddCannedResult(c.trecho, {{"PROXIMO_NUMERO"}, {{qlonglong(41)}}});
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
        // Statements run while connecting are cleared, so only those of BuscaNumeroNF are
        // compared.
        conexao->SQLConnection->ClearRecorded();
        EXPECT_EQ(geral->BuscaNumeroNF(9, "N"), 40) << c.banco;
        QStringList textos;
        // Only statements naming GER_NUMERADOR are kept, in order: one for SQL Server and DB2, an
        // update followed by a select for Oracle.
        for (const auto& s : conexao->SQLConnection->RecordedStatements())
            if (s.Text.contains("GER_NUMERADOR")) textos << s.Text;
        ASSERT_EQ(textos.size(), c.esperados.size()) << c.banco;
        for (int i = 0; i < textos.size(); ++i)
            EXPECT_TRUE(textos[i].contains(c.esperados[i])) << textos[i].toStdString();
    }
}

// The server form gives the date as text through DateToStr and the client form gives a date value,
// both without a time part.
TEST_F(Numeracao, DataBDIsTheServersDateWithoutTime) {
    EXPECT_EQ(servidor().DataBD(), rtl::DateToStr(rtl::Date()));
    EXPECT_EQ(geral->DataBD(), rtl::Date());
    // SQL Server answers a date-time whose 14:30:05 must be dropped, while Oracle answers text
    // that is already formatted; both cases must give "15/08/2017".
    struct Caso {
        const char* banco;
        const char* trecho;
        QVariant valor;
    } casos[] = {
        {"SQLSERVER", "Campo1", QDateTime(QDate(2017, 8, 15), QTime(14, 30, 5))},
        {"ORACLE", "TO_CHAR(SYSDATE", QString("15/08/2017")},
    };
    for (const Caso& c : casos) {
        geral.reset();
        aplicacao->SetBancoDados(c.banco);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->SQLConnection->SetRecording(true);
        // The canned row has one column CAMPO1, answering the statement that contains c.trecho.
        conexao->SQLConnection->AddCannedResult(c.trecho, {{"CAMPO1"}, {{c.valor}}});
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
        EXPECT_EQ(servidor().DataBD(), "15/08/2017") << c.banco;
    }
}

// Dealer 1 names form 10 for vehicles, 20 for parts, 30 for the workshop and 40 for incoming
// invoices; each form row gives its NF-e flag and series, and only form 10 has a contingency
// series.
TEST_F(Numeracao, InvoiceFormBySaleKind) {
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, MODELO_NFVEICULOS, MODELO_NFPECAS, MODELO_NFOFICINA,"
             " MODELO_NFENTRADA) values (1, 1, 10, 20, 30, 40)",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE, SERIE_CONTINGENCIA) values (1, 10, "
             "'S', '1', '900')",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) values (1, 20, 'S', '2')",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) values (1, 30, 'N', '3')",
             "insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, NF_E, SERIE) values (1, 40, 'S', '4')"});
    // V takes form 10; A and "Pecas" take 20; F, L, O and S take 30; any origin with "E" takes 40;
    // an unknown or empty origin, or lowercase flags, give -1 with no NF-e and empty series.
    struct Caso {
        const char* saidaEntrada;
        const char* origem;
        int formulario;
        bool nfe;
        const char* serie;
        const char* contingencia;
    } casos[] = {
        {"S", "V", 10, true, "1", "900"}, {"S", "A", 20, true, "2", ""},  {"S", "Pecas", 20, true, "2", ""},
        {"S", "F", 30, false, "3", ""},   {"S", "L", 30, false, "3", ""}, {"S", "O", 30, false, "3", ""},
        {"S", "S", 30, false, "3", ""},   {"E", "V", 40, true, "4", ""},  {"E", "X", 40, true, "4", ""},
        {"S", "X", -1, false, "", ""},    {"S", "", -1, false, "", ""},   {"s", "v", -1, false, "", ""},
    };
    Mensagens m;
    for (const Caso& c : casos) {
        // Flags left by the previous case are cleared first.
        geral->SetbPbFormularioEhNFe(true);
        // "lixo" marks a stale value: it must be replaced by the form's series or emptied, which
        // shows the series is set on every path, -1 included.
        geral->SetsPbSerieNFe("lixo");
        // The form number is returned, while the NF-e flag, series and contingency series are left
        // on the client module.
        EXPECT_EQ(servidor().BuscaFormularioNotas(c.saidaEntrada, c.origem, &m.sink), c.formulario) << c.origem;
        EXPECT_EQ(geral->bPbFormularioEhNFe(), c.nfe) << c.origem;
        EXPECT_EQ(geral->sPbSerieNFe(), c.serie) << c.origem;
        EXPECT_EQ(geral->sPbSerieNFeContingencia(), c.contingencia) << c.origem;
    }
    // An incoming invoice without an incoming form takes the form of the sale kind.
    Executa({"update GER_REVENDA set MODELO_NFENTRADA = null"});
    // With MODELO_NFENTRADA null, "E" with "V" falls back to vehicle form 10.
    EXPECT_EQ(servidor().BuscaFormularioNotas("E", "V", &m.sink), 10);
    // The sink also stayed empty through the -1 cases above, so an unmatched origin gives -1
    // without a message.
    EXPECT_TRUE(m.textos.isEmpty());

    // Dealer 3 has no GER_REVENDA row, so the lookup fails and error 2050 goes through the sink.
    aplicacao->SetRevenda(3);
    EXPECT_EQ(servidor().BuscaFormularioNotas("S", "V", &m.sink), -1);
    EXPECT_EQ(m.textos,
              QStringList{"mtError#$#[Erro 2050] A Revenda [3] não possui formulário de nota fiscal cadastrado."});
    // The flag left true by form 10 above is cleared on this failure as well.
    EXPECT_FALSE(geral->bPbFormularioEhNFe());
}

TEST_F(Numeracao, InvoiceSeriesOfAForm) {
    // A missing form gives an empty series and error 2064 naming the form, company and dealer.
    Executa({"insert into GER_FORMULARIO_CAPA (EMPRESA, FORMULARIO, SERIE) values (1, 10, 'U')"});
    Mensagens m;
    EXPECT_EQ(servidor().BuscaSerieNota(10, &m.sink), "U");
    EXPECT_EQ(servidor().BuscaSerieNota(11, &m.sink), "");
    EXPECT_EQ(m.textos,
              QStringList{"mtError#$#[Erro 2064] Não foi encontrada a séria da nota fiscal,\r\n código do formulário "
                          "[11], Empresa [1], Revenda [1]"});
}

TEST_F(Numeracao, SupplierInvoiceTypedTwice) {
    // 'E1' is incoming and 'S1' outgoing; invoice 1234 is incoming and finished ('F') from client
    // 101, 555 is outgoing, 777 has status 'C', and 42 with series A'B belongs to person 200.
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('E1', 'E')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO) values ('S1', 'S')",
             // One company registered twice with the same CNPJ, another one, and a person.
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (100, 'J')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (101, 'J')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (102, 'J')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (200, 'F')",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR) values (300, 'X')",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (100, 11222333000181)",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (101, 11222333000181)",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (102, 99888777000166)",
             "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (200, 12345678909)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS) values (1, 1, 1234, '1', 'E1', 1, 101, 'F')",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS) values (1, 1, 555, '1', 'S1', 1, 100, 'F')",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS) values (1, 1, 777, '1', 'E1', 1, 100, 'C')",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
             " CONTADOR, CLIENTE, STATUS) values (1, 1, 42, 'A''B', 'E1', 1, 200, 'F')"});
    // A match fills the out parameters with the existing invoice's number, series and supplier;
    // "01234" matching 1234 shows the number is compared as a whole number, not as text.
    struct Caso {
        const char* numero;
        const char* serie;
        const char* cliente;
        bool existe;
        const char* existente; // "number|series|supplier"
    } casos[] = {
        {"1234", "1", "100", true, "1234|1|101"}, // the other registration of the same CNPJ
        {"01234", "1", "101", true, "1234|1|101"},
        {"1234", "2", "100", false, ""},          // another series
        {"1234", "1", "102", false, ""},          // another CNPJ
        {"555", "1", "100", false, ""},           // an outgoing invoice
        {"777", "1", "100", false, ""},           // not a finished one
        {"42", "A'B", "200", true, "42|A'B|200"}, // a person; the series is bound, quotes and all
        {"42", "A'B", "300", false, ""},          // neither person nor company
        {"42", "A'B", "999", false, ""},          // no such supplier
    };
    for (const Caso& c : casos) {
        // Each out parameter starts as "x", so a case shows whether it was written.
        QString numero = "x", serie = "x", fornecedor = "x";
        EXPECT_EQ(
            servidor().ExisteNFMesmaNumeracaoSerieFornecedor(c.numero, c.serie, c.cliente, numero, serie, fornecedor),
            c.existe)
            << c.numero << " " << c.cliente;
        // Out parameters are checked only on a match; what they hold after no match is not
        // checked.
        if (c.existe) {
            EXPECT_EQ(numero + "|" + serie + "|" + fornecedor, c.existente);
        }
    }
    // Typed values that must be whole numbers are refused with their text.
    QString a, b, d;
    // A number text that is not a whole number throws EConvertError quoting the text, so "12 or
    // 1=1" is refused before any query.
    for (const char* numero : {"12 or 1=1", "", "abc"}) {
        try {
            servidor().ExisteNFMesmaNumeracaoSerieFornecedor(numero, "1", "100", a, b, d);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << numero;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message, QString("Número da nota fiscal inválido: [%1]").arg(numero));
        }
    }
    // A supplier text that is not a whole number is refused in the same way.
    EXPECT_THROW(servidor().ExisteNFMesmaNumeracaoSerieFornecedor("1", "1", "100)", a, b, d), rtl::EConvertError);
}

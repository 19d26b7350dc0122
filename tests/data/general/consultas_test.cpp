// The parts-report closing check, the transaction type mapped between dealers, the e-mail cleaning and the
// company/dealer filter of the general module.
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/modulo_fixture.h"
#include "utilities/sql_builders.h"

using rtl::EncodeDate;

namespace {

// Expected warning text. %1 receives the blocking company.dealer pairs, such as "1.4" or "1.2",
// and the tests compare either a prefix of it or the whole answer.
const QString kMensagem =
    "A classificação de itens referente ao período informado não foi realizada na(s) revenda(s) [%1]. Esse "
    "processo deve ser realizado em Peças > Gerenciamento do Estoque > Planejamento > Classificação por Freqüencia "
    "e Valor.";

} // namespace

class Consultas : public ModuloGeralFixture {
protected:
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        // Both tables are cleared so that each test starts with no closing dates and no
        // transaction-type mappings.
        Limpa({"PEC_PARAMETRO", "FAT_MAPA_TIPO_TRANSACAO"});
    }
    // Writes or replaces the closing date of one company and dealer pair through the key match. A
    // null data pointer writes SQL null, and the case list expects that to block the report.
    void Encerramento(int empresa, int revenda, const char* data) {
        Executa(QStringLiteral("update or insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values "
                               "(%1, %2, %3) matching (EMPRESA, REVENDA)")
                    .arg(empresa)
                    .arg(revenda)
                    .arg(data ? QStringLiteral("'%1'").arg(data) : QStringLiteral("null")));
    }
};

// A dealer blocks the report when its last closing lies in an earlier month (kind "B": than the month after).
TEST_F(Consultas, ClosingMonthAgainstTheReportEnd) {
    struct Caso {
        const char* encerramento;
        rtl::TDateTime fim;
        const char* tipo;
        bool bloqueia;
    };
    const QList<Caso> casos{
        {"2015-12-31", EncodeDate(2016, 1, 31), "X", true},
        {"2016-01-01", EncodeDate(2016, 1, 31), "X", false},
        {"2016-01-31", EncodeDate(2016, 1, 1), "X", false},
        {"2016-02-01", EncodeDate(2016, 1, 31), "X", false},
        {"2015-02-28", EncodeDate(2016, 2, 28), "X", true},
        {"2016-01-31", EncodeDate(2016, 1, 31), "B", true}, // 31 January moves to February
        {"2016-02-15", EncodeDate(2016, 1, 31), "B", false},
        {"2016-12-31", EncodeDate(2016, 11, 30), "B", false},
        {"2016-11-30", EncodeDate(2016, 11, 30), "B", true},
        {nullptr, EncodeDate(2016, 1, 31), "X", true},
    };
    // Every case reuses company 1, dealer 4, because Encerramento replaces the row on each pass.
    // Example: closing 2016-01-31 with an end of 2016-01-31 and kind "B" compares against
    // February, so January is earlier and the report blocks.
    for (const Caso& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.encerramento).arg(rtl::DateToStr(c.fim)).arg(c.tipo).toStdString());
        Encerramento(1, 4, c.encerramento);
        // The list "4" holds only a dealer, and the expected message reports it as "1.4" under
        // company 1.
        const QString resposta = geral->BloqueiaRelPecas(c.fim, "4", c.tipo);
        EXPECT_EQ(resposta.isEmpty(), !c.bloqueia) << resposta.toStdString();
        if (c.bloqueia) EXPECT_TRUE(resposta.startsWith(kMensagem.arg("1.4"))) << resposta.toStdString();
    }
}

TEST_F(Consultas, DealerListsAndKinds) {
    Encerramento(1, 1, "2016-01-15");
    Encerramento(1, 2, "2015-12-31");
    Encerramento(1, 3, "2016-02-10");
    Encerramento(2, 5, "2015-11-01");
    const rtl::TDateTime fim = EncodeDate(2016, 1, 31);
    struct Caso {
        const char* lista;
        const char* tipo;
        QString resposta;
    };
    // With an end of January 2016, "1,2,3" blocks only 1.2, which closed in December; 1.1 and 1.3
    // closed in January and February. With kind "B", "1,3" targets February, so 1.1 blocks and the
    // period 2/2016 is named.
    const QList<Caso> casos{
        {"1,2,3", "X", kMensagem.arg("1.2")},
        {" 1 , 2 ,3 ", "X", kMensagem.arg("1.2")},
        {"1.1,2.5", "X", kMensagem.arg("2.5")},
        {"1,3", "B", kMensagem.arg("1.1") + " É necessário a classificação do período 2/2016."},
        {"7", "A", kMensagem.arg("1.2")}, // every dealer of the session's company
        {"", "A", ""},
        {"   ", "X", ""},
        {"1,3", "X", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("[%1] %2").arg(c.lista, c.tipo).toStdString());
        EXPECT_EQ(geral->BloqueiaRelPecas(fim, c.lista, c.tipo), c.resposta);
    }
    // Dealer items that are not whole numbers, and a list whose only "." is its last character (a pair without
    // its dealer), raise the builders' conversion error naming the value.
    for (const char* lista : {"1,x", "1,2.5x", "3."}) {
        SCOPED_TRACE(lista);
        EXPECT_THROW(geral->BloqueiaRelPecas(fim, lista, "X"), rtl::EConvertError);
    }
    // The thrown message must quote the item that could not be converted.
    try {
        geral->BloqueiaRelPecas(fim, "1,x", "X");
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("'x'")) << e.Message.toStdString();
    }
}

TEST_F(Consultas, TransactionTypeOfAnotherDealer) {
    Executa({"insert into FAT_MAPA_TIPO_TRANSACAO (EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM, "
             "TIPO_TRANSACAO_DESTINO) values (1, 2, 1, 'V21', 'V31')",
             "insert into FAT_MAPA_TIPO_TRANSACAO (EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM, "
             "TIPO_TRANSACAO_DESTINO) values (1, 2, 1, 'O''K', 'V32')"});
    // The arguments are company, origin dealer, target dealer and type. The recorded statement
    // further down shows the second argument going to REVENDA_ORIGEM and the third to REVENDA.
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 1, 2, "V21"), "V31");
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 1, 2, "O'K"), "V32");
    // No row maps dealer 2 to dealer 1, so the reverse direction answers empty.
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 2, 1, "V21"), "");
    // The quote is doubled, so the whole text is compared as one literal value and matches no row.
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 1, 2, "V21' or '1' = '1"), "");

    // The statement's text, on a recording connection.
    geral.reset();
    funcoes.reset();
    conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    conexao->SQLConnection->SetRecording(true);
    // The module is rebuilt on a connection that records its statements, so the lookup's exact SQL
    // text can be checked.
    geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
    ASSERT_TRUE(geral->ConexaoOK());
    // Statements from construction are dropped, so last() is the lookup itself.
    conexao->SQLConnection->ClearRecorded();
    EXPECT_EQ(geral->RetornaTipoTransacao(1, 3, 2, "D'AG"), "");
    ASSERT_FALSE(conexao->SQLConnection->RecordedStatements().isEmpty());
    EXPECT_EQ(conexao->SQLConnection->RecordedStatements().last().Text,
              "select TIPO_TRANSACAO_DESTINO  from FAT_MAPA_TIPO_TRANSACAO where EMPRESA = 1   and REVENDA = 2   and "
              "REVENDA_ORIGEM = 3   and TIPO_TRANSACAO_ORIGEM = 'D''AG'");
}

TEST_F(Consultas, EmailCharacters) {
    struct Caso {
        const char* email;
        const char* limpo;
    };
    // Letters without accents, digits, "_", "-", "@" and "." are kept, and everything else is
    // removed. For example, "joão silva" loses "ã" and the space and becomes "joosilva".
    for (const Caso& c : {Caso{"joão silva@empresa.com.br", "joosilva@empresa.com.br"},
                          Caso{"Ana_Maria-2@Loja.COM", "Ana_Maria-2@Loja.COM"}, Caso{"a,b;c <d>@x.y", "abcd@x.y"},
                          Caso{"çÇéÉ ñ+%#!\"'&", ""}, Caso{"", ""}})
        EXPECT_EQ(TdmGeral::RemoveCaracterEspecialEmail(QString::fromUtf8(c.email)), QString::fromUtf8(c.limpo))
            << c.email;
}

TEST_F(Consultas, CompanyDealerFilterIsTheBuilders) {
    // For options 0, 1 and 2 the module's filter must equal the shared builder's output.
    for (int opcao : {0, 1, 2})
        EXPECT_EQ(TdmGeral::SQLEmpresaRevenda("1.1,1.2,2.5", "E", "R", opcao),
                  MontaSQLEmpresaRevenda("1.1,1.2,2.5", "E", "R", opcao));
    // Option 2 groups dealers by company: "1.1,1.2,2.5" gives company 1 with dealers 1 and 2, and
    // company 2 with dealer 5.
    EXPECT_EQ(TdmGeral::SQLEmpresaRevenda("1.1,1.2,2.5", "E", "R", 2),
              "((E = 1 and R in (1,2)) or (E = 2 and R in (5)))");
}

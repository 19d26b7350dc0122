// Parts movements of the general module: the parts library's moves and closing with their hand-over, the
// pending part of a workshop order, the substitute item and the redeeming user.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"
#include "tests/support/brazilian_locale.h"
#include "tests/support/numerador_recusado.h"

class Pecas : public UsuariosFixture {
protected:
    // Item 60 is stocked with accounting 10, budgeted 1, allocated 1 and committed 0.5, and item
    // 61 with budgeted 0 only; items 62 and 99 are not stocked by dealer 1.
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"OFI_PECA_SOLICITADA", "OFI_SOLICITACAO", "OFI_ATENDIMENTO", "OFI_PECA_OS", "PEC_ITEM_REVENDA",
               "PEC_ITEM_RELACAO", "GER_NUMERADOR"});
        Executa({"insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, QTD_ORCADA, QTD_ALOCADA,"
                 " QTD_COMPROMETIDA) values (1, 1, 60, 10, 1, 1, 0.5)",
                 "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ORCADA) values (1, 1, 61, 0)"});
        Diario("ZqPecas01", "Pecas01");
    }
    void TearDown() override {
        // The C locale is restored first, in case the test switched to the Brazilian one.
        testsupport::AplicaLocaleC();
        UsuariosFixture::TearDown();
    }
    // Casting to varchar gives the stored decimal text, such as "2.500", whatever the client's
    // number formatting.
    QString Orcada(int item) {
        return Valor(QString("select cast(QTD_ORCADA as varchar(20)) from PEC_ITEM_REVENDA where ITEM_ESTOQUE = %1").arg(item));
    }
};

TEST_F(Pecas, MovesAndClosingThroughThePartsLibrary) {
    // Each move returns the new budgeted quantity: 1 + 2 = 3, then 3 - 1 = 2, then 2 + 0.5 = 2.5;
    // an item not stocked gives -1.
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(conexao->SQLConnection, 1, 1, 60, "ORCADA", "OFICINA", 2, false), 3);
    // The overload without a connection uses the module's own, and the journal records it with
    // "conexao" like the explicit one.
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 60, "ORCADA", "BALCAO", -1, false), 2);
    // Leaving out the last flag passes true, as the journal line for 0.5 shows.
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 60, "ORCADA", "BALCAO", 0.5), 2.5);
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 99, "ORCADA", "BALCAO", 1), -1);  // not stocked
    // What is available: the accounting quantity less the reserved ones, nothing written.
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 60, "DISPONIVEL", "BALCAO", 0), 10 - 2.5 - 1 - 0.5);
    // Item 61 has only a budgeted 0 set, and its available quantity comes out 0.
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 61, "DISPONIVEL", "OFICINA", 0), 0);
    EXPECT_DOUBLE_EQ(geral->MovimentaItem(1, 1, 99, "DISPONIVEL", "BALCAO", 0), -1);
    // The DISPONIVEL reads left the budgeted 2.5 unchanged.
    EXPECT_EQ(Orcada(60), "2.500");
    EXPECT_TRUE(geral->LancaEncerramentoItem(1, 1, 60, rtl::EncodeDate(2024, 3, 1), true));
    // Posted for an item the dealer stocks, whatever the closing flag; not for one it does not stock.
    EXPECT_TRUE(geral->LancaEncerramentoItem(1, 1, 60, rtl::EncodeDate(2024, 3, 1) + 0.5, false));
    EXPECT_FALSE(geral->LancaEncerramentoItem(1, 1, 99, rtl::EncodeDate(2024, 3, 1), true));
    // The journal holds an AtualizaTAplicacao before each library call, then the call's arguments;
    // dates go as text, and the half day above shows as "12:00:00".
    EXPECT_EQ(Diario("ZqPecas01", "Pecas01"),
              QStringList({"AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|60|ORCADA|OFICINA|2|false|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|60|ORCADA|BALCAO|-1|false|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|60|ORCADA|BALCAO|0.5|true|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|99|ORCADA|BALCAO|1|true|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|60|DISPONIVEL|BALCAO|0|true|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|61|DISPONIVEL|OFICINA|0|true|0]",
                           "AtualizaTAplicacao 0", "MovimentaItemCon 0 [conexao|1|1|99|DISPONIVEL|BALCAO|0|true|0]",
                           "AtualizaTAplicacao 0", "LancaEncerramentoItem 0 [1|1|60|01/03/2024|0|true]",
                           "AtualizaTAplicacao 0", "LancaEncerramentoItem 0 [1|1|60|01/03/2024 12:00:00|0|false]",
                           "AtualizaTAplicacao 0", "LancaEncerramentoItem 0 [1|1|99|01/03/2024|0|true]"}));
    // The server form takes the date as text; 31/02/2024 is not a real date and throws before any
    // library call, so the journal stays empty.
    EXPECT_THROW(geral->dmGeralServer->LancaEncerramentoItem(1, 1, 60, "31/02/2024", true), rtl::EConvertError);
    EXPECT_TRUE(Diario("ZqPecas01", "Pecas01").isEmpty());
}

// Requested parts of workshop order 9000 become its pending parts, numbered by the order's numerator, and
// reserve their quantity. Run under a Brazilian locale: 1.5 stays 1.5.
TEST_F(Pecas, PendingPartsOfAWorkshopOrder) {
    // TearDown restores the C locale.
    testsupport::AplicaLocaleBrasileiro();
    // Request 1 of contact 700 has service MEC and its attendance names seller 33; parts 1 and 2
    // are stocked items 60 and 61, and part 3 is item 62, which the dealer does not stock.
    Executa({"insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO) values (1, 1, 700, 1, 'MEC')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 700, 33)",
             "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE,"
             " KIT, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO)"
             " values (1, 1, 700, 1, 1, 60, null, 1.5, 2.5, 5, 50.25, 'P')",
             "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE,"
             " KIT, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO)"
             " values (1, 1, 700, 1, 2, 61, 4, 2, 0, 0, 10, 'V')",
             "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE,"
             " KIT, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO)"
             " values (1, 1, 700, 1, 3, 62, 0, 1, 0, 0, 10, 'V')"});
    // Each call copies one requested part into order 9000 and adds its quantity to the budgeted:
    // item 60 goes 1 + 1.5 = 2.5 and item 61 goes 0 + 2 = 2.
    EXPECT_TRUE(geral->GravaPecaPendenteOS(1, 1, 700, 1, 1, 9000));
    EXPECT_TRUE(geral->GravaPecaPendenteOS(1, 1, 700, 1, 2, 9000));
    EXPECT_EQ(Orcada(60), "2.500");
    EXPECT_EQ(Orcada(61), "2.000");

    // The move fails for an item the dealer does not stock: False, and the order's row stays.
    EXPECT_FALSE(geral->GravaPecaPendenteOS(1, 1, 700, 1, 3, 9000));
    // A requested part that does not exist writes nothing, not even a number.
    EXPECT_FALSE(geral->GravaPecaPendenteOS(1, 1, 700, 1, 9, 9000));

    // The columns are joined with '|' so a whole row can be compared at once; coalesce shows a
    // null kit as "null".
    const QString colunas = "NRO_LANCAMENTO || '|' || CONTATO || '|' || NRO_SOLICITACAO || '|' || NRO_LANCAMENTO_SOL"
                            " || '|' || coalesce(KIT, 'null') || '|' || ITEM_ESTOQUE || '|' || VENDEDOR || '|' ||"
                            " TIPO_SERVICO || '|' || QUANTIDADE || '|' || VAL_DESCONTO || '|' || PER_DESCONTO || '|' ||"
                            " VAL_UNITARIO || '|' || TIPO_LANCAMENTO || '|' || TIPO_ATENDIMENTO || '|' || SITUACAO"
                            " || '|' || TIPO_DESCONTO";
    const auto linha = [&](int sol) {
        return Valor(QString("select %1 from OFI_PECA_OS where EMPRESA = 1 and REVENDA = 1 and NRO_OS = 9000"
                             " and NRO_LANCAMENTO_SOL = %2")
                         .arg(colunas)
                         .arg(sol));
    };
    // Kit 0 on part 3 is stored as null, the same as part 1's null kit; launch numbers 1, 2 and 3
    // come from the order's numerator, and part 3's row exists although its move failed.
    EXPECT_EQ(linha(1), "1|700|1|1|null|60|33|MEC|1.500|2.50|5.0000|50.2500|1|1|A|P");
    EXPECT_EQ(linha(2), "2|700|1|2|4|61|33|MEC|2.000|0.00|0.0000|10.0000|1|1|A|V");
    EXPECT_EQ(linha(3), "3|700|1|3|null|62|33|MEC|1.000|0.00|0.0000|10.0000|1|1|A|V");
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS"), "3");
    // Three launch numbers were taken from numerator '9000' on OFI_PECA_OS, leaving 4 as next; the
    // call for missing part 9 took none.
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where TABELA = 'OFI_PECA_OS' and NUMERADOR = '9000'"), "4");
}

// A launch number the numbering could not give (-1) is never used: the pending part is not written and nothing is
// reserved.
TEST_F(Pecas, APendingPartWithoutALaunchNumberIsNotWritten) {
    Executa({"insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, ITEM_ESTOQUE,"
             " KIT, QUANTIDADE, VAL_DESCONTO, PER_DESCONTO, VAL_UNITARIO, TIPO_DESCONTO)"
             " values (1, 1, 701, 1, 1, 60, null, 1, 0, 0, 10, 'V')"});
    // The journal is emptied so the check below sees only this call.
    Diario("ZqPecas01", "Pecas01");
    // With numbering for OFI_PECA_OS refused through this object, GravaPecaPendenteOS throws an
    // rtl::Exception instead of writing a row.
    testsupport::NumeradorRecusado recusado(conexao->SQLConnection, {"OFI_PECA_OS"});
    EXPECT_THROW(geral->GravaPecaPendenteOS(1, 1, 701, 1, 1, 9100), rtl::Exception);
    EXPECT_EQ(Valor("select count(*) from OFI_PECA_OS where NRO_OS = 9100"), "0");
    // No library move was made, so nothing was reserved.
    EXPECT_FALSE(Diario("ZqPecas01", "Pecas01").join(' ').contains("MovimentaItemCon"));
}

TEST_F(Pecas, SubstituteItemAndRedeemingUser) {
    // In company 1, public item 70 maps to 71 and 72 maps to itself; in company 2, 73 maps to 74.
    Executa({"insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 70, 71)",
             "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 72, 72)",
             "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (2, 73, 74)"});
    EXPECT_EQ(geral->ItemSubstituido(1, 70), 71);
    EXPECT_EQ(geral->ItemSubstituido(1, 72), 0);  // maps to itself
    EXPECT_EQ(geral->ItemSubstituido(1, 73), 0);  // another company's
    EXPECT_EQ(geral->ItemSubstituido(2, 73), 74);

    // The CRM library's journal is emptied before the call.
    Diario("ZqCRM01", "CRM01");
    // The user passed, 7, comes back, and the journal shows one library call with the arguments
    // 1|2|7.
    EXPECT_EQ(geral->BuscaUsuarioResgate(1, 2, 7), 7);
    EXPECT_EQ(Diario("ZqCRM01", "CRM01"), QStringList({"AtualizaTAplicacao 0", "BuscaUsuarioResgateCRM01 0 [1|2|7]"}));
}

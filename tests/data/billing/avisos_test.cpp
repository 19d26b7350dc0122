// Price divergence notices of Ford and GM entry lines with an order, and the moving moment every notice of a
// movement takes its time stamp from.

#include "tests/data/billing/movimento_fixture.h"
#include "tests/support/brazilian_locale.h"

using AvisosTest = MovimentoTest;

// Each case rebuilds one entry invoice with a single line of item 1 and checks the notice. The
// system value is 3 units at price 100, which is 300. In "ford above" the invoice is 330, so the
// difference is 30 and the tolerance is 20, and a notice is written. In "ford within" the
// difference of 30 equals the tolerance of 30, and no notice is written, so a difference equal to
// the tolerance counts as within.
TEST_F(AvisosTest, AFordOrGMLineAboveTheToleranceIsReported) {
    // The expected texts write amounts with a decimal comma, as in 330,00.
    testsupport::AplicaLocaleBrasileiro();
    // This is the part of the text shared by the Ford cases. The invoice is 330 against a computed
    // 3 x 100.
    const QString total = QStringLiteral("VALOR DA NOTA FISCAL 330,00\n\nVALOR CALCULADO PELO SISTEMA 300,00\n\n");
    const struct {
        const char* caso;
        const char* marca;
        QString parametro; // the brand's parameter row, "" for none
        // This value is written as the line's VAL_TOTAL_NOTA_ITEM, which is the invoice value that
        // the notice compares.
        double valorNota;
        bool lote;      // the order item has a 10 % batch discount
        QString texto;  // "" for no notice
        const char* marcaPeca = "FORD"; // another brand's part is outside the Ford loyalty rule
    } casos[] = {
        {"ford above", "FORD", "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, TOLERANCIA_FP9, "
                               "USU_EMAIL_FP9) values (1, 1, 1, 20, '5')",
         330, false,
         "DIVERGÊNCIA DE VALORES NA NOTA FISCAL 100 - 1\n\nITEM E1 - PECA 'UM'\n\n" + total +
             "VALOR DA DIFERENÇA 30,00\n\nVALOR DE TOLERÂNCIA 20,00"},
        {"ford within", "FORD", "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, TOLERANCIA_FP9, "
                                "USU_EMAIL_FP9) values (1, 1, 1, 30, '5')",
         330, false, ""},
        {"ford without recipient", "FORD", "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, "
                                           "TOLERANCIA_FP9) values (1, 1, 1, 0)",
         330, false, ""},
        {"ford without parameters", "FORD", "", 330, false, ""},
        // No expected value to compare with: no notice, however far above the invoice is.
        {"ford part outside the loyalty rule", "FORD", "insert into FOR_PARAMETRO (EMPRESA, REVENDA, FAT_AJUSTE_SP, "
                                                      "TOLERANCIA_FP9, USU_EMAIL_FP9) values (1, 1, 1, 0, '5')",
         330, false, "", "VW"},
        // 3 x (100 less 10 %) = 270; 290 is 20 above.
        {"gm batch discount, null tolerance", "GM", "insert into GMC_PARAMETRO (EMPRESA, REVENDA, USU_EMAIL_NP) "
                                                    "values (1, 1, '5')",
         290, true,
         "DIVERGÊNCIA DE VALORES NA NOTA FISCAL 100 - 1\n\nITEM E1 - PECA 'UM'\n\nVALOR DA NOTA FISCAL 290,00\n\n"
         "VALOR CALCULADO PELO SISTEMA 270,00\n\nVALOR DA DIFERENÇA 20,00\n\nVALOR DE TOLERÂNCIA 0,00"},
        {"gm within", "GM", "insert into GMC_PARAMETRO (EMPRESA, REVENDA, TOLERANCIA_NP, USU_EMAIL_NP) "
                            "values (1, 1, 20, '5')",
         290, true, ""},
        {"another brand", "XXXX", "", 330, false, ""},
    };
    for (const auto& c : casos) {
        // Every case starts from emptied tables, so the messages counted below are only those of
        // this case.
        Limpa();
        const NotaTeste n{.Tipo = "CE"};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        // The doubled quote in the description gives the text PECA 'UM'. ITEM_EDICAO E1 is the
        // item code shown in the notice.
        Executa({QStringLiteral("update GER_REVENDA set MARCA = '%1' where EMPRESA = 1 and REVENDA = 1").arg(c.marca),
                 QStringLiteral("update PEC_ITEM_ESTOQUE set MARCA = '%1', PRECO_A_VISTA = 100, PRECO_ALTERNATIVO = "
                                "100, ITEM_EDICAO = 'E1', DES_ITEM_ESTOQUE = 'PECA ''UM''' where ITEM_ESTOQUE = 1")
                     .arg(c.marcaPeca)});
        // An empty parameter means no parameter row at all. This is how "ford without parameters"
        // and "another brand" run.
        if (!c.parametro.isEmpty()) Executa({c.parametro});
        // A 10 % batch discount on order P1's item 1 lowers the computed value from 300 to 270.
        if (c.lote)
            Executa({"insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, PERC_DESC_LOTE_ECONOMICO) "
                     "values (1, 1, 'P1', 1, 10)"});
        // User 7 on the header becomes the sender. The recipient 5 comes from the brand's
        // USU_EMAIL column.
        Capa(n, {{"USUARIO", 7}});
        Linha(n, 1, 1, 3.5, 10, {{"PEDIDO", "P1"}, {"VAL_TOTAL_NOTA_ITEM", c.valorNota}}); // 3 whole units
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Listing every message shows a second notice as a second entry. An empty expected text
        // requires that no message exists at all.
        EXPECT_EQ(Valor("select list(USUARIO_ORIGEM || '>' || USUARIO_DESTINO || ' ' || ASSUNTO || ' ' || SITUACAO) "
                        "from GER_MENSAGEM"),
                  c.texto.isEmpty() ? QString()
                                    : QStringLiteral("7>5 DIVERGÊNCIA DE VALORES ENTR. PEÇAS %1 N").arg(c.marca))
            << c.caso;
        EXPECT_EQ(Valor("select MENSAGEM from GER_MENSAGEM"), c.texto) << c.caso;
    }
}

TEST_F(AvisosTest, NoticesOfOneSenderAndRecipientAreOneSecondApartBeforeTheProcessingMoment) {
    const NotaTeste n{.Tipo = "CE"};
    // The tolerance is 0, so any priced difference on a line produces a notice from user 7 to user
    // 5.
    Executa({"update GER_REVENDA set MARCA = 'GM' where EMPRESA = 1 and REVENDA = 1",
             "insert into GMC_PARAMETRO (EMPRESA, REVENDA, TOLERANCIA_NP, USU_EMAIL_NP) values (1, 1, 0, '5')",
             // A message already at the first free second moves the notices one more second back.
             "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO) values "
             "('2024-03-14 23:59:59', 7, 5)"});
    Capa(n, {{"USUARIO", 7}});
    // Three lines, one per item, give three notices from the same sender to the same recipient.
    for (int item = 1; item <= 3; ++item) {
        Item(item, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Linha(n, item, item, 1, 10, {{"PEDIDO", "P1"}, {"VAL_TOTAL_NOTA_ITEM", 50}});
    }
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    // The preloaded message has no subject, so ASSUNTO is not null keeps only the new notices.
    // They take 58, 57 and 56 because 59 is already taken.
    EXPECT_EQ(Valor("select list(cast(DTA_MENSAGEM as varchar(30))) from (select * from GER_MENSAGEM where "
                    "ASSUNTO is not null order by DTA_MENSAGEM desc)"),
              "2024-03-14 23:59:58.0000,2024-03-14 23:59:57.0000,2024-03-14 23:59:56.0000");
}

// The frame of the stock movement of an invoice: signs, the walk of the lines, what is done once per invoice,
// all or nothing, bad input and the invoice's own dealership.

#include <QFile>

#include "tests/data/billing/movimento_fixture.h"

namespace {

// Columns the movement moves on purpose between a posting and its cancellation.
const QStringList kMovidosDeProposito{
    "ORDEM_TRANSACAO", "STATUS",          "DTA_CANCELAMENTO_NOTA",      "USUARIO_CANCELAMENTO",
    "CALCULADO",       "TOT_CUSTO_MEDIO", "TOT_CUSTO_MEDIO_SEM_ICMSRET"};

} // namespace

TEST_F(MovimentoTest, ExitPostedThenCancelledPutsTheSameValuesBack) {
    const NotaTeste n;
    Item(1, {{"QTD_CONTABIL", 10},
             {"VAL_ESTOQUE", 100},
             {"VAL_ESTOQUE_SEM_ICMSRET", 90},
             {"BASE_ICMS_RETIDO", 50},
             {"VAL_ICMS_RETIDO", 9}});
    Item(2, {{"QTD_CONTABIL", 4.5}, {"VAL_ESTOQUE", 45.5}, {"VAL_ESTOQUE_SEM_ICMSRET", 45.5}});
    Capa(n);
    Linha(n, 1, 1, 3, 30,
          {{"BASE_ICMS_RETIDO_UNITARIO_AUX", 15},
           {"VAL_ICMS_RETIDO_UNITARIO_AUX", 2.7},
           {"VAL_CUSTO_MEDIO_SEM_ICMSRET", 27}});
    Linha(n, 2, 2, 1.5, 15.17);
    const QStringList antes = Retrato(kMovidosDeProposito);

    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 7);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE"), 70);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE_SEM_ICMSRET"), 63);
    EXPECT_DOUBLE_EQ(Estoque(1, "BASE_ICMS_RETIDO"), 35);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ICMS_RETIDO"), 6.3);
    EXPECT_DOUBLE_EQ(Estoque(1, "ORDEM_TRANSACAO"), 1);
    EXPECT_DOUBLE_EQ(Estoque(2, "QTD_CONTABIL"), 3);
    EXPECT_DOUBLE_EQ(Estoque(2, "VAL_ESTOQUE"), 30.33);
    EXPECT_EQ(Valor("select STATUS || ' ' || TOT_CUSTO_MEDIO || ' ' || TOT_CUSTO_MEDIO_SEM_ICMSRET "
                    "from FAT_MOVIMENTO_CAPA"),
              "F 45.17 42.17");

    ASSERT_EQ(Movimenta(n, "C"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Retrato(kMovidosDeProposito), antes);
    EXPECT_EQ(Valor("select STATUS || ' ' || USUARIO_CANCELAMENTO || ' ' || DTA_CANCELAMENTO_NOTA "
                    "from FAT_MOVIMENTO_CAPA"),
              "C 7 2024-03-15 00:00:00.0000");
}

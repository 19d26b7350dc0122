// Two monthly-closing converters at once: the second waits for the first and then finds the conversion done,
// or, when the first gave up, converts itself; never a key violation. The first converter is played here by
// another workstation's transaction that holds the conversion flag.
#include "platform/rtl/date_time.h"
#include "shell/frm_conversor.h"
#include "tests/shared/fixture.h"

class ConverterTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        if (IsSkipped()) return;
        Run(QStringLiteral("update GER_DBVERSAO set ATUALIZADO = 'N'"));
        for (int revenda : {1, 2}) {
            Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, %1)").arg(revenda));
            Run(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, "
                               "QTD_CONTABIL) values (1, %1, 100, 40, 2)")
                    .arg(revenda));
        }
        Run(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) "
                           "values (1, 100, 55.5, 20)"));
        estacao = Connected(QStringLiteral("estacao1"));
    }
    // This workstation's converter, run to its end while the other one holds the flag; what it showed.
    QStringList Converte(const QStringList& outraFaz, bool outraConfirma) {
        QStringList falhas;
        std::thread outra = HoldUntilWaitedOn(
            {QStringLiteral("update GER_DBVERSAO set ATUALIZADO = ATUALIZADO where ATUALIZADO = 'N'")},
            QStringLiteral("set ATUALIZADO = ATUALIZADO"), outraFaz, outraConfirma, falhas);
        {
            TForm1 conversor(nullptr, estacao->conexao.get(), &estacao->aplicacao);
            conversor.DataHora = [] { return rtl::EncodeDate(2024, 12, 15) + 0.5; };
            conversor.GeraEstoqueInicial();
        }
        outra.join();
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('|')).toStdString();
        return dialogs->texts();
    }
    QString Linhas() { return Value(QStringLiteral("select count(*) from PEC_ESTOQUEINICIAL where ANO = 2025")); }

    std::unique_ptr<shared::Workstation> estacao;
};

TEST_F(ConverterTest, ASecondRunWaitsAndFindsTheConversionDone) {
    const QStringList mostrado = Converte({QStringLiteral("update GER_DBVERSAO set ATUALIZADO = 'S'")}, true);
    EXPECT_EQ(mostrado, QStringList(QStringLiteral("Conversor já executado!")));
    EXPECT_EQ(Linhas(), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")), QStringLiteral("S"));
}

TEST_F(ConverterTest, ASecondRunWaitsAndConvertsWhenTheFirstGaveUp) {
    const QStringList mostrado = Converte({}, false);
    EXPECT_EQ(mostrado, QStringList(QStringLiteral("Conversão realizada!")));
    EXPECT_EQ(Linhas(), QStringLiteral("2"));
    EXPECT_EQ(Value(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")), QStringLiteral("S"));
    EXPECT_FALSE(estacao->conexao->EmTransacao());
}

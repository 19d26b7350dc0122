// A workstation that loses the server in the middle of its work: the error reaches the user through the
// program's message, and once the server is back nothing is found half written.
#include <QProcess>

#include "platform/rtl/date_time.h"
#include "shell/frm_conversor.h"
#include "tests/shared/fixture.h"

class LostServerTest : public SharedServerTest {
protected:
    void TearDown() override {
        // The next test needs the server, whatever happened here.
        if (!IsSkipped()) {
            ASSERT_TRUE(server().Start());
        }
    }
};

// The monthly-closing converter, each dealer in a transaction: the server stops after dealer 2's delete and
// before its insert.
TEST_F(LostServerTest, ConverterReportsTheLostConnectionAndLeavesNothingHalfWritten) {
    Run(QStringLiteral("update GER_DBVERSAO set ATUALIZADO = 'N'"));
    for (int revenda : {1, 2}) {
        Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, %1)").arg(revenda));
        Run(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) "
                           "values (1, %1, 100, 40, 2)")
                .arg(revenda));
    }
    Run(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) values "
                       "(1, 100, 55.5, 20)"));
    // Dealer 2's opening stock of the month as an earlier conversion left it.
    Run(QStringLiteral("insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, ANO, MES, VAL_ESTOQUE) values "
                       "(1, 2, 777, 2025, 1, 1)"));

    auto estacao = Connected(QStringLiteral("estacao1"));
    bool parou = false;
    estacao->conexao->SQLConnection->AddTraceListener([&](const QString& sql) {
        if (!parou && sql.startsWith(QLatin1String("INSERT INTO PEC_ESTOQUEINICIAL")) &&
            sql.contains(QLatin1String("PIR.REVENDA = 2"))) {
            parou = true;
            server().Stop();
        }
    });
    {
        TForm1 conversor(nullptr, estacao->conexao.get(), &estacao->aplicacao);
        conversor.DataHora = [] { return rtl::EncodeDate(2024, 12, 15) + 0.5; };
        conversor.GeraEstoqueInicial();
    }
    ASSERT_TRUE(parou);
    const QString prefixo = QStringLiteral("Empresa 1, revenda 2: ");
    ASSERT_EQ(dialogs->texts().size(), 1);
    const QString mensagem = dialogs->texts().first();
    EXPECT_TRUE(mensagem.startsWith(prefixo)) << mensagem.toStdString();
    // The client library's text of the broken connection ("Error reading data from the connection.").
    EXPECT_TRUE(mensagem.mid(prefixo.size()).contains(QLatin1String("connection"), Qt::CaseInsensitive))
        << mensagem.toStdString();

    ASSERT_TRUE(server().Start());
    // Dealer 1 was done before the loss; dealer 2's delete went with its transaction; the run is not marked done.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from PEC_ESTOQUEINICIAL where REVENDA = 1 and ANO = 2025 and "
                                   "MES = 1 and ITEM_ESTOQUE = 100")),
              "1");
    EXPECT_EQ(Value(QStringLiteral("select list(ITEM_ESTOQUE) from PEC_ESTOQUEINICIAL where REVENDA = 2")), "777");
    EXPECT_EQ(Value(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")), "N");

    // The workstation started again finishes the conversion.
    estacao.reset();
    dialogs->clear();
    auto nova = Connected(QStringLiteral("estacao2"));
    TForm1 conversor(nullptr, nova->conexao.get(), &nova->aplicacao);
    conversor.DataHora = [] { return rtl::EncodeDate(2024, 12, 15) + 0.5; };
    conversor.GeraEstoqueInicial();
    EXPECT_EQ(dialogs->texts(), QStringList(QStringLiteral("Conversão realizada!")));
    EXPECT_EQ(Value(QStringLiteral("select list(ITEM_ESTOQUE) from PEC_ESTOQUEINICIAL where REVENDA = 2")), "100");
    EXPECT_EQ(Value(QStringLiteral("select ATUALIZADO from GER_DBVERSAO")), "S");
}

// Quindle started while the server is down: its connection message, and no run; with the server back, a run
// completes.
TEST_F(LostServerTest, QuindleWithoutTheServerGivesItsConnectionMessage) {
    server().Stop();
    QProcess quindle;
    quindle.setWorkingDirectory(dir.path());
    const QStringList argumentos{QStringLiteral("/DIR=") + serverFolder, QStringLiteral("/EXE=AUTO")};
    quindle.start(testsupport::binDir() + QStringLiteral("/quindle"), argumentos);
    ASSERT_TRUE(quindle.waitForFinished(120000));
    EXPECT_EQ(quindle.exitCode(), 2);
    const QString erros = QString::fromUtf8(quindle.readAllStandardError());
    // The error box of an unattended run goes to standard error on one line: the message, the database and why in
    // the program's words, and the driver's text.
    EXPECT_TRUE(erros.contains(QStringLiteral("Erro tentando conectar com o Banco de Dados Banco de dados [%1]: nenhum "
                                              "servidor de banco de dados atendeu em [localhost/%2] (parado, ou "
                                              "endereço ou porta errados). Unable to complete network request to host "
                                              "\"localhost\"")
                                   .arg(server().Url(database))
                                   .arg(server().Port())))
        << erros.toStdString();

    ASSERT_TRUE(server().Start());
    quindle.start(testsupport::binDir() + QStringLiteral("/quindle"), argumentos);
    ASSERT_TRUE(quindle.waitForFinished(120000));
    EXPECT_EQ(quindle.exitCode(), 0) << quindle.readAllStandardError().toStdString();
}

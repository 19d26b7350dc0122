// The credit check's statements as SQL Server and Oracle receive them, on a recording connection (golden
// files): A's kind lists, A's overdue date in the kind of its BancoDados argument, every other date (and all
// of B's) in the session's kind.
#include "tests/data/general/credito_fixture.h"
#include "tests/support/golden.h"

// Each database kind runs A twice and B once against a recording connection that answers by canned
// results. The recorded text is then compared with a golden file per kind.
TEST_F(Credito, StatementsOfOtherDatabaseKinds) {
    struct Caso {
        const char* banco;
        dal::TDatabaseKind tipo;
        // The argument is always the other kind, so the golden file shows which dates follow the
        // argument and which follow the session.
        const char* argumento;  // A's and B's BancoDados argument
    };
    for (const Caso& c : {Caso{"SQLSERVER", dal::dkSQLServer, "ORACLE"}, Caso{"ORACLE", dal::dkOracle, "SQLSERVER"}}) {
        SCOPED_TRACE(c.banco);
        dal::TSQLConnection gravadora;
        gravadora.SetDatabaseKind(c.tipo);
        gravadora.SetRecording(true);
        // Card and receivable account counted, monthly limits, unbilled quotes; a blocked customer with a term
        // sale, nothing open.
        gravadora.AddCannedResult("SOMAR_VENDAS_BALCAO", {{"SOMAR_VENDAS_BALCAO", "SOMAR_VENDAS_OFICINA",
                                                          "SOMAR_VENDAS_ORCAMENTOS", "SOMAR_TODO_ATENDIMENTO"},
                                                         {{"N", "N", "S", "N"}}});
        gravadora.AddCannedResult("from FIN_PARAMETRO",
                                  {{"UTILIZAR_LIMITE_GRUPO", "LIMITE_CREDITO_MENSAL", "CONS_LIMITECRED_CARTAO",
                                    "CONS_LIMITECRED_CHEQUE", "CONS_LIMITECRED_CTARECEBER", "SOMAR_VENDAS_NAOREALIZADAS",
                                    "DIAS_BLOQUEIO_CREDITO"},
                                   {{"N", "S", "S", "N", "S", "S", 5}}});
        // Block "1" with a limit of 100. Together with one term form (QTDE 1) and all-zero totals
        // below, nothing is open, so each call returns 0.
        gravadora.AddCannedResult("LIMITE_CREDITO from FAT_CLIENTE",
                                  {{"SITUACAO_CREDITO", "BLOQUEIO_CREDITO", "LIMITE_CREDITO"}, {{"", "1", 100.0}}});
        gravadora.AddCannedResult("TIPO_PAGTO in ('P', 'F', 'N')", {{"QTDE"}, {{1}}});
        gravadora.AddCannedResult("as TITULOS", {{"TITULOS", "PAGAMENTOS", "DEVOLUCOES", "CHEQUES"}, {{0.0, 0.0, 0.0, 0.0}}});
        gravadora.AddCannedResult("as ABERTO", {{"ABERTO", "ABERTO_V", "DEVOLUCAO", "PARCIAL", "PARCIAL_V", "PAGO",
                                                 "PAGO_V", "VENCIDO", "VENCIDO_V"},
                                                {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}}});
        // Set before the server is built and put back to "INTERBASE" after its scope, so later
        // tests see the default kind.
        aplicacao->SetBancoDados(c.banco);
        {
            // The server lives only in this scope, so its statements are all recorded before they
            // are read below.
            TdmGeralServer servidor(nullptr, &gravadora);
            // Cleared after construction, so the golden file holds only what the three calls
            // issue.
            gravadora.ClearRecorded();
            auto a = [&](const QString& parcelas) {
                // The kind "O'S" carries a quote character into the statements, so the golden text
                // shows how it is written for each database.
                return servidor.VerificaCreditoClienteA(1, 1, kContato, 1, kOS, kCliente, 1, "O'S", "15/03/2024",
                                                        c.argumento, parcelas);
            };
            EXPECT_EQ(a({}), 0);
            // The same call with one instalment line adds the monthly statements to the recording.
            EXPECT_EQ(a("30||10,00"), 0);
            double prazo = -1, vencido = -1;
            EXPECT_EQ(servidor.VerificaCreditoClienteB(1, 1, kContato, 1, kOS, kCliente, 1, "O'S", "01/01/2000",
                                                       c.argumento, prazo, vencido, "30||10,00"),
                      0);
            EXPECT_EQ(prazo, 0);
            EXPECT_EQ(vencido, 0);
        }
        aplicacao->SetBancoDados("INTERBASE");
        QString texto;
        // One statement per line, followed by its bound values after " -- " when it has any. The
        // file name is the kind in lower case, as in credito_sqlserver.sql.
        for (const dal::TRecordedStatement& s : gravadora.RecordedStatements()) {
            QStringList valores;
            for (const QVariant& v : s.Values) valores << v.toString();
            texto += s.Text + (valores.isEmpty() ? QString() : " -- " + valores.join(", ")) + '\n';
        }
        EXPECT_TRUE(testsupport::ConfereGolden(
            QStringLiteral(TEST_SOURCE_DIR "/golden/credito_%1.sql").arg(QString(c.banco).toLower()), texto));
    }
}

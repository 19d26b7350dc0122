// IntegraFinanceiro: the roads by integration kind, the kind rewrite of return sales, the closing of the
// working data sets, and the one transaction of a call (commit, rollback, the caller's transaction, a retried
// conflict, a swallowed statement error, numbers without gaps).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "data/finance/nota_fiscal_devolucao.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/finance/fixture.h"
#include "tests/data/finance/modulo_aberto.h"

class Integracao : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("ordem_servico");
        Semeia("devolucao");
    }
    TModuloAberto& M() { return Modulo<TModuloAberto>(); }
    bool Chama(const QString& tipoIntegracao, int fatOperacao, const QString& data = "05/03/2016 14:02:33") {
        return M().IntegraFinanceiro(conexao->SQLConnection, 1, 1, fatOperacao, "INTERBASE", "S", tipoIntegracao, data,
                                     callback.get(), 7, "", "S");
    }
    // The working data sets left open.
    QStringList Abertos() {
        QStringList abertos;
        for (const QString& nome : TModuloAberto::DataSetsDeTrabalho())
            if (M().FindComponentAs<dal::TDataSet>(nome)->Active()) abertos << nome;
        return abertos;
    }
    int Mensagens() { return Valor("select count(*) from GER_MENSAGEM").toInt(); }
    void GravaMensagem(const QString& assunto) {
        conexao->SQLConnection->ExecuteDirect(
            "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM) values "
            "('2016-03-05', 7, 8, '" +
            assunto + "', 'x')");
    }
};

TEST_F(Integracao, EachKindRunsItsRoadAndReturnSalesAreRewritten) {
    struct Caso {
        const char* tipo;
        int operacao;
        QStringList passos;
    } casos[] = {
        {"N",
         2001,
         {"GeraTitulosCondicao N 2001", "AtualizaEstatisticaCliente 100", "AjustaVencimentoTituloVeiculo 2001",
          "AjustaVencimentoGarantiaUsado 55", "GeraTitulosFormulaCusteio 2001"}},
        {"N",
         3004,
         {"GeraTitulosCondicao N 3004", "AtualizaEstatisticaCliente 300", "AtualizaIndiceTituloVeiculo 3004",
          "AjustaVencimentoGarantiaUsado 64", "GeraTitulosFormulaCusteio 3004"}},
        {"C", 2001, {"CancelaIntegracaoFinanceira C 2001 7"}},
        // A return sale without an original operation is a new invoice; with one, a return.
        {"D",
         3001,
         {"GeraTitulosCondicao N 3001", "AtualizaEstatisticaCliente 200", "AjustaVencimentoGarantiaUsado 61",
          "GeraTitulosFormulaCusteio 3001"}},
        {"N", 3002, {"GeraTitulosCondicao D 3002", "ProcessaDevolucao D 3002"}},
        {"D", 3002, {"GeraTitulosCondicao D 3002", "ProcessaDevolucao D 3002"}},
        {"C", 3002, {"CancelaIntegracaoFinanceira C 3002 7"}}, // a cancellation stays one
        {"X", 2001, {}},
        {"", 2001, {}},
        {"N", 3003, {}}, // no payment part
        {"N", 9999, {}}, // no invoice
        {"C", 9999, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.tipo).arg(c.operacao).toStdString());
        M().passos.clear();
        EXPECT_TRUE(Chama(c.tipo, c.operacao));
        EXPECT_EQ(M().passos, c.passos);
        EXPECT_EQ(Abertos(), QStringList());
        EXPECT_FALSE(conexao->SQLConnection->InTransaction());
    }
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(ConfereRetrato("sem_escrita"));
}

TEST_F(Integracao, ReturnRoadKeepsItsObjectAndTheReturnInvoiceOnlyDuringTheCall) {
    QList<bool> comObjeto;
    M().Passo = [&](const QString&) {
        comObjeto << (M().NotaFiscalDevolucao && M().NotaFiscalDevolucao->FdmIntegracaoFinanceiraServer == &M() &&
                      M().NotaFiscalDevolucao->FAplicacao == Aplicacao);
    };
    EXPECT_TRUE(Chama("D", 3002));
    EXPECT_EQ(comObjeto, QList<bool>({true, true}));
    EXPECT_EQ(M().NotaFiscalDevolucao, nullptr);
    EXPECT_EQ(M().NotaDevolucao, 7002);
    EXPECT_EQ(M().DataDevolucao, rtl::EncodeDate(2016, 3, 4));
    EXPECT_EQ(M().NotaFiscalFatura, QChar('S'));
    EXPECT_EQ(M().DataAtual, rtl::EncodeDate(2016, 3, 5) + rtl::EncodeTime(14, 2, 33, 0));
}

TEST_F(Integracao, AnswerTellsAboutThisCallOnly) {
    M().Passo = [&](const QString& passo) {
        if (passo == "GeraTitulosCondicao") M().Erro = true;
    };
    EXPECT_FALSE(Chama("N", 2001));
    EXPECT_TRUE(Chama("N", 9999));
    EXPECT_TRUE(Chama("X", 2001));
}

// A call that holds no transaction commits its work when no step failed and rolls it back when one did.
TEST_F(Integracao, OwnTransactionCommitsOnSuccessAndRollsBackOnFailure) {
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "failed step" : "no failure");
        Executa({"delete from GER_MENSAGEM"});
        M().Passo = [&](const QString& passo) {
            if (passo != "GeraTitulosCondicao") return;
            EXPECT_TRUE(conexao->SQLConnection->InTransaction());
            GravaMensagem("antes");
            M().Erro = falha;
        };
        EXPECT_EQ(Chama("N", 2001), !falha);
        EXPECT_FALSE(conexao->SQLConnection->InTransaction());
        EXPECT_EQ(Mensagens(), falha ? 0 : 1);
        // The later steps of the road still ran: the rollback happens at the end of the call.
        EXPECT_EQ(M().passos.size(), 5);
        M().passos.clear();
    }
}

// In the caller's transaction the call neither commits nor rolls back: its answer tells the caller.
TEST_F(Integracao, CallersTransactionIsLeftToTheCaller) {
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "failed step" : "no failure");
        Executa({"delete from GER_MENSAGEM"});
        M().Passo = [&](const QString& passo) {
            if (passo != "GeraTitulosCondicao") return;
            GravaMensagem("no chamador");
            M().Erro = falha;
        };
        conexao->SQLConnection->StartTransaction();
        const bool ok = Chama("N", 2001);
        EXPECT_EQ(ok, !falha);
        ASSERT_TRUE(conexao->SQLConnection->InTransaction());
        EXPECT_EQ(Mensagens(), 1);
        ok ? conexao->SQLConnection->Commit() : conexao->SQLConnection->Rollback();
        EXPECT_EQ(Mensagens(), ok ? 1 : 0);
    }
}

TEST_F(Integracao, AnExceptionRollsBackClosesTheDataSetsAndTravelsOn) {
    M().Passo = [&](const QString& passo) {
        if (passo != "AtualizaEstatisticaCliente") return;
        GravaMensagem("perdida");
        throw rtl::Exception("falha do passo");
    };
    try {
        Chama("N", 2001);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "falha do passo");
    }
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
    EXPECT_EQ(Abertos(), QStringList());
    EXPECT_EQ(Mensagens(), 0);
    EXPECT_EQ(M().NotaFiscalDevolucao, nullptr);

    // The same on the return road, whose object goes with the exception.
    M().Passo = [&](const QString& passo) {
        if (passo == "ProcessaDevolucao") throw rtl::Exception("falha da devolucao");
    };
    EXPECT_THROW(Chama("D", 3002), rtl::Exception);
    EXPECT_EQ(M().NotaFiscalDevolucao, nullptr);
    EXPECT_EQ(Abertos(), QStringList());
}

// Another workstation changes a row this call then changes too: the call's own transaction meets the conflict
// and the whole call runs again in a new transaction, which sees the other change.
TEST_F(Integracao, ConcurrencyConflictRunsTheWholeCallAgain) {
    QSqlDatabase outra = db.open("outra_estacao");
    int corridas = 0;
    M().Passo = [&](const QString& passo) {
        if (passo != "GeraTitulosCondicao") return;
        ++corridas;
        GravaMensagem(QString("corrida %1").arg(corridas));
        if (corridas == 1) {
            QSqlQuery q(outra);
            ASSERT_TRUE(q.exec("update FAT_CLIENTE set COBRA_TAXA = 'S' where CLIENTE = 100"))
                << q.lastError().text().toStdString();
        }
        conexao->SQLConnection->ExecuteDirect(
            "update FAT_CLIENTE set NOME = 'Joao da Silva Filho' where CLIENTE = 100");
    };
    EXPECT_TRUE(Chama("N", 2001));
    EXPECT_EQ(corridas, 2);
    EXPECT_EQ(Valor("select NOME || '/' || COBRA_TAXA from FAT_CLIENTE where CLIENTE = 100"), "Joao da Silva Filho/S");
    EXPECT_EQ(Valor("select list(ASSUNTO) from GER_MENSAGEM"), "corrida 2");
    EXPECT_EQ(M().passos.size(), 6); // the first run ended at its first step
}

// A statement error a step swallows undoes only that statement: the installments before and after it are
// committed with the call.
TEST_F(Integracao, SwallowedStatementErrorLeavesTheRestOfTheCallCommitted) {
    InjetaFalha("FIN_TITULO", "new.DUPLICATA = '02'");
    QStringList erros;
    M().Passo = [&](const QString& passo) {
        if (passo != "GeraTitulosCondicao") return;
        for (const char* duplicata : {"01", "02", "03"}) {
            try {
                conexao->SQLConnection->ExecuteDirect(
                    QString("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, "
                            "VAL_TITULO, FATOPERACAO, DTA_VENCIMENTO) values (1, 1, 6001, '%1', 100, 'CR', 'EM', 50, "
                            "2001, '2016-04-05')")
                        .arg(duplicata));
            } catch (const std::exception& e) {
                M().RepassaConflito(e);
                erros << dynamic_cast<const rtl::Exception&>(e).Message;
            }
        }
    };
    EXPECT_TRUE(Chama("N", 2001));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().contains("Falha injetada pelo teste")) << erros.first().toStdString();
    EXPECT_TRUE(ConfereRetrato("falha_engolida"));
}

// Numbers are drawn in the call's transaction: a rolled-back call gives its number back.
TEST_F(Integracao, NumberOfARolledBackCallIsDrawnAgain) {
    QList<int> numeros;
    bool falha = true;
    M().Passo = [&](const QString& passo) {
        if (passo != "GeraTitulosCondicao") return;
        numeros << M().BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, "FIN_TITULO", "FATURA", 1);
        M().Erro = falha;
    };
    EXPECT_FALSE(Chama("N", 2001));
    falha = false;
    EXPECT_TRUE(Chama("N", 2001));
    EXPECT_TRUE(Chama("N", 2001));
    EXPECT_EQ(numeros, QList<int>({1, 1, 2}));
}

TEST_F(Integracao, UnreadableProcessingDateFailsBeforeAnythingIsRead) {
    try {
        Chama("N", 2001, "32/13/2016");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("32/13/2016")) << e.Message.toStdString();
    }
    EXPECT_TRUE(M().passos.isEmpty());
    EXPECT_TRUE(M().cdsInformacaoNota->FieldDefs().isEmpty());
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

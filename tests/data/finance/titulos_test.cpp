// The title writers by payment type through the title generation: term installments and their shared invoice
// number, duplicates that skip existing ones, retention shares, card installments (fee, days, fixed day, the
// working-day walk), payable due dates and deductions, the advance payment's balance, the accounting cross
// reference of payables and advances.
#include <QRegularExpression>

#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

class Titulos : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("titulos");
        M().TitulosReais = true;
    }
    TModuloAberto& M() { return Modulo<TModuloAberto>(); }
    // IntegraFinanceiro "N" with the numbering by invoice ("S") or by "FATURA" ("N"), the processing date text
    // and the filter letter.
    bool Chama(int operacao, const QString& notaFatura = "N", const QString& data = "05/03/2016",
               const QString& tipo = QString()) {
        return M().IntegraFinanceiro(conexao->SQLConnection, 1, 1, operacao, "INTERBASE", notaFatura, "N", data,
                                     callback.get(), 7, tipo, "S");
    }
    // The operation's titles: "kind number/duplicate customer value due".
    QStringList TitulosDe(int operacao) {
        return Linhas(QString("select TIPO || ' ' || TITULO || '/' || DUPLICATA || ' ' || CLIENTE || ' ' || VAL_TITULO"
                              " || ' ' || coalesce(cast(cast(DTA_VENCIMENTO as date) as varchar(10)), '-')"
                              " from FIN_TITULO where FATOPERACAO = %1 order by TIPO, TITULO, DUPLICATA")
                          .arg(operacao));
    }
    int Portarias(int operacao) {
        return Valor(QString("select count(*) from GER_PORTARIA where OPERACAO = %1").arg(operacao)).toInt();
    }
    // Runs the call in a transaction of the test's own, then undoes it.
    template <class F> void Desfazendo(F&& f) {
        conexao->SQLConnection->StartTransaction();
        f();
        conexao->SQLConnection->Rollback();
    }
};

// Receivables of a term condition: the last installment takes the rest; every receivable of a call shares one
// "FATURA" number (or the invoice's number); an existing duplicate is skipped, and a call whose first
// duplicate exists still draws its own number.
TEST_F(Titulos, TermInstallmentsShareOneInvoiceNumber) {
    Desfazendo([&] {
        EXPECT_TRUE(Chama(7101, "S"));
        EXPECT_EQ(TitulosDe(7101), QStringList({"CR 9711/01 100 333.30 2016-04-04", "CR 9711/02 100 333.30 2016-05-04",
                                                "CR 9711/03 100 333.40 2016-06-03"}));
    });
    EXPECT_TRUE(Chama(7101));
    EXPECT_EQ(TitulosDe(7101), QStringList({"CR 1/01 100 333.30 2016-04-04", "CR 1/02 100 333.30 2016-05-04",
                                            "CR 1/03 100 333.40 2016-06-03"}));
    EXPECT_EQ(Portarias(7101), 3);
    EXPECT_TRUE(Chama(7103));
    EXPECT_EQ(TitulosDe(7103), QStringList({"CR 2/01 100 199.98 2016-04-04", "CR 2/02 100 199.98 2016-05-04",
                                            "CR 2/03 100 200.04 2016-06-03", "CR 2/04 100 400.00 2016-04-20"}));
    EXPECT_TRUE(Chama(7102));
    EXPECT_EQ(TitulosDe(7102), QStringList({"CR 3/02 100 500.00 2016-04-05"}));
    EXPECT_EQ(M().ParcelasProcessadas, 2);
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where NUMERADOR = 'FATURA'"), "4");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

// The receivables of one invoice carry its retention in proportion, the rest on the term's last installment,
// and never more than the invoice's retention however many single installments follow.
TEST_F(Titulos, RetentionSharesNeverExceedTheInvoices) {
    EXPECT_TRUE(Chama(7104));
    EXPECT_EQ(Linhas("select DUPLICATA || ' ' || VAL_TITULO || ' ' || VAL_CSLL || ' ' || VAL_PIS || ' ' || VAL_COFINS"
                     " || ' ' || BASE_PCC from FIN_TITULO where FATOPERACAO = 7104 order by DUPLICATA"),
              QStringList({"01 199.98 2.00 1.30 6.00 199.98", "02 199.98 2.00 1.30 6.00 199.98",
                           "03 200.04 6.00 3.90 18.00 200.04", "04 200.00 0.00 0.00 0.00 200.00",
                           "05 200.00 0.00 0.00 0.00 200.00"}));
    EXPECT_EQ(Valor("select sum(VAL_CSLL) || ' ' || sum(VAL_PIS) || ' ' || sum(VAL_COFINS) from FIN_TITULO"
                    " where FATOPERACAO = 7104"),
              "10.00 6.50 30.00");
}

// Card installments: the bank's fee off the value unless the dealer does not deduct it (the first installment
// absorbs the rounding), the fee written back on the condition, one title when no installments are given, a
// bank without a row (no fee, 30 days), and a fixed due day moved past a shorter month and a weekend.
TEST_F(Titulos, CardInstallmentsByBank) {
    struct Caso {
        const char* nome;
        int operacao;
        const char* descontar;
        QStringList titulos;
        const char* taxa;
    } casos[] = {
        {"fee deducted",
         7105,
         "N",
         {"CT 1/01 100 32.66 2016-04-04", "CT 1/02 100 32.67 2016-05-04", "CT 1/03 100 32.67 2016-06-03"},
         "2"},
        {"fee not deducted",
         7105,
         "S",
         {"CT 1/01 100 33.34 2016-04-04", "CT 1/02 100 33.33 2016-05-04", "CT 1/03 100 33.33 2016-06-03"},
         "2"},
        {"no installments, bank without a row", 7106, "N", {"CT 1/01 100 80.00 2016-04-04"}, "0"},
        {"fixed day",
         7107,
         "N",
         {"CT 1/01 100 100.00 2016-03-01", "CT 1/02 100 100.00 2016-03-31", "CT 1/03 100 100.00 2016-05-02"},
         "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Desfazendo([&] {
            Executa({QString("update FIN_PARAMETRO set DESCONTAR_TAXA_ADMIN_PAGTO = '%1' where REVENDA = 1")
                         .arg(c.descontar)});
            EXPECT_TRUE(Chama(c.operacao));
            EXPECT_EQ(TitulosDe(c.operacao), c.titulos);
            EXPECT_EQ(Valor(QString("select list(distinct cast(TAXA_ADMINISTRADORA as integer)) from FIN_TITULO"
                                    " where FATOPERACAO = %1")
                                .arg(c.operacao)),
                      c.taxa);
            EXPECT_EQ(Valor(QString("select cast(TAXA_ADMINISTRADORA as integer) from FAT_OPERACAO_CONDICAO"
                                    " where OPERACAO = %1")
                                .arg(c.operacao)),
                      c.taxa);
            EXPECT_EQ(Portarias(c.operacao), c.titulos.size());
        });
    }
}

// A payable term counts its days from the base the condition names (the call's processing date, the invoice's
// date or its issue date); the dealer may keep it from falling before the session's processing date.
TEST_F(Titulos, PayableDueDatesByBase) {
    struct Caso {
        const char* base;
        const char* naoGerar;
        const char* data;
        QStringList titulos;
    } casos[] = {
        {"P", "S", "01/03/2016", {"CP 9821/01 300 450.00 2016-03-05", "CP 9821/02 300 450.00 2016-03-31"}},
        {"P", "N", "01/03/2016", {"CP 9821/01 300 450.00 2016-03-01", "CP 9821/02 300 450.00 2016-03-31"}},
        {"E", "S", "05/03/2016", {"CP 9821/01 300 450.00 2016-03-05", "CP 9821/02 300 450.00 2016-03-31"}},
        {"X", "N", "05/03/2016", {"CP 9821/01 300 450.00 2016-02-20", "CP 9821/02 300 450.00 2016-03-21"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.base, c.naoGerar, c.data).toStdString());
        Desfazendo([&] {
            Executa(
                {QString("update FAT_CONDICAO_PAGAMENTO set DTA_BASE_PAGAMENTO = '%1' where CONDICAO = 12").arg(c.base),
                 QString("update FIN_PARAMETRO set NAOGERAR_TITPAGAR_MENOR_DTPROC = '%1' where REVENDA = 1")
                     .arg(c.naoGerar)});
            EXPECT_TRUE(Chama(7201, "N", c.data));
            EXPECT_EQ(TitulosDe(7201), c.titulos);
        });
    }
    EXPECT_EQ(Portarias(7201), 0);
}

// A Honda dealer's vehicle purchase deducts the retained ICMS once from the payables; a forecast invoice's
// first payable takes the forecast duplicate; the origin falls back to the invoice's.
TEST_F(Titulos, PayableDeductsRetainedIcmsAndTakesTheForecastDuplicate) {
    Executa(
        {"update FAT_MOVIMENTO_CAPA set VAL_ICMS_RETIDO = 40.00, PREVISAO = 'S' where FATOPERACAO = 7201",
         "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, ORDEM, VEICULO) values (1, 1, 9821, '1', 'E11', 0, 1, 'V-9821')",
         "update GER_REVENDA set TIPO_MARCA = 'M', MARCA = 'HOND' where EMPRESA = 1 and REVENDA = 1",
         "insert into HON_PARAMETRO (EMPRESA, REVENDA, GERAR_TITULOS_NFVEIC) values (1, 1, 'S')",
         "update FIN_PARAMETRO set DUPLICATA_PREVISAO = 'PV' where REVENDA = 1"});
    EXPECT_TRUE(Chama(7201));
    EXPECT_EQ(Linhas("select DUPLICATA || ' ' || VAL_TITULO || ' ' || PREVISAO || ' ' || ORIGEM || ' ' || TIPO_COBRANCA"
                     " from FIN_TITULO where FATOPERACAO = 7201 order by DUPLICATA"),
              QStringList({"02 450.00 S 3 S", "PV 410.00 S 3 S"}));
}

// The advance payment against its balance: within 0.004 of it the advance is paid, below it partly paid, above
// it refused with nothing written.
TEST_F(Titulos, AdvancePaymentAgainstItsBalance) {
    struct Caso {
        double valor;
        bool ok;
        QString pagamentos, status;
    } casos[] = {
        {39.997, true, "60 40", "PT 1"},
        {40.00, true, "60 40", "PT 1"},
        {39.99, true, "60 39.99", "PP 1"},
        {40.01, false, "60", "EM -"},
    };
    M().TitulosReais = false;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        Desfazendo([&] {
            bool erro = true;
            NaChamada("N", 7110, [&](TModuloAberto& m) {
                m.AbreCopia(m.sdsFormaPagamento, m.cdsFormaPagamento,
                            "select TITULO, DUPLICATA, REVENDA_TITULO, 100 CLIENTE from OFI_FORMA_PAGAMENTO"
                            " where CONTATO = 95");
                m.cdsCondicoesNota->Edit();
                m.cdsCondicoesNota->FieldByName("VAL_OPERACAO_CONDICAO")->SetAsFloat(c.valor);
                m.cdsCondicoesNota->Post();
                m.BaixaAdiantamento(1, 1, 8720, "INTERBASE", callback.get(), 1, 1, false);
                erro = m.Erro;
            });
            EXPECT_EQ(!erro, c.ok);
            EXPECT_EQ(Linhas("select VAL_PAGAMENTO from FIN_TITULO_PAGAMENTO where TITULO = 400 order by NRO_PAGAMENTO")
                          .join(' '),
                      c.pagamentos);
            EXPECT_EQ(Valor("select STATUS || ' ' || coalesce(CONDICAO_PAGAMENTO, '-') from FIN_TITULO"
                            " where TITULO = 400"),
                      c.status);
        });
    }
    EXPECT_TRUE(mensagens.isEmpty());
}

// The advance to pay is found by the condition's counter, or, integrating by kind, by its identification when
// that is a number (the counter otherwise); a credit condition on a sale writes nothing.
TEST_F(Titulos, AdvanceIdentificationAndCreditOnASale) {
    EXPECT_TRUE(Chama(7110));
    EXPECT_EQ(Valor("select STATUS from FIN_TITULO where TITULO = 400"), "PT");
    EXPECT_EQ(Valor("select TIPO || ' ' || TITULO || ' ' || REVENDA_TITULO || ' ' || VAL_PAGAMENTO from GER_PORTARIA"
                    " where OPERACAO = 7110"),
              "AD 400 1 40.00");
    Executa({"delete from FIN_TITULO_PAGAMENTO where TITULO = 400 and NRO_PAGAMENTO = 2"});
    for (auto [identificacao, paga] : {std::pair{"ABC", true}, {"7", false}, {"1", true}}) {
        SCOPED_TRACE(identificacao);
        Desfazendo([&] {
            Executa({QString("update FAT_OPERACAO_CONDICAO set IDENTIFICACAO = '%1' where OPERACAO = 7111")
                         .arg(identificacao)});
            EXPECT_TRUE(Chama(7111, "N", "05/03/2016", "P"));
            EXPECT_EQ(Valor("select count(*) from FIN_TITULO_PAGAMENTO where TITULO = 400"), paga ? "2" : "1");
        });
    }
    const QStringList antes = Retrato();
    EXPECT_TRUE(Chama(7112));
    EXPECT_EQ(Retrato(), antes);
}

// With the accounting integration on, a payable or an advance without its cross reference is told and
// written nowhere; with one, the title carries it and its posting is made. A null condition is written null.
TEST_F(Titulos, PayableAndAdvanceNeedTheirCrossReference) {
    const QString semReferencia =
        "mtError#$#Referência cruzada não cadastrada\npara inclusão de título \nRevenda      : 1\n"
        "Tipo Lcto    : %1\nOperação     : LC - Lançamento\nTipo Cobrança: %2\nCaixa        : Null\n"
        "Banco        : Null\nOrigem       : 1";
    M().TitulosReais = false;
    auto grava = [&](TModuloAberto& m) {
        ASSERT_TRUE(m.cdsCondicoesNota->Locate("CONTADOR", 2));
        // As the single-installment road leaves the counters.
        m.ParcelasProcessadas = 1;
        m.ParcelasProcessadasCR = 1;
        m.ValorTotal = 0;
        m.GravaTituloPagar(1, 1, 7202, "INTERBASE", 0, callback.get(), true);
        const bool erroPagar = m.Erro;
        m.Erro = false;
        m.cdsCondicoesNota->Edit();
        m.cdsCondicoesNota->FieldByName("CONDICAO")->Clear();
        m.cdsCondicoesNota->Post();
        double titulo = 0;
        QString duplicata;
        m.GravaTituloAdiantamento(1, 1, 7202, "INTERBASE", titulo, duplicata, "P", callback.get(), true);
        m.Erro = m.Erro || erroPagar;
    };
    Desfazendo([&] {
        EXPECT_FALSE(NaChamada("N", 7202, grava));
        EXPECT_EQ(mensagens, QStringList({semReferencia.arg("CP - Título a Pagar", "S"),
                                          semReferencia.arg("AD - Adiantamento", "C")}));
        EXPECT_EQ(Valor("select count(*) from FIN_TITULO where FATOPERACAO = 7202"), "0");
    });
    mensagens.clear();
    Executa({"insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
             " BANCO, ORIGEM) values (1, 1, 504, 'CP', 'LC', 'S', null, null, 1)",
             "insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
             " BANCO, ORIGEM) values (1, 1, 505, 'AD', 'LC', 'C', null, null, 1)"});
    Diario("ZqIntegracaoContabil01", "IntegracaoContabil01");
    EXPECT_TRUE(NaChamada("N", 7202, grava));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(
        Linhas("select TIPO || ' ' || TITULO || '/' || DUPLICATA || ' ' || VAL_TITULO || ' ' || REVENDA_REFCRUZADA"
               " || ' ' || REFCRUZADA || ' ' || coalesce(CONDICAO_PAGAMENTO, '-') from FIN_TITULO"
               " where FATOPERACAO = 7202 order by TIPO"),
        QStringList({"AD 1/00 500.00 1 505 -", "CP 9822/01 500.00 1 504 -"}));
    const QStringList lancamentos =
        Diario("ZqIntegracaoContabil01", "IntegracaoContabil01").filter(QRegularExpression("^LancaContabilidade L "));
    ASSERT_EQ(lancamentos.size(), 2) << lancamentos.join('\n').toStdString();
    EXPECT_TRUE(lancamentos[0].startsWith("LancaContabilidade L 1 1 8822 8822 7 null 05/03/2016 0 01 0 9822"))
        << lancamentos[0].toStdString();
    EXPECT_TRUE(lancamentos[1].startsWith("LancaContabilidade L 1 1 8822 8822 7 null 05/03/2016 0 00 0 1"))
        << lancamentos[1].toStdString();
}

// The follow-ups of a new invoice and the re-installment of a vehicle's purchase payable by the commercialization
// policy: a new vehicle's sale through IntegraFinanceiro against a golden snapshot, the customer statistics, the
// index and due date of the vehicle payable by their rules, the used vehicle under guarantee, failing follow-ups,
// the re-installment's edge cases and its all-or-nothing.
#include "platform/rtl/exceptions.h"
#include "tests/data/finance/veiculo_fixture.h"

class Seguimentos : public VeiculoFixture {
protected:
    // The open payable 5301/01 of the vehicle's purchase: its due date, index and kind of index.
    QStringList Titulo() {
        return Linhas("select coalesce(cast(DTA_VENCIMENTO as date), '-') || ' ' || coalesce(INDICE, '-') || ' ' ||"
                      " coalesce(TIPO_INDICE, '-') from FIN_TITULO where TITULO = 5301 and DUPLICATA = '01'");
    }
    // Every payable of the purchase: duplicate, value, status, due date.
    QStringList Compra() {
        return Linhas("select DUPLICATA || ' ' || VAL_TITULO || ' ' || STATUS || ' ' ||"
                      " coalesce(cast(DTA_VENCIMENTO as date), '-') from FIN_TITULO where TITULO = 5301"
                      " order by DUPLICATA");
    }
    // The sale 7410 with every step as written.
    bool Venda() {
        M().TitulosReais = true;
        return Integra("N", 7410);
    }
};

// The sale of the new vehicle: its cash and term titles, the purchase payable re-installed by the policy (copied
// with its amounts to the cent, deleted with its devolution and export row, the paid title told to function 286),
// the formula payable and receivable, the customer's statistics.
TEST_F(Seguimentos, NewVehicleSaleRunsEveryFollowUp) {
    EXPECT_TRUE(Venda());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("venda_veiculo_novo"));
    EXPECT_EQ(Compra(), QStringList({"02 500.00 PT -", "03 3333.00 EM 2016-04-04", "04 3333.00 EM 2016-05-04",
                                     "05 3334.00 EM 2016-06-03"}));
    EXPECT_EQ(Linhas("select VAL_TITULO || ' ' || VAL_PREVISTO_PAGTO_INSS || ' ' || VAL_OUTRAS_ENTIDADES || ' ' ||"
                     " ATUALIZACAO_MONETARIA || ' ' || VAL_RECEITA_BRUTA_ACUM || ' ' || PERC_RECEITA_BRUTA_ACUM || ' '"
                     " || RENAVAM || ' ' || MES_ANO_COMPETENCIA || ' ' || HISTORICO from FIN_TITULO_ORIGEM"),
              QStringList({"10000.00 12.34 1234567.89 0.05 99999.99 7.2500 00123456789 01/2016 "
                           "Compra do veiculo V-3001 GOL"}));
    EXPECT_EQ(Linhas("select USUARIO_DESTINO || ' ' || cast(DTA_MENSAGEM as varchar(30)) || ' ' || ASSUNTO || ' ' ||"
                     " MENSAGEM from GER_MENSAGEM order by USUARIO_DESTINO"),
              QStringList({"7 2016-03-05 14:02:33.0000 AVISO DE TRANSF. TÍTULO A PAGAR O título a pagar: <5301-02> do "
                           "fornecedor: <300> não pode ser alterado a data de emissão e data contábil, por estar com a "
                           "situação diferente de EM-Emitida.",
                           "8 2016-03-05 14:02:34.0000 AVISO DE TRANSF. TÍTULO A PAGAR O título a pagar: <5301-02> do "
                           "fornecedor: <300> não pode ser alterado a data de emissão e data contábil, por estar com a "
                           "situação diferente de EM-Emitida."}));
    EXPECT_EQ(esperas, QList<int>({1000})); // between the two messages, none after the last
}

// Invoice statistics only for a normal sale with receivables (first within 0.001 of zero, largest, last); the last
// purchase and movement date of a sale; only a changed date for any other invoice.
TEST_F(Seguimentos, CustomerStatisticsByKindOfInvoice) {
    struct Caso {
        int operacao;
        double faturado, nota;
        const char* guardado; // VAL_PRIMEIRA_FATURA, VAL_MAIOR_FATURA, DTA_ULTIMO_MOVIMENTO of the customer
        const char* esperado;
    } casos[] = {
        {7410, 0, 1000, "null, null, null", "100 - - - 1000.00 2016-03-05"},
        {7410, 3000, 4000, "0.00, 5000.00, null",
         "100 3000.00/2016-03-05 5000.00/- 3000.00/2016-03-05 4000.00 2016-03-05"},
        {7410, 3000, 4000, "0.01, 1000.00, null",
         "100 0.01/- 3000.00/2016-03-05 3000.00/2016-03-05 4000.00 2016-03-05"},
        {7401, 3000, 0, "null, null, '2016-01-01'", "300 - - - - 2016-03-05"},
        {7401, 3000, 0, "null, null, null", "300 - - - - 2016-03-05"},
    };
    for (const Caso& c : casos) {
        const QString cliente = c.operacao == 7410 ? "100" : "300";
        NoCaso({QString("update FAT_CLIENTE set VAL_PRIMEIRA_FATURA = %1, VAL_MAIOR_FATURA = %2,"
                        " DTA_ULTIMO_MOVIMENTO = %3 where CLIENTE = %4")
                    .arg(QString(c.guardado).section(", ", 0, 0), QString(c.guardado).section(", ", 1, 1),
                         QString(c.guardado).section(", ", 2, 2), cliente)},
               [&] {
                   EXPECT_TRUE(NaChamada("N", c.operacao, [&](TModuloAberto& m) {
                       m.ValorTotalFaturado = c.faturado;
                       m.ValorTotalNota = c.nota;
                   }));
                   EXPECT_EQ(
                       Linhas("select CLIENTE || ' ' || coalesce(VAL_PRIMEIRA_FATURA || '/' ||"
                              " coalesce(cast(DTA_PRIMEIRA_FATURA as date), '-'), '-') || ' ' ||"
                              " coalesce(VAL_MAIOR_FATURA || '/' || coalesce(cast(DTA_MAIOR_FATURA as date), '-'),"
                              " '-') || ' ' || coalesce(VAL_ULTIMA_FATURA || '/' || cast(DTA_ULTIMA_FATURA as"
                              " date), '-') || ' ' || coalesce(VAL_ULTIMA_COMPRA, '-') || ' ' ||"
                              " coalesce(cast(DTA_ULTIMO_MOVIMENTO as date), '-') from FAT_CLIENTE where"
                              " CLIENTE = " +
                              cliente),
                       QStringList({c.esperado}))
                       << c.guardado;
               });
    }
    // The same date is not written again.
    NoCaso({"update FAT_CLIENTE set DTA_ULTIMO_MOVIMENTO = '2016-03-05' where CLIENTE = 300"}, [&] {
        QStringList rastro;
        const int id = conexao->SQLConnection->AddTraceListener([&](const QString& t) { rastro << t; });
        EXPECT_TRUE(NaChamada("N", 7401, [](TModuloAberto&) {}));
        conexao->SQLConnection->RemoveTraceListener(id);
        EXPECT_TRUE(rastro.filter("update fat_cliente").isEmpty()) << rastro.join('\n').toStdString();
    });
}

// The purchase's vehicle payable takes the kind's index values, else the parameters' ones; with none it is left.
TEST_F(Seguimentos, IndexOfTheBoughtVehiclePayable) {
    struct Caso {
        const char* parametro; // INDICE, TIPO_INDICE of FIN_PARAMETRO
        const char* tipo;      // INDICE, TIPO_INDICE of the kind
        const char* esperado;
    } casos[] = {
        {"5, 'IGPM'", "null, null", "2016-02-05 5 IGPM"},
        {"5, 'IGPM'", "7, null", "2016-02-05 7 IGPM"},
        {"null, null", "null, 'TR'", "2016-02-05 - TR"},
        {"null, null", "null, null", "2016-02-05 - -"},
    };
    for (const Caso& c : casos)
        NoCaso({QString("update FIN_PARAMETRO set INDICE = %1, TIPO_INDICE = %2 where EMPRESA = 1 and REVENDA = 1")
                    .arg(QString(c.parametro).section(", ", 0, 0), QString(c.parametro).section(", ", 1, 1)),
                QString("update VEI_TIPO_COMERCIALIZACAO set INDICE = %1, TIPO_INDICE = %2")
                    .arg(QString(c.tipo).section(", ", 0, 0), QString(c.tipo).section(", ", 1, 1))},
               [&] {
                   EXPECT_TRUE(NaChamada("N", 7401, [](TModuloAberto&) {}));
                   EXPECT_EQ(Titulo(), QStringList({c.esperado})) << c.parametro << " / " << c.tipo;
               });
}

// The due date of the sold vehicle's payable by the rule of its kind (else the parameters'), never before the entry
// invoice's date plus the grace; only the first vehicle's; a policy without a range, a rule without values or a
// calendar without working days leave it.
TEST_F(Seguimentos, DueDateOfTheSoldVehiclePayable) {
    const QString regra = "update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = %1,"
                          " TIPO_DIAS_VENCIMENTO = '%2', POLITICA_COMERCIALIZACAO = %3, DIAS_CARENCIA = %4";
    struct Caso {
        const char* nome;
        QStringList preparo;
        const char* esperado;
    } casos[] = {
        {"working days, none", {regra.arg(0).arg("U").arg(0).arg(0)}, "2016-03-05 - -"},
        {"working days, none, grace", {regra.arg(0).arg("U").arg(0).arg(70)}, "2016-03-15 - -"},
        {"working days, negative", {regra.arg(-5).arg("U").arg(0).arg(0)}, "2016-03-05 - -"},
        {"working days from a Saturday", {regra.arg(3).arg("U").arg(0).arg(0)}, "2016-03-09 - -"},
        {"calendar days", {regra.arg(20).arg("C").arg(0).arg(0)}, "2016-03-25 - -"},
        {"policy 0 counts calendar days", {regra.arg(20).arg("P").arg(0).arg(0)}, "2016-03-25 - -"},
        {"policy without a range", {regra.arg(20).arg("P").arg(2).arg(0)}, "2016-02-05 - -"},
        {"parameters",
         {"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = null, POLITICA_COMERCIALIZACAO = null",
          "update FIN_PARAMETRO set DIAS_VENCIMENTO_VEICULO = 10, TIPO_DIAS_VENCIMENTO = 'C' where REVENDA = 1"},
         "2016-03-15 - -"},
        {"no rule",
         {"update VEI_TIPO_COMERCIALIZACAO set DIAS_VENCIMENTO_VEICULO = null, POLITICA_COMERCIALIZACAO = null"},
         "2016-02-05 - -"},
        {"bank guarantee",
         {regra.arg(20).arg("C").arg(0).arg(0),
          "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, BANCO) values (1, 1, 8401, 341)",
          "update FIN_BANCO set DIAS_VENCTO_APOS_VENDA = 15 where BANCO = 341"},
         "2016-03-20 - -"},
        {"calendar without working days",
         {regra.arg(3).arg("U").arg(0).arg(0),
          "execute block as declare d date = '2016-03-05'; declare i integer = 0; begin while (i < 3700) do begin"
          " insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, :d, 'F');"
          " d = d + 1; i = i + 1; end end"},
         "2016-02-05 - -"},
    };
    for (const Caso& c : casos)
        NoCaso(c.preparo, [&] {
            EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {})) << c.nome;
            EXPECT_EQ(Titulo(), QStringList({c.esperado})) << c.nome;
            EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where TITULO = 5301"), QStringList({"2"})) << c.nome;
        });

    // Two new vehicles on the sale: only the first one's payable moves.
    NoCaso(
        {regra.arg(20).arg("C").arg(0).arg(0),
         "insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, ORDEM, VEICULO) values (1, 1, 9740, '1', 'V21', 0, 2, 'V-3002')",
         "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO, TIPO_COMERCIALIZACAO, EMPRESA_NFENTRADA,"
         " REVENDA_NFENTRADA, NUMERO_NOTA_NFENTRADA, SERIE_NOTA_NFENTRADA, TIPO_TRANSACAO_NFENTRADA,"
         " CONTADOR_NFENTRADA) values (1, 'V-3002', 'N', 'POL', 1, 1, 5302, '1', 'V11', 0)",
         "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
         " CONTADOR, FATOPERACAO, OPERACAO, CLIENTE, DTA_DOCUMENTO) values (1, 1, 5302, '1', 'V11', 0, 7402, 8402,"
         " 300, '2016-01-05')",
         "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO,"
         " DTA_VENCIMENTO) values (1, 1, 5302, '01', 300, 'CP', 'EM', 8402, '2016-02-10')"},
        [&] {
            EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {}));
            EXPECT_EQ(Titulo(), QStringList({"2016-03-25 - -"}));
            EXPECT_EQ(Linhas("select cast(DTA_VENCIMENTO as date) from FIN_TITULO where TITULO = 5302"),
                      QStringList({"2016-02-10"}));
        });
}

// The payable of a used vehicle under bank guarantee in the contact's proposal is due the parameter's working days
// after the invoice; without the parameter it is left.
TEST_F(Seguimentos, UsedVehicleUnderGuarantee) {
    const QStringList usado{
        "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'U-9001', 'U')",
        "insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO) values (1, 1, 50, 84, 'U-9001')",
        "insert into VEI_GARANTIA_BANCARIA (EMPRESA, REVENDA, OPERACAO, BANCO, VEICULO) values (1, 1, 8501, 341,"
        " 'U-9001')",
        "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO, DTA_VENCIMENTO)"
        " values (1, 1, 6001, '01', 300, 'CP', 'EM', 8501, '2016-02-01')"};
    for (const auto& [dias, esperado] : {std::pair{"2", "2016-03-08"}, std::pair{"null", "2016-02-01"}})
        NoCaso(usado + QStringList{QString("update FIN_PARAMETRO set DIAS_VENCTO_VEICULO_GARANTIA = %1").arg(dias)},
               [&] {
                   EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto&) {}));
                   EXPECT_EQ(Linhas("select cast(DTA_VENCIMENTO as date) from FIN_TITULO where TITULO = 6001"),
                             QStringList({esperado}));
               });
}

// A follow-up whose update fails leaves the answer true and the titles of the sale committed.
TEST_F(Seguimentos, FailingFollowUpsKeepTheSale) {
    InjetaFalha("FAT_CLIENTE", "1 = 1");
    EXPECT_TRUE(Venda());
    EXPECT_EQ(Linhas("select count(*) from FIN_TITULO where OPERACAO = 8410"), QStringList({"6"}));
    EXPECT_EQ(Linhas("select coalesce(VAL_ULTIMA_COMPRA, '-') from FAT_CLIENTE where CLIENTE = 100"),
              QStringList({"-"}));
}

// The re-installment replaces exactly one open title under the policy's origins, with its duplicates after the
// last numeric one; two open titles or a condition without installments change nothing.
TEST_F(Seguimentos, ReinstallmentReplacesOneOpenTitleOnly) {
    M().SeguimentosReais = false;
    struct Caso {
        const char* nome;
        QStringList preparo;
        QStringList esperado;
        int copias;
    } casos[] = {
        {"a duplicate that is not a number",
         {"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS, OPERACAO, VAL_TITULO)"
          " values (1, 1, 5301, 'AB', 300, 'CP', 'PT', 8401, 1.00)"},
         {"02 500.00 PT -", "03 3333.00 EM 2016-04-04", "04 3333.00 EM 2016-05-04", "05 3334.00 EM 2016-06-03",
          "AB 1.00 PT -"},
         1},
        {"two open titles",
         {"update FIN_TITULO set STATUS = 'EM' where TITULO = 5301"},
         {"01 10000.00 EM 2016-02-05", "02 500.00 EM -"},
         0},
        {"a condition without installments",
         {"delete from FAT_CONDICAO_DIAS where CONDICAO = 20"},
         {"01 10000.00 EM 2016-02-05", "02 500.00 PT -"},
         0},
    };
    for (const Caso& c : casos)
        NoCaso(c.preparo, [&] {
            EXPECT_TRUE(NaChamada("N", 7410, [](TModuloAberto& m) {
                m.iPvCondicaoPolitica = 20;
                m.ReparcelaTituloPolitica(1, 1, 8401, 1);
            })) << c.nome;
            EXPECT_EQ(Compra(), c.esperado) << c.nome;
            EXPECT_EQ(Linhas("select count(*) from FIN_TITULO_ORIGEM"), QStringList({QString::number(c.copias)}))
                << c.nome;
        });
}

// A failing new installment fails the call with the database's error: the old title, its devolution and export row
// stay, and no copy is left.
TEST_F(Seguimentos, ReinstallmentIsAllOrNothing) {
    const QStringList antes = Retrato();
    InjetaFalha("FIN_TITULO", "new.TITULO = 5301 and new.DUPLICATA = '04'");
    try {
        Venda();
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Falha injetada pelo teste")) << e.Message.toStdString();
    }
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(Linhas("select count(*) from VWB_NOTAS_FA3"), QStringList({"1"}));
}

// The return loaders and writers, run inside the return road of invoice 9741 (operation 7410, returning sale
// 7400 of customer 100): tables of the matching cases and of the settlement steps, each case rolled back after.
#include "data/finance/nota_fiscal_devolucao.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

namespace {

// Always two decimals, so 300 prints as "300.00", the same form the expected strings use.
QString Dinheiro(double v) {
    return QString::number(v, 'f', 2);
}

// An original title and what the loader decided; "-" when nothing is to be written for it.
QString Descreve(const TTituloOrigem& t) {
    // Both amounts below 0.001 count as nothing decided, which absorbs double residue: dev=0 and
    // pag=0 give "CR 9740/02 -".
    const QString titulo = QString("%1 %2/%3").arg(t.FTipo).arg(t.FTitulo).arg(t.FDuplicata);
    if (t.FValorDevolucao < 0.001 && t.FValorPagamento < 0.001) return titulo + " -";
    return titulo + QString(" dev=%1 pag=%2 %3")
                        .arg(Dinheiro(t.FValorDevolucao), Dinheiro(t.FValorPagamento), t.FStatusDevolucao);
}

// A card or cost-formula title: returned or not.
QString DescreveDevolver(const TTituloOrigem& t) {
    // Goes by the FDevolver flag, not by the amounts, so a returned title with a zero value still
    // prints its value and status.
    const QString titulo = QString("%1 %2/%3").arg(t.FTipo).arg(t.FTitulo).arg(t.FDuplicata);
    return t.FDevolver ? titulo + QString(" dev=%1 %2").arg(Dinheiro(t.FValorDevolucao), t.FStatusDevolucao)
                       : titulo + " -";
}

QString Descreve(const TTituloDiferenca& d) {
    // Each arg call fills the lowest placeholders still open, so the two-string call fills %3 and
    // %4 and the four-string call fills %6 to %9; reordering the calls would shift every field.
    return QString("%1 %2/%3 %4 cli=%5 val=%6 venc=%7 cobr=%8 banco=%9")
               .arg(d.FTipo)
               .arg(d.FTitulo)
               .arg(d.FDuplicata, d.FPagarReceber)
               .arg(d.FCliente)
               .arg(Dinheiro(d.FValorTitulo), rtl::DateTimeToStr(d.FDataVencimento), d.FTipoCobranca, d.FBanco) +
           QString(" origem=%1 ref=%2").arg(d.FOrigem, d.FRefCruzada);
}

// Works for any list with Count() and Get(i); the describer receives the dereferenced item.
template <class L, class F> QStringList Lista(const L& lista, F descreve) {
    QStringList linhas;
    for (int i = 0; i < lista.Count(); ++i)
        linhas << descreve(*lista.Get(i));
    return linhas;
}

// A title of sale 7400 (operation 8740) of customer 100, origin 1, collection "C".
QString Titulo(const char* tipo, int titulo, const char* duplicata, double valor, const char* status, int condicao) {
    // Fills %1 with the title, %2 and %3 with duplicate and type in one call, then value, status
    // and condition; the sale 7400, operation 8740 and department 30 are fixed, as TituloDaVenda
    // assumes.
    return QString("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER,"
                   " VAL_TITULO, STATUS, FATOPERACAO, OPERACAO, DEPARTAMENTO, CONDICAO, ORIGEM, TIPO_COBRANCA)"
                   " values (1, 1, %1, '%2', 100, '%3', 'R', %4, '%5', 7400, 8740, 30, %6, 1, 'C')")
        .arg(titulo)
        .arg(duplicata, tipo)
        .arg(valor)
        .arg(status)
        .arg(condicao);
}

// A single payment, number 1, for the given customer; the cost-formula case passes 900 instead of
// the default 100.
QString Pagamento(const char* tipo, int titulo, const char* duplicata, double valor, int cliente = 100) {
    return QString("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                   " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, %1, '%2', %3, '%4', 1, %5)")
        .arg(titulo)
        .arg(duplicata)
        .arg(cliente)
        .arg(tipo)
        .arg(valor);
}

// The item of a title of sale 7400 as the loaders fill it (customer 100, department 30, origin 1, collection "C").
TTituloOrigem TituloDaVenda(const char* tipo, int titulo, const char* duplicata) {
    // Amounts, devolution status and flags keep their defaults; each test sets what the writer
    // under test reads.
    TTituloOrigem t;
    t.FEmpresa = t.FRevenda = 1;
    t.FOperacao = 8740;
    t.FTitulo = titulo;
    t.FDuplicata = duplicata;
    t.FCliente = 100;
    t.FTipo = tipo;
    t.FStatus = "EM";
    t.FTipoCobranca = "C";
    t.FOrigem = "1";
    t.FDepartamento = 30;
    return t;
}

} // namespace

// Every test adds the return scenario on top of the base seed that SetUp loads.
class Devolucao : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("nota_fiscal_devolucao");
    }
    // Runs the routine in the return road of operation 7410 after the statements, with the return condition
    // current (its value replaced when one is given) and its days loaded; the call is rolled back after.
    void NaDevolucao(const QStringList& comandos, int condicao, double valor,
                     const std::function<void(TModuloAberto&, TNotaFiscalDevolucao&)>& rotina) {
        // Stays false when the hooked step never comes or an assertion leaves the lambda early,
        // and the check after the call then fails the case instead of passing it empty.
        bool rodou = false;
        // The statements run inside the call's own transaction, so they vanish with the rollback
        // and the next case sees the seeded data again.
        NaChamada("D", 7410, [&](TModuloAberto& m) {
            for (const QString& c : comandos)
                conexao->SQLConnection->ExecuteDirect(c);
            // ASSERT inside a lambda only returns from the lambda; the rodou flag is what reports
            // that to the test.
            ASSERT_TRUE(m.cdsCondicoesNota->Locate("CONDICAO", condicao));
            // Zero means keep the seeded value of the condition.
            if (valor != 0) {
                m.cdsCondicoesNota->Edit();
                m.cdsCondicoesNota->FieldByName("VAL_OPERACAO_CONDICAO")->SetAsFloat(valor);
                m.cdsCondicoesNota->Post();
            }
            m.CarregaCondicaoDias(1);
            ASSERT_NE(m.NotaFiscalDevolucao, nullptr);
            rotina(m, *m.NotaFiscalDevolucao);
            rodou = true;
            // Setting Erro here is what makes every case of a table independent of the ones before
            // it.
            m.Erro = true; // the call rolls back
        });
        EXPECT_TRUE(rodou);
    }
    // ProcessaDevolucao as written, on the call's return object.
    void Processa(TModuloAberto& m) {
        // The flag is on only for the span of this call and is switched off right after it.
        m.TitulosReais = true;
        m.ProcessaDevolucao(1, 1, 7410, "INTERBASE", 'D', callback.get());
        m.TitulosReais = false;
    }
};

// Card condition 22 takes 500.00: 300.00 goes wholly to 1/01 (DE) and 200.00 to 1/02, which stays
// PP. Titles are taken by duplicate even though 02 was inserted first. With 100.00 only, the
// 400.00 left becomes a payable, or an advance under setting 2. A title already paid is skipped,
// and the condition 21 receivable is not touched.
TEST_F(Devolucao, CardConditionReturnsTheCardTitlesInOrderAndQueuesWhatIsLeft) {
    const struct Caso {
        const char* nome;
        QStringList titulos;
        QStringList itens, diferencas;
    } casos[] = {
        {"300.00 and 400.00",
         {Titulo("CT", 1, "02", 400, "PP", 22), Titulo("CT", 1, "01", 300, "EM", 22)},
         {"CT 1/01 dev=300.00 DE", "CT 1/02 dev=200.00 PP"},
         {}},
        {"100.00 only",
         {Titulo("CT", 1, "01", 100, "EM", 22)},
         {"CT 1/01 dev=100.00 DE"},
         {"CP 9741/01 P cli=100 val=400.00 venc=05/03/2016 cobr=S banco=900 origem=1 ref=null"}},
        // The dealer asks for advances; a setting that is neither payables nor advances gives a payable.
        {"rest as an advance",
         {Titulo("CT", 1, "01", 100, "EM", 22), "update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2"},
         {"CT 1/01 dev=100.00 DE"},
         {"AD 1/00 P cli=100 val=400.00 venc=05/03/2016 cobr=S banco=900 origem=1 ref=null"}},
        {"rest under an unknown setting",
         {Titulo("CT", 1, "01", 100, "EM", 22), "update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 3"},
         {"CT 1/01 dev=100.00 DE"},
         {"CP 9741/01 P cli=100 val=400.00 venc=05/03/2016 cobr=S banco=900 origem=1 ref=null"}},
        {"a paid title is passed over",
         {Titulo("CT", 1, "01", 300, "PT", 22), Pagamento("CT", 1, "01", 300), Titulo("CT", 1, "02", 500, "PP", 22),
          Titulo("CR", 9740, "01", 900, "EM", 21)},
         {"CT 1/01 -", "CT 1/02 dev=500.00 PT"},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Condition 22 with its value forced to 500.00 in every case.
        NaDevolucao(c.titulos, 22, 500, [&](TModuloAberto&, TNotaFiscalDevolucao& d) {
            d.CarregaTitulosOrigem("T", 7400, callback.get());
            EXPECT_EQ(Lista(d.FTitulosCartao, DescreveDevolver), c.itens);
            EXPECT_EQ(Lista(d.FTitulosDiferenca, [](const TTituloDiferenca& t) { return Descreve(t); }), c.diferencas);
        });
    }
}

TEST_F(Devolucao, CostFormulaTitleMarkedToGoBackIsReturnedAndItsPaidPartMadeUp) {
    // Customer 900 paid 300.00 of 5740/01 before the return.
    NaDevolucao({Pagamento("CP", 5740, "01", 300, 900)}, 21, 0, [&](TModuloAberto&, TNotaFiscalDevolucao& d) {
        d.CarregaTitulosOrigem("FC", 7400, callback.get());
        // 5741/01 is not marked: ignored.
        EXPECT_EQ(Lista(d.FTitulosFormulaCusteio, DescreveDevolver), QStringList({"CP 5740/01 dev=700.00 DE"}));
        // The paid 300.00 comes back to customer 900 as a payable with origin 2 and cross
        // reference 601.
        EXPECT_EQ(Lista(d.FTitulosDiferenca, [](const TTituloDiferenca& t) { return Descreve(t); }),
                  QStringList({"CP 9741/01 P cli=900 val=300.00 venc=05/03/2016 14:02:33 cobr=S banco=null "
                               "origem=2 ref=601"}));
    });
}

// The customer's setting decides the order: C takes duplicates upward, the seeded order downward.
// With one 300.00 title, a 500.00 return and a 100.00 advance, 100.00 is paid from the advance and
// 200.00 returned, leaving 300.00 as a difference. With a 400.00 advance, 300.00 pays the title
// whole (PT), the whole 500.00 becomes a difference and 100.00 stays. With 250.00 and 100.00,
// 200.00 is returned and 50.00 is left.
TEST_F(Devolucao, TermConditionIsPlacedOnTheSaleTitlesInTheCustomersOrder) {
    const QString prazo01 = Titulo("CR", 9740, "01", 300, "EM", 21);
    const QString prazo02 = Titulo("CR", 9740, "02", 300, "EM", 21);
    const QString prazo03 = Titulo("CR", 9740, "03", 300, "EM", 21);
    const QString ordemC = "update FAT_CLIENTE set COMO_ABATER_TITULOS_DEVOLUCAO = 'C' where CLIENTE = 100";
    const QString diferenca = "CP 9741/01 P cli=100 val=%1 venc=04/04/2016 cobr=S banco=null origem=2 ref=601";
    const struct Caso {
        const char* nome;
        QStringList comandos;
        // valor replaces the condition's value, adiantamento is the trade-in balance before the
        // load, and adiantamentoDepois is what the load must leave of it.
        double valor, adiantamento;
        QStringList itens, diferencas;
        double adiantamentoDepois;
    } casos[] = {
        {"order C",
         {ordemC, prazo01, prazo02},
         500,
         0,
         {"CR 9740/01 dev=300.00 pag=0.00 DE", "CR 9740/02 dev=200.00 pag=0.00 EM"},
         {},
         0},
        {"order D",
         {prazo01, prazo02},
         500,
         0,
         {"CR 9740/02 dev=300.00 pag=0.00 DE", "CR 9740/01 dev=200.00 pag=0.00 EM"},
         {},
         0},
        {"advance balance 100.00",
         {ordemC, prazo01},
         500,
         100,
         {"CR 9740/01 dev=200.00 pag=100.00 DE"},
         {diferenca.arg("300.00")},
         0},
        {"advance balance 400.00",
         {ordemC, prazo01},
         500,
         400,
         {"CR 9740/01 dev=0.00 pag=300.00 PT"},
         {diferenca.arg("500.00")},
         100},
        {"rest used up in the middle",
         {ordemC, prazo01, prazo02, prazo03},
         300,
         0,
         {"CR 9740/01 dev=300.00 pag=0.00 DE", "CR 9740/02 -", "CR 9740/03 -"},
         {},
         0},
        {"customer without order",
         {"update FAT_CLIENTE set COMO_ABATER_TITULOS_DEVOLUCAO = null", prazo01},
         500,
         100,
         {},
         {},
         100},
        // The advance and the return together settle no more than the title has open.
        {"advance and return above the title",
         {ordemC, prazo01},
         250,
         100,
         {"CR 9740/01 dev=200.00 pag=100.00 DE"},
         {diferenca.arg("50.00")},
         0},
        {"the proposal's receivable",
         {ordemC,
          "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, VAL_OPERACAO_CONDICAO,"
          " FAT_NUMCONDICAO) values (1, 1, 7400, 27, 4, 300.00, 4)",
          "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS, OPERACAO,"
          " PROPOSTA) values (1, 1, 77, '00', 100, 'AD', 300, 'PT', 8740, 44)",
          "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, VAL_TITULO, STATUS, OPERACAO,"
          " PROPOSTA) values (1, 1, 9740, '01', 100, 'CR', 300, 'EM', 8899, 44)"},
         100,
         0,
         {"CR 9740/01 dev=100.00 pag=0.00 EM"},
         {},
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NaDevolucao(c.comandos, 21, c.valor, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
            // Set before the load because the loader draws the advance from this balance and
            // writes back what is left.
            m.ValorAdTroco = c.adiantamento;
            d.CarregaTitulosOrigem("F", 7400, callback.get());
            EXPECT_EQ(Lista(d.FTitulosFatDupFinanADCR, [](const TTituloOrigem& t) { return Descreve(t); }), c.itens);
            EXPECT_EQ(Lista(d.FTitulosDiferenca, [](const TTituloDiferenca& t) { return Descreve(t); }), c.diferencas);
            EXPECT_DOUBLE_EQ(m.ValorAdTroco, c.adiantamentoDepois);
        });
    }
}

// Lists grow across loads. The first load, of 300.00, takes 9740/01 whole and marks 02 "-". The
// second load, of 200.00, passes over 01 and appends 02 again with 200.00, so 02 shows twice.
TEST_F(Devolucao, SecondTermConditionPassesOverATitleTakenWhole) {
    NaDevolucao({"update FAT_CLIENTE set COMO_ABATER_TITULOS_DEVOLUCAO = 'C' where CLIENTE = 100",
                 Titulo("CR", 9740, "01", 300, "EM", 21), Titulo("CR", 9740, "02", 300, "EM", 21)},
                21, 300, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
                    d.CarregaTitulosOrigem("F", 7400, callback.get());
                    // The dataset is still on condition 21, where NaDevolucao positioned it.
                    m.cdsCondicoesNota->Edit();
                    m.cdsCondicoesNota->FieldByName("VAL_OPERACAO_CONDICAO")->SetAsFloat(200);
                    m.cdsCondicoesNota->Post();
                    d.CarregaTitulosOrigem("N", 7400, callback.get());
                    EXPECT_EQ(Lista(d.FTitulosFatDupFinanADCR, [](const TTituloOrigem& t) { return Descreve(t); }),
                              QStringList({"CR 9740/01 dev=300.00 pag=0.00 DE", "CR 9740/02 -",
                                           "CR 9740/02 dev=200.00 pag=0.00 EM"}));
                    EXPECT_EQ(d.FTitulosDiferenca.Count(), 0);
                });
}

// Add stores a copy and returns its index, so changing t afterwards leaves item 0 at 10.
// SetTituloOrigem takes over the unique_ptr. An index past the end or below zero raises
// EListError.
TEST_F(Devolucao, ListsOwnCopiesAndCheckTheirIndex) {
    TListaTitulosOrigem lista;
    TTituloOrigem t;
    // A fresh item starts at zero, empty and false.
    EXPECT_EQ(t.FTitulo, 0);
    EXPECT_TRUE(t.FDuplicata.isEmpty());
    EXPECT_FALSE(t.FDevolver);
    t.FTitulo = 10;
    EXPECT_EQ(lista.Add(t), 0);
    t.FTitulo = 11;
    EXPECT_EQ(lista.Add(t), 1);
    EXPECT_EQ(lista.GetTituloOrigem(0)->FTitulo, 10);
    auto novo = std::make_unique<TTituloOrigem>();
    novo->FTitulo = 12;
    lista.SetTituloOrigem(0, std::move(novo));
    EXPECT_EQ(lista.GetTituloOrigem(0)->FTitulo, 12);
    EXPECT_THROW(lista.GetTituloOrigem(2), rtl::EListError);
    EXPECT_THROW(lista.SetTituloOrigem(-1, std::make_unique<TTituloOrigem>()), rtl::EListError);
}

// Each load of condition 24 queues one 200.00 difference for customer 100, and two loads give two
// of the same key. Processing numbers them 01 and 02. In the apart case, a copy for customer 900
// sits between them and gets its own 01, so numbering goes by key, not by position in the list.
TEST_F(Devolucao, DifferenceTitlesOfOneKeyTakeTheNextFreeInstallment) {
    // Two of one key next to each other, and two apart with another key between them.
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "apart" : "adjacent");
        NaDevolucao({}, 24, 0, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
            d.CarregaTitulosOrigem("P", 7400, callback.get());
            if (apart) {
                // A copy with a changed customer is a different key.
                TTituloDiferenca outro = *d.FTitulosDiferenca.GetTituloDiferenca(0);
                outro.FCliente = 900;
                d.FTitulosDiferenca.Add(outro);
            }
            d.CarregaTitulosOrigem("P", 7400, callback.get());
            Processa(m);
            EXPECT_FALSE(m.Erro);
            EXPECT_EQ(Linhas("select DUPLICATA || ' ' || CLIENTE || ' ' || VAL_TITULO from FIN_TITULO"
                             " where FATOPERACAO = 7410 order by CLIENTE, DUPLICATA"),
                      apart ? QStringList({"01 100 200.00", "02 100 200.00", "01 900 200.00"})
                            : QStringList({"01 100 200.00", "02 100 200.00"}));
        });
    }
}

TEST_F(Devolucao, DevolutionStepsByAccountingAndEarlierFailure) {
    const QStringList titulos{Titulo("CR", 9740, "01", 300, "EM", 21),
                              "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, FATOPERACAO, OPERACAO, VAL_TITULO)"
                              " values (1, 1, 7410, 8740, 300)"};
    // A new item on each call, so one writer's changes never reach the next.
    auto titulo = [] {
        TTituloOrigem t = TituloDaVenda("CR", 9740, "01");
        t.FValorDevolucao = 100;
        t.FStatusDevolucao = "PP";
        t.FHistoricoDevolucao = "Teste";
        return t;
    };
    auto estado = [this] {
        // One row from RDB$DATABASE: Firebird's list() of devolutions as number=value, " op n"
        // only when OPERACAO is set (the null concatenation gives ''), then the status of 9740 and
        // the count of origin rows.
        return Linhas("select (select list(NRO_DEVOLUCAO || '=' || VAL_DEVOLUCAO || coalesce(' op ' || OPERACAO, ''))"
                      " from FIN_DEVOLUCAO) || ' status ' || (select STATUS from FIN_TITULO where TITULO = 9740)"
                      " || ' origem ' || (select count(*) from FIN_TITULO_ORIGEM) from RDB$DATABASE");
    };

    // An accounted devolution without cross reference writes nothing and ends the next accounted one too; an
    // unaccounted one after the failure writes its row and leaves status and origin rows alone.
    NaDevolucao(titulos, 21, 0, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
        TTituloOrigem semRef = titulo();
        // A collection type with no cross reference; the message sent names it.
        semRef.FTipoCobranca = "X";
        d.DevolveTitulo(semRef, "INTERBASE", callback.get(), true);
        EXPECT_TRUE(m.Erro);
        EXPECT_TRUE(mensagens.join('\n').contains("Tipo Cobrança: X")) << mensagens.join('\n').toStdString();
        TTituloOrigem contabil = titulo();
        // Once Erro is set, the next accounted devolution writes nothing.
        d.DevolveTitulo(contabil, "INTERBASE", callback.get(), true);
        EXPECT_EQ(Valor("select count(*) from FIN_DEVOLUCAO"), "0");
        TTituloOrigem semContabil = titulo();
        // The unaccounted writer still writes its row: number 1 with 100.00. Status stays EM, the
        // origin row stays, and no operation is numbered.
        d.DevolveTitulo(semContabil, "INTERBASE", callback.get(), false);
        EXPECT_EQ(estado(), QStringList({"1=100.00 status EM origem 1"}));
        EXPECT_EQ(Valor("select count(*) from GER_OPERACAO"), "0");
    });

    // Without a failure: the accounted devolution and a second one, numbered 2; the status and the origin rows.
    NaDevolucao(titulos, 21, 0, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
        TTituloOrigem t = titulo();
        // The same item twice: the accounted one gets operation 1, the unaccounted one is numbered
        // 2 without an operation; the status becomes PP and the origin rows are deleted.
        d.DevolveTitulo(t, "INTERBASE", callback.get(), true);
        d.DevolveTitulo(t, "INTERBASE", callback.get(), false);
        EXPECT_FALSE(m.Erro);
        EXPECT_EQ(estado(), QStringList({"1=100.00 op 1,2=100.00 status PP origem 0"}));
        // The CR LF between invoice and history reads as \r\n because TextoValor escapes line
        // breaks.
        EXPECT_EQ(Linhas("select HISTORICO from FIN_DEVOLUCAO where NRO_DEVOLUCAO = 1"),
                  QStringList({"Nota Fiscal Devolução: 9741\\r\\nTeste"}));
        // Exactly one posting with these arguments in the accounting library's journal.
        const QStringList diario = Diario("ZqIntegracaoContabil01", "IntegracaoContabil01");
        EXPECT_TRUE(diario.filter("LancaContabilidade D 1 1 1 8740 7 null 0 0 01 604 9740").size() == 1)
            << diario.join('\n').toStdString();
    });
}

// A cash box, bank or origin that is not a number stops the accounted writer before it writes.
TEST_F(Devolucao, OriginThatIsNotANumberStopsTheAccountedWriter) {
    // The origin "1a" is not a number; the writer sets Erro and leaves neither a payment nor an
    // operation.
    NaDevolucao({Titulo("CR", 9740, "01", 300, "EM", 21)}, 21, 0, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
        TTituloOrigem t = TituloDaVenda("CR", 9740, "01");
        t.FOrigem = "1a";
        t.FValorPagamento = 50;
        t.FIntegraPeloTitulo = true;
        d.BaixaTituloPorConta(t, "INTERBASE", callback.get());
        EXPECT_TRUE(m.Erro);
        EXPECT_EQ(Valor("select count(*) from FIN_TITULO_PAGAMENTO") + Valor("select count(*) from GER_OPERACAO"),
                  "00");
    });
}

// The advance title AD 1/00 is paid for its whole value and becomes PT in each case. The three
// rows fix, for each payment and balance, whether a payable difference comes out and of how much.
TEST_F(Devolucao, TradeInAdvanceIsSettledAndItsBalanceMayCallForATitle) {
    const struct Caso {
        double pagamento, saldo;
        QStringList diferencas;
    } casos[] = {
        {500, 500, {"CP 9741/01 P cli=100 val=500.00 venc=04/04/2016 cobr=S banco=null origem=2 ref=601"}},
        {500, 200, {"CP 9741/01 P cli=100 val=300.00 venc=04/04/2016 cobr=S banco=null origem=2 ref=601"}},
        {100, 200, {}},
    };
    for (const Caso& c : casos) {
        // The trace reads, for instance, "500 with 200 left".
        SCOPED_TRACE(QString("%1 with %2 left").arg(c.pagamento).arg(c.saldo).toStdString());
        NaDevolucao({Titulo("AD", 1, "00", c.pagamento, "EM", 23)}, 21, 0,
                    [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
                        TTituloOrigem t = TituloDaVenda("AD", 1, "00");
                        t.FValorPagamento = c.pagamento;
                        m.ValorAdTroco = c.saldo;
                        d.BaixaAdiantamentoTroco(t, "INTERBASE", callback.get());
                        EXPECT_FALSE(m.Erro);
                        EXPECT_EQ(Linhas("select P.VAL_PAGAMENTO || ' ' || T.STATUS from FIN_TITULO_PAGAMENTO P"
                                         " join FIN_TITULO T on T.TITULO = P.TITULO and T.TIPO = P.TIPO"),
                                  QStringList({Dinheiro(c.pagamento) + " PT"}));
                        EXPECT_EQ(Lista(d.FTitulosDiferenca, [](const TTituloDiferenca& t) { return Descreve(t); }),
                                  c.diferencas);
                        if (!c.diferencas.isEmpty()) {
                            EXPECT_EQ(d.FTitulosDiferenca.GetTituloDiferenca(0)->FHistorico,
                                      "Título gerado no processo de devolução automática referente ao adiantamento "
                                      "de troco na troca 1 - 00");
                        }
                    });
    }
}

// With no cross reference the title is written without one and not posted. With 601 it stores 601
// and dealer 1 and posts once. With -1 the lookup fails, Erro is set and no title is written.
TEST_F(Devolucao, DifferenceTitleIsPostedOnlyWithACrossReference) {
    const struct Caso {
        const char* refCruzada;
        bool erro;
        QStringList linhas;
        int lancamentos;
    } casos[] = {
        {"null", false, {"200.00 - -"}, 0},
        {"601", false, {"200.00 601 1"}, 1},
        // Not found by the lookup (its message was sent): not written.
        {"-1", true, {}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.refCruzada);
        NaDevolucao({}, 24, 0, [&](TModuloAberto& m, TNotaFiscalDevolucao& d) {
            d.CarregaTitulosOrigem("P", 7400, callback.get());
            // The first queued difference, changed in place before the write.
            TTituloDiferenca& t = *d.FTitulosDiferenca.GetTituloDiferenca(0);
            t.FRefCruzada = c.refCruzada;
            t.FRevendaRefCruzada = 1;
            // Read once and discarded, so the count after the write sees only this write's
            // postings.
            Diario("ZqIntegracaoContabil01", "IntegracaoContabil01");
            d.GravaTituloDiferenca(t, "INTERBASE", callback.get());
            EXPECT_EQ(m.Erro, c.erro);
            EXPECT_EQ(Linhas("select VAL_TITULO || ' ' || coalesce(cast(REFCRUZADA as varchar(10)), '-') || ' '"
                             " || coalesce(cast(REVENDA_REFCRUZADA as varchar(10)), '-') from FIN_TITULO"
                             " where FATOPERACAO = 7410"),
                      c.linhas);
            EXPECT_EQ(Diario("ZqIntegracaoContabil01", "IntegracaoContabil01").filter("LancaContabilidade A").size(),
                      c.lancamentos);
        });
    }
}

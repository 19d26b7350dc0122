// Cancellations through IntegraFinanceiro kind "C": the treatment of each kind of launched title, advance uses,
// shared titles returned in part, the automatic devolution with its credit and alert, all-or-nothing and bad
// input. Each case runs in a transaction of the test that is rolled back after it.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

namespace {

// A title of operation 8750 (customer 100) or of another operation and customer; more columns may follow.
QString Titulo(const QString& tipo, int titulo, const QString& duplicata, const QString& valor,
               const QString& colunas = QString(), const QString& valores = QString(), int operacao = 8750,
               int cliente = 100, const QString& status = "EM") {
    // Builds an insert for one FIN_TITULO row. PAGAR_RECEBER is 'P' only for kind "CP" and 'R' for
    // every other kind, and EXCLUI_TITULO_NA_DEVOLUCAO is always 'S'. The extra columns and values
    // are each added with a leading comma only when non-empty, so they must be given as a matching
    // pair. For example, Titulo("CR", 9750, "01", "1000.00") gives values (1, 1, 9750, '01', 100,
    // 'CR', 'R', 1000.00, 'EM', 8750, 'S'). A caller that wants a payable of another kind can
    // replace the "'R', <valor>" text.
    return QString("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, "
                   "VAL_TITULO, STATUS, OPERACAO, EXCLUI_TITULO_NA_DEVOLUCAO%1) values (1, 1, %2, '%3', %4, '%5', "
                   "'%6', %7, '%8', %9, 'S'%10)")
        .arg(colunas.isEmpty() ? "" : ", " + colunas)
        .arg(titulo)
        .arg(duplicata)
        .arg(cliente)
        .arg(tipo)
        .arg(tipo == "CP" ? "P" : "R")
        .arg(valor)
        .arg(status)
        .arg(operacao)
        .arg(valores.isEmpty() ? "" : ", " + valores);
}

// The payment is always written with TIPO_COBRANCA 'C'. Without mais, the row has no operation,
// revenda or date of payment.
QString Pagamento(const QString& tipo, int titulo, const QString& duplicata, int nro, const QString& valor,
                  int cliente = 100, const QString& mais = QString()) {
    // A non-empty mais adds the three columns OPERACAO, REVENDA_PAGAMENTO and DTA_PAGAMENTO, so it
    // must hold exactly three values in that order, such as "8750, 1, '2016-03-05'". The valor is
    // spliced in unquoted as a numeric literal.
    return QString("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, "
                   "NRO_PAGAMENTO, VAL_PAGAMENTO, TIPO_COBRANCA%1) values (1, 1, %2, '%3', %4, '%5', %6, %7, 'C'%8)")
        .arg(mais.isEmpty() ? "" : ", OPERACAO, REVENDA_PAGAMENTO, DTA_PAGAMENTO")
        .arg(titulo)
        .arg(duplicata)
        .arg(cliente)
        .arg(tipo)
        .arg(nro)
        .arg(valor)
        .arg(mais.isEmpty() ? "" : ", " + mais);
}

QString Condicao(int operacao, int condicao, int contador, const QString& valor) {
    // The counter fills both CONTADOR and FAT_NUMCONDICAO because %3 appears twice. For example,
    // Condicao(7500, 1, 2, "250.00") adds condition 1 with counter and condition number 2, worth
    // 250.00.
    return QString("insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, "
                   "VAL_OPERACAO_CONDICAO, FAT_NUMCONDICAO) values (1, 1, %1, %2, %3, %4, %3)")
        .arg(operacao)
        .arg(condicao)
        .arg(contador)
        .arg(valor);
}

// One table case for Confere. It holds the statements to seed, the answer expected from the
// cancellation, and a query whose rows, read as text, must equal Esperado in order.
struct TCaso {
    const char* Nome;
    QStringList Semente;
    bool Resposta;
    QString Consulta;
    QStringList Esperado;
};

} // namespace

class Cancelamento : public FinanceiroFixture {
protected:
    // The three seed sets are loaded in this order for every test of the class. The two module
    // flags are switched on for all of them, though Devolve turns CancelamentoReal off for the
    // length of its call.
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("titulos");
        Semeia("venda");
        Semeia("cancelamento");
        TModuloAberto& m = Modulo<TModuloAberto>();
        m.TitulosReais = true;
        m.CancelamentoReal = true;
    }
    // The case's rows, then the cancellation of the operation, in a transaction rolled back at the end.
    void Confere(const TCaso& caso, int fatOperacao = 7500) {
        SCOPED_TRACE(caso.Nome);
        // The transaction starts before the seed rows go in, so the rollback at the end removes
        // both the seed and whatever the cancellation wrote. Because of this, the cases of one
        // loop never see one another's rows.
        conexao->SQLConnection->StartTransaction();
        for (const QString& comando : caso.Semente)
            ASSERT_TRUE(conexao->ExecutaDML(comando)) << comando.toStdString();
        // The answer of the cancellation is compared with the expected answer, not asserted. The
        // query is still checked when the answer is wrong.
        EXPECT_EQ(Integra("C", fatOperacao), caso.Resposta);
        EXPECT_EQ(Linhas(caso.Consulta), caso.Esperado);
        conexao->SQLConnection->Rollback();
    }
    // Runs the automatic devolution of ValorDevolucao inside the cancellation call of the operation.
    bool Devolve(int fatOperacao, double valor) {
        TModuloAberto& modulo = Modulo<TModuloAberto>();
        modulo.CancelamentoReal = false;
        struct TVolta {
            TModuloAberto& m;
            ~TVolta() { m.CancelamentoReal = true; }
        } volta{modulo};
        // The lambda sets the devolution's value, date and invoice number on the module and then
        // runs GeraDevolucaoAutomatica itself. It runs inside the cancellation call, and the bool
        // of that call is returned.
        return NaChamada("C", fatOperacao, [&](TModuloAberto& m) {
            m.ValorDevolucao = valor;
            m.DataDevolucao = rtl::EncodeDate(2016, 3, 5);
            m.NotaDevolucao = 9750;
            m.GeraDevolucaoAutomatica(1, 1, fatOperacao, "INTERBASE", 'C', callback.get());
        });
    }
};

// Each kind of launched title and the advance uses of the invoice.
TEST_F(Cancelamento, LaunchedTitlesAndAdvanceUses) {
    // This is a use of advance 500: payment 5 of 250.00, dated, under operation 8750. It matches
    // the 250.00 condition built next.
    const QString usoAd500 = Pagamento("AD", 500, "00", 5, "250.00", 100, "8750, 1, '2016-03-05'");
    const QString condicaoAd = Condicao(7500, 1, 2, "250.00");
    // The query reads the advance's status, then how many payments it still has, then how many
    // receipts exist. For example, "EM 0 0" means the use and its receipt are gone and the advance
    // is open again.
    const QString adiantamento = "select STATUS || ' ' || (select count(*) from FIN_TITULO_PAGAMENTO P where "
                                 "P.TITULO = 500) || ' ' || (select count(*) from FIN_RECIBO) from FIN_TITULO "
                                 "where TITULO = 500 and TIPO = 'AD'";
    // Titles 9751 and 9752 are joined with GER_OPERACAO through their OPERACAO. The row therefore
    // shows the history, the description of the operation the title now belongs to, and its
    // status.
    const QString movido = "select T.HISTORICO || ' ' || O.DES_OPERACAO || ' ' || T.STATUS from FIN_TITULO T, "
                           "GER_OPERACAO O where O.EMPRESA = 1 and O.REVENDA = 1 and O.OPERACAO = T.OPERACAO and "
                           "T.TITULO in (9751, 9752) order by T.TIPO";
    const QString recibo = "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO)"
                           " values (1, 1, 500, '00', 100, 'AD', 5)";
    // In the three advance cases, a remaining payment of 100.00 leaves the advance "PP". A
    // remaining 0.003 is treated as no payment at all, so the status is back to "EM" even though
    // one payment row is still there (count 1). In the shared-receivable case, 400.00 of the
    // 1000.00 title is tied to this operation, so one devolution row of 400.00 is written and the
    // origin rows are gone. The cancellation still goes on to cancel the card.
    const QList<TCaso> casos{
        {"no launched title: the advance use is reversed",
         {condicaoAd, usoAd500, recibo},
         true,
         adiantamento,
         {"EM 0 0"}},
        {"an advance still used by another payment is partly paid",
         {condicaoAd, usoAd500, Pagamento("AD", 500, "00", 6, "100.00")},
         true,
         adiantamento,
         {"PP 1 0"}},
        {"a remaining use of 0.003 is none",
         {condicaoAd, usoAd500, Pagamento("AD", 500, "00", 6, "0.003")},
         true,
         adiantamento,
         {"EM 1 0"}},
        {"a cheque matching no condition is moved under a cheque-of-the-proposal condition",
         {Condicao(7500, 7, 2, "300.00"), Titulo("CH", 9751, "00", "300.00")},
         true,
         movido,
         {"Lançamento de cheque Operacao Financeira EM"}},
        {"without one it is deleted with its history, receipts, gate releases and origin rows",
         {Titulo("CH", 9751, "00", "300.00"),
          "insert into FIN_HISTORICO_TITULO (EMPRESA_HISTORICO, REVENDA_HISTORICO, TITULO_HISTORICO, "
          "DUPLICATA_HISTORICO, CLIENTE_HISTORICO, TIPO_HISTORICO) values (1, 1, 9751, '00', 100, 'CH')",
          "insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, 9751, '00', 100, "
          "'CH')",
          "insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA, CLIENTE, TIPO) "
          "values (1, 1, 7500, 1, 9751, '00', 100, 'CH')",
          "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, "
          "FATOPERACAO, VAL_TITULO) values (1, 1, 9751, '00', 100, 'CH', 8750, 7400, 300.00)"},
         true,
         "select (select count(*) from FIN_TITULO where TITULO = 9751) || (select count(*) from "
         "FIN_HISTORICO_TITULO) || (select count(*) from FIN_RECIBO) || (select count(*) from GER_PORTARIA "
         "where OPERACAO = 7500) || (select count(*) from FIN_TITULO_ORIGEM) from GER_DBVERSAO",
         {"00000"}},
        {"a card of a new operation is moved under a card-of-the-proposal condition",
         {Condicao(7500, 8, 2, "300.00"),
          Titulo("CT", 9752, "01", "300.00", "HISTORICO", "'Cartao nf: 9750 Nova Operacao: 8750'")},
         true,
         movido,
         {"Lançamento de cheque Operacao Financeira EM"}},
        {"a receivable with a payment below 1.00 stops the cancellation",
         {Titulo("CH", 9749, "00", "100.00"), Titulo("CR", 9750, "01", "1000.00"),
          Pagamento("CR", 9750, "01", 1, "0.50")},
         false,
         "select TIPO || ' ' || STATUS from FIN_TITULO where OPERACAO = 8750 order by TIPO",
         {"CR EM"}},
        {"a receivable also covering another invoice returns this one's share; the walk goes on",
         {Titulo("CR", 9750, "01", "1000.00"), Titulo("CT", 9753, "01", "300.00", "CONDICAO", "3"),
          "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, FATOPERACAO, "
          "VAL_TITULO) values (1, 1, 9750, '01', 100, 'CR', 8750, 7500, 400.00)"},
         true,
         "select T.TIPO || ' ' || T.STATUS || ' ' || coalesce((select D.VAL_DEVOLUCAO || ' ' || D.HISTORICO from "
         "FIN_DEVOLUCAO D where D.TITULO = T.TITULO and D.TIPO = T.TIPO), '-') || ' ' || (select count(*) from "
         "FIN_TITULO_ORIGEM) from FIN_TITULO T where T.OPERACAO = 8750 order by T.TIPO",
         {"CR EM 400.00 VALOR REFERENTE DEVOLUCAO CONF NF: 9750 0", "CT CA - 0"}},
    };
    // Each case is run on the default operation 7500.
    for (const TCaso& caso : casos)
        Confere(caso);
}

// A cancellation marks each cancelled title with the date and the user.
TEST_F(Cancelamento, CancelledTitleCarriesDateAndUser) {
    // DTA_CANCELAMENTO is cast to a date, so only the day is compared and not the time of the
    // cancellation.
    Confere({"cancelled receivable",
             {Titulo("CR", 9750, "01", "1000.00")},
             true,
             "select STATUS || ' ' || USUARIO_OPERACAO || ' ' || cast(DTA_CANCELAMENTO as date) from FIN_TITULO "
             "where TITULO = 9750",
             {"CA 7 2016-03-05"}});
}

// The automatic devolution: the rows placed title by title, the credit of the rest by kind of invoice and
// devolution, the alert to the listed users that exist.
TEST_F(Cancelamento, AutomaticDevolution) {
    // For each title of customers 100 and 200 under operations 8750 and 8760, the query lists
    // kind, number/duplicate, status, the sum of its devolution rows and its value. The sum is 0
    // when the title has no devolution row, because of coalesce. Titles created by the devolution
    // appear here too, such as a new "CR 1/02".
    const QString devolucoes = "select T.TIPO || ' ' || T.TITULO || '/' || T.DUPLICATA || ' ' || T.STATUS || ' ' ||"
                               " coalesce((select sum(D.VAL_DEVOLUCAO) from FIN_DEVOLUCAO D where D.TITULO = T.TITULO"
                               " and D.DUPLICATA = T.DUPLICATA and D.TIPO = T.TIPO), 0) || ' ' || T.VAL_TITULO from"
                               " FIN_TITULO T where T.CLIENTE in (100, 200) and T.OPERACAO in (8750, 8760) order by"
                               " T.TIPO, T.TITULO, T.DUPLICATA";
    const QString alertas = "select USUARIO_DESTINO || ' ' || ASSUNTO || ' ' || MENSAGEM from GER_MENSAGEM";
    // One devolution case: the seed rows, the operation cancelled, the value given back, the
    // expected title rows and the expected alert messages.
    struct TDevolucao {
        const char* Nome;
        QStringList Semente;
        int FatOperacao;
        double Valor;
        QStringList Titulos, Mensagens;
    };
    // A payment of 350.00 on a 500.00 title leaves 150.00 open, and that open amount is what the
    // devolution can place on it.
    const QString pago350 = Pagamento("CR", 9750, "01", 1, "350.00");
    // Each case is worked out in whole numbers. With 400.00 against 300.00 and 250.00 open, the
    // first title takes 300.00 and becomes DE, and the second takes the 100.00 left and stays EM.
    // With 400.00 against 150.00 open, 150.00 is placed and the rest of 250.00 is credited as a
    // new title: a receivable for a sale, a payable for the entry invoice 7600, or an advance when
    // the devolution kind is 2. With 150.004 against 150.00, the difference stays within one
    // hundredth, so there is no credit.
    const QList<TDevolucao> casos{
        {"400.00 against 300.00 and 250.00 open",
         {Titulo("CR", 9750, "01", "300.00"), Titulo("CR", 9751, "01", "250.00")},
         7500,
         400,
         {"CR 9750/01 DE 300.00 300.00", "CR 9751/01 EM 100.00 250.00"},
         {}},
        {"400.00 against 150.00 open: a receivable of the rest for a sale, without message",
         {Titulo("CR", 9750, "01", "500.00"), pago350},
         7500,
         400,
         {"CR 1/02 EM 0.00 250.00", "CR 9750/01 DE 150.00 500.00"},
         {}},
        {"an entry invoice gets a payable and the alert",
         {Titulo("CP", 9760, "01", "500.00", {}, {}, 8760, 200), Pagamento("CP", 9760, "01", 1, "350.00", 200)},
         7600,
         400,
         {"CP 9760/01 DE 150.00 500.00", "CP 9760/02 EM 0.00 250.00"},
         {"5 AVISO CRÉDITO REF. DEVOLUÇÃO FOI LANÇADO UM TÍTULO A PAGAR PARA O CLIENTE: Transportes D'Avila Ltda"}},
        {"with devolution kind 2 an advance of the rest",
         {Titulo("CP", 9760, "01", "500.00", {}, {}, 8760, 200), Pagamento("CP", 9760, "01", 1, "350.00", 200),
          "update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2 where REVENDA = 1"},
         7600,
         400,
         {"AD 1/00 EM 0.00 250.00", "CP 9760/01 DE 150.00 500.00"},
         {"5 AVISO CRÉDITO REF. DEVOLUÇÃO FOI LANÇADO UM ADIANTAMENTO PARA O CLIENTE: Transportes D'Avila Ltda"}},
        {"the same hundredth makes no credit",
         {Titulo("CR", 9750, "01", "500.00"), pago350},
         7500,
         150.004,
         {"CR 9750/01 DE 150.00 500.00"},
         {}},
        {"titles not returnable by condition, mark or status: the whole value is credited",
         {"update FAT_CONDICAO_PAGAMENTO set DEVOLUCAO_AUTOMATICA = 'N' where CONDICAO = 6",
          Titulo("CR", 9750, "01", "500.00", "CONDICAO", "6"), Titulo("CR", 9751, "01", "500.00"),
          "update FIN_TITULO set EXCLUI_TITULO_NA_DEVOLUCAO = 'N' where TITULO = 9751",
          Titulo("CR", 9752, "01", "500.00", {}, {}, 8750, 100, "PT"),
          Titulo("CR", 9753, "01", "500.00", {}, {}, 8750, 100, "CA")},
         7500,
         400,
         {"CR 1/02 EM 0.00 400.00", "CR 9750/01 EM 0.00 500.00", "CR 9751/01 EM 0.00 500.00",
          "CR 9752/01 PT 0.00 500.00", "CR 9753/01 CA 0.00 500.00"},
         {}},
    };
    // These cases follow the same pattern as Confere, but each case calls Devolve with its own
    // operation and value instead of the plain cancellation.
    for (const TDevolucao& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        conexao->SQLConnection->StartTransaction();
        for (const QString& comando : caso.Semente)
            ASSERT_TRUE(conexao->ExecutaDML(comando)) << comando.toStdString();
        // On failure, the module's messages are printed to show why the call answered false.
        EXPECT_TRUE(Devolve(caso.FatOperacao, caso.Valor)) << mensagens.join('\n').toStdString();
        EXPECT_EQ(Linhas(devolucoes), caso.Titulos);
        EXPECT_EQ(Linhas(alertas), caso.Mensagens);
        // The rollback undoes the seed rows, the devolution rows, any credited title and any alert
        // before the next case.
        conexao->SQLConnection->Rollback();
    }
}

// Automatic devolution on unless the dealer's parameter says otherwise.
TEST_F(Cancelamento, AutomaticDevolutionSetting) {
    TModuloAberto& m = Modulo<TModuloAberto>();
    // The setting is on for a revenda with no parameter row and for one whose flag is null. Only
    // an explicit 'N' turns it off, as the last check shows.
    EXPECT_TRUE(m.DevolucaoAutomaticaAtiva(1, 1));
    EXPECT_TRUE(m.DevolucaoAutomaticaAtiva(1, 3)); // no row
    EXPECT_TRUE(m.DevolucaoAutomaticaAtiva(1, 2)); // null
    Executa({"update FIN_PARAMETRO set DEVOLUCAO_AUTOMATICA = 'N' where REVENDA = 2"});
    EXPECT_FALSE(m.DevolucaoAutomaticaAtiva(1, 2));
}

// An entry invoice whose advance also covers another invoice: the advance stays, an advance of this invoice's
// share is credited and the alert sent; a bad user list instead stops the call with nothing written.
TEST_F(Cancelamento, SharedAdvanceOfAnEntryInvoice) {
    // The advance of 1000.00 for customer 200 is built by Titulo with PAGAR_RECEBER 'R'. The
    // replace turns it into 'P'. The origin row ties 400.00 of the advance to operation 7600, so
    // the rest belongs to something else.
    Executa(
        {"update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = 2 where REVENDA = 1",
         Titulo("AD", 9760, "00", "1000.00", {}, {}, 8760, 200).replace("'R', 1000.00", "'P', 1000.00"),
         "insert into FIN_TITULO_ORIGEM (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, OPERACAO, FATOPERACAO, "
         "VAL_TITULO) values (1, 1, 9760, '00', 200, 'AD', 8760, 7600, 400.00)"});
    // The user list has an entry that is not a number.
    Executa({"update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = '5,x' where REVENDA = 1"});
    const QStringList antes = Retrato();
    try {
        // The bad entry must surface as an EConvertError whose message quotes it, and not as a
        // false answer.
        Integra("C", 7600);
        ADD_FAILURE() << "no conversion error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("'x'")) << e.Message.toStdString();
    }
    // The snapshot taken before the call must be unchanged, so nothing of the cancellation was
    // kept when the list failed.
    EXPECT_TRUE(Retrato() == antes);

    // With blanks around the entries, the call succeeds. Its whole result is then compared with
    // the golden snapshot.
    Executa({"update FIN_PARAMETRO set USU_ALERTA_DEVOLUCAO = ' 5, 9 ' where REVENDA = 1"});
    EXPECT_TRUE(Integra("C", 7600)) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("cancelamento_adiantamento_entrada"));
}

// A cheque moved to a financial operation whose duplicate is not a number: a conversion error, nothing kept.
TEST_F(Cancelamento, NonNumericDuplicateOfAMovedCheque) {
    // The cheque's duplicate "A1" is not a number. Condition 7 is the kind under which a cheque is
    // moved, as in the case in LaunchedTitlesAndAdvanceUses.
    Executa({Condicao(7500, 7, 2, "300.00"), Titulo("CH", 9751, "A1", "300.00")});
    const QStringList antes = Retrato();
    // The conversion error is thrown out of Integra rather than turned into a false answer. The
    // snapshot check after it shows that nothing was kept.
    EXPECT_THROW(Integra("C", 7500), rtl::EConvertError);
    EXPECT_TRUE(Retrato() == antes);
}

// The whole sale: every title undone, the carried cheque and card moved, each cash title reversed in its own box,
// the advance uses reversed and the proposal link cleared.
class CancelamentoVenda : public Cancelamento {
protected:
    void SetUp() override {
        Cancelamento::SetUp();
        // The cheques carry their own numbers; a second cash payment goes to box 2; the proposal's advance
        // (whose use is a payment of its own) is not part of this sale.
        Executa({"update FAT_OPERACAO_CONDICAO set NUMERO_CHEQUE = '777' where OPERACAO = 7300 and CONDICAO = 4",
                 "delete from FAT_OPERACAO_CONDICAO where OPERACAO = 7300 and CONTADOR = 9",
                 "insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR, "
                 "VAL_OPERACAO_CONDICAO, FAT_NUMCONDICAO, CAIXA) values (1, 1, 7300, 5, 14, 200.00, 14, 2)"});
        // The sale is integrated once before each test, so the cancellation has real titles,
        // releases and uses to undo. Clearing the messages leaves only the cancellation's messages
        // for the checks that follow.
        ASSERT_TRUE(Integra("N", 7300)) << mensagens.join('\n').toStdString();
        mensagens.clear();
    }
};

TEST_F(CancelamentoVenda, EverythingUndone) {
    EXPECT_TRUE(Integra("C", 7300)) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("cancelamento_venda"));
}

// One receivable partly paid: the answer is false and nothing changed.
TEST_F(CancelamentoVenda, PartlyPaidReceivableChangesNothing) {
    // A payment of 10.00 on receivable 1/02, which is marked PP, is the one title that makes the
    // cancellation refuse.
    Executa({Pagamento("CR", 1, "02", 1, "10.00"), "update FIN_TITULO set STATUS = 'PP' where TITULO = 1 and "
                                                   "DUPLICATA = '02' and TIPO = 'CR'"});
    const QStringList antes = Retrato();
    EXPECT_FALSE(Integra("C", 7300));
    EXPECT_TRUE(Retrato() == antes);
}

// A receipt that cannot be deleted (the fifth statement of a cheque's deletion) fails the call, which keeps
// nothing; a read that fails reaches the caller, rolled back, with the working data sets closed.
TEST_F(CancelamentoVenda, AllOrNothing) {
    // The receipt is for cheque 777/01, whose number was set in SetUp. The trigger raises the
    // exception on any delete from FIN_RECIBO, so the cheque's deletion fails partway through.
    Executa({"insert into FIN_RECIBO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, 777, '01', "
             "100, 'CH')",
             "create or alter exception TST_FALHA_RECIBO 'Falha injetada pelo teste'",
             "create or alter trigger TST_FALHA_RECIBO for FIN_RECIBO active before delete position 0 as "
             "begin exception TST_FALHA_RECIBO; end"});
    const QStringList antes = Retrato();
    // The failed delete comes back as a false answer and not as an exception. The equal snapshot
    // shows that the statements that ran before it were undone too.
    EXPECT_FALSE(Integra("C", 7300));
    EXPECT_TRUE(Retrato() == antes);

    // Dropping FATOPERACAO from FIN_TITULO_ORIGEM makes any read that names that column fail.
    Executa({"drop trigger TST_FALHA_RECIBO", "alter table FIN_TITULO_ORIGEM drop FATOPERACAO"});
    TModuloAberto& m = Modulo<TModuloAberto>();
    const QStringList semColuna = Retrato();
    // IntegraFinanceiro is called directly so the EDatabaseError can be checked as it leaves the
    // module.
    EXPECT_THROW(m.IntegraFinanceiro(conexao->SQLConnection, 1, 1, 7300, "INTERBASE", "N", "C",
                                     rtl::DateTimeToStr(aplicacao->DataProcessamento()), callback.get(), 7, "", "S"),
                 rtl::EDatabaseError);
    EXPECT_TRUE(Retrato() == semColuna);
    // Both working data sets must be closed after the error, so a later call does not find them
    // left open.
    EXPECT_FALSE(m.cdsTitulosLancados->Active());
    EXPECT_FALSE(m.cdsInformacaoNota->Active());
}

// Arrival of pending parts on a posted entry: the received quantity distributed over the waiting contacts, the
// pending rows' statuses, the arrival notices with their recipients and texts, and the customer's SMS.

#include <QDateTime>

#include "platform/rtl/clock.h"
#include "tests/data/billing/movimento_fixture.h"

namespace {

// A pending row: contact, quantity, status, order, the contact's and the ordering dealership.
struct Pendente {
    int contato;
    double quantidade;
    const char* status = "0";
    const char* pedido = "P1";
    int revenda = 1, revendaPedido = 1;
};

} // namespace

// Item 1 ("P1 - PECA UM") at dealer 1; contacts 10, 11 and 12 opened by users 21, 22 and 23 on 1, 2 and 3 March,
// for MARIA D'AVILA (100, accepts SMS on (41) 999998888) and JOSE (101, does not).
class ChegadaTest : public MovimentoTest {
protected:
    // The committed quantity is the item's QTD_COMPROMETIDA, which the "free commitment" cases
    // set.
    void Prepara(double comprometida = 0) {
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_COMPROMETIDA", comprometida}});
        // TIPO_AVISO_RECEBIMENTO 'T' and NOTIFICACAO_SEM_PEDIDO 'N' are the defaults that the
        // other tests change. The doubled quote gives the name MARIA D'AVILA.
        Executa({"update PEC_ITEM_ESTOQUE set DES_ITEM_ESTOQUE = 'PECA UM' where ITEM_ESTOQUE = 1",
                 "insert into PEC_PARAMETRO (EMPRESA, REVENDA, COMPROMETE_ITEM_PENDENTE, TIPO_AVISO_RECEBIMENTO, "
                 "NOTIFICACAO_SEM_PEDIDO) values (1, 1, 'N', 'T', 'N')",
                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, USUARIO_ABRIU, CLIENTE) values "
                 "(1, 1, 10, '2024-03-01', 21, 100)",
                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, USUARIO_ABRIU, CLIENTE) values "
                 "(1, 1, 11, '2024-03-02', 22, 101)",
                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, USUARIO_ABRIU, CLIENTE) values "
                 "(1, 1, 12, '2024-03-03', 23, 101)",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values "
                 "(100, 'MARIA D''AVILA', 'S', 55, 41, 999998888)",
                 "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values "
                 "(101, 'JOSE', 'N', 55, 11, 988887777)"});
    }
    void Pendentes(std::initializer_list<Pendente> linhas) {
        // CONTADOR numbers the rows 1, 2, … in the order given, so Status lists contacts with
        // several rows in insertion order.
        int contador = 0;
        for (const Pendente& p : linhas)
            Insere("OFI_PECA_PENDENTE", {{"EMPRESA", 1},
                                         {"REVENDA", p.revenda},
                                         {"CONTATO", p.contato},
                                         {"ITEM_ESTOQUE", 1},
                                         {"CONTADOR", ++contador},
                                         {"PEDIDO", p.pedido},
                                         {"QUANTIDADE", p.quantidade},
                                         {"REVENDA_PEDIDO", p.revendaPedido},
                                         {"STATUS_PROVIDENCIA", p.status}});
    }
    // "contact:status" of every pending row, by contact.
    QString Status() const {
        return Valor("select list(CONTATO || ':' || STATUS_PROVIDENCIA, ' ') from (select * from OFI_PECA_PENDENTE "
                     "order by CONTATO, CONTADOR)");
    }
    // "recipient subject" of every message, by recipient.
    QString Avisos() const {
        // Within one recipient, the newest message comes first.
        return Valor("select list(USUARIO_DESTINO || ' ' || ASSUNTO, ',') from (select * from GER_MENSAGEM "
                     "order by USUARIO_DESTINO, DTA_MENSAGEM desc)");
    }
    // An entry of item 1 in order P1 (or the given order; "" for none), one line per quantity.
    int Entrada(std::initializer_list<double> quantidades, const QString& pedido = QStringLiteral("P1"),
                int numero = 100) {
        // The entry is always number 100 by default, with type CE and user 7 as the sender of its
        // notices.
        const NotaTeste n{.Numero = numero, .Tipo = "CE"};
        Capa(n, {{"USUARIO", 7}});
        int ordem = 0;
        for (double q : quantidades)
            Linha(n, ++ordem, 1, q, 10 * q,
                  {{"PEDIDO", pedido.isEmpty() ? QVariant() : QVariant(pedido)}, {"REVENDA_PEDIDO", 1}});
        return Movimenta(n, "N");
    }
};

// Status 5 means the contact was served and status 6 that it is partly arrived. For example, with
// 6 arriving against 5 and 3, contact 10 takes 5 and the 1 left is not enough for contact 11's 3.
TEST_F(ChegadaTest, TheEntryIsDistributedOverTheWaitingContactsOldestFirst) {
    const QString total = "CHEGADA DE ITEM PENDENTE", parcial = "CHEGADA PARCIAL DE ITEM PENDENTE";
    const struct {
        const char* caso;
        std::initializer_list<Pendente> pendentes;
        std::initializer_list<double> linhas;
        double comprometida;
        QString status, avisos;
    } casos[] = {
        {"enough for everybody", {{10, 5}, {11, 3}}, {8}, 0, "10:5 11:5", "21 " + total + ",22 " + total},
        // The served contact's arrival marks its own row; the other's becomes partly arrived.
        {"first served, second partly", {{10, 5}, {11, 3}}, {6}, 0, "10:5 11:6", "21 " + total + ",22 " + parcial},
        {"nothing left for the third", {{10, 5}, {11, 3}, {12, 4}}, {6}, 0, "10:5 11:6 12:0",
         "21 " + total + ",22 " + parcial},
        // Two lines of one item: one arrival with the summed 15; a second arrival would serve contact 11 in full.
        {"two lines of one item", {{10, 12}, {11, 5}}, {10, 5}, 0, "10:5 11:6", "21 " + total + ",22 " + parcial},
        // 6 is not below 8 - 4: the free commitment serves everybody.
        {"free commitment serves all", {{10, 5}, {11, 3}}, {6}, 4, "10:5 11:5", "21 " + total + ",22 " + total},
        // 6 is below 12 - 2; contact 11 is served with the 1 left and 2 of the free commitment.
        {"free commitment for one contact", {{10, 5}, {11, 3}, {12, 4}}, {6}, 2, "10:5 11:5 12:0",
         "21 " + total + ",22 " + total},
        {"partly arrived before, now served", {{10, 5, "6"}}, {5}, 0, "10:5", "21 " + total},
        {"nobody waiting", {{10, 5, "5"}, {11, 3, "1"}}, {3}, 0, "10:5 11:1", ""},
        {"another order stays", {{10, 5}, {11, 3, "0", "P2"}}, {8}, 0, "10:5 11:0", "21 " + total},
    };
    for (const auto& c : casos) {
        // Every case starts from empty tables with the same contacts and customers.
        Limpa();
        Prepara(c.comprometida);
        Pendentes(c.pendentes);
        ASSERT_EQ(Entrada(c.linhas), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Status(), c.status) << c.caso;
        EXPECT_EQ(Avisos(), c.avisos) << c.caso;
    }
    // The rows take the date of the moment they changed on.
    EXPECT_EQ(Valor("select list(distinct cast(DTA_ULT_ALT as date)) from OFI_PECA_PENDENTE where CONTATO = 10"),
              "2024-03-15");
}

TEST_F(ChegadaTest, AnotherDealershipsContactArrivesAtTheOrderingDealershipFirst) {
    // The second arrival: another purchase at the ordering dealership, or the transfer entry at the contact's
    // (whose pending rows it finds by the contact's dealership).
    for (const char* segunda : {"CE", "TE"}) {
        Limpa();
        Prepara();
        // Item 1 also exists at dealer 2, with 1 in stock, for the transfer entry.
        Item(1, {{"QTD_CONTABIL", 1}, {"VAL_ESTOQUE", 10}}, 2);
        // Contact 13 of dealer 2 waits for an order of dealer 1; dealer 1 knows no such contact.
        Pendentes({{10, 1}, {13, 2, "0", "P1", 2, 1}});
        // The first entry of 3 serves contact 10 with 1. Contact 13's row only moves to status 1,
        // even though 2 were left.
        ASSERT_EQ(Entrada({3}), 0) << segunda << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Status(), "10:5 13:1") << segunda;
        // A new purchase is entered at dealer 1, the ordering dealership. The transfer is entered
        // at dealer 2, the contact's dealership.
        const NotaTeste n{.Revenda = segunda == QLatin1String("CE") ? 1 : 2, .Numero = 101, .Tipo = segunda};
        Capa(n, {{"USUARIO", 7}});
        Linha(n, 1, 1, 2, 20, {{"PEDIDO", "P1"}, {"REVENDA_PEDIDO", 1}});
        ASSERT_EQ(Movimenta(n, "N"), 0) << segunda << ": " << Peca().sPvMensagemErro.toStdString();
        // The second arrival of 2 serves contact 13. Each arrival wrote one notice to user 0,
        // which gives two identical texts.
        EXPECT_EQ(Status(), "10:5 13:5") << segunda;
        // Without a contact row the notice goes to user 0 with no customer name.
        EXPECT_EQ(Valor("select list(MENSAGEM, '|') from GER_MENSAGEM where USUARIO_DESTINO = 0"),
                  "ITEM [P1 - PECA UM] DO PEDIDO [P1] PENDENTE CONFORME CONTATO [13] CLIENTE [] DEU ENTRADA NO "
                  "ESTOQUE.|ITEM [P1 - PECA UM] DO PEDIDO [P1] PENDENTE CONFORME CONTATO [13] CLIENTE [] DEU "
                  "ENTRADA NO ESTOQUE.")
            << segunda;
    }
}

TEST_F(ChegadaTest, AnEntryWithoutOrderTellsEveryWaitingContactWhenConfigured) {
    // Only NOTIFICACAO_SEM_PEDIDO 'S' sends notices to the configured user. A null flag still
    // tells the contacts' own users and ignores user 30.
    const struct {
        const char* caso;
        const char* notificacao; // NOTIFICACAO_SEM_PEDIDO, null for none
        QVariant usuario;        // USUARIO_NOTIFICACAO_SEM_PEDIDO
        QString avisos;
    } casos[] = {
        {"to the configured user", "S", 30,
         "30 CHEGADA DE ITEM PENDENTE,30 CHEGADA DE ITEM PENDENTE,30 CHEGADA DE ITEM PENDENTE"},
        {"to the contacts' users", "S", QVariant(),
         "21 CHEGADA DE ITEM PENDENTE,22 CHEGADA DE ITEM PENDENTE,23 CHEGADA DE ITEM PENDENTE"},
        {"not set", nullptr, 30, "21 CHEGADA DE ITEM PENDENTE,22 CHEGADA DE ITEM PENDENTE,23 CHEGADA DE ITEM PENDENTE"},
        {"nobody", "N", 30, ""},
    };
    for (const auto& c : casos) {
        Limpa();
        Prepara();
        // The default parameter row is replaced so that null columns can be written through
        // Insere.
        Executa({"delete from PEC_PARAMETRO"});
        Insere("PEC_PARAMETRO", {{"EMPRESA", 1},
                                 {"REVENDA", 1},
                                 {"COMPROMETE_ITEM_PENDENTE", "N"},
                                 {"NOTIFICACAO_SEM_PEDIDO", c.notificacao ? QVariant(c.notificacao) : QVariant()},
                                 {"USUARIO_NOTIFICACAO_SEM_PEDIDO", c.usuario}});
        // Waiting, requested, in progress and arrived rows are told; a partly arrived one is not.
        Pendentes({{10, 1, "0"}, {11, 1, "5"}, {12, 1, "3"}, {13, 1, "6"}});
        ASSERT_EQ(Entrada({4}, ""), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Avisos(), c.avisos) << c.caso;
        // The entry without an order sends notices but changes no pending row's status.
        EXPECT_EQ(Status(), "10:0 11:5 12:3 13:6") << c.caso;
    }
}

// One sender and one recipient: one second apart, before the processing moment.
TEST_F(ChegadaTest, NoticeStampsOfOneRecipientAreOneSecondApart) {
    // The notices here all go from 7 to 30, because the flag sends the entry without an order to
    // user 30.
    Prepara();
    Executa({"update PEC_PARAMETRO set NOTIFICACAO_SEM_PEDIDO = 'S', USUARIO_NOTIFICACAO_SEM_PEDIDO = 30"});
    Pendentes({{10, 1}, {11, 1}, {12, 1}});
    ASSERT_EQ(Entrada({4}, ""), 0) << Peca().sPvMensagemErro.toStdString();
    // The first notice takes the second before midnight of 15 March. Each following notice is one
    // second earlier.
    EXPECT_EQ(Valor("select list(USUARIO_ORIGEM || '>' || USUARIO_DESTINO || ' ' || cast(DTA_MENSAGEM as "
                    "varchar(30)), ',') from (select * from GER_MENSAGEM order by DTA_MENSAGEM desc)"),
              "7>30 2024-03-14 23:59:59.0000,7>30 2024-03-14 23:59:58.0000,7>30 2024-03-14 23:59:57.0000");
}

// In case T the recipients are user 21 (who opened contact 10), user 40 (flagged, no order), order
// user 42 and requester 43. Users 41 and 44 are unflagged. In case U, user 40 drops out. Contact
// 12's requester 44 is not told: its row was already at status 5.
TEST_F(ChegadaTest, TheSameNoticeGoesToTheOrderAndRequestUsersOrToThePartsNoticeUsers) {
    const QString texto = "ITEM [P1 - PECA UM] DO PEDIDO [P'1] OBSERVACAO [URGENTE 'A'] PENDENTE CONFORME CONTATO "
                          "[10] CLIENTE [MARIA D'AVILA] DEU ENTRADA NO ESTOQUE.";
    const struct {
        const char* caso;
        const char* tipo; // TIPO_AVISO_RECEBIMENTO
        const char* marca;
        QString avisos;
        QString texto;
    } casos[] = {
        // User 21 is the contact's own recipient and flagged: told once. User 40 is flagged but has no order.
        {"parts notice users", "T", "CUMI", "21,40,42,43", texto},
        {"users of the orders and requests", "U", "CUMI", "21,42,43", texto},
        {"no observation outside that brand", "T", "XXXX", "21,40,42,43",
         "ITEM [P1 - PECA UM] DO PEDIDO [P'1] PENDENTE CONFORME CONTATO [10] CLIENTE [MARIA D'AVILA] DEU ENTRADA NO "
         "ESTOQUE."},
    };
    for (const auto& c : casos) {
        Limpa();
        Prepara();
        Executa({QStringLiteral("update PEC_PARAMETRO set TIPO_AVISO_RECEBIMENTO = '%1'").arg(c.tipo),
                 QStringLiteral("update GER_REVENDA set MARCA = '%1' where EMPRESA = 1 and REVENDA = 1").arg(c.marca),
                 "insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, USUARIO) values (1, 1, 'P''1', 42)"});
        for (const auto& [usuario, flag] : {std::pair{21, "S"}, {40, "S"}, {41, "N"}, {42, "S"}, {43, "S"}, {44, "N"}})
            Executa({QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, NOTIFICACAO_PECA) "
                                    "values (%1, 1, 1, '%2')")
                         .arg(usuario)
                         .arg(flag)});
        Pendentes({{10, 2, "0", "P'1"}, {12, 1, "5", "P'1"}});
        // The observation and requester are set on contact 10's row, which the entry of 2 serves
        // in full.
        Executa({"update OFI_PECA_PENDENTE set OBSERVACAO = 'URGENTE ''A''', USUARIO_SOLICITANTE = 43 where "
                 "CONTATO = 10",
                 "update OFI_PECA_PENDENTE set USUARIO_SOLICITANTE = 44 where CONTATO = 12"});
        ASSERT_EQ(Entrada({2}, "P'1"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor("select list(USUARIO_DESTINO) from (select * from GER_MENSAGEM order by USUARIO_DESTINO)"),
                  c.avisos)
            << c.caso;
        // A distinct list with a single entry shows that every recipient got the same text.
        EXPECT_EQ(Valor("select list(distinct MENSAGEM, '|') from GER_MENSAGEM"), c.texto) << c.caso;
        EXPECT_EQ(Status(), "10:5 12:5") << c.caso;
    }
}

TEST_F(ChegadaTest, ACustomerWhoAcceptsSMSGetsAnSMSContact) {
    // The fixed clock becomes the SMS contact's DTA_CONTATO of 09:30.
    const rtl::ScopedClock relogio{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};
    for (const char* habilitado : {"S", "N"}) {
        Limpa();
        Prepara();
        // SMS_PECA_REQ is the switch that the two passes toggle. Letter text 5 fills the item's
        // description into its placeholder.
        Executa({QStringLiteral("insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_PECA_REQ, "
                                "SMS_PECA_REQ_CARTA, TIPO_CONTATO_SMS, SUB_TIPO_CONTATO_SMS, FORMA_CONTATO_SMS, "
                                "ORIGEM_TRAFEGO_SMS) values (1, 1, 'S', '%1', 5, 11, 12, 13, 14)")
                     .arg(habilitado),
                 "insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 5, 'Sua peça <DES ITEM "
                 "ESTOQUE> chegou')"});
        // Contact 10 belongs to customer 100, who accepts SMS. Contact 11 belongs to customer 101,
        // who does not. So at most one SMS contact is written.
        Pendentes({{10, 1}, {11, 1}});
        ASSERT_EQ(Entrada({2}), 0) << habilitado << ": " << Peca().sPvMensagemErro.toStdString();
        // ORIGEM 'A' keeps only contacts written by the arrival, not the three prepared ones.
        EXPECT_EQ(Valor("select list(TIPO_SMS || ' ' || CLIENTE || ' ' || PAIS_CELULAR_SMS || ' ' || DDD_CELULAR_SMS "
                        "|| ' ' || CELULAR_SMS || ' ' || cast(DTA_CONTATO as varchar(30)) || ' ' || DES_CONTATO, "
                        "'|') from CAC_CONTATO where ORIGEM = 'A'"),
                  habilitado == QLatin1String("S")
                      ? "P 100 55 41 999998888 2024-03-15 09:30:00.0000 Sua peça PECA UM chegou"
                      : "")
            << habilitado;
        // The arrival notices are the same whether or not the SMS is enabled.
        EXPECT_EQ(Avisos(), "21 CHEGADA DE ITEM PENDENTE,22 CHEGADA DE ITEM PENDENTE") << habilitado;
    }
}

TEST_F(ChegadaTest, AFailureAtTheLastItemUndoesTheArrivalItsNoticesAndSMS) {
    const rtl::ScopedClock relogio{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};
    Prepara();
    // The trigger below fires only when item 2's QTD_ORCADA goes from 6 to 0, which happens while
    // the movement processes the last line.
    Item(2, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 6}});
    Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_PECA_REQ, SMS_PECA_REQ_CARTA) "
             "values (1, 1, 'S', 'S', 5)",
             "insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 5, 'Chegou <DES ITEM ESTOQUE>')",
             "create or alter exception TST_RECUSA 'recusado'",
             "create or alter trigger TST_RECONTAGEM for PEC_ITEM_REVENDA before update as begin "
             "if (new.ITEM_ESTOQUE = 2 and new.QTD_ORCADA = 0 and old.QTD_ORCADA = 6) then exception TST_RECUSA; "
             "end"});
    Pendentes({{10, 1}, {11, 3}});
    const NotaTeste n{.Tipo = "CE"};
    Capa(n, {{"USUARIO", 7}});
    Linha(n, 1, 1, 2, 20, {{"PEDIDO", "P1"}, {"REVENDA_PEDIDO", 1}});
    Linha(n, 2, 2, 1, 10);
    const QStringList antes = Retrato();
    const int r = Movimenta(n, "N");
    // Only the trigger is dropped. The exception can stay because it is created with create or
    // alter.
    Executa({"drop trigger TST_RECONTAGEM"});
    EXPECT_EQ(r, 3);
    EXPECT_TRUE(Peca().sPvMensagemErro.contains("recusado")) << Peca().sPvMensagemErro.toStdString();
    // The snapshot covers the pending rows, notices and SMS contact of item 1's arrival, so those
    // were undone too.
    EXPECT_EQ(Retrato(), antes);

    // Without the failure the same call writes them.
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    // Contact 10 takes 1 of the 2, and the 1 left is not enough for contact 11's 3.
    EXPECT_EQ(Status(), "10:5 11:6");
    EXPECT_EQ(Avisos(), "21 CHEGADA DE ITEM PENDENTE,22 CHEGADA PARCIAL DE ITEM PENDENTE");
    // Exactly one SMS contact is written by the arrival.
    EXPECT_EQ(Valor("select count(*) from CAC_CONTATO where ORIGEM = 'A'"), "1");
}

// SMS to customers on embedded Firebird: the dealer's settings, composing and recording an event's message
// (questions answered by scripted dialogs, sending moments by a fixed clock), the follow-up SMS, the queue and
// the sending through the module library's stand-in.
#include <QDir>
#include <QFile>

#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"
#include "tests/support/planted_name.h"

namespace {

// <PRIMEIRO NOME CLIENTE> gives the first word of the trimmed name ("MARIA"), <MODELO> the model
// code ("GOL"), not its description, and <NRO OS> the tag argument. The single quotes check that
// quoted text survives recording.
const char* const kCarta1 =
    "Olá <PRIMEIRO NOME CLIENTE>, seu <MODELO> (O.S. <NRO OS>) está pronto. Dúvidas: 'Oficina'.";

} // namespace

// Dealer 1 sends SMS: conclusion (external orders only), revision, appointment (reminder 2 hours before) and
// delivery (at 09:30); requested parts have a blank template; opening has none. MARIA DA SILVA (100) accepts SMS
// and owns a GOL 1.0 followed here; JOÃO D'ÁVILA (101) does not accept. User 7 is seller 5 of department 3. Now
// is 10/06/2024 15:00.
class SMS : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // SMS_AGENDA_TEMPO 2 is the reminder lead in hours. Only the time part of SMS_ENTREGA_HORA
        // matters (09:30). Types 11 to 14 reappear on every contact, and 55 is the country used
        // when a call passes 0. Dealer 2 has no row at all.
        Executa(
            {"insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_CONCLUSAO_OS, SMS_OS_EXTERNA, "
             "SMS_OS_INTERNA, SMS_REVISAO, SMS_AGENDA, SMS_ENTREGA_VEI, SMS_PECA_REQ, SMS_CONCLUSAO_OS_CARTA, "
             "SMS_REVISAO_CARTA, SMS_AGENDA_CARTA, SMS_ENTREGA_VEI_CARTA, SMS_PECA_REQ_CARTA, TIPO_CONTATO_SMS, "
             "SUB_TIPO_CONTATO_SMS, FORMA_CONTATO_SMS, ORIGEM_TRAFEGO_SMS, SMS_AGENDA_TEMPO, SMS_ENTREGA_HORA, "
             "PAIS_CELULAR_PADRAO) values (1, 1, 'S', 'S', 'S', 'N', 'S', 'S', 'S', 'S', 1, 2, 3, 4, 5, 11, 12, 13, "
             "14, 2, '2000-01-01 09:30:00', 55)",
             QString("insert into CAC_TEXTO_CARTA values (1, 1, '%1')").arg(QString(kCarta1).replace("'", "''")),
             "insert into CAC_TEXTO_CARTA values (1, 2, 'Revisão <DES REVISAO> do <MODELO> - D''Ávila Motors')",
             "insert into CAC_TEXTO_CARTA values (1, 3, '<NOME CLIENTE>: agendado <DTA AGENDAMENTO> com <NOME "
             "CONSULTOR>')",
             "insert into CAC_TEXTO_CARTA values (1, 4, '<NOME CLIENTE>, seu <MODELO> chega amanhã. <NOME "
             "CONSULTOR>')",
             "insert into CAC_TEXTO_CARTA values (1, 5, '   ')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values (100, "
             "' MARIA DA SILVA ', 'S', 55, 41, 999998888)",
             "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values (101, "
             "'JOÃO D''ÁVILA', 'N', 55, 11, 988887777)",
             "insert into OFI_FICHA_PROPRIETARIO values ('CH1', 100, 'N')",
             "insert into OFI_FICHA_SEGUIMENTO (CHASSI, EMPRESA, REVENDA, MODELO) values ('CH1', 1, 1, 'GOL')",
             "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'GOL', 'GOL 1.0')",
             "insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO) values (1, 'POLO', 'POLO TSI')",
             "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, NOME, USUARIO, DEPARTAMENTO) values (1, 1, 5, "
             "'CARLOS ALBERTO', 7, 3)",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR_AGENDADO) values (1, 1, 500, 5)",
             "insert into GER_USUARIO (USUARIO, NOME) values (8, 'PEDRO HENRIQUE')",
             "insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO) values (1, 'V1', 'POLO')",
             "insert into VEI_AGENDA_ENTREGA values (1, 1, 900, 8, 'V1')"});
    }

    // The SMS contacts recorded, one "letter|moment|text" per contact in number order.
    QStringList Contatos() {
        // Firebird's list() joins the rows with '#'. The ordered derived table gives the
        // contact-number order, and DTA_CONTATO reads back as "2024-06-10 15:00:00.0000".
        const QString linhas = Valor(
            "select list(TIPO_SMS || '|' || DTA_CONTATO || '|' || DES_CONTATO, '#') from (select * from CAC_CONTATO "
            "where ORIGEM = 'A' order by CONTATO)");
        // With no rows the query gives an empty value, and splitting that would yield one empty
        // entry, so an empty list is returned instead.
        return linhas.isEmpty() ? QStringList() : linhas.split('#');
    }
    // Generates an SMS for customer 100's mobile, asking, with the answer given.
    bool Gera(const QString& tipo, const QString& tag, const QString& tipoOS = {}, int nroOS = 0, int contato = 0,
              int cliente = 100) {
        // Country 0 makes the dealer default (55) apply, and `true` makes the function ask first.
        // 900 is the delivery agenda row whose user (8) and vehicle (V1, POLO) fill the delivery
        // template.
        return Funcoes().GeraContatoSMS(cliente, 0, 41, 999998888, tipo, tag, true, tipoOS, nroOS, contato, 1, 1, 900);
    }

    // Fixes "now" at 15:00 on 10/06/2024 for the whole test; every recorded moment and reminder
    // cut-off is measured from it.
    rtl::ScopedClock relogio{QDateTime(QDate(2024, 6, 10), QTime(15, 0))};
};

TEST_F(SMS, SettingsAndTheCustomersMobile) {
    TdmFuncoesGerais& f = Funcoes();
    // Dealer 2 has no parameter row, so it does not send SMS.
    EXPECT_TRUE(f.UsaSMS(1, 1));
    EXPECT_FALSE(f.UsaSMS(1, 2));
    const struct {
        const char *tipo, *tipoOS;
        bool configurado;
    } casos[] = {
        {"C", "E", true},  {"C", "I", false},  {"C", "EI", true}, // I, then E: E decides, wherever it stands
        {"C", "IE", true}, {"C", "ER", false},                    // R (not set) comes last
        {"C", "", false},  {"C", "'E'", true}, {"A", "E", false}, {"R", "", true}, {"G", "X", true},
        {"P", "", true},   {"M", "", false},   {"X", "", false},  {"", "", false},
    };
    // Quotes around the order type are ignored ("'E'" counts as E). For appointments and
    // deliveries the order type plays no part ("X" still passes), and an empty or unknown message
    // type is never configured.
    for (const auto& c : casos)
        EXPECT_EQ(f.SMSConfigurado(1, 1, c.tipo, c.tipoOS), c.configurado) << c.tipo << " " << c.tipoOS;
    EXPECT_FALSE(f.SMSConfigurado(1, 2, "R", ""));

    int pais = -1, ddd = -1, celular = -1;
    // The mobile parts are given only for a customer that accepts SMS. Customer 101 refuses and
    // 999 does not exist, and in both cases the outputs keep their -1.
    EXPECT_TRUE(f.SMSCliente(100, pais, ddd, celular));
    EXPECT_EQ(QList<int>({pais, ddd, celular}), QList<int>({55, 41, 999998888}));
    for (int cliente : {101, 999}) {
        pais = ddd = celular = -1;
        EXPECT_FALSE(f.SMSCliente(cliente, pais, ddd, celular)) << cliente;
        EXPECT_EQ(QList<int>({pais, ddd, celular}), QList<int>({-1, -1, -1})) << cliente;
    }
    // No frequency is set in the fixture's parameter row, yet dealer 1 gets 60.
    EXPECT_EQ(f.BuscaFrequenciaSMS(1, 1), 60);
}

TEST_F(SMS, ConclusionFillsItsTagsAndIsRecordedOncePerWorkOrder) {
    dialogs->queueAnswer(ui::mrYes);
    // The quoted order type still names the external order in the question below.
    EXPECT_TRUE(Gera("C", "1234", "'E'", 1234));
    EXPECT_EQ(dialogs->texts(), QStringList{"Enviar mensagem SMS [Conclusão de O.S. - Externa] ao cliente?"});
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Confirmation);
    EXPECT_EQ(Contatos(), QStringList{QString("C|2024-06-10 15:00:00.0000|") +
                                      "Olá MARIA, seu GOL (O.S. 1234) está pronto. Dúvidas: 'Oficina'."});
    // Traced: contact 1; situation A, passive P, origin A, form A; department 3 from user 7's
    // seller row; order 1234; types 11 to 14 from the parameters; user 7 three times gives "777";
    // customer 100; country 55 from the default; no origin contact and no status yet.
    EXPECT_EQ(Valor("select CONTATO || ' ' || SITUACAO || ATIVO_PASSIVO || ORIGEM || FORMA_CADASTRO || ' ' || "
                    "DEPARTAMENTO || ' ' || NRO_OS || ' ' || TIPO_CONTATO || ' ' || SUB_TIPO_CONTATO || ' ' || "
                    "FORMA_CONTATO || ' ' || ORIGEM_TRAFEGO || ' ' || USUARIO_ABRIU || USUARIO_ENCAMINHADO_ORIGINAL || "
                    "USUARIO_ENCAMINHADO || ' ' || CLIENTE || ' ' || PAIS_CELULAR_SMS || ' ' || DDD_CELULAR_SMS || ' ' "
                    "|| CELULAR_SMS || ' ' || coalesce(cast(CONTATO_ORIGEM_SMS as varchar(9)), '-') || ' ' || "
                    "coalesce(STATUS_SMS, '-') from CAC_CONTATO"),
              "1 APAA 3 1234 11 12 13 14 777 100 55 41 999998888 - -");

    // The same work order again: no question, no message, nothing recorded.
    dialogs->clear();
    dialogs->queueAnswer(ui::mrYes);
    // A second conclusion for order 1234 is found before the question, so it returns false with
    // nothing shown or recorded.
    EXPECT_FALSE(Gera("C", "1234", "E", 1234));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(Contatos().size(), 1);
}

TEST_F(SMS, QuestionRefusedRecordsNothingAndTextsWithQuotesAreStoredIntact) {
    // A revision: the general question; the template has no customer-name tag, so <MODELO> stays.
    dialogs->queueAnswer(ui::mrNo);
    // A refused question draws no number: GER_NUMERADOR stays empty.
    EXPECT_FALSE(Gera("R", "10.000 km"));
    EXPECT_EQ(dialogs->texts(), QStringList{"Confirma geração da mensagem SMS?"});
    EXPECT_TRUE(Contatos().isEmpty());
    EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR"), "0");

    dialogs->clear();
    dialogs->queueAnswer(ui::mrYes);
    EXPECT_TRUE(Gera("R", "10.000 km", {}, 0, 500));
    EXPECT_EQ(Contatos(), QStringList{"R|2024-06-10 15:00:00.0000|Revisão 10.000 km do <MODELO> - D'Ávila Motors"});
    // No order number is stored (-1 through coalesce), and the contact argument 500 becomes the
    // origin contact.
    EXPECT_EQ(Valor("select coalesce(NRO_OS, -1) || ' ' || CONTATO_ORIGEM_SMS from CAC_CONTATO"), "-1 500");

    // A customer name with a quote (appointment without a reminder: it is too close), and a mailing text that
    // is taken as it is, tags and quotes included. Without the user's seller row the department is the linked
    // contact's.
    Executa({"update CAC_PARAMETRO set SMS_AGENDA_TEMPO = 0",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DEPARTAMENTO) values (1, 1, 500, 9)",
             "update FAT_VENDEDOR set USUARIO = 8"});
    // With a zero reminder lead no reminder row is added. The consultant CARLOS comes from seller
    // 5 on contact 500, and customer 101's refusal does not stop a call that gives the phone
    // directly.
    EXPECT_TRUE(
        Funcoes().GeraContatoSMS(101, 0, 11, 988887777, "G", "11/06/2024 14:00:00", false, {}, 0, 500, 0, 0, 0));
    // The mailing text is stored as given, tags and quotes included.
    EXPECT_TRUE(Funcoes().GeraContatoSMS(101, 0, 11, 988887777, "M", "Promoção d'água <NOME CLIENTE>", false, {}, 0, 0,
                                         0, 0, 0));
    const QStringList contatos = Contatos();
    ASSERT_EQ(contatos.size(), 3);
    EXPECT_EQ(contatos[1], QString("G|2024-06-10 15:00:00.0000|JOÃO D'ÁVILA: agendado 11/06/2024 14:00:00 com CARLOS"));
    EXPECT_EQ(contatos[2], "M|2024-06-10 15:00:00.0000|Promoção d'água <NOME CLIENTE>");
    // Traced: the revision row takes 3 from user 7's seller row. Once that row belongs to user 8,
    // the appointment takes 9 from contact 500, and the mailing, with no linked contact, takes 0.
    EXPECT_EQ(Valor("select list(DEPARTAMENTO, ' ') from (select DEPARTAMENTO from CAC_CONTATO where ORIGEM = 'A' "
                    "order by CONTATO)"),
              "3 9 0");
}

// Each case fails before recording, with one warning. The blank template ("   ") counts as
// missing, and an unknown type shows empty brackets.
TEST_F(SMS, MissingParametersOrTemplateWarnAndRecordNothing) {
    const struct {
        int revenda;
        const char* tipo;
        QString aviso;
    } casos[] = {
        {1, "A",
         "Parâmetros não informados para o tipo de mensagem SMS selecionado [Abertura de O.S.] (Parâmetros "
         "Yostra)."},
        {1, "P", "Carta não cadastrada para o tipo de mensagem SMS selecionado [Recebimento de Peça Requisitada]."},
        {1, "O", "Parâmetros não informados para o tipo de mensagem SMS selecionado [Orçamento] (Parâmetros Yostra)."},
        {1, "X", "Carta não cadastrada para o tipo de mensagem SMS selecionado []."},
        {2, "M",
         "Parâmetros não informados para o tipo de mensagem SMS selecionado [Mala Direta] (Parâmetros "
         "Yostra)."},
    };
    for (const auto& c : casos) {
        dialogs->clear();
        // The dealer is switched on the application while Gera's arguments stay the same, so the
        // parameters read follow the application's dealer.
        aplicacao->SetRevenda(c.revenda);
        EXPECT_FALSE(Gera(c.tipo, "x")) << c.tipo;
        EXPECT_EQ(dialogs->texts(), QStringList{c.aviso}) << c.tipo;
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning) << c.tipo;
    }
    EXPECT_TRUE(Contatos().isEmpty());
}

TEST_F(SMS, SendingMomentsOfDeliveriesAndAppointmentReminders) {
    // A delivery asked at 15:00 on the 10th goes on the 11th at the delivery hour.
    EXPECT_TRUE(Funcoes().GeraContatoSMS(100, 0, 41, 999998888, "T", "", false, {}, 0, 0, 1, 1, 900));
    // Asked at 15:00 on the 10th, the delivery is dated the next day at the parameter's 09:30.
    // POLO and PEDRO come from delivery row 900.
    EXPECT_EQ(Contatos(), QStringList{"T|2024-06-11 09:30:00.0000|MARIA, seu POLO chega amanhã. PEDRO"});
    Executa({"delete from CAC_CONTATO"});

    // Reminder moment is the appointment minus 2 hours. 14:00 on the 11th gives 12:00 on the 11th.
    // 16:00 on the 10th gives 14:00 on the 10th, already past 15:00, so only the appointment is
    // recorded.
    const struct {
        const char* agendamento;
        QStringList contatos;
    } casos[] = {
        {"11/06/2024 14:00:00",
         {"G|2024-06-10 15:00:00.0000|MARIA DA SILVA: agendado 11/06/2024 14:00:00 com CARLOS",
          "G|2024-06-11 12:00:00.0000|Lembrete: MARIA DA SILVA: agendado 11/06/2024 14:00:00 com CARLOS"}},
        {"10/06/2024 16:00:00", {"G|2024-06-10 15:00:00.0000|MARIA DA SILVA: agendado 10/06/2024 16:00:00 com CARLOS"}},
    };
    for (const auto& c : casos) {
        dialogs->clear();
        dialogs->queueAnswer(ui::mrYes);
        EXPECT_TRUE(Gera("G", c.agendamento, {}, 0, 500)) << c.agendamento;
        EXPECT_EQ(dialogs->texts(), QStringList{"Enviar mensagem SMS [Agendamento da Oficina] ao cliente?"});
        EXPECT_EQ(Contatos(), c.contatos) << c.agendamento;
        Executa({"delete from CAC_CONTATO"});
    }
}

TEST_F(SMS, AppointmentAndReminderAreRecordedTogetherOrNotAtAll) {
    // The trigger refuses only the reminder row, so the appointment insert before it must be
    // undone as well.
    Executa({"create exception E_LEMBRETE 'lembrete recusado'",
             "create trigger T_LEMBRETE for CAC_CONTATO before insert as begin if (new.DES_CONTATO starting with "
             "'Lembrete') then exception E_LEMBRETE; end"});
    dialogs->queueAnswer(ui::mrYes);
    EXPECT_FALSE(Gera("G", "11/06/2024 14:00:00", {}, 0, 500));
    ASSERT_EQ(dialogs->texts().size(), 2);
    // The second dialog is an error carrying the database message. Nothing is recorded and no
    // transaction is left open.
    EXPECT_TRUE(dialogs->texts()[1].startsWith("Erro ao gravar o contato de SMS\r\nErro ocorrido: \r\n"));
    EXPECT_TRUE(dialogs->texts()[1].contains("lembrete recusado"));
    EXPECT_EQ(dialogs->shown()[1].type, ui::MsgType::Error);
    EXPECT_TRUE(Contatos().isEmpty());
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());

    // An appointment text that does not read as a date-time raises before anything is recorded.
    EXPECT_THROW(Funcoes().GeraContatoSMS(100, 0, 41, 999998888, "G", "amanhã às duas", false, {}, 0, 500, 0, 0, 0),
                 rtl::EConvertError);
    EXPECT_TRUE(Contatos().isEmpty());
}

TEST_F(SMS, QueueListsWaitingMessagesUntilTheLibrarySendsThem) {
    TdmFuncoesGerais& f = Funcoes();
    ASSERT_TRUE(f.GeraContatoSMS(100, 0, 41, 999998888, "C", "77", false, "E", 77, 0, 0, 0, 0));
    // Traced on read-back: follow-up 1 of contact 1, user 7, form 6, type C, subtype N, passive P,
    // forwarded to 7, SMS type P.
    ASSERT_TRUE(f.GravaProvidenciaSMS(1, 1, 1, 100, 55, 41, 999998888, 6,
                                      rtl::EncodeDate(2024, 6, 12) + rtl::EncodeTime(8, 0, 0, 0),
                                      "Sua peça d'ar chegou", "P"));
    EXPECT_EQ(Valor("select PROVIDENCIA || ' ' || USUARIO || ' ' || FORMA_CONTATO || TIPO_PROVIDENCIA || "
                    "SUB_TIPO_PROVIDENCIA || ' ' || DTA_PROVIDENCIA || ' ' || DES_PROVIDENCIA || ' ' || ATIVO_PASSIVO "
                    "|| USUARIO_ENCAMINHADO || ' ' || TIPO_SMS from CAC_PROVIDENCIA"),
              "1 7 6CN 2024-06-12 08:00:00.0000 Sua peça d'ar chegou P7 P");
    // A contact of a customer that does not exist, and one already sent, are not listed.
    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, CLIENTE, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, "
             "CELULAR_SMS) values (1, 1, 50, 'A', 777, 55, 41, 1)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, CLIENTE, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, "
             "CELULAR_SMS, STATUS_SMS) values (1, 1, 51, 'A', 100, 55, 41, 1, 'ENVIADO')"});

    dal::TClientDataSet* fila = f.cdsEnviaSMS;
    // Reopens the queue for dealer 1.1 and reads every row; a field the current query lacks shows
    // as "-".
    auto abre = [&] {
        fila->Close();
        fila->Params().ParamByName("EMPRESA")->SetValue(1);
        fila->Params().ParamByName("REVENDA")->SetValue(1);
        fila->Open();
        QStringList linhas;
        for (fila->First(); !fila->Eof(); fila->Next()) {
            QStringList l;
            for (const char* c :
                 {"ORIGEM", "DES_ORIGEM", "CONTATO", "PROVIDENCIA", "DESTINO_SMS", "NOME", "TIPO_SMS", "GRAVA"})
                l << (fila->FindField(c) ? fila->FieldByName(c)->AsString() : "-");
            linhas << l.join('|');
        }
        return linhas;
    };
    // The form of the design joins the phone parts directly.
    EXPECT_EQ(abre(), (QStringList{"C|Contato|1|0|5541999998888| MARIA DA SILVA |C|-",
                                   "P|Providência|1|1|5541999998888| MARIA DA SILVA |P|-"}));
    // The rebuilt query takes four parameters and adds GRAVA, which reads "S" on every row.
    f.SetSQLsdsEnviaSMS();
    ASSERT_EQ(fila->Params().Count(), 4);
    EXPECT_EQ(abre(), (QStringList{"C|Contato|1|0|5541999998888| MARIA DA SILVA |C|S",
                                   "P|Providência|1|1|5541999998888| MARIA DA SILVA |P|S"}));
    EXPECT_TRUE(fila->FieldByName("EMPRESA")->ProviderFlags.testFlag(dal::pfInKey));
    // NOME and GRAVA carry no provider flags, so they are not written back when the queue is
    // applied.
    EXPECT_EQ(int(fila->FieldByName("NOME")->ProviderFlags), 0);
    EXPECT_EQ(int(fila->FieldByName("GRAVA")->ProviderFlags), 0);
    EXPECT_FALSE(fila->FieldByName("GRAVA")->Required);

    // This first read empties the log, so the later read shows only the two sends below.
    Diario();
    // Sending returns the status and marks contact 1, which leaves only the follow-up in the
    // queue. Sending the follow-up empties it.
    EXPECT_EQ(f.EnviaSMS(1, 1, 1, "PROVEDOR"), "ENVIADO");
    EXPECT_EQ(abre(), QStringList{"P|Providência|1|1|5541999998888| MARIA DA SILVA |P|S"});
    EXPECT_EQ(f.EnviaSMSProvidencia(1, 1, 1, 1, "PROVEDOR"), "ENVIADO");
    EXPECT_TRUE(abre().isEmpty());
    EXPECT_EQ(Diario(),
              (QStringList{"AtualizaTAplicacao 0", "EnviaSMS 0", "AtualizaTAplicacao 0", "EnviaSMSProvidencia 0"}));
    QFile saida(QDir(pasta.path()).filePath("sms_saida.txt"));
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    // Each send appends one JSON line to the outbox file, with the provider, the joined
    // destination and the message text.
    EXPECT_EQ(QString::fromUtf8(saida.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{R"({"empresa":1,"revenda":1,"contato":1,"providencia":0,"provedor":"PROVEDOR",)"
                           R"("destino":"5541999998888","mensagem":"Olá MARIA, seu GOL (O.S. 77) está pronto. )"
                           R"(Dúvidas: 'Oficina'."})",
                           R"({"empresa":1,"revenda":1,"contato":1,"providencia":1,"provedor":"PROVEDOR",)"
                           R"("destino":"5541999998888","mensagem":"Sua peça d'ar chegou"})"}));
    // The follow-up row keeps the status and a copy of the text sent.
    EXPECT_EQ(Valor("select STATUS_SMS || ' ' || SMS from CAC_PROVIDENCIA"), "ENVIADO Sua peça d'ar chegou");
}

TEST_F(SMS, FollowUpNumbersAndAFailedFollowUp) {
    Executa({"insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 40, 3)"});
    TdmFuncoesGerais& f = Funcoes();
    const rtl::TDateTime quando = rtl::EncodeDate(2024, 6, 12) + rtl::EncodeTime(8, 0, 0, 0);
    // Follow-up numbers are per contact: contact 40 already has 3, so it gets 4, and contact 41
    // starts at 1.
    EXPECT_TRUE(f.GravaProvidenciaSMS(1, 1, 40, 0, 55, 41, 1, 6, quando, "a", "P"));
    EXPECT_TRUE(f.GravaProvidenciaSMS(1, 1, 41, 0, 55, 41, 1, 6, quando, "b", "P"));
    EXPECT_EQ(Valor("select list(CONTATO || '.' || PROVIDENCIA, ' ') from (select * from CAC_PROVIDENCIA order by "
                    "CONTATO, PROVIDENCIA)"),
              "40.3 40.4 41.1");
    // A text longer than its column: told, nothing recorded.
    EXPECT_FALSE(f.GravaProvidenciaSMS(1, 1, 41, 0, 55, 41, 1, 6, quando, QString(600, 'x'), "P"));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("Erro ao gravar o providência de SMS\r\nErro ocorrido: \r\n"));
    EXPECT_EQ(Valor("select count(*) from CAC_PROVIDENCIA"), "3");
}

// An outbox name that is not a regular file (a link to another user's file or to no file, a folder, a pipe, a
// device): the SMS is refused naming the outbox and the reason, nothing is written through the name and the
// contact is not marked sent. With the outbox a file again, it goes.
TEST_F(SMS, AnOutboxThatIsNotARegularFileIsRefused) {
    TdmFuncoesGerais& f = Funcoes();
    ASSERT_TRUE(f.GeraContatoSMS(100, 0, 41, 999998888, "C", "77", false, "E", 77, 0, 0, 0, 0));
    const QString saida = QDir(pasta.path()).filePath("sms_saida.txt");
    // Each kind is placed at the outbox path in turn. A kind this platform cannot make is skipped.
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir fora;
        {
            const testsupport::PlantedAtName plantado(tipo, saida, fora.path());
            if (!plantado.Made()) continue;
            try {
                f.EnviaSMS(1, 1, 1, "PROVEDOR");
                ADD_FAILURE() << "no error";
            } catch (const rtl::Exception& e) {
                // The message names the outbox path and the reason the planted object reports.
                EXPECT_TRUE(e.Message.startsWith("ZqFuncoesGerais01: não foi possível gravar " + saida + ": " +
                                                 plantado.Reason()))
                    << e.Message.toStdString();
            }
            // Nothing was written through the planted name, and contact 1 is still unsent.
            EXPECT_TRUE(plantado.Untouched());
            EXPECT_EQ(Valor("select coalesce(STATUS_SMS, '-') from CAC_CONTATO where CONTATO = 1"), "-");
        }
        // The planted object may be a file or a folder, so a failed file removal falls back to
        // removing a directory.
        if (!QFile::remove(saida)) QDir().rmdir(saida);
    }
    // With the name free again the send goes through and marks the contact.
    EXPECT_EQ(f.EnviaSMS(1, 1, 1, "PROVEDOR"), "ENVIADO");
    EXPECT_EQ(Valor("select STATUS_SMS from CAC_CONTATO where CONTATO = 1"), "ENVIADO");
}

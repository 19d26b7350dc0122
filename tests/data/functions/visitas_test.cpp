// Customer visits on embedded Firebird: keeping a user's days within the daily capacity over a calendar with a
// half day and a Saturday off, the open-contact check of a month's period and the planning look-ups.
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

using rtl::EncodeDate;

// June 2024 of company 1, dealer 1: Mon 3 "N", Tue 4 half "1", Wed 5 to Fri 7 "N", Sat 8 off, Sun 9 off, Mon 10
// to Fri 14 "N". User 20 makes 4 visits a day, 21 none, 22 has no capacity set.
class Visitas : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        const char* tipos = "NNN1NNNSDNNNNN";
        for (int d = 1; d <= 14; ++d)
            Executa({QString("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values "
                             "(1, 1, '2024-06-%1', '%2')")
                         .arg(d, 2, 10, QChar('0'))
                         .arg(QChar(tipos[d - 1]))});
        Executa({"insert into GER_USUARIO (USUARIO, QTD_VISITAS_DIA) values (20, 4)",
                 "insert into GER_USUARIO (USUARIO, QTD_VISITAS_DIA) values (21, 0)",
                 "insert into GER_USUARIO (USUARIO) values (22)"});
    }

    // A visit contact of the user on the day at 10:00 (propensity -1: no interest). As a follow-up action, the
    // contact carries the visit's first follow-up instead and its own date is another day's.
    void Visita(int contato, int dia, int propensao, int usuario = 20, bool providencia = false) {
        Executa({QString("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, ORIGEM, TIPO_FROTA, "
                         "USUARIO_ENCAMINHADO_ORIGINAL, DTA_CONTATO) values (1, 1, %1, 'A', 'V', 1, %2, "
                         "'2024-06-%3 10:00')")
                     .arg(contato)
                     .arg(usuario)
                     .arg(providencia ? 1 : dia, 2, 10, QChar('0'))});
        if (providencia)
            Executa({QString("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, TIPO_FROTA, "
                             "USUARIO_ENCAMINHADO, DTA_PROVIDENCIA) values (1, 1, %1, 1, 1, %2, '2024-06-%3 10:00')")
                         .arg(contato)
                         .arg(usuario)
                         .arg(dia, 2, 10, QChar('0'))});
        if (propensao >= 0)
            Executa({QString("insert into CAC_INTERESSE values (1, 1, %1, 1, %2)").arg(contato).arg(propensao)});
    }
    // The day of June each visit is on: "contact:day", by contact (a follow-up action's date for those that have
    // one).
    QString Dias() {
        return Valor("select list(CONTATO || ':' || DIA, ' ') from (select C.CONTATO, extract(day from "
                     "coalesce(P.DTA_PROVIDENCIA, C.DTA_CONTATO)) DIA from CAC_CONTATO C left join CAC_PROVIDENCIA P "
                     "on (P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and P.CONTATO = C.CONTATO) order by "
                     "C.CONTATO)");
    }
    bool Ajusta(int dia, int usuario, bool meioExpediente = false) {
        return Funcoes().AjustaVisitas(EncodeDate(2024, 6, dia), usuario, false, meioExpediente, true, 3, 7);
    }
};

TEST_F(Visitas, OverflowOfAHalfDayIsCarriedForwardDayByDay) {
    // Tue 4 is a half day: 2 of its 5 visits stay; the lowest propensities (no interest first) go to Wed 5, which
    // then holds exactly its 4 and is left; Thu 6 has fewer than 4 and ends the run. Fri 7 is not looked at.
    Visita(1, 4, -1);
    Visita(2, 4, 1);
    Visita(3, 4, 2, 20, true);
    Visita(4, 4, 3);
    Visita(5, 4, 4);
    Visita(6, 5, 5);
    Visita(7, 6, 1);
    for (int c = 8; c <= 12; ++c)
        Visita(c, 7, 1);
    // Not the user's, closed, without fleet type, or of a follow-up that is closed: never moved.
    Visita(13, 4, -1, 21);
    Visita(14, 4, -1);
    Executa({"update CAC_CONTATO set SITUACAO = 'F' where CONTATO = 14"});
    Visita(15, 4, -1);
    Executa({"update CAC_CONTATO set TIPO_FROTA = null where CONTATO = 15"});
    Visita(16, 4, -1, 20, true);
    Executa({"update CAC_PROVIDENCIA set PROVIDENCIA_ENCERRADA = 'S' where CONTATO = 16"});

    EXPECT_TRUE(Ajusta(4, 20));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(Dias(), "1:5 2:5 3:5 4:4 5:4 6:5 7:6 8:7 9:7 10:7 11:7 12:7 13:4 14:4 15:4 16:4");
    // A moved visit keeps the date only.
    EXPECT_EQ(Valor("select DTA_PROVIDENCIA from CAC_PROVIDENCIA where CONTATO = 3"), "05/06/2024");
}

TEST_F(Visitas, ADayAtCapacityGoesOnAndCapacityZeroEmptiesTheDay) {
    // Fri 7 holds exactly 4: left as it is; the next working day is Mon 10 (Saturday off), whose 5th visit moves on.
    for (int c = 1; c <= 4; ++c)
        Visita(c, 7, c);
    for (int c = 5; c <= 9; ++c)
        Visita(c, 10, c);
    EXPECT_TRUE(Ajusta(7, 20));
    EXPECT_EQ(Dias(), "1:7 2:7 3:7 4:7 5:11 6:10 7:10 8:10 9:10");

    // Capacity 0: the day's visits move to the next working day and the run ends there.
    Executa({"delete from CAC_INTERESSE", "delete from CAC_CONTATO"});
    Visita(1, 12, 1, 21);
    Visita(2, 12, 2, 21);
    Visita(3, 13, 2, 21);
    EXPECT_TRUE(Ajusta(12, 21));
    EXPECT_EQ(Dias(), "1:13 2:13 3:13");
    // A day without visits.
    EXPECT_TRUE(Ajusta(3, 20));
}

TEST_F(Visitas, NoCapacityOrAFailedMoveChangesNothing) {
    for (int usuario : {22, 99}) {
        dialogs->clear();
        EXPECT_FALSE(Ajusta(4, usuario));
        EXPECT_EQ(dialogs->texts(),
                  QStringList{QString("[Erro 2441] Não foi possível obter a quantidade de visitas diárias do usuário "
                                      "[%1]!")
                                  .arg(usuario)});
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    }

    // The second move fails: the first is undone with it.
    Visita(1, 4, 1);
    Visita(2, 4, 2);
    Visita(3, 4, 3);
    Visita(4, 4, 4);
    Executa({"create exception E_VISITA 'visita presa'",
             "create trigger T_VISITA for CAC_CONTATO before update as begin if (new.CONTATO = 2) then exception "
             "E_VISITA; end"});
    dialogs->clear();
    EXPECT_FALSE(Ajusta(4, 20));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("[Erro 2442] Erro ao agendar as visitas da sistemática!\n"));
    EXPECT_TRUE(dialogs->texts()[0].contains("visita presa"));
    EXPECT_EQ(Dias(), "1:4 2:4 3:4 4:4");
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
}

TEST_F(Visitas, OpenContactsAtTheEndOfTheMonthsPeriod) {
    // June: the period runs from the marked Wed 12 through Thu 13; Fri 14, made a day off, stops the walk. July
    // has no calendar row marked: its first day alone.
    Executa(
        {"update GER_CALENDARIO set ULTIMO_DIA = 'S' where DTA_CALENDARIO = '2024-06-12'",
         "update GER_CALENDARIO set TIPO_DA_DATA = 'S' where DTA_CALENDARIO = '2024-06-14'",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SITUACAO, USUARIO_ENCAMINHADO, TIPO_SISTEMATICA, "
         "DTA_CONTATO) values (9, 9, 1, 'A', 20, 'S''1', '2024-06-01')",
         "insert into CAC_INTERESSE values (9, 9, 1, 1, 2)",
         "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, DTA_PROVIDENCIA) values (9, 9, 1, 1, "
         "'2024-06-13 17:00')"});
    TdmFuncoesGerais& f = Funcoes();
    const struct {
        int mes;
        rtl::TDateTime processamento;
        const char* sistematica;
        bool esperado;
    } casos[] = {
        {6, EncodeDate(2024, 6, 13), "nada", true}, // the period has not ended: nothing read
        {6, EncodeDate(2024, 6, 20), "S'1", true},  // the follow-up on the 13th is in the period (any company)
        {6, EncodeDate(2024, 6, 20), "S2", false},  // another routine
        {7, EncodeDate(2024, 7, 1), "nada", true},  // July: its first day
        {7, EncodeDate(2024, 7, 2), "S'1", false},  // nothing on July 1st
    };
    for (const auto& c : casos) {
        aplicacao->SetDataProcessamento(c.processamento);
        EXPECT_EQ(f.VerificaContatos(c.mes, 2024, 20, c.sistematica), c.esperado)
            << c.mes << " " << rtl::DateToStr(c.processamento).toStdString() << " " << c.sistematica;
    }
    // A closed follow-up does not count; the contact's own date is outside the period.
    Executa({"update CAC_PROVIDENCIA set PROVIDENCIA_ENCERRADA = 'S'"});
    EXPECT_FALSE(f.VerificaContatos(6, 2024, 20, "S'1"));
}

TEST_F(Visitas, PlanningLookUps) {
    Executa(
        {"insert into OFI_TAMANHO_FROTA (TAMANHO_FROTA, MINIMO, MAXIMO) values (1, 1, 5)",
         "insert into OFI_TAMANHO_FROTA (TAMANHO_FROTA, MINIMO, MAXIMO) values (2, 6, 20)",
         "insert into CAC_FREQUENCIA_VISITA values (1, 2, 30)", "insert into CAC_FREQUENCIA_VISITA values (2, 2, 15)",
         "insert into CAC_FREQUENCIA_VISITA values (-1, 2, 60)", "insert into CAC_FREQUENCIA_VISITA values (1, 3, 20)",
         "insert into CAC_FREQUENCIA_VISITA_REGIAO values ('SUL', 1, 2, 45)"});
    TdmFuncoesGerais& f = Funcoes();
    const struct {
        int frota, propensao;
        const char* regiao;
        int dias;
    } casos[] = {
        {-1, 3, "", 20},       {3, 2, "", 30},
        {10, 2, "", 15},       {50, 2, "", 60}, // in no range: class -1
        {3, 2, "= 'SUL'", 45}, {3, 2, "in ('NORTE')", 0},
        {3, 9, "", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(f.ObtemQtdDiasProximaVisita(0, 0, c.frota, c.propensao, c.regiao), c.dias)
            << c.frota << " " << c.propensao << " " << c.regiao;

    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 1, 300)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 2, 301)",
             "insert into OFI_FICHA_PROPRIETARIO values ('A', 300, 'S')",
             "insert into OFI_FICHA_PROPRIETARIO values ('B', 300, 'S')",
             "insert into OFI_FICHA_PROPRIETARIO values ('C', 300, 'N')",
             "insert into OFI_FICHA_SEGUIMENTO (CHASSI, TIPO_FROTA) values ('A', 1)",
             "insert into OFI_FICHA_SEGUIMENTO (CHASSI, TIPO_FROTA) values ('B', 2)",
             "insert into OFI_FICHA_SEGUIMENTO (CHASSI, TIPO_FROTA) values ('C', 1)",
             "insert into CAC_INTERESSE values (1, 1, 1, 1, 2)", "insert into CAC_INTERESSE values (1, 1, 1, 2, 4)",
             "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 2, 1)"});
    EXPECT_EQ(f.ObtemTamanhoFrota(1, 1, 1, 1), 1);
    EXPECT_EQ(f.ObtemTamanhoFrota(1, 1, 1, 2), 1);
    EXPECT_EQ(f.ObtemTamanhoFrota(1, 1, 9, 1), 0);
    EXPECT_EQ(f.ObtemPropensaoCompra(1, 1, 1), 4);
    EXPECT_EQ(f.ObtemPropensaoCompra(1, 1, 2), 0);
    EXPECT_TRUE(f.ExisteInteresse(1, 1, 1));
    EXPECT_FALSE(f.ExisteInteresse(1, 1, 2));
    EXPECT_FALSE(f.ExisteProvidencia(1, 1, 1));
    EXPECT_TRUE(f.ExisteProvidencia(1, 1, 2));
}

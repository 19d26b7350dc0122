// Working days and calendar of the general module pair on embedded Firebird, with the clock fixed.
#include "platform/rtl/clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"

using rtl::EncodeDate;
using rtl::EncodeTime;
using rtl::TDateTime;

// Company 1, dealer 1, half-day value 0.5:
// - Dec 2023: 28 and 29 "N", 30 "D", 31 "F"; Jan 2024: 1 "F", 2 and 3 "N";
// - Feb 2024: 12 "F" (national), 13 "F" (regional);
// - Mar 2024: 1 to 20 "N", 21 and 22 "1", 23 and 24 "2", 25 to 31 "D"; Apr 2024: 1 to 10 "N";
// - Jun 2024: 7 "N", 8 and 9 "F", 10 "N", 19 "F". May 2024 has no calendar.
class CalendarioGeral : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        // When the base set-up has already failed fatally, the inserts below are skipped and that
        // failure is what the test reports.
        if (HasFatalFailure()) return;
        // Emptied first so each test sees only the rows inserted here; OFI_PARAMETRO is cleared
        // too, so AgendaOficina's insert starts from an empty table.
        Limpa({"GER_CALENDARIO", "PEC_PARAMETRO", "CAC_PARAMETRO", "OFI_PARAMETRO"});
        // The 0.5 matches what each type "1" and "2" day is worth in the expectations below, e.g.
        // DiasUteisC on 21/03 gives 0.5.
        Sql("insert into PEC_PARAMETRO (EMPRESA, REVENDA, VALOR_MEIO_TURNO) values (1, 1, 0.5)");
        // FERIADO_NACIONAL starts as 'N' and is rewritten per case in the holiday-minute loop; the
        // alert hours are stored as text, '4' and '8', so a non-numeric value there makes
        // BuscaStatusLeads throw EConvertError.
        Sql("insert into CAC_PARAMETRO (EMPRESA, REVENDA, FERIADO_NACIONAL, HORA_ALERTA_INI, HORA_ALERTA_FIM) "
            "values (1, 1, 'N', '4', '8')");
        Dias(2023, 12, 28, "NNDF");
        Dias(2024, 1, 1, "FNN");
        Dia(2024, 2, 12, 'F', "N");
        Dia(2024, 2, 13, 'F', "R");
        // 20 + 4 + 7 characters cover 1 to 31 March.
        Dias(2024, 3, 1, QString(20, 'N') + "1122" + QString(7, 'D'));
        Dias(2024, 4, 1, QString(10, 'N'));
        Dias(2024, 6, 7, "NFFN");
        Dia(2024, 6, 19, 'F', "N");
        // NroFeriados treats a period that ends on the processing date differently, so the cases
        // that need another date set their own.
        aplicacao->SetDataProcessamento(EncodeDate(2024, 3, 1));
    }
    // Builds the insert as literal SQL: the date as year-month-day without padding, the type
    // quoted, and TIPO_FERIADO null when feriado is empty, otherwise quoted.
    void Dia(int ano, int mes, int dia, QChar tipo, const QString& feriado = QString(), int revenda = 1) {
        Sql(QString("insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO) "
                    "values (1, %1, '%2-%3-%4', '%5', %6)")
                .arg(revenda)
                .arg(ano)
                .arg(mes)
                .arg(dia)
                .arg(tipo)
                .arg(feriado.isEmpty() ? QString("null") : "'" + feriado + "'"));
    }
    // One row per character, from the given day on.
    void Dias(int ano, int mes, int primeiro, const QString& tipos) {
        // Day numbers are not carried into the next month, so tipos must fit within it; Dias(2024,
        // 3, 1, ...) with 31 characters writes 1 to 31 March.
        for (int i = 0; i < tipos.size(); ++i)
            Dia(ano, mes, primeiro + i, tipos.at(i));
    }
    // The server half of the general module pair, which takes its dates as text.
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
    // Formats through rtl::DateTimeToStr, the text form the server methods parse; seconds and
    // milliseconds are always zero.
    static QString Texto(int ano, int mes, int dia, int hora = 0, int minuto = 0) {
        return rtl::DateTimeToStr(EncodeDate(ano, mes, dia) + EncodeTime(hora, minuto, 0, 0));
    }
};

TEST_F(CalendarioGeral, WorkingDaysDayValuesAndHolidayMinutes) {
    // March: 20 "N" days count 1 each and the four half days 0.5 each, 20 + 2 = 22; "D" and "F"
    // count nothing.
    EXPECT_EQ(servidor().DiasUteisA(3, 2024, nullptr), 22);
    // April holds only 1 to 10 "N", so 10.
    EXPECT_EQ(servidor().DiasUteisEmpRev(1, 1, 4, 2024, nullptr), 10);
    const struct {
        const char* de;
        const char* ate;
        double dias;
    } periodos[] = {
        {"15/03/2024", "10/04/2024", 6 + 1 + 1 + 10}, // only the rows inside the bounds
        {"15/03/2024", "10/05/2024", 0},              // May has no calendar: the whole period counts nothing
        {"05/04/2024", "10/05/2024", 0},              // the first month has rows, the second none
        {"28/12/2023", "03/01/2024", 4},              // across a year end
        {"05/03/2024", "05/03/2024", 1},
        {"21/03/2024", "24/03/2024", 2},
    };
    // First case: 15 to 20 March gives 6, the four half days 2 and 1 to 10 April 10, so 18; across
    // the year end, 28 and 29 Dec plus 2 and 3 Jan give 4.
    for (const auto& p : periodos)
        EXPECT_EQ(servidor().DiasUteisB(p.de, p.ate), p.dias) << p.de << " " << p.ate;

    const struct {
        const char* data;
        double valor;
    } dias[] = {{"05/03/2024", 1}, {"21/03/2024", 0.5}, {"24/03/2024", 0.5},       {"25/03/2024", 0},
                {"31/12/2023", 0}, {"15/05/2024", 0},   {"05/03/2024 10:00:00", 1}};
    // Each date is worth its row's value: 1 for "N", 0.5 for "1" and "2", and 0 for "D", "F" or a
    // day without a row; a time of day changes nothing, as the last case shows.
    for (const auto& d : dias)
        EXPECT_EQ(servidor().DiasUteisC(d.data), d.valor) << d.data;

    const struct {
        const char* nacional;
        TDateTime processamento;
        QString de, ate;
        int minutos;
    } feriados[] = {
        {"N", EncodeDate(2024, 3, 1), "10/02/2024", "14/02/2024", 2880},
        {"S", EncodeDate(2024, 3, 1), "10/02/2024", "14/02/2024", 1440}, // the regional one left out
        {"N", EncodeDate(2024, 3, 1), "12/02/2024 08:00:00", "12/02/2024 09:00:00", 1440},
        // The last date-time on the processing date: the rest of that day after 14:30 is taken off.
        {"N", EncodeDate(2024, 2, 13), "12/02/2024", "13/02/2024 14:30:00", 1440 + 1440 - 569},
        {"N", EncodeDate(2024, 3, 1), "05/03/2024", "20/03/2024", 0},
    };
    // Each holiday day counts 1440 minutes: 12 and 13 Feb give 2880, one when regional holidays
    // are excluded with 'S', and a whole day even for a one-hour period. In the fourth case 13 Feb
    // counts only up to 14:30, its remaining 569 minutes to 23:59 taken off.
    for (const auto& f : feriados) {
        // Rewritten before each call because earlier cases change it; the update has no where
        // clause and the table holds one row.
        Sql(QString("update CAC_PARAMETRO set FERIADO_NACIONAL = '%1'").arg(f.nacional));
        aplicacao->SetDataProcessamento(f.processamento);
        EXPECT_EQ(servidor().NroFeriados(f.de, f.ate), f.minutos) << f.de.toStdString() << " " << f.ate.toStdString();
    }

    // The base time of day kept, over consecutive holidays; no calendar moves nothing.
    EXPECT_EQ(servidor().CalculaDataValidade(1, 1, 1, "07/06/2024 10:30:00"), "10/06/2024 10:30:00");
    // Zero days from 08/06, a holiday, still moves to the next "N" date, 10/06, and a date without
    // a time comes back without one.
    EXPECT_EQ(servidor().CalculaDataValidade(1, 1, 0, "08/06/2024"), "10/06/2024");
    // With 2 as the second argument no calendar row matches, since every row here has dealer 1, so
    // one day is simply added.
    EXPECT_EQ(servidor().CalculaDataValidade(1, 2, 1, "07/06/2024 10:30:00"), "08/06/2024 10:30:00");
}

TEST_F(CalendarioGeral, AMonthWithoutCalendarIsReportedOnce) {
    EXPECT_EQ(geral->DiasUteis(5, 2024), 0);
    EXPECT_EQ(geral->DiasUteisEmpRev(1, 1, 5, 2024), 0);
    // Each of the two calls shows its own error dialog; DiasUteis writes company and dealer as
    // "11", DiasUteisEmpRev as "1.1".
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].text, "[Erro 2043] Emp/Rev/Mes/Ano [11] [5] [2024] não possui calendário definido.");
    EXPECT_EQ(dialogs->shown()[1].text, "[Erro 2043] Emp/Rev/Mes/Ano [1.1] [5] [2024] não possui calendário definido.");
    for (const auto& s : dialogs->shown())
        EXPECT_EQ(s.type, ui::MsgType::Error);
    // A month with rows shows nothing more, so the count stays at two.
    EXPECT_EQ(geral->DiasUteis(3, 2024), 22);
    EXPECT_EQ(dialogs->shown().size(), 2u);
}

TEST_F(CalendarioGeral, LeadAlertStateByWorkingHours) {
    // Now is fixed at 20/06/2024 12:00, so the elapsed hours follow from each contact time.
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 6, 20), QTime(12, 0)));
    const struct {
        int status;
        QString contato;
        int esperado;
    } casos[] = {
        {1, Texto(2024, 6, 20, 8, 0), 1},  // exactly HORA_ALERTA_INI
        {1, Texto(2024, 6, 20, 7, 59), 2}, // just above it
        {2, Texto(2024, 6, 20, 4, 0), 2},  // exactly HORA_ALERTA_FIM
        {2, Texto(2024, 6, 20, 3, 59), 3}, // above it
        {1, Texto(2024, 6, 19, 8, 0), 1},  // 28 hours, 24 of them a holiday
        {1, Texto(2024, 6, 20, 12, 0), 1},
    };
    // Status 1 stays 1 up to 4 hours after contact and becomes 2 beyond that; status 2 becomes 3
    // beyond 8 hours. 08:00 is exactly 4 hours and 07:59 is 4 h 01; from 19/06 08:00, the 28 hours
    // less the 24 of the holiday on the 19th leave 4, so status 1 stays.
    for (const auto& c : casos)
        EXPECT_EQ(servidor().BuscaStatusLeads(c.status, c.contato), c.esperado) << c.contato.toStdString();
    // The client overload takes a TDateTime and gives what the text form gives for 03:59.
    EXPECT_EQ(geral->BuscaStatusLeads(2, EncodeDate(2024, 6, 20) + EncodeTime(3, 59, 0, 0)), 3);

    // Statuses other than 1 and 2 come back unchanged with text that is no date, and ContaComandos
    // with an empty filter finds no command run since the watch began.
    VigiaComandos();
    for (int status : {0, 3, 5, -1})
        EXPECT_EQ(servidor().BuscaStatusLeads(status, "não é data"), status);
    EXPECT_EQ(ContaComandos(""), 0);

    // A date that does not exist, 31 February, is refused by conversion.
    EXPECT_THROW(servidor().BuscaStatusLeads(1, "31/02/2024"), rtl::EConvertError);
    // With a start hour that is not a number, the conversion fails even for a valid contact time.
    Sql("update CAC_PARAMETRO set HORA_ALERTA_INI = 'x'");
    EXPECT_THROW(servidor().BuscaStatusLeads(1, Texto(2024, 6, 20, 8, 0)), rtl::EConvertError);
}

// Adds workshop booking data on top of the calendar rows: working dates after the processing date
// 01/08/2024, the workshop parameters, and session dates all set to antes so that any change
// shows.
class AgendaOficina : public CalendarioGeral {
protected:
    void SetUp() override {
        CalendarioGeral::SetUp();
        if (HasFatalFailure()) return;
        aplicacao->SetDataProcessamento(EncodeDate(2024, 8, 1));
        Dia(2024, 8, 1, 'N'); // the processing date itself does not count
        // 2 to 15 August: fourteen "N" dates after the processing date.
        Dias(2024, 8, 2, QString(14, 'N'));
        // 16 August is a holiday, so it is no working date.
        Dia(2024, 8, 16, 'F');
        // Manufacturer 77 and factory warranty 'S', with day counts 0 for the reminder, 3 for
        // pre-booking, 0 for pre-booking tolerance and 30 for reminder tolerance.
        Sql("insert into OFI_PARAMETRO (EMPRESA, REVENDA, FABRICANTE, OS_GARANTIA_FABRICA, AGENDA_DIAS_LEMBRAR, "
            "AGENDA_DIAS_PREAGENDA, AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM) values (1, 1, 77, 'S', 0, 3, 0, 30)");
        // The output variables start at antes like the session, and EsperaDatas compares both.
        for (TDateTime* d : {&lembrar, &preAgendado, &toleranciaPre, &toleranciaLem})
            *d = antes;
        aplicacao->SetDataLembrar(antes);
        aplicacao->SetDataPreAgendado(antes);
        aplicacao->SetDataToleranciaPre(antes);
        aplicacao->SetDataToleranciaLem(antes);
        // 5 is the value that AtualizaParametros replaces with the manufacturer when the warranty
        // is 'S', as the first test shows.
        aplicacao->SetClienteOSGarantiaFabrica(5);
    }
    // AtualizaParametros writes the manufacturer, the four counts, buscar and the four dates back
    // into these fields.
    void Atualiza() {
        geral->AtualizaParametros(fabricante, diasLembrar, diasPreAgendado, diasToleranciaPre, diasToleranciaLem,
                                  buscar, lembrar, preAgendado, toleranciaPre, toleranciaLem);
    }
    void EsperaDatas(TDateTime l, TDateTime p, TDateTime tp, TDateTime tl) {
        EXPECT_EQ(aplicacao->DataLembrar(), l);
        EXPECT_EQ(aplicacao->DataPreAgendado(), p);
        EXPECT_EQ(aplicacao->DataToleranciaPre(), tp);
        EXPECT_EQ(aplicacao->DataToleranciaLem(), tl);
        EXPECT_EQ(lembrar, l);
        EXPECT_EQ(preAgendado, p);
        EXPECT_EQ(toleranciaPre, tp);
        EXPECT_EQ(toleranciaLem, tl);
    }

    const TDateTime antes = EncodeDate(2020, 1, 2) + EncodeTime(9, 15, 0, 0);
    const TDateTime agora = EncodeDate(2024, 7, 31) + EncodeTime(12, 0, 30, 0);
    // Fixes the clock at agora for the fixture's lifetime; agora is declared before relogio, so it
    // is initialised first.
    rtl::ScopedClock relogio{rtl::ToQDateTime(agora)};
    // Starts at -1 so that the values AtualizaParametros reads differ from the initial ones.
    int fabricante = -1, diasLembrar = -1, diasPreAgendado = -1, diasToleranciaPre = -1, diasToleranciaLem = -1;
    bool buscar = true;
    TDateTime lembrar = 0, preAgendado = 0, toleranciaPre = 0, toleranciaLem = 0;
};

TEST_F(AgendaOficina, FourteenWorkingDatesAreTooFew) {
    Atualiza();
    // Fourteen working dates are not enough, so buscar comes back false and no date changes; the
    // parameters are still read and the manufacturer is stored.
    EXPECT_FALSE(buscar);
    EsperaDatas(antes, antes, antes, antes);
    EXPECT_EQ(fabricante, 77);
    EXPECT_EQ(aplicacao->ClienteOSGarantiaFabrica(), 77);
    EXPECT_EQ((QList<int>{diasLembrar, diasPreAgendado, diasToleranciaPre, diasToleranciaLem}),
              (QList<int>{0, 3, 0, 30}));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, "O calendário do Brisar para o próximo mês não está cadastrado.\r"
                                        "Acesse Brisar > Configuração > Cadastros > Calendário, e inclua os dados "
                                        "solicitados.");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Information);
}

TEST_F(AgendaOficina, FifteenWorkingDatesGiveTheDatesInOrder) {
    Dias(2024, 8, 19, "NNNNNN"); // 20 working dates: the 15th is 19/08, the 20th 24/08
    Atualiza();
    EXPECT_TRUE(buscar);
    // Reminder: count 0, the current date and time; pre-booking: the third working date; its tolerance:
    // count 0, the date before it; the reminder's tolerance: 30 is past the list, the last one listed.
    EsperaDatas(agora, EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 24));
    EXPECT_TRUE(dialogs->shown().empty());

    // Not asked for: nothing is computed, the session's dates come back.
    Sql("update OFI_PARAMETRO set AGENDA_DIAS_LEMBRAR = 1, OS_GARANTIA_FABRICA = 'N'");
    // With buscar false and the outputs zeroed, the four dates come back from the session as the
    // previous call left them, and the manufacturer comes back 0 now that OS_GARANTIA_FABRICA is
    // 'N'.
    buscar = false;
    lembrar = preAgendado = toleranciaPre = toleranciaLem = 0;
    Atualiza();
    EXPECT_FALSE(buscar);
    EsperaDatas(agora, EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 24));
    EXPECT_EQ(fabricante, 0);
    EXPECT_TRUE(dialogs->shown().empty());

    // A 21st working date, 25/08, and a reminder count of 1: the reminder becomes the first
    // working date, 02/08, where a count of 0 gave the current moment, and the reminder tolerance
    // moves to the new last date.
    Dias(2024, 8, 25, "N");
    buscar = true;
    Atualiza();
    EsperaDatas(EncodeDate(2024, 8, 2), EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 4), EncodeDate(2024, 8, 25));
}

TEST_F(AgendaOficina, ADatabaseErrorLeavesTheSessionAsItWas) {
    Dias(2024, 8, 19, "NNNNNN");
    // With the column renamed, the parameter query fails with a database error.
    Sql("alter table OFI_PARAMETRO alter column AGENDA_DIAS_TOLER_LEM to TST_RENOMEADA");
    EXPECT_THROW(Atualiza(), rtl::EDatabaseError);
    // Renamed back before the checks so the table has its column again for what follows.
    Sql("alter table OFI_PARAMETRO alter column TST_RENOMEADA to AGENDA_DIAS_TOLER_LEM");
    // The session still holds its SetUp values; the failure left no new manufacturer or date
    // behind.
    EXPECT_EQ(aplicacao->ClienteOSGarantiaFabrica(), 5);
    EXPECT_EQ(aplicacao->DataLembrar(), antes);
    EXPECT_EQ(aplicacao->DataToleranciaLem(), antes);
}

TEST_F(CalendarioGeral, DatesCrossAsTextAndComeBackEqual) {
    // The client overloads turn the TDateTime into text for the server and back, so with zero days
    // on an "N" date both a date alone and a date with seconds come back equal.
    for (TDateTime base : {EncodeDate(2024, 6, 10), EncodeDate(2024, 6, 10) + EncodeTime(17, 45, 12, 0)})
        EXPECT_EQ(geral->CalculaDataValidade(1, 1, 0, base), base);
    EXPECT_EQ(geral->CalculaDataValidade(1, 1, 1, EncodeDate(2024, 6, 7) + EncodeTime(10, 30, 0, 0)),
              EncodeDate(2024, 6, 10) + EncodeTime(10, 30, 0, 0));
    // These match the text forms above: 18, 0.5 and 2880.
    EXPECT_EQ(geral->DiasUteis(EncodeDate(2024, 3, 15), EncodeDate(2024, 4, 10)), 18);
    EXPECT_EQ(geral->DiasUteis(EncodeDate(2024, 3, 21)), 0.5);
    EXPECT_EQ(geral->NroFeriados(EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 14)), 2880);
    // Text that is no date fails conversion instead of being counted.
    EXPECT_THROW(servidor().DiasUteisB("15/03/2024", "amanhã"), rtl::EConvertError);
    EXPECT_THROW(servidor().CalculaDataValidade(1, 1, 1, "32/01/2024"), rtl::EConvertError);
}

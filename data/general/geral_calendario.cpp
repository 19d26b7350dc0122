// Working days and calendar of the general module pair: the server reads the
// dealer's calendar (GER_CALENDARIO, one row per date) and the settings that go
// with it; the client forwards each call with its dates as text.
#include <QDateTime>
#include <cmath>

#include "data/general/client_forwarding.h"
#include "data/general/consulta_servidor.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_server.h"
#include "data/general/message_callback.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using rtl::TDateTime;

namespace {

// Turns a TDateTime into the QVariant used as a query parameter, by way of rtl::ToQDateTime.
QVariant Data(TDateTime d) { return rtl::ToQDateTime(d); }

// The working value of a calendar row: a full day 1, a half day ("1" or "2")
// the dealer's half-day value.
double ValorDoDia(const QString &tipo, double meioTurno) {
  // A working day "N" counts 1. Any other type, including an empty one or "F", counts 0.
  if (tipo == QLatin1String("N"))
    return 1;
  if (tipo == QLatin1String("1") || tipo == QLatin1String("2"))
    return meioTurno;
  return 0;
}

// Whole minutes between two date-times, whichever comes first.
qint64 MinutosEntre(TDateTime a, TDateTime b) {
  // A TDateTime difference is in days, so multiplying by 86,400,000 gives milliseconds, which are
  // rounded. Integer division by 60,000 then drops the part of a minute left over. For example,
  // 0.5 day gives 43,200,000 ms, which is 720 minutes. fabs makes the order of a and b irrelevant.
  return std::llround(std::fabs(b - a) * 86400000.0) / 60000;
}

// Reads the dealer's half-day value from PEC_PARAMETRO. It is 0 when there is no row, so half days
// then add nothing to any total.
double ValorMeioTurno(TServerModule &m, int empresa, int revenda) {
  const auto ds = consulta::Abre(
      m,
      QStringLiteral("select VALOR_MEIO_TURNO from PEC_PARAMETRO where EMPRESA "
                     "= :EMPRESA and REVENDA = :REVENDA"),
      {{"EMPRESA", empresa}, {"REVENDA", revenda}});
  return ds->Eof() ? 0 : ds->Fields()[0]->AsFloat();
}

// The calendar rows of the dealer from one date to another (dates only), in
// date order.
std::unique_ptr<dal::TSQLDataSet> Calendario(TServerModule &m, int empresa,
                                             int revenda, TDateTime de,
                                             TDateTime ate) {
  // Both bounds are reduced to their dates with DateOf before they bind to :DE and :ATE. Only the
  // first three columns are selected, and callers read them by name.
  return consulta::Abre(
      m,
      QStringLiteral(
          "select DTA_CALENDARIO, TIPO_DA_DATA, TIPO_FERIADO from "
          "GER_CALENDARIO"
          " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
          " and DTA_CALENDARIO between :DE and :ATE order by DTA_CALENDARIO"),
      {{"EMPRESA", empresa},
       {"REVENDA", revenda},
       {"DE", Data(rtl::DateOf(de))},
       {"ATE", Data(rtl::DateOf(ate))}});
}

// The working days of a month; -1 when the month has no calendar rows.
double DiasDoMes(TServerModule &m, int empresa, int revenda, int mes, int ano) {
  // inicio is the first day of the month and fim is the day before the same day of the next month.
  // For example, 1 Feb 2024 gives 1 Mar 2024 - 1, which is 29 Feb.
  const TDateTime inicio = rtl::EncodeDate(ano, mes, 1);
  const TDateTime fim = rtl::IncMonth(inicio) - 1;
  const double meioTurno = ValorMeioTurno(m, empresa, revenda);
  const auto ds = Calendario(m, empresa, revenda, inicio, fim);
  // -1 keeps a month with no rows apart from a month whose rows all count 0.
  if (ds->Eof())
    return -1;
  double dias = 0;
  // Each row adds its own value. For example, 20 "N" rows plus 2 half-day rows with a half-day
  // value of 0.5 give 21.
  for (; !ds->Eof(); ds->Next())
    dias += ValorDoDia(
        ds->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(), meioTurno);
  return dias;
}

// Sends the error to the client through the callback as an "mtError" message. The caller chooses
// how company and dealer appear in empRev.
void SemCalendario(TDBXCallback *cbPfMensagem, const QString &empRev, int mes,
                   int ano) {
  TServerModule::EnviaMensagem(
      cbPfMensagem, QStringLiteral("mtError"),
      QStringLiteral("[Erro 2043] Emp/Rev/Mes/Ano [%1] [%2] [%3] não possui "
                     "calendário definido.")
          .arg(empRev)
          .arg(mes)
          .arg(ano));
}

} // namespace

// --- server
// ---------------------------------------------------------------------------------------------------

double TdmGeralServer::DiasUteisA(int Mes, int Ano,
                                  TDBXCallback *cbPfMensagem) {
  // Uses the session's company and dealer rather than arguments.
  const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
  const double dias = DiasDoMes(*this, empresa, revenda, Mes, Ano);
  if (dias >= 0)
    return dias;
  // Company and dealer are joined with no separator here, so 1 and 2 print as "12".
  // DiasUteisEmpRev prints them as "1.2".
  SemCalendario(cbPfMensagem,
                QString::number(empresa) + QString::number(revenda), Mes, Ano);
  // After the message the caller gets 0, the same as for a month whose rows count nothing.
  return 0;
}

double TdmGeralServer::DiasUteisEmpRev(int Empresa, int Revenda, int Mes,
                                       int Ano, TDBXCallback *cbPfMensagem) {
  const double dias = DiasDoMes(*this, Empresa, Revenda, Mes, Ano);
  if (dias >= 0)
    return dias;
  SemCalendario(cbPfMensagem,
                QString::number(Empresa) + QLatin1Char('.') +
                    QString::number(Revenda),
                Mes, Ano);
  return 0;
}

double TdmGeralServer::DiasUteisB(const QString &pDataIni,
                                  const QString &pDataFim) {
  const TDateTime dataIni = rtl::StrToDateTime(pDataIni),
                  dataFim = rtl::StrToDateTime(pDataFim);
  const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
  const double meioTurno = ValorMeioTurno(*this, empresa, revenda);
  double total = 0;
  // The loop runs a month at a time, starting at dataIni. Being a do-while, it queries dataIni's
  // month even when dataFim comes before dataIni, and then no row passes the range test.
  TDateTime atual = dataIni;
  do {
    const TDateTime fimDoMes = ::UltimoDiaTdt(atual);
    const auto ds =
        Calendario(*this, empresa, revenda, ::PrimeiroDiaTdt(atual), fimDoMes);
    // A month without calendar makes the whole period count nothing.
    if (ds->Eof())
      return 0;
    for (; !ds->Eof(); ds->Next()) {
      const TDateTime dia =
          ds->FieldByName(QStringLiteral("DTA_CALENDARIO"))->AsDateTime();
      // In the first month only rows from dataIni on count, and in the last month only rows up to
      // dataFim. The comparison uses the full date-times.
      if (dia >= atual && dia <= dataFim)
        total += ValorDoDia(
            ds->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(),
            meioTurno);
    }
    // Moves to the first day after this month's end. For example, 31 Jan gives 1 Feb, and the loop
    // stops once that passes dataFim.
    atual = rtl::DateOf(fimDoMes) + 1;
  } while (atual <= dataFim);
  return total;
}

double TdmGeralServer::DiasUteisC(const QString &DataRef) {
  const TDateTime data = rtl::StrToDateTime(DataRef);
  const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
  const auto ds = Calendario(*this, empresa, revenda, data, data);
  // A date with no calendar row counts 0, and no message is sent.
  if (ds->Eof())
    return 0;
  return ValorDoDia(ds->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString(),
                    ValorMeioTurno(*this, empresa, revenda));
}

// The result is a number of minutes, not of dates: each non-working calendar date adds 1440.
int TdmGeralServer::NroFeriados(const QString &DataIni,
                                const QString &DataFim) {
  const TDateTime dataIni = rtl::StrToDateTime(DataIni),
                  dataFim = rtl::StrToDateTime(DataFim);
  const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
  const auto par = consulta::Abre(
      *this,
      QStringLiteral("select FERIADO_NACIONAL from CAC_PARAMETRO where EMPRESA "
                     "= :EMPRESA and REVENDA = :REVENDA"),
      {{"EMPRESA", empresa}, {"REVENDA", revenda}});
  // When FERIADO_NACIONAL is "S", rows whose TIPO_FERIADO is "R" are skipped. A missing parameter
  // row counts every holiday.
  const bool soNacionais =
      !par->Eof() && par->Fields()[0]->AsString() == QLatin1String("S");
  const TDateTime processamento = rtl::DateOf(Aplicacao->DataProcessamento());
  // What is left of the last date's day after its time: taken off when the
  // processing date is a holiday.
  const qint64 restoDoDia = MinutosEntre(
      dataFim, rtl::DateOf(dataFim) + rtl::EncodeTime(23, 59, 59, 0));
  qint64 minutos = 0;
  for (const auto ds = Calendario(*this, empresa, revenda, dataIni, dataFim);
       !ds->Eof(); ds->Next()) {
    // Only "N" rows are skipped, so half days "1" and "2" add a full 1440 minutes like any other
    // type.
    if (ds->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString() ==
        QLatin1String("N"))
      continue;
    if (soNacionais &&
        ds->FieldByName(QStringLiteral("TIPO_FERIADO"))->AsString() ==
            QLatin1String("R"))
      continue;
    minutos += 1440;
    // On the row that falls on the processing date, the minutes after dataFim's clock time are
    // taken off. With the example above, that row adds 1440 - 359 = 1081.
    if (rtl::DateOf(
            ds->FieldByName(QStringLiteral("DTA_CALENDARIO"))->AsDateTime()) ==
        processamento)
      minutos -= restoDoDia;
  }
  return int(minutos);
}

QString TdmGeralServer::CalculaDataValidade(int Empresa, int Revenda,
                                            int NroDias,
                                            const QString &DataBase) {
  // Adds NroDias calendar days to the base date and keeps the base's time of day.
  TDateTime data = rtl::StrToDateTime(DataBase) + NroDias;
  // Moves forward a day at a time while the date has a row of type "F", running one query per
  // step. It stops at the first date that has no row or has a row of another type. For example,
  // two "F" days in a row push the date two days on.
  for (;;) {
    const auto ds = Calendario(*this, Empresa, Revenda, data, data);
    if (ds->Eof() ||
        ds->FieldByName(QStringLiteral("TIPO_DA_DATA"))->AsString() !=
            QLatin1String("F"))
      break;
    data += 1;
  }
  return rtl::DateTimeToStr(data);
}

void TdmGeralServer::AtualizaParametros(
    int &pClienteOSGarantiaFabrica, int &iDiasLembrar, int &iDiasPreAgendado,
    int &iDiasToleranciaPre, int &iDiasToleranciaLem, bool &pBuscarDados,
    QString &pDataLembrar, QString &pDataPreAgendado,
    QString &pDataToleranciaPre, QString &pDataToleranciaLem,
    TDBXCallback *cbPfMensagem) {
  const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
  // The same key binds both OFI_PARAMETRO queries.
  const consulta::TValores chave{{"EMPRESA", empresa}, {"REVENDA", revenda}};
  // Everything is read before the session changes, so a failure leaves it as it
  // was.
  const auto garantia = consulta::Abre(
      *this,
      QStringLiteral(
          "select FABRICANTE from OFI_PARAMETRO where EMPRESA = :EMPRESA"
          " and REVENDA = :REVENDA and OS_GARANTIA_FABRICA = 'S'"),
      chave);
  // fabricante stays 0 when no row has OS_GARANTIA_FABRICA = 'S'.
  const int fabricante =
      garantia->Eof() ? 0 : garantia->Fields()[0]->AsInteger();

  const auto par = consulta::Abre(
      *this,
      QStringLiteral(
          "select AGENDA_DIAS_LEMBRAR, AGENDA_DIAS_PREAGENDA,"
          " AGENDA_DIAS_TOLER_PRE, AGENDA_DIAS_TOLER_LEM from OFI_PARAMETRO"
          " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      chave);
  // The pointers follow the column order of the query, so Fields()[i] lands in the matching
  // out-parameter. All four are 0 when there is no row.
  int *contagens[] = {&iDiasLembrar, &iDiasPreAgendado, &iDiasToleranciaPre,
                      &iDiasToleranciaLem};
  for (int i = 0; i < 4; ++i)
    *contagens[i] = par->Eof() ? 0 : par->Fields()[i]->AsInteger();

  // Collects, in order, the working dates strictly after the session's processing date-time.
  QList<TDateTime> diasUteis;
  for (const auto ds = consulta::Abre(
           *this,
           QStringLiteral("select DTA_CALENDARIO from GER_CALENDARIO where "
                          "EMPRESA = :EMPRESA"
                          " and REVENDA = :REVENDA and DTA_CALENDARIO > :DATA"
                          " and TIPO_DA_DATA = 'N' order by DTA_CALENDARIO"),
           {{"EMPRESA", empresa},
            {"REVENDA", revenda},
            {"DATA", Data(Aplicacao->DataProcessamento())}});
       !ds->Eof(); ds->Next())
    diasUteis << ds->Fields()[0]->AsDateTime();
  // With fewer than 15 future working dates the recalculation is turned off. pBuscarDados is
  // in-out, so a caller passing false skips it as well.
  if (diasUteis.size() < 15) {
    EnviaMensagem(cbPfMensagem, QStringLiteral("mtInformation"),
                  QStringLiteral("O calendário do Brisar para o próximo mês "
                                 "não está cadastrado.\rAcesse Brisar >"
                                 " Configuração > Cadastros > Calendário, e "
                                 "inclua os dados solicitados."));
    pBuscarDados = false;
  }

  TDateTime datas[4] = {};
  if (pBuscarDados) {
    // Each count n gives the n-th working date (the last one listed when there
    // are fewer); a count of 0 or less repeats the date before it, the current
    // date and time for the first.
    TDateTime anterior = Aplicacao->DataHora(false, true);
    for (int i = 0; i < 4; ++i) {
      const int n = *contagens[i];
      datas[i] =
          n >= 1 ? diasUteis.at(std::min<qsizetype>(n, diasUteis.size()) - 1)
                 : anterior;
      anterior = datas[i];
    }
  }

  // The session's manufacturer is set when a row was found. Otherwise it is reset to 0, but only
  // if it isn't 0 already.
  if (!garantia->Eof())
    Aplicacao->SetClienteOSGarantiaFabrica(fabricante);
  else if (Aplicacao->ClienteOSGarantiaFabrica() != 0)
    Aplicacao->SetClienteOSGarantiaFabrica(0);
  if (pBuscarDados) {
    Aplicacao->SetDataLembrar(datas[0]);
    Aplicacao->SetDataPreAgendado(datas[1]);
    Aplicacao->SetDataToleranciaPre(datas[2]);
    Aplicacao->SetDataToleranciaLem(datas[3]);
  }
  // The outputs are read back from the session, so they carry the stored dates even when nothing
  // was recalculated.
  pClienteOSGarantiaFabrica = Aplicacao->ClienteOSGarantiaFabrica();
  pDataLembrar = rtl::DateTimeToStr(Aplicacao->DataLembrar());
  pDataPreAgendado = rtl::DateTimeToStr(Aplicacao->DataPreAgendado());
  pDataToleranciaPre = rtl::DateTimeToStr(Aplicacao->DataToleranciaPre());
  pDataToleranciaLem = rtl::DateTimeToStr(Aplicacao->DataToleranciaLem());
}

int TdmGeralServer::BuscaStatusLeads(int Status, const QString &DtaContato) {
  // Only statuses 1 and 2 are recomputed; any other status is returned as it came.
  if (Status != 1 && Status != 2)
    return Status;
  const TDateTime contato = rtl::StrToDateTime(DtaContato);
  const TDateTime agora = Aplicacao->DataHora(false, true);
  const qint64 feriados = NroFeriados(DtaContato, rtl::DateTimeToStr(agora));
  // The holiday minutes between the contact and now are subtracted from the minutes elapsed. For
  // example, a contact 26 hours ago with 1440 holiday minutes gives (1560 - 1440) / 60 = 2 hours.
  const double horas = double(MinutosEntre(contato, agora) - feriados) / 60;
  const auto par = consulta::Abre(
      *this,
      QStringLiteral(
          "select HORA_ALERTA_INI, HORA_ALERTA_FIM from CAC_PARAMETRO"
          " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
      {{"EMPRESA", Aplicacao->Empresa()}, {"REVENDA", Aplicacao->Revenda()}});
  // Both thresholds are hours and are 0 without a CAC_PARAMETRO row. In that case any positive
  // number of hours gives status 3.
  const int inicio = par->Eof() ? 0 : par->Fields()[0]->AsInteger();
  const int fim = par->Eof() ? 0 : par->Fields()[1]->AsInteger();
  // Up to the first threshold the status is 1, up to the second it is 2, and past it 3.
  if (horas <= inicio)
    return 1;
  return horas <= fim ? 2 : 3;
}

// --- client
// ---------------------------------------------------------------------------------------------------

double TdmGeral::DiasUteis(int Mes, int Ano) {
  // Passes ZuboUtils::cbMensagemUtils so that the server's "no calendar" message reaches the
  // client.
  return dmGeralServer->DiasUteisA(Mes, Ano, ZuboUtils::cbMensagemUtils);
}

double TdmGeral::DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano) {
  return dmGeralServer->DiasUteisEmpRev(Empresa, Revenda, Mes, Ano,
                                        ZuboUtils::cbMensagemUtils);
}

double TdmGeral::DiasUteis(TDateTime DataIni, TDateTime DataFim) {
  // Dates travel to the server as text from DataComoTexto, and the server parses them with
  // StrToDateTime.
  return dmGeralServer->DiasUteisB(DataComoTexto(DataIni),
                                   DataComoTexto(DataFim));
}

double TdmGeral::DiasUteis(TDateTime DataRef) {
  return dmGeralServer->DiasUteisC(DataComoTexto(DataRef));
}

int TdmGeral::NroFeriados(TDateTime DataIni, TDateTime DataFim) {
  return dmGeralServer->NroFeriados(DataComoTexto(DataIni),
                                    DataComoTexto(DataFim));
}

TDateTime TdmGeral::CalculaDataValidade(int Empresa, int Revenda, int NroDias,
                                        TDateTime DataBase) {
  // The server's text result is turned back into a date with TextoComoData.
  return TextoComoData(dmGeralServer->CalculaDataValidade(
      Empresa, Revenda, NroDias, DataComoTexto(DataBase)));
}

void TdmGeral::AtualizaParametros(
    int &pClienteOSGarantiaFabrica, int &iDiasLembrar, int &iDiasPreAgendado,
    int &iDiasToleranciaPre, int &iDiasToleranciaLem, bool &pBuscarDados,
    TDateTime &pDataLembrar, TDateTime &pDataPreAgendado,
    TDateTime &pDataToleranciaPre, TDateTime &pDataToleranciaLem) {
  // The current dates go out as text, and the server overwrites them with the session's values.
  QString lembrar = DataComoTexto(pDataLembrar),
          preAgendado = DataComoTexto(pDataPreAgendado),
          toleranciaPre = DataComoTexto(pDataToleranciaPre),
          toleranciaLem = DataComoTexto(pDataToleranciaLem);
  // The counts and pBuscarDados are references, so the server's writes reach the caller.
  // udmGeral::cbMensagemGeral carries the warning about a calendar that isn't filled in.
  dmGeralServer->AtualizaParametros(
      pClienteOSGarantiaFabrica, iDiasLembrar, iDiasPreAgendado,
      iDiasToleranciaPre, iDiasToleranciaLem, pBuscarDados, lembrar,
      preAgendado, toleranciaPre, toleranciaLem, udmGeral::cbMensagemGeral);
  // Each returned text is converted back into the caller's TDateTime.
  pDataLembrar = TextoComoData(lembrar);
  pDataPreAgendado = TextoComoData(preAgendado);
  pDataToleranciaPre = TextoComoData(toleranciaPre);
  pDataToleranciaLem = TextoComoData(toleranciaLem);
}

int TdmGeral::BuscaStatusLeads(int Status, TDateTime DtaContato) {
  // The contact date crosses as text, like the other date arguments of this module.
  return dmGeralServer->BuscaStatusLeads(Status, DataComoTexto(DtaContato));
}

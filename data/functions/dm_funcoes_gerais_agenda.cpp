// The filters of scheduled reports: one GER_AGENDAMENTO row per menu function and counter keeps the values of
// a screen's filter panel (read and written through cdsAux, applied by MENU and CONTADOR), and the panel's
// dates move on by the row's period code when the schedule runs.
#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include "data/functions/agenda_controles.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using agenda::TTipoControle;
using rtl::TDateTime;

// Closes cdsAux first so its command text and parameters can be replaced, then opens only the
// requested columns of the GER_AGENDAMENTO row for this menu and counter.
void TdmFuncoesGerais::AbreAgenda(const QString& colunas, int Menu, int Contador) {
    cdsAux->Close();
    cdsAux->CommandText =
        QStringLiteral(" select ") + colunas +
        QStringLiteral("       from GER_AGENDAMENTO   where MENU     = :Menu     and CONTADOR = :Contador   ");
    cdsAux->Params().Clear();
    cdsAux->Params().CreateParam(ftInteger, QStringLiteral("MENU"))->SetAsInteger(Menu);
    cdsAux->Params().CreateParam(ftInteger, QStringLiteral("CONTADOR"))->SetAsInteger(Contador);
    cdsAux->Open();
}

// Both exit paths of GravaAgenda and RestauraAgenda end here, so cdsAux never stays open with this
// row's parameters.
void TdmFuncoesGerais::FechaAgenda() {
    cdsAux->Params().Clear();
    cdsAux->Close();
}

// With PGravar the row is inserted or updated from the panel PPai; without it an existing row is
// deleted and a missing one is left alone.
void TdmFuncoesGerais::GravaAgenda(QWidget* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu,
                                   const QString& Botao) {
    AbreAgenda(QStringLiteral("FORMULARIO, CONTADOR, CONFIGURACAO, MENU, PANEL, BOTAO, EMPRESA, REVENDA, USUARIO,"
                              " FREQUENCIA, DIA_GERACAO, HORA_GERACAO, DIRETORIO, PERIODO, SITUACAO, PROGRAMA"),
               Menu, Contador);
    try {
        if (PGravar) {
            if (cdsAux->IsEmpty())
                cdsAux->Append();
            else
                cdsAux->Edit();
            // Config starts empty before GravaControles fills it from PPai's controls.
            Config.clear();
            agenda::GravaControles(PPai, Config);
            auto campo = [this](const char* nome) { return cdsAux->FieldByName(QLatin1String(nome)); };
            campo("FORMULARIO")->SetAsString(PForm->objectName());
            campo("CONTADOR")->SetAsInteger(Contador);
            campo("CONFIGURACAO")->SetAsString(Config);
            campo("MENU")->SetAsInteger(Menu);
            campo("PANEL")->SetAsString(PPai->objectName());
            campo("BOTAO")->SetAsString(Botao);
            // Without an Aplicacao session, company, reseller and user are saved as 0.
            campo("EMPRESA")->SetAsInteger(Aplicacao ? Aplicacao->Empresa() : 0);
            campo("REVENDA")->SetAsInteger(Aplicacao ? Aplicacao->Revenda() : 0);
            campo("USUARIO")->SetAsInteger(Aplicacao ? Aplicacao->Usuario() : 0);
            campo("SITUACAO")->SetAsString(QStringLiteral("A"));
            campo("PROGRAMA")->SetAsString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
            // The schedule defaults are set only while FREQUENCIA is null, so re-saving a panel
            // keeps the frequency, day, hour, directory and period already chosen for it.
            if (campo("FREQUENCIA")->IsNull()) {
                campo("FREQUENCIA")->SetAsString(QStringLiteral("M"));
                campo("DIA_GERACAO")->SetAsString(QStringLiteral("1"));
                campo("HORA_GERACAO")->SetAsDateTime(rtl::Time());
                campo("DIRETORIO")->SetAsString(QStringLiteral("C:\\"));
                campo("PERIODO")->SetAsString(QStringLiteral("AU"));
            }
            cdsAux->Post();
        } else if (!cdsAux->IsEmpty()) {
            cdsAux->Delete();
        }
    } catch (...) {
        FechaAgenda();
        throw;
    }
    FechaAgenda();
}

// Without a row for this menu and counter, Config, the process and the panel stay as they were.
void TdmFuncoesGerais::RestauraAgenda(QWidget* PForm, QWidget* PPai, int Contador, int Menu) {
    AbreAgenda(QStringLiteral("PROCESSO,               CONFIGURACAO"), Menu, Contador);
    try {
        if (!cdsAux->IsEmpty()) {
            Config = cdsAux->FieldByName(QStringLiteral("CONFIGURACAO"))->AsString();
            const TField* processo = cdsAux->FieldByName(QStringLiteral("PROCESSO"));
            // A null PROCESSO is passed on as -1.
            if (Aplicacao) Aplicacao->SetProcessoAgenda(processo->IsNull() ? -1 : processo->AsInteger());
            agenda::RestauraControles(PPai, Config);
        }
    } catch (...) {
        FechaAgenda();
        throw;
    }
    FechaAgenda();
}

namespace {

// One snapshot of the run, built once by AtualizaDatas and read by every control in both passes.
struct TPeriodo {
    QWidget* Form;
    QString Tipo;
    TDateTime DataAnt, Hoje;
    double Dias;   // E: days from the last run to today
    int Meses;     // M: whole months from the last run to today
    bool MesmoMes; // today and the last run in the same month of the same year
};

// The date of the form's picker that ends the period of this "Ini" picker; false when the form has none.
bool DataFim(const TPeriodo& p, const QWidget* inicio, TDateTime& fim) {
    // The first "Ini" in the name becomes "Fim", e.g. "dtpDataIni" gives "dtpDataFim"; this match
    // is case-sensitive, unlike the upper-case check in MoveInicio.
    QString nome = inicio->objectName();
    const int at = int(nome.indexOf(QLatin1String("Ini")));
    if (at < 0) return false;
    nome.replace(at, 3, QStringLiteral("Fim"));
    const QWidget* parceiro = p.Form ? p.Form->findChild<QWidget*>(nome) : nullptr;
    if (!parceiro) return false;
    // A control that has the end name but is not a date picker raises an exception instead of
    // being skipped.
    if (agenda::TipoControle(parceiro) != TTipoControle::DatePicker)
        throw rtl::Exception(QStringLiteral("Invalid class typecast: %1 não é um seletor de data").arg(nome));
    fim = agenda::DataControle(parceiro);
    return true;
}

// Pass 1: the start dates of the pickers.
void MoveInicio(const TPeriodo& p, QWidget* c) {
    // With AU every date picker moves by Dias, whatever its name; e.g. last run 1 Mar and today 8
    // Mar gives Dias 7, so 10 Mar becomes 17 Mar.
    const TDateTime data = agenda::DataControle(c);
    if (p.Tipo == QLatin1String("AU")) {
        agenda::DefineDataControle(c, data + p.Dias);
        return;
    }
    if (!c->objectName().toUpper().contains(QLatin1String("INI"))) return;
    // ME sets the start to the first day of the month Meses later, and only when the last run was
    // in an earlier month.
    if (p.Tipo == QLatin1String("ME")) {
        if (!p.MesmoMes) agenda::DefineDataControle(c, PrimeiroDiaMes(SomaMes(data, p.Meses)));
        return;
    }
    const bool comParceiro =
        p.Tipo == QLatin1String("MD") || p.Tipo == QLatin1String("AM") || p.Tipo == QLatin1String("AD");
    TDateTime fim = 0;
    // Without its end picker a start date stays as it is.
    if (!comParceiro || !DataFim(p, c, fim)) return;
    // MD, AM and AD decide from where the end date would land after moving by Dias; e.g. end 28
    // Feb plus 7 days is 7 Mar, a new month, so MD moves the start to the first of a later month.
    const TDateTime fimMovido = fim + p.Dias;
    if (p.Tipo == QLatin1String("MD")) {
        if (Mes(fimMovido) != Mes(fim))
            agenda::DefineDataControle(c, PrimeiroDiaMes(SomaMes(data, DifMes(fim, fimMovido))));
    } else if (p.Tipo == QLatin1String("AM")) {
        // AM moves the start one year only when the end date, shifted by whole months, reaches a
        // month-end in another year.
        if (Ano(UltimoDiaTdt(SomaMes(fim, DifMes(fim, fimMovido)))) != Ano(fim))
            agenda::DefineDataControle(c, SomaAno(data, 1));
    } else if (Ano(fimMovido) != Ano(fim)) {
        agenda::DefineDataControle(c, SomaAno(data, 1));
    }
}

// Pass 2: the end dates of the pickers and date edits.
void MoveFim(const TPeriodo& p, QWidget* c) {
    // AU never reaches this pass; ME and AM set ends to the last day of the month Meses later,
    // while MD, AD and AC shift them by Dias.
    const TDateTime data = agenda::DataControle(c);
    if (p.Tipo == QLatin1String("ME") || p.Tipo == QLatin1String("AM")) {
        if (!p.MesmoMes) agenda::DefineDataControle(c, UltimoDiaTdt(SomaMes(data, p.Meses)));
    } else if (p.Tipo == QLatin1String("MD") || p.Tipo == QLatin1String("AD") || p.Tipo == QLatin1String("AC")) {
        agenda::DefineDataControle(c, data + p.Dias);
    }
}

// Pass 1 recurses into containers, which run both passes on their own controls. At each level
// every start is moved before any end, because MoveInicio reads the end picker's date and needs it
// unmoved. Controls with no date (0 or less) are skipped.
void MoveDatas(const TPeriodo& p, QWidget* painel) {
    const QList<QWidget*> controles = agenda::Controles(painel);
    for (QWidget* c : controles) {
        const TTipoControle tipo = agenda::TipoControle(c);
        if (tipo == TTipoControle::DatePicker && agenda::DataControle(c) > 0) MoveInicio(p, c);
        if (tipo == TTipoControle::Container) MoveDatas(p, c);
    }
    // AU already moved every picker in pass 1, so a second pass would move the end dates twice.
    if (p.Tipo == QLatin1String("AU")) return;
    for (QWidget* c : controles) {
        const TTipoControle tipo = agenda::TipoControle(c);
        if ((tipo == TTipoControle::DatePicker || tipo == TTipoControle::DateEdit) && agenda::DataControle(c) > 0 &&
            c->objectName().toUpper().contains(QLatin1String("FIM")))
            MoveFim(p, c);
    }
}

} // namespace

void TdmFuncoesGerais::AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, TDateTime DataAnt) {
    // Without a previous run date there is no interval to move by, so the panel is left alone.
    if (DataAnt <= 0) return;
    const TDateTime hoje = rtl::Date();
    const TPeriodo periodo{PForm,
                           Tipo,
                           DataAnt,
                           hoje,
                           hoje - DataAnt,
                           DifMes(DataAnt, hoje),
                           Ano(hoje) == Ano(DataAnt) && Mes(hoje) == Mes(DataAnt)};
    MoveDatas(periodo, PPai);
}

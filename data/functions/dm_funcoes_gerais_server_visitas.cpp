// Customer visits on the server side: a user's visits of a day kept within the user's daily capacity, the
// open-contact check at the end of a month's period, and the look-ups that plan the next visit.
#include <QList>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using rtl::TDateTime;

namespace {

// Returns the session's company, or 0 without a session. RevendaSessao and BancoSessao follow the
// same rule, with "INTERBASE" as the default database kind.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}
QString BancoSessao() {
    return Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
}

// A visit of the day: an open visit contact without follow-up actions, or an open follow-up action of one.
struct TVisita {
    // Providencia is 0 for a contact row. When EhProvidencia is set, it holds the follow-up number
    // the update must match.
    int Empresa = 0, Revenda = 0, Contato = 0, Providencia = 0;
    // The visit's date and time, from which the next working day is sought when the visit is
    // moved.
    TDateTime Data = 0;
    bool EhProvidencia = false;
};

// The purchase propensity of the contact of alias C: its interests' highest closing possibility.
const QString kPropensao = QStringLiteral(
    "(select max(I.POSSIBILIDADE_FECHAR) from CAC_INTERESSE I where I.EMPRESA = C.EMPRESA and I.REVENDA = "
    "C.REVENDA and I.CONTATO = C.CONTATO)");

// Raised when a move changed no row: the visit is no longer there to move.
struct TVisitaNaoMovida : rtl::Exception {
    using rtl::Exception::Exception;
};

} // namespace

// Works day by day from the reference date. A day over capacity sends its visit of lowest
// propensity to the next working day and is counted again. A full day moves the check to the next
// working day, and the first day below capacity ends the run with true.
bool TdmFuncoesGeraisServer::AjustaVisitas(const QString& dLcParamDataReferencia, int iLcParamUsuarioVisita,
                                           TDBXCallback* cbPfMensagem, bool bLcParamConsiderarSabado,
                                           bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia,
                                           int iLcParamTamanhoSalto, int iLcParamContadorSalto) {
    // The jump arguments select nothing: every call keeps each day within the capacity the same way.
    Q_UNUSED(bLcParamNovoDia);
    Q_UNUSED(iLcParamTamanhoSalto);
    Q_UNUSED(iLcParamContadorSalto);
    TSQLDataSet* ds = Sds("sdsAuxiliar");
    const int usuario = iLcParamUsuarioVisita;
    try {
        Abre(ds, QStringLiteral("select QTD_VISITAS_DIA from GER_USUARIO where USUARIO = :USUARIO"),
             {{"USUARIO", usuario}});
        // A missing user, a null capacity or a negative capacity stops with error 2441. A capacity
        // of 0 is accepted.
        const bool semCapacidade = ds->Eof() || ds->Fields()[0]->IsNull() || ds->Fields()[0]->AsInteger() < 0;
        const int capacidadeDia = semCapacidade ? 0 : ds->Fields()[0]->AsInteger();
        ds->Close();
        if (semCapacidade) {
            EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                          QStringLiteral("[Erro 2441] Não foi possível obter a quantidade de visitas diárias do "
                                         "usuário [%1]!")
                              .arg(usuario));
            return false;
        }
        const int empresa = EmpresaSessao(), revenda = RevendaSessao();
        const QString banco = BancoSessao();
        // The reference is cut to its date so that the daily window starts at midnight.
        TDateTime referencia = rtl::DateOf(rtl::StrToDateTime(dLcParamDataReferencia));
        // Contacts that have follow-ups are left to the second part, so each visit is listed once.
        // Ordering by 7, 3, 4 puts the lowest propensity first (-1 for a contact without
        // interests), then sorts by contact and follow-up number.
        const QString visitas = QStringLiteral(
            "select C.EMPRESA, C.REVENDA, C.CONTATO, 0 PROVIDENCIA, C.DTA_CONTATO DATA, "
            "cast('CONTATO' as varchar(11)) TIPO, coalesce(%1, -1) PROPENSAO from CAC_CONTATO C "
            "where C.EMPRESA = :EMPRESA and C.REVENDA = :REVENDA and C.SITUACAO = 'A' and C.ORIGEM = 'V' "
            "and C.TIPO_FROTA is not null and C.USUARIO_ENCAMINHADO_ORIGINAL = :USUARIO "
            "and not exists (select 1 from CAC_PROVIDENCIA P where P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA "
            "and P.CONTATO = C.CONTATO) and C.DTA_CONTATO between %2 and %3 "
            "union "
            "select P.EMPRESA, P.REVENDA, P.CONTATO, P.PROVIDENCIA, P.DTA_PROVIDENCIA DATA, "
            "cast('PROVIDENCIA' as varchar(11)) TIPO, coalesce(%1, -1) PROPENSAO from CAC_PROVIDENCIA P "
            "inner join CAC_CONTATO C on (C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA and C.CONTATO = P.CONTATO) "
            "where P.EMPRESA = :EMPRESA and P.REVENDA = :REVENDA and C.SITUACAO = 'A' and C.ORIGEM = 'V' "
            "and P.TIPO_FROTA is not null and P.USUARIO_ENCAMINHADO = :USUARIO "
            "and (P.PROVIDENCIA_ENCERRADA = 'N' or P.PROVIDENCIA_ENCERRADA is null) "
            "and P.DTA_PROVIDENCIA between %2 and %3 "
            "order by 7, 3, 4");
        // Finds the next working day after data, using the visit's company and dealer and the
        // Saturday and half-day flags.
        auto proximoDia = [&](const TVisita& v, TDateTime data) {
            return rtl::StrToDateTime(ProximoDiaUtil(v.Empresa, v.Revenda, 1, rtl::DateTimeToStr(data),
                                                     bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente, true));
        };
        // Every move of the run is kept, or none.
        return RunAllOrNothing(Conexao(), QStringLiteral("AJUSTA_VISITAS"), [&] {
            for (;;) {
                int capacidade = capacidadeDia;
                // A half day halves the capacity with integer division, so 5 becomes 2.
                if (DiaMeioExpediente(rtl::DateTimeToStr(referencia))) capacidade /= 2;
                // The window runs from midnight to 23:59:59 of the reference day, which is
                // 86399/86400 of a day later.
                Abre(ds,
                     visitas.arg(kPropensao, DataHoraPSql(banco, referencia),
                                 DataHoraPSql(banco, referencia + (86399.0 / 86400.0))),
                     {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"USUARIO", usuario}});
                QList<TVisita> dia;
                for (; !ds->Eof(); ds->Next())
                    dia.append({ds->Fields()[0]->AsInteger(), ds->Fields()[1]->AsInteger(),
                                ds->Fields()[2]->AsInteger(), ds->Fields()[3]->AsInteger(),
                                ds->Fields()[4]->AsDateTime(),
                                rtl::Trim(ds->Fields()[5]->AsString()) == QLatin1String("PROVIDENCIA")});
                ds->Close();
                // An empty day, or one below capacity, ends the run. With capacity 0 every visit
                // is moved off the day until it is empty, and then the run ends.
                if (dia.isEmpty() || dia.size() < capacidade) return true;
                // On an exactly full day the check moves on to the next working day, where visits
                // moved there may now push it over.
                if (dia.size() == capacidade) {
                    referencia = rtl::DateOf(proximoDia(dia.first(), referencia));
                    continue;
                }
                // Over the capacity: the visit of lowest propensity goes to the next working day.
                const TVisita& v = dia.first();
                // The new date is the next working day after the visit's own date, written as a
                // date literal.
                const QString novaData = DataPSql(banco, rtl::DateOf(proximoDia(v, v.Data)));
                // The key values are integers read from the rows and enter the text as numbers.
                const QString chave = QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and CONTATO = %3")
                                          .arg(v.Empresa)
                                          .arg(v.Revenda)
                                          .arg(v.Contato);
                const int movidas =
                    v.EhProvidencia
                        ? ExecutaComValores(ds, QStringLiteral("update CAC_PROVIDENCIA set DTA_PROVIDENCIA = ") +
                                                    novaData + chave +
                                                    QStringLiteral(" and PROVIDENCIA = %1").arg(v.Providencia))
                        : ExecutaComValores(ds,
                                            QStringLiteral("update CAC_CONTATO set DTA_CONTATO = ") + novaData + chave);
                // An update that matched no row means the visit was gone, and the run stops with
                // an exception.
                if (movidas == 0)
                    throw TVisitaNaoMovida(
                        QStringLiteral("A visita do contato %1 não foi encontrada para ser movida.").arg(v.Contato));
            }
        });
    } catch (const std::exception& e) {
        // Any failure closes the dataset and reports error 2442 with the exception's text, then
        // returns false.
        ds->Close();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("[Erro 2442] Erro ao agendar as visitas da sistemática!") + QLatin1Char('\n') +
                          QString::fromUtf8(e.what()));
        return false;
    }
}

// Returns true while the month's period is still running. After it ends, returns true only if the
// user has open contacts of the sistemática, with propensity 1 or 2, dated within the period.
bool TdmFuncoesGeraisServer::VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica) {
    const QString banco = BancoSessao();
    const TDateTime primeiro = rtl::EncodeDate(PAno, PMes, 1);
    const TDateTime ultimo = rtl::EncodeDate(PAno, PMes, rtl::DaysInAMonth(PAno, PMes));
    // Without a marked day both ends of the period stay on the 1st of the month.
    TDateTime inicio = primeiro, fim = primeiro;
    // The period: from the day marked as the month's last working day through the normal days that follow it.
    TSQLDataSet* ds = Abre(Sds("sdsAuxiliar"),
                           QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA, ULTIMO_DIA from GER_CALENDARIO where "
                                          "EMPRESA = :EMPRESA and REVENDA = :REVENDA and DTA_CALENDARIO between ") +
                               DataPSql(banco, primeiro) + QStringLiteral(" and ") + DataPSql(banco, ultimo) +
                               QStringLiteral(" order by DTA_CALENDARIO"),
                           {{"EMPRESA", EmpresaSessao()}, {"REVENDA", RevendaSessao()}});
    bool marcado = false;
    for (; !ds->Eof(); ds->Next()) {
        const TDateTime data = rtl::DateOf(ds->Fields()[0]->AsDateTime());
        // A row marked ULTIMO_DIA "S" starts the period; a later marked row reached by the scan
        // moves the start to that row.
        if (ds->Fields()[2]->AsString() == QLatin1String("S")) {
            inicio = data;
            marcado = true;
        }
        if (!marcado) continue;
        // After the mark, the first date not of type "N" ends the scan, and each "N" date, the
        // marked one included, extends the end. Example: mark on the 28th, the 28th and 29th "N",
        // the 30th of another type gives a period from the 28th to the 29th.
        if (ds->Fields()[1]->AsString() != QLatin1String("N")) break;
        fim = data;
    }
    ds->Close();
    const TDateTime processamento = Aplicacao ? Aplicacao->DataProcessamento() : rtl::Date();
    // While the processing date is on or before the period's end, the answer is true without
    // counting.
    if (rtl::DateOf(processamento) <= fim) return true;

    // The upper bound is the day after the end, so any time on the last day falls inside. A
    // contact counts by its own date or by the date of its latest open follow-up.
    Abre(ds,
         QStringLiteral("select count(*) from CAC_CONTATO C where C.SITUACAO <> 'F' and C.USUARIO_ENCAMINHADO = "
                        ":USUARIO and C.TIPO_SISTEMATICA = :SISTEMATICA and ") +
             kPropensao +
             QStringLiteral(" in (1, 2) and (C.DTA_CONTATO between %1 and %2 or (select max(P.DTA_PROVIDENCIA) from "
                            "CAC_PROVIDENCIA P where P.EMPRESA = C.EMPRESA and P.REVENDA = C.REVENDA and P.CONTATO = "
                            "C.CONTATO and coalesce(P.PROVIDENCIA_ENCERRADA, 'N') <> 'S') between %1 and %2)")
                 .arg(DataPSql(banco, inicio), DataPSql(banco, fim + 1)),
         {{"USUARIO", PUsuario}, {"SISTEMATICA", PSistematica}});
    const bool existe = ds->Fields()[0]->AsInteger() > 0;
    ds->Close();
    return existe;
}

// A fleet size of -1 picks the frequency by propensity alone; otherwise the size is first turned
// into a fleet class.
int TdmFuncoesGeraisServer::ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda,
                                                      int iLcParamTamanhoFrota, int iLcParamPropensaoCompra,
                                                      const QString& sPfRegiao) {
    Q_UNUSED(iLcParamEmpresa); // the frequency tables are the same for every dealer
    Q_UNUSED(iLcParamRevenda);
    TSQLDataSet* ds = Sds("sdsAuxiliar");
    // Returns the first column of the first row, or 0 when there is none, and closes the dataset
    // either way.
    auto primeiro = [ds] {
        const int valor = ds->Eof() ? 0 : ds->Fields()[0]->AsInteger();
        ds->Close();
        return valor;
    };
    if (iLcParamTamanhoFrota == -1) {
        Abre(ds, QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA where PROPENSAO_COMPRA = :PROPENSAO"),
             {{"PROPENSAO", iLcParamPropensaoCompra}});
        return primeiro();
    }
    // MINIMO and MAXIMO are both inclusive, so a fleet of 10 falls in a class running from 5 to
    // 10.
    Abre(ds, QStringLiteral("select TAMANHO_FROTA from OFI_TAMANHO_FROTA where MINIMO <= :QTD and MAXIMO >= :QTD"),
         {{"QTD", iLcParamTamanhoFrota}});
    // When no class matches, -1 is bound in the searches below.
    const int classe = ds->Eof() ? -1 : ds->Fields()[0]->AsInteger();
    ds->Close();
    // A region condition selects the regional table; with no region the general table is searched
    // by class and propensity.
    if (!sPfRegiao.isEmpty()) {
        // The region condition is the caller's SQL, operator included.
        Abre(ds,
             QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA_REGIAO where REGIAO ") + sPfRegiao +
                 QStringLiteral(" and TAMANHO_FROTA = :CLASSE and PROPENSAO_COMPRA = :PROPENSAO"),
             {{"CLASSE", classe}, {"PROPENSAO", iLcParamPropensaoCompra}});
        return primeiro();
    }
    Abre(ds,
         QStringLiteral("select FREQUENCIA from CAC_FREQUENCIA_VISITA where TAMANHO_FROTA = :CLASSE and "
                        "PROPENSAO_COMPRA = :PROPENSAO"),
         {{"CLASSE", classe}, {"PROPENSAO", iLcParamPropensaoCompra}});
    return primeiro();
}

int TdmFuncoesGeraisServer::ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato,
                                              int iLcFrota) {
    // Counts distinct chassis currently owned by the contact's customer whose follow-up sheet has
    // the given fleet type. An unknown contact makes the subquery null and the count 0.
    TSQLDataSet* ds =
        Abre(Sds("sdsAuxiliar"),
             QStringLiteral(
                 "select count(distinct FP.CHASSI) from OFI_FICHA_PROPRIETARIO FP inner join OFI_FICHA_SEGUIMENTO "
                 "FS on (FS.CHASSI = FP.CHASSI) where FP.PROPRIETARIO_ATUAL = 'S' and FS.TIPO_FROTA = :FROTA and "
                 "FP.CLIENTE = (select C.CLIENTE from CAC_CONTATO C where C.EMPRESA = :EMPRESA and C.REVENDA = "
                 ":REVENDA and C.CONTATO = :CONTATO)"),
             {{"FROTA", iLcFrota},
              {"EMPRESA", iLcParamEmpresa},
              {"REVENDA", iLcParamRevenda},
              {"CONTATO", iLcParamContato}});
    // A count always returns one row, so no Eof test is made.
    const int quantidade = ds->Fields()[0]->AsInteger();
    ds->Close();
    return quantidade;
}

int TdmFuncoesGeraisServer::ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
    // Takes the highest closing possibility among the contact's interests, the same measure as
    // kPropensao but without its -1 default.
    TSQLDataSet* ds =
        Abre(Sds("sdsAuxiliar"),
             QStringLiteral("select max(POSSIBILIDADE_FECHAR) from CAC_INTERESSE where EMPRESA = :EMPRESA and REVENDA "
                            "= :REVENDA and CONTATO = :CONTATO"),
             {{"EMPRESA", iLcParamEmpresa}, {"REVENDA", iLcParamRevenda}, {"CONTATO", iLcParamContato}});
    const int propensao = ds->Fields()[0]->AsInteger(); // null (no interest) reads as 0
    ds->Close();
    return propensao;
}

bool TdmFuncoesGeraisServer::ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
    TSQLDataSet* ds = Abre(Sds("sdsAuxiliar"),
                           QStringLiteral("select count(*) from CAC_INTERESSE where EMPRESA = :EMPRESA and REVENDA = "
                                          ":REVENDA and CONTATO = :CONTATO"),
                           {{"EMPRESA", iLcParamEmpresa}, {"REVENDA", iLcParamRevenda}, {"CONTATO", iLcParamContato}});
    // Any interest of the contact makes this true.
    const bool existe = ds->Fields()[0]->AsInteger() > 0;
    ds->Close();
    return existe;
}

bool TdmFuncoesGeraisServer::ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
    TSQLDataSet* ds = Abre(Sds("sdsAuxiliar"),
                           QStringLiteral("select count(*) from CAC_PROVIDENCIA where EMPRESA = :EMPRESA and REVENDA = "
                                          ":REVENDA and CONTATO = :CONTATO"),
                           {{"EMPRESA", iLcParamEmpresa}, {"REVENDA", iLcParamRevenda}, {"CONTATO", iLcParamContato}});
    // Any follow-up action of the contact, open or closed, makes this true.
    const bool existe = ds->Fields()[0]->AsInteger() > 0;
    ds->Close();
    return existe;
}

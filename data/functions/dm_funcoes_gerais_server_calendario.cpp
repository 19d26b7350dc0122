// The working-day calendar of the dealer (GER_CALENDARIO): "N" a normal working day, "1" and "2" half
// working days, any other type a day off; Saturdays are recognised by their Portuguese weekday name.
#include <QList>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using rtl::TDateTime;

namespace {

struct TDia {
    TDateTime Data;
    QString Tipo;
};

bool Sabado(TDateTime data) {
    return RetornaDiaSemana(data, 1) == QStringLiteral("Sábado");
}
bool MeioExpediente(const QString& tipo) {
    return tipo == QLatin1String("1") || tipo == QLatin1String("2");
}

QString Banco() {
    return Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
}

// The rows of the query, read on the work data set, which is closed again in every case.
QList<TDia> LeDias(dal::TSQLDataSet* sds, const QString& sql, bool soPrimeiro) {
    QList<TDia> dias;
    sds->Close();
    sds->SetCommandText(sql);
    try {
        sds->Open();
        for (; !sds->Eof(); sds->Next()) {
            dias.append({sds->Fields()[0]->AsDateTime(), sds->Fields()[1]->AsString()});
            if (soPrimeiro) break;
        }
    } catch (...) {
        sds->Close();
        throw;
    }
    sds->Close();
    return dias;
}

QString SelecaoDias(int empresa, int revenda, const QString& condicao) {
    return QStringLiteral(
               "select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = %1 and REVENDA = %2%3"
               " order by DTA_CALENDARIO")
        .arg(empresa)
        .arg(revenda)
        .arg(condicao);
}

} // namespace

void CalendarioSemDias(int empresa, int revenda, TDateTime data) {
    throw rtl::Exception(QStringLiteral("O calendário da empresa %1, revenda %2 não tem dias suficientes após %3.")
                             .arg(empresa)
                             .arg(revenda)
                             .arg(rtl::DateToStr(data)));
}

QString TdmFuncoesGeraisServer::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                               const QString& pParamDataReferencia, bool bLcParamConsiderarSabado,
                                               bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos) {
    const TDateTime referencia = rtl::StrToDateTime(pParamDataReferencia);
    const TDateTime dia = bLcDiasCorridos ? DiasCorridos(iLcEmpresa, iLcRevenda, iLcQtdDias, referencia,
                                                         bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente)
                                          : DiasUteis(iLcEmpresa, iLcRevenda, iLcQtdDias, referencia,
                                                      bLcParamConsiderarSabado, bLcParamConsiderarMeioExpediente);
    return rtl::DateTimeToStr(dia);
}

// The first open day after the reference date plus Q - 1 days; a half day that is not wanted, or a Saturday
// that is not wanted, starts the search again from that day. A search started again always moves at least
// one day on, so a quantity of 0 or less cannot find the same day for ever.
TDateTime TdmFuncoesGeraisServer::DiasCorridos(int empresa, int revenda, int qtdDias, TDateTime referencia, bool sabado,
                                               bool meioExpediente) {
    TDateTime inicio = referencia;
    int quantidade = qtdDias;
    for (;;) {
        const TDateTime limite = inicio + (quantidade - 1);
        const QList<TDia> dias =
            LeDias(sdsAux,
                   SelecaoDias(empresa, revenda,
                               QStringLiteral(" and TIPO_DA_DATA in ('N','1','2') and DTA_CALENDARIO > ") +
                                   DataPSql(Banco(), limite)),
                   true);
        if (dias.isEmpty()) CalendarioSemDias(empresa, revenda, limite);
        const TDia& dia = dias.first();
        const bool saltaMeio = !meioExpediente && MeioExpediente(dia.Tipo) && !Sabado(dia.Data);
        const bool saltaSabado = !sabado && Sabado(dia.Data);
        if (!saltaMeio && !saltaSabado) return dia.Data;
        inicio = dia.Data;
        quantidade = qMax(quantidade, 1);
    }
}

// Counts Q days after the reference date that are working days: "N" always, a half day when half days are
// wanted, any other day when it is a Saturday and Saturdays are wanted. With Q <= 0 the first calendar day
// after the reference date.
TDateTime TdmFuncoesGeraisServer::DiasUteis(int empresa, int revenda, int qtdDias, TDateTime referencia, bool sabado,
                                            bool meioExpediente) {
    const QList<TDia> dias = LeDias(
        sdsAux, SelecaoDias(empresa, revenda, QStringLiteral(" and DTA_CALENDARIO > ") + DataPSql(Banco(), referencia)),
        false);
    if (dias.isEmpty()) CalendarioSemDias(empresa, revenda, referencia);
    TDateTime resultado = dias.first().Data;
    int contados = 0;
    for (const TDia& dia : dias) {
        if (contados >= qtdDias) break;
        const bool conta = dia.Tipo == QLatin1String("N") || (MeioExpediente(dia.Tipo) && meioExpediente) ||
                           (sabado && Sabado(dia.Data));
        if (!conta) continue;
        resultado = dia.Data;
        ++contados;
    }
    if (contados < qtdDias) CalendarioSemDias(empresa, revenda, referencia);
    return resultado;
}

bool TdmFuncoesGeraisServer::DiaMeioExpediente(const QString& dLcParamDataReferencia) {
    const TDateTime data = rtl::StrToDateTime(dLcParamDataReferencia);
    const int empresa = Aplicacao ? Aplicacao->Empresa() : 0;
    const int revenda = Aplicacao ? Aplicacao->Revenda() : 0;
    const QList<TDia> dias =
        LeDias(sdsAux,
               SelecaoDias(empresa, revenda, QStringLiteral(" and DTA_CALENDARIO = ") + DataPSql(Banco(), data)), true);
    return !dias.isEmpty() && MeioExpediente(dias.first().Tipo);
}

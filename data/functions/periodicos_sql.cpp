/*
 * Builds the SQL text that rebuilds vehicles' periodic revision rows (OFI_FICHA_PERIODICOS) and
 * their follow-up record (OFI_FICHA_SEGUIMENTO) for four database kinds. TSqlPeriodicos picks its
 * dialect from kDialetos by database name. It keeps a scope of either one chassis or brand,
 * family, model and table filters, which the Escopo methods turn into WHERE fragments. Set-wide
 * statements come back as text; when literals are off, chassis and filters appear as named
 * parameters that Parametros supplies. Per-row commands come back as TComandoPeriodicos, whose '?'
 * marks match Valores in the order Marca was called.
 */
#include "data/functions/periodicos_sql.h"

#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

// How a kind turns the coalesce of the date columns into the base of its date arithmetic.
enum class TBaseData {
    Direta,        // as it stands
    VendaComoData, // the last column (DTA_VENDA) cast to a date inside the coalesce
    TudoComoData,  // the whole coalesce cast to a date (Firebird coalesces no timestamp with a date)
};

// One database kind's SQL pieces; the %1 and %2 markers are filled with QString::arg.
struct TDialetoPeriodicos {
    // Matched exactly, case included, against the database name in Dialeto.
    const char* Banco;
    const char* SomaMeses; // %1 base, %2 months
    TBaseData BaseMeses;   // base of the month additions (and of the sale date read with a new reading)
    TBaseData BaseKm;      // base of the kilometre date
    const char* DiasKm;    // the days the kilometres of a row take at the vehicle's average
    const char* DataKm;    // the kilometre date of the "S" rows (%1 the base)
    const char* DataSoKm;  // the kilometre date of the kilometre-only rows (%1 the base)
    bool LimitesComHora;   // the cycle window's default dates as date-time literals (the window columns are timestamps)
};

namespace {

// Firebird divides whole numbers as whole numbers: the days are counted from the kilometres times 30 before the
// division, which truncates the days as the other kinds' dates do.
const TDialetoPeriodicos kDialetos[] = {
    {"ORACLE", "add_months(%1,%2)", TBaseData::Direta, TBaseData::Direta,
     "(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30)",
     "to_date(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30), 'dd-mm-rrrr')",
     "to_date(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30), 'dd-mm-rrrr')", false},
    {"INTERBASE", "dateadd(month, %2, %1)", TBaseData::TudoComoData, TBaseData::TudoComoData,
     "(OFI_FICHA_PERIODICOS.KILOMETRAGEM * 30 / B.KM_MEDIA)",
     "cast(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM * 30 / B.KM_MEDIA) as DATE)",
     "cast(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM * 30 / B.KM_MEDIA) as DATE)", true},
    {"SQLSERVER", "dateadd(month, %2, %1)", TBaseData::Direta, TBaseData::Direta,
     "(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30)",
     "cast(%1 + (round(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30,0,1)) as DATETIME)",
     "cast(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30) as DATETIME)", false},
    {"DB2", "dateadd(month, %2, %1)", TBaseData::Direta, TBaseData::VendaComoData,
     "(OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30)",
     "cast(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30) as DATE)",
     "cast(%1 + (OFI_FICHA_PERIODICOS.KILOMETRAGEM / B.KM_MEDIA * 30) as DATE)", false},
};

// Exact, case-sensitive lookup; an unlisted database name throws, so the TSqlPeriodicos
// constructor fails for it.
const TDialetoPeriodicos& Dialeto(const QString& banco) {
    for (const TDialetoPeriodicos& d : kDialetos)
        if (banco == QLatin1String(d.Banco)) return d;
    throw rtl::Exception(QStringLiteral("Banco de dados [%1] não previsto.").arg(banco));
}

// The fixed texts are written day/month/year, so they rely on the default format settings reading
// that order.
rtl::TDateTime DataFixa(const char* texto) {
    return rtl::StrToDate(QLatin1String(texto), rtl::TFormatSettings{});
}

// FROM list whose aliases FICHA, MO, FAM, OCM and OCMA are the ones JuncaoCiclo and Filtros refer
// to.
const QString kTabelasCiclo = QStringLiteral(
    "OFI_FICHA_SEGUIMENTO FICHA, VEI_MODELO MO, VEI_FAMILIA FAM, OFI_CICLO_MODELO OCM, OFI_CICLO_MODELO_ANO OCMA");

// The item's labour code executed (situation "N") in a work order of the contact CC.
const QString kMaoDeObraExecutada = QStringLiteral(
    " and ITENS.MAODEOBRA in (select OSS.MAODEOBRA from OFI_SERVICO_OS OFO, OFI_SERVICO OSS where OFO.EMPRESA = "
    "CC.EMPRESA and OFO.REVENDA = CC.REVENDA and OFO.CONTATO = CC.CONTATO and OFO.EMPRESA = OSS.EMPRESA and "
    "OFO.SERVICO = OSS.SERVICO and OSS.MAODEOBRA = ITENS.MAODEOBRA and OFO.SITUACAO = 'N')");

} // namespace

// An empty table code gives 0.
int TEscopoPeriodicos::Tabela() const {
    return TabelaPeriodico.isEmpty() ? 0 : rtl::StrToInt(TabelaPeriodico);
}

// Any database other than INTERBASE always uses literals, so named parameters occur only there and
// only when asked for. tabela_ is read from escopo_, which requires escopo_ to be declared before
// tabela_ in the class.
TSqlPeriodicos::TSqlPeriodicos(const QString& banco, TEscopoPeriodicos escopo, bool literais)
    : d_(Dialeto(banco)), banco_(banco), escopo_(std::move(escopo)), literais_(literais || banco != "INTERBASE"),
      tabela_(escopo_.Tabela()) {}

// In parameter mode all four parameters are created, even when their scope value is empty and the
// text never names them.
dal::TParams TSqlPeriodicos::Parametros() const {
    dal::TParams p;
    if (literais_) return p;
    const std::pair<const char*, const QString*> valores[] = {{"CHASSI", &escopo_.Chassi},
                                                              {"MARCA", &escopo_.Marca},
                                                              {"FAMILIA", &escopo_.Familia},
                                                              {"MODELO", &escopo_.Modelo}};
    for (const auto& [nome, valor] : valores)
        p.CreateParam(dal::ftString, QLatin1String(nome))->SetValue(*valor);
    return p;
}

// E.g. Valor("CHASSI", X) is the quoted X with literals and :CHASSI otherwise.
QString TSqlPeriodicos::Valor(const char* nome, const QString& valor) const {
    return literais_ ? rtl::QuotedStr(valor) : QLatin1Char(':') + QLatin1String(nome);
}

// In parameter mode each call appends its value and returns '?', so the text must be built left to
// right for Valores to line up. With literals, null gives null, strings are quoted, dates go
// through Data, and any other value is written as a whole number from toLongLong.
QString TSqlPeriodicos::Marca(TComandoPeriodicos& c, const QVariant& valor) const {
    if (!literais_) {
        c.Valores.append(valor);
        return QStringLiteral("?");
    }
    if (dal::IsNullValue(valor)) return QStringLiteral("null");
    if (valor.typeId() == QMetaType::QString) return rtl::QuotedStr(valor.toString());
    if (valor.typeId() == QMetaType::QDate) return Data(rtl::FromQDate(valor.toDate()));
    return QString::number(valor.toLongLong());
}

QString TSqlPeriodicos::Data(rtl::TDateTime d) const {
    return DataPSql(banco_, d);
}

// E.g. base B and 12 months give add_months(B,12) on ORACLE and dateadd(month, 12, B) on the other
// kinds.
QString TSqlPeriodicos::SomaMeses(const QString& base, const QString& meses) const {
    return QString::fromLatin1(d_.SomaMeses).arg(base, meses);
}

namespace {

// coalesce(<primeiras>,<ultima>) as the kind takes it as a date.
QString Base(TBaseData modo, const QString& primeiras, const QString& ultima) {
    // primeiras may hold several comma-separated columns. E.g. VendaComoData with
    // B.DTA_PRIMEIRA_VENDA and B.DTA_VENDA gives coalesce(B.DTA_PRIMEIRA_VENDA,cast(B.DTA_VENDA as
    // date)). TudoComoData leaves the switch and casts the whole coalesce.
    switch (modo) {
    case TBaseData::Direta:
        return QStringLiteral("coalesce(%1,%2)").arg(primeiras, ultima);
    case TBaseData::VendaComoData:
        return QStringLiteral("coalesce(%1,cast(%2 as date))").arg(primeiras, ultima);
    case TBaseData::TudoComoData:
        break;
    }
    return QStringLiteral("cast(coalesce(%1,%2) as date)").arg(primeiras, ultima);
}

} // namespace

// Joins alias f to its model, family, cycle model and model-year rows, and keeps the model year
// and the first or plain sale date inside the year row's windows. At least one of the dates must
// be present. The result has no leading and, so callers put it straight after where or and.
QString TSqlPeriodicos::JuncaoCiclo(const QString& f, bool itens, bool comUltimaRevisao) const {
    // Null window bounds fall back to these far dates, written as date-time literals on kinds with
    // LimitesComHora.
    const auto limite = [this](const char* texto) {
        return d_.LimitesComHora ? DataHoraPSql(banco_, DataFixa(texto)) : Data(DataFixa(texto));
    };
    QString s = QStringLiteral("%1.EMPRESA = MO.EMPRESA and %1.MODELO = MO.MODELO and MO.EMPRESA = FAM.EMPRESA and "
                               "MO.FAMILIA = FAM.FAMILIA and OCM.MARCA = FAM.MARCA and OCM.MODELO = MO.MODELO and "
                               "OCMA.ID_CICLO_MODELO = OCM.ID")
                    .arg(f);
    // Needs the ITENS alias from Tabelas(true); a null maintenance group is matched as group 2.
    if (itens)
        s += QStringLiteral(" and ITENS.ID_CICLO_TAB_PERIODICO = OCMA.ID_PERIODICO and ITENS.GRUPO_MANUTENCAO = "
                            "coalesce(%1.GRUPO_MANUTENCAO,2)")
                 .arg(f);
    s += QStringLiteral(
             " and %1.ANO_MODELO between OCMA.ANO_INI and OCMA.ANO_FIM and coalesce(%1.DTA_PRIMEIRA_VENDA, "
             "%1.DTA_VENDA) between coalesce(OCMA.DTA_VENDA_INI, %2) and coalesce(OCMA.DTA_VENDA_FIM, %3) and (")
             .arg(f, limite("01/01/1900"), limite("31/12/2999"));
    // With comUltimaRevisao a last-revision date alone is enough; the parenthesis opened above
    // closes after the sale dates.
    if (comUltimaRevisao) s += QStringLiteral("%1.DTA_ULTIMA_REVISAO is not null or ").arg(f);
    s += QStringLiteral("%1.DTA_PRIMEIRA_VENDA is not null or %1.DTA_VENDA is not null)").arg(f);
    return s;
}

// Each non-empty scope value adds an and-condition on OCM or OCMA, so the cycle tables must be in
// the FROM. The table code is written as a number even in parameter mode.
QString TSqlPeriodicos::Filtros() const {
    QString s;
    if (!escopo_.Marca.isEmpty()) s += QStringLiteral(" and OCM.MARCA = ") + Valor("MARCA", escopo_.Marca);
    if (!escopo_.Familia.isEmpty()) s += QStringLiteral(" and OCM.DES_FAMILIA = ") + Valor("FAMILIA", escopo_.Familia);
    if (!escopo_.Modelo.isEmpty()) s += QStringLiteral(" and OCM.MODELO = ") + Valor("MODELO", escopo_.Modelo);
    if (!escopo_.TabelaPeriodico.isEmpty()) s += QStringLiteral(" and OCMA.ID_PERIODICO = ") + QString::number(tabela_);
    return s;
}

// With a chassis, only that chassis is touched and the brand, family, model and table filters are
// ignored. Otherwise a correlated subselect keeps rows whose vehicle falls in a matching cycle.
// Starts with and, so it follows an existing condition.
QString TSqlPeriodicos::EscopoPeriodicos() const {
    if (!escopo_.Chassi.isEmpty()) return QStringLiteral(" and CHASSI = ") + Valor("CHASSI", escopo_.Chassi);
    return QStringLiteral(" and CHASSI in (select FICHA.CHASSI from ") + kTabelasCiclo +
           QStringLiteral(" where FICHA.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and ") + JuncaoCiclo("FICHA", false) +
           Filtros() + QLatin1Char(')');
}

// Makes the same choice as EscopoPeriodicos for OFI_FICHA_SEGUIMENTO, but has no leading and, and
// a vehicle with only a last-revision date also qualifies.
QString TSqlPeriodicos::EscopoSeguimento() const {
    if (!escopo_.Chassi.isEmpty()) return QStringLiteral("CHASSI = ") + Valor("CHASSI", escopo_.Chassi);
    return QStringLiteral("exists (select 1 from VEI_MODELO MO, VEI_FAMILIA FAM, OFI_CICLO_MODELO OCM, "
                          "OFI_CICLO_MODELO_ANO OCMA where ") +
           JuncaoCiclo("OFI_FICHA_SEGUIMENTO", false, true) + Filtros() + QLatin1Char(')');
}

// For queries that already join FICHA with the cycle tables; when a chassis is set, its condition
// replaces the filters.
QString TSqlPeriodicos::EscopoJuncao() const {
    if (!escopo_.Chassi.isEmpty()) return QStringLiteral(" and FICHA.CHASSI = ") + Valor("CHASSI", escopo_.Chassi);
    return Filtros();
}

QString TSqlPeriodicos::Tabelas(bool itens) {
    return itens ? QStringLiteral("OFI_CICLO_TAB_PERIODICOS_ITENS ITENS, ") + kTabelasCiclo : kTabelasCiclo;
}

// Keeps rows whose revision type has CONSIDERA_CLASSIFICAO_VEICULO equal to considera: 'S' for the
// kilometre and last-revision dates, 'N' for dates counted only from the sale.
QString TSqlPeriodicos::CondicaoTipo(const char* considera) const {
    return QStringLiteral("TIPO_REVISAO in (select ORS.TIPO_REVISAO_SERVICO from OFI_REVISAO_SERVICO ORS where "
                          "ORS.TIPO_REVISAO_SERVICO = OFI_FICHA_PERIODICOS.TIPO_REVISAO and "
                          "ORS.CONSIDERA_CLASSIFICAO_VEICULO = '%1')")
        .arg(QLatin1String(considera));
}

// truncada picks DataKm, otherwise DataSoKm; only SQLSERVER writes the two differently. E.g.
// KILOMETRAGEM 10000 at KM_MEDIA 1000 adds 10000/1000*30 = 300 days to the sale base.
QString TSqlPeriodicos::DataKm(bool truncada) const {
    return QString::fromLatin1(truncada ? d_.DataKm : d_.DataSoKm)
        .arg(Base(d_.BaseKm, QStringLiteral("B.DTA_PRIMEIRA_VENDA"), QStringLiteral("B.DTA_VENDA")));
}

// --- the rebuild ----------------------------------------------------------------------------------------------

QString TSqlPeriodicos::DataVenda() const {
    // Reads the sale date in the form the month additions use, filtering on the scope's chassis
    // only.
    return QStringLiteral("select ") +
           Base(d_.BaseMeses, QStringLiteral("DTA_PRIMEIRA_VENDA"), QStringLiteral("DTA_VENDA")) +
           QStringLiteral(" DTA_VENDA from OFI_FICHA_SEGUIMENTO where CHASSI = ") + Valor("CHASSI", escopo_.Chassi);
}

QString TSqlPeriodicos::NovaLeitura(int kmMedia, int kmAtual, rtl::TDateTime quando) const {
    // The two counts are written as numbers and the reading time as a date-time literal; only the
    // chassis goes through Valor.
    return QStringLiteral("update OFI_FICHA_SEGUIMENTO set KM_MEDIA = %1, KM_ATUAL = %2, DTA_ATUALIZACAO_KM = %3 where "
                          "CHASSI = ")
               .arg(kmMedia)
               .arg(kmAtual)
               .arg(DataHoraPSql(banco_, quando)) +
           Valor("CHASSI", escopo_.Chassi);
}

QString TSqlPeriodicos::ExcluiPendentesSemContato() const {
    // Removes pending rows not yet tied to a contact, within the scope.
    return QStringLiteral("delete from OFI_FICHA_PERIODICOS where STATUS = 'P' and CONTATO is null") +
           EscopoPeriodicos();
}

QString TSqlPeriodicos::ExcluiItensInaplicaveis() const {
    // CHASSI = CHASSI holds for every row and only gives EscopoPeriodicos' leading and a condition
    // to follow. Rows of any status are removed when no cycle item of the vehicle still has their
    // revision type.
    return QStringLiteral("delete from OFI_FICHA_PERIODICOS where CHASSI = CHASSI") + EscopoPeriodicos() +
           QStringLiteral(" and not exists (select 1 from ") + Tabelas(true) +
           QStringLiteral(" where FICHA.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and ITENS.TIPO_REVISAO_SERVICO = "
                          "OFI_FICHA_PERIODICOS.TIPO_REVISAO and ") +
           JuncaoCiclo("FICHA", true) + QLatin1Char(')');
}

QString TSqlPeriodicos::ExcluiRealizados() const {
    // Removes realised rows that were marked automatically (TIPO_LCTO 'A').
    return QStringLiteral("delete from OFI_FICHA_PERIODICOS where STATUS = 'R' and TIPO_LCTO = 'A'") +
           EscopoPeriodicos();
}

QString TSqlPeriodicos::LimpaUltimaRevisao() const {
    // Clears the three last-revision fields of the vehicles in scope.
    return QStringLiteral("update OFI_FICHA_SEGUIMENTO set DTA_ULTIMA_REVISAO = null, DIF_KM_REVISAO = null, "
                          "QTD_MESES_ULTIMA_REVISAO = null where ") +
           EscopoSeguimento();
}

QString TSqlPeriodicos::InserePendentes() const {
    // Due date is the sale base plus the item's months, e.g. twelve months after the first sale.
    const QString vencimento =
        SomaMeses(Base(d_.BaseMeses, QStringLiteral("FICHA.DTA_PRIMEIRA_VENDA"), QStringLiteral("FICHA.DTA_VENDA")),
                  QStringLiteral("ITENS.QTD_MESES"));
    // Adds one pending automatic row per cycle item whose type the vehicle does not have yet; the
    // not in check keeps a type already present from being inserted again.
    return QStringLiteral("insert into OFI_FICHA_PERIODICOS (CHASSI, KILOMETRAGEM, QTD_MESES, STATUS, TIPO_REVISAO, "
                          "DTA_PREVISTA, TIPO_LCTO) select FICHA.CHASSI, ITENS.KM, ITENS.QTD_MESES, 'P', "
                          "ITENS.TIPO_REVISAO_SERVICO, ") +
           vencimento + QStringLiteral(", 'A' from ") + Tabelas(true) + QStringLiteral(" where ") +
           JuncaoCiclo("FICHA", true) + EscopoJuncao() +
           QStringLiteral(" and ITENS.TIPO_REVISAO_SERVICO not in (select PER.TIPO_REVISAO from OFI_FICHA_PERIODICOS "
                          "PER where PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = ITENS.TIPO_REVISAO_SERVICO)");
}

QString TSqlPeriodicos::PendentesComKmDiferente() const {
    // Lists chassis, item kilometres and type for pending rows whose kilometres differ from the
    // item's, the values AtualizaKm takes.
    return QStringLiteral("select FICHA.CHASSI, ITENS.KM, ITENS.TIPO_REVISAO_SERVICO from ") + Tabelas(true) +
           QStringLiteral(" where ") + JuncaoCiclo("FICHA", true) + EscopoJuncao() +
           QStringLiteral(" and ITENS.TIPO_REVISAO_SERVICO in (select PER.TIPO_REVISAO from OFI_FICHA_PERIODICOS PER "
                          "where PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = ITENS.TIPO_REVISAO_SERVICO and "
                          "PER.STATUS = 'P' and PER.KILOMETRAGEM <> ITENS.KM)");
}

TComandoPeriodicos TSqlPeriodicos::AtualizaKm(const QVariant& chassi, const QVariant& tipo, const QVariant& km) const {
    TComandoPeriodicos c;
    // Valores end up as km, chassis, type: the order of the marks in the text, not of the
    // arguments.
    c.Texto = QStringLiteral("update OFI_FICHA_PERIODICOS set KILOMETRAGEM = ") + Marca(c, km);
    c.Texto += QStringLiteral(" where CHASSI = ") + Marca(c, chassi);
    c.Texto += QStringLiteral(" and TIPO_REVISAO = ") + Marca(c, tipo);
    return c;
}

QString TSqlPeriodicos::RevisoesRealizadas() const {
    // Finds the vehicle's contacts whose revision type matches a cycle item and whose labour code
    // was executed. It returns the order's date and kilometres and whether the item's table resets
    // the date. Types already realised automatically are skipped.
    return QStringLiteral("select CC.EMPRESA, CC.REVENDA, CC.CONTATO, ITENS.TIPO_REVISAO_SERVICO, CC.CHASSI, "
                          "OSS.DTA_EMISSAO, OSS.KILOMETRAGEM as KM_REVISAO, ITENS.QTD_MESES, ITENS.KM, "
                          "TAB.REVISAO_RESETA_DATA from ") +
           Tabelas(true) +
           QStringLiteral(", CAC_CONTATO CC, OFI_ORDEM_SERVICO OSS, OFI_CICLO_TAB_PERIODICOS TAB where CC.CHASSI = "
                          "FICHA.CHASSI and OSS.EMPRESA = CC.EMPRESA and OSS.REVENDA = CC.REVENDA and OSS.CONTATO = "
                          "CC.CONTATO and ITENS.TIPO_REVISAO_SERVICO = CC.TIPO_REVISAO_SERVICO and ") +
           JuncaoCiclo("FICHA", true) + QStringLiteral(" and ITENS.ID_CICLO_TAB_PERIODICO = TAB.ID") + EscopoJuncao() +
           kMaoDeObraExecutada +
           QStringLiteral(" and not exists (select 1 from OFI_FICHA_PERIODICOS PER where PER.CHASSI = FICHA.CHASSI and "
                          "PER.TIPO_REVISAO = ITENS.TIPO_REVISAO_SERVICO and PER.TIPO_LCTO = 'A' and STATUS = 'R')");
}

TComandoPeriodicos TSqlPeriodicos::MarcaRealizada(const QVariant& empresa, const QVariant& revenda,
                                                  const QVariant& contato, const QVariant& chassi, const QVariant& tipo,
                                                  bool resetaData, rtl::TDateTime emissao,
                                                  const QVariant& kmRevisao) const {
    // The emission time is cut down to its day for both date columns.
    const QVariant dia = rtl::ToQDate(emissao);
    TComandoPeriodicos c;
    c.Texto = QStringLiteral("update OFI_FICHA_PERIODICOS set STATUS = 'R', EMPRESA_CONTATO = ") + Marca(c, empresa);
    c.Texto += QStringLiteral(", REVENDA_CONTATO = ") + Marca(c, revenda);
    c.Texto += QStringLiteral(", CONTATO = ") + Marca(c, contato);
    // On tables that reset the date, the row takes the revision's own day and kilometres as its
    // due point.
    if (resetaData) {
        c.Texto += QStringLiteral(", DTA_PREVISTA = ") + Marca(c, dia);
        c.Texto += QStringLiteral(", KILOMETRAGEM = ") + Marca(c, kmRevisao);
    }
    c.Texto += QStringLiteral(", DTA_REALIZACAO = ") + Marca(c, dia);
    c.Texto += QStringLiteral(", TIPO_LCTO = 'A' where CHASSI = ") + Marca(c, chassi);
    c.Texto += QStringLiteral(" and TIPO_REVISAO = ") + Marca(c, tipo);
    return c;
}

// Records the vehicle's last revision only when its months exceed the stored ones or none are
// stored. E.g. with 12 stored, 6 leaves the record alone and 24 replaces it. qtdMeses is marked
// twice, so Valores holds five values: difKm, day, months, chassis, months.
TComandoPeriodicos TSqlPeriodicos::AtualizaUltimaRevisao(const QVariant& chassi, int difKm, rtl::TDateTime emissao,
                                                         const QVariant& qtdMeses) const {
    TComandoPeriodicos c;
    c.Texto = QStringLiteral("update OFI_FICHA_SEGUIMENTO set DIF_KM_REVISAO = ") + Marca(c, difKm);
    c.Texto += QStringLiteral(", DTA_ULTIMA_REVISAO = ") + Marca(c, QVariant(rtl::ToQDate(emissao)));
    c.Texto += QStringLiteral(", QTD_MESES_ULTIMA_REVISAO = ") + Marca(c, qtdMeses);
    c.Texto += QStringLiteral(" where CHASSI = ") + Marca(c, chassi);
    c.Texto += QStringLiteral(" and ((QTD_MESES_ULTIMA_REVISAO < ") + Marca(c, qtdMeses);
    c.Texto += QStringLiteral(") or (QTD_MESES_ULTIMA_REVISAO is null))");
    return c;
}

namespace {

// Ties a subselect to the follow-up record of the row's chassis that has a sale date; it ends
// without closing the subselect's parenthesis.
const QString kFichaDaLinha = QStringLiteral(
    " from OFI_FICHA_SEGUIMENTO B where B.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and (B.DTA_PRIMEIRA_VENDA is not null "
    "or B.DTA_VENDA is not null)");

} // namespace

// Due date for 'S' types is the last revision date, else the sale base, plus the months left after
// the last revision. E.g. an item at 24 months with the last revision at 12 gives that revision
// date plus 12 months.
QString TSqlPeriodicos::DatasDesdeUltimaRevisao() const {
    const QString data =
        QStringLiteral("(select ") +
        SomaMeses(Base(d_.BaseMeses, QStringLiteral("B.DTA_ULTIMA_REVISAO,B.DTA_PRIMEIRA_VENDA"),
                       QStringLiteral("B.DTA_VENDA")),
                  QStringLiteral("OFI_FICHA_PERIODICOS.QTD_MESES - coalesce(B.QTD_MESES_ULTIMA_REVISAO,0)")) +
        kFichaDaLinha;
    // data is left open: the set clause closes it at once, while in the comparison the month
    // condition lands inside the subselect. That subselect then returns no row for items not past
    // the last revision, so those rows change only while DTA_PREVISTA is null.
    return QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + data +
           QStringLiteral(") where STATUS = 'P' and ") + CondicaoTipo("S") +
           QStringLiteral(" and (DTA_PREVISTA is null or DTA_PREVISTA <> ") + data +
           QStringLiteral(" and OFI_FICHA_PERIODICOS.QTD_MESES > coalesce(B.QTD_MESES_ULTIMA_REVISAO,0)))") +
           EscopoPeriodicos();
}

QString TSqlPeriodicos::DatasDesdeVenda() const {
    const QString data =
        QStringLiteral("(select ") +
        SomaMeses(Base(d_.BaseMeses, QStringLiteral("B.DTA_PRIMEIRA_VENDA"), QStringLiteral("B.DTA_VENDA")),
                  QStringLiteral("OFI_FICHA_PERIODICOS.QTD_MESES")) +
        kFichaDaLinha + QLatin1Char(')');
    // Due date for 'N' types is the sale base plus the item's months; rows already carrying that
    // date are left alone.
    return QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + data +
           QStringLiteral(" where STATUS = 'P' and ") + CondicaoTipo("N") +
           QStringLiteral(" and (DTA_PREVISTA is null or DTA_PREVISTA <> ") + data + QLatin1Char(')') +
           EscopoPeriodicos();
}

QString TSqlPeriodicos::KmAposRevisao() const {
    // New kilometres for pending 'S' rows of tables that reset the date: the item's kilometres
    // plus the distance recorded at the last revision, e.g. 20000 + 1500 = 21500. Only items past
    // the last revision's months are listed, and only when the total is changed and positive.
    return QStringLiteral("select FICHA.CHASSI, ITENS.TIPO_REVISAO_SERVICO, ITENS.KM + FICHA.DIF_KM_REVISAO as NOVA_KM "
                          "from ") +
           Tabelas(true) +
           QStringLiteral(
               ", OFI_CICLO_TAB_PERIODICOS TAB, OFI_FICHA_PERIODICOS PER, OFI_REVISAO_SERVICO ORS where "
               "PER.CHASSI = FICHA.CHASSI and PER.TIPO_REVISAO = ITENS.TIPO_REVISAO_SERVICO and "
               "ORS.TIPO_REVISAO_SERVICO = PER.TIPO_REVISAO and ORS.CONSIDERA_CLASSIFICAO_VEICULO = 'S' and ") +
           JuncaoCiclo("FICHA", true) +
           QStringLiteral(" and ITENS.ID_CICLO_TAB_PERIODICO = TAB.ID and TAB.REVISAO_RESETA_DATA = 'S'") +
           EscopoJuncao() +
           QStringLiteral(" and FICHA.DIF_KM_REVISAO is not null and FICHA.QTD_MESES_ULTIMA_REVISAO < PER.QTD_MESES "
                          "and (ITENS.KM + FICHA.DIF_KM_REVISAO) <> PER.KILOMETRAGEM and (ITENS.KM + "
                          "FICHA.DIF_KM_REVISAO) > 0 and PER.STATUS = 'P'");
}

// Due date from kilometres for 'S' rows: the sale base plus the days the row's kilometres take at
// the vehicle's average. Applies only when the average is positive and the days stay under 10000.
QString TSqlPeriodicos::DatasPelaKm(bool atualizarRealizados) const {
    const QString media =
        QStringLiteral(" from OFI_FICHA_SEGUIMENTO B where B.CHASSI = OFI_FICHA_PERIODICOS.CHASSI and B.KM_MEDIA > 0 "
                       "and ") +
        QLatin1String(d_.DiasKm) + QStringLiteral(" < 10000");
    const QString dataKm = QStringLiteral("(select ") + DataKm(true) + media + QLatin1Char(')');
    // Without the realised rows, their kilometre date is left out of the last comparison: they keep their dates.
    const QString comparada = atualizarRealizados ? dataKm
                                                  : QStringLiteral("(select ") + DataKm(true) + media +
                                                        QStringLiteral(" and OFI_FICHA_PERIODICOS.STATUS = 'P')");
    // A row changes only when its current date is on or after the kilometre date, that is when the
    // kilometres come due first.
    return QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + dataKm + QStringLiteral(" where ") +
           CondicaoTipo("S") + QStringLiteral(" and DTA_PREVISTA >= coalesce(") + dataKm + QStringLiteral(", ") +
           Data(DataFixa("01/01/2099")) + QStringLiteral(") and (DTA_PREVISTA is null or DTA_PREVISTA <> ") +
           comparada + QLatin1Char(')') + EscopoPeriodicos();
}

QString TSqlPeriodicos::DatasSoKm() const {
    const QString dataKm = QStringLiteral("(select ") + DataKm(false) +
                           QStringLiteral(" from OFI_FICHA_SEGUIMENTO B where B.CHASSI = OFI_FICHA_PERIODICOS.CHASSI "
                                          "and B.KM_MEDIA > 0 and ") +
                           QLatin1String(d_.DiasKm) + QStringLiteral(" < 10000)");
    // Pending rows with no month count, i.e. kilometre-only items, of any revision type, take
    // their date from DataSoKm.
    return QStringLiteral("update OFI_FICHA_PERIODICOS set DTA_PREVISTA = ") + dataKm +
           QStringLiteral(" where QTD_MESES is null and STATUS = 'P' and (DTA_PREVISTA is null or DTA_PREVISTA <> ") +
           dataKm + QLatin1Char(')') + EscopoPeriodicos();
}

QString TSqlPeriodicos::Classifica(bool porKm) const {
    // The time-based date that the pending rows are compared with: the last revision date, else
    // the sale base, plus the months left after the last revision.
    const QString dataTempo = SomaMeses(
        Base(d_.BaseMeses,
             QStringLiteral("OFI_FICHA_SEGUIMENTO.DTA_ULTIMA_REVISAO,OFI_FICHA_SEGUIMENTO.DTA_PRIMEIRA_VENDA"),
             QStringLiteral("OFI_FICHA_SEGUIMENTO.DTA_VENDA")),
        QStringLiteral("A.QTD_MESES - coalesce(OFI_FICHA_SEGUIMENTO.QTD_MESES_ULTIMA_REVISAO,0)"));
    const QString tipo = porKm ? QStringLiteral("K") : QStringLiteral("T");
    // K marks vehicles with a pending 'S' row due before its time-based date, T those with one due
    // on or after it. Only vehicles whose mark differs are updated; a vehicle matching both gets
    // the mark of the later call.
    return QStringLiteral("update OFI_FICHA_SEGUIMENTO set TIPO_PERIODICO = '%1' where CHASSI in (select A.CHASSI from "
                          "OFI_FICHA_PERIODICOS A, OFI_REVISAO_SERVICO B where A.CHASSI = OFI_FICHA_SEGUIMENTO.CHASSI "
                          "and A.TIPO_REVISAO = B.TIPO_REVISAO_SERVICO and B.CONSIDERA_CLASSIFICAO_VEICULO = 'S' and "
                          "A.STATUS = 'P' and A.DTA_PREVISTA %2 ")
               .arg(tipo, porKm ? QStringLiteral("<") : QStringLiteral(">=")) +
           dataTempo + QStringLiteral(") and (TIPO_PERIODICO is null or TIPO_PERIODICO <> '%1') and ").arg(tipo) +
           EscopoSeguimento();
}

// --- revision counts, odometer check, revision contacts -------------------------------------------------------

QString TSqlPeriodicos::ContatosDaTabela(int tabela) const {
    // Lists contacts of vehicles in cycles of table tabela whose services carry a cycle item's
    // labour code; it uses the argument, not the scope.
    return QStringLiteral(
               "select OFO.EMPRESA, OFO.REVENDA, OFO.CONTATO, ITENS.TIPO_REVISAO_SERVICO, FICHA.CHASSI from ") +
           Tabelas(true) +
           QStringLiteral(", OFI_SERVICO_OS OFO, OFI_SERVICO OSS, CAC_CONTATO CC where CC.CHASSI = FICHA.CHASSI and ") +
           JuncaoCiclo("FICHA", true) +
           QStringLiteral(" and CC.EMPRESA = OFO.EMPRESA and CC.REVENDA = OFO.REVENDA and CC.CONTATO = OFO.CONTATO and "
                          "OFO.EMPRESA = OSS.EMPRESA and OFO.SERVICO = OSS.SERVICO and OSS.MAODEOBRA = ITENS.MAODEOBRA "
                          "and exists (select 1 from VEI_MODELO MO, VEI_FAMILIA FAM, OFI_CICLO_MODELO OCM, "
                          "OFI_CICLO_MODELO_ANO OCMA where ") +
           JuncaoCiclo("FICHA", false) + QStringLiteral(" and OCMA.ID_PERIODICO = ") + QString::number(tabela) +
           QLatin1Char(')');
}

TComandoPeriodicos TSqlPeriodicos::AtualizaTipoContato(const QVariant& empresa, const QVariant& revenda,
                                                       const QVariant& contato, const QVariant& tipo) const {
    TComandoPeriodicos c;
    // Valores order: type, company, dealer, contact.
    c.Texto = QStringLiteral("update CAC_CONTATO set TIPO_REVISAO_SERVICO = ") + Marca(c, tipo);
    c.Texto += QStringLiteral(" where EMPRESA = ") + Marca(c, empresa);
    c.Texto += QStringLiteral(" and REVENDA = ") + Marca(c, revenda);
    c.Texto += QStringLiteral(" and CONTATO = ") + Marca(c, contato);
    return c;
}

TComandoPeriodicos TSqlPeriodicos::VinculaContato(const QVariant& empresa, const QVariant& revenda,
                                                  const QVariant& contato, const QVariant& chassi,
                                                  const QVariant& tipo) const {
    TComandoPeriodicos c;
    // Ties a row to its contact without changing its status; Valores follow the marks: company,
    // dealer, contact, chassis, type.
    c.Texto = QStringLiteral("update OFI_FICHA_PERIODICOS set EMPRESA_CONTATO = ") + Marca(c, empresa);
    c.Texto += QStringLiteral(", REVENDA_CONTATO = ") + Marca(c, revenda);
    c.Texto += QStringLiteral(", CONTATO = ") + Marca(c, contato);
    c.Texto += QStringLiteral(" where CHASSI = ") + Marca(c, chassi);
    c.Texto += QStringLiteral(" and TIPO_REVISAO = ") + Marca(c, tipo);
    return c;
}

QString TSqlPeriodicos::LeituraFicha() const {
    // DTA_PRIMEIRA_VENDA falls back to DTA_VENDA, so callers read one sale date.
    return QStringLiteral("select KM_ATUAL, DTA_ATUALIZACAO_KM, KM_MEDIA, coalesce(DTA_PRIMEIRA_VENDA,DTA_VENDA) as "
                          "DTA_PRIMEIRA_VENDA from OFI_FICHA_SEGUIMENTO where CHASSI = ") +
           Valor("CHASSI", escopo_.Chassi);
}

QString TSqlPeriodicos::RevisoesDevidas(qint64 kmEstimada, qint64 meses) const {
    // Counts the vehicle's cycle items that are due by either the estimated kilometres or the
    // months. E.g. kmEstimada 15000 and meses 6 count an item at 10000 km and 12 months.
    return QStringLiteral("select count(*) NRO_SERVICOS from ") + Tabelas(true) + QStringLiteral(" where ") +
           JuncaoCiclo("FICHA", true) + QStringLiteral(" and FICHA.CHASSI = ") + Valor("CHASSI", escopo_.Chassi) +
           QStringLiteral(" and ((ITENS.KM <= %1) or (ITENS.QTD_MESES <= %2))").arg(kmEstimada).arg(meses);
}

QString TSqlPeriodicos::RevisoesFeitas() const {
    // Counts the vehicle's contacts whose revision type matches a cycle item and whose labour code
    // was executed.
    return QStringLiteral("select count(*) NRO_SERVICOS from ") + Tabelas(true) +
           QStringLiteral(", CAC_CONTATO CC where CC.CHASSI = FICHA.CHASSI and ITENS.TIPO_REVISAO_SERVICO = "
                          "CC.TIPO_REVISAO_SERVICO and ") +
           JuncaoCiclo("FICHA", true) + kMaoDeObraExecutada + QStringLiteral(" and FICHA.CHASSI = ") +
           Valor("CHASSI", escopo_.Chassi);
}

QString TSqlPeriodicos::DataUltimaOS() const {
    // The subselect takes the latest emission over all orders of the chassis's contacts. The outer
    // query returns it only when an order on that day has SITUACAO_OS other than 7, else null.
    return QStringLiteral("select max(OS.DTA_EMISSAO) from OFI_ORDEM_SERVICO OS where OS.SITUACAO_OS <> 7 and "
                          "OS.DTA_EMISSAO = (select max(SS.DTA_EMISSAO) from OFI_ORDEM_SERVICO SS, OFI_ATENDIMENTO ATE "
                          "where ATE.CHASSI = ") +
           Valor("CHASSI", escopo_.Chassi) +
           QStringLiteral(" and ATE.EMPRESA = SS.EMPRESA and ATE.REVENDA = SS.REVENDA and ATE.CONTATO = SS.CONTATO and "
                          "OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and OS.CONTATO = ATE.CONTATO)");
}

QString TSqlPeriodicos::UltimaOS(rtl::TDateTime emissao) const {
    // Takes orders of the chassis emitted exactly at emissao, excluding SITUACAO_OS 7. Each column
    // is its own max, so with several orders the values may come from different ones.
    return QStringLiteral("select max(OS.REVENDA) as REVENDA, max(OS.NRO_OS) as NRO_OS, max(OS.NRO_VIRADA) as "
                          "NRO_VIRADA, max(OS.KILOMETRAGEM) as KM_ULTIMA_OS from OFI_ORDEM_SERVICO OS, "
                          "OFI_ATENDIMENTO ATE where OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and "
                          "OS.CONTATO = ATE.CONTATO and ATE.CHASSI = ") +
           Valor("CHASSI", escopo_.Chassi) + QStringLiteral(" and OS.SITUACAO_OS <> 7 and OS.DTA_EMISSAO = ") +
           DataHoraPSql(banco_, emissao);
}

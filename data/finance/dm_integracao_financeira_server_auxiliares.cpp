// The helpers the title writers of the financial-integration module share: the accounting cross reference,
// the origin check, the gate release, the retention shares, the collection fee, the customer of a financed
// sale, the history complements and the working-day test with its bounded walks.
#include <QHash>
#include <cmath>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

using namespace dal;
using namespace fin;

namespace {

struct TDescricao {
    const char* Codigo;
    const char* Texto;
};

// The descriptions of the cross-reference message; a code not listed takes the last line.
const TDescricao kTiposLancamento[] = {
    {"BC", "BC - Banco"},
    {"CX", "CX - Caixa"},
    {"CR", "CR - Titulo a Receber"},
    {"CP", "CP - Título a Pagar"},
    {"CT", "CT - Cartão de Crédito"},
    {"AD", "AD - Adiantamento"},
    {"CH", "CH - Cheque Pré-datado"},
    {"ND", "ND - Nota de Despesa"},
    {nullptr, "CF - Conta Corrente Fábrica"},
};
const TDescricao kOperacoes[] = {
    {"LC", "LC - Lançamento"},
    {"PG", "PG - Baixa de Título"},
    {"DV", "DV - Devolução"},
    {"BL", "BL - Baixa de Lucros e Perdas"},
    {nullptr, "RL - Reabertura de Lucros e Perdas"},
};

// Walks the table in order and returns the text of the first row whose code matches or whose code
// is null. Both tables end with a null-code row, so any unlisted code gets that last text. For
// example, "XX" in kOperacoes gives "RL - Reabertura de Lucros e Perdas".
template <size_t N> QString Descricao(const TDescricao (&tabela)[N], const QString& codigo) {
    for (const TDescricao& d : tabela)
        if (!d.Codigo || codigo == QLatin1String(d.Codigo)) return QString::fromUtf8(d.Texto);
    // Reached only by a table without a null-code row; neither table here lacks one.
    return {};
}

// " and CAIXA = 3" or " and CAIXA IS NULL" for -1.
QString IgualOuNulo(const char* coluna, int valor, const char* nulo) {
    // -1 is the "no value" sentinel. The nulo text is glued straight onto the column name, so it
    // must begin with a space. ("BANCO", -1, " IS NULL") gives " and BANCO IS NULL"; ("BANCO", 7,
    // …) gives " and BANCO = 7".
    return valor == -1 ? QStringLiteral(" and %1%2").arg(QLatin1String(coluna), QLatin1String(nulo))
                       : QStringLiteral(" and %1 = %2").arg(QLatin1String(coluna), SqlInteiro(valor));
}

// Shows the -1 sentinel as "Null" in the cross-reference message, matching what IgualOuNulo
// searched for.
QString NumeroOuNull(int valor) {
    return valor == -1 ? QStringLiteral("Null") : SqlInteiro(valor);
}

// Past this many days without a working day the calendar is taken as exhausted.
constexpr int kDiasSemExpediente = 3660;
// Days of calendar rows a working-day walk reads at once.
constexpr int kJanelaCalendario = 31;

// A day with a calendar row is a working day only when the row says "N"; without one, any weekday is.
bool RegraDiaUtil(bool temLinha, const QString& tipo, rtl::TDateTime data) {
    // A calendar row overrides the weekday rule both ways. "N" makes even a Saturday a working
    // day, and any other type makes even a weekday a holiday.
    if (temLinha) return tipo == QLatin1String("N");
    // Without a row the day's name decides, compared against the Portuguese weekend names, so the
    // names RetornaDiaSemana returns for format 1 must match these spellings.
    const QString dia = RetornaDiaSemana(data, 1);
    return dia != QStringLiteral("Sábado") && dia != QStringLiteral("Domingo");
}

// What sets a financed sale of either kind apart: consumer credit (CDC) first, then leasing.
struct TFinanciamento {
    const char* Parametro; // billing parameter of VEI_PARAMETRO
    const char* Alienacao; // the negotiation's ALIENACAO
};
// Index 0 is CDC and index 1 is leasing; BuscaClienteFinanciado picks the entry by its Leasing
// flag, so this order must hold.
const TFinanciamento kFinanciamentos[] = {{"FATURAMENTO_CDC", "N"}, {"FATURAMENTO_LEASING", "S"}};

} // namespace

// Returns the first column of the first row, or an empty QVariant when the query yields no rows.
// Closing sdsAuxiliar afterwards leaves it free for the next helper, since every lookup here
// shares that dataset.
QVariant TdmIntegracaoFinanceiraServer::BuscaValor(const QString& texto) {
    AbreConsulta(sdsAuxiliar, texto);
    const QVariant valor = sdsAuxiliar->IsEmpty() ? QVariant() : sdsAuxiliar->Fields()[0]->Value();
    sdsAuxiliar->Close();
    return valor;
}

// Runs a write on sdsIntegraFinanceiro. Only database errors are caught: they go to
// RepassaConflito, set Erro and give false. Any other exception reaches the caller.
bool TdmIntegracaoFinanceiraServer::ExecutaGravacao(const QString& texto) {
    try {
        sdsIntegraFinanceiro->Close();
        sdsIntegraFinanceiro->SetCommandText(texto);
        sdsIntegraFinanceiro->ExecSQL(true);
        return true;
    } catch (const rtl::EDatabaseError& e) {
        RepassaConflito(e);
        Erro = true;
        return false;
    }
}

// --- cross reference and origin -------------------------------------------------------------------------------

int TdmIntegracaoFinanceiraServer::BuscaRefCruzadaTitulo(int Empresa, int Revenda, int Caixa, int Banco, int Origem,
                                                         const QString& Tipo, const QString& TipoOperacao,
                                                         const QString& TipoCobranca, int& RevendaLancamento,
                                                         TDBXCallback* cbPfMensagem, bool MostraMensagem) {
    // The revenda's accounting-integration revenda decides under which revenda the cross reference
    // is looked up.
    const QVariant integracao =
        BuscaValor(QStringLiteral(" select REVENDA_INTEGRACAO_CONTABIL  from   GER_REVENDA "
                                  " where  EMPRESA =   ") +
                   SqlInteiro(Empresa) + QStringLiteral(" and    REVENDA =   ") + SqlInteiro(Revenda));
    const qint64 revendaIntegracao = IsNullValue(integracao) ? 0 : ValueToInt64(integracao);
    // Null or 0 means the revenda posts for itself. Revenda 5 with REVENDA_INTEGRACAO_CONTABIL 2
    // gives RevendaLancamento 2. The out-parameter is set before the lookup, so it holds even when
    // -1 is returned.
    RevendaLancamento = revendaIntegracao != 0 ? int(revendaIntegracao) : Revenda;

    // Collection type "V" shares the cross references of "S"; the message below still shows the
    // caller's original TipoCobranca.
    const QString cobranca = TipoCobranca == QLatin1String("V") ? QStringLiteral("S") : TipoCobranca;
    // Caixa, Banco or Origem of -1 matches only rows where that column is null, not rows with any
    // value.
    const QVariant codigo = BuscaValor(
        QStringLiteral(" select REFCRUZADA      from   FIN_REFCRUZADA  where  EMPRESA = ") + SqlInteiro(Empresa) +
        QStringLiteral(" and    REVENDA = ") + SqlInteiro(RevendaLancamento) + QStringLiteral(" and    TIPO    = ") +
        SqlTexto(Tipo) + QStringLiteral(" and    TIPO_OPERACAO = ") + SqlTexto(TipoOperacao) +
        QStringLiteral(" and    TIPO_COBRANCA = ") + SqlTexto(cobranca) + IgualOuNulo("CAIXA", Caixa, " IS NULL") +
        IgualOuNulo("BANCO", Banco, " IS NULL") + IgualOuNulo("ORIGEM", Origem, " IS NULL "));
    // A missing row and an empty or null REFCRUZADA are both treated as not registered.
    const QString texto = IsNullValue(codigo) ? QString() : ValueToText(codigo);
    if (!texto.isEmpty()) return int(ValueToInt64(codigo));

    // The message is sent only on request; either way the caller gets -1 and must check it.
    if (MostraMensagem)
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("Referência cruzada não cadastrada\npara inclusão de título \n"
                                     "Revenda      : %1\nTipo Lcto    : %2\nOperação     : %3\nTipo Cobrança: %4\n"
                                     "Caixa        : %5\nBanco        : %6\nOrigem       : %7")
                          .arg(SqlInteiro(RevendaLancamento), Descricao(kTiposLancamento, Tipo),
                               Descricao(kOperacoes, TipoOperacao), TipoCobranca, NumeroOuNull(Caixa),
                               NumeroOuNull(Banco), NumeroOuNull(Origem)));
    return -1;
}

// Returns an SQL literal ready to embed: the origin's integer when SqlInteiroOuNulo gives a number
// and FIN_ORIGEM has it for this empresa and revenda, otherwise SqlNulo(). An unregistered origin
// is therefore written as null rather than rejected.
QString TdmIntegracaoFinanceiraServer::ValidaOrigem(int Empresa, int Revenda, const QString& Origem) {
    const QString codigo = SqlInteiroOuNulo(Origem);
    if (codigo == SqlNulo()) return codigo;
    const QVariant achada = BuscaValor(QStringLiteral(" select origem from fin_origem  where  empresa = ") +
                                       SqlInteiro(Empresa) + QStringLiteral(" and    revenda = ") +
                                       SqlInteiro(Revenda) + QStringLiteral(" and    origem  = ") + codigo);
    return IsNullValue(achada) ? SqlNulo() : codigo;
}

// --- gate release -----------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::GravaPortaria(int Empresa, int Revenda, double Titulo, int Operacao, int Cliente,
                                                  int Departamento, const QString& Duplicata,
                                                  const QString& NroAprovacao, const QString& Tipo,
                                                  const QString& Situacao, double Valor, int RevendaTitulo) {
    // Only departments whose IDENTIFICACAO is "O" or "V" get a gate row. A missing department or
    // any other identification returns without writing.
    const QString identificacao =
        ValueToText(BuscaValor(QStringLiteral(" select IDENTIFICACAO    from GER_DEPARTAMENTO   where EMPRESA  =  ") +
                               SqlInteiro(Empresa) + QStringLiteral("    and REVENDA  =  ") + SqlInteiro(Revenda) +
                               QStringLiteral("    and DEPARTAMENTO =  ") + SqlInteiro(Departamento)));
    if (identificacao != QLatin1String("O") && identificacao != QLatin1String("V")) return;

    // The counter runs per empresa, revenda and operation. With no rows max is null and the first
    // counter is 1; a maximum of 41 gives 42.
    const QVariant maior =
        BuscaValor(QStringLiteral(" select max(CONTADOR) CONTADOR    from GER_PORTARIA   where EMPRESA  =  ") +
                   SqlInteiro(Empresa) + QStringLiteral("    and REVENDA  =  ") + SqlInteiro(Revenda) +
                   QStringLiteral("    and OPERACAO =  ") + SqlInteiro(Operacao));
    const qint64 contador = (IsNullValue(maior) ? 0 : ValueToInt64(maior)) + 1;

    // Unguarded: a failing insert leaves for the caller's transaction to decide.
    sdsIntegraFinanceiro->Close();
    // The values follow the column list one for one. Valor is stored as its absolute value, so
    // -150.00 is written as 150.00. NroAprovacao becomes null unless it converts to an integer,
    // OBSERVACAO, USUARIO and DTA_APROVACAO are left null, and a RevendaTitulo of 0 or less falls
    // back to Revenda.
    sdsIntegraFinanceiro->SetCommandText(
        QStringLiteral("insert into GER_PORTARIA (EMPRESA, REVENDA, OPERACAO, CONTADOR, TITULO, DUPLICATA, CLIENTE,"
                       " TIPO, VAL_PAGAMENTO, NRO_APROVACAO, SITUACAO, OBSERVACAO, USUARIO, DTA_APROVACAO,"
                       " REVENDA_TITULO) values (") +
        QStringList{SqlInteiro(Empresa), SqlInteiro(Revenda), SqlInteiro(Operacao), SqlInteiro(contador),
                    SqlNumero(Titulo), SqlTexto(Duplicata), SqlInteiro(Cliente), SqlTexto(Tipo),
                    SqlValor(std::fabs(Valor)), SqlInteiroOuNulo(NroAprovacao), SqlTexto(Situacao), SqlNulo(),
                    SqlNulo(), SqlNulo(), SqlInteiro(RevendaTitulo > 0 ? RevendaTitulo : Revenda)}
            .join(QStringLiteral(", ")) +
        QStringLiteral(")"));
    sdsIntegraFinanceiro->ExecSQL(true);
}

// --- amounts ------------------------------------------------------------------------------------------------

void TdmIntegracaoFinanceiraServer::CalculaRetencoes(double ValorTitulo, double TotalNota, double CsllNota,
                                                     double PisNota, double CofinsNota, double& Csll, double& Pis,
                                                     double& Cofins) {
    // An invoice without a total has no share to give.
    const double fator = TotalNota == 0 ? 0 : ValorTitulo * 100 / TotalNota / 100;
    // fator is the title's share of the invoice; the *100 and /100 cancel. A title of 300 on a
    // 1000 invoice gives 0.3, so CSLL 10.00 becomes 3.00 and PIS 6.50 becomes 1.95, each rounded
    // to cents on its own.
    Csll = ArredondaCentavos(CsllNota * fator);
    Pis = ArredondaCentavos(fator * PisNota);
    Cofins = ArredondaCentavos(fator * CofinsNota);
}

// A fee applies only when a bank is given and both the department and the customer have COBRA_TAXA
// "S". Each check returns 0 as soon as it fails, so later queries are not run. The fee itself is
// the bank's TAXA_COBRANCA, or 0 when that is null or missing.
double TdmIntegracaoFinanceiraServer::BuscaTaxaCobranca(int Empresa, int Revenda, int Banco, int Cliente,
                                                        int Departamento) {
    if (Banco == 0) return 0;
    const QString departamento =
        ValueToText(BuscaValor(QStringLiteral(" select COBRA_TAXA from GER_DEPARTAMENTO  where EMPRESA      = ") +
                               SqlInteiro(Empresa) + QStringLiteral("   and REVENDA      = ") + SqlInteiro(Revenda) +
                               QStringLiteral("   and DEPARTAMENTO = ") + SqlInteiro(Departamento)));
    if (departamento != QLatin1String("S")) return 0;
    const QString cliente = ValueToText(
        BuscaValor(QStringLiteral("select COBRA_TAXA from FAT_CLIENTE  where CLIENTE = ") + SqlInteiro(Cliente)));
    if (cliente != QLatin1String("S")) return 0;
    const QVariant taxa = BuscaValor(QStringLiteral("select TAXA_COBRANCA from FIN_BANCO  where EMPRESA = ") +
                                     SqlInteiro(Empresa) + QStringLiteral("   and REVENDA = ") + SqlInteiro(Revenda) +
                                     QStringLiteral("   and BANCO   = ") + SqlInteiro(Banco));
    return IsNullValue(taxa) ? 0 : ValueToFloat(taxa);
}

// --- financed sales -------------------------------------------------------------------------------------------

int TdmIntegracaoFinanceiraServer::BuscaClienteFinanciado(int Empresa, int Revenda, int Contato, bool Leasing) {
    // The parameter column name comes from the fixed kFinanciamentos table, never from the caller,
    // before it is spliced into the SQL.
    const TFinanciamento& tipo = kFinanciamentos[Leasing ? 1 : 0];
    const QString parametro = QLatin1String(tipo.Parametro);
    AbreConsulta(sdsAuxiliar, QStringLiteral("select ") + parametro +
                                  QStringLiteral(", CONDICAO_FINANCIAMENTO from VEI_PARAMETRO where EMPRESA = ") +
                                  SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda));
    // Without a VEI_PARAMETRO row, faturamento is empty and the financing condition null. Then
    // neither the 'C' filter nor the financing-company branch below applies, and the customer is
    // returned.
    const QString faturamento = sdsAuxiliar->IsEmpty() ? QString() : sdsAuxiliar->Fields()[0]->AsString();
    const QVariant condicaoFinanciamento = sdsAuxiliar->IsEmpty() ? QVariant() : sdsAuxiliar->Fields()[1]->Value();
    sdsAuxiliar->Close();

    // Links the contact's proposal to its final negotiation and to the contact's CLIENTE, keeping
    // only negotiations whose ALIENACAO matches the kind: "N" for CDC, "S" for leasing.
    QString texto =
        QStringLiteral("select CC.CLIENTE, NG.FINANCEIRA from VEI_NEGOCIACAO NG, VEI_PROPOSTA PR, VEI_PARAMETRO VP,"
                       " CAC_CONTATO CC where PR.EMPRESA = NG.EMPRESA and PR.REVENDA = NG.REVENDA"
                       " and PR.PROPOSTA = NG.PROPOSTA and NG.NEGOCIACAO = PR.NEGOCIACAO_FINAL"
                       " and VP.EMPRESA = PR.EMPRESA and VP.REVENDA = PR.REVENDA"
                       " and CC.EMPRESA = PR.EMPRESA and CC.REVENDA = PR.REVENDA and CC.CONTATO = PR.CONTATO"
                       " and NG.ALIENACAO = ") +
        SqlTexto(QLatin1String(tipo.Alienacao)) + QStringLiteral(" and PR.EMPRESA = ") + SqlInteiro(Empresa) +
        QStringLiteral(" and PR.REVENDA = ") + SqlInteiro(Revenda) + QStringLiteral(" and PR.CONTATO = ") +
        SqlInteiro(Contato);
    if (faturamento == QLatin1String("C")) texto += QStringLiteral(" and VP.") + parametro + QStringLiteral(" = 'C'");
    AbreConsulta(sdsAuxiliar, texto);
    // No financed negotiation for the contact gives 0, which callers get instead of a customer
    // code.
    if (sdsAuxiliar->IsEmpty()) {
        sdsAuxiliar->Close();
        return 0;
    }
    // The condition comes from the current record of cdsCondicoesNota, and only when that dataset
    // is open; otherwise it stays null.
    const QVariant condicao =
        cdsCondicoesNota->Active() ? cdsCondicoesNota->FieldByName(QStringLiteral("CONDICAO"))->Value() : QVariant();
    // The financing company is billed only when the parameter is "F" and the invoice's condition
    // equals CONDICAO_FINANCIAMENTO. With "F" and both at 12, FINANCEIRA is returned; with the
    // invoice at 7, CLIENTE is.
    const bool daFinanceira = faturamento == QLatin1String("F") && !IsNullValue(condicao) &&
                              !IsNullValue(condicaoFinanciamento) &&
                              ValueToInt64(condicao) == ValueToInt64(condicaoFinanciamento);
    // When several negotiations match, only the first row the query returns is used.
    const int cliente =
        sdsAuxiliar->FieldByName(daFinanceira ? QStringLiteral("FINANCEIRA") : QStringLiteral("CLIENTE"))->AsInteger();
    sdsAuxiliar->Close();
    return cliente;
}

int TdmIntegracaoFinanceiraServer::BuscaClienteCDC(int Empresa, int Revenda, int Contato) {
    return BuscaClienteFinanciado(Empresa, Revenda, Contato, false);
}

int TdmIntegracaoFinanceiraServer::BuscaClienteLeasing(int Empresa, int Revenda, int Contato) {
    return BuscaClienteFinanciado(Empresa, Revenda, Contato, true);
}

// --- history complements ------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::BuscaSinistro(int Empresa, int Revenda, int FatOperacao) {
    // Cleared first so a call that finds nothing leaves no text from an earlier call in
    // sPvVeiculo.
    sPvVeiculo.clear();
    AbreConsulta(sdsAuxiliar,
                 QStringLiteral("select SINISTRO, PLACA_SINISTRO from FAT_MOVIMENTO_CAPA where EMPRESA = ") +
                     SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) +
                     QStringLiteral(" and FATOPERACAO = ") + SqlInteiro(FatOperacao) +
                     QStringLiteral(" order by NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO,"
                                    " CONTADOR"));
    // Only the first movement header in note, series, transaction and counter order is read.
    const bool achou = !sdsAuxiliar->IsEmpty();
    if (achou) {
        const QString sinistro = sdsAuxiliar->FieldByName(QStringLiteral("SINISTRO"))->AsString();
        const QString placa = sdsAuxiliar->FieldByName(QStringLiteral("PLACA_SINISTRO"))->AsString();
        // Each part is added only when non-empty. A header with neither claim nor plate still
        // returns true while sPvVeiculo stays empty.
        if (!sinistro.isEmpty()) sPvVeiculo += QStringLiteral("  SINISTRO: ") + sinistro;
        if (!placa.isEmpty()) sPvVeiculo += QStringLiteral("  PLACA SINISTRO: ") + placa;
    }
    sdsAuxiliar->Close();
    return achou;
}

// Fills sPvVeiculo with the vehicle code and chassis of the first vehicle, by note number and then
// item order, on the movements of this billing operation. It returns false, with the text empty,
// when there is none.
bool TdmIntegracaoFinanceiraServer::BuscaVeiculoNota(int Empresa, int Revenda, int FatOperacao) {
    sPvVeiculo.clear();
    AbreConsulta(sdsAuxiliar,
                 QStringLiteral("select VV.VEICULO, VV.CHASSI from FAT_MOVIMENTO_CAPA MC, FAT_MOVIMENTO_VEICULO MV,"
                                " VEI_VEICULO VV where MV.EMPRESA = MC.EMPRESA and MV.REVENDA = MC.REVENDA"
                                " and MV.NUMERO_NOTA_FISCAL = MC.NUMERO_NOTA_FISCAL"
                                " and MV.SERIE_NOTA_FISCAL = MC.SERIE_NOTA_FISCAL"
                                " and MV.TIPO_TRANSACAO = MC.TIPO_TRANSACAO and MV.CONTADOR = MC.CONTADOR"
                                " and VV.EMPRESA = MV.EMPRESA and VV.VEICULO = MV.VEICULO and MC.EMPRESA = ") +
                     SqlInteiro(Empresa) + QStringLiteral(" and MC.REVENDA = ") + SqlInteiro(Revenda) +
                     QStringLiteral(" and MC.FATOPERACAO = ") + SqlInteiro(FatOperacao) +
                     QStringLiteral(" order by MC.NUMERO_NOTA_FISCAL, MV.ORDEM"));
    const bool achou = !sdsAuxiliar->IsEmpty();
    if (achou)
        sPvVeiculo = QStringLiteral("  COD. VEICULO: ") +
                     sdsAuxiliar->FieldByName(QStringLiteral("VEICULO"))->AsString() + QStringLiteral("  CHASSI: ") +
                     sdsAuxiliar->FieldByName(QStringLiteral("CHASSI"))->AsString();
    sdsAuxiliar->Close();
    return achou;
}

// --- working days ---------------------------------------------------------------------------------------------

bool TdmIntegracaoFinanceiraServer::DiaUtil(int Empresa, int Revenda, rtl::TDateTime Data, const QString& BancoDados) {
    // Reads the calendar row of that single date; SqlData formats the date for the database named
    // in BancoDados.
    AbreConsulta(sdsAuxiliar, QStringLiteral(" select TIPO_DA_DATA      from GER_CALENDARIO   where EMPRESA = ") +
                                  SqlInteiro(Empresa) + QStringLiteral("    and REVENDA = ") + SqlInteiro(Revenda) +
                                  QStringLiteral("    and DTA_CALENDARIO = ") + SqlData(BancoDados, Data));
    const bool temLinha = !sdsAuxiliar->IsEmpty();
    const QString tipo = temLinha ? sdsAuxiliar->Fields()[0]->AsString() : QString();
    sdsAuxiliar->Close();
    return RegraDiaUtil(temLinha, tipo, Data);
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::ProximoDiaUtil(int Empresa, int Revenda, rtl::TDateTime Data,
                                                             const QString& BancoDados) {
    // Dias 0 with ProprioDia true makes one step that may stop on the date itself. The result is
    // Data when it is a working day, otherwise the next one.
    return CaminhaDiasUteis(Empresa, Revenda, Data, 0, true, BancoDados);
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::SomaDiasUteis(int Empresa, int Revenda, rtl::TDateTime Data, int Dias,
                                                            const QString& BancoDados) {
    // Each of the Dias steps starts one day ahead. Dias of 0 or less returns the date, with its
    // time dropped, unchanged.
    return CaminhaDiasUteis(Empresa, Revenda, Data, Dias, false, BancoDados);
}

rtl::TDateTime TdmIntegracaoFinanceiraServer::CaminhaDiasUteis(int Empresa, int Revenda, rtl::TDateTime Data, int Dias,
                                                               bool ProprioDia, const QString& BancoDados) {
    // Dropping the time makes every date a whole day, so the cache keys and the returned date
    // match calendar rows.
    const rtl::TDateTime inicio = rtl::Int(Data);
    // The calendar rows are read a window at a time (the days up to lidoAte), so a walk asks once a month.
    QHash<qint64, QString> tipos;
    // Starting one day before inicio makes the first window cover inicio through inicio+30.
    rtl::TDateTime lidoAte = inicio - 1;
    auto util = [&](rtl::TDateTime dia) {
        // Loads consecutive windows until the asked day is covered. If the walk starts on day D,
        // asking for D+31 reads D+31 to D+61. Days without a row stay absent and fall back to the
        // weekday rule.
        while (dia > lidoAte) {
            AbreConsulta(sdsAuxiliar,
                         QStringLiteral("select DTA_CALENDARIO, TIPO_DA_DATA from GER_CALENDARIO where EMPRESA = ") +
                             SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") + SqlInteiro(Revenda) +
                             QStringLiteral(" and DTA_CALENDARIO > ") + SqlData(BancoDados, lidoAte) +
                             QStringLiteral(" and DTA_CALENDARIO <= ") +
                             SqlData(BancoDados, lidoAte + kJanelaCalendario));
            // Rows are keyed by their whole-day number so they can be looked up with qint64(dia).
            for (; !sdsAuxiliar->Eof(); sdsAuxiliar->Next())
                tipos.insert(qint64(rtl::Int(sdsAuxiliar->Fields()[0]->AsDateTime())),
                             sdsAuxiliar->Fields()[1]->AsString());
            sdsAuxiliar->Close();
            lidoAte += kJanelaCalendario;
        }
        const auto linha = tipos.constFind(qint64(dia));
        return RegraDiaUtil(linha != tipos.cend(), linha != tipos.cend() ? *linha : QString(), dia);
    };
    // Each step looks for the next working day within the bound; the first may be the date itself.
    rtl::TDateTime dia = inicio;
    // At least one step is taken when ProprioDia is set. On a Friday with Dias 1 and no calendar
    // rows, Saturday and Sunday fail and the step lands on Monday.
    for (int contados = 0; contados < qMax(Dias, ProprioDia ? 1 : 0); ++contados) {
        int passo = ProprioDia ? 0 : 1;
        while (!util(dia + passo))
            if (++passo > kDiasSemExpediente) CalendarioSemDias(Empresa, Revenda, inicio);
        // Moves onto the working day just found, so the next step counts from it.
        dia += passo;
    }
    return dia;
}

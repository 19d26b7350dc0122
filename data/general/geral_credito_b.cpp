// The credit check with the customer's open amounts (VerificaCreditoClienteB): the amount open on term and the
// overdue amount, each without its sales-origin part, its own limit rule (14), then the rule chain of
// VerificaCreditoClienteA merged in. It reads on sdsBAux and works with the session's company, dealer,
// processing date and database kind throughout.
#include "data/general/client_forwarding.h"
#include "data/general/dm_geral_server.h"
#include "data/general/geral_credito_sql.h"
#include "platform/data/sql_dataset.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace credito;

namespace {

// The date conditions of one reading of B's sums, each on the title's due date (empty: all due dates).
struct TPeriodo {
    QString Aberto;     // open titles ("EM")
    QString Devolucao;  // the returns on open titles
    QString Parcial;  // partly paid titles ("PP") and their payments
    QString Vencido;  // overdue candidates ("EM", "CD")
};

// One sum and its sales part: the whole sum, and the same over sales-origin titles only.
struct TSoma {
    double Total = 0, Vendas = 0;
    double SemVendas() const { return Total - Vendas; }
};

struct TSomasB {
    TSoma Aberto, Parcial, Pago, Vencido;
    double Devolucao = 0;
};

class TLeitorB {
public:
    TLeitorB(dal::TSQLDataSet& sds, const TEscopo& escopo, const QString& listaTipos)
        : sds_(sds), escopo_(escopo), listaTipos_(listaTipos) {}

    TSomasB Le(const TPeriodo& periodo) {
        QStringList colunas;
        auto soma = [&](const QString& nome, const QString& valor, const QString& de, const QString& filtro,
                        const QString& vendas) {
            const QString base = QStringLiteral("(select coalesce(sum(%1), 0) from %2 where ").arg(valor, de) +
                                 Base() + filtro;
            colunas << base + QStringLiteral(") as ") + nome;
            if (!vendas.isEmpty()) colunas << base + QStringLiteral(" and ") + vendas + QStringLiteral(") as ") + nome + QStringLiteral("_V");
        };
        const QString titulo = QStringLiteral("FIN_TITULO T");
        const QString aberto = QStringLiteral(" and T.STATUS = 'EM'") + periodo.Aberto;
        const QString parcial = QStringLiteral(" and T.STATUS = 'PP'") + periodo.Parcial;
        soma(QStringLiteral("ABERTO"), QStringLiteral("T.VAL_TITULO"), titulo, aberto, OrigemVenda(true, true));
        soma(QStringLiteral("DEVOLUCAO"), QStringLiteral("D.VAL_DEVOLUCAO"),
             QStringLiteral("FIN_DEVOLUCAO D, FIN_TITULO T"), QStringLiteral(" and ") + JuncaoTitulo("D") + QStringLiteral(" and T.STATUS = 'EM'") + periodo.Devolucao,
             QString());
        soma(QStringLiteral("PARCIAL"), QStringLiteral("T.VAL_TITULO"), titulo, parcial, OrigemVenda(true));
        soma(QStringLiteral("PAGO"), QStringLiteral("P.VAL_PAGAMENTO"),
             QStringLiteral("FIN_TITULO_PAGAMENTO P, FIN_TITULO T"), QStringLiteral(" and ") + JuncaoTitulo("P") + parcial,
             OrigemVenda(true));
        soma(QStringLiteral("VENCIDO"), QStringLiteral("T.VAL_TITULO"), titulo,
             QStringLiteral(" and T.STATUS in ('EM', 'CD')") + periodo.Vencido, OrigemVenda(true));
        Abre(sds_, QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from GER_DBVERSAO"),
             {{QStringLiteral("ESCOPO"), escopo_.Numero}});
        auto v = [&](const QString& c) { return sds_.FieldByName(c)->AsFloat(); };
        auto par = [&](const QString& c) { return TSoma{v(c), v(c + QStringLiteral("_V"))}; };
        TSomasB s{par(QStringLiteral("ABERTO")), par(QStringLiteral("PARCIAL")), par(QStringLiteral("PAGO")),
                  par(QStringLiteral("VENCIDO")), v(QStringLiteral("DEVOLUCAO"))};
        sds_.Close();
        return s;
    }

private:
    // Receivable titles of the scope, of the chosen kinds, with real keys.
    QString Base() const {
        QString base = QStringLiteral("T.PAGAR_RECEBER = 'R' and ") + FiltroEscopo(QStringLiteral("T.CLIENTE"), escopo_) +
                       QStringLiteral("and T.TIPO not in ('BC', 'CX') and T.EMPRESA > 0 and T.REVENDA > 0 and"
                                      " T.TITULO > 0");
        if (!listaTipos_.isEmpty()) base += QStringLiteral(" and T.TIPO") + listaTipos_;
        return base;
    }

    dal::TSQLDataSet& sds_;
    TEscopo escopo_;
    QString listaTipos_;
};

} // namespace

int TdmGeralServer::VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS,
                                            int Cliente, int Status, const QString& Tipo_Servico_OS,
                                            const QString& /*DataProcessamento*/, const QString& /*BancoDados*/,
                                            double& dPfTotPrazo, double& dPfTotVencido, const QString& pParcelas) {
    const ui::BusyCursor ampulheta;  // given back on every way out
    dal::TSQLDataSet& sds = DataSetAux("sdsBAux");
    const QString banco = Aplicacao->BancoDados();
    const rtl::TDateTime processamento = Aplicacao->DataProcessamento();
    const QString dataProcessamento = DataPSql(banco, processamento);

    const TParametroCredito parametro = LeParametro(sds, Aplicacao->Empresa(), Aplicacao->Revenda());
    const QStringList itens = ItensTitulo(parametro);
    const QString listaTipos =
        itens.isEmpty() ? QString() : QStringLiteral(" IN ('CF','AD', 'CP',") + itens.join(QLatin1Char(',')) + QLatin1Char(')');
    const TEscopo escopo = LeEscopo(sds, parametro.Grupo, Cliente);
    const TCredito credito = LeCredito(sds, escopo);
    TLeitorB leitor(sds, escopo, listaTipos);

    double naoFaturado = 0;
    bool naoFaturadoLido = false;
    auto naoFaturados = [&]() {
        if (!parametro.SomarNaoRealizadas) return 0.0;
        if (!naoFaturadoLido) naoFaturado = BuscaValoresNaoFaturados(Cliente, escopo.Grupo ? escopo.Numero : 0);
        naoFaturadoLido = true;
        return naoFaturado;
    };

    double prazo = 0, vencido = 0, vendasVencidas = 0;
    if (parametro.Mensal && !pParcelas.trimmed().isEmpty()) {
        for (const QString& linha : LinhasParcelas(pParcelas)) {
            const int dias = DiasParcela(linha, false);
            const auto [primeiro, ultimo] = MesDaParcela(processamento, dias);
            const QString mes = QStringLiteral(" and T.DTA_VENCIMENTO between ") + DataPSql(banco, primeiro) +
                                QStringLiteral(" and ") + DataPSql(banco, ultimo);
            const TSomasB s = leitor.Le({mes, mes, mes,
                                         QStringLiteral(" and T.DTA_VENCIMENTO between ") + DataPSql(banco, primeiro) +
                                             QStringLiteral(" and ") + dataProcessamento});
            prazo = s.Aberto.Total + naoFaturados() - s.Aberto.Vendas - s.Devolucao;
            double p = s.Parcial.SemVendas();
            const double h = s.Pago.SemVendas();
            if (p >= h) p -= h;
            prazo += p;
            vencido = s.Vencido.SemVendas();
            vendasVencidas += s.Vencido.Vendas;
            if (prazo > credito.Limite) break;
        }
    }
    // The whole reading: open titles due from the processing date on (total mode), every partly paid title and
    // every title overdue before the processing date.
    const TSomasB s = leitor.Le(
        {QStringLiteral(" and T.DTA_VENCIMENTO >= ") + dataProcessamento, QString(), QString(),
         QStringLiteral(" and T.DTA_VENCIMENTO < ") + dataProcessamento});
    if (!(parametro.Mensal && !pParcelas.trimmed().isEmpty()))
        prazo = s.Aberto.Total + naoFaturados() - s.Aberto.Vendas - s.Devolucao;
    double p = s.Parcial.SemVendas();
    vendasVencidas += s.Parcial.Vendas;
    const double h = s.Pago.SemVendas();
    vendasVencidas -= s.Pago.Vendas;
    if (p >= h) p -= h;
    prazo += p;
    vencido = s.Vencido.SemVendas();
    vendasVencidas += s.Vencido.Vendas;

    int resultado = credito.Bloqueio != QLatin1String("0") && prazo > credito.Limite ? 14 : 0;
    if (!(resultado == 14 && Status != 4)) {
        const int a = VerificaCreditoClienteA(Empresa, Revenda, Contato, Contador, Nro_OS, Cliente, Status,
                                              Tipo_Servico_OS, DataComoTexto(processamento), banco, pParcelas);
        if ((Status == 4 && a == 4) || (resultado == 0 && a > 0)) resultado = a;
    }
    if (resultado == 4 && Status == 4) vencido += vendasVencidas;
    dPfTotPrazo = prazo;
    dPfTotVencido = vencido;
    return resultado;
}

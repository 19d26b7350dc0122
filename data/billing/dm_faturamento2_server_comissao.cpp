// Commission formulas of the billing-parameters server module: one evaluator for the three flavours (invoice
// line, mechanic, work order). A formula's lines are combined in order of SEQUENCIA into a running total that
// starts at 0; a line takes a value by code ("C"), or the result of another formula ("F"), computed by the same
// flavour with queries of its own.
#include <QStringList>
#include <memory>

#include "data/billing/dm_faturamento2_server.h"
#include "platform/rtl/exceptions.h"
#include "session/aplicacao.h"

using namespace dal;

namespace {

// The order of the flavours is the index into TCodigoComissao::Valor: invoice line first, mechanic
// second, work order third.
enum TSabor { sbNota, sbMecanico, sbOrdemServico };

// Where a code takes its value from, in one flavour.
enum class TFonte { Zero, Coluna, Percentual, ServicoHoras, Desconto, Franquia };
// One cell of kCodigos: where the value comes from and, for a column, which column of the value
// row.
struct TValorCodigo {
    TFonte Fonte = TFonte::Zero;
    const char* Coluna = nullptr; // of the value row, for TFonte::Coluna
};
// Shorthand for a cell read from a column of the value row.
constexpr TValorCodigo Col(const char* coluna) {
    return {TFonte::Coluna, coluna};
}
// Shared cells for the zero, percentage and service-hours sources; the discount and franchise
// cells are written inline in the table.
constexpr TValorCodigo kZero{};
constexpr TValorCodigo kPercentual{TFonte::Percentual};
constexpr TValorCodigo kServico{TFonte::ServicoHoras};

// The value codes of a "C" line, by flavour (invoice line, mechanic, work order); codes are compared exactly.
struct TCodigoComissao {
    const char* Codigo;
    TValorCodigo Valor[3];
};
// A code not in the table leaves the line's value at 0; the lookup takes the first exact match.
// "DSC" reads VAL_DESCONTO on an invoice line or work order, and the mechanic's discount for a
// mechanic. No mechanic cell reads a column, which CalculaComissao relies on, since the mechanic
// flavour opens no value row.
const TCodigoComissao kCodigos[] = {
    {"CMT", {Col("VAL_CUSTO"), kZero, kZero}},
    {"CTR", {Col("VAL_CUSTO_REPOSICAO"), kZero, kZero}},
    {"VLB", {Col("VAL_TOTAL"), kServico, Col("VAL_TOTAL")}},
    {"VLD", {Col("VAL_DEVERIA"), kServico, Col("VAL_TOTAL")}},
    {"VLC", {Col("VAL_COMPRA"), kServico, Col("VAL_TOTAL")}},
    {"PRP", {Col("VAL_DEVERIA"), kServico, Col("VAL_TOTAL")}},
    {"FRT", {Col("VAL_FRETE"), kZero, kZero}},
    {"SEG", {Col("VAL_SEGURO"), kZero, kZero}},
    {"DSC", {Col("VAL_DESCONTO"), {TFonte::Desconto}, Col("VAL_DESCONTO")}},
    {"ICM", {Col("VAL_ICMS"), kZero, kZero}},
    {"PIS", {Col("VAL_PIS"), kZero, kZero}},
    {"COF", {Col("VAL_COFINS"), kZero, kZero}},
    {"ENC", {Col("VAL_ENCARGOS_FINANCEIROS"), kZero, kZero}},
    {"PRC", {kPercentual, kPercentual, kPercentual}},
    {"VLR", {kPercentual, kPercentual, kPercentual}},
    {"COM", {Col("COMISSAO"), kZero, Col("COMISSAO")}},
    {"FRA", {Col("VAL_DESCONTO_FRANQUIA"), {TFonte::Franquia}, Col("VAL_DESCONTO_FRANQUIA")}},
};

// The operators (first character of OPERADOR); any other character, or none, leaves the total as it is.
struct TOperador {
    QChar Simbolo;
    double (*Aplica)(double total, double valor);
};
// '%' takes a percentage of the running total: a total of 1000 with a value of 5 gives 50.
const TOperador kOperadores[] = {
    {u'+', [](double t, double v) { return t + v; }},       {u'-', [](double t, double v) { return t - v; }},
    {u'*', [](double t, double v) { return t * v; }},       {u'/', [](double t, double v) { return t / v; }},
    {u'%', [](double t, double v) { return t * v / 100; }},
};

const TOperador* Operador(const QString& operador) {
    // Only the first character counts, so "+x" acts as '+'; an empty operator gives none.
    if (operador.isEmpty()) return nullptr;
    for (const TOperador& o : kOperadores)
        if (o.Simbolo == operador.at(0)) return &o;
    return nullptr;
}

// The value query of an invoice line, by the first letter of the item type.
const char* ConsultaDoItem(const QString& tipoItem) {
    // Only the first letter counts and case matters: "Peca" uses sdsBuscaValoresP, while "p" or an
    // empty type gives null.
    const QChar letra = tipoItem.isEmpty() ? QChar() : tipoItem.at(0);
    if (letra == u'L') return "sdsBuscaValoresL";
    if (letra == u'M') return "sdsBuscaValoresM";
    if (letra == u'P') return "sdsBuscaValoresP";
    if (letra == u'V') return "sdsBuscaValoresV";
    return nullptr;
}

// A query of its own, on the module's connection, opened without the before-open rewrite.
std::unique_ptr<TSQLDataSet> NovaConsulta(TSQLConnection* conexao, const QString& sql) {
    // Every level of nesting gets its own data set, so a nested formula's queries never move the
    // outer level's cursors. The pointer owns the data set and frees it when the level returns.
    auto ds = std::make_unique<TSQLDataSet>();
    ds->GetMetadata = false;
    ds->SetSQLConnection(conexao);
    ds->SetCommandText(sql);
    return ds;
}

int Sessao(int valor, int (TAplicacao::*daSessao)() const) {
    // A nonzero value wins; 0 takes the session's value, and stays 0 when there is no session.
    return valor != 0 ? valor : (Aplicacao ? (Aplicacao->*daSessao)() : 0);
}

} // namespace

// What one calculation carries through its levels of nesting.
struct TdmFaturamento2Server::TCalculoComissao {
    TSabor Sabor;
    int Empresa = 0, Revenda = 0;
    // The value query: its statement and parameters (invoice line and work order).
    QString ConsultaValores;
    // The name and value of each parameter set on the value query; the names must be the ones its
    // text declares.
    QList<QPair<QString, int>> Parametros;
    // The mechanic's values.
    double ServicoHoras = 0, Desconto = 0, Franquia = 0;
    // The formulas being evaluated, outermost first.
    QList<int> Cadeia;
};

double TdmFaturamento2Server::CalculaComissao(TCalculoComissao& calculo, int formula) {
    // A formula already on the chain is a cycle. Formula 5 whose line refers to 7, whose line
    // refers to 5 again, throws on reaching 5 the second time. A formula used twice in sequence is
    // not a cycle, since each level removes itself on return.
    if (calculo.Cadeia.contains(formula))
        throw rtl::Exception(QStringLiteral("Fórmula de comissão %1 referencia a si mesma.").arg(formula));
    std::unique_ptr<TSQLDataSet> valores;
    // The value row is queried again at each level, with the same text and parameters. With no row
    // the level gives 0 before it joins the chain, so nothing needs undoing.
    if (calculo.Sabor != sbMecanico) {
        valores = NovaConsulta(Conexao(), calculo.ConsultaValores);
        for (const auto& p : calculo.Parametros)
            valores->ParamByName(p.first)->SetAsInteger(p.second);
        valores->Open();
        if (valores->Eof()) return 0;
    }
    std::unique_ptr<TSQLDataSet> linhas;
    // The invoice flavour writes company, dealer and formula into the text. The other flavours
    // bind them to the text of sdsCalcComisVendasLoc. Both are ordered by SEQUENCIA.
    if (calculo.Sabor == sbNota) {
        linhas = NovaConsulta(Conexao(), QStringLiteral(" select *    from FAT_LINHA_FORMULA_COMIS  where EMPRESA = ") +
                                             QString::number(calculo.Empresa) + QStringLiteral("    and REVENDA = ") +
                                             QString::number(calculo.Revenda) + QStringLiteral("    and FORMULA = ") +
                                             QString::number(formula) + QStringLiteral(" order by SEQUENCIA"));
    } else {
        linhas = NovaConsulta(Conexao(), sdsCalcComisVendasLoc->CommandText());
        linhas->ParamByName(QStringLiteral("Empresa"))->SetAsInteger(calculo.Empresa);
        linhas->ParamByName(QStringLiteral("Revenda"))->SetAsInteger(calculo.Revenda);
        linhas->ParamByName(QStringLiteral("Formula"))->SetAsInteger(formula);
    }
    linhas->Open();

    // Pushed only after both queries have opened. An exception inside the loop leaves the formula
    // on the chain, which stays harmless because each public method builds its own calculation.
    calculo.Cadeia.append(formula);
    double total = 0;
    for (; !linhas->Eof(); linhas->Next()) {
        double valor = 0;
        // A REFERENCIA other than "C" or "F" keeps the value at 0, yet its operator still applies:
        // a '*' line then zeroes the total.
        const QString referencia = linhas->FieldByName(QStringLiteral("REFERENCIA"))->AsString();
        if (referencia == QLatin1String("C")) {
            const QString campo = linhas->FieldByName(QStringLiteral("CAMPO"))->AsString();
            for (const TCodigoComissao& c : kCodigos) {
                if (campo != QLatin1String(c.Codigo)) continue;
                // The cell of the current flavour. valores is dereferenced only for column cells,
                // which the mechanic flavour never has.
                const TValorCodigo& v = c.Valor[calculo.Sabor];
                switch (v.Fonte) {
                case TFonte::Coluna:
                    valor = valores->FieldByName(QLatin1String(v.Coluna))->AsFloat();
                    break;
                case TFonte::Percentual:
                    valor = linhas->FieldByName(QStringLiteral("VALOR_PERCENTUAL"))->AsFloat();
                    break;
                case TFonte::ServicoHoras:
                    valor = calculo.ServicoHoras;
                    break;
                case TFonte::Desconto:
                    valor = calculo.Desconto;
                    break;
                case TFonte::Franquia:
                    valor = calculo.Franquia;
                    break;
                case TFonte::Zero:
                    break;
                }
                // Stops at the first matching code.
                break;
            }
        } else if (referencia == QLatin1String("F")) {
            const TField* outra = linhas->FieldByName(QStringLiteral("OUTRA_FORMULA"));
            // A null reference adds 0. Otherwise the nested formula runs on the same calculation
            // and chain.
            if (!outra->IsNull()) valor = CalculaComissao(calculo, outra->AsInteger());
        }
        const TOperador* op = Operador(linhas->FieldByName(QStringLiteral("OPERADOR"))->AsString());
        // A line without a known operator is dropped, even after its nested formula has been
        // evaluated.
        if (!op) continue;
        // A division by zero would give an infinite commission without a word.
        if (op->Simbolo == u'/' && valor == 0)
            throw rtl::Exception(QStringLiteral("Divisão por zero na fórmula de comissão %1, sequência %2.")
                                     .arg(formula)
                                     .arg(linhas->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger()));
        // Lines "+ VLB" of 1000 then "% PRC" of 5 give 0 + 1000 = 1000, then 1000 * 5 / 100 = 50.
        total = op->Aplica(total, valor);
    }
    calculo.Cadeia.removeLast();
    return total;
}

double TdmFaturamento2Server::CalculoDaComissao(int PFormula, double /*PComissao*/, int POperacao, int POrdem,
                                                const QString& PTipoItem, int PEmpresa, int PRevenda) {
    const char* consulta = ConsultaDoItem(PTipoItem);
    // Checked before any query runs.
    if (!consulta)
        throw rtl::EDatabaseError(
            QStringLiteral("Tipo de item \"%1\" sem consulta de valores de comissão (esperado L, M, P ou V).")
                .arg(PTipoItem));
    // Fields initialise in declaration order: flavour first, then company and dealer resolved
    // against the session.
    TCalculoComissao calculo{sbNota, Sessao(PEmpresa, &TAplicacao::Empresa), Sessao(PRevenda, &TAplicacao::Revenda)};
    // Only the text of the named data set is copied; the query itself runs on a data set of its
    // own.
    calculo.ConsultaValores = FindComponentAs<TSQLDataSet>(QLatin1String(consulta))->CommandText();
    // These names match the :Empresa, :Revenda, :Operacao and :Ordem of the invoice-line value
    // texts.
    calculo.Parametros = {{QStringLiteral("Empresa"), calculo.Empresa},
                          {QStringLiteral("Revenda"), calculo.Revenda},
                          {QStringLiteral("Operacao"), POperacao},
                          {QStringLiteral("Ordem"), POrdem}};
    return CalculaComissao(calculo, PFormula);
}

double TdmFaturamento2Server::CalculoDaComissaoMec(int PFormula, double /*PComissao*/, double PValServico,
                                                   double PValDesconto, double PHoraFaturada, double PHoraTrabalhada,
                                                   double PValorFranquia, const QString& PFormaComissao) {
    // Exact match: "t" or any other value counts no hours, so the services' value becomes 0.
    const double horas = PFormaComissao == QLatin1String("T")   ? PHoraTrabalhada
                         : PFormaComissao == QLatin1String("F") ? PHoraFaturada
                                                                : 0;
    // The mechanic flavour always uses the session's company and dealer.
    TCalculoComissao calculo{sbMecanico, Sessao(0, &TAplicacao::Empresa), Sessao(0, &TAplicacao::Revenda)};
    // A value of 50 over 3 hours gives 150 for the codes that read it.
    calculo.ServicoHoras = PValServico * horas;
    calculo.Desconto = PValDesconto;
    calculo.Franquia = PValorFranquia;
    return CalculaComissao(calculo, PFormula);
}

double TdmFaturamento2Server::CalculoDaComissaoHonda(int PFormula, double /*PComissao*/, int PNroOS, int PEmpresa,
                                                     int PRevenda) {
    TCalculoComissao calculo{sbOrdemServico, Sessao(PEmpresa, &TAplicacao::Empresa),
                             Sessao(PRevenda, &TAplicacao::Revenda)};
    // The text joins every service of the work order, and only the row the cursor opens on is
    // read. The text has no order by, so it does not fix which service that is.
    calculo.ConsultaValores = FindComponentAs<TSQLDataSet>(QStringLiteral("sdsBuscaValoresHonda"))->CommandText();
    calculo.Parametros = {{QStringLiteral("Empresa"), calculo.Empresa},
                          {QStringLiteral("Revenda"), calculo.Revenda},
                          {QStringLiteral("NroOS"), PNroOS}};
    return CalculaComissao(calculo, PFormula);
}

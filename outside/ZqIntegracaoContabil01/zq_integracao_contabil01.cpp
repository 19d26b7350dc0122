// The accounting-integration module library: life cycle; the integration of an invoice operation and each
// posting write one CTB_LANCAMENTO row on the handed connection (inside the caller's transaction) and answer
// true, unless their kind is listed in ZQINTEGRACAOCONTABIL01_RECUSA (comma-separated), which answers false and
// writes nothing; the cross-reference lookup reads FIN_REFCRUZADA for the posting dealer. Every call is
// journaled with its arguments in order.
#include <QDate>
#include <type_traits>

#include "data/finance/zq_integracao_contabil01_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace zqstandin;

namespace {

// True when tipo equals, after trimming blanks, one of the comma-separated entries of
// ZQINTEGRACAOCONTABIL01_RECUSA. The match is case-sensitive and tipo itself is not trimmed. With
// "NF, DEV" set, "DEV" is refused, but "dev" and "DEV " are not.
bool Recusa(const QString& tipo) {
    // The variable is read again on every call, so a change to the environment takes effect with
    // the next call.
    const QString lista = qEnvironmentVariable("ZQINTEGRACAOCONTABIL01_RECUSA");
    // SkipEmptyParts drops the empty pieces left by ",," or a trailing comma. A piece made only of
    // blanks is kept and trims to an empty entry.
    for (const QString& t : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (t.trimmed() == tipo) return true;
    return false;
}

// Year and month of the posting: its date, or the session's processing date when it has none.
int AnoMes(rtl::TDateTime data, const Sessao& s) {
    // A date of 0 counts as no date. It falls back to the processing date only when the session
    // has an application object.
    if (data == 0 && s.aplicacao) data = s.aplicacao->DataProcessamento();
    // With neither date the month is 0, and the entry is still written with ANO_MES 0.
    if (data == 0) return 0;
    const QDate d = rtl::ToQDateTime(data).date();
    // Encodes the month as yyyymm: the seventh month of 2021 gives 2021 * 100 + 7 = 202107.
    return d.year() * 100 + d.month();
}

// One accounting entry: the next number of the dealer's month.
void Grava(dal::TSQLConnection* conexao, int empresa, int revenda, int anoMes, int operacao, const QString& historico) {
    // The new entry number is one past the highest LANCAMENTO of the company, dealer and month. It
    // is read on the same connection as the insert, so it sees the caller's uncommitted rows.
    const qint64 ultimo = dal::ValueToInt64(Valor(conexao,
                                                  QStringLiteral("select max(LANCAMENTO) from CTB_LANCAMENTO where"
                                                                 " EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                                                 " and ANO_MES = :ANO_MES"),
                                                  {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"ANO_MES", anoMes}}));
    // REVENDA_OPERACAO is bound to the same :REVENDA value as REVENDA, so the posting dealer is
    // written in both columns. HIS_COMPLEMENTAR receives the history text.
    Executa(conexao,
            QStringLiteral("insert into CTB_LANCAMENTO (EMPRESA, REVENDA, ANO_MES, LANCAMENTO, HIS_COMPLEMENTAR,"
                           " OPERACAO, REVENDA_OPERACAO) values (:EMPRESA, :REVENDA, :ANO_MES, :LANCAMENTO,"
                           " :HISTORICO, :OPERACAO, :REVENDA)"),
            {{"EMPRESA", empresa},
             {"REVENDA", revenda},
             {"ANO_MES", anoMes},
             {"LANCAMENTO", ultimo + 1},
             {"HISTORICO", historico},
             {"OPERACAO", operacao}});
}

// Booleans appear in the journal lines as S or N.
QString Logico(bool b) {
    return b ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace

ZQ_MODULO_PADRAO(IntegracaoContabil01, "3.03.0001");

// Journals the call, then writes one entry unless the kind is refused. AnoMes gets 0 as the date,
// so the entry's month is always the session's processing date. The history reads "INTEGRACAO
// <kind> NF <invoice>".
ZQ_EXPORT bool DLL_IntegraContabilidade(const QString& tipoIntegracao, dal::TSQLConnection* conexao, int usuario,
                                        int empresa, int revenda, int operacao, TDBXCallback* mensagem, int numeroNota,
                                        int segundoInteiro, int primeiroInteiro, bool primeiroLogico,
                                        bool segundoLogico, int idSessao) {
    // The session for idSessao is looked up before anything else, because its processing date sets
    // the entry's month.
    const Sessao& s = modulo().Operacao("IntegraContabilidade", idSessao);
    // The journal line lists the arguments in call order. It is built from two strings whose
    // placeholders are filled separately and then joined.
    modulo().Anota(QStringLiteral("IntegraContabilidade %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(tipoIntegracao)
                       .arg(usuario)
                       .arg(empresa)
                       .arg(revenda)
                       .arg(operacao)
                       .arg(numeroNota)
                       .arg(segundoInteiro)
                       .arg(primeiroInteiro)
                       .arg(Logico(primeiroLogico)) +
                   QStringLiteral(" %1 %2").arg(Logico(segundoLogico)).arg(idSessao));
    // A refused kind returns before any query, so neither the max read nor the insert runs.
    if (Recusa(tipoIntegracao)) return false;
    Grava(conexao, empresa, revenda, AnoMes(0, s), operacao,
          QStringLiteral("INTEGRACAO %1 NF %2").arg(tipoIntegracao).arg(numeroNota));
    // Reached only after the insert has been executed.
    return true;
}

// Works like IntegraContabilidade, but the month comes from the posting date, or from the
// processing date when that date is 0. The history carries the reference, title/duplicate and
// cross reference, e.g. "PAG REF 7 TITULO 12/3 REFCRUZADA 40".
ZQ_EXPORT bool DLL_LancaContabilidade(const QString& tipoLancamento, dal::TSQLConnection* conexao, int empresa,
                                      int revenda, int referencia, int operacao, int usuario, TDBXCallback* mensagem,
                                      const QString& complemento, rtl::TDateTime dataLancamento, int parcela,
                                      const QString& duplicata, int refCruzada, const QString& titulo, int idSessao) {
    const Sessao& s = modulo().Operacao("LancaContabilidade", idSessao);
    // A zero date is journaled as "0" instead of being formatted.
    const QString data = dataLancamento == 0 ? QStringLiteral("0") : rtl::DateTimeToStr(dataLancamento);
    // arg(complemento, data) fills %7 and %8 in one call, so the line keeps the call order and
    // parcela takes %9.
    modulo().Anota(QStringLiteral("LancaContabilidade %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(tipoLancamento)
                       .arg(empresa)
                       .arg(revenda)
                       .arg(referencia)
                       .arg(operacao)
                       .arg(usuario)
                       .arg(complemento, data)
                       .arg(parcela) +
                   QStringLiteral(" %1 %2 %3 %4").arg(duplicata).arg(refCruzada).arg(titulo).arg(idSessao));
    if (Recusa(tipoLancamento)) return false;
    // arg(titulo, duplicata) fills %3 and %4, so the title comes before the slash and the cross
    // reference takes %5.
    Grava(conexao, empresa, revenda, AnoMes(dataLancamento, s), operacao,
          QStringLiteral("%1 REF %2 TITULO %3/%4 REFCRUZADA %5")
              .arg(tipoLancamento)
              .arg(referencia)
              .arg(titulo, duplicata)
              .arg(refCruzada));
    return true;
}

// Answers the REFCRUZADA code and clears mensagemFalta, or answers -1 and describes the missing
// key. revendaLancamento is set to the posting dealer before the lookup, so the caller gets it in
// either case.
ZQ_EXPORT int DLL_BuscaRefCruzada(int empresa, int revenda, int caixa, int banco, int origem, const QString& tipo,
                                  const QString& tipoOperacao, const QString& tipoCobranca, double& revendaLancamento,
                                  QString& mensagemFalta, TDBXCallback* mensagem, bool mostraMensagem,
                                  const QString& bancoDados, int idSessao) {
    // Both queries here run over the session's connection, since no connection is handed in.
    const Sessao& s = modulo().Operacao("BuscaRefCruzada", idSessao);
    // The multi-argument arg fills %6 to %9 with the three kinds and the message flag.
    modulo().Anota(QStringLiteral("BuscaRefCruzada %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(empresa)
                       .arg(revenda)
                       .arg(caixa)
                       .arg(banco)
                       .arg(origem)
                       .arg(tipo, tipoOperacao, tipoCobranca, Logico(mostraMensagem)) +
                   QStringLiteral(" %1 %2").arg(bancoDados).arg(idSessao));
    // The posting dealer: the dealer's accounting dealer when it names one.
    const qint64 integracao =
        dal::ValueToInt64(Valor(s.conexao,
                                QStringLiteral("select REVENDA_INTEGRACAO_CONTABIL from GER_REVENDA"
                                               " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                                {{"EMPRESA", empresa}, {"REVENDA", revenda}}));
    // Only a value above 0 replaces the dealer. For example, dealer 5 naming 2 makes the lookup
    // and the message use 2.
    const int lancamento = integracao > 0 ? int(integracao) : revenda;
    revendaLancamento = lancamento;
    // Charge kind V is looked up as S, and every other kind is used as given.
    const QString cobranca = tipoCobranca == QLatin1String("V") ? QStringLiteral("S") : tipoCobranca;
    QString sql = QStringLiteral("select REFCRUZADA from FIN_REFCRUZADA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                                 " and TIPO = :TIPO and TIPO_OPERACAO = :TIPO_OPERACAO and TIPO_COBRANCA = :COBRANCA");
    // Appends one condition per column. A value of -1 means no value and becomes "is null"; any
    // other number is written into the SQL as a literal. For example, caixa -1 and banco 3 add "
    // and CAIXA is null and BANCO = 3".
    auto nulo = [&](const char* coluna, int valor) {
        sql += valor == -1 ? QStringLiteral(" and %1 is null").arg(QLatin1String(coluna))
                           : QStringLiteral(" and %1 = %2").arg(QLatin1String(coluna)).arg(valor);
    };
    nulo("CAIXA", caixa);
    nulo("BANCO", banco);
    nulo("ORIGEM", origem);
    const QVariant codigo = Valor(s.conexao, sql,
                                  {{"EMPRESA", empresa},
                                   {"REVENDA", lancamento},
                                   {"TIPO", tipo},
                                   {"TIPO_OPERACAO", tipoOperacao},
                                   {"COBRANCA", cobranca}});
    // A null result means no cross reference is registered for this key.
    if (!dal::IsNullValue(codigo)) {
        mensagemFalta.clear();
        return int(dal::ValueToInt64(codigo));
    }
    // In the message, -1 shows as Null, matching the "is null" condition used in the query.
    auto numero = [](int v) { return v == -1 ? QStringLiteral("Null") : QString::number(v); };
    // Revenda shows the posting dealer, and the charge kind is shown as received, before the
    // V-to-S mapping.
    mensagemFalta = QStringLiteral("Referência cruzada não cadastrada\npara inclusão de título \nRevenda      : %1\n"
                                   "Tipo Lcto    : %2\nOperação     : %3\nTipo Cobrança: %4\nCaixa        : %5\n"
                                   "Banco        : %6\nOrigem       : %7")
                        .arg(QString::number(lancamento), tipo, tipoOperacao, tipoCobranca, numero(caixa),
                             numero(banco), numero(origem));
    // The callback gets the text behind the mtError#$# tag only when showing is asked for and a
    // callback exists. The -1 answer is the same either way.
    if (mostraMensagem && mensagem) mensagem->Execute(JSONString(QStringLiteral("mtError#$#") + mensagemFalta));
    return -1;
}

// Each check fails the build when an exported function's type differs from the function type the
// API header declares for it.
#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqintegracaocontabil01::type>, #name)
ZQ_CHECK(DLL_IntegraContabilidade, IntegraContabilidadeFn);
ZQ_CHECK(DLL_LancaContabilidade, LancaContabilidadeFn);
ZQ_CHECK(DLL_BuscaRefCruzada, BuscaRefCruzadaFn);

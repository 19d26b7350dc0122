// The finance module library: life cycle; the cash/bank posting of a title's payment, answered by whether the
// title has that payment (FIN_TITULO_PAGAMENTO); the advance title ("AD") of a card payment, written on the
// handed connection inside the caller's transaction. Every call is journaled with its arguments in order.
#include <type_traits>

#include "data/finance/zq_financeiro01_api.h"
#include "outside/zq_sessao_modulo.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

using namespace zqstandin;

namespace {

// Gives the amount with exactly two decimals for the journal line, so 12.5 is written as "12.50"
// rather than in the default short form.
QString Dinheiro(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace

ZQ_MODULO_PADRAO(Financeiro01, "3.03.0001");

// Posts nothing. It returns true only when FIN_TITULO_PAGAMENTO holds at least one payment with
// this number for the title. The REVENDA filter is bound to revendaTitulo, while revenda only
// appears in the journal.
ZQ_EXPORT bool DLL_LancaCaixaBancos(dal::TSQLConnection* conexao, int empresa, int revenda, int revendaTitulo,
                                    int operacao, int operacaoPagamento, int nrPagamento, const QString& bancoDados,
                                    const QString& tipoIntegracao, const QString& dataLancamento,
                                    TDBXCallback* mensagem, int usuario, int titulo, const QString& duplicata,
                                    const QString& tipo, int idSessao) {
    modulo().Operacao("LancaCaixaBancos", idSessao);
    // The line is built from two templates joined by '+'. Each template numbers its own
    // placeholders from %1, so nine arguments and then five keep the call's order. The
    // multi-string arg fills three placeholders at once.
    modulo().Anota(QStringLiteral("LancaCaixaBancos %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(empresa)
                       .arg(revenda)
                       .arg(revendaTitulo)
                       .arg(operacao)
                       .arg(operacaoPagamento)
                       .arg(nrPagamento)
                       .arg(bancoDados, tipoIntegracao, dataLancamento) +
                   QStringLiteral(" %1 %2 %3 %4 %5").arg(usuario).arg(titulo).arg(duplicata, tipo).arg(idSessao));
    const QVariant pago = Valor(conexao,
                                QStringLiteral("select count(*) from FIN_TITULO_PAGAMENTO where EMPRESA = :EMPRESA"
                                               " and REVENDA = :REVENDA and TITULO = :TITULO and DUPLICATA = :DUPLICATA"
                                               " and TIPO = :TIPO and NRO_PAGAMENTO = :NRO"),
                                {{"EMPRESA", empresa},
                                 {"REVENDA", revendaTitulo},
                                 {"TITULO", titulo},
                                 {"DUPLICATA", duplicata},
                                 {"TIPO", tipo},
                                 {"NRO", nrPagamento}});
    // This is the count of matching payments. For example, a count of 2 gives true and 0 gives
    // false, so a repeated payment number still counts as posted.
    return dal::ValueToInt64(pago) > 0;
}

// Reads the highest advance ("AD") title for the client in that company and dealership, inserts
// the next number, and hands it back through titulo. It returns true whenever the statements run.
ZQ_EXPORT bool DLL_CriaAdiantamentoTEF(dal::TSQLConnection* conexao, int empresa, int revenda, int operacao,
                                       int cliente, int banco, int usuario, int nroLote, int parcelas, int origem,
                                       int departamento, double valor, const QString& bancoDados,
                                       const QString& historico, const QString& dataOperacao, int& titulo,
                                       TDBXCallback* mensagem, int idSessao) {
    modulo().Operacao("CriaAdiantamentoTEF", idSessao);
    // The journal records titulo as it arrived, before it is overwritten below, and the amount
    // with two decimals.
    modulo().Anota(QStringLiteral("CriaAdiantamentoTEF %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(empresa)
                       .arg(revenda)
                       .arg(operacao)
                       .arg(cliente)
                       .arg(banco)
                       .arg(usuario)
                       .arg(nroLote)
                       .arg(parcelas)
                       .arg(origem) +
                   QStringLiteral(" %1 %2 %3 %4 %5 %6 %7")
                       .arg(departamento)
                       .arg(Dinheiro(valor), bancoDados, historico, dataOperacao)
                       .arg(titulo)
                       .arg(idSessao));
    // The operation date is parsed once here. The same value becomes both the issue and the due
    // date of the inserted title.
    const rtl::TDateTime data = rtl::StrToDateTime(dataOperacao);
    const qint64 ultimo = dal::ValueToInt64(
        Valor(conexao,
              QStringLiteral("select max(TITULO) from FIN_TITULO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"
                             " and CLIENTE = :CLIENTE and TIPO = 'AD'"),
              {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CLIENTE", cliente}}));
    // Numbering is counted only among this client's AD titles in that company and dealership. For
    // example, a highest existing title of 41 makes the new one 42.
    const int numero = int(ultimo) + 1;
    // The new title always gets duplicate '00', type 'AD', status 'EM' and authorisation 'S'. The
    // amount is stored as given, without the two-decimal rounding used in the journal.
    Executa(conexao,
            QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,"
                           " VAL_TITULO, BANCO, ORIGEM, DEPARTAMENTO, OPERACAO, HISTORICO, USUARIO, DTA_EMISSAO,"
                           " DTA_VENCIMENTO, AUTORIZACAO) values (:EMPRESA, :REVENDA, :TITULO, '00', :CLIENTE, 'AD',"
                           " 'EM', :VALOR, :BANCO, :ORIGEM, :DEPARTAMENTO, :OPERACAO, :HISTORICO, :USUARIO, :DATA,"
                           " :DATA, 'S')"),
            {{"EMPRESA", empresa},
             {"REVENDA", revenda},
             {"TITULO", numero},
             {"CLIENTE", cliente},
             {"VALOR", valor},
             {"BANCO", banco},
             {"ORIGEM", origem},
             {"DEPARTAMENTO", departamento},
             {"OPERACAO", operacao},
             {"HISTORICO", historico},
             {"USUARIO", usuario},
             {"DATA", rtl::ToQDateTime(data)}});
    // The number reaches the caller only after the insert statement has been run.
    titulo = numero;
    return true;
}

// Asserts that each export's type matches the client's function type, with the export's name as
// the message. A changed signature then fails the build and names the function.
#define ZQ_CHECK(name, type) static_assert(std::is_same_v<decltype(name), zqfinanceiro01::type>, #name)
ZQ_CHECK(DLL_LancaCaixaBancos, LancaCaixaBancosFn);
ZQ_CHECK(DLL_CriaAdiantamentoTEF, CriaAdiantamentoTEFFn);

// The credit-analysis services of the marketplace client (services 50 to 54) and the two analyses of a CPF.

#include "marketplace/icarros_metodos.h"

#include "platform/data/sql_dataset.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

#include <QRegularExpression>

namespace icarros {

namespace {

// CPF and customer codes as written into statements and requests: decimal text without a decimal point for
// whole values (a CPF loses its leading zeros).
QString NumeroTexto(double valor) {
    // For example, a CPF held as 12345678901.0 is written as 12345678901.
    return QString::fromStdString(JsonNumberText(valor));
}

// A value that is written into a statement as it stands must be decimal digits.
void ExigeDigitos(const QString& valor, const char* nome) {
    // Compiled once, on the first call, and reused. The ^ and $ anchors make the whole value
    // match, and + makes an empty value fail; "123.456" and "12 3" are rejected too.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // The message names the checked value, for example "O CPF deve conter somente dígitos:
    // 'abc'.".
    if (!digitos.match(valor).hasMatch())
        throw rtl::EConvertError(
            QStringLiteral("O %1 deve conter somente dígitos: '%2'.").arg(QString::fromUtf8(nome), valor));
}

// The id of the transaction service 51 created: its Retorno group with status "OK" and an id; else empty.
QString TransacaoCriada(const TRetornoServico51Class& r) {
    // Returns empty both when the Retorno group is missing and when status is anything but exactly
    // "OK". The comparison is case-sensitive, so "ok" does not count.
    if (!r.Retorno || rtl::VarToStr(r.Retorno->status) != QLatin1String("OK")) return QString();
    // With status "OK" the id may still be empty; callers treat that the same as no transaction.
    return rtl::VarToStr(r.Retorno->id);
}

} // namespace

// Only the dealer's CNPJ is sent, and the handler ignores the Transacoes list in the reply. The
// build step reads the members Empresa and Revenda, not pEmpresa and pRevenda.
void TICarrosMetodosClass::ICarrosServico50(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico50Class, TRetornoServico50Class>(
        50, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico50Class& e) { e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda); }, [](TRetornoServico50Class&) {});
}

void TICarrosMetodosClass::ICarrosServico51(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            const QString& pCPF, const QString& pCliente) {
    // On success, a row of FAT_CLIENTE_ANALISE_CREDITO records the new transaction id for the
    // client.
    ExecutaServico<TEnvioServico51ClassAlternate, TRetornoServico51Class>(
        51, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico51ClassAlternate& e) {
            // Both values are later written unquoted into the insert, so they are checked first. A
            // bad value throws EConvertError before the CNPJ lookup and before any field of the
            // request is set.
            ExigeDigitos(pCPF, "CPF");
            ExigeDigitos(pCliente, "código do cliente");
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            // The nested records must exist before their fields are written. The transaction id is
            // left unset.
            e.Transacao = std::make_unique<TTransacaoClassAlternate>();
            e.Transacao->client = std::make_unique<TClientClassAlternate>();
            e.Transacao->client->cpf = pCPF;
        },
        [&](TRetornoServico51Class& r) {
            const QString id = TransacaoCriada(r);
            // No transaction was created, so no row is written.
            if (id.isEmpty()) return;
            // Values follow the column order: client code, today, 0 for VALOR_APROVADO, CPF, then
            // the quoted id. For example, client 42, CPF 12345678901 and id abc give values
            // (42,<today>, 0,12345678901,'abc'). PRE_APROVADO is not written here.
            ExecutaComando(QStringLiteral("insert into FAT_CLIENTE_ANALISE_CREDITO   (CLIENTE, DTA_ANALISE, "
                                          "VALOR_APROVADO, CPF, TRANSACION_ID)  values (") +
                           pCliente + QLatin1Char(',') + DataPSql(BancoDados, rtl::Date()) + QStringLiteral(", 0,") +
                           pCPF + QLatin1Char(',') + rtl::QuotedStr(id) + QLatin1Char(')'));
        });
}

void TICarrosMetodosClass::ICarrosServico52(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            const QString& pTransacaoID) {
    ExecutaServico<TEnvioServico52Class, TRetornoServico52Class>(
        52, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico52Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.TransacaoID = pTransacaoID;
        },
        [](TRetornoServico52Class&) {});
}

void TICarrosMetodosClass::ICarrosServico53(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda) {
    ExecutaServico<TEnvioServico53Class, TRetornoServico53Class>(
        53, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico53Class& e) {
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            // Transacao is created, but none of its fields is filled.
            e.Transacao = std::make_unique<TTransacaoClass>();
        },
        [](TRetornoServico53Class&) {});
}

void TICarrosMetodosClass::ICarrosServico54(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                            const QString& pBanco, const QString& pTransacaoID) {
    ExecutaServico<TEnvioServico54Class, TRetornoServico54Class>(
        54, pSQLConnection, pEmpresa, pRevenda,
        [&](TEnvioServico54Class& e) {
            e.Banco = pBanco;
            e.CNPJ = BuscaCNPJRevenda(Empresa, Revenda);
            e.TransacaoID = pTransacaoID;
        },
        [](TRetornoServico54Class&) {});
}

// Runs service 51 and then service 54 for one CPF. The result holds the transaction id, an error
// message, whether the bank answered and whether it pre-approved.
TICarrosMetodosClass::TAnaliseCredito TICarrosMetodosClass::ConsultaCredito(double CPF, int pEmpresa, int pRevenda) {
    TAnaliseCredito analise;
    // Creating the transaction: a failure ends this call only.
    {
        const auto envio = std::make_unique<TEnvioServico51ClassAlternate>();
        const auto retorno = std::make_unique<TRetornoServico51Class>();
        // Cleared first, so the error message below quotes nothing left from an earlier call.
        sPvRetorno.clear();
        try {
            // The CNPJ lookup is inside the try, so a failed lookup is also reported as a
            // communication error.
            envio->CNPJ = BuscaCNPJRevenda(pEmpresa, pRevenda);
            envio->Transacao = std::make_unique<TTransacaoClassAlternate>();
            envio->Transacao->client = std::make_unique<TClientClassAlternate>();
            // Unlike ICarrosServico51, this CPF is not passed through ExigeDigitos; it is
            // formatted from the number.
            envio->Transacao->client->cpf = NumeroTexto(CPF);
            Envia(51, *envio, *retorno);
        } catch (...) {
            // a reply that did not arrive or could not be read has no Retorno group: told below
        }
        // A Retorno group means a reply was read. Without it, the failure was in sending or
        // reading.
        if (retorno->Retorno) {
            analise.Transacao = TransacaoCriada(*retorno);
            // The reply's Descricao becomes the message only when no transaction was created and a
            // Status is present.
            if (analise.Transacao.isEmpty() && retorno->Status) analise.Mensagem = retorno->Status->Descricao;
        } else {
            analise.Mensagem = QStringLiteral("Erro de comunicação: \r\n") + sPvRetorno;
        }
    }
    // Without a transaction, the bank is not asked and Respondida keeps its initial value.
    if (analise.Transacao.isEmpty()) return analise;

    // The bank's analysis: a failure leaves it unanswered.
    try {
        const auto envio = std::make_unique<TEnvioServico54Class>();
        const auto retorno = std::make_unique<TRetornoServico54Class>();
        // The bank is always "ITAU" here, unlike ICarrosServico54, which takes it as a parameter.
        envio->Banco = QStringLiteral("ITAU");
        envio->CNPJ = BuscaCNPJRevenda(pEmpresa, pRevenda);
        envio->TransacaoID = analise.Transacao;
        Envia(54, *envio, *retorno);
        // Exact, case-sensitive match on "Ok", which differs from the "OK" checked for service 51.
        if (retorno->Status && retorno->Status->Descricao == QLatin1String("Ok")) {
            analise.Respondida = true;
            // An answered analysis approves only on Retorno Status "PRE_APPROVED". Any other
            // status, or a missing Retorno, counts as answered but not approved.
            analise.Aprovada = retorno->Retorno && retorno->Retorno->Status == QLatin1String("PRE_APPROVED");
        }
    } catch (...) {
        // swallowed: the analysis stays unanswered
    }
    return analise;
}

// Returns whether the bank answered. MensagemErro carries only the message from the service 51
// step.
bool TICarrosMetodosClass::AnaliseCreditoCPF(double CPF, int Empresa, int Revenda, bool& AnaliseAprovada,
                                             QString& MensagemErro) {
    const TAnaliseCredito analise = ConsultaCredito(CPF, Empresa, Revenda);
    AnaliseAprovada = analise.Aprovada;
    MensagemErro = analise.Mensagem;
    return analise.Respondida;
}

bool TICarrosMetodosClass::AnaliseCreditoRealizada(double CPF, double Cliente, int Empresa, int Revenda,
                                                   bool& AnaliseAprovada) {
    // Reset first, so every return that reports false also leaves AnaliseAprovada false.
    AnaliseAprovada = false;
    // An analysis of the last five days is reused: the most recent decides.
    dal::TSQLDataSet& q = *sdsConsultaLoc2;
    q.Close();
    // Rows from today back to five days before are included; for example, on day 10 rows dated day
    // 5 onward count. The newest row comes first.
    q.SetCommandText(QStringLiteral("select PRE_APROVADO   from FAT_CLIENTE_ANALISE_CREDITO  where CPF = ") +
                     NumeroTexto(CPF) + QStringLiteral("   and DTA_ANALISE >= ") +
                     DataPSql(BancoDados, rtl::Date() - 5) + QStringLiteral(" order by DTA_ANALISE desc"));
    q.Open();
    if (!q.IsEmpty()) {
        // Only the first, most recent row is read. Any value other than "S", including empty,
        // means not approved.
        AnaliseAprovada = q.FieldByName(QStringLiteral("PRE_APROVADO"))->AsString() == QLatin1String("S");
        q.Close();
        return true;
    }
    // Closed on the empty path as well, before a new query can reuse the dataset.
    q.Close();

    const TAnaliseCredito analise = ConsultaCredito(CPF, Empresa, Revenda);
    // Nothing is stored when the bank did not answer, so the next call asks again.
    if (!analise.Respondida) return false;
    AnaliseAprovada = analise.Aprovada;
    // Stores 'S' or 'N' with the transaction id, so the lookup above reuses this answer for the
    // next five days.
    ExecutaComando(QStringLiteral("insert into FAT_CLIENTE_ANALISE_CREDITO   (CLIENTE, DTA_ANALISE, VALOR_APROVADO, "
                                  "CPF, PRE_APROVADO, TRANSACION_ID)  values (") +
                   NumeroTexto(Cliente) + QLatin1Char(',') + DataPSql(BancoDados, rtl::Date()) +
                   QStringLiteral(", 0,") + NumeroTexto(CPF) + QLatin1Char(',') +
                   (analise.Aprovada ? QStringLiteral("'S'") : QStringLiteral("'N'")) + QLatin1Char(',') +
                   rtl::QuotedStr(analise.Transacao) + QLatin1Char(')'));
    // True means a decision exists, either from a stored row or from the bank.
    return true;
}

} // namespace icarros

// Invoice checks and look-ups of the billing client module: the server's four are forwarded unchanged; the
// CPF/CNPJ check, the service fiscal code and the customer load run here.
#include <memory>

#include "data/billing/dm_faturamento.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

// Forwarded unchanged to the server module; the bool result and the text left in pMensagem, taken
// by reference, both come from there.
bool TdmFaturamento::ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes,
                                     const QString& pModeloNFe, const QString& pSerieNota, const QString& pNumeroNota,
                                     int pCliente, QString& pMensagem) {
    return dmFaturamentoServer->ValidarChaveNFe(pChaveNFe, pUFCliente, pAnoMes, pModeloNFe, pSerieNota, pNumeroNota,
                                                pCliente, pMensagem);
}

// Forwarded unchanged, the caller's connection included; the int result and pMensagem are whatever
// the server module returns and writes.
int TdmFaturamento::ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal, int pContador,
                                               const QString& pSerie, const QString& pTipoTransacao,
                                               TSQLConnection* Conexao, QVariant& pMensagem) {
    return dmFaturamentoServer->ValidarAlteracaoNotaFiscal(pEmpresa, pRevenda, pNumeroNotaFiscal, pContador, pSerie,
                                                           pTipoTransacao, Conexao, pMensagem);
}

// The revenda, origem and department of the source invoice reach the caller only through the three
// reference parameters the server module fills.
bool TdmFaturamento::BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem,
                                          QString& pDepto) {
    return dmFaturamentoServer->BuscaDadosNotaOrigem(pChaveNFe, pRevenda, pOrigem, pDepto);
}

// Forwarded unchanged; the convention text is the server module's result.
QString TdmFaturamento::BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo) {
    return dmFaturamentoServer->BuscaConvenio(pEmpresa, pRevenda, pCliente, pTipo);
}

namespace {

// The rows of a query through the connection module, owned by the caller; a failing query raises its message.
std::unique_ptr<TClientDataSet> Consulta(cnx::TdmConexao* conexao, const QString& sql) {
    // Checked first so that a missing connection module raises a readable message.
    if (!conexao) throw rtl::Exception(QStringLiteral("O módulo de conexão não existe."));
    TClientDataSet* linhas = nullptr;
    // The helper reports failure by its result, and that becomes an EDatabaseError carrying the
    // connection's last error text; on success the unique_ptr owns the rows, so every early return
    // in the callers releases them.
    if (!conexao->RetornaDataset(linhas, sql, QString(), QString()))
        throw rtl::EDatabaseError(conexao->GetMensagemErro());
    return std::unique_ptr<TClientDataSet>(linhas);
}

} // namespace

bool TdmFaturamento::ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, int iPfCliente) {
    // An empty code runs no query and counts as not registered.
    if (sPfCodigo.isEmpty()) return false;
    // Any type other than "F" is searched as a legal entity, by CGC in FAT_PESSOA_JURIDICA, quoted
    // as text.
    const bool fisica = sPfTipoPessoa == QLatin1String("F");
    // The CPF is compared as a number: only a whole number goes into the statement.
    const QString sql =
        fisica ? QStringLiteral("select P.CLIENTE, C.NOME from FAT_PESSOA_FISICA P inner join FAT_CLIENTE C on "
                                "C.CLIENTE = P.CLIENTE where P.CPF = ") +
                     QString::number(rtl::StrToInt64(sPfCodigo))
               : QStringLiteral("select P.CLIENTE, C.NOME from FAT_PESSOA_JURIDICA P inner join FAT_CLIENTE C on "
                                "C.CLIENTE = P.CLIENTE where P.CGC = ") +
                     rtl::QuotedStr(sPfCodigo);
    // The rows are freed when linhas goes out of scope, on each of the returns below.
    const auto linhas = Consulta(conexao_, sql);
    // No row means the code is free.
    if (linhas->IsEmpty()) return false;
    linhas->First();
    const int cliente = linhas->FieldByName(QStringLiteral("CLIENTE"))->AsInteger();
    // Only the first matching row is looked at: when it belongs to the customer being edited
    // (iPfCliente), the code counts as that customer's own. Example: editing customer 15, a row
    // for 15 gives false; a row for 22 gives the warning naming 22 and true.
    if (cliente == iPfCliente) return false;
    ExibeMensagem(QStringLiteral("CPF/CNPJ já cadastrado para o cliente [") + QString::number(cliente) +
                      QStringLiteral("] ") + linhas->FieldByName(QStringLiteral("NOME"))->AsString(),
                  ui::MsgType::Warning, ui::mbOK);
    // The warning has already been shown; the caller only decides whether to stop.
    return true;
}

QString TdmFaturamento::BuscaCFPS(int PCliente, double PTotalServicos, double /*PTotalMercadorias*/,
                                  const QString& PTipoTransacao) {
    // Services count as present above 0.001: a total of 0.0005 gives "S", 0.01 gives "C".
    const QString comServicos = PTotalServicos > 0.001 ? QStringLiteral("C") : QStringLiteral("S");
    // The session's company and dealer, 0 without an application object; they filter both the
    // dealer query and the final look-up.
    const QString empresa = QString::number(Aplicacao ? Aplicacao->Empresa() : 0);
    const QString revenda = QString::number(Aplicacao ? Aplicacao->Revenda() : 0);
    QString cidade, uf;
    {
        // The dealer's own city and UF; both stay empty when the dealer row is missing.
        const auto r = Consulta(conexao_, QStringLiteral("select CIDADE, UF from GER_REVENDA where EMPRESA = ") +
                                              empresa + QStringLiteral(" and REVENDA = ") + revenda);
        if (!r->IsEmpty()) {
            r->First();
            cidade = r->FieldByName(QStringLiteral("CIDADE"))->AsString();
            uf = r->FieldByName(QStringLiteral("UF"))->AsString();
        }
    }
    QString ufEntrega, municipio;
    {
        // The customer's delivery UF and municipality, empty when the customer is not found.
        const auto c = Consulta(conexao_,
                                QStringLiteral("select UF_ENTREGA, MUNICIPIO_ENTREGA from FAT_CLIENTE where CLIENTE = ") +
                                    QString::number(PCliente));
        if (!c->IsEmpty()) {
            c->First();
            ufEntrega = c->FieldByName(QStringLiteral("UF_ENTREGA"))->AsString();
            municipio = c->FieldByName(QStringLiteral("MUNICIPIO_ENTREGA"))->AsString();
        }
    }
    // A customer without delivery data falls back to the dealer's UF and city, so it is looked up
    // as inside the municipality.
    if (ufEntrega.isEmpty()) ufEntrega = uf;
    if (municipio.isEmpty()) municipio = cidade;
    // A plain text comparison: "D" only when the municipality text equals the dealer's city
    // exactly.
    const QString dentroFora = municipio == cidade ? QStringLiteral("D") : QStringLiteral("F");
    // One value, from the first column of the reference table matching dealer, transaction, UF,
    // inside/outside and with/without services.
    return conexao_->ExecutaSQLString(
        QStringLiteral("select CFPS from FAT_REF_CFPS where EMPRESA = ") + empresa + QStringLiteral(" and REVENDA = ") +
        revenda + QStringLiteral(" and TIPO_TRANSACAO = ") + rtl::QuotedStr(PTipoTransacao) +
        QStringLiteral(" and UF = ") + rtl::QuotedStr(ufEntrega) + QStringLiteral(" and DENTRO_FORA_MUNICIPIO = ") +
        rtl::QuotedStr(dentroFora) + QStringLiteral(" and COM_SEM_SERVICOS = ") + rtl::QuotedStr(comServicos) +
        QStringLiteral(" and SERVICO = ") + rtl::QuotedStr(PTipoTransacao));
}

// The data set is closed first so that the new parameter takes effect on Open; it stays open on
// the customer's rows for the caller to read after the call returns.
bool TdmFaturamento::BuscaCliente(int PCliente) {
    cdsDadosCliente->Close();
    cdsDadosCliente->Params().ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(PCliente);
    cdsDadosCliente->Open();
    // True when the customer has at least one row.
    return !cdsDadosCliente->IsEmpty();
}

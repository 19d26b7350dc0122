// The vehicle proposal side of the financial integration: the link between a receivable and the proposal
// payment it stands for, and the settlement of trade-in payments (the customer's receivable against the
// dealership's payable for the trade-in vehicle).
#include <cmath>

#include "data/finance/dm_integracao_financeira_server.h"
#include "data/finance/linhas_sql.h"
#include "data/finance/literais_sql.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace dal;
using namespace fin;

// Links or unlinks the proposal payment that stands for a receivable, then settles trade-in
// payments when a link is made. The payment must match the proposal's final negotiation, the
// contact and the exact value, plus the narrowing taken from the current row of cdsCondicoesNota.
// It returns whether this call's own statements left Erro false.
bool TdmIntegracaoFinanceiraServer::VinculaPagamentoProposta(int Empresa, int Revenda, int Contato, int Operacao,
                                                             double Titulo, int Cliente, int Condicao,
                                                             const QString& Duplicata, const QString& TipoTitulo,
                                                             const QString& BancoDados, double Valor,
                                                             rtl::TDateTime Vencimento, QChar TipoVinculo) {
    Q_UNUSED(Condicao);
    // A failure met before this call is kept; the answer tells about this call's own statements.
    const bool erroAnterior = Erro;
    // Cleared so that the read at the end sees only failures raised by the statements below.
    Erro = false;

    // Every condition value comes from whatever row of cdsCondicoesNota is current when the method
    // is called.
    auto condicao = [this](const char* nome) { return cdsCondicoesNota->FieldByName(QLatin1String(nome)); };
    // Joining on NEGOCIACAO_FINAL keeps payments of superseded negotiations out. The value must be
    // equal, so a receivable whose value differs by any amount finds no payment.
    QString texto =
        QStringLiteral("select PA.PROPOSTA, PA.NEGOCIACAO, PA.NUMERO_PAGAMENTO, PA.DTA_VENCIMENTO, PA.VAL_PAGAMENTO"
                       " from VEI_PAGAMENTO PA, VEI_PROPOSTA PR where PA.EMPRESA = PR.EMPRESA"
                       " and PA.REVENDA = PR.REVENDA and PA.PROPOSTA = PR.PROPOSTA"
                       " and PA.NEGOCIACAO = PR.NEGOCIACAO_FINAL and PR.EMPRESA = ") +
        SqlInteiro(Empresa) + QStringLiteral(" and PR.REVENDA = ") + SqlInteiro(Revenda) +
        QStringLiteral(" and PR.CONTATO = ") + SqlInteiro(Contato) + QStringLiteral(" and PA.VAL_PAGAMENTO = ") +
        SqlNumero(Valor);
    const QString identificacao = condicao("IDENTIFICACAO")->AsString();
    // An empty identification adds no filter, so any identification matches.
    if (!identificacao.isEmpty()) texto += QStringLiteral(" and    PA.IDENTIFICACAO = ") + SqlTexto(identificacao);
    const int numeroPagamento = condicao("NUMERO_PAGAMENTO")->AsInteger();
    // A payment number of 1 or more wins over the due date. Without one, the due date is compared
    // unless TIPO_PAGTO is "F". For example, number 0 with type "F" matches by value and
    // identification alone.
    if (numeroPagamento >= 1)
        texto += QStringLiteral(" and PA.NUMERO_PAGAMENTO = ") + SqlInteiro(numeroPagamento);
    else if (condicao("TIPO_PAGTO")->AsString() != QLatin1String("F"))
        texto += QStringLiteral(" and    PA.DTA_VENCIMENTO = ") + SqlData(BancoDados, Vencimento);
    // The first payment found is always the same one.
    texto += QStringLiteral(" order by PA.PROPOSTA, PA.NEGOCIACAO, PA.NUMERO_PAGAMENTO");
    AbreConsulta(sdsAuxiliar, texto);
    // Only the first row is used. Its key is copied into the where clause before the cursor is
    // closed.
    const bool achou = !sdsAuxiliar->IsEmpty();
    QString onde;
    if (achou)
        onde = QStringLiteral(" where  EMPRESA = ") + SqlInteiro(Empresa) + QStringLiteral(" and REVENDA = ") +
               SqlInteiro(Revenda) + QStringLiteral(" and PROPOSTA = ") +
               SqlInteiro(sdsAuxiliar->FieldByName(QStringLiteral("PROPOSTA"))->AsInteger()) +
               QStringLiteral(" and NEGOCIACAO = ") +
               SqlInteiro(sdsAuxiliar->FieldByName(QStringLiteral("NEGOCIACAO"))->AsInteger()) +
               QStringLiteral(" and NUMERO_PAGAMENTO = ") +
               SqlInteiro(sdsAuxiliar->FieldByName(QStringLiteral("NUMERO_PAGAMENTO"))->AsInteger());
    sdsAuxiliar->Close();

    // When no payment matches, nothing is written and no error is raised. The settlement below
    // still runs.
    if (achou) {
        // 'N' writes the receivable's key into the payment. Any other value writes nulls into the
        // same five columns, which undoes an earlier link.
        const bool vincula = TipoVinculo == QLatin1Char('N');
        ExecutaGravacao(QStringLiteral("update VEI_PAGAMENTO set    REVENDA_TITULO = ") +
                        (vincula ? SqlInteiro(Revenda) : SqlNulo()) + QStringLiteral(", TITULO = ") +
                        (vincula ? SqlNumero(Titulo) : SqlNulo()) + QStringLiteral(", DUPLICATA = ") +
                        (vincula ? SqlTexto(Duplicata) : SqlNulo()) + QStringLiteral(", CLIENTE = ") +
                        (vincula ? SqlInteiro(Cliente) : SqlNulo()) + QStringLiteral(", TIPO = ") +
                        (vincula ? SqlTexto(TipoTitulo) : SqlNulo()) + onde);
    }

    // Settlement needs a link, no failure so far in this call, and a current invoice row of TIPO
    // "S" with SUBTIPO_TRANSACAO "N".
    if (TipoVinculo == QLatin1Char('N') && !Erro &&
        cdsInformacaoNota->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("S") &&
        cdsInformacaoNota->FieldByName(QStringLiteral("SUBTIPO_TRANSACAO"))->AsString() == QLatin1String("N"))
        BaixaTitulosAvaliacao(Empresa, Revenda, Operacao, BancoDados);

    // For example, when Erro was already true and this call succeeds, the method returns true and
    // Erro stays true.
    const bool falhou = Erro;
    Erro = erroAnterior || falhou;
    return !falhou;
}

// For one invoice operation, settles each final-negotiation trade-in payment whose receivable and
// trade-in payable are both still open ('EM') against each other. All the resulting payments share
// one new GER_OPERACAO number.
void TdmIntegracaoFinanceiraServer::BaixaTitulosAvaliacao(int Empresa, int Revenda, int Operacao,
                                                          const QString& BancoDados) {
    auto nota = [this](const char* nome) { return cdsInformacaoNota->FieldByName(QLatin1String(nome)); };
    // One row per trade-in payment, however many invoices the operation has.
    AbreConsulta(
        sdsAuxiliarA,
        QStringLiteral("select distinct PG.PROPOSTA, PG.NEGOCIACAO, PG.NUMERO_PAGAMENTO,"
                       " CR.EMPRESA CR_EMPRESA, CR.REVENDA CR_REVENDA, CR.TITULO CR_TITULO, CR.DUPLICATA CR_DUPLICATA,"
                       " CR.CLIENTE CR_CLIENTE, CR.TIPO CR_TIPO, CR.VAL_TITULO CR_VAL_TITULO,"
                       " PG.USADO_CP_EMPRESA, PG.USADO_CP_REVENDA, PG.USADO_CP_TITULO, PG.USADO_CP_DUPLICATA,"
                       " PG.USADO_CP_CLIENTE, PG.USADO_CP_TIPO, CP.VAL_TITULO CP_VAL_TITULO, PG.VAL_PAGAMENTO"
                       " from FAT_MOVIMENTO_CAPA MC, VEI_PROPOSTA PP, VEI_PAGAMENTO PG, FIN_TITULO CR, FIN_TITULO CP"
                       " where PP.EMPRESA = MC.EMPRESA and PP.REVENDA = MC.REVENDA and PP.CONTATO = MC.CONTATO"
                       " and PG.EMPRESA = PP.EMPRESA and PG.REVENDA = PP.REVENDA and PG.PROPOSTA = PP.PROPOSTA"
                       " and PG.NEGOCIACAO = PP.NEGOCIACAO_FINAL and PG.AVALIACAO is not null"
                       " and CR.EMPRESA = PG.EMPRESA and CR.REVENDA = PG.REVENDA and CR.TITULO = PG.TITULO"
                       " and CR.DUPLICATA = PG.DUPLICATA and CR.CLIENTE = PG.CLIENTE and CR.TIPO = PG.TIPO"
                       " and CR.TIPO = 'CR' and CR.STATUS = 'EM'"
                       " and CP.EMPRESA = PG.USADO_CP_EMPRESA and CP.REVENDA = PG.USADO_CP_REVENDA"
                       " and CP.TITULO = PG.USADO_CP_TITULO and CP.DUPLICATA = PG.USADO_CP_DUPLICATA"
                       " and CP.CLIENTE = PG.USADO_CP_CLIENTE and CP.TIPO = PG.USADO_CP_TIPO"
                       " and CP.TIPO = 'CP' and CP.STATUS = 'EM'"
                       " and MC.EMPRESA = ") +
            SqlInteiro(Empresa) + QStringLiteral(" and MC.REVENDA = ") + SqlInteiro(Revenda) +
            QStringLiteral(" and MC.OPERACAO = ") + SqlInteiro(Operacao) +
            QStringLiteral(" order by PG.PROPOSTA, PG.NEGOCIACAO, PG.NUMERO_PAGAMENTO"));
    // With no open pair, no operation number is drawn and no GER_OPERACAO row is written.
    if (sdsAuxiliarA->IsEmpty()) {
        sdsAuxiliarA->Close();
        return;
    }
    // Any exception closes the cursor before it is rethrown, so sdsAuxiliarA is not left open.
    try {
        const int operacao = BuscaProximoNumeroTran(sdsIntegraFinanceiro->SQLConnection(), Empresa, Revenda,
                                                    QStringLiteral("GER_OPERACAO"), QStringLiteral("OPERACAO"), 1);
        // The user comes from the current row of cdsInformacaoNota, like the department and date
        // below.
        const QString usuario = SqlInteiro(nota("USUARIO")->AsInteger());
        const QString dataAtual = SqlData(BancoDados, DataAtual);
        ExecutaGravacao(QStringLiteral("insert into GER_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO,"
                                       " DES_OPERACAO, USUARIO) values (") +
                        QStringList{SqlInteiro(Empresa), SqlInteiro(Revenda), SqlInteiro(operacao), dataAtual,
                                    SqlTexto(QStringLiteral("Operacao Financeira")), usuario}
                            .join(QStringLiteral(", ")) +
                        QStringLiteral(")"));
        // Payments are dated by the invoice's entry/exit date. The operation row and the status
        // change are dated by DataAtual.
        const QString dataNota = SqlData(BancoDados, nota("DTA_ENTRADA_SAIDA")->AsDateTime());

        // One side of the settlement: the title's payment pointing at the other title, then its new status.
        auto baixa = [&](const TChaveTitulo& titulo, const TChaveTitulo& contraparte, const char* tipo,
                         double valorTitulo, double valor) {
            // The new payment number is the title's highest one plus one. For example, payments 1
            // and 2 give 3, and none gives 1.
            const int ultimo = ExecutaSQLInteger(
                QStringLiteral("select max(NRO_PAGAMENTO) NRO_PAG from FIN_TITULO_PAGAMENTO") + titulo.Condicao() +
                QStringLiteral(" and TIPO = '") + QLatin1String(tipo) + QStringLiteral("' "));
            // -1 is the lookup's failure (a title without payments answers 0).
            if (ultimo < 0) {
                // This side writes nothing. The loop still goes on to the other side and to later
                // rows.
                Erro = true;
                return;
            }
            TLinha linha = LinhaPagamento(titulo, ultimo + 1, SqlInteiroOuNulo(nota("DEPARTAMENTO")->Value()), dataNota,
                                          valor, Revenda);
            // The counterpart's key values fill the six *_PGTO columns in the order Valores()
            // returns them. That order must be EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO.
            const QStringList contrapartes = contraparte.Valores();
            int i = 0;
            for (const char* coluna :
                 {"EMPRESA_PGTO", "REVENDA_PGTO", "TITULO_PGTO", "DUPLICATA_PGTO", "CLIENTE_PGTO", "TIPO_PGTO"})
                linha(coluna, contrapartes.at(i++));
            linha("OPERACAO", SqlInteiro(operacao))("USUARIO", usuario);
            ExecutaGravacao(linha.Insercao(QStringLiteral("FIN_TITULO_PAGAMENTO")));
            // A failed insert leaves the title's status untouched.
            if (Erro) return;
            // Paid when the payments reach the title's value, else partly paid.
            AbreConsulta(sdsAuxiliar, QStringLiteral("select sum(VAL_PAGAMENTO) from FIN_TITULO_PAGAMENTO") +
                                          titulo.Condicao() + QStringLiteral(" and TIPO = '") + QLatin1String(tipo) +
                                          QStringLiteral("'"));
            // The sum includes the payment just inserted.
            const double pago = sdsAuxiliar->IsEmpty() ? 0 : sdsAuxiliar->Fields()[0]->AsFloat();
            sdsAuxiliar->Close();
            // For example, on a 10000 title, payments reaching 10000 (less the tolerance) give PT,
            // and 4000 gives PP.
            const QString status =
                pago >= valorTitulo - kToleranciaQuitacao ? QStringLiteral("PT") : QStringLiteral("PP");
            ExecutaGravacao(QStringLiteral("update FIN_TITULO set STATUS = ") + SqlTexto(status) +
                            QStringLiteral(", DTA_ULTIMA_ALTERACAO = ") + dataAtual + titulo.Condicao() +
                            QStringLiteral(" and TIPO = '") + QLatin1String(tipo) + QStringLiteral("'"));
        };
        // Each row pays the receivable and the payable with the same trade-in payment value. For
        // example, a 30000 payment records 30000 on the CR pointing at the CP and 30000 on the CP
        // pointing at the CR.
        for (; !sdsAuxiliarA->Eof(); sdsAuxiliarA->Next()) {
            // The keys are read by column prefix: the CR_ aliases for the receivable and the
            // stored USADO_CP_ columns for the payable.
            const TChaveTitulo receber = TChaveTitulo::De(sdsAuxiliarA, QStringLiteral("CR_"));
            const TChaveTitulo pagar = TChaveTitulo::De(sdsAuxiliarA, QStringLiteral("USADO_CP_"));
            const double valor = sdsAuxiliarA->FieldByName(QStringLiteral("VAL_PAGAMENTO"))->AsFloat();
            baixa(receber, pagar, "CR", sdsAuxiliarA->FieldByName(QStringLiteral("CR_VAL_TITULO"))->AsFloat(), valor);
            baixa(pagar, receber, "CP", sdsAuxiliarA->FieldByName(QStringLiteral("CP_VAL_TITULO"))->AsFloat(), valor);
        }
    } catch (...) {
        sdsAuxiliarA->Close();
        throw;
    }
    sdsAuxiliarA->Close();
}

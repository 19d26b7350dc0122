/*
 * Gives the credit tests a fixture that empties the tables they use and then builds rows one
 * insert at a time. Each builder formats its values into an insert with QString::arg and passes it
 * to Executa. Texto turns a null QString into SQL null, and Numero writes amounts with two
 * decimals. Every insert that has company and dealer columns fills both with 1. kCliente and
 * kContato are the defaults that tie titles, forms and attendances to the sale being checked. The
 * builders only insert, so a test that runs several cases must call Recomeca before each one.
 */
#pragma once

// The credit check and receivables cases: the general module on the suite database with the processing date
// 15/03/2024, and a small builder of what a case needs (financial and workshop parameters, customers and
// groups, titles with payments and returns, sales-origin invoices, attendances with payment forms, orders,
// solicitations and quotes). Each case starts from empty tables.

#include <QString>

#include "data/general/client_forwarding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/modulo_fixture.h"

class Credito : public ModuloGeralFixture {
protected:
    // The default customer of TCliente, TTitulo, VendaOrigem and Atendimento, so rows built
    // without naming a customer all belong to the one being checked.
    static constexpr int kCliente = 9001;
    // The sale of the credit checks: attendance 500, counter 1; an order when a case gives one.
    static constexpr int kContato = 500;
    // The order number that cases pass as nroOS, and that FormaOS and Ordem rows must carry to be
    // found through the order.
    static constexpr int kOS = 900;

    // The base SetUp runs first, so what it prepares exists before Recomeca sets the date and
    // empties the tables.
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        Recomeca();
    }

    // Empty tables and the processing date 15/03/2024, as each case starts.
    void Recomeca() {
        // The date is set on each reset because some cases move it to 15/12/2024, and the next
        // case must not inherit that.
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 15));
        // All deletes go into one Firebird execute block, so the reset costs a single statement.
        // Every table that a builder below fills is in the list, and a new builder's table must be
        // added here or its rows leak into the next case.
        QString bloco = "execute block as begin";
        for (const char* t : {"FIN_PARAMETRO", "OFI_PARAMETRO", "FAT_CLIENTE", "FAT_GRUPO_CLIENTE", "FIN_TITULO",
                              "FIN_TITULO_PAGAMENTO", "FIN_DEVOLUCAO", "FIN_DEVOLUCAO_CHEQUE", "FAT_MOVIMENTO_CAPA",
                              "CAC_CONTATO", "GER_APROVACAO", "OFI_ATENDIMENTO", "GER_DEPARTAMENTO",
                              "OFI_FORMA_PAGAMENTO", "OFI_FORMA_PAGAMENTO_OS", "FAT_CONDICAO_PAGAMENTO",
                              "OFI_ORDEM_SERVICO", "PEC_PECA_BALCAO", "OFI_SOLICITACAO", "OFI_ORCAMENTO",
                              "OFI_PECA_SOLICITADA", "OFI_SERVICO_SOLICITADO"})
            bloco += QStringLiteral(" delete from %1;").arg(QLatin1String(t));
        // The finished text reads "execute block as begin delete from FIN_PARAMETRO; ... delete
        // from OFI_SERVICO_SOLICITADO; end".
        Executa(bloco + " end");
    }

    TdmGeralServer& servidor() { return *geral->dmGeralServer; }

    // A null QString becomes the keyword null, and any other value, empty ones included, goes
    // through rtl::QuotedStr. So a default TCliente member inserts null, while cliente("", ...)
    // inserts a quoted empty text.
    static QString Texto(const QString& v) { return v.isNull() ? QStringLiteral("null") : rtl::QuotedStr(v); }
    // Fixed two decimals, so 100.01 is written as 100.01 and 170 as 170.00, keeping cent-level
    // limits exact in the SQL.
    static QString Numero(double v) { return QString::number(v, 'f', 2); }

    // FIN_PARAMETRO of company 1, dealer 1: the kinds counted ("CT", "CH", "CR" in any order), the flags by
    // column name and the tolerance (null when below -1).
    void Parametro(const QString& tipos, const QString& flags = QString(), int dias = -2) {
        // The kinds are found by substring, so "CT CR" marks card and receivable account 'S' and
        // cheque 'N'. A dias of -2 (the default) writes null, while -1 or more is written as the
        // number.
        QString colunas = "EMPRESA, REVENDA, CONS_LIMITECRED_CARTAO, CONS_LIMITECRED_CHEQUE, CONS_LIMITECRED_CTARECEBER,"
                          " DIAS_BLOQUEIO_CREDITO";
        QString valores = QStringLiteral("1, 1, %1, %2, %3, %4")
                              .arg(Texto(tipos.contains("CT") ? "S" : "N"), Texto(tipos.contains("CH") ? "S" : "N"),
                                   Texto(tipos.contains("CR") ? "S" : "N"),
                                   dias < -1 ? QStringLiteral("null") : QString::number(dias));
        // Each flag becomes an extra column set to 'S', so Parametro("CR",
        // "UTILIZAR_LIMITE_GRUPO") appends ", UTILIZAR_LIMITE_GRUPO" and ", 'S'". SkipEmptyParts
        // means an empty flags string adds nothing.
        for (const QString& f : flags.split(' ', Qt::SkipEmptyParts)) {
            colunas += ", " + f;
            valores += ", 'S'";
        }
        Executa("insert into FIN_PARAMETRO (" + colunas + ") values (" + valores + ")");
    }

    // The fields are in the insert's order of use and are filled by aggregate initialisation, so
    // {kCliente, "", "1", 100} sets the customer, situation, block and limit and leaves group 0
    // and person kind "F".
    struct TCliente {
        int Cliente = kCliente;
        QString Situacao, Bloqueio;
        double Limite = 0;
        int Grupo = 0;
        QString FisJur = "F";
        QString UltimoMovimento;  // "yyyy-mm-dd", or null
    };
    // The first .arg(int) fills %1, and the second call fills %2 to %7 in the order given. The
    // last-movement date is passed through Texto, so an empty member gives null.
    void Cliente(const TCliente& c) {
        Executa(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO, LIMITE_CREDITO,"
                               " GRUPO_CLIENTE, FISJUR, DTA_ULTIMO_MOVIMENTO) values (%1, %2, %3, %4, %5, %6, %7)")
                    .arg(c.Cliente)
                    .arg(Texto(c.Situacao), Texto(c.Bloqueio), Numero(c.Limite), QString::number(c.Grupo),
                         Texto(c.FisJur), Texto(c.UltimoMovimento)));
    }
    // A group row with its own situation, block and limit, read by the group-mode cases in place
    // of the customer's row.
    void Grupo(int grupo, const QString& situacao, const QString& bloqueio, double limite) {
        Executa(QStringLiteral("insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, SITUACAO_CREDITO, BLOQUEIO_CREDITO,"
                               " LIMITE_CREDITO) values (%1, %2, %3, %4)")
                    .arg(grupo)
                    .arg(Texto(situacao), Texto(bloqueio), Numero(limite)));
    }

    // Aggregate order matters: {1, 300} sets title 1 with value 300 due 2024-04-10, open ("EM"),
    // receivable account ("CR"), receivable ("R").
    struct TTitulo {
        int Titulo = 1;
        double Valor = 0;
        QString Vencimento = "2024-04-10";
        QString Status = "EM";
        QString Tipo = "CR";
        int Cliente = kCliente;
        // 0 leaves the title without a sales-origin invoice. A value such as 77 only takes effect
        // when VendaOrigem(77) has inserted the matching invoice.
        int Operacao = 0;  // a sales-origin invoice of VendaOrigem carries it
        QString PagarReceber = "R";
    };
    // The due date is put between quotes as given, so it must be "yyyy-mm-dd". DUPLICATA is always
    // '1', so titles of one case differ only by their number.
    void Titulo(const TTitulo& t) {
        Executa(QStringLiteral("insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,"
                               " PAGAR_RECEBER, OPERACAO, DTA_VENCIMENTO, VAL_TITULO) values (1, 1, %1, '1', %2, %3,"
                               " %4, %5, %6, '%7', %8)")
                    .arg(t.Titulo)
                    .arg(t.Cliente)
                    .arg(Texto(t.Tipo), Texto(t.Status), Texto(t.PagarReceber))
                    .arg(t.Operacao)
                    .arg(t.Vencimento, Numero(t.Valor)));
    }
    // A payment, return or returned cheque of a title (of the title's customer and kind).
    void Pagamento(const TTitulo& t, int numero, double valor) {
        // Customer, kind and title come from the TTitulo, so passing the same value as Titulo ties
        // the payment to that title. numero separates several payments, as in payments 1 and 2 of
        // one title.
        Executa(QStringLiteral("insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, %1, '1', %2, '%3', %4, %5)")
                    .arg(t.Titulo)
                    .arg(t.Cliente)
                    .arg(t.Tipo)
                    .arg(numero)
                    .arg(Numero(valor)));
    }
    // Keyed to its title like Pagamento, with its own return number.
    void Devolucao(const TTitulo& t, int numero, double valor) {
        Executa(QStringLiteral("insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " NRO_DEVOLUCAO, VAL_DEVOLUCAO) values (1, 1, %1, '1', %2, '%3', %4, %5)")
                    .arg(t.Titulo)
                    .arg(t.Cliente)
                    .arg(t.Tipo)
                    .arg(numero)
                    .arg(Numero(valor)));
    }
    // Unlike the payment and the return, this row carries no number of its own, only the title's
    // keys and the value.
    void DevolucaoCheque(const TTitulo& t, double valor) {
        Executa(QStringLiteral("insert into FIN_DEVOLUCAO_CHEQUE (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,"
                               " VAL_DEVOLUCAO) values (1, 1, %1, '1', %2, '%3', %4)")
                    .arg(t.Titulo)
                    .arg(t.Cliente)
                    .arg(t.Tipo)
                    .arg(Numero(valor)));
    }
    // An invoice of the operation whose attendance came from a sale ("V"), of these customers.
    void VendaOrigem(int operacao, int clienteAtendimento = kCliente, int clienteNota = kCliente) {
        // The contact is derived from the operation: operation 78 gives contact 7078, which is the
        // key a case must use to change that attendance's customer.
        const int contato = 7000 + operacao;
        Executa(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values"
                               " (1, 1, %1, %2, 'V')")
                    .arg(contato)
                    .arg(clienteAtendimento));
        // %1 appears twice, so the invoice number and OPERACAO both take the operation. The
        // invoice's customer can differ from the attendance's, which is how a case makes one of
        // them another customer's.
        Executa(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                               " TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, OPERACAO) values (1, 1, %1, '1', 'S', 1,"
                               " %2, %3, %1)")
                    .arg(operacao)
                    .arg(clienteNota)
                    .arg(contato));
    }

    // A payment condition of company 1 and a payment form of an attendance or of an order.
    void Condicao(int condicao, const QString& tipoPagto, const QString& bloqueia = "N") {
        // Only the company is keyed, with no dealer column. bloqueia defaults to "N", so only a
        // case that passes "S" marks the condition as credit-blocking.
        Executa(QStringLiteral("insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, BLOQUEIA_CREDITO)"
                               " values (1, %1, %2, %3)")
                    .arg(condicao)
                    .arg(Texto(tipoPagto), Texto(bloqueia)));
    }
    // A negative valor writes a null VALOR. Origin "P" with a value is what the cases treat as
    // pending, and "X" marks a form that is not pending.
    void Forma(int contato, int condicao, double valor, const QString& origem = "P", int contador = 1, int dias = 0) {
        Executa(QStringLiteral("insert into OFI_FORMA_PAGAMENTO (EMPRESA, REVENDA, CONTATO, CONTADOR, CONDICAO, NRO_DIAS,"
                               " ORIGEM, VALOR) values (1, 1, %1, %2, %3, %4, '%5', %6)")
                    .arg(contato)
                    .arg(contador)
                    .arg(condicao)
                    .arg(dias)
                    .arg(origem, valor < 0 ? QStringLiteral("null") : Numero(valor)));
    }
    // NRO_DIAS is always 0 here. The service kind goes through Texto, while the origin is placed
    // between quotes directly, so only the kind may carry a quote character such as "O'X".
    void FormaOS(int nroOS, const QString& tipo, int condicao, double valor, const QString& origem = "P") {
        Executa(QStringLiteral("insert into OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, TIPO_SERVICO_OS, CONDICAO,"
                               " NRO_DIAS, ORIGEM, VALOR) values (1, 1, %1, %2, %3, 0, '%4', %5)")
                    .arg(nroOS)
                    .arg(Texto(tipo))
                    .arg(condicao)
                    .arg(origem, Numero(valor)));
    }
    // An attendance of origin "P" (counter) or "O" (workshop) of a department and a billing customer.
    void Atendimento(int contato, const QString& origem, int situacao = 0, int cliente = kCliente, int departamento = 0) {
        // The department links the attendance to a GER_DEPARTAMENTO row, which only Visita
        // inserts. With the default 0, no department row is built.
        Executa(QStringLiteral("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO,"
                               " CLIENTE_FATURAMENTO, DEPARTAMENTO) values (1, 1, %1, '%2', %3, %4, %5)")
                    .arg(contato)
                    .arg(origem)
                    .arg(situacao)
                    .arg(cliente)
                    .arg(departamento));
    }
    void Ordem(int nroOS, int contato, const QString& externo, const QString& revisao = {},
               const QString& franquia = {}) {
        // Links order nroOS to the attendance contato. The three flags go through Texto, so their
        // defaults insert null.
        Executa(QStringLiteral("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SERVICO_EXTERNO,"
                               " SERVICO_REVISAO, SITUACAO_FRANQUIA) values (1, 1, %1, %2, %3, %4, %5)")
                    .arg(nroOS)
                    .arg(contato)
                    .arg(Texto(externo), Texto(revisao), Texto(franquia)));
    }
    // A solicitation of the attendance (quote 0: none) with one requested part and one service (negative
    // quantities leave the values null).
    void Solicitacao(int contato, int numero, const QString& tipo, int orcamento, double peca, double servico) {
        // A quote number of 0 or less writes null, meaning the solicitation has no quote.
        Executa(QStringLiteral("insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_ORCAMENTO,"
                               " TIPO_SERVICO_OS) values (1, 1, %1, %2, %3, '%4')")
                    .arg(contato)
                    .arg(numero)
                    .arg(orcamento > 0 ? QString::number(orcamento) : QStringLiteral("null"))
                    .arg(tipo));
        // Quantity 2, unit value (peca + 1) / 2 and discount 1, so quantity times unit minus
        // discount comes back to peca. For example, 40 gives unit 20.50, and 2 × 20.50 − 1 = 40.
        Executa(QStringLiteral("insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO,"
                               " NRO_LANCAMENTO, QUANTIDADE, VAL_UNITARIO, VAL_DESCONTO) values (1, 1, %1, %2, 1, 2,"
                               " %3, 1)")
                    .arg(contato)
                    .arg(numero)
                    .arg(Numero((peca + 1) / 2)));
        // One service at the given unit value, with a null discount.
        Executa(QStringLiteral("insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, SERVICO,"
                               " QUANTIDADE, VAL_UNITARIO, VAL_DESCONTO) values (1, 1, %1, %2, 1, 1, %3, null)")
                    .arg(contato)
                    .arg(numero)
                    .arg(Numero(servico)));
    }
    // The validity date is quoted as given, so it must be "yyyy-mm-dd".
    void Orcamento(int contato, int numero, const QString& validade) {
        Executa(QStringLiteral("insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, DTA_VALIDADE)"
                               " values (1, 1, %1, %2, '%3')")
                    .arg(contato)
                    .arg(numero)
                    .arg(validade));
    }

    // --- the credit check's sale ---
    // A term payment form of the attendance (origin "X": it is not a pending value).
    void APrazo() {
        // Condition 1 of kind "P", with a zero-value form of origin "X" on the sale's attendance.
        // This makes the sale a term sale without adding any pending amount.
        Condicao(1, "P");
        Forma(kContato, 1, 0, "X");
    }
    // The workshop visit rule: armed or not, the day limits, the attendance's department kind.
    void Visita(bool armado, int pf, int pj, const QString& identificacao) {
        // BLOQUEAR_CLIENTE_SEM_CREDITO is always 'N'. Armed sets BLOQUEAR_SEM_ORCAMENTO to 'S'. pf
        // and pj are the day limits for persons and companies, and 0 leaves the company case
        // without a limit, as the visit cases expect.
        Executa(QStringLiteral("insert into OFI_PARAMETRO (EMPRESA, REVENDA, BLOQUEAR_CLIENTE_SEM_CREDITO,"
                               " BLOQUEAR_SEM_ORCAMENTO, BLOQUEAR_PF_SEM_PASSAGEM, BLOQUEAR_PJ_SEM_PASSAGEM)"
                               " values (1, 1, 'N', '%1', %2, %3)")
                    .arg(armado ? "S" : "N")
                    .arg(pf)
                    .arg(pj));
        // Department 3 receives the identification, and the attendance below is put in department
        // 3. The identification ("O" or "V") therefore decides whether the visit rule applies.
        Executa("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 3, '" +
                identificacao + "')");
        // Visita inserts the sale's own attendance, so a case using it must not insert another
        // attendance for kContato.
        Atendimento(kContato, "O", 0, kCliente, 3);
    }
    // Function 1 unless given. A null aprovado goes in as null, which the cases use as a pending
    // approval.
    void Aprovacao(int numero, int contato, const QString& aprovado, int funcao = 1) {
        Executa(QStringLiteral("insert into GER_APROVACAO (EMPRESA, REVENDA, APROVACAO, CONTATO, FUNCAO, APROVADO)"
                               " values (1, 1, %1, %2, %3, %4)")
                    .arg(numero)
                    .arg(contato)
                    .arg(funcao)
                    .arg(Texto(aprovado)));
    }
    // A null date becomes the processing date as text. Company 1, dealer 1, contact kContato,
    // counter 1 and kind "E" are fixed, and the BancoDados argument is "INTERBASE" for the
    // embedded database.
    int A(int status, const QString& parcelas = {}, int nroOS = 0, const QString& data = {}) {
        return servidor().VerificaCreditoClienteA(1, 1, kContato, 1, nroOS, kCliente, status, "E",
                                                  data.isNull() ? DataComoTexto(aplicacao->DataProcessamento()) : data,
                                                  "INTERBASE", parcelas);
    }
};

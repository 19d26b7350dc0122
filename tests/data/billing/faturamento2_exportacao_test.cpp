// Manufacturer invoice export queues of the billing-parameters module pair: which invoices each brand queues, with
// which kinds, statuses and identifiers, the Sugar queue with its numbering, quoting, and all-or-nothing calls.
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento2_fixture.h"

using namespace dal;

namespace {

// The invoices of the fixture (company 1, dealer 1, series "1" unless told, counter 1), by number.
enum Nota {
    kNova = 1,      // new-vehicle sale with parts and services, closed ("F")
    kUsado = 2,     // used-vehicle sale with parts and services
    kAberta = 3,    // open ("A") new-vehicle sale with parts
    kDevolucao = 4, // return ("E"/"D") of a new vehicle with parts
    kPecas = 5,     // parts-only sale
    kCancelada = 6, // cancelled ("C") parts sale
    kCompra = 7,    // purchase ("E"/"N") with parts
    kAspas = 8,     // parts sale of series "A'B"
    kInterna = 9,   // internal parts sale ("S"/"I")
};

} // namespace

class Faturamento2Exportacao : public Faturamento2Test {
protected:
    void SetUp() override {
        Faturamento2Test::SetUp();
        QStringList comandos{
            "delete from GER_NUMERADOR where TABELA = 'ITC_NF'",
            "update or insert into GER_REVENDA (EMPRESA, REVENDA, MARCA) values (1, 1, 'XXXX') matching (EMPRESA, "
            "REVENDA)",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VS', 'S', 'N')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VI', 'S', 'I')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('DV', 'E', 'D')",
            "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('CP', 'E', 'N')",
            "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'NOVO', 'N')",
            "insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'USADO', 'U')",
        };
        struct {
            int numero;
            const char *serie, *tipo, *status, *veiculo;
            bool servico;
        } notas[] = {
            {kNova, "1", "VS", "F", "NOVO", true},      {kUsado, "1", "VS", "F", "USADO", true},
            {kAberta, "1", "VS", "A", "NOVO", false},   {kDevolucao, "1", "DV", "F", "NOVO", false},
            {kPecas, "1", "VS", "F", nullptr, false},   {kCancelada, "1", "VS", "C", nullptr, false},
            {kCompra, "1", "CP", "F", nullptr, false},  {kAspas, "A''B", "VS", "F", nullptr, false},
            {kInterna, "1", "VI", "F", nullptr, false},
        };
        const QString chave = "EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR";
        for (const auto& n : notas) {
            const QString valores = QString("1, 1, %1, '%2', '%3', 1").arg(n.numero).arg(n.serie, n.tipo);
            comandos << QString("insert into FAT_MOVIMENTO_CAPA (%1, STATUS) values (%2, '%3')")
                            .arg(chave, valores, n.status)
                     << QString("insert into FAT_MOVIMENTO_ITEM (%1, ORDEM) values (%2, 1)").arg(chave, valores);
            if (n.veiculo)
                comandos << QString("insert into FAT_MOVIMENTO_VEICULO (%1, ORDEM, VEICULO) values (%2, 1, '%3')")
                                .arg(chave, valores, n.veiculo);
            if (n.servico)
                comandos << QString("insert into FAT_MOVIMENTO_SERVICO (%1, ORDEM) values (%2, 1)").arg(chave, valores);
        }
        ExecutaJuntos(comandos);
    }
    void Marca(const QString& marca, const QString& integraSugar = {}) {
        Executa({"update GER_REVENDA set MARCA = '" + marca + "' where EMPRESA = 1 and REVENDA = 1",
                 "delete from MIT_PARAMETRO"});
        if (!integraSugar.isEmpty())
            Executa(
                {"insert into MIT_PARAMETRO (EMPRESA, REVENDA, INTEGRA_SUGAR) values (1, 1, '" + integraSugar + "')"});
    }
    static QString Serie(int nota) { return nota == kAspas ? "A'B" : "1"; }
    static QString Tipo(int nota) {
        return nota == kDevolucao ? "DV" : nota == kCompra ? "CP" : nota == kInterna ? "VI" : "VS";
    }
    void Chrysler(int nota) { Fat2().GravaNFChrysler(1, 1, nota, Serie(nota), Tipo(nota), 1); }
    void Fiat(int nota) { Fat2().GravaNFFiat(1, 1, nota, Serie(nota), Tipo(nota), 1); }
    void Sugar(int nota) { Fat2().GravaNFSugar(1, 1, nota, Serie(nota), Tipo(nota), 1); }
    // The queue's rows in identifier order: "id invoice series type send-status invoice-status".
    QStringList Fila(const QString& tabela) {
        const QString id = tabela == "CHR_XML" ? "ID_CHR_XML" : "ID_FIA_XML";
        return Linhas("select " + id +
                      " || ' ' || NUMERO_NOTA_FISCAL || ' ' || SERIE_NOTA_FISCAL || ' ' || TIPO_NOTA || ' ' || "
                      "STATUS_ENVIO || ' ' || STATUS_NOTA || ' ' || EMPRESA || REVENDA || TIPO_TRANSACAO || CONTADOR "
                      "from " +
                      tabela + " order by " + id);
    }
    QStringList Linhas(const QString& sql) {
        const TQueryResult r = Conexao()->Query(sql, TParams());
        QStringList linhas;
        for (const auto& row : r.Rows.Rows)
            linhas << row.Values.value(0).toString();
        return linhas;
    }
};

// Per brand, the rows each invoice queues; every call starts from an empty queue but the first of the table.
TEST_F(Faturamento2Exportacao, ChryslerJeepAndFiatQueueByKindOfItem) {
    struct Caso {
        const char *marca, *tabela;
        int nota;
        QStringList fila;
    } casos[] = {
        {"CHRY", "CHR_XML", kNova, {"1 1 1 V P E 11VS1", "2 1 1 P P E 11VS1", "3 1 1 S P E 11VS1"}},
        {"JEEP", "CHR_XML", kNova, {"1 1 1 V P E 11VS1", "2 1 1 P P E 11VS1", "3 1 1 S P E 11VS1"}},
        {"CHRY", "CHR_XML", kUsado, {}},
        {"CHRY", "CHR_XML", kAberta, {"1 3 1 P P A 11VS1"}},
        {"CHRY", "CHR_XML", kDevolucao, {"1 4 1 V P E 11DV1", "2 4 1 P P E 11DV1"}},
        {"CHRY", "CHR_XML", kPecas, {"1 5 1 P P E 11VS1"}},
        {"CHRY", "CHR_XML", kCancelada, {"1 6 1 P P C 11VS1"}},
        {"CHRY", "CHR_XML", kCompra, {}},
        {"CHRY", "CHR_XML", kAspas, {"1 8 A'B P P E 11VS1"}},
        {"CHRY", "CHR_XML", kInterna, {"1 9 1 P P E 11VI1"}},
        {"FIAT", "FIA_XML", kNova, {"1 1 1 V P E 11VS1", "2 1 1 P P E 11VS1", "3 1 1 S P E 11VS1"}},
        {"FIAT", "FIA_XML", kUsado, {}},
        {"FIAT", "FIA_XML", kDevolucao, {"1 4 1 V P E 11DV1", "2 4 1 P P E 11DV1"}},
        {"FIAT", "FIA_XML", kAberta, {"1 3 1 P P A 11VS1"}},
        // A Fiat dealer never queues for Chrysler, nor a Chrysler dealer for Fiat, nor an unknown brand at all.
        {"FIAT", "CHR_XML", kNova, {}},
        {"CHRY", "FIA_XML", kNova, {}},
        {"chry", "CHR_XML", kNova, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.marca, c.tabela).arg(c.nota).toStdString());
        Executa({"delete from CHR_XML", "delete from FIA_XML"});
        Marca(c.marca);
        if (QString(c.tabela) == "CHR_XML")
            Chrysler(c.nota);
        else
            Fiat(c.nota);
        EXPECT_EQ(Fila(c.tabela), c.fila);
    }
    // Identifiers go on from the largest; a second call queues the invoice again.
    Marca("CHRY");
    Executa({"delete from CHR_XML", "insert into CHR_XML (ID_CHR_XML) values (41)"});
    Chrysler(kPecas);
    Chrysler(kPecas);
    EXPECT_EQ(Fila("CHR_XML").mid(1), QStringList({"42 5 1 P P E 11VS1", "43 5 1 P P E 11VS1"}));
}

// A dealer of another brand, or without a dealer row, reads its brand and nothing else.
TEST_F(Faturamento2Exportacao, OtherBrandsOnlyReadTheDealer) {
    Marca("RENA", "S");
    Fat2();
    Monitora();
    Chrysler(kNova);
    Fiat(kNova);
    Fat2().GravaNFChrysler(1, 9, kNova, "1", "VS", 1);
    EXPECT_EQ(monitor.TraceList.size(), 3) << monitor.TraceList.join('\n').toStdString();
    EXPECT_EQ(Comandos("GER_REVENDA").size(), 3);
    Monitora();
    Sugar(kNova);
    EXPECT_EQ(monitor.TraceList.size(), 1) << monitor.TraceList.join('\n').toStdString();
    EXPECT_EQ(Conta("select count(*) from CHR_XML") + Conta("select count(*) from FIA_XML") +
                  Conta("select count(*) from ITC_NF"),
              0);
}

// Sugar: sales that are not open, without a used vehicle; "C" for a cancelled invoice, "N" otherwise.
TEST_F(Faturamento2Exportacao, SugarQueuesSalesWithTheSharedNumbering) {
    Marca("MITS", "S");
    for (int nota : {kNova, kUsado, kAberta, kDevolucao, kPecas, kCancelada, kCompra, kAspas, kInterna})
        Sugar(nota);
    EXPECT_EQ(
        Linhas("select ID_NF || '|' || NRO_NF || '|' || SERIE_NF || '|' || COD_EMPRESA || COD_REVENDA || '|' "
               "|| TIPO_TRANSACAO || CONTADOR || '|' || STATUS || '|' || TIPO || '|' || MODULO || '|' || "
               "DESCRICAO from ITC_NF order by ID_NF"),
        QStringList({"1|1|1|11|VS1|P|N|ZqISugarMitsubishi.dll|Exportação de Notas Fiscais - Sugar Mitsubishi",
                     "2|5|1|11|VS1|P|N|ZqISugarMitsubishi.dll|Exportação de Notas Fiscais - Sugar Mitsubishi",
                     "3|6|1|11|VS1|P|C|ZqISugarMitsubishi.dll|Exportação de Notas Fiscais - Sugar Mitsubishi",
                     "4|8|A'B|11|VS1|P|N|ZqISugarMitsubishi.dll|Exportação de Notas Fiscais - Sugar Mitsubishi"}));
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 and "
                    "TABELA = 'ITC_NF' and NUMERADOR = 'ID_NF'"),
              "5");
    // Not integrated, not Mitsubishi, or without Sugar parameters: nothing.
    Executa({"delete from ITC_NF"});
    const QStringList semFila[] = {{"MITS", "N"}, {"MITS", ""}, {"CHRY", "S"}};
    for (const QStringList& m : semFila) {
        Marca(m[0], m[1]);
        Sugar(kNova);
    }
    EXPECT_EQ(Conta("select count(*) from ITC_NF"), 0);
}

// One call's rows go in together: a failing insert leaves none of them; inside the caller's transaction they
// are the caller's to commit or roll back.
TEST_F(Faturamento2Exportacao, OneCallsRowsAreAllOrNothing) {
    Marca("CHRY");
    Executa({"create exception E_CHR_TESTE 'fila recusada'",
             "create trigger T_CHR_TESTE for CHR_XML before insert as begin "
             "if (new.TIPO_NOTA = 'S') then exception E_CHR_TESTE; end"});
    EXPECT_THROW(Chrysler(kNova), rtl::EDatabaseError);
    Executa({"drop trigger T_CHR_TESTE", "drop exception E_CHR_TESTE"});
    EXPECT_EQ(Conta("select count(*) from CHR_XML"), 0);
    EXPECT_FALSE(Conexao()->InTransaction());
    Chrysler(kNova);
    EXPECT_EQ(Conta("select count(*) from CHR_XML"), 3);

    Conexao()->StartTransaction();
    Chrysler(kPecas);
    EXPECT_TRUE(Conexao()->InTransaction());
    Conexao()->Rollback();
    EXPECT_EQ(Conta("select count(*) from CHR_XML"), 3);
}

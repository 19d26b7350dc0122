#include "tests/marketplace/metodos_fixture.h"

#include "platform/data/catalog.h"
#include "platform/rtl/clock.h"
#include "tests/support/golden.h"

#include <QRegularExpression>

using namespace icarros;

namespace {

// 10 March 2026, 14:00.
QDateTime Agora() {
    return QDateTime(QDate(2026, 3, 10), QTime(14, 0));
}

// One vehicle sale of dealer (1, 1): invoice, proposal, contact and vehicle all numbered by the invoice.
struct Venda {
    int nota;
    int cliente;          // 100 a person (CPF 0123456789), 200 a company
    const char* dia;      // DTA_ENTRADA_SAIDA
    bool financiada;      // a negotiation financed by customer 300
    const char* novoUsado = "N";
    const char* status = "F";
};

const char* const kNomeLongo = "MARIA APARECIDA DOS SANTOS OLIVEIRA PEREIRA DA SILVA COSTA X"; // 60 characters

class VendasFixture : public MetodosFixture {
protected:
    void SetUp() override {
        MetodosFixture::SetUp();
        Exec("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) values (1, 1, 10, 'V')");
        Exec("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, UTILIZA_VEICULOS) "
             "values ('V21', 'S', 'N', 'S')");
        Exec("insert into VEI_FAMILIA (EMPRESA, FAMILIA, MARCA) values (1, 'ARGO', 'FIAT')");
        Exec("insert into VEI_MODELO (EMPRESA, MODELO, DES_MODELO, FAMILIA, VERSAO_VEICULO) "
             "values (1, 'M1', 'ARGO DRIVE 1.3 FIREFLY FLEX', 'ARGO', 'DRIVE 1.3 FLEX 4P')");
        Exec(QStringLiteral("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (100, '%1', 'F')")
                 .arg(QLatin1String(kNomeLongo)));
        Exec("insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (100, 0123456789)");
        Exec("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (200, 'LOCADORA D''OESTE LTDA', 'J')");
        Exec("insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (200, 11222333000181)");
        Exec("insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (300, 'BANCO FINANCIA', 'J')");
        Exec("insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (300, 44555666000199)");
    }

    void Insere(const Venda& v) {
        const QString n = QString::number(v.nota);
        Exec(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, %1, %2)")
                 .arg(n)
                 .arg(v.cliente));
        Exec(QStringLiteral("insert into VEI_VEICULO (EMPRESA, VEICULO, CHASSI, MODELO, NOVO_USADO) "
                            "values (1, 'V%1', '9BD%1', 'M1', '%2')")
                 .arg(n, QLatin1String(v.novoUsado)));
        Exec(QStringLiteral("insert into VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, VEICULO, NEGOCIACAO_FINAL) "
                            "values (1, 1, %1, %1, 'V%1', 1)")
                 .arg(n));
        if (v.financiada)
            Exec(QStringLiteral("insert into VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, FINANCEIRA, "
                                "VAL_VEICULO, VAL_FINANCIADO) values (1, 1, %1, 1, 300, 52000, 30000)")
                     .arg(n));
        Exec(QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                            "TIPO_TRANSACAO, CONTADOR, DEPARTAMENTO, CONTATO, DTA_ENTRADA_SAIDA, STATUS, "
                            "TOT_NOTA_FISCAL, VALDESCONTO) values (1, 1, %1, '1', 'V21', 1, 10, %1, '%2', '%3', "
                            "50000, 1000)")
                 .arg(n, QLatin1String(v.dia), QLatin1String(v.status)));
        Exec(QStringLiteral("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                            "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, %1, '1', 'V21', 1, 1)")
                 .arg(n));
    }

    // "<nota>|<ID_REQUISICAO_VENDA>|<PENDENTE_ICA>" of every vehicle line.
    QStringList Linhas() {
        return Rows("select NUMERO_NOTA_FISCAL, ID_REQUISICAO_VENDA, PENDENTE_ICA from FAT_MOVIMENTO_VEICULO "
                    "order by NUMERO_NOTA_FISCAL");
    }

    // The request JSON of each service-N call in the journal, emptying it.
    QStringList Enviados(int servico) {
        QStringList out;
        const QString prefixo = QString::number(servico) + QLatin1Char('\t');
        for (const QString& linha : Journal())
            if (linha.startsWith(prefixo)) out << linha.mid(prefixo.size());
        return out;
    }

    static QByteArray RespostaVenda(const char* operacao) {
        return QByteArray(R"({"Status":{"Versao":"1","Codigo":0,"Descricao":"Ok"},"OperacaoId":)") + operacao + "}";
    }
    static QByteArray RespostaCancelamento(const char* descricao) {
        return QByteArray(R"({"Status":{"Versao":"1","Codigo":0,"Descricao":")") + descricao + "\"}}";
    }

    rtl::ScopedClock relogio{Agora()};
};

// The sale request as the marketplace receives it for the three kinds of sale the fixture builds.
QString Pedido(int nota, const QString& cliente, const QString& data, bool zeroKm, const QString& financiamento) {
    return QStringLiteral(R"({"CNPJ":"12345678000199","Venda":{"Cliente":%1,"Veiculo":{"Chassi":"9BD%2",)"
                          R"("Marca":"FIAT","Modelo":"ARGO DRIVE 1.3 FIREF","Versao":"DRIVE 1.3 FLEX 4P",)"
                          R"("ZeroKm":%3},"Negociacao":{"DataVenda":"%4","NumeroNota":%2,"ValorVenda":49000,%5}})")
        .arg(cliente)
        .arg(nota)
        .arg(zeroKm ? "true" : "false", data, financiamento);
}

const QString kPessoa = QStringLiteral(R"({"CPFCNPJ":"123456789","TipoPessoa":"F","Nome":"%1"})")
                            .arg(QString::fromLatin1(kNomeLongo).left(50));
const QString kEmpresa = QStringLiteral(R"({"CPFCNPJ":"11222333000181","TipoPessoa":"J","Nome":"LOCADORA D'OESTE LTDA"})");
const QString kFinanciada =
    QStringLiteral(R"("ValorFinanciado":30000},"Financeira":{"CNPJ":"44555666000199","Nome":"BANCO FINANCIA"})");
const QString kSemFinanciamento = QStringLiteral(R"("ValorFinanciado":0},"Financeira":{"CNPJ":"","Nome":""})");

} // namespace

// One sale per case through service 80: what is sent, and what is stored from the operation id. The service makes
// no dealer check and leaves Envio and Retorno alone.
TEST_F(VendasFixture, SaleRequestAndStoredOperationId) {
    const struct {
        Venda venda;
        const char* operacao;
        QString pedido;
        const char* gravado;
    } casos[] = {
        // a person: CPF without its leading zero, name cut to 50, model and version cut to 20, a new car, financed
        {{1, 100, "2026-03-10 09:15:00", true}, "123456789012",
         Pedido(1, kPessoa, "2026-03-10", true, kFinanciada), "1|123456789012|null"},
        // a company: its CGC; a used car without financing; an operation id of 0 stores -2
        {{2, 200, "2026-03-09 18:00:00", false, "U"}, "0", Pedido(2, kEmpresa, "2026-03-09", false, kSemFinanciamento),
         "2|-2|null"},
        // a negative id stores -2 as well
        {{3, 100, "2026-03-10 10:00:00", true}, "-7", Pedido(3, kPessoa, "2026-03-10", true, kFinanciada),
         "3|-2|null"},
    };
    TICarrosMetodosClass metodos(true);
    metodos.SetEnvio("envio anterior");
    metodos.SetRetorno("retorno anterior");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.venda.nota);
        Insere(c.venda);
        Reply(80, RespostaVenda(c.operacao));
        metodos.ICarrosServico80(&conn, 1, 1, c.venda.nota, c.venda.nota, "1", "V21", 1);
        EXPECT_EQ(Enviados(80), QStringList{c.pedido});
        EXPECT_TRUE(Rows("select NUMERO_NOTA_FISCAL, ID_REQUISICAO_VENDA, PENDENTE_ICA from FAT_MOVIMENTO_VEICULO "
                         "where NUMERO_NOTA_FISCAL = " + QString::number(c.venda.nota))
                        .contains(QLatin1String(c.gravado)));
    }
    EXPECT_EQ(metodos.Envio(), "envio anterior");
    EXPECT_EQ(metodos.Retorno(), "retorno anterior");

    // A reply that is not JSON: the error path with the label, the invoice stays unreported, Retorno untouched.
    Insere({4, 100, "2026-03-10 11:00:00", false});
    Reply(80, "<html>gateway timeout</html>");
    const QString erro = Raised([&] { metodos.ICarrosServico80(&conn, 1, 1, 4, 4, "1", "V21", 1); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Envio de dados da venda (80)]: ")))
        << qPrintable(erro);
    EXPECT_TRUE(Linhas().contains("4|null|null"));
    EXPECT_EQ(metodos.Retorno(), "retorno anterior");
}

// Cancellations: exactly "Ok" stores 'N', anything else (also "OK") 'S'; a reply without its status fails.
TEST_F(VendasFixture, CancellationAnswerMarksTheLine) {
    const struct {
        QByteArray resposta;
        const char* pendente;
    } casos[] = {
        {RespostaCancelamento("Ok"), "N"},
        {RespostaCancelamento("OK"), "S"},
        {RespostaCancelamento("Venda inexistente"), "S"},
    };
    TICarrosMetodosClass metodos(true);
    int nota = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pendente);
        Insere({++nota, 100, "2026-03-01 10:00:00", false});
        Reply(81, c.resposta);
        metodos.ICarrosServico81(&conn, 1, 1, 8000 + nota, nota, "1", "V21", 1);
        EXPECT_EQ(Enviados(81), QStringList{QStringLiteral(R"({"CNPJ":"12345678000199","OperacaoId":%1})").arg(8000 + nota)});
        EXPECT_TRUE(Linhas().contains(QStringLiteral("%1|null|%2").arg(nota).arg(QLatin1String(c.pendente))));
    }
    Reply(81, R"({"Resultado":"Ok"})");
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico81(&conn, 1, 1, 8001, 1, "1", "V21", 1); }),
              QString::fromUtf8("Erro ao processar serviço [Cancelamento de Venda (81)]: A resposta do iCarros não "
                                "trouxe o Status."));
}

// The first run on a database without PENDENTE_ICA adds the column and its check and reports every unreported
// sale since 1 January 2017; a later run starts at the most recent reported sale, so it no longer reaches back.
// A cancelled reported sale (also one stored as -2) has its cancellation reported once.
TEST_F(VendasFixture, FirstRunWithoutTheColumnReachesBackTo2017) {
    Exec("alter table FAT_MOVIMENTO_VEICULO drop constraint FATMOVVEI_PENICA_CK");
    Exec("alter table FAT_MOVIMENTO_VEICULO drop PENDENTE_ICA");
    EXPECT_FALSE(dal::CatalogHasColumn(&conn, "fat_movimento_veiculo", "pendente_ica"));
    Insere({1, 100, "2016-12-31 10:00:00", false}); // before the range
    Insere({2, 200, "2017-01-01 00:00:00", false}); // first day of the range
    Insere({3, 100, "2026-03-10 09:00:00", false}); // today
    Insere({4, 100, "2026-03-11 09:00:00", false}); // tomorrow's date, the end of the range
    Insere({5, 100, "2026-03-12 09:00:00", false}); // after the range
    Reply(80, RespostaVenda("0"));
    {
        TICarrosMetodosClass metodos(true);
        metodos.SetaConexao(&conn, 1, 1);
        metodos.BuscaNotasPendentesTransmissaoVendas();
    }
    EXPECT_EQ(Enviados(80).size(), 2); // notes 2 and 3; 4 is dated after midnight of tomorrow
    EXPECT_EQ(Linhas(), QStringList({"1|null|null", "2|-2|null", "3|-2|null", "4|null|null", "5|null|null"}));
    EXPECT_EQ(Rows("select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = 'FATMOVVEI_PENICA_CK'"),
              QStringList{"1"});
    EXPECT_ANY_THROW(Exec("update FAT_MOVIMENTO_VEICULO set PENDENTE_ICA = 'X'"));
    EXPECT_TRUE(dal::CatalogHasColumn(&conn, "fat_movimento_veiculo", "pendente_ica"));

    // The next run: the column is there; an old unreported sale stays out, a new one of today goes, and the
    // cancelled sales are reported with their stored ids.
    Insere({6, 100, "2018-05-05 10:00:00", false});
    Insere({7, 100, "2026-03-10 13:00:00", false});
    Exec("update FAT_MOVIMENTO_CAPA set STATUS = 'C' where NUMERO_NOTA_FISCAL in (2, 3)");
    Exec("update FAT_MOVIMENTO_VEICULO set ID_REQUISICAO_VENDA = 555 where NUMERO_NOTA_FISCAL = 3");
    Reply(80, RespostaVenda("777"));
    Reply(81, RespostaCancelamento("Ok"));
    {
        TICarrosMetodosClass metodos(true);
        metodos.SetaConexao(&conn, 1, 1);
        metodos.BuscaNotasPendentesTransmissaoVendas();
    }
    const QStringList jornal = Journal();
    EXPECT_EQ(jornal.filter(QRegularExpression("^80\t")).size(), 1);
    EXPECT_TRUE(jornal.filter(QRegularExpression("^80\t")).value(0).contains("\"NumeroNota\":7,"));
    QStringList cancelamentos = jornal.filter(QRegularExpression("^81\t"));
    cancelamentos.sort();
    EXPECT_EQ(cancelamentos,
              QStringList({R"(81	{"CNPJ":"12345678000199","OperacaoId":-2})",
                           R"(81	{"CNPJ":"12345678000199","OperacaoId":555})"}));
    EXPECT_EQ(Linhas(), QStringList({"1|null|null", "2|-2|N", "3|555|N", "4|null|null", "5|null|null",
                                     "6|null|null", "7|777|null"}));
}

// A sale whose report fails no longer holds back the others: its error goes to the internal log, the walk goes
// on and the first error is raised at the end. The next day the range starts at the last reported sale, so
// the failed one is sent again.
TEST_F(VendasFixture, FailedSaleIsLoggedAndRetriedNextDay) {
    Insere({1, 100, "2026-03-10 09:00:00", false});
    Insere({2, 100, "2026-03-10 10:00:00", false});
    Reply("servico80.1.json", "not json");
    Reply("servico80.2.json", RespostaVenda("901"));
    TICarrosMetodosClass metodos(true);
    metodos.SetaConexao(&conn, 1, 1);
    const QString erro = Raised([&] { metodos.BuscaNotasPendentesTransmissaoVendas(); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Envio de dados da venda (80)]: ")))
        << qPrintable(erro);
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas.filter("|901|").size(), 1);
    EXPECT_EQ(linhas.filter("|null|").size(), 1);
    EXPECT_EQ(Rows("select CONTEUDO from LOG"), QStringList{"0001 - " + erro});
    EXPECT_EQ(Enviados(80).size(), 2);

    rtl::ScopedClock amanha(Agora().addDays(1));
    Reply(80, RespostaVenda("902"));
    metodos.BuscaNotasPendentesTransmissaoVendas();
    EXPECT_EQ(Enviados(80).size(), 1);
    EXPECT_EQ(Rows("select count(*) from FAT_MOVIMENTO_VEICULO where ID_REQUISICAO_VENDA in (901, 902)"),
              QStringList{"2"});
}

namespace {

// What a recording connection of the kind saw in one run with one pending sale and one cancellation; the column
// test may be made to fail, and the catalogue then tells whether the column exists.
QString RunRecorded(const QString& driver, const QString& testeColuna = QString(), int colunaNoCatalogo = 0) {
    dal::TSQLConnection rec;
    rec.DriverName = driver;
    rec.SetRecording(true);
    if (!testeColuna.isEmpty()) {
        dal::TCannedResult falha;
        falha.Error = testeColuna;
        rec.AddCannedResult("select PENDENTE_ICA from", falha);
        rec.AddCannedResult("RDB$RELATION_FIELDS", {{"C"}, {{colunaNoCatalogo}}});
    }
    rec.AddCannedResult("DTA_ENTRADA_SAIDA between",
                        {{"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                          "PROPOSTA"},
                         {{1, 1, 10, "1", "V21", 1, 20}}});
    rec.AddCannedResult("FMC.STATUS = 'C'",
                        {{"EMPRESA", "REVENDA", "ID_REQUISICAO_VENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL",
                          "TIPO_TRANSACAO", "CONTADOR"},
                         {{1, 1, 555, 11, "1", "V21", 1}}});
    rec.Open();
    TICarrosMetodosClass metodos(true);
    metodos.SetaConexao(&rec, 1, 1);
    try {
        metodos.BuscaNotasPendentesTransmissaoVendas();
    } catch (const rtl::Exception& e) {
        return QStringLiteral("raised: ") + e.Message;
    }
    QString texto;
    for (const auto& s : rec.RecordedStatements())
        texto += s.Text + QLatin1Char('\n');
    return texto;
}

} // namespace

// The statements of a run, word for word, with each kind's date literals.
TEST_F(VendasFixture, StatementsPerDatabaseKind) {
    Reply(80, RespostaVenda("321"));
    Reply(81, RespostaCancelamento("Ok"));
    for (const char* kind : {"ORACLE", "MSSQL", "Firebird"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(testsupport::ConfereGolden(
            QStringLiteral(TEST_SOURCE_DIR "/golden/vendas_%1.sql").arg(QString::fromLatin1(kind).toLower()),
            RunRecorded(kind)));
    }
}

// A column test that fails while the catalogue lists the column runs no ALTER, sends nothing and raises its
// error; when the column is really missing, both statements run (on Firebird each in a transaction of its
// own) and the range starts on 1 January 2017.
TEST_F(VendasFixture, ColumnTestFailingForAnotherReason) {
    Reply(80, RespostaVenda("321"));
    Reply(81, RespostaCancelamento("Ok"));
    EXPECT_EQ(RunRecorded("Firebird", "lock conflict on no wait transaction", 1),
              "raised: lock conflict on no wait transaction");
    EXPECT_TRUE(Journal().filter(QRegularExpression("^8[01]\t")).isEmpty());

    const QString texto = RunRecorded("Firebird", "Column unknown PENDENTE_ICA", 0);
    EXPECT_TRUE(texto.contains("EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO EXECUTE STATEMENT 'alter table "
                               "FAT_MOVIMENTO_VEICULO add PENDENTE_ICA char(1)'; END\n"))
        << qPrintable(texto);
    EXPECT_TRUE(texto.contains("EXECUTE STATEMENT 'ALTER TABLE FAT_MOVIMENTO_VEICULO ADD CONSTRAINT "
                               "FATMOVVEI_PENICA_CK CHECK (PENDENTE_ICA IN (''S'', ''N''))'; END\n"));
    EXPECT_TRUE(texto.contains("FMC.DTA_ENTRADA_SAIDA between CAST('2017-01-01' AS DATE) and CAST('2026-03-11' AS DATE)"))
        << qPrintable(texto);
}

// Dealer look-ups and environment checks: the parameter flags, the customer's state, the CMC-7 split, the
// free-space check on every kind, the linked transactions, the excluded transactions, the authority's
// validation, the Oracle client language in a registry file and the URL shortener.
#include <QFile>
#include <QTemporaryDir>

#include "data/general/module_libraries.h"
#include "platform/os/registry.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

namespace {

// Dealers 1 and 2 of company 1 are in RS and SC, and the tests fall back on those states.
// FuncoesGravando rebuilds the module on a recording connection that gives canned answers for the
// database kinds the fixture cannot run.
class Revenda : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        // gtest skips the test body after a fatal failure in SetUp; returning here also keeps the
        // inserts off a fixture that did not come up.
        if (HasFatalFailure()) return;
        Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 1, 'RS')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, UF) values (1, 2, 'SC')"});
    }
    // The module on a recording connection of that kind, with canned answers.
    TdmFuncoesGerais& FuncoesGravando(const QString& banco, const QList<QPair<QString, dal::TCannedResult>>& canned) {
        // Both modules are dropped and the kind is set before the new connection is made, so the
        // Funcoes() call at the end builds a fresh module under that kind, on the recording
        // connection.
        funcoes.reset();
        geral.reset();
        aplicacao->SetBancoDados(banco);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        // Recording is turned on before the canned answers are added; each answer is paired with a
        // piece of statement text, such as PCT_LIVRE_BD or the tablespace view's name.
        conexao->SQLConnection->SetRecording(true);
        for (const auto& c : canned)
            conexao->SQLConnection->AddCannedResult(c.first, c.second);
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        // A failed connection check is only recorded; the helper still returns the module.
        EXPECT_TRUE(geral->ConexaoOK());
        return Funcoes();
    }
};

// The warning AutopartLiberado shows when asked to and the dealer is not cleared.
const QString kAviso = QStringLiteral("Autopart não liberado para uso nesta revenda.");

} // namespace

TEST_F(Revenda, ParameterFlags) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 1, 'S')",
             "insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_WEBMOTORS) values (1, 2, 'N')",
             "insert into PEC_PARAMETRO (EMPRESA, REVENDA, USA_PRECO_MARKUP) values (1, 2, 'S')",
             "insert into VWB_PARAMETRO (EMPRESA, REVENDA, AUTOPART) values (1, 1, 'S')",
             "insert into VWB_PARAMETRO (EMPRESA, REVENDA, AUTOPART) values (1, 2, 'N')"});
    // With no arguments the session's company and dealer are used, here 1.1, which has 'S'.
    EXPECT_TRUE(f.UtilizaWebVeiculos());
    EXPECT_TRUE(f.UtilizaWebVeiculos(1, 1));
    EXPECT_FALSE(f.UtilizaWebVeiculos(1, 2));
    // Dealer 3 has no VEI_PARAMETRO row, which counts as not using it.
    EXPECT_FALSE(f.UtilizaWebVeiculos(1, 3));
    EXPECT_TRUE(f.UsaPrecoMarkUp(1, 2));
    // Dealer 1 has no PEC_PARAMETRO row, so false.
    EXPECT_FALSE(f.UsaPrecoMarkUp(1, 1));

    // exibe asks for the warning and avisos is the number of dialogs expected; -1 takes the
    // session's value, so {-1, 2} is company 1, dealer 2. A missing row with exibe off gives false
    // silently.
    struct Caso {
        int empresa, revenda;
        bool exibe, esperado;
        int avisos;
    } casos[] = {
        {-1, -1, true, true, 0}, // the session's company and dealer
        {1, 1, true, true, 0},   {1, 2, true, false, 1},  {1, 3, true, false, 1},
        {1, 3, false, false, 0}, {-1, 2, true, false, 1},
    };
    for (const auto& c : casos) {
        // Cleared on each pass so the count belongs to this call alone.
        dialogs->clear();
        EXPECT_EQ(f.AutopartLiberado(c.empresa, c.revenda, c.exibe), c.esperado) << c.empresa << "." << c.revenda;
        // ASSERT ends the test on a wrong count, so front() below is only read when a dialog was
        // expected and shown.
        ASSERT_EQ(int(dialogs->shown().size()), c.avisos) << c.empresa << "." << c.revenda;
        if (c.avisos) {
            EXPECT_EQ(dialogs->shown().front().text, kAviso);
            EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Warning);
        }
    }
}

// ENDERECO_MALA picks the state: 1 the delivery one, 2 the billing one, and anything else or an
// empty or null state falls back to the dealer's. Client 2 (mala 1, empty delivery) and client 4
// (mala 3) give RS, client 5 at dealer 2 (null billing) gives SC. An unknown client or dealer
// gives an empty string, even for client 1.
TEST_F(Revenda, CustomerStateByMailingAddress) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (1, 'PR', 'SP', 2)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (2, '', 'SP', 1)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (3, 'PR', 'SP', 1)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (4, 'PR', 'SP', 3)",
             "insert into FAT_CLIENTE (CLIENTE, UF_ENTREGA, UF_COBRANCA, ENDERECO_MALA) values (5, 'PR', null, 2)"});
    struct Caso {
        int revenda, cliente;
        const char* uf;
    } casos[] = {{1, 1, "SP"}, {1, 2, "RS"}, {1, 3, "PR"}, {1, 4, "RS"}, {2, 5, "SC"}, {1, 9, ""}, {7, 1, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(f.RetornaUFCliente(1, c.revenda, c.cliente), c.uf) << c.cliente;
}

// NRO_DIGITOS_CONTA sets how many digits before position 32 form the account: 7 for bank 1, 10 for
// bank 237.
TEST_F(Revenda, CMC7LineByPosition) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into GER_CONFIGURACAO_CMC7 (NRO_BANCO, NRO_DIGITOS_CONTA) values (1, 7)",
             "insert into GER_CONFIGURACAO_CMC7 (NRO_BANCO, NRO_DIGITOS_CONTA) values (237, 10)"});
    // Positions from 1: bank 2-4, agency 5-8, cheque 14-19, account ending at 32.
    auto linha = [](const char* banco, const char* agencia, const char* cheque, const char* conta) {
        // The fixed part is 20 characters: '<' at 1, bank 2-4, agency 5-8, filler 9-13, cheque
        // 14-19 and '>' at 20.
        QString l = QString("<") + banco + agencia + "99999" + cheque + ">";
        // Zeros pad the account so it ends at position 32 before the ':'. For "1234567" that is 32
        // - 20 - 7 = 5 zeros, 33 characters in all.
        l += QString(32 - l.size() - int(strlen(conta)), QLatin1Char('0')) + conta + ":";
        return l;
    };
    struct Caso {
        QString cmc7;
        bool ok;
        int banco, agencia, cheque;
        const char* conta;
    } casos[] = {
        {linha("001", "1234", "000123", "1234567"), true, 1, 1234, 123, "1234567"},
        {linha("237", "0042", "654321", "9876543210"), true, 237, 42, 654321, "9876543210"},
        {linha("341", "0001", "000009", "12"), true, 341, 1, 9, ""}, // a bank without a row: no account
        {linha("0X1", "1234", "000123", "1"), false, 0, 0, 0, ""},
        {linha("001", "12 4", "000123", "1"), false, 0, 0, 0, ""},
        {linha("001", "1234", "0001A3", "1"), false, 0, 0, 0, ""},
        {"<0011234", false, 0, 0, 0, ""},                                   // shorter than the pieces
        {linha("001", "1234", "000123", "1").left(25), false, 0, 0, 0, ""}, // the account cut off
    };
    for (const auto& c : casos) {
        // The out-parameters start as -1 and "x" so the checks prove every one is written, with 0
        // and empty on a failed split. Bank 341 has no configuration row, so it splits but yields
        // no account.
        int banco = -1, agencia = -1, cheque = -1;
        QString conta = "x";
        EXPECT_EQ(f.RetornaCMC7Dividido(c.cmc7, banco, agencia, cheque, conta), c.ok) << c.cmc7.toStdString();
        EXPECT_EQ(banco, c.banco) << c.cmc7.toStdString();
        EXPECT_EQ(agencia, c.agencia);
        EXPECT_EQ(cheque, c.cheque);
        EXPECT_EQ(conta, c.conta);
    }
}

// Only GER_REVENDA's percentage and maximum drive the Firebird check; the used size comes from the
// monitoring table.
TEST_F(Revenda, FreeSpaceOfTheFirebirdDatabase) {
    TdmFuncoesGerais& f = Funcoes();
    const double ocupado =
        Valor("select MON$PAGES * MON$PAGE_SIZE / 1048576.0 from MON$DATABASE").replace(',', '.').toDouble();
    ASSERT_GT(ocupado, 0);
    // The used size in MB, rounded down, plus one, so the database fills most of the allowed
    // maximum.
    const int maximoJusto = int(ocupado) + 1;
    // The free percentage the message should carry: for 8.4 MB used and a maximum of 9, 100 - 840
    // / 9 = 6.67.
    const double livre = 100 - ocupado * 100 / maximoJusto;
    struct Caso {
        const char* pct;
        int maximo;
        // No warning for a zero or null percentage, for a maximum of 0, or for a maximum so large
        // that far more than 50% is free.
        bool avisa;
    } casos[] = {{"0", maximoJusto, false},
                 {"null", maximoJusto, false},
                 {"50", maximoJusto, true},
                 {"50", 100000, false},
                 {"50", 0, false}};
    for (const auto& c : casos) {
        // Each case rewrites dealer 1's settings before the check runs.
        Executa({QString("update GER_REVENDA set PCT_LIVRE_BD = %1, TAMANHO_MAXIMO_BD = %2 where EMPRESA = 1 and "
                         "REVENDA = 1")
                     .arg(c.pct)
                     .arg(c.maximo)});
        dialogs->clear();
        f.VerificaTablespaces();
        if (!c.avisa) {
            EXPECT_TRUE(dialogs->texts().isEmpty()) << c.pct << " " << c.maximo;
            continue;
        }
        ASSERT_EQ(dialogs->texts().size(), 1);
        // The percentage goes through FormatFloat("0.00") here as well, so the expected text
        // rounds the same way as the module's.
        EXPECT_EQ(dialogs->texts().first(),
                  QString("O tamanho máximo permitido da base de dados, definido no cadastro de empresas e revendas, "
                          "está para ser atingido. Favor entrar em contato com o Grupo Tarnek Zubo. Percentual de "
                          "espaço livre [%1].")
                      .arg(rtl::FormatFloat("0.00", livre)));
        EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Warning);
    }
    // After the check the shared auxiliary dataset is left with no command.
    EXPECT_TRUE(f.dmFuncoesGeraisServer->sdsAux->CommandText().isEmpty());
}

TEST_F(Revenda, FreeSpaceOfTablespacesOnOracleAndSQLServer) {
    const QStringList colunas{"TABLESPACE_NAME", "AUTOEXTENSIBLE", "TAMANHO_MAXIMO",
                              "TAMANHO_REAL",    "ESPACO_OCUPADO", "PERCENTUAL_LIVRE"};
    // Columns as the canned tablespace answer gives them; sizes are in the same unit as
    // TAMANHO_MAXIMO_BD.
    const QList<QVariantList> linhas{
        {"USERS", "NO", 0.0, 500.0, 480.0, 4.0},    // not extensible
        {"DADOS", "YES", 400.0, 400.0, 390.0, 2.5}, // at its maximum
        {"LIVRE", "YES", 0.0, 100.0, 10.0, 90.0},   // plenty
        {"SEMMAX", "YES", 0.0, 100.0, 99.0, 1.0},   // short, but grows without a maximum
    };
    const QString inicio = "O tamanho da tablespace <%1> precisará ser aumentado em breve e a mesma ";
    // USERS is not extensible and DADOS is at its maximum, so each gets its own message. LIVRE has
    // room and SEMMAX grows without a maximum, so neither gets one. The last message sums the used
    // space, 480 + 390 + 10 + 99 = 979, against the maximum of 1000: 100 - 97.9 = 2.10, under the
    // 10 asked for.
    const QStringList esperados{
        (inicio + "não está definida como autoexpansível. Favor entrar em contato com o Grupo Tarnek Zubo. "
                  "Percentual de espaço livre [4,00].")
            .arg("USERS"),
        (inicio + "já está com o seu tamanho máximo. Favor entrar em contato com o Grupo Tarnek Zubo. Percentual "
                  "de espaço livre [2,50].")
            .arg("DADOS"),
        "O tamanho máximo permitido da base de dados, definido no cadastro de empresas e revendas, está para ser "
        "atingido. Favor entrar em contato com o Grupo Tarnek Zubo. Percentual de espaço livre [2,10].",
    };
    // Each kind is paired with the view name its tablespace statement must contain, which also
    // keys its canned answer.
    for (const auto& [banco, trecho] : {std::pair{"ORACLE", "DBA_DATA_FILES"}, {"SQLSERVER", "DATABASE_FILES"}}) {
        TdmFuncoesGerais& f =
            FuncoesGravando(banco, {{"PCT_LIVRE_BD", {{"PCT_LIVRE_BD", "TAMANHO_MAXIMO_BD"}, {{10.0, 1000}}}},
                                    {trecho, {colunas, linhas}}});
        dialogs->clear();
        // Cleared after the rebuild so only the check's own statements are searched.
        conexao->SQLConnection->ClearRecorded();
        f.VerificaTablespaces();
        EXPECT_EQ(dialogs->texts(), esperados) << banco;
        bool consultou = false;
        // The canned answer could have matched any statement, so this proves the kind's own view
        // was queried.
        for (const auto& s : conexao->SQLConnection->RecordedStatements())
            consultou = consultou || s.Text.contains(trecho);
        EXPECT_TRUE(consultou) << banco;
        EXPECT_TRUE(f.dmFuncoesGeraisServer->sdsAux->CommandText().isEmpty());
    }
    // DB2 checks nothing.
    TdmFuncoesGerais& f =
        FuncoesGravando("DB2", {{"PCT_LIVRE_BD", {{"PCT_LIVRE_BD", "TAMANHO_MAXIMO_BD"}, {{10.0, 1}}}}});
    // The DB2 case gives a maximum of 1 and would warn if it were checked; the empty dialog list
    // shows it is not.
    dialogs->clear();
    f.VerificaTablespaces();
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// ObtemTransacoesNaoConsiderar splits on single spaces, quotes each code and doubles inner quotes.
// The list ends at the first empty piece, so "V01  V02" keeps only V01, and an empty or null value
// gives an empty string.
TEST_F(Revenda, TransactionsLeftOutOfThePartsReports) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        const char *valor, *esperado;
    } casos[] = {{"V01 V02", "'V01','V02'"}, {"V01  V02", "'V01'"}, {"V01 ", "'V01'"}, {"", ""}, {nullptr, ""},
                 {"V'1 X", "'V''1','X'"}};
    // One parameter row only; each update below rewrites it in place.
    Executa({"insert into PEC_PARAMETRO (EMPRESA, REVENDA) values (1, 1)"});
    for (const auto& c : casos) {
        Executa({QString("update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = %1")
                     .arg(c.valor ? rtl::QuotedStr(c.valor) : QString("null"))});
        EXPECT_EQ(f.ObtemTransacoesNaoConsiderar(), c.esperado) << (c.valor ? c.valor : "null");
    }
    // The reports' copy is read again only for another company or dealer.
    Executa({"update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = 'V01'"});
    // TransacoesFora keeps its result with EmpresaA and RevendaA as the key. Same company and
    // dealer list keeps 'V01' after the change, and the other list reads again and gets 'V09'.
    EXPECT_EQ(f.TransacoesFora(1, "1"), "'V01'");
    Executa({"update PEC_PARAMETRO set TRANSACOES_NAO_MOVIMENTA = 'V09'"});
    EXPECT_EQ(f.TransacoesFora(1, "1"), "'V01'");
    EXPECT_EQ(f.TransacoesFora(1, "2"), "'V09'");
    EXPECT_EQ(f.EmpresaA, 1);
    EXPECT_EQ(f.RevendaA, "2");
}

// V02 is linked to V01 and V03; V05 has no links.
TEST_F(Revenda, LinkedTransactionsOfAVehicleInvoice) {
    TdmFuncoesGerais& f = Funcoes();
    Executa(
        {"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V01', 'Compra')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V03', 'Consignação')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V02', 'Venda')",
         "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, DES_TIPO_TRANSACAO) values ('V05', 'Transferência')",
         "insert into FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) values ('V02', 'V01')",
         "insert into FAT_TIPO_TRANSACAO_VINCULADA (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA) values ('V02', 'V03')",
         "insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, 'ABC1234')",
         "insert into VEI_VEICULO (EMPRESA, VEICULO) values (1, 'XYZ9876')"});
    // Each invoice gets a header, with the same day as entry and processing date, and one vehicle
    // line. The day is padded to two digits for the date literal.
    auto nota = [&](int numero, const char* transacao, const char* veiculo, const char* status, int dia) {
        Executa({QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, STATUS, DTA_ENTRADA_SAIDA, DTA_PROCESSAMENTO) values (1, 1, %1, "
                         "'1', '%2', 0, '%3', CAST('2024-03-%4' AS TIMESTAMP), CAST('2024-03-%4' AS TIMESTAMP))")
                     .arg(numero)
                     .arg(transacao, status)
                     .arg(dia, 2, 10, QChar('0')),
                 QString("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, %1, '1', '%2', 0, 1, '%3')")
                     .arg(numero)
                     .arg(transacao, veiculo)});
    };
    nota(10, "V05", "ABC1234", "F", 1);
    nota(11, "V01", "ABC1234", "F", 5);
    // ABC1234's last valid invoice is then 11 (V01, a linked type), so V02 is allowed for it.
    nota(12, "V05", "ABC1234", "C", 9); // cancelled: not the last one
    nota(20, "V05", "XYZ9876", "F", 7);
    // Seeded so the first call shows the message is cleared to empty on success.
    QString mensagem = "x";
    EXPECT_TRUE(f.VerificaTransacoesVinculadas(1, "ABC1234", "V05", mensagem)); // no linked types
    EXPECT_EQ(mensagem, "");
    EXPECT_TRUE(f.VerificaTransacoesVinculadas(1, "ABC1234", "V02", mensagem));
    // A vehicle with no invoice passes.
    EXPECT_TRUE(f.VerificaTransacoesVinculadas(1, "NOVO", "V02", mensagem)); // no invoice for the vehicle
    // XYZ9876's last invoice, 20, is a V05, which V02 is not linked to; the message lists the
    // links and that invoice.
    EXPECT_FALSE(f.VerificaTransacoesVinculadas(1, "XYZ9876", "V02", mensagem));
    EXPECT_EQ(mensagem, QString("Nota do tipo [V02] está vinculada as seguintes transações:\r\n"
                                "\r\n"
                                "[V01] Compra\r\n"
                                "[V03] Consignação\r\n"
                                "\r\n"
                                "Última nota emitida para o veículo [XYZ9876]:\r\n"
                                "-Nota: 20\r\n"
                                "-Série: 1\r\n"
                                "-Transação: V05\r\n"
                                "-Data: 07/03/2024\r\n"
                                "\r\n"
                                "*VERIFIQUE O CADASTRO DE TIPOS DE TRANSAÇÃO*\r\n"));
}

TEST_F(Revenda, IncomingInvoicesValidatedByTheAuthority) {
    TdmFuncoesGerais& f = Funcoes();
    // situacao is spliced in as a SQL literal, quotes included.
    auto nota = [&](int numero, int operacao, const char* status, const char* tipo, const char* situacao) {
        Executa({QString("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                         "TIPO_TRANSACAO, CONTADOR, OPERACAO, STATUS, TIPO_NF, NFE_SITUACAO) values (1, 1, %1, '1', "
                         "'E01', 0, %2, '%3', '%4', %5)")
                     .arg(numero)
                     .arg(operacao)
                     .arg(status, tipo, situacao)});
    };
    nota(1, 5, "F", "E", "'A'");
    nota(2, 5, "C", "E", "'P'"); // cancelled
    nota(3, 5, "F", "S", "'P'"); // outgoing
    nota(4, 6, "F", "E", "'P'");
    // For operation 5 the cancelled and the outgoing invoices are left out, which leaves only
    // invoice 1, validated ('A').
    EXPECT_TRUE(f.NotasOrigemValidadasSefaz(1, 1, 5));
    // Operation 6's only invoice is incoming and still 'P'.
    EXPECT_FALSE(f.NotasOrigemValidadasSefaz(1, 1, 6));
    // With no invoices for the operation the check passes.
    EXPECT_TRUE(f.NotasOrigemValidadasSefaz(1, 1, 7));
}

TEST_F(Revenda, OracleClientLanguageInTheRegistry) {
    QTemporaryDir pastaRegistro;
    const QString arquivo = pastaRegistro.filePath("registro.reg");
    const QByteArray original = "Windows Registry Editor Version 5.00\n"
                                "\n"
                                "; Oracle homes\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_Certo]\n"
                                "\"NLS_LANG\"=\"AMERICAN_AMERICA.WE8MSWIN1252\"\n"
                                "\"ORACLE_HOME\"=\"C:\\\\oracle\\\\certo\"\n"
                                "\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_Errado]\n"
                                "\"NLS_LANG\"=\"BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252\"\n"
                                "\"Porta\"=dword:00000599\n";
    auto escreve = [&](const QByteArray& texto) {
        QFile::remove(arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    escreve(original);
    // The variable points the registry at the file, which must be set before the module reads it.
    qputenv("PELMAR_REGISTRY_FILE", arquivo.toUtf8());
    TdmFuncoesGerais& f = Funcoes();

    // Another kind reads nothing, not even a file that could not be read.
    escreve("[malformed\n");
    aplicacao->SetBancoDados("INTERBASE");
    // For any kind but ORACLE nothing is read, so the malformed file raises nothing.
    EXPECT_NO_THROW(f.VerificaNLSLang());
    EXPECT_TRUE(dialogs->texts().isEmpty());

    escreve(original);
    aplicacao->SetBancoDados("ORACLE");
    // KEY_Certo already has the AMERICAN_AMERICA language and is left alone; KEY_Errado is
    // reported and rewritten keeping its character set.
    f.VerificaNLSLang();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(dialogs->texts().first(),
              QString("O Registro do Windows HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\KEY_Errado não está com NLS_LANG "
                      "configurado corretamente.\r\n"
                      "Correto : AMERICAN_AMERICA.\"Código Padrão\"\r\n"
                      "Como está : BRAZILIAN PORTUGUESE_BRAZIL.\"Código Padrão\"\r\n"
                      "O Registro será acertado automaticamente!"));
    EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Warning);
    os::TRegistry lido(arquivo);
    ASSERT_TRUE(lido.OpenKeyReadOnly("\\SOFTWARE\\ORACLE\\KEY_Errado"));
    EXPECT_EQ(lido.ReadString("NLS_LANG"), "AMERICAN_AMERICA.WE8MSWIN1252");
    // The dword value and the other key survive the rewrite.
    EXPECT_EQ(lido.ReadInteger("Porta"), 0x599);
    ASSERT_TRUE(lido.OpenKeyReadOnly("\\SOFTWARE\\ORACLE\\KEY_Certo"));
    EXPECT_EQ(lido.ReadString("ORACLE_HOME"), "C:\\oracle\\certo");
    // Only the wrong value's line changed.
    QFile depois(arquivo);
    ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
    // Byte for byte, only the wrong language on KEY_Errado's line changed.
    EXPECT_EQ(depois.readAll(), QByteArray(original).replace("BRAZILIAN PORTUGUESE_BRAZIL", "AMERICAN_AMERICA"));
    depois.close();

    // A file that may not be written raises the registry error, and stays as it was.
    escreve(original);
    // Read-only permissions make the write fail after the warning; the registry error propagates
    // and the file is not touched.
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    dialogs->clear();
    EXPECT_THROW(f.VerificaNLSLang(), os::ERegistryException);
    QFile intacto(arquivo);
    ASSERT_TRUE(intacto.open(QIODevice::ReadOnly));
    EXPECT_EQ(intacto.readAll(), original);
    qunsetenv("PELMAR_REGISTRY_FILE");
}

TEST_F(Revenda, UrlShortener) {
    TdmFuncoesGeraisServer& s = *Funcoes().dmFuncoesGeraisServer;
    // Without the library the first call fails, naming it.
    QTemporaryDir vazia;
    // An empty folder holds no library, so the first call fails with an error naming the library
    // file.
    SetModuleLibraryFolder(vazia.path());
    try {
        s.EncurtarUrl("https://exemplo.com.br");
        ADD_FAILURE() << "no error";
    } catch (const os::ELibraryError& e) {
        EXPECT_TRUE(e.Message.contains("libZqCompacta.so")) << e.Message.toStdString();
    }
    // An empty path returns to the default folder, where the library is found.
    SetModuleLibraryFolder(QString());

    const QString curta = s.EncurtarUrl("https://exemplo.com.br/veiculo?id=1");
    EXPECT_TRUE(curta.startsWith("https://zq.to/")) << curta.toStdString();
    // The same address gives the same short one, and another address gives a different one.
    EXPECT_EQ(s.EncurtarUrl("https://exemplo.com.br/veiculo?id=1"), curta);
    EXPECT_NE(s.EncurtarUrl("https://exemplo.com.br/veiculo?id=2"), curta);
    QStringList diario;
    // The library's log holds one line per successful call, three here; the call that failed
    // before the library loaded is not in it.
    os::DynamicLibrary::openIn(ModuleLibraryFolder(), "ZqCompacta")
        ->bind<void(QStringList&, bool)>("DLL_DiarioCompacta")(diario, true);
    ASSERT_EQ(diario.size(), 3);
    EXPECT_EQ(diario.first(), "EncurtaUrl https://exemplo.com.br/veiculo?id=1 " + curta);
}

/*
 * Builds and tears down the harness of the NF-e module tests and provides the helpers they call.
 * SetUp opens a session on one database shared by the whole program, drops every trigger that
 * InjetaFalha recorded, empties the tables in kTabelas, then builds a callback that collects
 * message texts in mensagens and a fresh server module on the session's connection. TearDown
 * reverses this, releasing the module before the session closes. Gatilhos is the state that
 * carries trigger names from InjetaFalha to the next SetUp. Gera and DiarioGerador both reach the
 * generator library through the module library folder that SetUp and TearDown reset.
 */
#include "tests/data/nfe/fixture.h"

#include <QProcess>

#include "data/general/module_libraries.h"
#include "platform/data/sql_connection.h"

namespace {

// The tables a test of this program may write, emptied before each test.
const char* const kTabelas[] = {
    "FAT_MOVIMENTO_NFE_HISTORICO", "FAT_MOVIMENTO_NFE", "FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_CAPA", "FAT_LOG_NFE",
    "FAT_CLIENTE_EMAIL", "FAT_PESSOA_JURIDICA", "FAT_PESSOA_FISICA", "FAT_CLIENTE", "PEC_ITEM_ESTOQUE",
    "GER_FORMULARIO_CAPA", "GER_NFE_AUTXML", "GER_NFE_WEBSERVICE", "GER_NFE_SERVIDOR", "GER_REVENDA", "GER_ESTADO",
};

// A function-local static, so the names outlive the test object that added them: InjetaFalha
// appends, and the next SetUp drops each trigger and clears the list.
QStringList& Gatilhos() {
    static QStringList nomes;
    return nomes;
}

}  // namespace

// Asks pdftotext for UTF-8 text on standard output ("-") and waits up to 30 seconds. A timeout or
// a nonzero exit is recorded as a test failure, but whatever was read is still returned, with runs
// of whitespace folded to single blanks.
QString TextoDoPdf(const QString& arquivo) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Created on first use and kept until the program ends, so every test opens its session on the
// same database file.
testsupport::TestDatabase& NfeModuloTest::Banco() {
    static testsupport::TestDatabase banco;
    return banco;
}

void NfeModuloTest::SetUp() {
    bridgetest::SimuladorTest::SetUp();
    // An empty folder restores the default library folder, which a test may have pointed at an
    // empty directory.
    SetModuleLibraryFolder(QString());
    // Clears the failure switch the generator library reads, so a failure set by one test does not
    // reach the next.
    qunsetenv("TARNEKZOVNFEDB_FALHA");
    ASSERT_TRUE(AbreSessao(Banco().path(), pasta.path()));
    // The triggers are dropped before the list is cleared, because the list is the only record of
    // their names.
    for (const QString& gatilho : Gatilhos()) Executa({"drop trigger " + gatilho});
    Gatilhos().clear();
    for (const char* tabela : kTabelas) Executa({QStringLiteral("delete from ") + QLatin1String(tabela)});
    // Each message's JSON text is appended to mensagens, and the callback answers true.
    callback = std::make_unique<TMessageCallback>([this](const TJSONValue& v) {
        mensagens << JSONText(v);
        return TJSONValue(true);
    });
    // Built only after the session opens, because it takes the session's connection.
    modulo = std::make_unique<TdmNotaFiscalEletronicaServer>(nullptr, conexao.get());
}

void NfeModuloTest::TearDown() {
    // Released before FechaSessao, since the module was built on the session's connection.
    modulo.reset();
    FechaSessao();
    qunsetenv("TARNEKZOVNFEDB_FALHA");
    SetModuleLibraryFolder(QString());
    bridgetest::SimuladorTest::TearDown();
}

// Runs the query with no parameters directly on the driver connection. An empty result gives an
// invalid QVariant. A BLOB column comes back raw, which is why callers use toByteArray.
QVariant NfeModuloTest::Bruto(const QString& sql) {
    const dal::TQueryResult r = conexao->SQLConnection->Query(sql, {});
    return r.Rows.Rows.isEmpty() ? QVariant() : r.Rows.Rows.first().Values.value(0);
}

void NfeModuloTest::SemeiaNota() {
    Executa({
        "insert into GER_ESTADO (UF, COD_UF, NOME) values ('SP', 35, 'Sao Paulo')",
        "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, RAZAO_SOCIAL, NOME_FANTASIA, ENDERECO, NRO_ENDERECO, BAIRRO, "
        "CIDADE, CEP, UF, INSC_ESTADUAL, NFE_AMBIENTE, NFE_TIPO_CONTINGENCIA) values (1, 1, '98.765.432/0001-98', "
        "'Concessionaria Exemplo Ltda', 'Exemplo', 'Avenida Paulista', '1000', 'Bela Vista', 'Sao Paulo', "
        "'01311-000', 'SP', '110.042.490.114', 2, 'D')",
        "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR, CIDADE, CEP, LOGRADOURO_COBRANCA, BAIRRO_COBRANCA, UF_COBRANCA, "
        "E_MAIL_TRABALHO) values (100, 'Oficina Modelo Ltda', 'J', 'Campinas', '13035-000', 'Rua do Comercio, 25', "
        "'Centro', 'SP', 'compras@modelo.example')",
        "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (100, 87654321000198)",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM_ESTOQUE, POSICAO_FISCAL, UNIDADE_MEDIDA) values "
        "(1, 501, 'Filtro de óleo', '8421.23.00', 'PC')",
        "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, DES_ITEM_ESTOQUE, POSICAO_FISCAL, UNIDADE_MEDIDA) values "
        "(1, 502, 'Pastilha de freio', '87083090', 'JG')",
        "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, CLIENTE, TOT_NOTA_FISCAL) values (1, 1, 4321, '1', 'P21', 0, 100, 250)",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM) values (1, 1, 4321, '1', 'P21', 0, 1, 501, 2, 100)",
        "insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_TOTAL_NOTA_ITEM) values (1, 1, 4321, '1', 'P21', 0, 2, 502, 1, 150)",
    });
}

void NfeModuloTest::InjetaFalha(const QString& tabela) {
    // For example, the table GER_REVENDA gives the trigger TST_FALHA_GER_REVENDA.
    const QString nome = "TST_FALHA_" + tabela;
    // "create or alter" lets the exception and the trigger be created again in later calls without
    // an error. The trigger fires before each update of the table and raises the exception, so
    // every update fails.
    Executa({"create or alter exception TST_FALHA_INJETADA 'Falha injetada pelo teste'",
             QString("create or alter trigger %1 for %2 active before update position 0 as "
                     "begin exception TST_FALHA_INJETADA; end")
                 .arg(nome, tabela)});
    // Recorded so that the next SetUp drops it.
    Gatilhos() << nome;
}

// The journal is read and cleared first, so a later DiarioGerador call sees only this generation.
// The other arguments are fixed: company 1, dealer 1, request 77, invoice 4321, contact 55, type
// P21, series "1", form 12.
bool NfeModuloTest::Gera(QString& status, QString& descricao, QString& situacao, const QString& dataHora) {
    DiarioGerador();
    return modulo->GeraNFeletronica(1, 1, 77, 4321, 55, "P21", "1", "S", "P", "1", "VW", "A", "INTERBASE", dataHora,
                                    30, status, descricao, situacao, 12, true, false, "N", "md5", "N");
}

// Opens the generator library in the current module folder and calls its journal export. The
// export fills linhas and empties the journal when limpa is true.
QStringList NfeModuloTest::DiarioGerador(bool limpa) {
    QStringList linhas;
    const auto biblioteca = os::DynamicLibrary::openIn(ModuleLibraryFolder(), "TarnekZovNfeDb");
    biblioteca->bind<void(QStringList&, bool)>("DiarioTarnekZovNfeDb")(linhas, limpa);
    return linhas;
}

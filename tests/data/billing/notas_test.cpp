// Invoice checks and look-ups of the billing module pair: NF-e keys against the invoice data, the module
// library's word on changing an invoice (on the caller's connection), invoice origin by key, agreements,
// CPF/CNPJ already used, the service fiscal code and the customer load.
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/banco.h"
#include "tests/data/billing/faturamento_fixture.h"

namespace {

// State 41, March 2024, the document, model 55, series 001, number 123, the rest unchecked.
QString Chave(const QString& documento, const QString& uf = "41", const QString& numero = "000000123") {
    // With a 14-character document the key has 44 characters: 2 for the state, 4 for the year and
    // month, 14 for the document, 2 for the model, 3 for the series, 9 for the number and 10 more.
    return uf + "2403" + documento + "55" + "001" + numero + "1000000010";
}

// On top of the billing fixture it adds state PR with code 41 and three customers. Customer 300 is
// a company with a CNPJ, 301 a person with a CPF, and 302 a company whose CNPJ is null.
class NotasTest : public FaturamentoTest {
protected:
    void SetUp() override {
        FaturamentoTest::SetUp();
        // Stops when the base setup failed fatally, so no seeding runs on a broken fixture.
        if (HasFatalFailure()) return;
        // The origin table is emptied both here and in TearDown, so rows one test adds can't reach
        // another.
        Executa({"delete from FAT_REF_TRANSACAO_ORIGEM", "insert into GER_ESTADO (UF, COD_UF) values ('PR', 41)",
                 "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME) values (300, 'J', 'AUTO PECAS SUL')",
                 "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (300, 12345678000199)",
                 "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME) values (301, 'F', 'JOAO DA SILVA')",
                 "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (301, 12345678901)",
                 "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME) values (302, 'J', 'SEM CNPJ')",
                 "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (302, null)"});
    }
    void TearDown() override {
        Executa({"delete from FAT_REF_TRANSACAO_ORIGEM"});
        FaturamentoTest::TearDown();
    }
};

TEST_F(NotasTest, AccessKeyIsCheckedPartByPart) {
    const QString cnpj = "12345678000199";
    struct {
        QString chave, modelo, serie, numero;
        int cliente;
        bool valida;
        QString mensagem;
    } casos[] = {
        {Chave(cnpj), "55", "1", "123", 300, true, "antes"},                     // series 001 is 1
        {Chave(cnpj), "055", "1", "123", 300, false, "Modelo da NF-e "},          // models are texts
        {Chave("00012345678901"), "55", "1", "123", 301, false, "CNPJ/CPF "},   // an 11-character CPF
        {Chave("00000000000000"), "55", "1", "123", 302, true, "antes"},         // empty CNPJ: 14 zeros
        {Chave(cnpj, "35", "000000124"), "55", "1", "123", 300, false, "Código da UF Número da Nota "},
        {Chave(cnpj).left(30), "55", "1", "123", 300, false, "antes"},           // too short
        {Chave(cnpj, "41", "0000001X3"), "55", "1", "123", 300, false, "antes"}, // a letter in the number
    };
    for (const auto& c : casos) {
        // The message is seeded with a marker so a case that leaves it untouched shows as antes.
        // The name of each failing part is appended, followed by a space.
        QString mensagem = "antes";
        // The model is compared as text, so 055 fails against the key's 55. The series is compared
        // as a number, so series 1 matches 001.
        EXPECT_EQ(Fat().ValidarChaveNFe(c.chave, "PR", "2403", c.modelo, c.serie, c.numero, c.cliente, mensagem),
                  c.valida)
            << c.chave.toStdString();
        EXPECT_EQ(mensagem, c.mensagem) << c.chave.toStdString();
    }
    QString mensagem;
    // A series that isn't a number throws a conversion error instead of returning false, and so
    // does an empty key with an empty number.
    EXPECT_THROW(Fat().ValidarChaveNFe(Chave(cnpj), "PR", "2403", "55", "1A", "123", 300, mensagem),
                 rtl::EConvertError);
    EXPECT_THROW(Fat().ValidarChaveNFe("", "PR", "2403", "55", "1", "", 300, mensagem), rtl::EConvertError);
}

// The library reads the invoice on the connection the caller hands over, and its code comes back unchanged.
TEST_F(NotasTest, InvoiceChangeIsAskedOnTheCallersConnection) {
    // Invoice 10 is open, invoice 11 is cancelled and invoice 12 has an authorised NF-e.
    Executa({"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, STATUS, NFE_SITUACAO) values (1, 1, 10, '1', 'V21', 1, 'A', null)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, STATUS, NFE_SITUACAO) values (1, 1, 11, '1', 'V21', 1, 'C', null)",
             "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, STATUS, NFE_SITUACAO) values (1, 1, 12, '1', 'V21', 1, 'A', 'A')"});
    // A second connection to the program's database, separate from the fixture's connection.
    dal::TSQLConnection outra(nullptr, "SQLConnection");
    outra.DriverName = "Firebird";
    outra.Params << "Database=" + BancoDoPrograma().path() << "User_Name=sysdba";
    outra.Open();
    outra.StartTransaction();
    // Seen only by the caller's connection, inside its open transaction.
    outra.Execute("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                  "TIPO_TRANSACAO, CONTADOR, STATUS) values (1, 1, 13, '1', 'V21', 1, 'F')",
                  dal::TParams());
    // The codes are 0 for may change, 1 for not found, 2 for consolidated, 3 for cancelled and 4
    // for authorised NF-e. Invoice 13 exists only through the uncommitted insert on the connection
    // passed in.
    struct {
        int numero;
        int codigo;
        QString mensagem;
    } casos[] = {{10, 0, ""},
                 {11, 3, "Nota fiscal cancelada não pode ser alterada."},
                 {12, 4, "NF-e autorizada não pode ser alterada."},
                 {13, 2, "Nota fiscal já consolidada não pode ser alterada."},
                 {14, 1, "Nota fiscal não encontrada."}};
    for (const auto& c : casos) {
        QVariant mensagem;
        EXPECT_EQ(Fat().ValidarAlteracaoNotaFiscal(1, 1, c.numero, 1, "1", "V21", &outra, mensagem), c.codigo);
        EXPECT_EQ(mensagem.toString(), c.mensagem);
    }
    QVariant mensagem;
    // On the fixture's connection the uncommitted invoice 13 can't be seen, so the answer is 1,
    // not found.
    EXPECT_EQ(Fat().ValidarAlteracaoNotaFiscal(1, 1, 13, 1, "1", "V21", Conexao(), mensagem), 1);
    // Rolled back so invoice 13 never reaches the database.
    outra.Rollback();
    outra.Close();
    // The journal records the call with its arguments and the module's session id.
    EXPECT_TRUE(Diario().contains("ValidarAlteracaoNotaFiscal 1 1 13 1 1 V21 " +
                                  QString::number(Fat().dmFaturamentoServer->iPvIDSessao)));
}

TEST_F(NotasTest, InvoiceOriginByAccessKey) {
    const QString chave = Chave("12345678000199");
    // The header's own ORIGEM is not what comes back. The origin comes from the reference table by
    // the header's transaction type V21, and the department from the header.
    Executa({"insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
             "TIPO_TRANSACAO, CONTADOR, DEPARTAMENTO, ORIGEM, NFE_CHAVE_ACESSO) values (1, 1, 10, '1', 'V21', 1, 3, "
             "'NAOUSADA', '" + chave + "')",
             "insert into FAT_REF_TRANSACAO_ORIGEM (EMPRESA, REVENDA, ORIGEM, TIPO_TRANSACAO_ORIGEM) "
             "values (1, 1, 'ORG5', 'V21')"});
    QString revenda, origem, depto;
    EXPECT_TRUE(Fat().BuscaDadosNotaOrigem(chave, revenda, origem, depto));
    EXPECT_EQ(QStringList({revenda, origem, depto}), QStringList({"1", "ORG5", "3"}));

    // For an unknown key the result depends on the dealership passed in: empty gives false, while
    // a preset 2 gives true and keeps the 2.
    revenda = origem = depto = "";
    EXPECT_FALSE(Fat().BuscaDadosNotaOrigem("DESCONHECIDA", revenda, origem, depto));
    revenda = "2";
    EXPECT_TRUE(Fat().BuscaDadosNotaOrigem("DESCONHECIDA", revenda, origem, depto));
    EXPECT_EQ(revenda, "2");
    // A quote in the key is only a character of the text.
    QString r, o, d;
    EXPECT_FALSE(Fat().BuscaDadosNotaOrigem("X' or 'A' = 'A", r, o, d));
}

TEST_F(NotasTest, AgreementsOfACustomer) {
    Executa({"insert into FAT_CONVENIO (EMPRESA, REVENDA, CONVENIO, DESCRICAO, DTA_VALIDADE, TODOS_FORNECEDORES) "
             "values (1, 1, 5, 'PNEUS', '2024-03-15', 'N')",
             "insert into FAT_CONVENIO (EMPRESA, REVENDA, CONVENIO, DESCRICAO, DTA_VALIDADE, TODOS_FORNECEDORES) "
             "values (1, 1, 3, 'REVISAO', '2024-12-31', 'S')",
             "insert into FAT_CONVENIO (EMPRESA, REVENDA, CONVENIO, DESCRICAO, DTA_VALIDADE, TODOS_FORNECEDORES) "
             "values (1, 1, 4, 'VENCIDO', '2024-03-14', 'S')",
             "insert into FAT_CONVENIO (EMPRESA, REVENDA, CONVENIO, DESCRICAO, DTA_VALIDADE, TODOS_FORNECEDORES) "
             "values (1, 1, 6, 'OUTRO CLIENTE', '2024-12-31', 'N')",
             "insert into FAT_CONVENIO_CONVENIADOS (EMPRESA, REVENDA, CONVENIO, CLIENTE) values (1, 1, 5, 300)",
             "insert into FAT_CONVENIO_CONVENIADOS (EMPRESA, REVENDA, CONVENIO, CLIENTE) values (1, 1, 3, 300)",
             "insert into FAT_CONVENIO_CONVENIADOS (EMPRESA, REVENDA, CONVENIO, CLIENTE) values (1, 1, 6, 301)"});
    EXPECT_EQ(Fat().BuscaConvenio(1, 1, 300, "C"), "3 - REVISAO (Todos Fornecedores) ;5 - PNEUS;");
    // The same customer yields nothing for F.
    EXPECT_EQ(Fat().BuscaConvenio(1, 1, 300, "F"), "");
}

TEST_F(NotasTest, CpfOrCnpjUsedByAnotherCustomer) {
    // Neither the customer's own number nor an empty or unknown number counts as a clash, and none
    // of these three raises a message.
    EXPECT_FALSE(Fat().ExisteCPFCNPJ("12345678000199", "J", 300)); // the customer's own
    EXPECT_FALSE(Fat().ExisteCPFCNPJ("", "F", 0));
    EXPECT_FALSE(Fat().ExisteCPFCNPJ("99999999999", "F", 0));
    EXPECT_TRUE(Mensagens().isEmpty());
    // A clash returns true and raises one message naming the other customer's number and name.
    EXPECT_TRUE(Fat().ExisteCPFCNPJ("12345678000199", "J", 0));
    EXPECT_TRUE(Fat().ExisteCPFCNPJ("12345678901", "F", 0));
    EXPECT_EQ(Mensagens(), (QStringList{"CPF/CNPJ já cadastrado para o cliente [300] AUTO PECAS SUL",
                                        "CPF/CNPJ já cadastrado para o cliente [301] JOAO DA SILVA"}));
    try {
        // A CPF that isn't a number is refused by a conversion error whose message includes the
        // text.
        Fat().ExisteCPFCNPJ("1 or 1=1", "F", 0);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("1 or 1=1"));
    }
    // A CNPJ that is no number goes quoted, as one text: the engine's refusal to read it as the number column's
    // reaches the caller, and no condition of it runs.
    try {
        Fat().ExisteCPFCNPJ("1' or '1'='1", "J", 0);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("conversion error from string \"1' or '1'='1\"")) << e.Message.toStdString();
    }
}

TEST_F(NotasTest, ServiceFiscalCodeAndCustomerLoad) {
    // The dealer's city and state are saved so they can be restored at the end. Meanwhile the
    // dealer is set to CURITIBA, PR.
    const QString antes = Valor("select CIDADE || '|' || UF from GER_REVENDA where EMPRESA = 1 and REVENDA = 1");
    Executa({"update or insert into GER_REVENDA (EMPRESA, REVENDA, CIDADE, UF) values (1, 1, 'CURITIBA', 'PR') "
             "matching (EMPRESA, REVENDA)",
             "insert into FAT_REF_CFPS (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, DENTRO_FORA_MUNICIPIO, COM_SEM_SERVICOS, "
             "SERVICO, CFPS) values (1, 1, 'S21', 'PR', 'D', 'C', 'S21', 9101)",
             "insert into FAT_REF_CFPS (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, DENTRO_FORA_MUNICIPIO, COM_SEM_SERVICOS, "
             "SERVICO, CFPS) values (1, 1, 'S21', 'SP', 'F', 'S', 'S21', 9202)",
             "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME, UF_ENTREGA, MUNICIPIO_ENTREGA) "
             "values (303, 'F', 'DE FORA', 'SP', 'SANTOS')"});
    EXPECT_EQ(Fat().BuscaCFPS(300, 10, 0, "S21"), "9101");   // no delivery data: the dealer's city and state
    EXPECT_EQ(Fat().BuscaCFPS(300, 0.001, 0, "S21"), "");    // not above 0.001: without services
    // Customer 303 takes delivery in SANTOS, SP, outside the dealer's city. With a second argument
    // of 0 it counts as without services, so the SP row for outside and without services gives
    // 9202.
    EXPECT_EQ(Fat().BuscaCFPS(303, 0, 50, "S21"), "9202");
    const QStringList partes = antes.split('|');
    // Writes the saved city and state back, turning an empty part into null.
    Executa({"update GER_REVENDA set CIDADE = " + (partes.value(0).isEmpty() ? "null" : "'" + partes.value(0) + "'") +
             ", UF = " + (partes.value(1).isEmpty() ? "null" : "'" + partes.value(1) + "'") +
             " where EMPRESA = 1 and REVENDA = 1"});

    // A found customer is loaded into cdsDadosCliente, and an unknown one gives false.
    EXPECT_TRUE(Fat().BuscaCliente(301));
    EXPECT_EQ(Fat().cdsDadosCliente->FieldByName("NOME")->AsString(), "JOAO DA SILVA");
    EXPECT_FALSE(Fat().BuscaCliente(999));
}

} // namespace

// Mandatory customer fields of the billing-parameters module pair: the category flags of the session's dealer,
// the mandatory fields of a table, the empty ones of a customer, and the billing parameters' post that copies
// the flags to every dealer (with its failure shown in the error dialog and logged).
#include <QLabel>
#include <QPlainTextEdit>

#include "data/general/frm_msg_erro.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento2_fixture.h"
#include "tests/support/fecha_modal.h"

using namespace dal;

namespace {

const char* const kFlags[] = {"OBRIGA_CAMPOS_CLI_ESPECIAL",   "OBRIGA_CAMPOS_CLI_NORMAL",
                              "OBRIGA_CAMPOS_CLI_PROSPECCAO", "OBRIGA_CAMPOS_CLI_LISTA_NEGRA",
                              "OBRIGA_CAMPOS_CLI_OURO",       "OBRIGA_CAMPOS_CLI_PRATA",
                              "OBRIGA_CAMPOS_CLI_BRONZE"};

} // namespace

class Faturamento2Obrigatorios : public Faturamento2Test {
protected:
    void SetUp() override {
        Faturamento2Test::SetUp();
        ExecutaJuntos({
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_CLIENTE', 'CIDADE', 'Cidade', 'S')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_CLIENTE', 'NOME', 'Nome', 'S')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_CLIENTE', 'TELEFONE', 'Telefone', 'S')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_CLIENTE', 'E_MAIL_CASA', 'E-mail', 'N')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_PESSOA_FISICA', 'CPF', 'CPF', 'S')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_PESSOA_FISICA', 'SEXO', 'Sexo', 'S')",
            "insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_PESSOA_JURIDICA', 'CGC', 'CNPJ', 'S')",
            // A natural person without name nor town, telephone 0; an "O" customer without town nor telephone;
            // a legal person without anyone in charge; a natural person without a person row.
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME, CIDADE, TELEFONE) values (1, 'F', null, '', 0)",
            "insert into FAT_PESSOA_FISICA (CLIENTE, CPF, SEXO) values (1, 12345678909, 'M')",
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME) values (2, 'O', 'Outro')",
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME, CIDADE, TELEFONE) values (3, 'J', 'Firma', 'Lapa', 1)",
            "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (3, 12345678000195)",
            "insert into FAT_CLIENTE (CLIENTE, FISJUR, NOME, CIDADE, TELEFONE) values (4, 'F', 'Ana', 'Lapa', 1)",
        });
    }
    // The rows of cdsCamposObr2 as "field=description".
    QStringList CamposObr2() {
        QStringList r;
        TClientDataSet* c = Fat2().cdsCamposObr2;
        for (c->First(); !c->Eof(); c->Next())
            r << c->FieldByName("NOME_CAMPO")->AsString() + "=" + c->FieldByName("DESCRICAO_CAMPO")->AsString();
        return r;
    }
    // The flag of each dealer's parameters, "company/dealer=flag" in key order.
    QStringList Flags(const QString& flag) {
        const TQueryResult r = Conexao()->Query("select EMPRESA || '/' || REVENDA || '=' || coalesce(" + flag +
                                                    ", '') from FAT_PARAMETRO order by 1",
                                                TParams());
        QStringList linhas;
        for (const auto& row : r.Rows.Rows)
            linhas << row.Values.value(0).toString();
        return linhas;
    }
};

// Each category by its flag at the session's dealer; other categories, and a dealer without parameters, false.
TEST_F(Faturamento2Obrigatorios, CategoryFlagsOfTheSessionsDealer) {
    Executa({"insert into FAT_PARAMETRO (EMPRESA, REVENDA, OBRIGA_CAMPOS_CLI_ESPECIAL, OBRIGA_CAMPOS_CLI_NORMAL, "
             "OBRIGA_CAMPOS_CLI_PROSPECCAO, OBRIGA_CAMPOS_CLI_LISTA_NEGRA, OBRIGA_CAMPOS_CLI_OURO, "
             "OBRIGA_CAMPOS_CLI_PRATA, OBRIGA_CAMPOS_CLI_BRONZE) values (1, 1, 'S', 'N', 'S', 's', 'S', null, 'S')",
             "insert into FAT_PARAMETRO (EMPRESA, REVENDA, OBRIGA_CAMPOS_CLI_NORMAL) values (1, 2, 'S')"});
    TdmFaturamento2& f = Fat2();
    const struct {
        const char* categoria;
        bool obriga;
    } casos[] = {{"E", true}, {"N", false}, {"P", true}, {"L", false}, {"1", true},  {"2", false},
                 {"3", true}, {"4", false}, {"", false}, {"e", false}, {"E ", false}};
    for (const auto& c : casos)
        EXPECT_EQ(f.VerificaTipoClienteObr(c.categoria), c.obriga) << c.categoria;
    aplicacao->SetRevenda(2);
    EXPECT_TRUE(f.VerificaTipoClienteObr("N"));
    aplicacao->SetRevenda(3);
    for (const char* categoria : {"E", "N", "P", "L", "1", "2", "3"})
        EXPECT_FALSE(f.VerificaTipoClienteObr(categoria)) << categoria;
    EXPECT_FALSE(f.dmFaturamento2Server->sdsConsultaLoc1->Active());
}

// The mandatory fields of a table, recreated at each call; a table name with a quote is only a value.
TEST_F(Faturamento2Obrigatorios, MandatoryFieldsOfATable) {
    TdmFaturamento2& f = Fat2();
    f.VerificaCamposObr("FAT_CLIENTE");
    EXPECT_EQ(CamposObr2(), QStringList({"CIDADE=Cidade", "NOME=Nome", "TELEFONE=Telefone"}));
    for (const char* tabela : {"FAT_OUTRA", "FAT_CLIENTE' or 'A' = 'A", ""}) {
        f.VerificaCamposObr(tabela);
        EXPECT_TRUE(f.cdsCamposObr2->Active()) << tabela;
        EXPECT_EQ(f.cdsCamposObr2->RecordCount(), 0) << tabela;
    }
}

// The empty mandatory fields of a customer: of FAT_CLIENTE, then of its person table by FISJUR.
TEST_F(Faturamento2Obrigatorios, EmptyMandatoryFieldsOfACustomer) {
    TdmFaturamento2& f = Fat2();
    const QString quebra = ", \r\n";
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(1), "Cidade" + quebra + "Nome");     // telephone 0 is filled
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(2), "Cidade" + quebra + "Telefone"); // "O": no person table
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(3), "Responsável");
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(4), "CPF" + quebra + "Sexo"); // no person row: all empty
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(99), "");
    // The person in charge listed as mandatory too is reported twice.
    Executa({"insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_PESSOA_JURIDICA', 'RESPONSAVEL', 'Responsável legal', "
             "'S')"});
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(3), "Responsável legal" + quebra + "Responsável");
    Executa({"update FAT_PESSOA_JURIDICA set RESPONSAVEL = 'Rui' where CLIENTE = 3"});
    EXPECT_EQ(f.CamposObrNaoPreenchidosCli(3), "");

    // A listed field the table does not have.
    Executa({"insert into FAT_CAMPOS_OBRIGATORIOS values ('FAT_CLIENTE', 'APELIDO', 'Apelido', 'S')"});
    try {
        f.CamposObrNaoPreenchidosCli(3);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("APELIDO")) << e.Message.toStdString();
    }
}

// A post copies the seven flags to every company and dealer and applies the row of the session's dealer.
TEST_F(Faturamento2Obrigatorios, PostCopiesTheFlagsToEveryDealer) {
    Executa({"insert into FAT_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
             "insert into FAT_PARAMETRO (EMPRESA, REVENDA, OBRIGA_CAMPOS_CLI_OURO) values (1, 2, 'N')",
             "insert into FAT_PARAMETRO (EMPRESA, REVENDA, OBRIGA_CAMPOS_CLI_PRATA) values (2, 1, 'S')"});
    TdmFaturamento2& f = Fat2();
    Abre(f.cdsParametro, {{"EMPRESA", 1}, {"REVENDA", 1}});
    f.cdsParametro->Edit();
    f.cdsParametro->FieldByName("OBRIGA_CAMPOS_CLI_OURO")->SetAsString("S");
    f.cdsParametro->FieldByName("OBRIGA_CAMPOS_CLI_PRATA")->SetAsString("'");
    f.cdsParametro->Post();
    EXPECT_EQ(f.cdsParametro->ChangeCount(), 0);
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_OURO"), QStringList({"1/1=S", "1/2=S", "2/1=S"}));
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_PRATA"), QStringList({"1/1='", "1/2='", "2/1='"}));
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_BRONZE"), QStringList({"1/1=", "1/2=", "2/1="}));

    // A new row is the session's dealer's, whatever was typed.
    aplicacao->SetRevenda(3);
    Abre(f.cdsParametro, {{"EMPRESA", 1}, {"REVENDA", 3}});
    Insere(f.cdsParametro, {{"EMPRESA", 5}, {"REVENDA", 5}, {"OBRIGA_CAMPOS_CLI_NORMAL", "S"}});
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_NORMAL"), QStringList({"1/1=S", "1/2=S", "1/3=S", "2/1=S"}));
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_OURO"), QStringList({"1/1=", "1/2=", "1/3=", "2/1="}));
    EXPECT_FALSE(Conexao()->InTransaction());
}

// A copy the database refuses is rolled back, shown and logged; the posted row is still applied.
TEST_F(Faturamento2Obrigatorios, AFailedCopyIsRolledBackShownAndLogged) {
    Executa({"delete from GER_LOG_ERRO", "insert into FAT_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
             "insert into FAT_PARAMETRO (EMPRESA, REVENDA) values (1, 2)",
             "create exception E_PARAMETRO_TESTE 'parametros bloqueados'",
             "create trigger T_PARAMETRO_TESTE for FAT_PARAMETRO before update as begin "
             "if (new.REVENDA = 2) then exception E_PARAMETRO_TESTE; end"});
    TdmFaturamento2& f = Fat2();
    Abre(f.cdsParametro, {{"EMPRESA", 1}, {"REVENDA", 1}});
    QStringList vistos;
    {
        testsupport::FechaModal<TfrmMsgErro> fecha([&](TfrmMsgErro* d) {
            vistos << d->windowTitle() + "|" + d->labFormulario->text() + "|" + d->memoLog->toPlainText();
        });
        f.cdsParametro->Edit();
        f.cdsParametro->FieldByName("OBRIGA_CAMPOS_CLI_OURO")->SetAsString("S");
        f.cdsParametro->Post();
    }
    Executa({"drop trigger T_PARAMETRO_TESTE", "drop exception E_PARAMETRO_TESTE"});
    EXPECT_EQ(vistos, QStringList({"Aviso de Erro|dmFaturamento2|Erro ao atualizar parâmetros."}));
    EXPECT_EQ(Flags("OBRIGA_CAMPOS_CLI_OURO"), QStringList({"1/1=S", "1/2="}));
    EXPECT_EQ(f.cdsParametro->ChangeCount(), 0);
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("select FORMULARIO || '|' || MENSAGEM || '|' || USUARIO || EMPRESA || REVENDA from GER_LOG_ERRO"),
              "dmFaturamento2|Erro ao atualizar parâmetros.|711");
    const QString sql = Valor("select SQL from GER_LOG_ERRO");
    EXPECT_TRUE(sql.startsWith("UPDATE FAT_PARAMETRO    SET OBRIGA_CAMPOS_CLI_ESPECIAL    = '',       "
                               "OBRIGA_CAMPOS_CLI_NORMAL      = '',"))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains("OBRIGA_CAMPOS_CLI_OURO        = 'S'")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("WHERE", Qt::CaseInsensitive));
    EXPECT_TRUE(Valor("select EMESSAGE from GER_LOG_ERRO").contains("parametros bloqueados"));
}

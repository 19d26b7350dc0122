// Customer contacts of the general module: opening a contact (defaults by origin, campaign, questionnaire
// guard, the revision seller's department), the distribution over sellers, after-sales and telephone contacts,
// open workshop services, the CRM settings and the duplicate checks. The clock is fixed at 05/03/2024 14:02:33
// and the processing date is 04/03/2024.
#include <QDir>
#include <QFile>

#include "platform/data/client_dataset.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"
#include "tests/support/numerador_recusado.h"

namespace {

// Customers of a distribution: CLIENTE, CHASSI, TIPO_REVISAO_SERVICO, EMPRESA_ORIGEM, REVENDA_ORIGEM.
struct TCliente {
    int cliente;
    QString chassi = {};
    int revisao = 0, empresaOrigem = 0, revendaOrigem = 0;
};

dal::TDataPacket Clientes(const QList<TCliente>& linhas) {
    dal::TClientDataSet cds;
    cds.FieldDefs().Add("CLIENTE", dal::ftInteger);
    cds.FieldDefs().Add("CHASSI", dal::ftString, 25);
    cds.FieldDefs().Add("TIPO_REVISAO_SERVICO", dal::ftInteger);
    cds.FieldDefs().Add("EMPRESA_ORIGEM", dal::ftInteger);
    cds.FieldDefs().Add("REVENDA_ORIGEM", dal::ftInteger);
    cds.CreateDataSet();
    for (const TCliente& l : linhas) {
        cds.Append();
        cds.FieldByName("CLIENTE")->SetAsInteger(l.cliente);
        cds.FieldByName("CHASSI")->SetAsString(l.chassi);
        cds.FieldByName("TIPO_REVISAO_SERVICO")->SetAsInteger(l.revisao);
        cds.FieldByName("EMPRESA_ORIGEM")->SetAsInteger(l.empresaOrigem);
        cds.FieldByName("REVENDA_ORIGEM")->SetAsInteger(l.revendaOrigem);
        cds.Post();
    }
    return cds.Data();
}

// Sellers by customer: (company, dealer, seller, customer).
dal::TDataPacket VendedoresClientes(const QList<std::array<int, 4>>& linhas) {
    dal::TClientDataSet cds;
    for (const char* f : {"EMPRESA", "REVENDA", "VENDEDOR", "CLIENTE"})
        cds.FieldDefs().Add(f, dal::ftInteger);
    cds.CreateDataSet();
    for (const auto& l : linhas) {
        cds.Append();
        cds.FieldByName("EMPRESA")->SetAsInteger(l[0]);
        cds.FieldByName("REVENDA")->SetAsInteger(l[1]);
        cds.FieldByName("VENDEDOR")->SetAsInteger(l[2]);
        cds.FieldByName("CLIENTE")->SetAsInteger(l[3]);
        cds.Post();
    }
    return cds.Data();
}

// What a distribution is asked, with the values most cases share.
struct TDistribuicao {
    QList<TCliente> clientes;
    QList<std::array<int, 4>> vendedoresClientes = {};
    QString origem = "V", campanhaSel = {}, lista = "10\n11", destino = "A", vendedoresCampanha = {};
    QString descricao = "GERADO";
    int revisao = 0, tipo = 1, subTipo = 2, forma = 3, trafego = 4, campanha = 0;
    bool verificarAberto = false, ultimoUsuario = false;
    TdmGeral::TTipoEncaminhamento tipoEncaminhamento = TdmGeral::teTodos;
    TdmGeral::TPrioridadeEncaminhamento prioridade = TdmGeral::peUltimoUsuario;
    QString departamentos = {};
};

} // namespace

class Contatos : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        aplicacao->SetUsuario(7);
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 4));
        Limpa({"CAC_CONTATO", "CAC_CAMPANHA", "CAC_PROVIDENCIA", "CAC_RESPOSTA", "CAC_AGENDA_PESQUISA", "CAC_PARAMETRO",
               "PEC_PARAMETRO", "OFI_PARAMETRO", "VEI_PARAMETRO", "FAT_VENDEDOR", "OFI_ATENDIMENTO",
               "OFI_ORDEM_SERVICO", "OFI_REVISAO_SERVICO", "FAT_CLIENTE", "GER_NUMERADOR"});
        Executa({"delete from GER_USUARIO where USUARIO between 101 and 109",
                 "insert into GER_USUARIO (USUARIO, LOGIN) values (101, 'ANA')",
                 "insert into GER_USUARIO (USUARIO, LOGIN) values (102, 'BETO')",
                 "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, FUNCAO)"
                 " values (1, 1, 10, 101, 5, 'O')",
                 "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO, FUNCAO)"
                 " values (1, 1, 11, 102, 6, 'V')",
                 "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 1, 12, null, "
                 "4)"});
        dialogs->clear();
    }
    void TearDown() override {
        Executa({"delete from FAT_VENDEDOR", "delete from GER_USUARIO where USUARIO between 101 and 109"});
        UsuariosFixture::TearDown();
    }

    int Grava(int cliente, int vendedor, const QString& origem, int tipo = -1, int subTipo = -1, int forma = 0,
              int trafego = 0, int campanha = 0, int revisao = 0, const QString& chassi = {}, int periodo = 0,
              const QString& questionarios = {}, const QString& data = {}, const QString& descricao = "DESC",
              int empresa = 1, int revenda = 1) {
        return geral->GravaContatoCampanha(empresa, revenda, cliente, campanha, vendedor, descricao, origem, revisao,
                                           chassi, tipo, subTipo, 2024, 5, forma, trafego, periodo, questionarios,
                                           data);
    }
    // Columns of the contacts, one line each in number order (null written as "-").
    QStringList Linhas(const QString& colunas, const QString& onde = "1 = 1") {
        QStringList partes;
        for (const QString& c : colunas.split(','))
            partes << QString("coalesce(cast(%1 as varchar(40)), '-')").arg(c.trimmed());
        dal::TClientDataSet* cds = nullptr;
        EXPECT_TRUE(
            conexao->RetornaDataset(cds,
                                    QString("select %1 from CAC_CONTATO where %2 order by EMPRESA, REVENDA, CONTATO")
                                        .arg(partes.join(" || '|' || "), onde),
                                    "", ""));
        QStringList linhas;
        for (cds->First(); !cds->Eof(); cds->Next())
            linhas << cds->Fields()[0]->AsString();
        delete cds;
        return linhas;
    }
    int Contatos_() { return Valor("select count(*) from CAC_CONTATO").toInt(); }
    void Distribui(const TDistribuicao& d, double data = 0) {
        geral->DistribuiContatos(Clientes(d.clientes), VendedoresClientes(d.vendedoresClientes), d.origem, "",
                                 d.campanhaSel, d.lista, "", d.destino, d.vendedoresCampanha, d.descricao, d.revisao,
                                 d.tipo, d.subTipo, d.forma, d.trafego, 2024, 5, d.campanha, d.verificarAberto,
                                 d.ultimoUsuario, data, d.tipoEncaminhamento, d.prioridade, d.departamentos);
    }

    rtl::ScopedClock relogio{QDateTime(QDate(2024, 3, 5), QTime(14, 2, 33))};
};

// When the numbering cannot write its counter it answers -1: the contact is not opened (before, contact -1 was
// inserted and the next one failed on its key). Once the counter works again, numbering goes on from 1.
TEST_F(Contatos, AFailingNumeratorOpensNoContact) {
    {
        testsupport::NumeradorRecusado recusado(conexao->SQLConnection, {"CAC_CONTATO"});
        EXPECT_THROW(Grava(50, 10, "V", 1, 2, 3, 4), rtl::Exception);
        EXPECT_THROW(Grava(51, 10, "V", 1, 2, 3, 4), rtl::Exception);
        EXPECT_EQ(Contatos_(), 0);
        ASSERT_FALSE(dialogs->shown().empty());
        EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Não foi possível buscar o próximo número de CAC_CONTATO"));
    }
    EXPECT_EQ(Grava(50, 10, "V", 1, 2, 3, 4), 1);
    EXPECT_EQ(Linhas("CONTATO, CLIENTE"), QStringList{"1|50"});
}

// Each origin letter fills the values passed as 0 / -1 from its own defaults; values given stay; only the
// workshop origins keep the scheduling year and month.
TEST_F(Contatos, DefaultsByOrigin) {
    Executa(
        {"insert into PEC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO)"
         " values (1, 1, 11, 12, 13, 14)",
         "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO)"
         " values (1, 1, 21, 22, 23, 24)",
         "insert into VEI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO)"
         " values (1, 1, 31, 32, 33, 34)",
         "insert into CAC_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO_CON, TIPO_CONTATO_CON, SUB_TIPO_CONTATO_CON,"
         " ORIGEM_TRAFEGO_CON, FORMA_CONTATO_SEG, TIPO_CONTATO_SEG, SUB_TIPO_CONTATO_SEG, ORIGEM_TRAFEGO_SEG)"
         " values (1, 1, 41, 42, 43, 44, 51, 52, 53, 54)"});
    struct Caso {
        const char* origem;
        int tipo, subTipo, forma, trafego;
        const char* esperado; // FORMA|TIPO|SUB_TIPO|TRAFEGO|ANO|MES|ORIGEM
    } casos[] = {
        {"P", -1, -1, 0, 0, "11|12|13|14|0|0|P"},    {"O", -1, -1, 0, 0, "21|22|23|24|2024|5|O"},
        {"R", -1, -1, 0, 0, "21|22|23|24|2024|5|R"}, {"V", -1, -1, 0, 0, "31|32|33|34|0|0|V"},
        {"C", -1, -1, 0, 0, "41|42|43|44|0|0|C"},    {"G", -1, -1, 0, 0, "51|52|53|54|0|0|G"},
        {"V", 7, 8, 9, 6, "9|7|8|6|0|0|V"},     // given: kept
        {"V", 0, 0, -1, -1, "-1|0|0|-1|0|0|V"}, // 0 type and -1 form are given values
        {"T", -1, -1, 0, 0, "0|-1|-1|0|0|0|T"}, // no default row
    };
    for (const Caso& c : casos) {
        Limpa({"CAC_CONTATO"});
        Grava(500, 10, c.origem, c.tipo, c.subTipo, c.forma, c.trafego);
        EXPECT_EQ(Linhas("FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO, ANO_AGENDAMENTO,"
                         " MES_AGENDAMENTO, ORIGEM"),
                  QStringList{c.esperado})
            << c.origem;
    }
    // Without the dealer's row nothing is filled.
    Limpa({"CAC_CONTATO", "VEI_PARAMETRO"});
    Grava(500, 10, "V");
    EXPECT_EQ(Linhas("FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO"), QStringList{"0|-1|-1|0"});
}

// The whole row: numbers from the numerator, the seller's user and department, the date with the time of now,
// texts bound as they are, optional columns only when given.
TEST_F(Contatos, ContactRowAsWritten) {
    EXPECT_EQ(Grava(500, 10, "V", 1, 2, 3, 4, 0, 0, {}, 0, {}, {}, "JOAO D'ARC"), 1);
    EXPECT_EQ(Grava(501, 11, "O", 1, 2, 3, 4, 99, 0, "9BW'; drop table X", 0, {}, "10/04/2024", "B"), 2);
    EXPECT_EQ(Grava(502, 77, "V"), 3); // a seller that does not exist: user and department 0
    EXPECT_EQ(
        Linhas("CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO, ATIVO_PASSIVO, DEPARTAMENTO, USUARIO_ABRIU,"
               " USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, CLIENTE, FORMA_CADASTRO, TIPO_REVISAO_SERVICO,"
               " CHASSI, CAMPANHA"),
        QStringList({"1|2024-03-04 14:02:33.0000|A|JOAO D'ARC|A|5|101|101|101|500|A|-|-|-",
                     "2|2024-04-10 14:02:33.0000|A|B|A|6|102|102|102|501|A|-|9BW'; drop table X|99",
                     "3|2024-03-04 14:02:33.0000|A|DESC|A|0|0|0|0|502|A|-|-|-"}));
    EXPECT_THROW(Grava(503, 10, "V", -1, -1, 0, 0, 0, 0, {}, 0, {}, "31/02/2024"), rtl::EConvertError);
    EXPECT_EQ(Contatos_(), 3);
}

// A campaign gives the contact its kind, description and start date; a workshop campaign keeps the schedule.
TEST_F(Contatos, CampaignReplacesOriginDescriptionAndDate) {
    Executa(
        {"insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI)"
         " values (1, 50, 'O', 'REVISAO GRATIS', '2024-02-01')",
         "insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI)"
         " values (1, 51, 'V', 'FEIRAO', null)",
         "insert into OFI_PARAMETRO (EMPRESA, REVENDA, FORMA_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO, ORIGEM_TRAFEGO)"
         " values (1, 1, 21, 22, 23, 24)"});
    Grava(500, 10, "P", -1, -1, 0, 0, 50);
    Grava(500, 10, "O", -1, -1, 0, 0, 51, 0, {}, 0, {}, "15/03/2024");
    EXPECT_EQ(Linhas("ORIGEM, DES_CONTATO, DTA_CONTATO, ANO_AGENDAMENTO, MES_AGENDAMENTO, TIPO_CONTATO, CAMPANHA"),
              QStringList({"O|REVISAO GRATIS|2024-02-01 14:02:33.0000|2024|5|22|50",
                           "V|FEIRAO|2024-03-15 14:02:33.0000|0|0|-1|51"}));
}

// A customer who answered a listed questionnaire inside the period (with no reason) gets no contact; the list
// items must be whole numbers.
TEST_F(Contatos, QuestionnaireGuard) {
    Executa({"insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (500, 3, '2024-03-03 "
             "10:00', null)",
             "insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (500, 4, '2024-03-03 "
             "10:00', 'X')",
             "insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (500, 5, '2024-01-20 "
             "10:00', null)",
             "insert into CAC_RESPOSTA (CLIENTE, QUESTIONARIO, DTA_RESPOSTA, MOTIVO) values (500, 6, '2024-03-05 "
             "15:00', null)"});
    struct Caso {
        int periodo;
        const char* lista;
        bool abre;
    } casos[] = {
        {30, "3", false}, {30, "1, 3", false}, {30, "4", true}, {30, "5", true}, {60, "5", false},
        {0, "3", true},   {30, "6", true},     {30, "", true},  {1, "3", true},  {3, "3", false},
    };
    for (const Caso& c : casos) {
        const int antes = Contatos_();
        if (c.abre) {
            EXPECT_NO_THROW(Grava(500, 10, "V", -1, -1, 0, 0, 0, 0, {}, c.periodo, c.lista)) << c.lista;
        } else {
            EXPECT_THROW(Grava(500, 10, "V", -1, -1, 0, 0, 0, 0, {}, c.periodo, c.lista), rtl::EAbort) << c.lista;
        }
        EXPECT_EQ(Contatos_() - antes, c.abre ? 1 : 0) << c.periodo << " " << c.lista;
    }
    EXPECT_TRUE(dialogs->texts().isEmpty());
    for (const char* lista : {"3,x", "3) or (1=1"}) {
        try {
            Grava(500, 10, "V", -1, -1, 0, 0, 0, 0, {}, 30, lista);
            ADD_FAILURE() << lista;
        } catch (const rtl::EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(QString(lista).split(',').last().trimmed())) << e.Message.toStdString();
        }
    }
    // Numbers are taken only for contacts made.
    EXPECT_EQ(Valor("select max(CONTATO) from CAC_CONTATO"), QString::number(Contatos_()));
}

// A revision contact goes to the user of the session dealer's seller, in the department of that user's seller
// in the target dealer; without one the user is told and nothing is written.
TEST_F(Contatos, RevisionSellerNeedsASellerInTheTargetDealer) {
    EXPECT_THROW(Grava(500, 10, "R", -1, -1, 0, 0, 0, 3, {}, 0, {}, {}, "DESC", 1, 2), rtl::EAbort);
    EXPECT_EQ(dialogs->texts(),
              QStringList{"O vendedor vinculado ao usuário ANA não está cadastrado na revenda 1.2!\r"
                          "Inclua o cadastro de um vendedor para este usuário para continuar o encaminhamento."});
    // A seller without a user, or none at all, has no login to name.
    dialogs->clear();
    EXPECT_THROW(Grava(500, 12, "R", -1, -1, 0, 0, 0, 3), rtl::EAbort);
    EXPECT_THROW(Grava(500, 99, "R", -1, -1, 0, 0, 0, 3), rtl::EAbort);
    EXPECT_EQ(dialogs->texts().size(), 2);
    EXPECT_TRUE(
        dialogs->texts().first().startsWith("O vendedor vinculado ao usuário  não está cadastrado na revenda 1.1!"));
    EXPECT_EQ(Contatos_(), 0);
    EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR"), "0");

    Executa({"insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 20, 101, 7)"});
    Grava(500, 10, "R", -1, -1, 0, 0, 0, 3, "CH1", 0, {}, {}, "DESC", 1, 2);
    EXPECT_EQ(Linhas("EMPRESA, REVENDA, USUARIO_ABRIU, DEPARTAMENTO, TIPO_REVISAO_SERVICO, CHASSI"),
              QStringList{"1|2|101|7|3|CH1"});
}

// --- distribution -------------------------------------------------------------------------------------------

// With a campaign and destination "T" each customer gets a contact for the distributed seller and one for the
// session user's seller; the list is used in turn for customers without a seller.
TEST_F(Contatos, CampaignDistributionToBothDestinations) {
    Executa({"insert into CAC_CAMPANHA (EMPRESA, CAMPANHA, TIPO, DES_CAMPANHA, DTA_VALIDADE_INI)"
             " values (1, 50, 'V', 'FEIRAO', '2024-02-01')"});
    aplicacao->SetVendedorUsuario(11);
    TDistribuicao d{.clientes = {{500}, {501}, {502}}};
    d.campanhaSel = "50";
    d.campanha = 50;
    d.destino = "T";
    d.lista = "10\n11";
    Distribui(d);
    EXPECT_EQ(
        Linhas("CLIENTE, USUARIO_ENCAMINHADO, ORIGEM, DES_CONTATO, CAMPANHA, DTA_CONTATO"),
        QStringList({"500|101|V|FEIRAO|50|2024-02-01 14:02:33.0000", "500|102|V|FEIRAO|50|2024-02-01 14:02:33.0000",
                     "501|102|V|FEIRAO|50|2024-02-01 14:02:33.0000", "501|102|V|FEIRAO|50|2024-02-01 14:02:33.0000",
                     "502|101|V|FEIRAO|50|2024-02-01 14:02:33.0000", "502|102|V|FEIRAO|50|2024-02-01 14:02:33.0000"}));
    Limpa({"CAC_CONTATO"});
    d.destino = "M";
    d.lista.clear(); // not needed: every contact goes to the session user's seller
    Distribui(d);
    EXPECT_EQ(Linhas("CLIENTE, USUARIO_ENCAMINHADO"), QStringList({"500|102", "501|102", "502|102"}));
}

// Without a campaign: the given description and origin, the list in turn, the date typed.
TEST_F(Contatos, RoundRobinWithoutCampaign) {
    Distribui({.clientes = {{500}, {501}, {502}}, .lista = "10\r\n11\r\n"}, rtl::EncodeDate(2024, 3, 20));
    EXPECT_EQ(Linhas("CLIENTE, USUARIO_ENCAMINHADO, ORIGEM, DES_CONTATO, TIPO_CONTATO, SUB_TIPO_CONTATO,"
                     " FORMA_CONTATO, ORIGEM_TRAFEGO, DTA_CONTATO, ANO_AGENDAMENTO"),
              QStringList({"500|101|V|GERADO|1|2|3|4|2024-03-20 14:02:33.0000|0",
                           "501|102|V|GERADO|1|2|3|4|2024-03-20 14:02:33.0000|0",
                           "502|101|V|GERADO|1|2|3|4|2024-03-20 14:02:33.0000|0"}));
}

// The seller: the first campaign entry that serves the customer, else (or first, with priority 0) the seller of
// the user the customer's newest contact went to, by routing kind and department, when still active.
TEST_F(Contatos, SellerOfTheCustomer) {
    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ENCAMINHADO_ORIGINAL, SITUACAO)"
             " values (1, 1, 900, 500, 101, 'F')",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, USUARIO_ENCAMINHADO_ORIGINAL, SITUACAO)"
             " values (1, 1, 901, 500, 102, 'F')"});
    using T = TdmGeral::TTipoEncaminhamento;
    using P = TdmGeral::TPrioridadeEncaminhamento;
    struct Caso {
        const char* campanha; // campaign sellers list
        bool ultimo;
        T tipo;
        P prioridade;
        const char* departamentos;
        const char* ativo; // ATIVO of seller 11
        int usuario;       // the contact's user (101: seller 10; 102: seller 11; list seller 10 otherwise)
    } casos[] = {
        {"", false, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "S", 101},                   // list
        {"'1.1.12', '1.1.11'", false, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "S", 102}, // campaign hit
        {"1.1.12,1.1.13", false, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "S", 101},      // all missed
        {"", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "S", 102},                    // newest: 901
        {"", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", nullptr, 102},                // null is active
        {"", true, TdmGeral::teVendas, TdmGeral::peUltimoUsuario, "", "S", 102},
        {"", true, TdmGeral::teOficina, TdmGeral::peUltimoUsuario, "", "S", 101}, // 900 via "O"
        {"", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "'1.1.5'", "S", 101},
        {"", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "1.1.6,1.1.9", "S", 102},
        {"", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "N", 101},          // inactive
        {"1.1.10", true, TdmGeral::teTodos, TdmGeral::peVendedorCampanha, "", "S", 101}, // no query
        {"1.1.10", true, TdmGeral::teTodos, TdmGeral::peUltimoUsuario, "", "S", 102},    // query wins
    };
    for (const Caso& c : casos) {
        Limpa({"CAC_CONTATO where CONTATO < 900"});
        Sql(QString("update FAT_VENDEDOR set ATIVO = %1 where VENDEDOR = 11")
                .arg(c.ativo ? QString("'%1'").arg(c.ativo) : "null"));
        TDistribuicao d{.clientes = {{500}},
                        .vendedoresClientes = {{1, 1, 10, 500}, {1, 1, 11, 500}, {1, 1, 12, 501}},
                        .lista = "10",
                        .vendedoresCampanha = c.campanha};
        d.ultimoUsuario = c.ultimo;
        d.tipoEncaminhamento = c.tipo;
        d.prioridade = c.prioridade;
        d.departamentos = c.departamentos;
        Distribui(d);
        EXPECT_EQ(Linhas("USUARIO_ENCAMINHADO", "CONTATO < 900"), QStringList{QString::number(c.usuario)})
            << c.campanha << " " << c.ultimo << " " << int(c.tipo) << " " << c.departamentos;
    }
    // A department entry that is not a key of numbers is refused, nothing written.
    Limpa({"CAC_CONTATO where CONTATO < 900"});
    TDistribuicao d{.clientes = {{500}}, .ultimoUsuario = true, .departamentos = "1.1.6) or (1=1"};
    EXPECT_THROW(Distribui(d), rtl::EConvertError);
    EXPECT_EQ(Contatos_(), 2);
}

// With the check on, a customer who has such a contact already is skipped: for revisions any contact of the
// same revision and chassis, otherwise an open one of the same kind.
TEST_F(Contatos, OpenContactSkip) {
    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO,"
             " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 900, 500, 'V', 'A', 1, 2, 3, 4)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO,"
             " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 901, 501, 'V', 'F', 1, 2, 3, 4)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_CONTATO,"
             " SUB_TIPO_CONTATO, FORMA_CONTATO, ORIGEM_TRAFEGO) values (1, 1, 902, 502, 'V', 'A', 1, 2, 3, 9)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, TIPO_REVISAO_SERVICO,"
             " CHASSI) values (1, 1, 903, 600, 'R', 'F', 3, 'CH1')"});
    TDistribuicao d{.clientes = {{500}, {501}, {502}}, .verificarAberto = true};
    Distribui(d);
    EXPECT_EQ(Linhas("CLIENTE", "CONTATO < 900"), QStringList({"501", "502"}));
    Limpa({"CAC_CONTATO where CONTATO < 900"});
    TDistribuicao r{
        .clientes = {{600, "CH1", 3}, {600, "CH2", 3}, {600, "CH1", 4}}, .origem = "R", .verificarAberto = true};
    Distribui(r);
    EXPECT_EQ(Linhas("CHASSI, TIPO_REVISAO_SERVICO", "CONTATO < 900"), QStringList({"CH2|3", "CH1|4"}));
}

// Revision customers: the row's revision type (kept for later rows), its description, and the origin dealer
// only for a customer nobody serves.
TEST_F(Contatos, RevisionRowsAndTheirOriginDealer) {
    Executa(
        {"insert into OFI_REVISAO_SERVICO (TIPO_REVISAO_SERVICO, DES_REVISAO_SERVICO) values (3, 'REVISAO 10.000 KM')",
         "insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, DEPARTAMENTO) values (1, 2, 20, 101, 7)"});
    TDistribuicao d{.clientes = {{600, "CH1", 3, 1, 2}, {601, "CH2", 3, 1, 2}, {602, "CH3", 9, 0, 2}},
                    .vendedoresClientes = {{1, 1, 11, 601}},
                    .origem = "R",
                    .lista = "10",
                    .vendedoresCampanha = "1.1.11"};
    Distribui(d);
    EXPECT_EQ(Linhas("EMPRESA, REVENDA, CLIENTE, USUARIO_ENCAMINHADO, DEPARTAMENTO, DES_CONTATO, TIPO_REVISAO_SERVICO"),
              QStringList({"1|1|601|102|6|GERADO - REVISAO 10.000 KM|3", "1|1|602|101|5|GERADO|9",
                           "1|2|600|101|7|GERADO - REVISAO 10.000 KM|3"}));
}

// A customer without a seller and an empty list: a clear error before anything is written for that customer;
// the contacts opened before stay, as each is committed.
TEST_F(Contatos, EmptySellerListStopsAtTheCustomerWithoutSeller) {
    TDistribuicao d{.clientes = {{500}, {501}, {502}}, .vendedoresClientes = {{1, 1, 11, 500}}, .lista = ""};
    d.vendedoresCampanha = "1.1.11";
    try {
        Distribui(d);
        ADD_FAILURE();
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Nenhum vendedor informado para distribuir os contatos de clientes sem vendedor.");
    }
    EXPECT_EQ(Linhas("CLIENTE"), QStringList{"500"});
}

// The third of five inserts fails: the error reaches the caller and the first two contacts stay.
TEST_F(Contatos, FailureInTheMiddleKeepsTheContactsBefore) {
    Executa({"create exception E_CONTATO_TESTE 'falha de teste'",
             "create trigger T_CONTATO_TESTE for CAC_CONTATO before insert as begin"
             " if (new.CLIENTE = 502) then exception E_CONTATO_TESTE; end"});
    TDistribuicao d{.clientes = {{500}, {501}, {502}, {503}, {504}}};
    EXPECT_THROW(Distribui(d), rtl::EDatabaseError);
    Executa({"drop trigger T_CONTATO_TESTE", "drop exception E_CONTATO_TESTE"});
    EXPECT_EQ(Linhas("CLIENTE"), QStringList({"500", "501"}));
}

// --- after-sales and telephone contacts ---------------------------------------------------------------------

// The after-sales contact is closed with the database's date, unless a survey kind is asked and its agenda is
// of another kind; the library opens new ones.
TEST_F(Contatos, AfterSalesContacts) {
    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO, CONTATO_POSVENDA) values (1, 1, "
             "901, 500, 'A', 902)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO, AGENDA_PESQUISA) values (1, 1, "
             "902, 500, 'A', 7)",
             "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, SITUACAO) values (1, 1, 903, 500, 'A')",
             "insert into CAC_AGENDA_PESQUISA (EMPRESA, REVENDA, AGENDA_PESQUISA, TIPO_PESQUISA) values (1, 1, 7, 3)"});
    geral->FechaContatoPosVenda(1, 1, 901, "INTERBASE", 4);
    geral->FechaContatoPosVenda(1, 1, 903, "INTERBASE", 0); // no after-sales contact
    EXPECT_EQ(Linhas("SITUACAO, DTA_FECHAMENTO"), QStringList({"A|-", "A|-", "A|-"}));
    geral->FechaContatoPosVenda(conexao->SQLConnection, 1, 1, 901, "INTERBASE", 3);
    EXPECT_EQ(Linhas("SITUACAO, cast(DTA_FECHAMENTO as date) - current_date"), QStringList({"A|-", "F|0", "A|-"}));

    Diario("ZqGeral01", "Geral01");
    geral->GravaContatoPosVenda(1, 1, 500, 1, 101, "V", "INTERBASE", "", "N", "CH9");
    EXPECT_EQ(Linhas("CLIENTE, ORIGEM, CHASSI", "CONTATO < 900").size(), 1);
    EXPECT_TRUE(Diario("ZqGeral01", "Geral01").join('\n').contains("GravaContatoPosVenda"));
}

// On Oracle the clock is read as text and the date written as Oracle's literal.
TEST_F(Contatos, AfterSalesClosingOnOracle) {
    dal::TSQLConnection oracle;
    oracle.SetDatabaseKind(dal::dkOracle);
    oracle.SetRecording(true);
    oracle.Open();
    oracle.AddCannedResult("CONTATO_POSVENDA", {{"CONTATO_POSVENDA"}, {{2}}});
    oracle.AddCannedResult("SYSDATE", {{"CAMPO1"}, {{QString("05/03/2016 14:02:33")}}});
    aplicacao->SetBancoDados("ORACLE");
    geral->FechaContatoPosVenda(&oracle, 1, 1, 1, "ORACLE", 0);
    aplicacao->SetBancoDados("INTERBASE");
    // The auxiliary data set stays on the connection it was given: put it back before that one goes.
    geral->FechaContatoPosVenda(conexao->SQLConnection, 1, 1, 1, "INTERBASE", 0);
    QStringList textos;
    for (const auto& s : oracle.RecordedStatements())
        textos << s.Text;
    ASSERT_EQ(textos.size(), 3) << textos.join('\n').toStdString();
    EXPECT_EQ(textos[1], "select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from GER_DBVERSAO where VERSAO > ' '");
    EXPECT_TRUE(textos[2].contains("DTA_FECHAMENTO = TO_DATE('05/03/2016','DD/MM/YYYY')")) << textos[2].toStdString();
    EXPECT_EQ(oracle.RecordedStatements()[2].Values, QVariantList({1, 1, 2}));
}

// The call becomes a contact of a department: the newest telephone contact of that number is closed and an
// action describes it.
TEST_F(Contatos, ClosingTheTelephoneContact) {
    struct Caso {
        const char* origem;
        int ddd;
        const char* descricao;
    } casos[] = {
        {"O", 51, "Aberto contato nro. 77 na oficina."},
        {"P", 51, "Aberto contato nro. 77 em peças."},
        {"VEI", 51, "Aberto contato nro. 77 em veículos."},
        {"X", 51, ""},
        {"", 51, ""},
        {"O", 0, "Aberto contato nro. 77 na oficina."},
    };
    for (const Caso& c : casos) {
        Limpa({"CAC_CONTATO", "CAC_PROVIDENCIA"});
        Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1,"
                 " FORMA_CONTATO) values (1, 1, 1, 600, 'T', 'A', 51, 33334444, 5)",
                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1,"
                 " FORMA_CONTATO) values (1, 1, 2, 600, 'T', 'A', 51, 33334444, 6)",
                 "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1)"
                 " values (1, 1, 3, 600, 'T', 'A', 11, 33334444)",
                 "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 2, 1)",
                 "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 2, 2)"});
        geral->SetAtendeLigacao(true);
        geral->FechaContatoLigacaoTel(1, 1, 600, 77, c.ddd, 33334444, c.origem);
        EXPECT_FALSE(geral->AtendeLigacao());
        const QString fechado = c.ddd ? "2" : "3"; // without the area code the other number's contact is newer
        EXPECT_EQ(Linhas("CONTATO, SITUACAO, DTA_FECHAMENTO", "SITUACAO = 'F'"),
                  QStringList{fechado + "|F|2024-03-05 14:02:33.0000"})
            << c.origem;
        EXPECT_EQ(Valor("select PROVIDENCIA || '|' || USUARIO || '|' || coalesce(cast(FORMA_CONTATO as varchar(10)), "
                        "'-') || '|' ||"
                        " TIPO_PROVIDENCIA || '|' || SUB_TIPO_PROVIDENCIA || '|' || DTA_PROVIDENCIA || '|' ||"
                        " DES_PROVIDENCIA || '|' || ATIVO_PASSIVO || '|' || USUARIO_ENCAMINHADO from CAC_PROVIDENCIA"
                        " where USUARIO is not null"),
                  QString("%1|7|%2|F|R|2024-03-04 00:00:00.0000|%3|P|7")
                      .arg(c.ddd ? "3" : "1", c.ddd ? "6" : "-", QString::fromUtf8(c.descricao)))
            << c.origem;
    }
    // No telephone contact of that number: nothing happens.
    Limpa({"CAC_PROVIDENCIA"});
    geral->FechaContatoLigacaoTel(1, 1, 600, 77, 51, 12345678, "O");
    EXPECT_EQ(Valor("select count(*) from CAC_PROVIDENCIA"), "0");
}

// The action insert fails: the contact stays open.
TEST_F(Contatos, TelephoneContactStaysOpenWhenItsActionFails) {
    Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM, SITUACAO, DDD_1, TELEFONE_1)"
             " values (1, 1, 1, 600, 'T', 'A', 51, 33334444)",
             "create exception E_PROVIDENCIA_TESTE 'falha de teste'",
             "create trigger T_PROVIDENCIA_TESTE for CAC_PROVIDENCIA before insert as begin"
             " exception E_PROVIDENCIA_TESTE; end"});
    EXPECT_THROW(geral->FechaContatoLigacaoTel(1, 1, 600, 77, 51, 33334444, "O"), rtl::EDatabaseError);
    Executa({"drop trigger T_PROVIDENCIA_TESTE", "drop exception E_PROVIDENCIA_TESTE"});
    EXPECT_EQ(Linhas("SITUACAO, DTA_FECHAMENTO"), QStringList{"A|-"});
}

// --- checks -------------------------------------------------------------------------------------------------

TEST_F(Contatos, OpenWorkshopServicesOfASeller) {
    Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF,"
             " DTA_VALIDADE) values (1, 1, 9, 'O', 1, 10, 600, '2024-03-01')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, CLIENTE_EMISSAO_NF,"
             " DTA_VALIDADE) values (1, 1, 5, 'O', 0, 10, 601, '2024-02-01')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, DTA_VALIDADE)"
             " values (1, 1, 6, 'O', 2, 10, '2024-02-01')", // closed
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, DTA_VALIDADE)"
             " values (1, 1, 7, 'O', 0, 10, '2024-02-01')", // has an order
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 1, 7)",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, DTA_VALIDADE)"
             " values (1, 1, 8, 'O', 0, 10, '2024-03-10')", // still valid
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, DTA_VALIDADE)"
             " values (1, 1, 10, 'O', 0, 11, '2024-02-01')", // other seller
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, VENDEDOR, DTA_VALIDADE)"
             " values (1, 1, 11, 'B', 0, 10, '2024-02-01')"}); // other kind
    QString contatos;
    EXPECT_TRUE(geral->PossuiAtendimentoAberto(1, 1, 10, "O", contatos, 0));
    EXPECT_EQ(contatos, "5, 9");
    contatos = "3, ";
    EXPECT_TRUE(geral->PossuiAtendimentoAberto(1, 1, 10, "O", contatos, 600));
    EXPECT_EQ(contatos, "3, 9");
    contatos.clear();
    EXPECT_FALSE(geral->PossuiAtendimentoAberto(1, 1, 12, "O", contatos, 0));
    EXPECT_EQ(contatos, "");
}

TEST_F(Contatos, SettingsAndModuleState) {
    EXPECT_FALSE(geral->MostrarCampanhas());
    EXPECT_FALSE(geral->UtilizaIntegracaoCentralTelefonica());
    Executa({"insert into CAC_PARAMETRO (EMPRESA, REVENDA, MOSTRAR_CAMPANHAS, INTEGRACAO_CENTRAL_TELEFONICA)"
             " values (1, 1, 'S', 'N')"});
    EXPECT_TRUE(geral->MostrarCampanhas());
    EXPECT_FALSE(geral->UtilizaIntegracaoCentralTelefonica());

    geral->SetaLigacaoTelefonica(51, 33334444);
    EXPECT_EQ(geral->dmGeralServer->GetDDDLigacaoTelefonica(), 51);
    EXPECT_EQ(geral->NroLigacaoTelefonica(), 33334444);
    // The client's campaign pair and the server's are apart.
    geral->SetaNroCampanha(5, "O");
    geral->dmGeralServer->SetaNroCampanha(8, "V");
    QString tipo;
    EXPECT_EQ(geral->BuscaNroCampanha(tipo), 5);
    EXPECT_EQ(tipo, "O");
    EXPECT_EQ(geral->dmGeralServer->BuscaNroCampanha(tipo), 8);
    EXPECT_EQ(tipo, "V");
}

// Another holder with the e-mail (home, then work) or telephone (fixed, then mobile); dependants and the
// customer itself do not count.
TEST_F(Contatos, DuplicateChecks) {
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE)"
             " values (1, 'TITULAR A', null, 'a@x.com', 51, 11112222)",
             "insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_CASA, DDD_TELEFONE, TELEFONE)"
             " values (2, 'DEPENDENTE', 'D', 'b@x.com', 51, 33334444)",
             "insert into FAT_CLIENTE (CLIENTE, NOME, TIPO_DEPENDENTE, E_MAIL_TRABALHO, DDD_CELULAR, CELULAR)"
             " values (3, 'TITULAR C', 'T', 'c@x.com', 51, 999998888)"});
    struct Caso {
        const char *casa, *trabalho;
        int codCli;
        const char* nome;
    } emails[] = {
        {"a@x.com", "", 0, "TITULAR A"},        {"a@x.com", "c@x.com", 1, "TITULAR C"}, {"b@x.com", "", 0, ""},
        {"z@x.com", "c@x.com", 0, "TITULAR C"}, {"", "a@x.com", 0, "TITULAR A"},        {"x' or '1'='1", "", 0, ""},
    };
    for (const Caso& c : emails)
        EXPECT_EQ(geral->Procura_Email(c.casa, c.trabalho, c.codCli), c.nome) << c.casa;
    VigiaComandos();
    EXPECT_EQ(geral->Procura_Email("", "", 0), "");
    EXPECT_EQ(ContaComandos("FAT_CLIENTE"), 0);

    struct Fone {
        const char *ddd, *telefone, *dddCel, *celular;
        int codCli;
        const char* nome;
    } fones[] = {
        {"51", "11112222", "", "", 0, "TITULAR A"},
        {"51", "11112222", "", "", 1, ""},
        {"51", "33334444", "", "", 0, ""},
        {"51", "1", "51", "999998888", 0, "TITULAR C"},
        {"", "11112222", "51", "999998888", 0, "TITULAR C"},
        {"11", "11112222", "", "", 0, ""},
    };
    for (const Fone& f : fones)
        EXPECT_EQ(geral->Procura_Telefones(f.ddd, f.telefone, f.dddCel, f.celular, f.codCli), f.nome) << f.telefone;
    try {
        geral->Procura_Telefones("51", "1111-2222", "", "", 0);
        ADD_FAILURE();
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("1111-2222")) << e.Message.toStdString();
    }
    EXPECT_EQ(geral->BuscaNomeCliente(3), "TITULAR C");
    EXPECT_EQ(geral->BuscaNomeCliente(4), "");
}

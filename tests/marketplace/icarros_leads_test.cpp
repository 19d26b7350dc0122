#include "tests/marketplace/metodos_fixture.h"

#include "platform/data/catalog.h"
#include "platform/rtl/clock.h"

#include <QRegularExpression>

using namespace icarros;

namespace {

QByteArray SemLeads() {
    return R"({"Leads":[],"Status":{"Codigo":0,"Descricao":"OK"}})";
}

// Dealers with a plan quota: (1, 1) as 501, never searched, and (2, 5) as 777, last searched on 9 March at 10:30.
// Dealer 888 (3, 1) has plans without quota; (1, 2) is not on the marketplace.
class LeadsFixture : public MetodosFixture {
protected:
    void SetUp() override {
        MetodosFixture::SetUp();
        Exec("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, ID_NO_ICARROS, DTA_ULT_BUSCA_ICARROS_CONT) "
             "values (2, 5, '55444333000122', 'MG', '777', '2026-03-09 10:30:00')");
        Exec("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, ID_NO_ICARROS) values (3, 1, '1', 'PR', '888')");
        Exec("insert into ICA_PLANO_REVENDA (ID_DEALER, ID_PLANO, PRIORIDADE3) values (501, 1, 2)");
        Exec("insert into ICA_PLANO_REVENDA (ID_DEALER, ID_PLANO, PRIORIDADE1, PRIORIDADE5) values (777, 1, 0, 1)");
        Exec("insert into ICA_PLANO_REVENDA (ID_DEALER, ID_PLANO, PRIORIDADE1, RECURSO1) values (888, 1, 0, 9)");
        Exec("insert into VEI_VEICULO (EMPRESA, VEICULO, MODELO) values (1, 'V1', 'ARGO13')");
        Exec("insert into ICA_ANUNCIO (ID, EMPRESA, VEICULO) values (9001, 1, 'V1')");
    }

    QStringList Buscas() {
        return Rows("select EMPRESA, REVENDA, DTA_ULT_BUSCA_ICARROS_CONT from GER_REVENDA order by 1, 2");
    }

    rtl::ScopedClock relogio{QDateTime(QDate(2026, 3, 10), QTime(14, 0))};
};

} // namespace

// The dealers with a quota are searched from their start times; only a search that brought leads moves the
// dealer's date on; the pending sales are sent at the end, also when no dealer has a quota.
TEST_F(LeadsFixture, SearchStartsAndDatesPerDealer) {
    const struct {
        const char* nome;
        const char* quotas; // statement run before
        QStringList enviados;
        QStringList buscas;
    } casos[] = {
        {"no dealer with a quota",
         "update ICA_PLANO_REVENDA set PRIORIDADE3 = 0, PRIORIDADE5 = null",
         {},
         {"1|1|null", "1|2|null", "2|5|2026-03-09T10:30:00.000", "3|1|null"}},
        {"two dealers, leads for the first",
         "update ICA_PLANO_REVENDA set PRIORIDADE3 = 2 where ID_DEALER in (501, 777)",
         {R"(21	{"CNPJ":"12345678000199","DataInicio":"20260310000000","DealerID":501})",
          R"(21	{"CNPJ":"55444333000122","DataInicio":"20260309093000","DealerID":777})"},
         {"1|1|2026-03-10T14:00:00.000", "1|2|null", "2|5|2026-03-09T10:30:00.000", "3|1|null"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec(c.quotas);
        // The sales run ends every search: it puts the cancellation column back.
        Exec("alter table FAT_MOVIMENTO_VEICULO drop constraint FATMOVVEI_PENICA_CK");
        Exec("alter table FAT_MOVIMENTO_VEICULO drop PENDENTE_ICA");
        Reply("servico21.1.json", R"({"Leads":[{"nome":"Ana","leadsAnuncio":[{"leadId":5}]}],"Status":{"Codigo":0}})");
        Reply("servico21.2.json", SemLeads());
        TICarrosMetodosClass(true).ICarrosServico21(&conn);
        EXPECT_EQ(Journal().filter(QRegularExpression("^21\t")), c.enviados);
        EXPECT_EQ(Buscas(), c.buscas);
        EXPECT_TRUE(dal::CatalogHasColumn(&conn, "FAT_MOVIMENTO_VEICULO", "PENDENTE_ICA"));
    }
}

// Each lead becomes contact records, kept for the caller and written to the internal log.
TEST_F(LeadsFixture, LeadsBecomeContactRecords) {
    Exec("update ICA_PLANO_REVENDA set PRIORIDADE5 = 0 where ID_DEALER = 777");
    const QString longa(2100, QLatin1Char('x'));
    Reply(21, QStringLiteral(
                  R"({"Leads":[{"cpf":1234567890,"email":"ana@exemplo.com.br","nome":"Ana Lima","telefones":["11 99999-0000"],)"
                  R"("leadsAnuncio":[{"leadId":0,"mensagem":"ignorado"},)"
                  R"({"anuncioId":9001,"leadId":55,"mensagem":"  Ol\u00e1\n","precoVeiculo":45000,"titulo":"Argo 2020  "}],)"
                  R"("leadsFinanciamento":[{"anuncioId":"1 or 1=1","fichaFinanciamentoId":77,"mensagem":"%1","precoVeiculo":40000}]}],)"
                  R"("Status":{"Codigo":0}})")
                  .arg(longa)
                  .toUtf8());
    TICarrosMetodosClass metodos(true);
    metodos.ICarrosServico21(&conn);
    ASSERT_EQ(metodos.Contatos().size(), 2u);
    const QString anuncio = metodos.Contatos()[0]->AsJSON();
    EXPECT_EQ(anuncio, R"({"Empresa":1,"Revenda":1,"CidadeRevenda":"","Nome":"Ana Lima","DDD":0,"Telefone":0,)"
                       R"("Telefones":["11 99999-0000"],"CPF":1234567890,"Descricao":"Ol\u00e1\n\r\nArgo 2020",)"
                       R"("Interesse":"","Modelo":"ARGO13","Email":"ana@exemplo.com.br","LeadId":55,)"
                       R"("FinanciamentoId":0,"PrecoPretendido":45000})");
    const TContato& financiamento = *metodos.Contatos()[1];
    EXPECT_EQ(financiamento.FinanciamentoId, 77);
    EXPECT_EQ(financiamento.PrecoPretendido, 40000);
    EXPECT_EQ(financiamento.Modelo, ""); // an ad id that is not a number reaches no statement
    EXPECT_EQ(financiamento.Descricao, longa.left(2000));
    QStringList log = Rows("select CONTEUDO from LOG");
    log.sort();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "0001 - " + anuncio);
    EXPECT_TRUE(log[1].startsWith(R"(0002 - {"Empresa":1,"Revenda":1,)"));
}

// Service 20 asks for dealer 1 of company 1, and sends nothing when it is not on the marketplace; a reply that is
// not JSON takes the error path of service 21.
TEST_F(LeadsFixture, LeadsOfTheFirstDealerAndErrors) {
    Reply(20, SemLeads());
    TICarrosMetodosClass metodos(true);
    metodos.ICarrosServico20(&conn);
    EXPECT_EQ(metodos.Retorno(), QString::fromLatin1(SemLeads()));
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA", R"(20	{"CNPJ":"12345678000199","DealerID":501})"}));

    Exec("update GER_REVENDA set ID_NO_ICARROS = null where EMPRESA = 1 and REVENDA = 1");
    metodos.ICarrosServico20(&conn);
    EXPECT_TRUE(Journal().isEmpty());

    Reply(21, "Service Unavailable");
    const QString erro = Raised([&] { metodos.ICarrosServico21(&conn); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Obtém Leads Desde Data]: "))) << qPrintable(erro);
    EXPECT_TRUE(metodos.Retorno().startsWith(R"({"Erro":"Erro ao processar servi\u00e7o [Obt\u00e9m Leads Desde Data]: )"));
}

// The session's company and dealer: the user's default dealer, the dealer checks with the processing date,
// and the dealer's settings copied into the session.
#include "platform/rtl/sysutils.h"
#include "session/dados_gerais_sessao.h"
#include "tests/data/general/usuarios_fixture.h"
#include "utilities/zubo_utils.h"

using rtl::EncodeDate;

namespace {

// A general module whose database date is fixed (the only thing the month rule reads from it).
class DataBDFixa : public IDadosGeraisSessao {
public:
    explicit DataBDFixa(rtl::TDateTime data) : data_(data) {}
    dal::TClientDataSet* DataSet(const QString&) override { return nullptr; }
    rtl::TDateTime DataBD() override { return data_; }
    rtl::TDateTime DataHoraBD(bool, bool) override { return data_; }
    bool PermissaoFuncao(int, int) override { return true; }
    void DescartaPermissoes() override {}

private:
    rtl::TDateTime data_;
};

} // namespace

// The cases fit one rule: the only valid processing month is the earlier of the month after
// closing and the database's month. For example, with closing on 30 June and the database on 20
// August, July is the valid month. With closing on 31 August and the same database date, August is
// the valid month.
TEST(DadosRevenda, ProcessingMonthRule) {
    // One row of the table: the closing date, the date the stub reports as the database's, the
    // processing date tried, and whether that processing date must be refused.
    struct Caso {
        rtl::TDateTime encerramento, banco, processamento;
        bool invalida;
    } casos[] = {
        {EncodeDate(2017, 7, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 8, 1), false},
        {EncodeDate(2017, 7, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 8, 31), false},
        {EncodeDate(2017, 7, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 7, 31), true}, // database month later
        {EncodeDate(2017, 7, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 9, 1), true},  // after the database month
        {EncodeDate(2017, 8, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 8, 5), false},
        {EncodeDate(2017, 8, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 9, 5), true},
        {EncodeDate(2017, 6, 30), EncodeDate(2017, 8, 20), EncodeDate(2017, 7, 10), false}, // the month after closing
        {EncodeDate(2017, 6, 30), EncodeDate(2017, 8, 20), EncodeDate(2017, 8, 10), true},
        {EncodeDate(2017, 8, 31), EncodeDate(2017, 8, 20), EncodeDate(2017, 7, 10), true}, // before the closing
        {EncodeDate(2016, 12, 31), EncodeDate(2017, 1, 3), EncodeDate(2017, 1, 2), false}, // across the year
    };
    // A local application object, so this test needs no database: the month rule reads only the
    // two dates set here and the registered module's database date.
    TAplicacao aplicacao;
    // The module registered before the loop is kept so it can be put back afterwards. Each stub is
    // destroyed at the end of its iteration, so without the restore the registration would point
    // at a dead object.
    IDadosGeraisSessao* antes = DadosGeraisSessaoDefinidos();
    for (const Caso& c : casos) {
        // A new stub for each case is registered before the dates are set, so the check reads this
        // case's database date.
        DataBDFixa geral(c.banco);
        DefineDadosGeraisSessao(&geral);
        aplicacao.SetDataEncerramento(c.encerramento);
        aplicacao.SetDataProcessamento(c.processamento);
        // On failure the closing and processing dates are printed, so the failing row can be
        // found.
        EXPECT_EQ(aplicacao.DataProcessamentoInvalida(), c.invalida)
            << rtl::DateToStr(c.encerramento).toStdString() << " " << rtl::DateToStr(c.processamento).toStdString();
    }
    DefineDadosGeraisSessao(antes);
}

// Each test starts from empty company, dealer, link, function, parameter and user tables, logged
// in as user 5. Company 1 / dealer 2 has a parts parameter row closed on the last day of the
// previous month, and the processing date is today.
class DadosRevendaBanco : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"GER_USUARIO_REVENDA", "GER_FUNCAO_USUARIO", "GER_REVENDA", "GER_EMPRESA", "PEC_PARAMETRO",
               "VEI_PARAMETRO", "GER_USUARIO"});
        // User 5 is the one the link and function rows inserted by the tests refer to.
        aplicacao->SetUsuario(5);
        hoje = rtl::Date();
        // Closed last month: this month is the one to work in.
        Sql(QString("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO, PCT_POLITICA_1) values (1, 2, "
                    "'%1', 5)")
                .arg(rtl::FormatDateTime("yyyy-mm-dd", PrimeiroDiaMes(hoje) - 1)));
        aplicacao->SetDataProcessamento(hoje);
    }
    // Company 1 with dealer 1 (whose name becomes the company name) and dealer 2, whose row fills
    // every setting the session copies; the tests select dealer 2.
    void Empresas() {
        Executa(
            {"insert into GER_EMPRESA (EMPRESA) values (1)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (1, 1, 'Matriz Ltda')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, CLIENTE, REVENDA_MONTADORA, RAZAO_SOCIAL, NOME_FANTASIA,"
             " QDT_HORAS_DIF_SERVIDOR, MARCA, TIPO_MARCA, DIR_ARQUIVOS, DIR_ARQUIVOS_EXPORTACAO, EXTENSAO_RELATORIO, "
             "UF,"
             " ESTPECAS_ST, IPI_VENDA, USA_PAF_ECF, HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE, NFCE_ENDERECO) values"
             " (1, 2, '11222333000181', 77, 'S', 'Filial Ltda', 'Filial', 3, 'VW', 'A', '/dados', '/exporta', 1, 'RS',"
             " 'S', 'N', 'S', 'N', 'abc', 'S', 'http://nfce')"});
    }
    rtl::TDateTime hoje = 0;
};

TEST_F(DadosRevendaBanco, DefaultDealerOfTheUser) {
    // Set to -1 first, so that the values checked after a successful search must have been written
    // by it.
    aplicacao->SetCaixaUsuarioRevenda(-1);
    aplicacao->SetImpressoraUsuarioRomaneio(-1);
    // With no links the search fails. When asked to show messages it raises error 2009 as an error
    // dialog; when silent it shows nothing.
    EXPECT_FALSE(aplicacao->BuscaRevendaPadraoUsuario("", "", true));
    EXPECT_EQ(
        dialogs->texts(),
        QStringList{"[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."});
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    dialogs->clear();
    EXPECT_FALSE(aplicacao->BuscaRevendaPadraoUsuario("", "", false));
    EXPECT_TRUE(dialogs->shown().empty());

    // Two links, neither the default: the first one.
    Executa(
        {"insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA) values (5, 1, 3, 30, '33')",
         "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, CAIXA, IMPRESSORA) values (5, 1, 4, 40, '44')"});
    // No link has PADRAO = 'S', so the first one (dealer 3) is taken. Its IMPRESSORA text '33'
    // comes back as the integer 33.
    ASSERT_TRUE(aplicacao->BuscaRevendaPadraoUsuario("", "", true));
    EXPECT_EQ(QList<int>({aplicacao->Empresa(), aplicacao->Revenda(), aplicacao->CaixaUsuarioRevenda(),
                          aplicacao->ImpressoraUsuarioRomaneio()}),
              QList<int>({1, 3, 30, 33}));
    // The one marked "S" wins.
    Executa({"update GER_USUARIO_REVENDA set PADRAO = 'S' where REVENDA = 4"});
    ASSERT_TRUE(aplicacao->BuscaRevendaPadraoUsuario("", "", true));
    EXPECT_EQ(
        QList<int>({aplicacao->Revenda(), aplicacao->CaixaUsuarioRevenda(), aplicacao->ImpressoraUsuarioRomaneio()}),
        QList<int>({4, 40, 44}));
    // Command-line values: taken; the cash desk and printer come from their link, when there is one.
    ASSERT_TRUE(aplicacao->BuscaRevendaPadraoUsuario("2", "9", true));
    EXPECT_EQ(QList<int>({aplicacao->Empresa(), aplicacao->Revenda(), aplicacao->CaixaUsuarioRevenda()}),
              QList<int>({2, 9, 40}));
    // Company 1 / dealer 3 does have a link, so its cash desk 30 and printer 33 are used.
    ASSERT_TRUE(aplicacao->BuscaRevendaPadraoUsuario("1", "3", true));
    EXPECT_EQ(
        QList<int>({aplicacao->Revenda(), aplicacao->CaixaUsuarioRevenda(), aplicacao->ImpressoraUsuarioRomaneio()}),
        QList<int>({3, 30, 33}));
    // Only one of the two values: the links decide.
    ASSERT_TRUE(aplicacao->BuscaRevendaPadraoUsuario("2", "", true));
    EXPECT_EQ(aplicacao->Revenda(), 4);
}

TEST_F(DadosRevendaBanco, RefusalsInOrder) {
    // Function 247 is the date-change right named in error 2454, granted here so the other-day
    // case below can pass once.
    Executa({"insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (5, 247)"});
    aplicacao->SetEmpresa(1);
    aplicacao->SetRevenda(2);
    // Each refusal is checked in both modes, and the message is kept in sPbMsgBrisarWeb each time.
    // The company and dealer sets are then closed, so the next call reads the rows inserted since.
    auto recusa = [&](const QString& esperado) {
        dialogs->clear();
        EXPECT_FALSE(aplicacao->BuscaDadosRevenda(true));
        EXPECT_EQ(dialogs->texts(), QStringList{esperado});
        EXPECT_EQ(aplicacao->sPbMsgBrisarWeb(), esperado);
        // Without messages the same refusal is kept, and nothing is shown.
        dialogs->clear();
        EXPECT_FALSE(aplicacao->BuscaDadosRevenda(false));
        EXPECT_TRUE(dialogs->shown().empty());
        EXPECT_EQ(aplicacao->sPbMsgBrisarWeb(), esperado);
        geral->cdsEmpresa->Close();
        geral->cdsRevenda->Close();
    };
    // The checks run in order: no company at all (2005), the session's company 1 missing (2006),
    // no dealer at all (2007), and the session's dealer 2 missing (2008).
    recusa("[Erro 2005] Nenhuma empresa cadastrada.");
    Executa({"insert into GER_EMPRESA (EMPRESA) values (2)"});
    recusa("[Erro 2006] Empresa não encontrada. Código [1]");
    Executa({"insert into GER_EMPRESA (EMPRESA) values (1)"});
    recusa("[Erro 2007] Nenhuma revenda cadastrada.");
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 5)"});
    recusa("[Erro 2008] Revenda não encontrada. Código [2]");
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 2)"});
    // Next month is after the database's month.
    aplicacao->SetDataProcessamento(IncrementaMeses(hoje, 1));
    // The message carries the closing date, the last day of the previous month.
    recusa("[Erro 2052] Mês/Ano da Data de entrada não pode ser diferente do mês/ano de processamento. Data "
           "Processamento [" +
           rtl::DateToStr(PrimeiroDiaMes(hoje) - 1) + "].");
    // Another day than the database's needs the date-change function; a right revoked in the database is seen
    // at once, as the call reads the rights again.
    const rtl::TDateTime outroDia = hoje + (rtl::MonthOf(hoje + 1) == rtl::MonthOf(hoje) ? 1 : -1);
    aplicacao->SetDataProcessamento(outroDia);
    // Accepted because user 5 still holds function 247.
    ASSERT_TRUE(aplicacao->BuscaDadosRevenda(true));
    Executa({"delete from GER_FUNCAO_USUARIO"});
    // The grant was deleted after the previous call, yet this call is refused, so the rights are
    // read from the database again.
    recusa("[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento.(Função 247)");
    aplicacao->SetDataProcessamento(hoje);
    // Today needs no right, so the same user is accepted again.
    EXPECT_TRUE(aplicacao->BuscaDadosRevenda(true));
}

TEST_F(DadosRevendaBanco, DealerSettingsCopiedIntoTheSession) {
    Empresas();
    aplicacao->SetEmpresa(1);
    aplicacao->SetRevenda(2);
    ASSERT_TRUE(aplicacao->BuscaDadosRevenda(true));
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(aplicacao->sPbMsgBrisarWeb(), "");
    // The company name comes from dealer 1's RAZAO_SOCIAL. Once dealer 1 is deleted, it reads
    // empty.
    EXPECT_EQ(aplicacao->NomeEmpresa(), "Matriz Ltda");
    // EXTENSAO_RELATORIO 1 gives ".pdf" and NFCE_ENDERECO feeds UrlSivornClient.
    EXPECT_EQ(QStringList({aplicacao->CNPJ(), aplicacao->RevendaMontadora(), aplicacao->RazaoSocial(),
                           aplicacao->NomeFantasia(), aplicacao->Marca(), aplicacao->TipoMarca(),
                           aplicacao->DirArquivos(), aplicacao->DirArquivosExportacao(),
                           aplicacao->Extensao_agendaProc(), aplicacao->UFRevenda(), aplicacao->UrlSivornClient()}),
              QStringList({"11222333000181", "S", "Filial Ltda", "Filial", "VW", "A", "/dados", "/exporta", ".pdf",
                           "RS", "http://nfce"}));
    EXPECT_EQ(aplicacao->ClienteRevenda(), 77);
    EXPECT_EQ(aplicacao->QtdHorasDifServidor(), 3);
    // 'S' columns read as true and 'N' as false. A non-null ID_NO_ICARROS counts as true. BrisarVW
    // is true with TIPO_MARCA 'A'.
    EXPECT_EQ(QList<bool>({aplicacao->Regime_Pecas_ST(), aplicacao->Tributa_IPI_Pecas(), aplicacao->UsaPAFECF(),
                           aplicacao->Homologacao(), aplicacao->IntegraICarros(), aplicacao->UsaNFCe(),
                           aplicacao->BrisarVW()}),
              QList<bool>({true, false, true, false, true, true, true}));
    EXPECT_DOUBLE_EQ(aplicacao->Politica_1(), 0.05); // the dealer's policies were read too
    // The closing date comes from the PEC_PARAMETRO row written in SetUp.
    EXPECT_EQ(aplicacao->DataEncerramento(), PrimeiroDiaMes(hoje) - 1);

    // A dealer of another brand type, without dealer 1 in its company: settings follow the new row.
    Executa({"update GER_REVENDA set TIPO_MARCA = 'P', EXTENSAO_RELATORIO = 0, ID_NO_ICARROS = null, USA_NFCE = 'N'"
             " where REVENDA = 2",
             "delete from GER_REVENDA where REVENDA = 1"});
    // The dealer set is closed so the next search re-reads the changed row instead of the one
    // already loaded.
    geral->cdsRevenda->Close();
    ASSERT_TRUE(aplicacao->BuscaDadosRevenda(true));
    EXPECT_EQ(aplicacao->NomeEmpresa(), "");
    // EXTENSAO_RELATORIO 0 gives ".rpf". With TIPO_MARCA 'P', BrisarVW turns false even though
    // MARCA is still 'VW'.
    EXPECT_EQ(aplicacao->Extensao_agendaProc(), ".rpf");
    EXPECT_FALSE(aplicacao->BrisarVW());
    EXPECT_FALSE(aplicacao->IntegraICarros());
    EXPECT_FALSE(aplicacao->UsaNFCe());
}

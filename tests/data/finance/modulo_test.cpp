// The financial-integration module on the frame: its components, the finance library's life cycle and the
// before-open rewrite of its data sets on SQL Server.
#include <QTemporaryDir>

#include "data/general/module_libraries.h"
#include "platform/os/dynamic_library.h"
#include "tests/data/finance/fixture.h"

using namespace dal;

// Modulo adds nothing to FinanceiroFixture, so each test runs on the fixture's connection, general
// module, dialog recorder and journal reader.
class Modulo : public FinanceiroFixture {};

TEST_F(Modulo, ComponentsCarryTheirNamesAndOnlyTheAuxiliaryQueriesHaveProviders) {
    TdmIntegracaoFinanceiraServer& m = FinanceiroFixture::Modulo();
    EXPECT_EQ(m.objectName(), "dmIntegracaoFinanceiraServer");
    // The module puts itself in the global dmIntegracaoFinanceiraServer. The creation test checks
    // that destroying the module clears this pointer again.
    EXPECT_EQ(dmIntegracaoFinanceiraServer, &m);
    const QStringList sds{"sdsInformacaoNota",
                          "sdsCondicoesNota",
                          "sdsCondicaoDias",
                          "sdsFormaPagamento",
                          "sdsInformacaoFormula",
                          "sdsCondicaoDiasPolitica",
                          "sdsTaxaAdministradora",
                          "sdsParametro",
                          "sdsIntegraFinanceiro",
                          "sdsAux",
                          "sdsAuxA",
                          "sdsAuxiliar",
                          "sdsAuxiliarA",
                          "sdsAuxiliarB",
                          "sdsTitulosLancados",
                          "sdsSaldoCaixa",
                          "sdsDevolucoes",
                          "sdsPagamentos",
                          "sdsVeiPagamento",
                          "sdsInformacaoVeiculo",
                          "sdsPagamentoPorConta"};
    for (const QString& nome : sds) {
        auto* ds = m.FindComponentAs<TSQLDataSet>(nome);
        ASSERT_NE(ds, nullptr) << nome.toStdString();
        EXPECT_EQ(ds->SQLConnection(), conexao->SQLConnection) << nome.toStdString();
        // Every data set in the list starts with empty command text and shares the fixture's SQL
        // connection.
        EXPECT_TRUE(ds->CommandText().isEmpty()) << nome.toStdString();
        // The prefix test picks out sdsAuxiliar, sdsAuxiliarA and sdsAuxiliarB. The data sets
        // sdsAux and sdsAuxA do not start with "sdsAuxiliar", so they must have no provider.
        const bool provedor = nome.startsWith("sdsAuxiliar");
        // The provider's name replaces the three-letter "sds" prefix with "dsp". For example,
        // "sdsAuxiliarA".mid(3) gives "AuxiliarA", so the provider looked up is "dspAuxiliarA".
        TDataSetProvider* dsp = m.FindProvider("dsp" + nome.mid(3));
        EXPECT_EQ(dsp != nullptr, provedor) << nome.toStdString();
        if (dsp) {
            EXPECT_TRUE(dsp->Options & poAllowCommandText);
        }
    }
    // This only checks that these client data sets exist. Their names do not match the sds list
    // one for one: cdsTitulosPolitica and cdsComandosds have no sds partner.
    for (const char* nome :
         {"cdsInformacaoNota", "cdsCondicoesNota", "cdsCondicaoDias", "cdsFormaPagamento", "cdsInformacaoFormula",
          "cdsCondicaoDiasPolitica", "cdsTitulosPolitica", "cdsTitulosLancados", "cdsDevolucoes", "cdsPagamentos",
          "cdsPagamentoPorConta", "cdsComandosds"})
        EXPECT_NE(m.FindComponentAs<TClientDataSet>(nome), nullptr) << nome;
}

TEST_F(Modulo, CreationStartsTheFinanceLibraryAndDestructionEndsIt) {
    QString versao;
    {
        // The inner block limits the unique_ptr's life, so the module is destroyed and the library
        // ended before the checks that follow the block.
        auto m = std::unique_ptr<TdmIntegracaoFinanceiraServer>(
            CriaDmIntegracaoFinanceira(nullptr, conexao.get(), geral.get()));
        EXPECT_FALSE(m->bPbEncerraAplicacao);
        EXPECT_EQ(m->iPvIDSessao, TServerModule::IdSessaoServidor());
        // Creating the module writes exactly one journal entry for the library, and no dialog is
        // shown.
        EXPECT_EQ(Diario("ZqFinanceiro01", "Financeiro01"), QStringList{"Inicializa 0 3.03U01"});
        EXPECT_TRUE(dialogs->shown().empty());
    }
    EXPECT_EQ(dmIntegracaoFinanceiraServer, nullptr);
    EXPECT_EQ(Diario("ZqFinanceiro01", "Financeiro01"), QStringList{"Finaliza 0"});

    // A library that never started this session refuses to end it: the module swallows the error.
    EXPECT_NO_THROW({ TdmIntegracaoFinanceiraServer sem(nullptr, conexao.get(), geral.get()); });
    EXPECT_EQ(Diario("ZqFinanceiro01", "Financeiro01"), QStringList{"Finaliza 0"});
}

TEST_F(Modulo, RefusedDatabaseVersionShowsTheFrameMessageWithTheLibraryFile) {
    qputenv("ZQFINANCEIRO01_VERSOES", "9.99U99");
    auto m =
        std::unique_ptr<TdmIntegracaoFinanceiraServer>(CriaDmIntegracaoFinanceira(nullptr, conexao.get(), geral.get()));
    // A refused version does not stop creation. The module is still returned, flagged to end the
    // application, and the message names the library's .dll file.
    EXPECT_TRUE(m->bPbEncerraAplicacao);
    EXPECT_EQ(dialogs->texts(),
              QStringList{"Versão da DLL ZqFinanceiro01.dll 3.03.0001 incompatível com banco versão 3.03U01"});
}

TEST_F(Modulo, MissingFinanceLibraryNamesItsFileAndLeavesNoModule) {
    QTemporaryDir vazia;
    // An empty temporary folder has no library to load, so creation throws. The message then names
    // the platform file libZqFinanceiro01.so.
    SetModuleLibraryFolder(vazia.path());
    try {
        delete CriaDmIntegracaoFinanceira(nullptr, conexao.get(), geral.get());
        ADD_FAILURE() << "no error";
    } catch (const os::ELibraryError& e) {
        EXPECT_TRUE(e.Message.contains("libZqFinanceiro01.so")) << e.Message.toStdString();
    }
    // After a failed load no module is left in the global pointer.
    EXPECT_EQ(dmIntegracaoFinanceiraServer, nullptr);
    // Clearing the folder sits after the catch, so it runs whether or not creation threw.
    SetModuleLibraryFolder(QString());
}

// On SQL Server a data set with parameters and a nested select gets its values written behind markers; each
// open writes the current values and each close puts the parameterised text back.
TEST_F(Modulo, SqlServerWritesParameterValuesBehindMarkersAndRestoresTheText) {
    // Both the application's database name and the connection's kind are set to SQL Server.
    // Recording keeps each statement sent, so the test can check the actual text.
    aplicacao->SetBancoDados("SQLSERVER");
    auto gravadora = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    gravadora->SQLConnection->SetDatabaseKind(dkSQLServer);
    gravadora->SQLConnection->SetRecording(true);
    TdmIntegracaoFinanceiraServer m(nullptr, gravadora.get(), nullptr);
    const QString texto = "select TITULO from FIN_TITULO where CLIENTE = :CLIENTE and TIPO in"
                          " (select TIPO from FIN_REFCRUZADA where TIPO_COBRANCA = :COBRANCA)";
    m.sdsAuxiliar->SetCommandText(texto);
    m.sdsAuxiliar->ParamByName("CLIENTE")->SetAsInteger(100);
    m.sdsAuxiliar->ParamByName("COBRANCA")->SetAsString("D'A");
    m.sdsAuxiliar->Open();
    EXPECT_EQ(m.sdsAuxiliar->CommandText(),
              "select TITULO from FIN_TITULO where CLIENTE = /*CLIENTE*/'100' and TIPO in"
              " (select TIPO from FIN_REFCRUZADA where TIPO_COBRANCA = /*COBRANCA*/'D''A')");
    // While the data set is open it has no parameters, because the values are now part of the
    // text.
    EXPECT_EQ(m.sdsAuxiliar->Params().Count(), 0);
    m.sdsAuxiliar->Close();
    // Closing puts back the text with parameters, so ParamByName works again for the next open.
    EXPECT_EQ(m.sdsAuxiliar->CommandText(), texto);

    m.sdsAuxiliar->ParamByName("CLIENTE")->SetAsInteger(200);
    m.sdsAuxiliar->ParamByName("COBRANCA")->SetAsString("S");
    m.sdsAuxiliar->Open();
    // The recorded statement shows that the second open sent the new values '200' and 'S', not the
    // ones from the first open.
    EXPECT_EQ(gravadora->SQLConnection->RecordedStatements().last().Text.trimmed(),
              "select TITULO from FIN_TITULO where CLIENTE = /*CLIENTE*/'200' and TIPO in"
              " (select TIPO from FIN_REFCRUZADA where TIPO_COBRANCA = /*COBRANCA*/'S')");
    m.sdsAuxiliar->Close();
    EXPECT_EQ(m.sdsAuxiliar->CommandText(), texto);
}

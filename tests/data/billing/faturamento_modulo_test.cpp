// The billing module pair: its catalogue on the real database (every fixed text opens, every keyed provider
// applies by its key, the views give their columns), the before-open rewrite and command store on a
// recording SQL Server connection, the run-time customer name, and the life of the module library.
#include <QDateTime>
#include <QSet>

#include "data/general/module_libraries.h"
#include "platform/data/provider.h"
#include "platform/data/standard_handlers.h"
#include "platform/os/dynamic_library.h"
#include "platform/data/values.h"
#include "platform/rtl/date_time.h"
#include "tests/data/billing/faturamento_fixture.h"

using namespace dal;

namespace {

// True when a command text holds the literal filter "EMPRESA = -1"; the keyed-provider test skips
// every text that holds it rather than applying rows through it.
bool Marcador(const QString& texto) {
    return texto.contains("EMPRESA = -1");
}

} // namespace

// Gives these tests their own suite name; the tables, session, dialogs and billing module all come
// from the shared fixture's set-up.
class FaturamentoModulo : public FaturamentoTest {};

TEST_F(FaturamentoModulo, CatalogueBindsEveryClientDataSetByName) {
    TdmFaturamento& f = Fat();
    TdmFaturamentoServer* srv = f.dmFaturamentoServer;
    // The server side has one SQL data set more than it has providers, and none of the providers
    // is named dspConsultaLoc.
    EXPECT_EQ(srv->ComponentsOf<TSQLDataSet>().size(), 121u);
    EXPECT_EQ(srv->ComponentsOf<TDataSetProvider>().size(), 120u);
    EXPECT_EQ(srv->FindProvider("dspConsultaLoc"), nullptr);
    // 119 client data sets and the four DML data sets.
    EXPECT_EQ(f.ComponentsOf<TClientDataSet>().size(), 123u);
    // The client data sets are bound to their providers by name: the "cds" prefix becomes "dsp",
    // as in cdsConClienteLivro and dspConClienteLivro.
    EXPECT_EQ(f.cdsConClienteLivro->Provider(), srv->FindProvider("dspConClienteLivro"));
    EXPECT_EQ(f.cdsAuxB->Provider(), srv->FindProvider("dspAuxB"));
    // The client-side sdsAuxB and sdsCon are also bound to server providers; sdsCon runs as
    // client-server on the fixture's connection.
    EXPECT_EQ(f.sdsAuxB->Provider(), srv->FindProvider("dspAuxB"));
    EXPECT_EQ(f.sdsCon->Provider(), srv->FindProvider("dspCon"));
    EXPECT_EQ(f.sdsCon->Tecnologia(), cnx::tClientServer);
    EXPECT_EQ(f.sdsCon->SQLConnection(), Conexao());
    // cdsDespesaRateioCalc is the one client data set with no provider, so the loop below excludes
    // it and requires a provider on every other one.
    EXPECT_EQ(f.cdsDespesaRateioCalc->Provider(), nullptr);
    for (TClientDataSet* cds : f.ComponentsOf<TClientDataSet>())
        if (cds != f.cdsDespesaRateioCalc) EXPECT_NE(cds->Provider(), nullptr) << cds->Name().toStdString();
    // On a fresh module the changed-password flag is false and cdsLcDelete is not set.
    EXPECT_FALSE(f.bPbSenhaAlterada);
    EXPECT_EQ(f.cdsLcDelete, nullptr);
}

// Opens every data set in the server catalogue whose command text is fixed, through its client
// twin.
TEST_F(FaturamentoModulo, EveryFixedTextDataSetOpens) {
    TdmFaturamento& f = Fat();
    int abertos = 0;
    for (const TServerDataSet& d : TdmFaturamentoServer::DataSets()) {
        // An empty text is set at run time, so there is nothing to open.
        if (d.CommandText.isEmpty()) continue;
        // The twin's name swaps the three-letter prefix: "sdsVendedor" gives "cds" + "Vendedor" =
        // "cdsVendedor".
        auto* cds = f.FindComponentAs<TClientDataSet>("cds" + d.Name.mid(3));
        ASSERT_NE(cds, nullptr) << d.Name.toStdString();
        // A failing open is recorded without stopping the loop, so the remaining data sets are
        // still tried and this one is still closed.
        try {
            Abre(cds);
        } catch (const std::exception& e) {
            ADD_FAILURE() << d.Name.toStdString() << ": " << e.what();
        }
        EXPECT_TRUE(cds->Active()) << d.Name.toStdString();
        cds->Close();
        ++abertos;
    }
    // A floor on the count, so that a filter skipping most of the catalogue cannot pass unnoticed.
    EXPECT_GE(abertos, 90);
}

// Each keyed provider over a fixed text applies an insert, an edit of its last key field and a delete, found by
// the key fields the after-open step marked, leaving another row alone.
TEST_F(FaturamentoModulo, KeyedProvidersApplyInsertEditAndDeleteByTheirKey) {
    TdmFaturamento& f = Fat();
    QSet<QString> comChave;
    // Gathers the name of every data set that appears in a key list; a data set without one has no
    // marked key fields to find rows by.
    for (const auto& c : TdmFaturamentoServer::Chaves())
        for (const QString& n : c.DataSets) comChave << n;
    int aplicados = 0;
    for (const TServerDataSet& d : TdmFaturamentoServer::DataSets()) {
        // Only fixed, unmarked texts updated by key alone are applied; every other data set is
        // skipped.
        if (d.CommandText.isEmpty() || Marcador(d.CommandText) || d.UpdateMode != upWhereKeyOnly ||
            !comChave.contains(d.Name))
            continue;
        SCOPED_TRACE(d.Name.toStdString());
        // The provider takes the "dsp" prefix on the same stem, and the table is the one named in
        // the data set's SQL text.
        AplicaPelaChave(f.dmFaturamentoServer->FindProvider("dsp" + d.Name.mid(3)),
                        TDataSetProvider::TableNameFromSQL(d.CommandText));
        ++aplicados;
    }
    // At least 60 providers must take part, so the filters above cannot empty the run.
    EXPECT_GE(aplicados, 60);
}

// The fiscal-operation and entry-operation views and the parts and services of a work order, on one small set
// of rows.
TEST_F(FaturamentoModulo, ViewsReturnTheirColumns) {
    // The first transaction is an entry and the second an exit inactive for queries. Fiscal code
    // 1102 is tied to PR, category 3 and situation N. Code 5102 is tied to SP and category 9,
    // which have no state, category or situation rows. Tax code 10 has fiscal operation T and code
    // 20 has I. Work order 900 has two part lines and one service line.
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, DES_TIPO_TRANSACAO, UTILIZA_PECAS, "
             "INATIVO_CONSULTAS, GERAR_FICHA_INDIVIDUAL) values ('E1', 'E', 'ENTRADA', 'S', null, 'N')",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, DES_TIPO_TRANSACAO, INATIVO_CONSULTAS) "
             "values ('S1', 'S', 'SAIDA INATIVA', 'S')",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, DES_CODFISCAL_OPERACAO, "
             "ALIQUOTA_ICMS) values (1, 1, 1102, 'COMPRA', 18)",
             "insert into FAT_CODFISCAL_OPERACAO (EMPRESA, REVENDA, CODFISCAL_OPERACAO, DES_CODFISCAL_OPERACAO) "
             "values (1, 1, 5102, 'VENDA')",
             "insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (3, 'REVENDEDOR')",
             "insert into GER_ESTADO (UF, NOME) values ('PR', 'PARANA')",
             "insert into VEI_SITUACAO (EMPRESA, SITUACAO, DES_SITUACAO) values (1, 'N', 'NOVO')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 10, 'T')",
             "insert into GER_CODIGO_TRIBUTACAO (EMPRESA, CODIGO_TRIBUTACAO, OPERACAO_FISCAL) values (1, 20, 'I')",
             "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
             "CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO, SITUACAO) "
             "values (1, 1, 'E1', 'PR', 3, 10, 20, 1102, 'N')",
             "insert into FAT_REF_CODIGO_FISCAL (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, "
             "CODIGO_TRIBUTACAO_ORI, CODIGO_TRIBUTACAO, CODFISCAL_OPERACAO) values (1, 1, 'S1', 'SP', 9, 10, 10, 5102)",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE) "
             "values (1, 55, 'P55', 'FILTRO')",
             "insert into OFI_TIPO_SERVICO (EMPRESA, REVENDA, TIPO_SERVICO, TIPO_SERVICO_OS) values (1, 1, 'G', 'GAR')",
             "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, "
             "QUANTIDADE, VAL_UNITARIO, VAL_DESCONTO) values (1, 1, 900, 1, 55, 'G', 3, 10, 2.5)",
             "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, ITEM_ESTOQUE, QUANTIDADE, "
             "VAL_UNITARIO) values (1, 1, 900, 2, 55, 2, 4)",
             "insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA) values (1, 'MO1', 'TROCA')",
             "insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, CODIGO_TRIBUTACAO, MODELO_SERVICO) "
             "values (1, 70, 'MO1', 40, 'M')",
             "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, SERVICO, TIPO_SERVICO, QUANTIDADE, VAL_SERVICO, "
             "VAL_DESCONTO) values (1, 1, 900, 70, 'G', 2, 50, 10)"});
    TdmFaturamento& f = Fat();
    // Company 1, dealer 1: the parameters every view below is opened with.
    const QVariantMap er{{"EMPRESA", 1}, {"REVENDA", 1}};
    struct Caso {
        TClientDataSet* cds;
        int colunas;
        QStringList linhas;
    } casos[] = {
        {f.cdsOperacao, 44, {"1102 E1 PR 3 T NOVO COMPRA ENTRADA REVENDEDOR PARANA", "5102 S1 SP 9 T  VENDA SAIDA INATIVA  "}},
        {f.cdsOperacaoa, 44, {"1102 E1 PR 3 T NOVO COMPRA ENTRADA REVENDEDOR PARANA"}},
        {f.cdsOperacaoEV, 22, {"1102 E1 PR 3 I  COMPRA ENTRADA  "}},
        {f.cdsOperacaoEVa, 22, {"1102 E1 PR 3 I  COMPRA ENTRADA  "}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        Abre(k.cds, er);
        EXPECT_EQ(k.cds->FieldCount(), k.colunas);
        QStringList linhas;
        for (k.cds->First(); !k.cds->Eof(); k.cds->Next()) {
            // A field the view lacks reads as empty, so one ten-column line format serves both the
            // 44- and the 22-column views.
            auto v = [&](const char* n) { return k.cds->FindField(n) ? k.cds->FieldByName(n)->AsString() : QString(); };
            linhas << QStringList{v("CODFISCAL_OPERACAO"), v("TIPO_TRANSACAO"), v("UF"), v("CATEGORIA"),
                                  v("OPERACAO_FISCAL"), v("DES_SITUACAO"), v("DES_CODFISCAL_OPERACAO"),
                                  v("DES_TIPO_TRANSACAO"), v("DES_CATEGORIA_CLIENTE"), v("NOME")}
                          .join(' ');
        }
        EXPECT_EQ(linhas, k.linhas);
    }
    // cdsOperacaoEV is still on its only row after the loop; that row carries E1's
    // GERAR_FICHA_INDIVIDUAL.
    EXPECT_EQ(f.cdsOperacaoEV->FieldByName("GERAR_FICHA_INDIVIDUAL")->AsString(), "N");

    // Parts of work order 900 in launch order.
    Abre(f.cdsConPecaOS, {{"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_OS", 900}});
    QStringList pecas;
    for (f.cdsConPecaOS->First(); !f.cdsConPecaOS->Eof(); f.cdsConPecaOS->Next())
        pecas << QStringList{f.cdsConPecaOS->FieldByName("ITEM_ESTOQUE_PUB")->AsString(),
                             f.cdsConPecaOS->FieldByName("DES_ITEM_ESTOQUE")->AsString(),
                             f.cdsConPecaOS->FieldByName("TIPO_SERVICO_OS")->AsString(),
                             QString::number(f.cdsConPecaOS->FieldByName("VAL_TOTAL")->AsFloat())}
                     .join(' ');
    // The totals fit quantity times unit value less discount: 3 × 10 − 2.5 = 27.5, and 2 × 4 = 8.
    // The second line has no service type, so its type text is blank.
    EXPECT_EQ(pecas, QStringList({"P55 FILTRO GAR 27.5", "P55 FILTRO  8"}));

    // The single service line joins the service, its labour and the service type.
    Abre(f.cdsConServicoOS, {{"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_OS", 900}});
    ASSERT_EQ(f.cdsConServicoOS->RecordCount(), 1);
    auto s = [&](const char* n) { return f.cdsConServicoOS->FieldByName(n)->AsString(); };
    // COD_TRIBUT is the service's own code 40, which has no tax-code row. The total fits 2 × 50 −
    // 10 = 90.
    EXPECT_EQ(QStringList({s("MAODEOBRA"), s("MODELO_SERVICO"), s("COD_TRIBUT"), s("DES_RESUMIDA"),
                           s("TIPO_SERVICO_OS"), QString::number(f.cdsConServicoOS->FieldByName("VAL_TOTAL")->AsFloat())}),
              QStringList({"MO1", "M", "40", "TROCA", "GAR", "90"}));
}

// --- SQL Server: the parameter values written into the text, and the command store ---------------------------

TEST_F(FaturamentoModulo, SqlServerOpensStartAgainFromTheSavedText) {
    // A server module alone on a recording SQL Server connection, so the exact statement text sent
    // can be read back.
    auto c = Gravadora(*aplicacao, "SQLSERVER");
    TdmFaturamentoServer srv(nullptr, c.get());
    TSQLDataSet* sds = srv.FindComponentAs<TSQLDataSet>("sdsVendedor");
    const QString original = sds->CommandText();
    sds->ParamByName("EMPRESA")->SetAsInteger(1);
    sds->ParamByName("REVENDA")->SetAsInteger(2);
    sds->Open();
    EXPECT_TRUE(c->RecordedStatements().last().Text.contains("EMPRESA = /*EMPRESA*/'1' and REVENDA = /*REVENDA*/'2'"));
    sds->Close();
    // Closing puts the text back as it was, so the next open substitutes fresh values instead of
    // finding old literals.
    EXPECT_EQ(sds->CommandText(), original);
    sds->ParamByName("EMPRESA")->SetAsInteger(3);
    sds->ParamByName("REVENDA")->SetAsString("");
    sds->Open();
    // The second values, and the empty one keeps its marker.
    const QString segundo = c->RecordedStatements().last().Text;
    // An empty string is not written in, and its :REVENDA placeholder stays in the text.
    EXPECT_TRUE(segundo.contains("EMPRESA = /*EMPRESA*/'3' and REVENDA = :REVENDA")) << segundo.toStdString();
    sds->Close();
    // Two opens of the same data set leave one row in the command store, naming the data set.
    ASSERT_EQ(srv.cdsComandosds->RecordCount(), 1);
    EXPECT_EQ(srv.cdsComandosds->FieldByName("SDS")->AsString(), "sdsVendedor");

    // A text of 20000 characters or more is not saved: the second open replaces the values behind the markers.
    TSQLDataSet* longo = srv.FindComponentAs<TSQLDataSet>("sdsAuxB");
    // A comment of 20000 'x' characters pushes the text past the length that gets saved.
    longo->SetCommandText("select NOME from FAT_CLIENTE where NOME = :NOME -- " + QString(20000, 'x'));
    longo->ParamByName("NOME")->SetAsString("D'ORO");
    longo->Open();
    // The embedded quote is doubled in the literal: D'ORO becomes 'D''ORO'.
    EXPECT_TRUE(c->RecordedStatements().last().Text.contains("NOME = /*NOME*/'D''ORO'"));
    longo->Close();
    EXPECT_EQ(srv.cdsComandosds->RecordCount(), 1);
    // After that open the long text has no parameters left, so one has to be created before the
    // next open.
    EXPECT_EQ(longo->Params().Count(), 0);
    longo->Params().CreateParam(ftString, "NOME")->SetAsString("ANA");
    longo->Open();
    // The second open replaces the value behind the marker, and the old value is gone.
    EXPECT_TRUE(c->RecordedStatements().last().Text.contains("NOME = /*NOME*/'ANA'"));
    EXPECT_FALSE(c->RecordedStatements().last().Text.contains("ORO"));
    longo->Close();
}

// Oracle, InterBase and DB2 each get their own recording connection and server module.
TEST_F(FaturamentoModulo, OtherKindsBindTheParametersAndKeepNoCommand) {
    for (const char* banco : {"ORACLE", "INTERBASE", "DB2"}) {
        auto c = Gravadora(*aplicacao, banco);
        TdmFaturamentoServer srv(nullptr, c.get());
        TSQLDataSet* sds = srv.FindComponentAs<TSQLDataSet>("sdsCondicaoDias");
        sds->ParamByName("EMPRESA")->SetAsInteger(1);
        sds->ParamByName("CONDICAO")->SetAsInteger(4);
        sds->Open();
        sds->Close();
        // On these kinds the command store stays empty.
        EXPECT_EQ(srv.cdsComandosds->RecordCount(), 0) << banco;
        // The values travel as bound parameters, in parameter order, instead of being written into
        // the text.
        EXPECT_EQ(c->RecordedStatements().last().Values, QVariantList({1, 4})) << banco;
    }
}

// --- the customer name of the download authorisations ---------------------------------------------------------

TEST_F(FaturamentoModulo, CustomerNameIsEmptyWithoutCustomerAndCutTo40) {
    // The name is longer than 40 characters, so only its first 40 may be shown.
    const QString longo = QString("CLIENTE COM UM NOME BEM COMPRIDO PARA CORTAR AQUI");
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME) values (10, '" + longo + "')",
             "insert into GER_NFE_AUTXML (EMPRESA, REVENDA, CLIENTE) values (1, 1, 10)",
             "insert into GER_NFE_AUTXML (EMPRESA, REVENDA, CLIENTE) values (1, 1, 11)"});
    TdmFaturamento& f = Fat();
    // The CLIENTE definition exists before PreparaCampos runs: BCD, size 4, required.
    const TFieldDef* definida = f.cdsAutorizaDownloadNfe->FieldDefs().Find("CLIENTE");
    ASSERT_NE(definida, nullptr);
    EXPECT_EQ(definida->DataType, ftBCD);
    EXPECT_EQ(definida->Size, 4);
    EXPECT_TRUE(definida->Required);
    // NOME exists as a field only after PreparaCampos. It is calculated, 40 characters wide, and
    // labelled with its own name.
    f.PreparaCampos();
    TField* nome = f.cdsAutorizaDownloadNfe->FieldByName("NOME");
    EXPECT_EQ(nome->FieldKind, fkCalculated);
    EXPECT_EQ(nome->Size, 40);
    EXPECT_EQ(nome->DisplayLabel(), "NOME");
    Abre(f.cdsAutorizaDownloadNfe);
    QStringList nomes;
    for (f.cdsAutorizaDownloadNfe->First(); !f.cdsAutorizaDownloadNfe->Eof(); f.cdsAutorizaDownloadNfe->Next())
        nomes << f.cdsAutorizaDownloadNfe->FieldByName("CLIENTE")->AsString() + "=" + nome->AsString();
    // Customer 10's name is cut to 40 characters; customer 11, with no customer row, gets an empty
    // name.
    EXPECT_EQ(nomes, QStringList({"10=" + longo.left(40), "11="}));
}

// --- the module library ----------------------------------------------------------------------------------------

TEST_F(FaturamentoModulo, CreatingStartsTheLibraryOnceAndFreeingEndsIt) {
    Fat();
    // The connection's address in lower-case hex with "0x", the form in which the library's log
    // writes it.
    const QString conexaoTexto = QStringLiteral("0x%1").arg(quintptr(Conexao()), 0, 16);
    // Creating the module starts the library once. The billing start comes with the connection,
    // the version and 0, then the general start.
    EXPECT_EQ(Diario(), QStringList({"InicializaFaturamento01 " + conexaoTexto + " 3.03U01 0", "Inicializa 0 3.03U01"}));
    // Freeing the module ends the library with a single Finaliza.
    fat.reset();
    EXPECT_EQ(Diario(), QStringList({"Finaliza 0"}));
}

TEST_F(FaturamentoModulo, AFinaliseThatFailsIsSwallowed) {
    Fat();
    // The library's session is ended behind the module's back: its own end then raises inside the library.
    ModuleLibrary("ZqFaturamento01", "Faturamento01")->Finaliza(0);
    // Drops the direct call from the log, so the next look shows only the module's own call.
    Diario(true);
    // The failure is swallowed, yet the log shows that the module still called Finaliza.
    EXPECT_NO_THROW(fat.reset());
    EXPECT_EQ(Diario(), QStringList({"Finaliza 0"}));
}

TEST_F(FaturamentoModulo, AMissingLibraryFailsTheCreationNamingIt) {
    QTemporaryDir vazia;
    // An empty folder, so the library cannot be found.
    SetModuleLibraryFolder(vazia.path());
    try {
        // Construction has to throw; reaching the next line records a failure.
        TdmFaturamento modulo(nullptr, conexao.get(), geral.get(), funcoes.get());
        ADD_FAILURE() << "created without its library";
    } catch (const os::ELibraryError& e) {
        // The error message names the library that is missing.
        EXPECT_TRUE(e.Message.contains("ZqFaturamento01")) << e.Message.toStdString();
    }
    // A failed creation leaves the program's module pointer unset.
    EXPECT_EQ(dmFaturamento, nullptr);
    // Sets the library folder back to an empty path, so the tests that follow are not left on the
    // empty folder.
    SetModuleLibraryFolder(QString());
}

TEST_F(FaturamentoModulo, TheProgramsModuleIsCreatedOnceWithItsFields) {
    // The general module that Faturamento() relies on must be the fixture's.
    ASSERT_EQ(dmGeral, geral.get());
    TdmFaturamento* primeiro = Faturamento();
    EXPECT_EQ(primeiro, dmFaturamento);
    // A second call returns the same module and does not create another.
    EXPECT_EQ(Faturamento(), primeiro);
    // The module Faturamento() creates already has the calculated NOME field, with no
    // PreparaCampos call from the test.
    EXPECT_NE(primeiro->cdsAutorizaDownloadNfe->FindField("NOME"), nullptr);
    delete primeiro;
    // Deleting the module clears the program's pointer to it.
    EXPECT_EQ(dmFaturamento, nullptr);
}

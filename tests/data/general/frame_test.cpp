// The server-module frame: before-open preparation and the command store, update keys, the small services.
#include <QDir>
#include <QFile>

#include "data/general/dm_geral_server.h"
#include "data/general/error_report.h"
#include "platform/data/standard_handlers.h"
#include "tests/data/general/fixture.h"

using namespace dal;

namespace {

// A server module of the given policy over its own data sets.
class TModuloTeste : public TServerModule {
public:
    // Builds a module under the policy looked up by name, then creates the listed data sets and
    // only afterwards runs DataModuleCreate, so the creation step already finds them in place.
    TModuloTeste(const QString& politica, TSQLConnection* conexao, const QList<TServerDataSet>& dataSets)
        : TServerModule(nullptr, "dmTeste", ServerModulePolicy(politica), conexao) {
        CriaDataSets(dataSets);
        DataModuleCreate();
    }
    // Looks the data set up among the module's components by name; the tests call it only with
    // names they passed to the constructor.
    TSQLDataSet* Sds(const QString& nome) { return FindComponentAs<TSQLDataSet>(nome); }
    // Reads the module's command store as "SDS=COMANDO" lines, walking from the first row to the
    // end in the store's current order.
    QStringList Armazem() {
        QStringList linhas;
        // With no command store data set the list is simply empty, which the policy test reads as
        // "nothing stored".
        if (!cdsComandosds) return linhas;
        for (cdsComandosds->First(); !cdsComandosds->Eof(); cdsComandosds->Next())
            linhas << cdsComandosds->FieldByName("SDS")->AsString() + "=" + cdsComandosds->FieldByName("COMANDO")->AsString();
        return linhas;
    }
};

// A recording connection of a database kind, with the session set to it.
std::unique_ptr<TSQLConnection> Gravadora(TAplicacao& aplicacao, const QString& banco) {
    // The session's database kind is set along with the connection's, so the module sees the same
    // kind through both.
    aplicacao.SetBancoDados(banco);
    auto c = std::make_unique<TSQLConnection>();
    c->SetDatabaseKind(DatabaseKindFromName(banco));
    // Recording keeps each executed statement's text and parameter values in RecordedStatements,
    // which the tests read instead of query results.
    c->SetRecording(true);
    return c;
}

struct Capturador : TDBXCallback {
    QList<TJSONValue> recebidos;
    TJSONValue Execute(const TJSONValue& Arg) override {
        recebidos << Arg;
        return TJSONValue(false);
    }
};

}  // namespace

// Frame adds nothing to GeralFixture; each test builds its own modules, either on recording
// connections or on the fixture's connection.
class Frame : public GeralFixture {};

TEST_F(Frame, OtherKindsOnlyTranslateAndKeepTheirParameters) {
    // For these kinds even a text with a nested select stays parameterised: nothing is stored, the
    // one parameter survives, and the recorded statement still carries :EMPRESA with the value 1
    // passed separately.
    for (const char* banco : {"ORACLE", "INTERBASE", "DB2"}) {
        auto c = Gravadora(*aplicacao, banco);
        TModuloTeste m("TdmGeralServer", c.get(),
                       {{"sdsRevenda", "select * from GER_REVENDA where EMPRESA = :EMPRESA and A in (select A from B)"}});
        TSQLDataSet* sds = m.Sds("sdsRevenda");
        sds->ParamByName("EMPRESA")->SetAsInteger(1);
        sds->Open();
        EXPECT_TRUE(m.Armazem().isEmpty()) << banco;
        EXPECT_EQ(sds->Params().Count(), 1) << banco;
        ASSERT_EQ(c->RecordedStatements().size(), 1);
        EXPECT_EQ(c->RecordedStatements()[0].Values, QVariantList{1}) << banco;
        EXPECT_TRUE(c->RecordedStatements()[0].Text.contains(":EMPRESA")) << banco;
    }
}

// On SQL Server the text is kept before it is rewritten and put back when the data set closes.
TEST_F(Frame, SqlServerKeepsTheTextAndRestoresItAfterClose) {
    auto c = Gravadora(*aplicacao, "SQLSERVER");
    const QString semSubSelect = "select * from GER_REVENDA where EMPRESA = :EMPRESA";
    const QString comSubSelect = "select A from T where B = :B and C in (select C from U where D = :D)";
    // Both data sets belong to one module, so they share its command store.
    TModuloTeste m("TdmGeralServer", c.get(), {{"sdsSimples", semSubSelect}, {"sdsAninhado", comSubSelect}});

    TSQLDataSet* simples = m.Sds("sdsSimples");
    simples->ParamByName("EMPRESA")->SetAsInteger(1);
    simples->Open();
    EXPECT_EQ(simples->CommandText(), semSubSelect);  // no nested select: unchanged, still a parameter
    EXPECT_EQ(simples->Params().Count(), 1);
    EXPECT_EQ(c->RecordedStatements().last().Values, QVariantList{1});

    TSQLDataSet* aninhado = m.Sds("sdsAninhado");
    aninhado->ParamByName("B")->SetAsInteger(1);
    aninhado->ParamByName("D")->SetAsString("");
    aninhado->Open();
    // A written value is quoted and preceded by its parameter name in a comment; D, set to an
    // empty string, keeps its marker, yet the parameter list is emptied.
    EXPECT_EQ(aninhado->CommandText(), "select A from T where B = /*B*/'1' and C in (select C from U where D = :D)");
    EXPECT_EQ(aninhado->Params().Count(), 0);
    // Both texts are stored, including sdsSimples, whose text was not rewritten.
    EXPECT_EQ(m.Armazem(), QStringList({"sdsAninhado=" + comSubSelect, "sdsSimples=" + semSubSelect}));  // by IDX_SDS

    // Closing puts back the stored text, so B and D exist again as parameters and can take new
    // values.
    aninhado->Close();
    EXPECT_EQ(aninhado->CommandText(), comSubSelect);
    ASSERT_EQ(aninhado->Params().Count(), 2);
    aninhado->ParamByName("B")->SetAsInteger(2);
    aninhado->ParamByName("D")->SetAsString("x");
    aninhado->Open();
    // With D now "x", both parameters are written into the text on the second open.
    EXPECT_EQ(aninhado->CommandText(), "select A from T where B = /*B*/'2' and C in (select C from U where D = /*D*/'x')");
    aninhado->Close();
    EXPECT_EQ(m.Armazem().size(), 2);  // the second open edited the row of its name
}

TEST_F(Frame, TextsOf20000CharactersOrMoreAreNotStored) {
    auto c = Gravadora(*aplicacao, "SQLSERVER");
    for (int tamanho : {19999, 20000}) {
        QString texto = "select A from T where B = :B ";
        // Pads with a line comment so the SQL stays valid at any length; for 19999 the base text
        // has 29 characters, so "--" plus 19968 x's brings the total to exactly 19999 and truncate
        // cuts nothing.
        texto += QString(tamanho - texto.size() - 2, QChar('x')).prepend("--") ;
        texto.truncate(tamanho);
        ASSERT_EQ(texto.size(), tamanho);
        TModuloTeste m("TdmGeralServer", c.get(), {{"sdsLongo", texto}});
        m.Sds("sdsLongo")->ParamByName("B")->SetAsInteger(1);
        m.Sds("sdsLongo")->Open();
        // A text of 19999 characters gets a store row; one of 20000 does not.
        EXPECT_EQ(m.Armazem().size(), tamanho < 20000 ? 1 : 0) << tamanho;
    }
}

// The policy table: modules without a command store, writing values always, translating for dealer 1.
TEST_F(Frame, PolicyDecidesStoreParametersAndDealer) {
    // Dealer 7 in the session, so a translation that uses dealer 1 instead is visible in the text.
    aplicacao->SetRevenda(7);
    struct Caso {
        const char* politica;
        // Whether the policy keeps a command store row for the opened text.
        bool armazena;
        // Whether a parameter is written into a text that has no nested select.
        bool escreveSemSubSelect;
        // The dealer filter expected in the translated price query.
        const char* revenda;
    } casos[] = {
        {"TdmGeralServer", true, false, "PPZ.REVENDA = 7"},
        {"TdmGeralBDServer", false, true, "PPZ.REVENDA = 7"},
        {"TdmFuncoesGeraisServer", false, true, "PPZ.REVENDA = 1"},
        {"TdmFaturamento2Server", true, false, "PPZ.REVENDA = 1"},
    };
    // A new recording connection per case keeps each policy's statements apart.
    for (const Caso& k : casos) {
        auto c = Gravadora(*aplicacao, "SQLSERVER");
        TModuloTeste m(k.politica, c.get(),
                       {{"sdsParam", "select * from GER_REVENDA where EMPRESA = :EMPRESA"},
                        {"sdsPreco", "select PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE"}});
        m.Sds("sdsParam")->ParamByName("EMPRESA")->SetAsInteger(3);
        m.Sds("sdsParam")->Open();
        EXPECT_EQ(m.Sds("sdsParam")->CommandText().contains("/*EMPRESA*/'3'"), k.escreveSemSubSelect) << k.politica;
        EXPECT_EQ(m.Armazem().size(), k.armazena ? 1 : 0) << k.politica;
        // The price query has no parameters; its translated text must name the dealer filter of
        // the case.
        m.Sds("sdsPreco")->Open();
        EXPECT_TRUE(m.Sds("sdsPreco")->CommandText().contains(k.revenda)) << k.politica;
    }
    // A policy name outside the table throws rather than falling back to a default.
    EXPECT_THROW(ServerModulePolicy("TdmOutroServer"), rtl::Exception);
}

TEST_F(Frame, UpdateKeysAreMarkedAfterOpen) {
    Executa({"delete from GER_MENU", "insert into GER_MENU (MENU, DES_MENU, ATIVO) values (10, 'Cadastro', 'S')",
             "delete from GER_EMPRESA", "insert into GER_EMPRESA (EMPRESA) values (1)"});
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    // A key field carries all three flags; an ordinary field carries only update and where.
    const TProviderFlags chave = pfInUpdate | pfInWhere | pfInKey;
    const TProviderFlags padrao = pfInUpdate | pfInWhere;
    auto flags = [&](const char* sds, const char* campo) {
        return server.FindComponentAs<TSQLDataSet>(sds)->FieldByName(campo)->ProviderFlags;
    };
    auto* sdsEmpresa = server.FindComponentAs<TSQLDataSet>("sdsEmpresa");
    sdsEmpresa->Open();
    EXPECT_EQ(flags("sdsEmpresa", "EMPRESA"), chave);
    // ENDERECO_WEB loses pfInWhere, keeping only pfInUpdate.
    EXPECT_EQ(flags("sdsEmpresa", "ENDERECO_WEB"), TProviderFlags(pfInUpdate));

    auto* sdsMenu = server.FindComponentAs<TSQLDataSet>("sdsMenu");
    sdsMenu->SetCommandText("select MENU, DES_MENU, ICONE from GER_MENU");
    sdsMenu->Open();
    EXPECT_EQ(flags("sdsMenu", "MENU"), chave);
    // ICONE ends with no flags at all, so it neither updates nor takes part in the where clause.
    EXPECT_EQ(flags("sdsMenu", "ICONE"), TProviderFlags());
    EXPECT_EQ(flags("sdsMenu", "DES_MENU"), TProviderFlags(pfInUpdate));
    sdsMenu->Close();
    sdsMenu->SetCommandText("select DES_MENU from GER_MENU");  // the key "if present" is skipped
    EXPECT_NO_THROW(sdsMenu->Open());
    sdsMenu->Close();

    // With this switch on, MENU keeps plain update and where flags, so the key is not marked on
    // this open; switching it off again brings the flag changes back, as ICONE's empty flags on
    // the next open show.
    server.SetsdsMenuAfterOpen(true);
    sdsMenu->SetCommandText("select MENU, ICONE from GER_MENU");
    sdsMenu->Open();
    EXPECT_EQ(flags("sdsMenu", "MENU"), padrao);
    sdsMenu->Close();
    server.SetsdsMenuAfterOpen(false);
    sdsMenu->Open();
    EXPECT_EQ(flags("sdsMenu", "ICONE"), TProviderFlags());

    // A key that must be there.
    TSQLDataSet q;
    q.SetSQLConnection(conexao->SQLConnection);
    q.SetCommandText("select DES_MENU from GER_MENU");
    // A handler whose key MENU is required: opening a text without that column fails with a
    // database error instead of skipping it.
    q.AfterOpen = TServerModule::HandlerDeChave({{"MENU"}});
    EXPECT_THROW(q.Open(), rtl::EDatabaseError);
}

// The invoice's client data sets inside the general module: header and lines open through their providers and
// apply each post and delete at once; the value by NCM is read only and takes the reconcile dialog alone.
TEST_F(Frame, InvoiceDataSetsOpenThroughTheModuleWithTheirHandlers) {
    // Two items with different NCM codes; each of the two notes below gets three lines, 501 for
    // 200 and 40 and 502 for 60.
    Executa({"insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, POSICAO_FISCAL) values (1, 501, '8421.23.00')",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, POSICAO_FISCAL) values (1, 502, '4011.10.00')"});
    for (const char* nota : {"4321", "4322"}) {
        const QString capa = QStringLiteral("insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                            "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, TOT_NOTA_FISCAL) values "
                                            "(1, 1, %1, '1', 'P21', 0, 300)")
                                 .arg(nota);
        ASSERT_TRUE(conexao->ExecutaDML(capa)) << conexao->GetMensagemErro().toStdString();
        // ORDEM counts 1 to 3 within each note.
        int ordem = 0;
        for (const auto& [item, valor] : std::initializer_list<std::pair<int, int>>{{501, 200}, {502, 60}, {501, 40}}) {
            const QString linha = QStringLiteral("insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, "
                                                 "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, "
                                                 "ORDEM, ITEM_ESTOQUE, VAL_TOTAL_NOTA_ITEM) values (1, 1, %1, '1', "
                                                 "'P21', 0, %2, %3, %4)")
                                      .arg(nota)
                                      .arg(++ordem)
                                      .arg(item)
                                      .arg(valor);
            ASSERT_TRUE(conexao->ExecutaDML(linha)) << conexao->GetMensagemErro().toStdString();
        }
    }
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    // Fetches the provider's parameters first so the six key parameters exist, then fills them for
    // note 4321 and opens.
    const auto abre = [](TClientDataSet* ds) {
        const std::pair<const char*, QVariant> chave[] = {{"Empresa", 1},           {"Revenda", 1},
                                                          {"Numero_Nota_Fiscal", 4321}, {"Serie_Nota_Fiscal", "1"},
                                                          {"Tipo_Transacao", "P21"},  {"Contador", 0}};
        ds->FetchParams();
        for (const auto& [nome, valor] : chave)
            ds->Params().ParamByName(QLatin1String(nome))->SetValue(valor);
        ds->Open();
    };
    const auto linhas = [](TClientDataSet* ds, const char* a, const char* b) {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(a)->AsString() + "=" + ds->FieldByName(b)->AsString();
        return r;
    };
    const QString item4321 = "select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 4321";

    abre(server.cdsNota);
    EXPECT_EQ(server.cdsNota->RecordCount(), 1);
    server.cdsNota->Edit();
    server.cdsNota->FieldByName("TOT_NOTA_FISCAL")->SetAsFloat(310);
    server.cdsNota->Post();
    // No pending change after Post means the edit reached the database at once; note 4322 stays at
    // 300.
    EXPECT_EQ(server.cdsNota->ChangeCount(), 0);
    EXPECT_EQ(Valor("select TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4321"), "310");
    EXPECT_EQ(Valor("select TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 4322"), "300");

    abre(server.cdsValorPorNCM);
    // Values are summed per NCM for note 4321 only: 200 + 40 = 240 for 8421.23.00 and 60 for
    // 4011.10.00, in NCM order.
    EXPECT_EQ(linhas(server.cdsValorPorNCM, "NCM", "VALOR"), (QStringList{"4011.10.00=60", "8421.23.00=240"}));

    abre(server.cdsItens);
    EXPECT_EQ(linhas(server.cdsItens, "ORDEM", "ITEM_ESTOQUE"), (QStringList{"1=501", "2=502", "3=501"}));
    // Moves to ORDEM 2, item 502, and deletes it; the delete is applied at once, so note 4321
    // drops from three lines to two while note 4322 keeps three.
    server.cdsItens->First();
    server.cdsItens->Next();
    server.cdsItens->Delete();
    EXPECT_EQ(server.cdsItens->ChangeCount(), 0);
    EXPECT_EQ(Valor(item4321), "2");
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_ITEM where NUMERO_NOTA_FISCAL = 4322"), "3");
    // A cancelled edit leaves nothing pending.
    server.cdsItens->Edit();
    server.cdsItens->FieldByName("VAL_TOTAL_NOTA_ITEM")->SetAsFloat(1);
    server.cdsItens->Cancel();
    EXPECT_EQ(server.cdsItens->ChangeCount(), 0);

    using Notifica = void (*)(TDataSet*);
    using Reconcilia = void (*)(TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&);
    // Reads the plain function pointer held by a handler of the given pointer type; a handler
    // holding any other callable, or none, gives nullptr.
    const auto alvo = [](const auto& h, auto tipo) {
        auto* f = h.template target<decltype(tipo)>();
        return f ? *f : nullptr;
    };
    for (TClientDataSet* ds : {server.cdsNota, server.cdsItens}) {
        SCOPED_TRACE(ds->Name().toStdString());
        EXPECT_EQ(alvo(ds->AfterPost, Notifica{}), &StandardAfterPost);
        EXPECT_EQ(alvo(ds->AfterDelete, Notifica{}), &StandardAfterDelete);
        EXPECT_EQ(alvo(ds->AfterCancel, Notifica{}), &StandardAfterCancel);
        EXPECT_EQ(alvo(ds->OnReconcileError, Reconcilia{}), &StandardReconcileError);
    }
    // The read-only set has no post, delete or cancel handlers, yet keeps the standard reconcile
    // handler.
    EXPECT_FALSE(server.cdsValorPorNCM->AfterPost);
    EXPECT_FALSE(server.cdsValorPorNCM->AfterDelete);
    EXPECT_FALSE(server.cdsValorPorNCM->AfterCancel);
    EXPECT_EQ(alvo(server.cdsValorPorNCM->OnReconcileError, Reconcilia{}), &StandardReconcileError);
}

TEST_F(Frame, ListaDLLNamesTheLibraryFilesWithTheirTimesAsStored) {
    QDir d(pasta.path());
    // Only the .dll, .BPL and .so names are expected back: c.exe is left out, as is .d.dll, which
    // starts with a dot, while the upper-case b.BPL is still listed.
    for (const char* nome : {"a.dll", "b.BPL", "c.exe", ".d.dll", "libZqGeral01.so"}) {
        QFile f(d.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Reopened because setFileTime needs an open file; every file gets the same UTC
        // modification time.
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC), QFileDevice::FileModificationTime);
    }
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    QStringList linhas = server.ListaDLL().split('\n');
    ASSERT_GE(linhas.size(), 2);
    // The first line names the folder with a trailing slash; the text ends with a newline, so the
    // last split part is empty.
    EXPECT_EQ(linhas.takeFirst(), "DLL pasta Client " + pasta.path() + "/");
    EXPECT_EQ(linhas.takeLast(), "");
    // Sorted so the check does not depend on listing order; each entry is the name, a bar, and the
    // time as day/month/year.
    linhas.sort();
    EXPECT_EQ(linhas, QStringList({"a.dll|02/01/2020 03:04:05", "b.BPL|02/01/2020 03:04:05",
                                   "libZqGeral01.so|02/01/2020 03:04:05"}));
}

TEST_F(Frame, MensagemErroSendsTheSevenMembersInOrderAsText) {
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    Capturador cb;
    // Seven members reach the callback: form, message, SQL, error text, then user, company and
    // dealer as strings; the date argument is not sent.
    server.MensagemErro("frmTeste", "Falhou \"x\"", "select 'a' from T\r\nwhere B = 'c:\\d'", "erro", 5, 1, 2,
                        "01/01/2020", &cb);
    ASSERT_EQ(cb.recebidos.size(), 1);
    // Quotes, the CR LF pair and the backslash come back JSON-escaped, so the SQL text arrives
    // unchanged.
    EXPECT_EQ(QString::fromStdString(cb.recebidos[0].dump()),
              R"({"PForm":"frmTeste","PMens":"Falhou \"x\"","PSQL":"select 'a' from T\r\nwhere B = 'c:\\d'",)"
              R"("PEmesage":"erro","PUsuario":"5","PEmpresa":"1","PRevenda":"2"})");
    // A null callback and empty texts are accepted without throwing.
    EXPECT_NO_THROW(server.MensagemErro("f", "m", "", "", 0, 0, 0, "", nullptr));
}

TEST_F(Frame, FechaSdsClosesTheNamedDataSetOnly) {
    Executa({"delete from GER_EMPRESA", "insert into GER_EMPRESA (EMPRESA) values (1)"});
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    auto* sdsEmpresa = server.FindComponentAs<TSQLDataSet>("sdsEmpresa");
    auto* sdsDBVersao = server.FindComponentAs<TSQLDataSet>("sdsDBVersao");
    sdsEmpresa->Open();
    sdsDBVersao->Open();
    // An unknown name is ignored without error, and the other open data set stays active.
    server.FechaSds("sdsEmpresa");
    server.FechaSds("sdsNaoExiste");
    EXPECT_FALSE(sdsEmpresa->Active());
    EXPECT_TRUE(sdsDBVersao->Active());
}

// The general-functions module pair: creation and pairing, the module library's life cycle and version
// report, the DML runner, the SQL Server before-open rewrite of its data sets.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "connection/sql_dataset_tarnek.h"
#include "platform/os/dynamic_library.h"
#include "tests/data/functions/fixture.h"

using namespace dal;

// Adds nothing to the shared fixture: every test below works through what FuncoesFixture provides,
// such as Funcoes(), Diario(), dialogs and conexao.
class Modulo : public FuncoesFixture {};

TEST_F(Modulo, CreationPairsEveryDataSetAndStartsTheLibraryOnce) {
    TdmFuncoesGerais& f = Funcoes();
    // The first Funcoes() call creates the pair, and the globals dmFuncoesGerais and
    // dmFuncoesGeraisServer must then point to that very instance and its server half.
    EXPECT_EQ(dmFuncoesGerais, &f);
    EXPECT_EQ(dmFuncoesGeraisServer, f.dmFuncoesGeraisServer);
    EXPECT_FALSE(f.bPbEncerraAplicacao);
    // EmpresaA starts as the number -1 and RevendaA as the text "-1"; the refused-version test
    // checks RevendaA again to show that creation ran to its end.
    EXPECT_EQ(f.EmpresaA, -1);
    EXPECT_EQ(f.RevendaA, "-1");
    EXPECT_TRUE(dialogs->shown().empty());
    struct Caso {
        const char* dataSet;
        // The check below turns both a missing provider and a null entry into an empty name, so a
        // data set listed with null must have no provider at all.
        const char* provider; // null: none
    };
    // sdsAux and sdsAux2 share the providers of cdsAux and cdsAux2, so a provider name alone does
    // not single out one data set.
    for (const Caso& c : std::initializer_list<Caso>{{"cdsAux", "dspAux"},
                                                     {"cdsAux2", "dspAux2"},
                                                     {"cdsRateio", "dspRateio"},
                                                     {"cdsFordFacil", "dspFordFacil"},
                                                     {"cdsEnviaSMS", "dspEnviaSMS"},
                                                     {"cdsEmailSMS", "dspEmailSMS"},
                                                     {"sdsAux", "dspAux"},
                                                     {"sdsAux2", "dspAux2"},
                                                     {"sdsFordAux", "dspFordAux"},
                                                     {"cdsCamposArquivo", nullptr},
                                                     {"cdsParametrosRel", nullptr},
                                                     {"cdsRelCheckListInspecao", nullptr}}) {
        auto* ds = f.FindComponentAs<TClientDataSet>(c.dataSet);
        // ASSERT ends the test at the first missing data set, because ds is dereferenced on the
        // next line.
        ASSERT_NE(ds, nullptr) << c.dataSet;
        EXPECT_EQ(ds->Provider() ? ds->Provider()->Name() : QString(), QString(c.provider ? c.provider : ""))
            << c.dataSet;
    }
    EXPECT_EQ(f.sdsAux->SQLConnection(), conexao->SQLConnection);
    // Creation starts the library exactly once. The later read holds only the Finaliza line, which
    // shows that each Diario() read returns only the lines written since the previous read.
    EXPECT_EQ(Diario(), QStringList{"Inicializa 0 3.03U01"});
    // Destroying the pair writes the Finaliza line and clears the global pointer.
    funcoes.reset();
    EXPECT_EQ(dmFuncoesGerais, nullptr);
    EXPECT_EQ(Diario(), QStringList{"Finaliza 0"});
}

TEST_F(Modulo, RefusedDatabaseVersionShowsTheExactMessageAndEndsTheApplication) {
    // Set before creation, this variable makes the version check fail. The module reports it in a
    // single Error dialog and sets bPbEncerraAplicacao rather than throwing.
    qputenv("ZQFUNCOESGERAIS01_VERSOES", "9.99");
    TdmFuncoesGerais& f = Funcoes();
    EXPECT_TRUE(f.bPbEncerraAplicacao);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    // The text must match exactly, accents and spacing included.
    EXPECT_EQ(dialogs->shown()[0].text,
              "Versão da DLL ZqFuncoesGerais01.dll 3.03.0001 incompatível com banco versão 3.03U01");
    // The creation still ran to its end.
    EXPECT_EQ(f.RevendaA, "-1");
}

TEST_F(Modulo, MissingLibraryStopsTheCreationNamingIt) {
    QTemporaryDir vazia;
    // An empty temporary folder makes loading the library fail. Creation must then throw
    // os::ELibraryError naming the library.
    SetModuleLibraryFolder(vazia.path());
    try {
        Funcoes();
        FAIL() << "created without its library";
    } catch (const os::ELibraryError& e) {
        EXPECT_TRUE(e.Message.contains("ZqFuncoesGerais01")) << e.Message.toStdString();
    }
    // After the throw, no half-built pair is left in the global.
    EXPECT_EQ(dmFuncoesGerais, nullptr);
}

TEST_F(Modulo, VerificaVersaoHandsTheSessionOverAndReportsTheProgramInCapitals) {
    // The journal gives the order of calls: the session is handed over (AtualizaTAplicacao) before
    // VerificaVersao runs. The library then receives the executable's file name in capitals and
    // the text passed, unchanged.
    Funcoes().VerificaVersao("2024-05-01 10:00");
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    EXPECT_EQ(Diario(), (QStringList{"Inicializa 0 3.03U01", "AtualizaTAplicacao 0", "VerificaVersao 0",
                                     "VerificaVersao " + programa + " 2024-05-01 10:00"}));
}

TEST_F(Modulo, PovoaUsa4CasasDecimaisReadsTheSessionsDealer) {
    TdmFuncoesGerais& f = Funcoes();
    // Dealer 1, the session's dealer at the start, has 'S'; dealer 2 has 'N'.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, USAR_4DECIMAIS_PECAS) values (1, 1, 'S')",
             "insert into GER_REVENDA (EMPRESA, REVENDA, USAR_4DECIMAIS_PECAS) values (1, 2, 'N')"});
    f.PovoaUsa4CasasDecimais();
    EXPECT_TRUE(f.dmFuncoesGeraisServer->bPvUtiliza4DecimaisPecas);
    // Dealer 3 has no GER_REVENDA row. A missing row must clear the flag as 'N' does, instead of
    // keeping the value left by the previous call.
    for (int revenda : {2, 3}) { // "N", and a dealer without a row
        aplicacao->SetRevenda(revenda);
        f.PovoaUsa4CasasDecimais();
        EXPECT_FALSE(f.dmFuncoesGeraisServer->bPvUtiliza4DecimaisPecas) << revenda;
    }
}

TEST_F(Modulo, ExecutaDMLRunsTheTextAsGivenAndKeepsTheLastError) {
    TdmFuncoesGeraisServer* s = Funcoes().dmFuncoesGeraisServer;
    // A ":" inside a literal is no parameter: the statement runs as it stands.
    EXPECT_TRUE(
        s->ExecutaDML(conexao->SQLConnection,
                      "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, SITUACAO) "
                      "values (CAST('2024-05-01 10:30:00' AS TIMESTAMP), 1, 2, 'às 10:30', 'N')"));
    EXPECT_EQ(Valor("select ASSUNTO from GER_MENSAGEM where USUARIO_DESTINO = 2"), "às 10:30");
    // A failing statement answers false and keeps the driver's message in sPvMensagemErro; the
    // last check shows that no dialog is raised.
    EXPECT_FALSE(s->ExecutaDML(conexao->SQLConnection, "update TABELA_QUE_NAO_EXISTE set A = 1"));
    EXPECT_TRUE(s->sPvMensagemErro.contains("TABELA_QUE_NAO_EXISTE", Qt::CaseInsensitive))
        << s->sPvMensagemErro.toStdString();
    // A null connection also answers false and leaves a message, without throwing.
    EXPECT_FALSE(s->ExecutaDML(nullptr, "delete from GER_MENSAGEM"));
    EXPECT_FALSE(s->sPvMensagemErro.isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

// On SQL Server every parameter with a value is written into the text behind its marker, and a later open
// replaces the literals; other kinds keep their parameters.
TEST_F(Modulo, BeforeOpenWritesParameterValuesOnSqlServerOnly) {
    TdmFuncoesGerais& f = Funcoes();
    TdmFuncoesGeraisServer* s = f.dmFuncoesGeraisServer;
    // gravadora records each statement sent through it, so the test can read the exact text and
    // the values bound to it.
    TSQLConnection gravadora;
    gravadora.SetRecording(true);
    struct Abertura {
        QVariant empresa, revenda;
        QString texto;  // the text the database received
        int parametros; // the values bound to it
    };
    const QString sql = "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA in (:Revenda)";
    struct Caso {
        const char* banco;
        QList<Abertura> aberturas;
    };
    const QList<Caso> casos{
        {"SQLSERVER",
         {{1, 2, "select * from GER_REVENDA where EMPRESA = /*Empresa*/'1' and REVENDA in (/*Revenda*/'2') ", 0},
          {3, 4, "select * from GER_REVENDA where EMPRESA = /*Empresa*/'3' and REVENDA in (/*Revenda*/'4') ", 0}}},
        {"SQLSERVER",
         {{QVariant(), QVariant(), "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA in (:Revenda)", 2}}},
        {"ORACLE", {{1, 2, sql, 2}}},
    };
    TClientDataSet* cds = f.cdsAux2;
    // cdsAux2 fetches through dspAux2, which the creation test pairs with sdsAux2, so pointing
    // sdsAux2 at the recorder captures what cdsAux2 opens.
    s->FindComponentAs<TSQLDataSet>("sdsAux2")->SetSQLConnection(&gravadora);
    cds->CommandText = sql;
    // The two parameters are created once, before the loop, so every case sets values on the same
    // pair.
    cds->Params().CreateParam(ftUnknown, "Empresa");
    cds->Params().CreateParam(ftUnknown, "Revenda");
    for (const Caso& c : casos) {
        // For each case, the session's database name and the recorder's kind are switched
        // together.
        aplicacao->SetBancoDados(c.banco);
        gravadora.SetDatabaseKind(DatabaseKindFromName(c.banco));
        for (const Abertura& a : c.aberturas) {
            gravadora.ClearRecorded();
            cds->Params().ParamByName("Empresa")->SetValue(a.empresa);
            cds->Params().ParamByName("Revenda")->SetValue(a.revenda);
            cds->Open();
            // Closing after each open makes the next Open send a new statement, so exactly one
            // statement is recorded per opening.
            cds->Close();
            ASSERT_EQ(gravadora.RecordedStatements().size(), 1) << c.banco;
            // The comparison is trimmed because the rewritten text ends with a space.
            EXPECT_EQ(gravadora.RecordedStatements()[0].Text.trimmed(), a.texto.trimmed()) << c.banco;
            EXPECT_EQ(gravadora.RecordedStatements()[0].Values.size(), a.parametros) << c.banco;
        }
    }
}

// The module library's remote services: SMS go to an outbox file and mark their row, evaluations go to
// another; every call is journaled.
TEST_F(Modulo, LibrarySendsSmsAndEvaluationsIntoItsOutboxes) {
    TdmFuncoesGerais& f = Funcoes();
    Executa(
        {"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SMS, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS) "
         "values (1, 1, 10, 'Seu carro está pronto', 55, 41, 999998888)",
         "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, SMS) values (1, 1, 11, 'Sem número')",
         "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, SMS, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, "
         "CELULAR_SMS) values (1, 1, 10, 2, 'Revisão amanhã', 55, 11, 988887777)"});
    // Sink stands in for the caller's callback: it keeps the text of every message and answers
    // false to each one.
    struct Sink : TDBXCallback {
        QStringList textos;
        TJSONValue Execute(const TJSONValue& Arg) override {
            textos << JSONText(Arg);
            return TJSONValue(false);
        }
    } sink;
    // Discards what creation journaled, so the final check sees only the calls made here.
    Diario();
    const TZqFuncoesGerais01& biblioteca = f.dmFuncoesGeraisServer->FuncoesGerais01();
    // Contact 10 has both text and a complete number, so the SMS is sent and its row is marked.
    // Contact 11 lacks the number and contact 99 has no row; both answer empty and reach the sink,
    // as a warning and as an error respectively.
    EXPECT_EQ(biblioteca.EnviaSMS(1, 1, 10, "PROVEDOR", &sink, 0), "ENVIADO");
    EXPECT_EQ(biblioteca.EnviaSMS(1, 1, 11, "PROVEDOR", &sink, 0), "");
    EXPECT_EQ(biblioteca.EnviaSMS(1, 1, 99, "PROVEDOR", &sink, 0), "");
    EXPECT_EQ(biblioteca.EnviaSMSProvidencia(1, 1, 10, 2, "PROVEDOR", &sink, 0), "ENVIADO");
    EXPECT_EQ(biblioteca.BuscaFrequenciaSMS(1, 1, 0), 60);
    biblioteca.AtualizaVMotors(7, 1234, R"({"placa":"ABC1D23"})", 0);

    EXPECT_EQ(sink.textos, (QStringList{"mtWarning#$#SMS não enviado: contato 11 sem texto ou sem celular completo.",
                                        "mtError#$#SMS não enviado: contato 99 não encontrado."}));
    EXPECT_EQ(Valor("select STATUS_SMS from CAC_CONTATO where CONTATO = 10"), "ENVIADO");
    EXPECT_EQ(Valor("select STATUS_SMS from CAC_CONTATO where CONTATO = 11"), "");
    EXPECT_EQ(Valor("select STATUS_SMS from CAC_PROVIDENCIA where CONTATO = 10 and PROVIDENCIA = 2"), "ENVIADO");
    auto linhas = [&](const char* arquivo) {
        QFile f(QDir(pasta.path()).filePath(arquivo));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo;
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };
    // The destination joins country, area code and number: 55, 41 and 999998888 give
    // "5541999998888".
    EXPECT_EQ(linhas("sms_saida.txt"),
              (QStringList{R"({"empresa":1,"revenda":1,"contato":10,"providencia":0,"provedor":"PROVEDOR",)"
                           R"("destino":"5541999998888","mensagem":"Seu carro está pronto"})",
                           R"({"empresa":1,"revenda":1,"contato":10,"providencia":2,"provedor":"PROVEDOR",)"
                           R"("destino":"5511988887777","mensagem":"Revisão amanhã"})"}));
    // The JSON argument is stored as an escaped string inside the line, not as a nested object.
    EXPECT_EQ(linhas("vmotors_saida.txt"),
              QStringList{R"({"avaliacao":7,"id":1234,"json":"{\"placa\":\"ABC1D23\"}"})"});
    // Every library call adds one line, including calls that send nothing, and a single
    // AtualizaTAplicacao comes before them.
    EXPECT_EQ(Diario(), (QStringList{"AtualizaTAplicacao 0", "EnviaSMS 0", "EnviaSMS 0", "EnviaSMS 0",
                                     "EnviaSMSProvidencia 0", "BuscaFrequenciaSMS 0", "AtualizaVMotors 0"}));
}

// The NF-e client module: its data sets bound to the server's providers, the switches and forwarded operations
// reaching the program's server module, the dealer's time zone, and the edit rules of the web-service table.
#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/reconcile_dialog.h"
#include "tests/data/nfe/fixture.h"

using namespace dal;

namespace {

class Cliente : public NfeModuloTest {
protected:
    void SetUp() override {
        // The change-log tables are emptied first so Log() sees only rows written by the test.
        // funcoes is created before cliente and released after it in TearDown, so the client
        // module never outlives the general-functions module.
        NfeModuloTest::SetUp();
        Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS"});
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        cliente = std::make_unique<TdmNotaFiscalEletronica>(nullptr, conexao.get());
    }
    void TearDown() override {
        cliente.reset();
        funcoes.reset();
        // TZ is cleared here because the time-zone test sets it; without this every later test in
        // the process would run under the last zone that test chose.
        qunsetenv("TZ");
        NfeModuloTest::TearDown();
    }
    // The change log's rows as "kind table field: old -> new [key]".
    QStringList Log() {
        QStringList linhas;
        // Joins each item to its header and orders by the item id, so rows come back in the order
        // they were written. The six columns fill the six placeholders in turn, e.g. "A
        // GER_NFE_WEBSERVICE DESCRICAO: Rio Grande -> Rio Grande do Sul [RS]".
        const TQueryResult r = conexao->SQLConnection->Query(
            "select c.TIPO_ALTERACAO, c.TABELA, i.CAMPO, i.VALOR_ANTERIOR, i.VALOR_ATUAL, i.CONTEUDO_CHAVE "
            "from GER_LOG_CADASTROS_ITENS i join GER_LOG_CADASTROS c on c.LOG_CADASTROS = i.LOG_CADASTROS "
            "order by i.ID_LOG_CADASTROS_ITENS",
            {});
        for (const auto& row : r.Rows.Rows) {
            const QVariantList& v = row.Values;
            linhas << QString("%1 %2 %3: %4 -> %5 [%6]")
                          .arg(v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toString(),
                               v[5].toString());
        }
        return linhas;
    }

    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmNotaFiscalEletronica> cliente;
};

}  // namespace

TEST_F(Cliente, BoundDataSetsOpenAndTheUnboundOnesFail) {
    // The global module pointers must name these very instances, and the server module must be a
    // Qt child of the client, so it is destroyed with it.
    EXPECT_EQ(dmNotaFiscalEletronica, cliente.get());
    EXPECT_EQ(dmNotaFiscalEletronicaServer, cliente->dmNotaFiscalEletronicaServer);
    EXPECT_EQ(cliente->dmNotaFiscalEletronicaServer->parent(), cliente.get());
    // Command text per data-set name; a name missing from the hash gets an empty command through
    // value(), which is what the cdsNFEletronica sets rely on to fail when opened.
    const QHash<QString, QString> comandos{
        {"cdsAux", "select * from GER_REVENDA"},
        {"cdsAuxNFE", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and 0 = :Contato"},
        {"cdsAux1NFE", "select * from GER_REVENDA where EMPRESA = :Empresa and REVENDA = :Revenda and 0 = :Contato"},
        {"cdsRequisicoes", "select * from FAT_LOG_NFE"},
        {"cdsNFeHist", "select * from FAT_MOVIMENTO_NFE_HISTORICO where CHAVE_NFE = :CHAVE"},
        {"cdsNfePendente", "select NUMERO_NOTA_FISCAL, TOT_NOTA_FISCAL from FAT_MOVIMENTO_CAPA"},
    };
    SemeiaNota();
    for (const TClientDataSetDecl& d : TdmNotaFiscalEletronica::ClientDataSets()) {
        SCOPED_TRACE(d.Name.toStdString());
        auto* ds = cliente->FindComponentAs<TClientDataSet>(d.Name);
        ASSERT_NE(ds, nullptr);
        ds->CommandText = comandos.value(d.Name);
        // Every parameter gets "1", which satisfies the numeric comparisons such as "0 =
        // :Contato"; only cdsNFeHist gets "x", because its single parameter is compared with the
        // text column CHAVE_NFE.
        for (int i = 0; i < ds->Params().Count(); ++i) ds->Params()[i]->SetValue(d.Name == "cdsNFeHist" ? "x" : "1");
        // Sets whose names start with cdsNFEletronica must throw on Open and stay closed; every
        // other declared set must open, and is closed again so the next iteration starts from a
        // closed state.
        if (d.Name.startsWith("cdsNFEletronica")) {
            EXPECT_ANY_THROW(ds->Open());
            EXPECT_FALSE(ds->Active());
            continue;
        }
        EXPECT_NO_THROW(ds->Open());
        EXPECT_TRUE(ds->Active());
        ds->Close();
    }
    // After SemeiaNota the pending set shows the seeded total through the field's display format:
    // 250 with "###,###,##0.00" comes out as "250,00", using a comma as decimal separator.
    cliente->cdsNfePendente->Open();
    EXPECT_EQ(cliente->cdsNfePendente->FieldByName("TOT_NOTA_FISCAL")->DisplayText(), "250,00");
    EXPECT_EQ(cliente->cdsNfePendente->FieldByName("TOT_NOTA_FISCAL")->DisplayFormat, "###,###,##0.00");
}

TEST_F(Cliente, SwitchesAndForwardedCallsReachTheServer) {
    TdmNotaFiscalEletronicaServer& s = *cliente->dmNotaFiscalEletronicaServer;
    // The client's setters write straight into the server module's fields and its getter reads
    // them back, so no copy is kept on the client side.
    cliente->setbPbNotaCupom(true);
    cliente->setsPbSerieNFe("55");
    cliente->setiPbCodCFONFCupom(5102);
    EXPECT_TRUE(s.bPbNotaCupom);
    EXPECT_EQ(s.sPbSerieNFe, "55");
    EXPECT_EQ(s.iPbCodCFONFCupom, 5102);
    s.sPbSituacaoNFe = "A";
    EXPECT_EQ(cliente->getsPbSituacaoNFe(), "A");

    // The general module's callback carries the server's message.
    dialogs->queueAnswer(ui::mrOk);
    // With the queued OK answering it, the call returns -1 and exactly one dialog is shown, whose
    // text carries the server's "[Erro 2050]" marker.
    EXPECT_EQ(cliente->BuscaFormularioNotas(1, 9, "S", "P"), -1);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts().first().contains("[Erro 2050]")) << dialogs->texts().first().toStdString();

    SemeiaNota();
    QString nome, emails, primeiro;
    EXPECT_TRUE(cliente->RetornaNomeEmailCliente(100, nome, emails, primeiro));
    EXPECT_EQ(nome + "|" + primeiro, "Oficina Modelo Ltda|compras@modelo.example");

    // Dates cross as text and come back whole; the observation is 8-bit text.
    cliente->GravaLogAcesso(1, 1, 77, 0, "NFE", "3516", rtl::EncodeDate(2016, 3, 5) + rtl::EncodeTime(14, 0, 7, 0),
                            100, "");
    // The timestamp is cast to varchar so the check compares stored text: 14:00:07 with zero
    // milliseconds reads back as "2016-03-05 14:00:07.0000", proving the date and time were both
    // kept.
    EXPECT_EQ(Valor("select cast(DTHR_GRAVA_APL as varchar(30)) from FAT_LOG_NFE"), "2016-03-05 14:00:07.0000");
    // The observation is passed as raw 8-bit bytes; the check below requires them to read back
    // from the history table as the accented word.
    cliente->GravaLogNfe(1, 1, 4321, 0, 7, "P21", "1", "", QByteArray("Observa\xe7\xe3o"));
    EXPECT_TRUE(Valor("select OBSERVACAO from FAT_MOVIMENTO_NFE_HISTORICO").endsWith("Observação"));
    // This first call's result is discarded so that the size checked after GeraNFeletronica counts
    // only the entry that call produced.
    DiarioGerador();
    QString status, descricao, situacao;
    cliente->GeraNFeletronica(1, 1, 77, 4321, 55, "P21", "1", "S", "P", "1", "VW", "A", "INTERBASE",
                              rtl::EncodeDate(2016, 3, 5) + rtl::EncodeTime(14, 2, 33, 0), 30, status, descricao,
                              situacao, 12, true, false, "N", "md5", "N");
    const QStringList diario = DiarioGerador();
    ASSERT_EQ(diario.size(), 1);
    // The date-time passed in reaches the generator as dd/MM/yyyy hh:mm:ss text, seconds included.
    EXPECT_TRUE(diario.first().contains("DataHora=05/03/2016 14:02:33")) << diario.first().toStdString();

    // The error text is emptied before the check; the connection goes to the server's data sets.
    QString erro = "de antes";
    // Called with empty host and port arguments; only the clearing of the error text is checked,
    // not any message put into it.
    cliente->ConexaoInternet("", "", erro);
    EXPECT_FALSE(erro.contains("de antes"));
    cliente->AtribuiConexao(conexao->SQLConnection);
    EXPECT_EQ(s.FSQLConnection, conexao->SQLConnection);
    // The session's version goes first: the status query is journalled with it.
    aplicacao->SetVersaoNfeOrigem("4.00");
    QString motivo;
    cliente->VerificaStatusServico("https://sefaz.local/status", 2, 35, "https://integracao.local/nfe",
                                   "98765432000198", "4660", "", "", "", status, motivo);
    EXPECT_TRUE(Diario().join("\n").contains("4.00")) << Diario().join("\n").toStdString();
    // The municipal module answers 9000 when it is not loaded, or (loaded by an earlier test) journals the call
    // in its folder and accepts it: either way the call reached it.
    QTemporaryDir nfse;
    // The environment variable points the municipal module at a temporary folder and is removed
    // right after the call, so no later test sees it.
    qputenv("TARNEKZOVNFSECON_DIR", QFile::encodeName(nfse.path()));
    QString descricaoNfse, statusNfse;
    const bool cancelada = cliente->CancelaNFSe(descricaoNfse, statusNfse, "1", "P21", 4321, 0);
    qunsetenv("TARNEKZOVNFSECON_DIR");
    // Which branch applies depends on whether the module wrote journal.txt: present means it was
    // loaded and accepted the call with status "100", absent means it answered "9000".
    if (QFile::exists(nfse.filePath("journal.txt")))
        EXPECT_TRUE(cancelada && statusNfse == "100") << statusNfse.toStdString();
    else
        EXPECT_TRUE(!cancelada && statusNfse == "9000") << statusNfse.toStdString();
}

// The dealer's offset when set, else the machine's time-zone bias (minutes west of UTC).
TEST_F(Cliente, TimeZoneOfTheDealerOrOfTheMachine) {
    // Three dealers: one with an offset of 120, one with 0 and one with no offset at all.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, FUSO_HORARIO) values (1, 1, 120)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, FUSO_HORARIO) values (1, 2, 0)",
             "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 3)"});
    qputenv("TZ", "America/Sao_Paulo");
    EXPECT_EQ(cliente->RetornaFusoHorario(1, 1), 120);
    // An offset of 0 counts as unset, like a missing one, and falls back to the machine's bias:
    // Sao Paulo is UTC-3, so 180 minutes west.
    EXPECT_EQ(cliente->RetornaFusoHorario(1, 2), 180);
    EXPECT_EQ(cliente->RetornaFusoHorario(1, 3), 180);
    qputenv("TZ", "Asia/Tokyo");
    // Tokyo is UTC+9, giving a bias of -540; dealer 99 has no row and falls back the same way.
    EXPECT_EQ(cliente->RetornaFusoHorario(1, 3), -540);
    EXPECT_EQ(cliente->RetornaFusoHorario(1, 99), -540);
}

TEST_F(Cliente, WebServiceTableRulesAndChangeLog) {
    Executa({"insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO, ATIVO, OPERACAO) values ('RS', 'Rio Grande', 'S', 'N')"});
    TClientDataSet* ws = cliente->cdsWebServices;
    ws->Open();
    ws->Append();
    // A freshly appended row already holds ATIVO "N" and OPERACAO "S" before any value is set.
    EXPECT_EQ(ws->FieldByName("ATIVO")->AsString() + ws->FieldByName("OPERACAO")->AsString(), "NS");
    ws->FieldByName("WS_UF")->SetAsString("SC");
    ws->FieldByName("DESCRICAO")->SetAsString("Santa Catarina");
    ws->Post();
    // A ChangeCount of 0 right after Post shows the insert was applied to the database at once;
    // its log starts with kind "I" and is keyed by the new UF.
    EXPECT_EQ(ws->ChangeCount(), 0);
    ASSERT_FALSE(Log().isEmpty());
    EXPECT_TRUE(Log().first().startsWith("I GER_NFE_WEBSERVICE")) << Log().join("\n").toStdString();
    EXPECT_TRUE(Log().first().endsWith("[SC]")) << Log().first().toStdString();

    Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS"});
    TClientDataSet* um = cliente->cdsConWebService;
    um->Params().ParamByName("WSUF")->SetValue("RS");
    um->Open();
    um->Edit();
    um->FieldByName("DESCRICAO")->SetAsString("Rio Grande do Sul");
    um->Post();
    // The edit logs exactly one "A" row, for the one changed field, with its old and new values
    // and the RS key.
    EXPECT_EQ(Log(), QStringList{"A GER_NFE_WEBSERVICE DESCRICAO: Rio Grande -> Rio Grande do Sul [RS]"});

    // A delete the database refuses is undone and logs nothing; the reconcile dialog says why.
    Executa({"delete from GER_LOG_CADASTROS_ITENS", "delete from GER_LOG_CADASTROS",
             "create or alter exception TST_WS_RECUSADO 'exclusao recusada'",
             "create or alter trigger TST_WS_EXCLUSAO for GER_NFE_WEBSERVICE before delete as begin "
             "if (old.WS_UF = 'RS') then exception TST_WS_RECUSADO; end"});
    // The trigger refuses deleting RS; the queued Skip answers the reconcile dialog, after which
    // the row stays in the set with no pending change and nothing is logged.
    dialogs->queueReconcile(ui::ReconcileAction::Skip);
    um->Delete();
    EXPECT_EQ(um->RecordCount(), 1);
    EXPECT_EQ(um->ChangeCount(), 0);
    EXPECT_EQ(Valor("select count(*) from GER_NFE_WEBSERVICE where WS_UF = 'RS'"), "1");
    EXPECT_TRUE(Log().isEmpty()) << Log().join("\n").toStdString();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts().first().contains("exclusao recusada"));

    // An accepted delete logs "E" with the deleted row's state, the snapshot holding it.
    ASSERT_TRUE(ws->Locate("WS_UF", "SC"));
    ws->Delete();
    EXPECT_EQ(Valor("select count(*) from GER_NFE_WEBSERVICE where WS_UF = 'SC'"), "0");
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    for (const QString& l : log) EXPECT_TRUE(l.startsWith("E GER_NFE_WEBSERVICE ") && l.endsWith("[SC]")) << l.toStdString();
    EXPECT_TRUE(log.join("\n").contains("Santa Catarina")) << log.join("\n").toStdString();
    // cdsLcDelete still holds the deleted row's values after the delete, here WS_UF "SC".
    ASSERT_NE(cliente->cdsLcDelete, nullptr);
    EXPECT_EQ(cliente->cdsLcDelete->FieldByName("WS_UF")->AsString(), "SC");
    // The trigger and exception are dropped so later tests can delete RS again.
    Executa({"drop trigger TST_WS_EXCLUSAO", "drop exception TST_WS_RECUSADO"});
}

// The update-error dialog with its Portuguese caption and group, driven offscreen.
TEST_F(Cliente, ReconcileDialogCaption) {
    ui::ScopedDialogs servico(std::make_unique<ui::QtDialogs>());
    QString titulo, grupo;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::ReconcileDialog*>(w)) {
                titulo = d->windowTitle();
                if (auto* g = d->findChild<QGroupBox*>()) grupo = g->title();
                d->reject();
            }
    });
    TReconcileAction acao = raSkip;
    Executa({"insert into GER_NFE_WEBSERVICE (WS_UF, DESCRICAO) values ('PR', 'Parana')"});
    cliente->cdsWebServices->Open();
    // The static handler is called directly with a ukModify error on an open set; acao is left as
    // given and not checked.
    TdmNotaFiscalEletronica::cdsPadraoReconcileError(cliente->cdsWebServices, EReconcileError("recusado"), ukModify,
                                                     acao);
    EXPECT_EQ(titulo, "Erro na Alteração");
    EXPECT_EQ(grupo, " Ação de Ajuste ");
}

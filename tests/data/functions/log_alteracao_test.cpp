// The change log of maintained tables: what each kind of change writes, through the standard handlers of a
// data set that declares its table and key, in and out of a transaction, and when a statement fails.
#include "platform/data/provider.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

using namespace dal;

namespace {

// An in-memory data set (EMPRESA, CLIENTE, NOME, DEPARTAMENTO and a calculated field) holding one record
// 1, 25, "JOAO", 3 as loaded.
std::unique_ptr<TClientDataSet> Registro() {
    auto cds = std::make_unique<TClientDataSet>(nullptr, "cdsRegistro");
    cds->AddField("EMPRESA", ftInteger);
    cds->AddField("CLIENTE", ftInteger);
    cds->AddField("NOME", ftString, 1000);
    cds->AddField("DEPARTAMENTO", ftInteger);
    cds->AddField("CALCULADO", ftString, 20, fkCalculated);
    cds->OnCalcFields = [](TDataSet* d) {
        d->FieldByName("CALCULADO")->SetAsString("sempre outro " + rtl::FloatToStr(rtl::Now()));
    };
    cds->CreateDataSet();
    cds->Append();
    cds->FieldByName("EMPRESA")->SetAsInteger(1);
    cds->FieldByName("CLIENTE")->SetAsInteger(25);
    cds->FieldByName("NOME")->SetAsString("JOAO");
    cds->FieldByName("DEPARTAMENTO")->SetAsInteger(3);
    cds->Post();
    cds->MergeChangeLog();
    return cds;
}

// Aggregates by name, as a data set declares its table and key.
QList<TAggregate> Agregados(const QStringList& nomes) {
    QList<TAggregate> lista;
    for (const QString& n : nomes)
        lista.append(TAggregate{n, {}, false, false});
    return lista;
}

} // namespace

class LogAlteracao : public FuncoesFixture {
protected:
    // Every item written, as "number kind table field: before -> after [key]", in the order written.
    QStringList Itens() {
        TClientDataSet* cds = nullptr;
        EXPECT_TRUE(conexao->RetornaDataset(
            cds,
            "select i.LOG_CADASTROS, c.TIPO_ALTERACAO, c.TABELA, i.CAMPO, i.VALOR_ANTERIOR, i.VALOR_ATUAL, "
            "i.CONTEUDO_CHAVE "
            "from GER_LOG_CADASTROS_ITENS i left join GER_LOG_CADASTROS c on c.LOG_CADASTROS = i.LOG_CADASTROS "
            "order by i.ID_LOG_CADASTROS_ITENS",
            "", ""))
            << conexao->GetMensagemErro().toStdString();
        QStringList itens;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            auto v = [&](int i) { return cds->Fields()[i]->AsString(); };
            itens << QString("%1 %2 %3 %4: %5 -> %6 [%7]").arg(v(0), v(1), v(2), v(3), v(4), v(5), v(6));
        }
        delete cds;
        return itens;
    }
    int Cabecalhos() { return Valor("select count(*) from GER_LOG_CADASTROS").toInt(); }
    QString ProximoNumero() {
        return Valor("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1 and "
                     "TABELA = 'GER_LOG_CADASTROS' and NUMERADOR = 'LOG_CADASTROS'");
    }
};

// A customer data set that declares its table and key gets the change log from the standard handlers.
TEST_F(LogAlteracao, DeclaredDataSetLogsEditsInsertsAndTheDeletedRecord) {
    TdmFuncoesGerais& f = Funcoes();
    Executa({"insert into FAT_CLIENTE (CLIENTE, NOME, CIDADE) values (25, 'JOAO', 'CURITIBA')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, CIDADE) values (26, 'MARIA', 'LAPA')"});
    TClientDataSet cds(nullptr, "cdsCliente");
    cds.SetProvider(f.dmFuncoesGeraisServer->FindProvider("dspAux2"));
    cds.CommandText = "select CLIENTE, NOME, CIDADE from FAT_CLIENTE order by CLIENTE";
    cds.Aggregates = Agregados({"FAT_CLIENTE", "CHAVE:CLIENTE"});
    InstallStandardHandlers(&cds);
    cds.Open();
    const rtl::TDateTime antes = rtl::Now();

    cds.Edit();
    cds.FieldByName("NOME")->SetAsString("JOAO D'ARC");
    cds.Post();
    EXPECT_EQ(Itens(), QStringList{"1 A FAT_CLIENTE NOME: JOAO -> JOAO D'ARC [25]"});
    EXPECT_EQ(Valor("select NOME from FAT_CLIENTE where CLIENTE = 25"), "JOAO D'ARC");
    EXPECT_EQ(Valor("select EMPRESA || '-' || REVENDA || '-' || USUARIO from GER_LOG_CADASTROS"), "1-1-7");
    const rtl::TDateTime quando = rtl::StrToDateTime(Valor("select DTA_ALTERACAO from GER_LOG_CADASTROS"));
    EXPECT_NEAR(quando, antes, 5 / 86400.0);

    // An edit that changes nothing writes nothing and takes no number.
    const QString numero = ProximoNumero();
    cds.Edit();
    cds.FieldByName("NOME")->SetAsString("JOAO D'ARC");
    cds.Post();
    EXPECT_EQ(Cabecalhos(), 1);
    EXPECT_EQ(ProximoNumero(), numero);

    cds.Append();
    cds.FieldByName("CLIENTE")->SetAsInteger(27);
    cds.FieldByName("NOME")->SetAsString("ANA");
    cds.Post();
    // The deleted record is the one logged, not the one that becomes current after it.
    ASSERT_TRUE(cds.Locate("CLIENTE", 25));
    cds.Delete();
    EXPECT_EQ(cds.FieldByName("CLIENTE")->AsInteger(), 26);
    EXPECT_EQ(Valor("select count(*) from FAT_CLIENTE where CLIENTE = 25"), "0");
    EXPECT_EQ(Itens().mid(1),
              (QStringList{"2 I FAT_CLIENTE CLIENTE:  -> 27 [27]", "3 E FAT_CLIENTE CLIENTE: 25 ->  [25]",
                           "3 E FAT_CLIENTE NOME: JOAO D'ARC ->  [25]", "3 E FAT_CLIENTE CIDADE: CURITIBA ->  [25]"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(LogAlteracao, WhatEachKindOfChangeWrites) {
    TdmFuncoesGerais& f = Funcoes();
    const QString longo400 = QString(400, 'x');
    const QString longo401 = QString(401, 'y');
    struct Caso {
        const char* nome;
        const char* tabela;
        const char* tipo;
        std::function<void(TClientDataSet&)> muda; // leaves the record in the state of the kind
        QStringList itens;                         // "field: before -> after"
    };
    const QList<Caso> casos{
        {"edit of two fields",
         "FAT_CLIENTE",
         "A",
         [](TClientDataSet& d) {
             d.Edit();
             d.FieldByName("NOME")->SetAsString("JOSE");
             d.FieldByName("DEPARTAMENTO")->Clear();
         },
         {"NOME: JOAO -> JOSE", "DEPARTAMENTO: 3 -> "}},
        {"a value of 400 characters is kept whole",
         "FAT_CLIENTE",
         "A",
         [&](TClientDataSet& d) {
             d.Edit();
             d.FieldByName("NOME")->SetAsString(longo400);
         },
         {"NOME: JOAO -> " + longo400}},
        {"a longer value is cut and marked",
         "FAT_CLIENTE",
         "A",
         [&](TClientDataSet& d) {
             d.Edit();
             d.FieldByName("NOME")->SetAsString(longo401);
         },
         {"NOME: JOAO -> " + QString(397, 'y') + "..."}},
        {"insert logs its first field with a value",
         "FAT_CLIENTE",
         "I",
         [](TClientDataSet& d) {
             d.Append();
             d.FieldByName("CLIENTE")->SetAsInteger(26);
             d.FieldByName("NOME")->SetAsString("ANA");
         },
         {"CLIENTE:  -> 26"}},
        {"insert of a work order logs its department",
         "OFI_ATENDIMENTO",
         "I",
         [](TClientDataSet& d) {
             d.Append();
             d.FieldByName("EMPRESA")->SetAsInteger(1);
             d.FieldByName("DEPARTAMENTO")->SetAsInteger(4);
         },
         {"DEPARTAMENTO:  -> 4"}},
        {"insert of a work order without department",
         "OFI_ATENDIMENTO",
         "I",
         [](TClientDataSet& d) {
             d.Append();
             d.FieldByName("EMPRESA")->SetAsInteger(1);
         },
         {}},
        {"delete logs every field with a value",
         "FAT_CLIENTE",
         "E",
         [](TClientDataSet&) {},
         {"EMPRESA: 1 -> ", "CLIENTE: 25 -> ", "NOME: JOAO -> ", "DEPARTAMENTO: 3 -> "}},
    };
    for (const Caso& c : casos) {
        auto cds = Registro();
        c.muda(*cds);
        const int antes = int(Itens().size());
        EXPECT_TRUE(f.GravaLogAlteracao(cds.get(), c.tabela, "1-25", c.tipo)) << c.nome;
        QStringList itens;
        for (const QString& i : Itens().mid(antes)) {
            EXPECT_TRUE(i.contains(QString(" %1 %2 ").arg(c.tipo, c.tabela))) << c.nome << ": " << i.toStdString();
            EXPECT_TRUE(i.endsWith(" [1-25]")) << c.nome;
            itens << i.section(' ', 3).chopped(7);
        }
        EXPECT_EQ(itens, c.itens) << c.nome;
    }
    EXPECT_EQ(Cabecalhos(), 6);
    EXPECT_TRUE(dialogs->shown().empty());
}

// Inside the caller's transaction the number and the rows go with the caller's work.
TEST_F(LogAlteracao, InsideATransactionTheLogFollowsItsEnd) {
    TdmFuncoesGerais& f = Funcoes();
    auto cds = Registro();
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("JOSE");
    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_TRUE(f.GravaLogAlteracao(cds.get(), "FAT_CLIENTE", "25", "A"));
    EXPECT_EQ(Cabecalhos(), 1);
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(Cabecalhos(), 0);
    EXPECT_EQ(ProximoNumero(), "");

    ASSERT_TRUE(conexao->IniciaTransacao());
    EXPECT_TRUE(f.GravaLogAlteracao(cds.get(), "FAT_CLIENTE", "25", "A"));
    ASSERT_TRUE(conexao->ComitaTransacao());
    EXPECT_EQ(Itens(), QStringList{"1 A FAT_CLIENTE NOME: JOAO -> JOSE [25]"});
}

TEST_F(LogAlteracao, AFailedInsertIsReportedAndTheItemsAreStillWritten) {
    TdmFuncoesGerais& f = Funcoes();
    // The number the log takes next is in use already.
    Executa({"insert into GER_LOG_CADASTROS (LOG_CADASTROS, TABELA) values (1, 'OUTRA')"});
    auto cds = Registro();
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("JOSE");
    EXPECT_FALSE(f.GravaLogAlteracao(cds.get(), "FAT_CLIENTE", "25", "A"));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_TRUE(
        dialogs->shown()[0].text.startsWith("Não foi possível gravar o log de alteração da tabela FAT_CLIENTE:\r\n"));
    EXPECT_TRUE(dialogs->shown()[0].text.contains("PK_GER_LOG_CADASTROS")) << dialogs->shown()[0].text.toStdString();
    EXPECT_EQ(Itens(), QStringList{"1  OUTRA NOME: JOAO -> JOSE [25]"});
}

// The generic handlers read the table and the key from the aggregates of the data set.
TEST_F(LogAlteracao, GenericHandlersTakeTableAndKeyFromTheAggregates) {
    TdmFuncoesGerais& f = Funcoes();
    struct Caso {
        QStringList agregados;
        QString esperado; // the item's table and key, empty when nothing is logged
    };
    const QList<Caso> casos{
        {{}, ""},
        {{"FAT_CLIENTE", "CHAVE:EMPRESA;CLIENTE"}, "FAT_CLIENTE [1-25]"},
        {{"FAT_CLIENTE", "CHAVE:EMPRESA", "CHAVE: CLIENTE ;;NOME"}, "FAT_CLIENTE [1-25]"},
        {{"FAT_CLIENTE"}, "FAT_CLIENTE []"},
        {{"", "CHAVE:CLIENTE"}, ""},
    };
    for (const Caso& c : casos) {
        auto cds = Registro();
        cds->Aggregates = Agregados(c.agregados);
        cds->Edit();
        cds->FieldByName("NOME")->SetAsString("JOSE");
        const int antes = int(Itens().size());
        f.GravaLogAlteracaoBeforePost(cds.get());
        const QStringList novos = Itens().mid(antes);
        EXPECT_EQ(novos.isEmpty() ? QString() : novos[0].section(' ', 2, 2) + " " + novos[0].section(' ', -1),
                  c.esperado);
    }
    // A key field the data set lacks stops the post that asked for the log.
    auto cds = Registro();
    cds->Aggregates = Agregados({"FAT_CLIENTE", "CHAVE:REVENDA"});
    cds->BeforePost = [&](TDataSet* d) { f.GravaLogAlteracaoBeforePost(d); };
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("JOSE");
    EXPECT_THROW(cds->Post(), rtl::EDatabaseError);
    EXPECT_EQ(cds->State(), dsEdit);
}

// Wired alone to the after-delete event, the generic handler still logs the record that was deleted.
TEST_F(LogAlteracao, AfterDeleteAloneLogsTheDeletedRecordFromTheChangeLog) {
    TdmFuncoesGerais& f = Funcoes();
    auto cds = Registro();
    cds->Append();
    cds->FieldByName("EMPRESA")->SetAsInteger(1);
    cds->FieldByName("CLIENTE")->SetAsInteger(26);
    cds->Post();
    cds->MergeChangeLog();
    cds->Aggregates = Agregados({"FAT_CLIENTE", "CHAVE:CLIENTE"});
    cds->AfterDelete = [&](TDataSet* d) { f.GravaLogAlteracaoAfterDelete(d); };
    cds->First();
    cds->Delete();
    EXPECT_EQ(Itens(),
              (QStringList{"1 E FAT_CLIENTE EMPRESA: 1 ->  [25]", "1 E FAT_CLIENTE CLIENTE: 25 ->  [25]",
                           "1 E FAT_CLIENTE NOME: JOAO ->  [25]", "1 E FAT_CLIENTE DEPARTAMENTO: 3 ->  [25]"}));
}

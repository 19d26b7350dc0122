// The billing-parameters module pair: its catalogue on the real database (every fixed text opens, every keyed
// provider applies by its key, the key variants), the before-open rewrite and command store on recording
// connections, the client's data sets (handlers, in-memory ones, display formats), the NF-e XML and bank
// collection reference writers.
#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>

#include "platform/data/provider.h"
#include "platform/data/standard_handlers.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/billing/faturamento2_fixture.h"

using namespace dal;

namespace {

// True for a text that compares something with -1 or with an empty string literal. The
// keyed-provider test skips such texts.
bool Marcador(const QString& texto) {
    return texto.contains("= -1") || texto.contains("= ''");
}

// The value every parameter of the open loop gets, by its name.
QVariant ValorDeParametro(const QString& nome) {
    // The name is upper-cased, so "DtaInicio" and "DTAINICIO" get the same date. Names on the list
    // get the text "1" and every other name the integer 1.
    const QString n = nome.toUpper();
    if (n.startsWith("DATA") || n.startsWith("DTA")) return QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    if (n == "ORIGEM" || n == "SERIE" || n == "TRANSACAO" || n == "TABELA" || n == "FORMULARIO" || n == "IMPRESSORA")
        return QString("1");
    return 1;
}

} // namespace

// The fixture with nothing added.
class Faturamento2Modulo : public Faturamento2Test {};

TEST_F(Faturamento2Modulo, CatalogueBindsEveryClientDataSetByNameWithItsHandlers) {
    TdmFaturamento2& f = Fat2();
    TdmFaturamento2Server* srv = f.dmFaturamento2Server;
    // Creating the client module sets both program-wide pointers to this pair.
    EXPECT_EQ(dmFaturamento2, &f);
    EXPECT_EQ(dmFaturamento2Server, srv);
    // 117 server data sets and 109 providers: the eight data sets checked below are the ones
    // without a provider.
    EXPECT_EQ(srv->ComponentsOf<TSQLDataSet>().size(), 117u);
    EXPECT_EQ(srv->ComponentsOf<TDataSetProvider>().size(), 109u);
    // Counts providers whose data set has no fixed text, 47 of them. The keyed and open loops
    // below skip these.
    int livres = 0;
    for (const TServerDataSet& d : TdmFaturamento2Server::DataSets())
        if (d.Provider && d.CommandText.isEmpty()) ++livres;
    EXPECT_EQ(livres, 47);
    for (const char* semProvedor : {"sdsBux", "sdsConsultaLoc", "sdsConsultaLoc1", "sdsCalcComisVendasLoc", "sdsAux",
                                    "sdsCon", "sdsConNota", "sdsExecLoc"})
        EXPECT_EQ(srv->FindProvider(QString(semProvedor).replace("sds", "dsp")), nullptr) << semProvedor;
    // 109 bound client data sets and the three in memory.
    EXPECT_EQ(f.ComponentsOf<TClientDataSet>().size(), 112u);
    for (TClientDataSet* cds : f.ComponentsOf<TClientDataSet>()) {
        // Exactly the three in-memory data sets have no provider.
        const bool memoria = cds == f.cdsTituloAux || cds == f.cdsCamposObr2 || cds == f.cdsToboaoSerra;
        EXPECT_EQ(cds->Provider() == nullptr, memoria) << cds->Name().toStdString();
    }
    EXPECT_EQ(f.cdsBuscaFormulario->PacketRecords, 20);
    EXPECT_EQ(f.cdsMovtoNotaCapa->Params().Count(), 2);
    EXPECT_NE(f.cdsToboaoSerra->Params().FindParam("TRANSACAO"), nullptr);
    EXPECT_EQ(f.cdsVeiculo->Params().Count(), 2);
    EXPECT_EQ(f.dtsReducaoZ->DataSet(), f.cdsReducaoZ);
    EXPECT_EQ(f.dtsCamposObr2->DataSet(), f.cdsCamposObr2);
    EXPECT_EQ(f.dtsToboaoSerra->DataSet(), f.cdsToboaoSerra);
    // No delete copy exists until the first delete, and the advance cap starts at zero.
    EXPECT_EQ(f.cdsLcDelete, nullptr);
    EXPECT_EQ(f.Vlr_Maximo_Adto, 0);

    // The standard handlers each data set takes (P, C, D, R), whatever the maintenance rules added.
    struct Caso {
        TClientDataSet* cds;
        bool post, cancel, exclusao, reconcilia;
    } casos[] = {
        {f.cdsFormaPagto, true, true, true, true},        {f.cdsParametro, true, true, true, true},
        {f.cdsEmiteDuplicata, true, false, false, false}, {f.cdsVendedores, false, false, false, true},
        {f.cdsConVendedores, false, false, false, false}, {f.cdsObservacaoNota, true, false, false, true},
        {f.cdsFormulaComissao, true, true, true, true},   {f.cdsRefCruzVendas, true, true, true, true},
    };
    // bool() of a handler tells whether it is assigned. For example, cdsEmiteDuplicata has only
    // AfterPost and cdsConVendedores has none of the four.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.cds->Name().toStdString());
        EXPECT_EQ(bool(k.cds->AfterPost), k.post);
        EXPECT_EQ(bool(k.cds->AfterCancel), k.cancel);
        EXPECT_EQ(bool(k.cds->AfterDelete), k.exclusao);
        EXPECT_EQ(bool(k.cds->OnReconcileError), k.reconcilia);
    }
}

// Opens every data set that has both a fixed text and a provider, through its client data set,
// with parameters filled by name.
TEST_F(Faturamento2Modulo, EveryFixedTextDataSetOpens) {
    TdmFaturamento2& f = Fat2();
    int abertos = 0;
    for (const TServerDataSet& d : TdmFaturamento2Server::DataSets()) {
        if (d.CommandText.isEmpty() || !d.Provider) continue;
        // The client data set's name is "cds" plus the server name after its three-letter prefix:
        // sdsParametro gives cdsParametro.
        auto* cds = f.FindComponentAs<TClientDataSet>("cds" + d.Name.mid(3));
        ASSERT_NE(cds, nullptr) << d.Name.toStdString();
        QVariantMap parametros;
        for (int i = 0; i < cds->Params().Count(); ++i)
            parametros.insert(cds->Params()[i]->Name.toUpper(), ValorDeParametro(cds->Params()[i]->Name));
        // A failed open is recorded and the loop goes on, so one bad text does not hide the
        // others.
        try {
            Abre(cds, parametros);
        } catch (const std::exception& e) {
            ADD_FAILURE() << d.Name.toStdString() << ": " << e.what();
        }
        EXPECT_TRUE(cds->Active()) << d.Name.toStdString();
        cds->Close();
        ++abertos;
    }
    // 62 = 109 providers − 47 with no fixed text.
    EXPECT_EQ(abertos, 62);
    // The server-only text too.
    TSQLDataSet* loc = f.dmFaturamento2Server->sdsCalcComisVendasLoc;
    for (int i = 0; i < loc->Params().Count(); ++i)
        loc->Params()[i]->SetAsInteger(1);
    EXPECT_NO_THROW(loc->Open());
    loc->Close();
}

// Each keyed provider over a fixed text of one table applies an insert, an edit of its last key field and a
// delete, found by the key fields the after-open step marked, on a table that has another row.
TEST_F(Faturamento2Modulo, KeyedProvidersApplyInsertEditAndDeleteByTheirKey) {
    TdmFaturamento2& f = Fat2();
    // Collects the names of the data sets that have a key entry with at least one key field.
    QSet<QString> comChave;
    for (const auto& c : TdmFaturamento2Server::Chaves())
        if (!c.Chave.Keys.isEmpty())
            for (const QString& n : c.DataSets)
                comChave << n;
    int aplicados = 0;
    for (const TServerDataSet& d : TdmFaturamento2Server::DataSets()) {
        const QString tabela = TDataSetProvider::TableNameFromSQL(d.CommandText);
        // Keeps only the key-only providers over a full "select * from" text with a key entry and
        // no marker. The table name is taken from that text.
        if (d.CommandText.isEmpty() || Marcador(d.CommandText) || d.UpdateMode != upWhereKeyOnly ||
            !comChave.contains(d.Name) || !d.CommandText.startsWith("select * from"))
            continue;
        SCOPED_TRACE(d.Name.toStdString());
        // The rows the loop writes are the ones the text reads back.
        QVariantMap parametros;
        // DATA parameters get the first day of the year and the rest get 7. DATAFIM is then moved
        // to the last day, so a date range covers the rows the helper writes.
        for (const QString& p : ParseParameters(d.CommandText).Names)
            parametros.insert(p.toUpper(), p.toUpper().startsWith("DATA")
                                               ? QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))
                                               : QVariant(7));
        if (parametros.contains("DATAFIM")) parametros["DATAFIM"] = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        // The provider has the data set's name with "sds" swapped for "dsp".
        AplicaPelaChave(f.dmFaturamento2Server->FindProvider("dsp" + d.Name.mid(3)), tabela, parametros);
        ++aplicados;
    }
    // 34 data sets pass every filter.
    EXPECT_EQ(aplicados, 34);
}

// --- key marking variants --------------------------------------------------------------------------------

TEST_F(Faturamento2Modulo, KeyMarkingVariants) {
    // Rows that the policy and fleet-link opens below can read, so their fields exist when the
    // flags are checked.
    Executa({"insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, DES_CONDICAO) values (1, 4, 'A VISTA')",
             "insert into FAT_POLITICA_CONDICAO (POLITICA, EMPRESA, CONDICAO) values (2, 1, 4)",
             "insert into OFI_TIPO_FROTA (EMPRESA, REVENDA, TIPO_FROTA, DESCRICAO) values (1, 1, 3, 'LEVE')",
             "insert into FAT_REG_VEN_TIPO_FROTA (EMPRESA, REVENDA, VENDEDOR, REGIAO, TIPO_FROTA) "
             "values (1, 1, 9, 5, 3)"});
    TdmFaturamento2Server& srv = *Fat2().dmFaturamento2Server;
    // chave is a key field: written, in the WHERE and in the key. escrito is only written. An
    // empty set means the field is neither written nor used to find the row.
    const TProviderFlags chave = pfInUpdate | pfInWhere | pfInKey;
    const TProviderFlags escrito = pfInUpdate;
    struct Caso {
        const char* sds;
        QString texto; // replaces the data set's own
        QVariantMap parametros;
        QList<QPair<QString, TProviderFlags>> flags;
        QStringList naoObrigatorios;
    } casos[] = {
        {"sdsRefPoliticaCond",
         {},
         {{"EMPRESA", 1}, {"POLITICA", 2}},
         {{"POLITICA", chave}, {"CONDICAO", chave}, {"DES_CONDICAO", {}}, {"NROPAGAMENTOS", {}}},
         {"DES_CONDICAO", "POLITICA"}},
        {"sdsVenRegTipoFrota",
         {},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"VENDEDOR", 9}, {"REGIAO", 5}},
         {{"TIPO_FROTA", chave}, {"REGIAO", chave}, {"DESCRICAO", {}}},
         {"DESCRICAO", "TIPO_FROTA"}},
        {"sdsTipoFrotaDisp",
         {},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"VENDEDOR", 0}, {"REGIAO", 0}},
         {{"TIPO_FROTA", escrito}, {"DESCRICAO", escrito}},
         {}},
        {"sdsObservacaoNota",
         {},
         {{"EMPRESA", 1}, {"REVENDA", 1}, {"CONTATO", 1}, {"ORIGEM", "X"}},
         {{"ORIGEM", chave}, {"OBSERVACAO_CAPA_NOTA", escrito}, {"NOME_TRANSPORTADOR", {}}, {"OBSERVACAO", {}}},
         {}},
        {"sdsConSintegraGNRE",
         {},
         {{"EMPRESA", 1}, {"REVENDA", 1}},
         {{"DTA_GNRE", chave}, {"NUMERO_GNRE", chave}, {"EMPRESA", chave}, {"REVENDA", chave}},
         {}},
        // The remittance keeps the platform's flags on the other fields.
        {"sdsRemessaBanco",
         "select EMPRESA, VAL_TITULO as VAL_PAG, TIPO as NOME from FIN_TITULO",
         {},
         {{"EMPRESA", pfInUpdate | pfInWhere}, {"VAL_PAG", {}}, {"NOME", {}}},
         {"NOME"}},
        {"sdsClientesNota",
         "select EMPRESA, REVENDA, UF, PCT_PIS from FAT_REF_NCM_COD_TRIB",
         {},
         {{"UF", chave}, {"REVENDA", chave}, {"PCT_PIS", escrito}},
         {}},
    };
    // Opening runs the after-open step that sets the flags and the Required state being checked.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.sds);
        TSQLDataSet* sds = srv.FindComponentAs<TSQLDataSet>(k.sds);
        // An empty texto keeps the data set's own text. The remittance and customer cases put in a
        // text of their own.
        if (!k.texto.isEmpty()) sds->SetCommandText(k.texto);
        for (auto it = k.parametros.begin(); it != k.parametros.end(); ++it)
            sds->ParamByName(it.key())->SetValue(*it);
        sds->Open();
        for (const auto& [campo, flags] : k.flags)
            EXPECT_EQ(sds->FieldByName(campo)->ProviderFlags, flags) << campo.toStdString();
        // A non-required field lets the client post a row that leaves it empty.
        for (const QString& campo : k.naoObrigatorios)
            EXPECT_FALSE(sds->FieldByName(campo)->Required);
        sds->Close();
    }
    EXPECT_TRUE(srv.FindComponentAs<TSQLDataSet>("sdsRemessaBanco")->Active() == false);
    // The conditions' policy marks its key without looking for it first.
    TSQLDataSet* politica = srv.FindComponentAs<TSQLDataSet>("sdsRefPoliticaCond");
    // This text has no CONDICAO, which the policy's marking sets as a key, so the open fails.
    politica->SetCommandText("select POLITICA, EMPRESA from FAT_POLITICA_CONDICAO");
    EXPECT_THROW(politica->Open(), rtl::Exception);
}

// The exact statements the providers write, on a recording connection.
TEST_F(Faturamento2Modulo, ProvidersWriteByTheMarkedKeyOnly) {
    // A connection that records each statement. The three canned results give the opens below
    // their columns: one row each, except the fleet link, which starts empty.
    auto c = Gravadora(*aplicacao, "INTERBASE");
    c->AddCannedResult("FAT_DADO_ADICIONAL FDA", {{"EMPRESA", "REVENDA", "CONTATO", "ORIGEM", "OBSERVACAO_CAPA_NOTA",
                                                   "OBSERVACAO", "NOME_TRANSPORTADOR"},
                                                  {{1, 1, 30, "B", "ANTES", "PADRAO", "TRANSPORTES"}}});
    c->AddCannedResult("FAT_REG_VEN_TIPO_FROTA",
                       {{"EMPRESA", "REVENDA", "VENDEDOR", "REGIAO", "TIPO_FROTA", "DESCRICAO"}, {}});
    c->AddCannedResult("FAT_REF_NCM_COD_TRIB", {{"EMPRESA", "REVENDA", "UF", "PCT_PIS"}, {{1, 2, "SC", 1.5}}});
    // The server module is built on the recording connection. Client data sets are made by hand
    // and bound to its providers.
    TdmFaturamento2Server srv(nullptr, c.get());
    auto ultimo = [&] { return c->RecordedStatements().last().Text; };

    TClientDataSet obs(nullptr, "cdsObs");
    obs.SetProvider(srv.FindProvider("dspObservacaoNota"));
    obs.Open();
    obs.Edit();
    // Three fields are changed, but the update writes only OBSERVACAO_CAPA_NOTA, the one field
    // marked as written. The other two have no flags.
    for (const char* campo : {"OBSERVACAO_CAPA_NOTA", "OBSERVACAO", "NOME_TRANSPORTADOR"})
        obs.FieldByName(campo)->SetAsString("DEPOIS");
    obs.Post();
    ASSERT_EQ(obs.ApplyUpdates(0), 0);
    EXPECT_EQ(ultimo(), "update FAT_DADO_ADICIONAL set OBSERVACAO_CAPA_NOTA = ? where EMPRESA = ? and REVENDA = ? "
                        "and CONTATO = ? and ORIGEM = ?");
    // The new value comes first, then the four key values in WHERE order.
    EXPECT_EQ(c->RecordedStatements().last().Values, QVariantList({"DEPOIS", 1, 1, 30, "B"}));
    obs.Delete();
    ASSERT_EQ(obs.ApplyUpdates(0), 0);
    EXPECT_EQ(ultimo(),
              "delete from FAT_DADO_ADICIONAL where EMPRESA = ? and REVENDA = ? and CONTATO = ? and ORIGEM = ?");

    // Only the keys of a fleet type's link are written, into the link's own table.
    TClientDataSet frota(nullptr, "cdsFrota");
    frota.SetProvider(srv.FindProvider("dspVenRegTipoFrota"));
    frota.Open();
    // Every field is set, yet the insert below writes only the five key fields and leaves out
    // DESCRICAO.
    frota.Append();
    for (const char* campo : {"EMPRESA", "REVENDA", "VENDEDOR", "REGIAO", "TIPO_FROTA"})
        frota.FieldByName(campo)->SetAsInteger(1);
    frota.FieldByName("DESCRICAO")->SetAsString("LEVE");
    frota.Post();
    ASSERT_EQ(frota.ApplyUpdates(0), 0);
    EXPECT_EQ(ultimo(), "insert into FAT_REG_VEN_TIPO_FROTA (EMPRESA, REVENDA, VENDEDOR, REGIAO, TIPO_FROTA) "
                        "values (?, ?, ?, ?, ?)");

    // The quoting providers find rows by every field left in the WHERE: the keys their handler marks.
    TClientDataSet clientes(nullptr, "cdsClientes");
    clientes.SetProvider(srv.FindProvider("dspClientesNota"));
    // The text comes from the client, and this provider quotes every name. PCT_PIS is written, and
    // EMPRESA, REVENDA and UF find the row.
    clientes.CommandText = "select EMPRESA, REVENDA, UF, PCT_PIS from FAT_REF_NCM_COD_TRIB";
    clientes.Open();
    clientes.Edit();
    clientes.FieldByName("PCT_PIS")->SetAsFloat(1.65);
    clientes.Post();
    ASSERT_EQ(clientes.ApplyUpdates(0), 0);
    EXPECT_EQ(ultimo(), "update \"FAT_REF_NCM_COD_TRIB\" set \"PCT_PIS\" = ? where \"EMPRESA\" = ? and "
                        "\"REVENDA\" = ? and \"UF\" = ?");
}

// Accounting codes and mandatory fields mark no key on the server: their client data sets apply by the table's.
TEST_F(Faturamento2Modulo, ClientKeysOfTheDataSetsWithoutServerKeys) {
    TdmFaturamento2& f = Fat2();
    // An existing CPF row must be left alone by the update and the delete of the NOME row, which
    // shows they find the row by the table's key.
    Executa({"insert into FAT_CAMPOS_OBRIGATORIOS (TABELA, NOME_CAMPO, DESCRICAO_CAMPO) values ('FAT_CLIENTE', 'CPF', "
             "'C')"});
    Abre(f.cdsCamposObr, {{"TABELA", "FAT_CLIENTE"}});
    Insere(f.cdsCamposObr, {{"TABELA", "FAT_CLIENTE"}, {"NOME_CAMPO", "NOME"}, {"DESCRICAO_CAMPO", "Nome"}});
    EXPECT_EQ(f.cdsCamposObr->ChangeCount(), 0);
    f.cdsCamposObr->Edit();
    f.cdsCamposObr->FieldByName("DESCRICAO_CAMPO")->SetAsString("Nome completo");
    f.cdsCamposObr->Post();
    EXPECT_EQ(f.cdsCamposObr->ChangeCount(), 0);
    EXPECT_EQ(Valor("select DESCRICAO_CAMPO from FAT_CAMPOS_OBRIGATORIOS where NOME_CAMPO = 'NOME'"), "Nome completo");
    EXPECT_EQ(Valor("select DESCRICAO_CAMPO from FAT_CAMPOS_OBRIGATORIOS where NOME_CAMPO = 'CPF'"), "C");
    f.cdsCamposObr->Delete();
    EXPECT_EQ(Conta("select count(*) from FAT_CAMPOS_OBRIGATORIOS"), 1);
    EXPECT_EQ(Mensagens(), QStringList());
}

// --- SQL Server: values written only into texts with a nested select; the command store --------------------

TEST_F(Faturamento2Modulo, SqlServerRewriteAndCommandStore) {
    // A text with a nested select and two parameters, ending in a newline.
    const QString subSelect = "select NOME || SOBRENOME from FAT_VENDEDOR where EMPRESA = :EMPRESA and VENDEDOR in "
                              "(select VENDEDOR from FAT_NOTAS_VENDEDOR where REVENDA = :REVENDA)\n";
    struct Caso {
        const char* caso;
        QString texto;
        QVariantMap valores;
        QString enviado; // the text the database receives
        int parametros;  // left on the data set after the open
        bool guardado;   // a row of the command store
    } casos[] = {
        {"no nested select",
         "select NOME || SOBRENOME from FAT_VENDEDOR where EMPRESA = :EMPRESA",
         {{"EMPRESA", 1}},
         "select NOME || SOBRENOME from FAT_VENDEDOR where EMPRESA = :EMPRESA",
         1,
         true},
        {"two values",
         subSelect,
         {{"EMPRESA", 1}, {"REVENDA", "D'ORO"}},
         "select cast(NOME as varchar(1000))+cast(SOBRENOME as varchar(1000))from FAT_VENDEDOR where EMPRESA = "
         "/*EMPRESA*/'1' and VENDEDOR in "
         "(select VENDEDOR from FAT_NOTAS_VENDEDOR where REVENDA = /*REVENDA*/'D''ORO')",
         0,
         true},
        {"the only value empty",
         "select NOME || SOBRENOME from FAT_VENDEDOR where VENDEDOR in (select VENDEDOR from FAT_NOTAS_VENDEDOR "
         "where REVENDA = :REVENDA)",
         {{"REVENDA", ""}},
         "select NOME || SOBRENOME from FAT_VENDEDOR where VENDEDOR in (select VENDEDOR from FAT_NOTAS_VENDEDOR "
         "where REVENDA = :REVENDA)",
         1,
         true},
        {"20000 characters",
         "select NOME from FAT_VENDEDOR where VENDEDOR in (select VENDEDOR from X where A = :A) --" +
             QString(20000, 'x'),
         {{"A", 5}},
         {},
         0,
         false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.caso);
        auto c = Gravadora(*aplicacao, "SQLSERVER");
        TdmFaturamento2Server srv(nullptr, c.get());
        // Each case starts on a new server over its own recording connection, so the command store
        // begins empty.
        TSQLDataSet* sds = srv.FindComponentAs<TSQLDataSet>("sdsAux");
        sds->SetCommandText(k.texto);
        for (auto it = k.valores.begin(); it != k.valores.end(); ++it)
            sds->ParamByName(it.key())->SetValue(*it);
        sds->Open();
        const QString enviado = c->RecordedStatements().last().Text;
        if (!k.enviado.isEmpty())
            EXPECT_EQ(enviado, k.enviado);
        else
            EXPECT_TRUE(enviado.contains("A = /*A*/'5'"));
        EXPECT_EQ(sds->Params().Count(), k.parametros);
        sds->Close();
        // A text sent with its values in literals is kept as one row of the command store, unless
        // it is too long for it.
        EXPECT_EQ(srv.cdsComandosds->RecordCount(), k.guardado ? 1 : 0);
        // The close brings the parameter form back (a text too long for the store keeps its literals).
        EXPECT_EQ(sds->CommandText() == k.texto, k.guardado);
    }
    // A text without parameters is translated at every open.
    auto c = Gravadora(*aplicacao, "SQLSERVER");
    // With no parameters the || is still translated, but nothing goes into the store, so the
    // translation runs again at the next open.
    TdmFaturamento2Server srv(nullptr, c.get());
    srv.sdsAux->SetCommandText("select NOME || SOBRENOME from FAT_VENDEDOR");
    srv.sdsAux->Open();
    EXPECT_EQ(c->RecordedStatements().last().Text,
              "select cast(NOME as varchar(1000))+cast(SOBRENOME as varchar(1000))from FAT_VENDEDOR");
    EXPECT_EQ(srv.cdsComandosds->RecordCount(), 0);
}

TEST_F(Faturamento2Modulo, OtherKindsTranslateEveryOpenForDealerOne) {
    // The session's dealer is 7, yet on these kinds the translated text compares REVENDA with 1.
    aplicacao->SetRevenda(7);
    for (const char* banco : {"ORACLE", "INTERBASE", "DB2"}) {
        SCOPED_TRACE(banco);
        auto c = Gravadora(*aplicacao, banco);
        TdmFaturamento2Server srv(nullptr, c.get());
        srv.sdsAux->SetCommandText("select PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE");
        srv.sdsAux->Open();
        EXPECT_TRUE(c->RecordedStatements().last().Text.contains("REVENDA = 1"));
        srv.sdsAux->Close();
        TSQLDataSet* vendedores = srv.FindComponentAs<TSQLDataSet>("sdsVendedores");
        // The parameters are bound by names in mixed case and sent as values 3 and 4, not as
        // literals.
        vendedores->ParamByName("Empresa")->SetAsInteger(3);
        vendedores->ParamByName("Revenda")->SetAsInteger(4);
        vendedores->Open();
        EXPECT_EQ(c->RecordedStatements().last().Values, QVariantList({3, 4}));
        vendedores->Close();
        // On these kinds nothing goes into the command store.
        EXPECT_EQ(srv.cdsComandosds->RecordCount(), 0);
    }
}

TEST_F(Faturamento2Modulo, ClosesItsOpenDataSetsWhenFreed) {
    auto c = Gravadora(*aplicacao, "INTERBASE");
    TSQLDataSet* aberto = nullptr;
    bool fechado = false;
    {
        TdmFaturamento2Server srv(nullptr, c.get());
        aberto = srv.FindComponentAs<TSQLDataSet>("sdsTipoFrota");
        aberto->Open();
        // The handler is set after the open, so only a close made when the server is destroyed at
        // the end of the block sets the flag.
        aberto->AfterClose = [&](TDataSet*) { fechado = true; };
    }
    EXPECT_TRUE(fechado);
}

// --- server methods ---------------------------------------------------------------------------------------

TEST_F(Faturamento2Modulo, AtualizaNfeStoresTheXmlAsWindows1252OfTheSessionsDealerOnly) {
    // Two movements that differ only by company. The series and transaction have quotes, so the
    // update must double them.
    Executa({"insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 100, 'A''B', 'V''S', 2)",
             "insert into FAT_MOVIMENTO_NFE (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (2, 1, 100, 'A''B', 'V''S', 2)"});
    TdmFaturamento2& f = Fat2();
    // Accented letters that have one-byte codes in windows-1252.
    const QString xml = "<NFe><xNome>Conceição São José</xNome><xMun>Ribeirão Preto</xMun></NFe>";
    // The number and the counter are passed as text.
    f.AtualizaNFE("100", "A'B", "V'S", "2", xml);
    auto bytes = [&](int empresa) {
        const TQueryResult r = Conexao()->Query(
            "select XML_NFE from FAT_MOVIMENTO_NFE where EMPRESA = " + QString::number(empresa), TParams());
        return r.Rows.Rows.first().Values.value(0).toByteArray();
    };
    const QByteArray gravado = bytes(1);
    // Each character becomes one byte, so the stored size equals the string's length.
    EXPECT_EQ(gravado.size(), xml.size()); // one byte a character
    EXPECT_TRUE(gravado.contains("Concei\xe7\xe3o S\xe3o Jos\xe9"));
    EXPECT_EQ(QStringDecoder("windows-1252").decode(gravado).operator QString(), xml);
    // Company 2's row has no XML: only the session company's row is updated.
    EXPECT_TRUE(bytes(2).isEmpty());
    // The server data set used for the update is left without parameters.
    EXPECT_TRUE(f.dmFaturamento2Server->sdsBux->Params().Count() == 0);

    // A number or counter that is not a whole number runs nothing and names the value.
    for (const auto& [numero, contador, valor] :
         {std::tuple<QString, QString, QString>{"10 0", "2", "10 0"}, {"100", "2 or 1=1", "2 or 1=1"}}) {
        try {
            f.AtualizaNFE(numero, "A'B", "V'S", contador, "<x/>");
            ADD_FAILURE() << "accepted " << valor.toStdString();
        } catch (const rtl::EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(valor)) << e.Message.toStdString();
        }
    }
    // The refused calls left the stored XML as it was.
    EXPECT_EQ(bytes(1), gravado);
}

TEST_F(Faturamento2Modulo, AtualizaNossoNumeroWritesOnTheGivenConnectionAndNeverFails) {
    // The title's duplicate has a quote, stored as 1'A.
    Executa({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO) values (1, 1, 50, '1''A', 9, "
             "'R')"});
    TdmFaturamento2& f = Fat2();
    TSQLDataSet* loc = f.dmFaturamento2Server->sdsConsultaLoc;
    auto titulo = [&] { return Valor("select NOSSONUMERO || '|' || coalesce(DV_NOSSO_NUMERO, '') from FIN_TITULO"); };

    auto gravadora = Gravadora(*aplicacao, "INTERBASE");
    // Runs on the recording connection, so the statement text can be checked. 1'A becomes '1''A',
    // and a check digit of one quote becomes four quotes inside the literal. 123 goes in without
    // quotes.
    f.AtualizaNossoNumero(1, 1, 50, 9, "1'A", "123", "'", gravadora.get());
    // The look-up data set is moved to the connection passed in and stays on it.
    EXPECT_EQ(loc->SQLConnection(), gravadora.get());
    EXPECT_EQ(gravadora->RecordedStatements().last().Text,
              "update FIN_TITULO   set NOSSONUMERO = 123,       DV_NOSSO_NUMERO = '''' where EMPRESA     = 1   and "
              "REVENDA     = 1   and TITULO      = 50   and CLIENTE     = 9   and DUPLICATA   = '1''A'");
    aplicacao->SetBancoDados("INTERBASE");

    // On the real connection the title gets 123 with check digit 7.
    f.AtualizaNossoNumero(1, 1, 50, 9, "1'A", "123", "7", Conexao());
    EXPECT_EQ(loc->SQLConnection(), Conexao());
    EXPECT_EQ(titulo(), "123|7");
    // A collection number that is not a whole number, and a statement the database refuses: nothing changes.
    gravadora->ClearRecorded();
    // A number that is not whole runs no statement and raises nothing.
    f.AtualizaNossoNumero(1, 1, 50, 9, "1'A", "12 3", "8", gravadora.get());
    EXPECT_TRUE(gravadora->RecordedStatements().isEmpty());
    // The database refuses this check digit. The call still returns normally and shows no message,
    // and the title keeps 123|7.
    EXPECT_NO_THROW(f.AtualizaNossoNumero(1, 1, 50, 9, "1'A", "124", "TOO LONG", Conexao()));
    EXPECT_EQ(titulo(), "123|7");
    EXPECT_EQ(Mensagens(), QStringList());
}

// --- client data sets ---------------------------------------------------------------------------------------

TEST_F(Faturamento2Modulo, SelectedTitleValueIsCapped) {
    TdmFaturamento2& f = Fat2();
    // Builds the in-memory titles with the one index on POSICAO and a money format on VALOR.
    f.cdsTituloAux->CreateDataSet();
    ASSERT_EQ(f.cdsTituloAux->IndexDefs().size(), 1);
    EXPECT_EQ(f.cdsTituloAux->IndexDefs().first().Name, "INDICE1");
    EXPECT_EQ(f.cdsTituloAux->IndexDefs().first().Fields, "POSICAO");
    EXPECT_EQ(f.cdsTituloAux->FieldByName("VALOR")->DisplayFormat, "###,###,##0.00");
    struct Caso {
        double valor, selecionado, maximo, esperado;
    } casos[] = {{100, 150, 80, 80}, {100, 90, 200, 90}, {60, 70, 80, 60}, {100, 50, 0, 0}};
    int posicao = 0;
    for (const Caso& k : casos) {
        SCOPED_TRACE(posicao);
        f.Vlr_Maximo_Adto = k.maximo;
        // POSICAO goes up by one each pass, so the rows differ on the indexed field.
        Insere(f.cdsTituloAux, {{"POSICAO", ++posicao}, {"VALOR", k.valor}, {"VALOR_SELECIONADO", k.selecionado}});
        EXPECT_EQ(f.cdsTituloAux->FieldByName("VALOR_SELECIONADO")->AsFloat(), k.esperado);
    }
}

TEST_F(Faturamento2Modulo, ToboaoListIsRecreatedEmpty) {
    TdmFaturamento2& f = Fat2();
    f.AbreCdsToboao();
    Insere(f.cdsToboaoSerra, {{"TRANSACAO", "V21"}, {"COD_ATIVIDADE", "0101"}});
    EXPECT_EQ(f.cdsToboaoSerra->RecordCount(), 1);
    // A second call builds the list again, empty but still active, with TRANSACAO at 5 characters
    // and COD_ATIVIDADE at 10.
    f.AbreCdsToboao();
    EXPECT_TRUE(f.cdsToboaoSerra->Active());
    EXPECT_EQ(f.cdsToboaoSerra->RecordCount(), 0);
    EXPECT_EQ(f.cdsToboaoSerra->FieldByName("TRANSACAO")->Size, 5);
    EXPECT_EQ(f.cdsToboaoSerra->FieldByName("COD_ATIVIDADE")->Size, 10);
}

TEST_F(Faturamento2Modulo, DisplayFormatsAndClientStatements) {
    TdmFaturamento2& f = Fat2();
    const QVariantMap reducao{{"EMPRESA", 1},
                              {"REVENDA", 1},
                              {"IMPRESSORA", "1"},
                              {"DTA_REDUCAO", QDateTime(QDate(2024, 3, 10), QTime(0, 0))}};
    // The Z-reduction tax bases and the policy conditions are opened on a first-day reduction and
    // policy 1, just to read their field formats.
    Abre(f.cdsReducaoBase, reducao);
    EXPECT_EQ(f.cdsReducaoBase->FieldByName("VAL_IMPOSTO")->DisplayFormat, "###,###,##0.00");
    Abre(f.cdsRefPoliticaCond, {{"EMPRESA", 1}, {"POLITICA", 1}});
    EXPECT_EQ(f.cdsRefPoliticaCond->FieldByName("PERDESCONTO")->DisplayFormat, "##,##0.00");
    EXPECT_EQ(f.cdsRefPoliticaCond->FieldByName("NROPAGAMENTOS")->DisplayFormat, "###0");
    // A client-supplied text with DEVOLUCAO as an alias still gets the format, so formats go by
    // field name.
    f.cdsTitulos->CommandText = "select VAL_TITULO, VAL_TITULO as DEVOLUCAO from FIN_TITULO";
    f.cdsTitulos->Open();
    EXPECT_EQ(f.cdsTitulos->FieldByName("DEVOLUCAO")->DisplayFormat, "###,###,##0.00");
    // A statement without a formatted field raises field-not-found to the caller.
    f.cdsNotaFiscal->CommandText = "select EMPRESA from FAT_MOVIMENTO_NFE";
    EXPECT_THROW(f.cdsNotaFiscal->Open(), rtl::Exception);
    // A statement the database refuses reaches the caller with its message; the data set stays closed.
    f.cdsAuxiliar->CommandText = "select NADA from TABELA_QUE_NAO_EXISTE";
    try {
        f.cdsAuxiliar->Open();
        ADD_FAILURE() << "opened";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("TABELA_QUE_NAO_EXISTE")) << e.Message.toStdString();
    }
    EXPECT_FALSE(f.cdsAuxiliar->Active());
}

TEST_F(Faturamento2Modulo, TheProgramsModuleIsCreatedOnce) {
    // The fixture's general module is in place before the billing one is asked for.
    ASSERT_EQ(dmGeral, geral.get());
    TdmFaturamento2* primeiro = Faturamento2();
    EXPECT_EQ(primeiro, dmFaturamento2);
    // A second call returns the same module instead of making another.
    EXPECT_EQ(Faturamento2(), primeiro);
    EXPECT_EQ(primeiro->parent(), QCoreApplication::instance());
    EXPECT_EQ(primeiro->Conexao(), conexao.get());
    // Freeing the client module clears both program-wide pointers, the server's too.
    delete primeiro;
    EXPECT_EQ(dmFaturamento2, nullptr);
    EXPECT_EQ(dmFaturamento2Server, nullptr);
}

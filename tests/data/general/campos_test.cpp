// Fields built at run time, the list test, the one-value queries and the fields of a query.
#include "data/general/campos_dinamicos.h"
#include "platform/rtl/exceptions.h"
#include "tests/data/general/usuarios_fixture.h"

using namespace dal;

// In these cases the character after each comma is skipped, quotes are dropped, and items are
// compared whole and with letter case; "1,2,3" misses "2" because the skip takes it, and "AB, C"
// does not match "A".
TEST(EncontrouCampo, WalksTheListCharacterByCharacter) {
    const struct {
        const char* lista;
        const char* campo;
        bool achou;
    } casos[] = {
        {"1, 2, 3", "2", true},  {"1,2,3", "2", false},   // the character after a comma is skipped
        {"1,2,3", "1", true},    {"'A', 'B'", "B", true}, // quotes dropped, the last item ends in a quote
        {"'A', 'B'", "A", true}, {"", "", false},         {"", "A", false}, {"A, B, C", "C", true}, // the last item
        {"A, B, C", "c", false}, // letter case counts
        {"AB, C", "A", false},   {"A, B,", "B", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(campos::EncontrouCampo(c.lista, c.campo), c.achou) << c.lista << " / " << c.campo;
}

TEST(IncluiCampo, EachBuilderMakesItsFieldAfterTheExistingOnes) {
    TClientDataSet ds(nullptr, "cdsLista");
    ds.FieldDefs().Add("ITEM", ftInteger);
    // ITEM exists first, so each built field must land after it, at index i + 1.
    ds.AddField("ITEM", ftInteger);
    TConstrutorCampos m;
    m.IncluiCampoInteiroCalculado(&ds, "QTDE", "Quantidade");
    m.IncluiCampoFloatCalculado(&ds, "PRECO", "#,##0.00", "Preço", 2);
    m.IncluiCampoStringCalculado(&ds, "DESCR", "Descrição", 40);
    m.IncluiCampoDataCalculado(&ds, "ENTREGA", "Entrega");
    m.IncluiCampoLargeIntCalculado(&ds, "CNPJ", "CNPJ");
    m.IncluiCampoDataSet(&ds, "ITENS", "Itens");
    const struct {
        const char* nome;
        const char* rotulo;
        const char* classe;
        TFieldKind kind;
        int tamanho;
    } casos[] = {
        {"QTDE", "Quantidade", "TIntegerField", fkCalculated, 0}, {"PRECO", "Preço", "TFloatField", fkCalculated, 0},
        {"DESCR", "Descrição", "TStringField", fkCalculated, 40}, {"ENTREGA", "Entrega", "TDateField", fkCalculated, 0},
        {"CNPJ", "CNPJ", "TLargeintField", fkCalculated, 0},      {"ITENS", "Itens", "TDataSetField", fkData, 0},
    };
    // Six builders make six new fields.
    ASSERT_EQ(ds.FieldCount(), 1 + int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const TField* f = ds.Fields()[i + 1];
        EXPECT_EQ(f->FieldName, casos[i].nome);
        // The component name is the data set's name followed by the field name, e.g. cdsListaQTDE,
        // which is why a repeated field name collides below.
        EXPECT_EQ(f->Name, QString("cdsLista") + casos[i].nome);
        EXPECT_EQ(f->DisplayLabel(), casos[i].rotulo);
        EXPECT_EQ(f->ClassName(), casos[i].classe) << casos[i].nome;
        // Only the data-set field is a data field; the other five are calculated.
        EXPECT_EQ(f->FieldKind, casos[i].kind) << casos[i].nome;
        EXPECT_EQ(f->Size, casos[i].tamanho) << casos[i].nome;
    }
    EXPECT_EQ(ds.FieldByName("PRECO")->Precision, 2);
    EXPECT_EQ(ds.FieldByName("PRECO")->DisplayFormat, "#,##0.00");
    // The same name again is a taken component name.
    EXPECT_THROW(m.IncluiCampoStringCalculado(&ds, "DESCR", "Outra", 10), EDuplicateName);
    // The refused field is not left behind, so the count is still 1 + 6.
    EXPECT_EQ(ds.FieldCount(), 7);
}

TEST(IncluiCampo, ALookupFieldShowsTheLookupDataSetsValue) {
    TClientDataSet marcas(nullptr, "cdsMarca");
    marcas.FieldDefs().Add("MARCA", ftInteger);
    marcas.FieldDefs().Add("DES_MARCA", ftString, 30);
    marcas.CreateDataSet();
    for (const auto& [marca, nome] : {std::pair{1, "Fiat"}, std::pair{2, "Ford"}}) {
        marcas.Append();
        marcas.FieldByName("MARCA")->SetAsInteger(marca);
        marcas.FieldByName("DES_MARCA")->SetAsString(nome);
        marcas.Post();
    }
    TClientDataSet itens(nullptr, "cdsItem");
    itens.FieldDefs().Add("ITEM", ftInteger);
    itens.FieldDefs().Add("COD_MARCA", ftInteger);
    // Joins itens.COD_MARCA to marcas.MARCA and shows DES_MARCA, 30 characters wide.
    TConstrutorCampos().IncluiCampoStringLookUp(&itens, &marcas, "NOME_MARCA", "Marca", "COD_MARCA", "MARCA",
                                                "DES_MARCA", 30);
    const TField* f = itens.FieldByName("NOME_MARCA");
    EXPECT_EQ(f->FieldKind, fkLookup);
    EXPECT_EQ(f->Size, 30);
    EXPECT_EQ(f->Name, "cdsItemNOME_MARCA");
    itens.CreateDataSet();
    itens.Append();
    itens.FieldByName("ITEM")->SetAsInteger(10);
    itens.FieldByName("COD_MARCA")->SetAsInteger(2);
    itens.Post();
    // COD_MARCA 2 finds Ford in marcas.
    EXPECT_EQ(itens.FieldByName("NOME_MARCA")->AsString(), "Ford");
}

// --- on the general module pair ---------------------------------------------------------------------------------

class Campos : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        if (HasFatalFailure()) return;
        // One column per type that PreparaCamposSds is tried on; B is a boolean and X an integer
        // placed after it.
        Sql("recreate table TST_CAMPOS (I integer, S smallint, L bigint, N numeric(15,2), D double precision, "
            "V varchar(12), T timestamp, DT date, BB blob sub_type 0, BT blob sub_type text, B boolean, X integer)");
        // Row 7 has a text with spaces around it and row 8 a text of spaces only, for the
        // blank-answer case.
        Sql("insert into TST_CAMPOS (I, V) values (7, ' sete ')");
        Sql("insert into TST_CAMPOS (I, V) values (8, '   ')");
    }
    TdmGeralServer& servidor() { return *geral->dmGeralServer; }
};

TEST_F(Campos, SelQueryGivesTheFirstValueOrTheEmptyAnswer) {
    const struct {
        const char* sql;
        const char* texto;
        int inteiro;
    } casos[] = {
        {"select I from TST_CAMPOS where I = 7", "7", 7}, {"select V from TST_CAMPOS where I = 7", " sete ", 0},
        {"select I from TST_CAMPOS where I = 0", "", -1}, // no row
        {"select S from TST_CAMPOS where I = 7", "", -1}, // null first field
        {"select V from TST_CAMPOS where I = 8", "", -1}, // a blank text
        {"SeLeCt count(*) from TST_CAMPOS", "2", 2},
    };
    // SelQueryStr returns the first field of the first row as text, spaces kept; no row, a null or
    // a blank text gives "" and SelQueryInt -1. Cases with inteiro 0 skip SelQueryInt, since '
    // sete ' is not a number.
    for (const auto& c : casos) {
        EXPECT_EQ(servidor().SelQueryStr(c.sql), c.texto) << c.sql;
        if (c.inteiro) {
            EXPECT_EQ(servidor().SelQueryInt(c.sql), c.inteiro) << c.sql;
        }
    }
    try {
        servidor().SelQueryInt("select V from TST_CAMPOS where I = 7");
        ADD_FAILURE() << "a text that is no whole number";
    } catch (const rtl::EConvertError& e) {
        // The message quotes the text trimmed.
        EXPECT_EQ(e.Message, "'sete' is not a valid integer value");
    }
    EXPECT_THROW(servidor().SelQueryStr("select NADA from TST_CAMPOS"), rtl::EDatabaseError);
    // The temporary data sets are gone.
    EXPECT_EQ(servidor().ComponentsOf<TSQLDataSet>().size(), servidor().DataSets().size());
}

TEST_F(Campos, WithoutSelectNothingRuns) {
    VigiaComandos();
    // Statements that do not start with select, in any letter case as 'SeLeCt' shows, give the
    // empty answers and are not sent: no command touches TST_CAMPOS and both rows keep I <> 0.
    EXPECT_EQ(servidor().SelQueryStr("update TST_CAMPOS set I = 0"), "");
    EXPECT_EQ(servidor().SelQueryInt("delete from TST_CAMPOS"), -1);
    EXPECT_EQ(ContaComandos("TST_CAMPOS"), 0);
    EXPECT_EQ(Valor("select count(*) from TST_CAMPOS where I <> 0"), "2");
}

TEST_F(Campos, PreparaCamposSdsMakesOneFieldPerColumnOfTheQuery) {
    TClientDataSet alvo(nullptr, "cdsAlvo");
    // false makes the method run the query itself; numeric(15,2) becomes FMTBcd with size and
    // precision 2, blob sub_type 0 becomes Blob and sub_type text Memo.
    geral->PreparaCamposSds("select I, S, L, N, D, V, T, DT, BB, BT from TST_CAMPOS", &alvo, false);
    const struct {
        const char* nome;
        TFieldType tipo;
        int tamanho;
    } casos[] = {
        {"I", ftInteger, 0}, {"S", ftSmallint, 0},  {"L", ftLargeint, 0}, {"N", ftFMTBcd, 2}, {"D", ftFloat, 0},
        {"V", ftString, 12}, {"T", ftTimeStamp, 0}, {"DT", ftDate, 0},    {"BB", ftBlob, 0},  {"BT", ftMemo, 0},
    };
    ASSERT_EQ(alvo.FieldCount(), int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const TField* f = alvo.Fields()[i];
        EXPECT_EQ(f->FieldName, casos[i].nome);
        EXPECT_EQ(f->Name, QString("cdsAlvo") + casos[i].nome);
        EXPECT_EQ(f->DataType, casos[i].tipo) << casos[i].nome;
        EXPECT_EQ(f->Size, casos[i].tamanho) << casos[i].nome;
        EXPECT_EQ(f->FieldKind, fkData);
    }
    EXPECT_EQ(alvo.FieldByName("N")->Precision, 2);
    EXPECT_TRUE(dialogs->shown().empty());
    // The fields serve the data set once it opens on the same query.
    geral->dmGeralServer->IncluiCampoStringCalculado(&alvo, "CALC", "Calculado", 5);
    alvo.SetProvider(geral->dmGeralServer->FindProvider("dspAux"));
    alvo.CommandText = "select I, S, L, N, D, V, T, DT, BB, BT from TST_CAMPOS order by I";
    alvo.Open();
    EXPECT_EQ(alvo.FieldByName("V")->AsString(), " sete ");
    EXPECT_EQ(alvo.FieldCount(), 11);
    alvo.Close();

    // The second call finds the names taken.
    EXPECT_THROW(geral->PreparaCamposSds("select I from TST_CAMPOS", &alvo, false), EDuplicateName);
}

TEST_F(Campos, PreparaCamposSdsStopsAtAKindItDoesNotMake) {
    TClientDataSet alvo(nullptr, "cdsAlvo");
    geral->PreparaCamposSds("select I, V, B, X from TST_CAMPOS", &alvo, false);
    EXPECT_EQ(alvo.FieldCount(), 2);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].text, "Campo do tipo [TBooleanField] encontrado e não previsto!");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
}

TEST_F(Campos, PreparaCamposSdsWithNothingToReadMakesNothing) {
    TClientDataSet alvo(nullptr, "cdsAlvo");
    // The probe closed although the caller says it is open.
    geral->cdsPreparaCampos->Close();
    geral->PreparaCamposSds("select I from TST_CAMPOS", &alvo, true);
    EXPECT_EQ(alvo.FieldCount(), 0);
    // A statement without columns.
    geral->PreparaCamposSds("execute block as begin end", &alvo, false);
    EXPECT_EQ(alvo.FieldCount(), 0);
    // A query that fails.
    EXPECT_THROW(geral->PreparaCamposSds("select NADA from TST_CAMPOS", &alvo, false), rtl::EDatabaseError);
    EXPECT_EQ(alvo.FieldCount(), 0);
    // The caller opened the probe with its query.
    geral->cdsPreparaCampos->CommandText = "select I, V from TST_CAMPOS";
    geral->cdsPreparaCampos->Open();
    geral->PreparaCamposSds("", &alvo, true);
    EXPECT_EQ(alvo.FieldCount(), 2);
    EXPECT_TRUE(dialogs->shown().empty());
}

// The field kinds a Firebird column becomes, named fields and the nested data-set field.
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/data/data_packet.h"
#include "platform/data/firebird_parameters.h"
#include "tests/platform/data/fixture.h"

using namespace dal;

// Each column type is checked against its field class name, its Size and the value read back. Size
// is 7 for varchar(7) and 2 for numeric(15,2), which also has Precision 2.
TEST_F(FirebirdFixture, EachColumnKindBecomesItsFieldClass) {
    conn->ExecuteDirect("recreate table TST_TIPOS (I integer, S smallint, L bigint, N numeric(15,2), D double "
                        "precision, V varchar(7), T timestamp, DT date, BB blob sub_type 0, BT blob sub_type text, "
                        "B boolean)");
    conn->ExecuteDirect("insert into TST_TIPOS values (1, 2, 3, 4.25, 5.5, 'seis', '2024-03-05 10:30:00', "
                        "'2024-03-05', 'x', 'texto', true)");
    sds->SetCommandText("select * from TST_TIPOS");
    cds->Open();
    const struct {
        const char* campo;
        const char* classe;
        int tamanho;
        QVariant valor;
    } casos[] = {
        {"I", "TIntegerField", 0, 1},
        {"S", "TSmallintField", 0, 2},
        {"L", "TLargeintField", 0, qlonglong(3)},
        {"N", "TFMTBCDField", 2, 4.25},
        {"D", "TFloatField", 0, 5.5},
        {"V", "TStringField", 7, "seis"},
        {"T", "TSQLTimeStampField", 0, QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
        {"DT", "TDateField", 0, QDate(2024, 3, 5)},
        {"BB", "TBlobField", 0, QByteArray("x")},
        {"BT", "TMemoField", 0, "texto"},
        {"B", "TBooleanField", 0, true},
    };
    // The counts must match, so no fields beyond the listed ones appear.
    ASSERT_EQ(cds->FieldCount(), int(std::size(casos)));
    for (const auto& c : casos) {
        const TField* f = cds->FieldByName(c.campo);
        EXPECT_EQ(f->ClassName(), c.classe) << c.campo;
        EXPECT_EQ(f->Size, c.tamanho) << c.campo;
        EXPECT_EQ(f->Value(), c.valor) << c.campo;
    }
    EXPECT_EQ(cds->FieldByName("N")->Precision, 2);
}

// The columns read from the statement are the driver's own description, less the catalogue's declared digits of
// a scaled column (its length there): names, value types, storage, scale and nullability alike. A name outside
// ASCII reads as written (the driver takes its UTF-8 bytes for Latin-1).
TEST_F(FirebirdFixture, ColumnsReadFromTheStatementAreTheDriversDescription) {
    // FirebirdColumns builds a record from the statement, and each field is compared with what
    // q.record() reports for the same column.
    conn->ExecuteDirect("recreate table TST_COLUNAS (I integer not null, S smallint, L bigint, N numeric(15,2), "
                        "N4 numeric(4,1), D double precision, F float, V varchar(7), C char(3), T timestamp, "
                        "DT date, H time, BB blob sub_type 0, BT blob sub_type text, B boolean)");
    QSqlQuery q(conn->Database());
    ASSERT_TRUE(q.exec("select c.*, c.N * 2 DOBRO, sum(c.N) over () TOTAL, 'E' TIPO, null NADA, "
                       "cast(1.5 as numeric(18,3)) LIT, c.I + c.L SOMA, c.V || 'x' JUNTO, 1 \"Minúsculo\" "
                       "from TST_COLUNAS c"));
    QSqlRecord lido;
    ASSERT_TRUE(dal::FirebirdColumns(q, lido));
    const QSqlRecord driver = q.record();
    ASSERT_EQ(lido.count(), driver.count());
    for (int i = 0; i < driver.count(); ++i) {
        const QSqlField a = lido.field(i), b = driver.field(i);
        // The last column's name is non-ASCII and is checked on its own below.
        if (i + 1 < driver.count()) {
            EXPECT_EQ(a.name(), b.name()) << i;
        }
        EXPECT_EQ(a.metaType(), b.metaType()) << b.name().toStdString();
        EXPECT_EQ(a.typeID(), b.typeID()) << b.name().toStdString();
        EXPECT_EQ(a.precision(), b.precision()) << b.name().toStdString();
        EXPECT_EQ(a.requiredStatus(), b.requiredStatus()) << b.name().toStdString();
        EXPECT_EQ(a.tableName(), b.tableName()) << b.name().toStdString();
        // Length is skipped only for a scaled column read as double, whose length differs as the
        // comment above says.
        if (a.precision() == 0 || a.metaType().id() != QMetaType::Double) {
            EXPECT_EQ(a.length(), b.length()) << i;
        }
    }
    EXPECT_EQ(lido.fieldName(lido.count() - 1), "Minúsculo");
    QSqlQuery semColunas(conn->Database());
    // A statement without columns gives an empty record and success; a query that was never run
    // gives false.
    ASSERT_TRUE(semColunas.exec("update TST_COLUNAS set I = 1 where 1 = 0"));
    ASSERT_TRUE(dal::FirebirdColumns(semColunas, lido));
    EXPECT_TRUE(lido.isEmpty());
    EXPECT_FALSE(dal::FirebirdColumns(QSqlQuery(), lido));
}

// Component names clash ignoring case, which throws EDuplicateName. Field "nome" clashes with NOME
// ignoring case, which throws EDatabaseError. Neither failed call adds a field.
TEST(NamedFields, ATakenComponentNameIsADuplicate) {
    TClientDataSet ds(nullptr, "cdsLista");
    TField* f = ds.AddNamedField("cdsListaNOME", "NOME", ftString, 10);
    EXPECT_EQ(f->Name, "cdsListaNOME");
    EXPECT_THROW(ds.AddNamedField("CDSLISTANOME", "OUTRO", ftString, 10), EDuplicateName);
    EXPECT_THROW(ds.AddNamedField("cdsListaNOME2", "nome", ftString, 10), rtl::EDatabaseError);
    EXPECT_EQ(ds.FieldCount(), 1);
}

TEST(NamedFields, ANestedDataSetFieldHoldsADataPacket) {
    TClientDataSet itens;
    itens.FieldDefs().Add("ITEM", ftInteger);
    itens.CreateDataSet();
    itens.Append();
    itens.FieldByName("ITEM")->SetAsInteger(7);
    itens.Post();

    TClientDataSet ds(nullptr, "cdsPedido");
    ds.AddNamedField("cdsPedidoPEDIDO", "PEDIDO", ftInteger);
    TField* nested = ds.AddNamedField("cdsPedidoITENS", "ITENS", ftDataSet);
    EXPECT_EQ(nested->ClassName(), "TDataSetField");
    ds.CreateDataSet();
    ds.Append();
    // The nested field stores the whole data packet inside a QVariant.
    ds.FieldByName("ITENS")->SetValue(QVariant::fromValue(itens.Data()));
    ds.Post();
    const TDataPacket lido = ds.FieldByName("ITENS")->Value().value<TDataPacket>();
    TClientDataSet copia;
    // Reading the packet back and opening a data set on it gives the stored row.
    copia.SetData(lido);
    EXPECT_EQ(copia.FieldByName("ITEM")->AsInteger(), 7);
}

// The block returns no columns, yet Open succeeds with no fields and Eof true.
TEST_F(FirebirdFixture, AStatementWithoutColumnsOpensEmpty) {
    sds->SetCommandText("execute block as begin end");
    sds->Open();
    EXPECT_EQ(sds->FieldCount(), 0);
    EXPECT_TRUE(sds->Eof());
}

// A select list that names columns alike opens, on the SQL data set and through the provider: each later
// namesake gets the first free suffix, past a column that already carries one.
TEST_F(FirebirdFixture, ColumnsNamedAlikeGetNumberedNames) {
    // Trace: the first DADOS keeps its name. NOME DADOS cannot take DADOS_1, which VALOR holds, so
    // it gets DADOS_2. "dados" matches ignoring case and gets DADOS_3.
    const char* sql = "select ID DADOS, NOME DADOS, VALOR DADOS_1, SITUACAO dados from GER_TESTE where ID = 1";
    sds->SetCommandText(sql);
    sds->Open();
    QStringList nomes;
    for (int i = 0; i < sds->FieldCount(); ++i)
        nomes << sds->Fields()[i]->FieldName;
    EXPECT_EQ(nomes, QStringList({"DADOS", "DADOS_2", "DADOS_1", "DADOS_3"}));
    sds->Close();
    // Through the provider the client data set gets the same names.
    cds->Open();
    EXPECT_EQ(cds->FieldByName("DADOS")->AsInteger(), 1);
    EXPECT_EQ(cds->FieldByName("DADOS_2")->AsString(), "um");
    EXPECT_EQ(cds->FieldByName("DADOS_1")->AsFloat(), 10.5);
    EXPECT_EQ(cds->FieldByName("DADOS_3")->AsString(), "N");
}

// A fixed-width literal comes back with its own characters, not padded to its UTF8 byte width.
TEST_F(FirebirdFixture, FixedWidthLiteralsKeepTheirCharacters) {
    // A trailing space in a literal is kept, and a char(4) cast is padded to four characters.
    sds->SetCommandText("select 'E' A, 'ção' B, 'x ' C, cast('ab' as char(4)) D from RDB$DATABASE");
    sds->Open();
    EXPECT_EQ(sds->FieldByName("A")->AsString(), "E");
    EXPECT_EQ(sds->FieldByName("B")->AsString(), "ção");
    EXPECT_EQ(sds->FieldByName("C")->AsString(), "x ");
    EXPECT_EQ(sds->FieldByName("D")->AsString(), "ab  ");
}

// Scaled numbers arrive as the double nearest their decimal value (the driver's own scaling is off by an ulp).
TEST_F(FirebirdFixture, ScaledNumbersAreTheNearestDoubles) {
    const struct {
        const char* texto;
        double valor;
    } casos[] = {{"0.009", 0.009}, {"0.0001", 0.0001}, {"1234567890.1234", 1234567890.1234}, {"-17.985", -17.985}};
    for (const auto& c : casos) {
        // The casts use scale 4.
        sds->SetCommandText(QString("select cast(%1 as numeric(15,4)) as V from RDB$DATABASE").arg(c.texto));
        sds->Open();
        EXPECT_EQ(sds->Fields()[0]->AsFloat(), c.valor) << c.texto;
        sds->Close();
    }
}

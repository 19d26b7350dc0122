// Calculated values kept with each record, values the calculated-fields step shows in data fields, get-text
// events, and an open that fails on a missing persistent field.
#include "platform/data/dataset_model.h"
#include "tests/platform/data/fixture.h"

using namespace dal;

namespace {

// A memory data set with a calculated field that counts, per ID, how often the step ran for it; the step also
// shows a value in the data field NOME.
struct Contado {
    std::unique_ptr<TClientDataSet> ds = MemoryDataSet({{1, "a", 1.0}, {2, "b", 2.0}, {3, "c", 3.0}});
    QMap<int, int> vezes;
    TField* dobro = nullptr;

    Contado() {
        const TDataPacket dados = ds->Data();
        ds->Close();
        dobro = ds->AddField("DOBRO", ftFloat, 0, fkCalculated);
        ds->OnCalcFields = [this](TDataSet* d) {
            ++vezes[d->FieldByName("ID")->AsInteger()];
            dobro->SetAsFloat(d->FieldByName("VALOR")->AsFloat() * 2);
            d->FieldByName("NOME")->SetAsString(d->FieldByName("NOME")->AsString().toUpper());
        };
        ds->SetData(dados);
    }
    // Reads every cell of every row the way a grid paints it.
    void Pinta(TDataSetModel& m) {
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c)
                m.data(m.index(r, c));
    }
    int Total() const {
        int n = 0;
        for (int v : vezes)
            n += v;
        return n;
    }
};

} // namespace

TEST(CalculatedValues, KeptPerRecordUntilTheRecordChanges) {
    Contado t;
    TDataSetModel modelo(t.ds.get());
    t.Pinta(modelo);
    EXPECT_EQ(t.vezes, (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}}));
    t.Pinta(modelo);
    t.ds->First();
    t.ds->Next();
    t.ds->Next();
    EXPECT_EQ(t.Total(), 3) << "painting again and scrolling compute nothing";

    // Editing a row computes that row only.
    t.ds->SetRecNo(2);
    t.vezes.clear();
    t.ds->Edit();
    t.ds->FieldByName("VALOR")->SetAsFloat(5);
    t.ds->Post();
    t.Pinta(modelo);
    EXPECT_EQ(t.vezes.keys(), QList<int>{2});
    EXPECT_DOUBLE_EQ(modelo.data(modelo.index(1, 3), Qt::EditRole).toDouble(), 10.0);

    // A refresh of the data (a new packet) or a reopen computes everything again.
    t.vezes.clear();
    const TDataPacket dados = t.ds->Data();
    t.ds->Close();
    t.ds->SetData(dados);
    t.Pinta(modelo);
    EXPECT_EQ(t.Total(), 3);
}

TEST(CalculatedValues, AValueShownByTheStepIsNoChange) {
    Contado t;
    TField* nome = t.ds->FieldByName("NOME");
    EXPECT_EQ(nome->AsString(), "A");
    EXPECT_EQ(nome->OldValue().toString(), "A");
    TDataSetModel modelo(t.ds.get());
    EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), "B");
    EXPECT_EQ(t.ds->ChangeCount(), 0);

    // Edited elsewhere, the record keeps its stored text in the change; typed over, the typed text wins.
    t.ds->Edit();
    t.ds->FieldByName("VALOR")->SetAsFloat(7);
    t.ds->Post();
    ASSERT_EQ(t.ds->Delta().Records.size(), 1);
    EXPECT_EQ(t.ds->Delta().Records.first().NewValues.value(1).toString(), "a");
    t.ds->Edit();
    nome->SetAsString("novo");
    EXPECT_EQ(nome->AsString(), "novo");
    t.ds->Post();
    EXPECT_EQ(t.ds->Delta().Records.first().NewValues.value(1).toString(), "novo");
    EXPECT_EQ(nome->AsString(), "NOVO");
}

TEST(CalculatedValues, GetTextReadsThePaintedRowAndIsKept) {
    Contado t;
    int chamadas = 0;
    TField* valor = t.ds->FieldByName("VALOR");
    valor->OnGetText = [&](TField* f, QString& texto, bool exibicao) {
        ++chamadas;
        EXPECT_TRUE(exibicao);
        texto = f->DataSet()->FieldByName("ID")->AsString() + ":" + f->AsString();
    };
    EXPECT_EQ(valor->DisplayText(), "1:1");
    TDataSetModel modelo(t.ds.get());
    EXPECT_EQ(modelo.data(modelo.index(2, 2)).toString(), "3:3");
    EXPECT_EQ(modelo.data(modelo.index(2, 2)).toString(), "3:3");
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(t.ds->FieldByName("ID")->AsInteger(), 1) << "the cursor did not move";
}

// A persistent field the data lacks fails the open, names the field and leaves the field list whole, so the
// data set opens once its text has the column.
TEST_F(FirebirdFixture, MissingPersistentFieldFailsTheOpenAndKeepsTheFields) {
    cds->Open();
    cds->Close();
    for (const char* nome : {"ID", "NOME", "VALOR"})
        cds->AddField(nome, nome == QString("NOME") ? ftString : ftFloat, 10);
    cds->AddField("CALC", ftFloat, 0, fkCalculated);
    sds->SetCommandText("select ID, VALOR from GER_TESTE order by ID");
    try {
        cds->Open();
        FAIL() << "open should fail";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Field 'NOME' not found")) << e.Message.toStdString();
    }
    EXPECT_FALSE(cds->Active());
    EXPECT_EQ(cds->FieldCount(), 4);
    sds->SetCommandText("select ID, NOME, VALOR from GER_TESTE order by ID");
    cds->Open();
    EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "um");
    EXPECT_NE(cds->FindField("CALC"), nullptr);
}

TEST_F(FirebirdFixture, ALookupFieldOpensItsLookupDataSet) {
    auto d = MemoryDataSet({{7, "x", 2.0}});
    const TDataPacket dados = d->Data();
    d->Close();
    TField* f = d->AddField("NOME_ID", ftString, 20, fkLookup);
    f->LookupDataSet = cds;
    f->KeyFields = "VALOR";
    f->LookupKeyFields = "ID";
    f->LookupResultField = "NOME";
    d->SetData(dados);
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(f->AsString(), "dois");
}

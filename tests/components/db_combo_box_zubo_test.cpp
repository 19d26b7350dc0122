// The value combo box: shown items mapped to stored values, Value read and written, and the bound field
// following the choice.

#include <QTest>
#include <gtest/gtest.h>

#include "components/data_source.h"
#include "components/db_combo_box_zubo.h"
#include "platform/data/client_dataset.h"
#include "tests/support/qt_print.h"

namespace {

TEST(DBComboBoxZuboTest, ValueSelectsByStoredValueAndReadsTheEntryAsItStands) {
    struct Caso {
        QStringList itens, valores;
        int antes;       // selected before the write
        QString escrito; // written to Value
        int depois;      // selected after
        QString lido;    // Value read back
        int mudancas;    // change handling runs
    };
    const QStringList contas{"Credora", "Devedora", "Ambos"};
    const Caso casos[] = {
        {contas, {"C", "D", "A"}, -1, "D", 1, "D", 1},
        {contas, {"C", "D", "A"}, 1, "A", 2, "A", 1},
        {contas, {"C", "D", "A"}, 1, "D", 1, "D", 0},       // already selected: nothing happens
        {contas, {"C", "D", "A"}, 1, "X", -1, "", 1},       // unknown value: nothing selected
        {contas, {"C", "", "A"}, -1, "Devedora", 1, "", 1}, // empty entry: its item text serves
        {contas, {"C"}, -1, "Ambos", 2, "", 1},             // missing entry: likewise
        {contas, {"C"}, -1, "C", 0, "C", 1},
        {contas, {"C", "D", "A", "Z"}, -1, "Z", -1, "", 1}, // a value beyond the items selects nothing
    };
    for (const Caso& c : casos) {
        TDBComboBoxZubo combo;
        combo.SetItems(c.itens);
        combo.SetValues(c.valores);
        combo.setCurrentIndex(c.antes);
        int mudancas = 0;
        combo.OnChange = [&](QObject*) { ++mudancas; };
        combo.SetValue(c.escrito);
        const std::string caso = c.escrito.toStdString();
        EXPECT_EQ(combo.currentIndex(), c.depois) << caso;
        EXPECT_EQ(combo.Value(), c.lido) << caso;
        EXPECT_EQ(mudancas, c.mudancas) << caso;
    }
}

class DBComboBoxZuboDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        dados.FieldDefs().Add("CONTA", dal::ftInteger);
        dados.FieldDefs().Add("NATUREZA", dal::ftString, 1);
        dados.CreateDataSet();
        for (const auto& [conta, natureza] : {std::pair{1, "C"}, {2, "A"}, {3, "Q"}}) {
            dados.Append();
            dados.FieldByName("CONTA")->SetAsInteger(conta);
            dados.FieldByName("NATUREZA")->SetAsString(natureza);
            dados.Post();
        }
        dados.First();
        fonte.SetDataSet(&dados);
        combo.SetItems({"Credora", "Devedora", "Ambos"});
        combo.SetValues({"C", "D", "A"});
        combo.SetDataField("NATUREZA");
        combo.SetDataSource(&fonte);
    }
    dal::TClientDataSet dados;
    TDataSource fonte;
    TDBComboBoxZubo combo;
};

TEST_F(DBComboBoxZuboDataTest, TheBoxFollowsTheRecordAndAChoiceIsWrittenIntoTheField) {
    EXPECT_EQ(combo.currentText(), "Credora");
    dados.Next();
    EXPECT_EQ(combo.currentText(), "Ambos");
    dados.Next();
    EXPECT_EQ(combo.currentIndex(), -1); // a value no item stands for
    dados.First();

    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "Devedora");
    EXPECT_EQ(dados.State(), dal::dsEdit);
    EXPECT_EQ(dados.FieldByName("NATUREZA")->AsString(), "D");
    dados.Post();
    EXPECT_EQ(dados.FieldByName("NATUREZA")->AsString(), "D");
    EXPECT_EQ(combo.Value(), "D");
}

TEST_F(DBComboBoxZuboDataTest, AReadOnlyBoxShowsTheFieldButTakesNoChoice) {
    combo.SetReadOnly(true);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "Credora");
    EXPECT_EQ(dados.State(), dal::dsBrowse);
    dados.Next();
    EXPECT_EQ(combo.currentText(), "Ambos");
}

} // namespace

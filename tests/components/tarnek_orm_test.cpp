// The table-object binder: the column list of a table object, and a form with one of each bindable editor
// filled from the object (Abrir) and written back (Salvar).

#include <QDate>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "components/calculadora.h"
#include "components/date_picker.h"
#include "components/edit_numero.h"
#include "components/moeda_edit.h"
#include "components/tarnek_orm.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/components/tabela_orm_fixture.h"
#include "tests/support/qt_print.h"

namespace {

using numtest::TCarroTeste;

class TarnekOrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp builds a form with one editor of each kind, bound to `binder` by property name. It
        // adds one more editor bound to another binder, and fills `carro` with the values Abrir is
        // expected to copy into the editors.
        auto* l = new QVBoxLayout(&form);
        // Created first, so the walk meets it before the others.
        desconhecido = Liga(new TTarnekEditORM(&form), "CHASSI");
        placa = Liga(new TTarnekEditORM(&form), "PLACA");
        data = Liga(new TDatePicker(&form), "DTA_COMPRA");
        km = Liga(new TEditNumero(&form), "KM");
        km->SetMascaraEdicao("###,##0");
        valor = Liga(new TcxMoedaEdit(&form), "VALOR");
        // deOutro names a real property, PLACA, but points at outroBinder. This lets the tests
        // show that `binder` skips editors that belong to another binder even when the field name
        // matches.
        deOutro = new TTarnekEditORM(&form);
        deOutro->TabelaORM = &outroBinder;
        deOutro->NomeCampo = "PLACA";
        deOutro->setText("intocado");
        // Only widgets whose parent is the form are returned. The layout only arranges them;
        // binding depends on TabelaORM and NomeCampo, not on layout position.
        for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            l->addWidget(w);
        carro.placa = "ABC1D23";
        carro.dtaCompra = QDate(2021, 5, 10);
        carro.km = 15300;
        carro.valor = 48990.5;
    }
    // Liga sets both binding properties and returns the editor with its own type, so SetUp keeps a
    // typed pointer (km->SetMascaraEdicao) without a cast.
    template <class Editor> Editor* Liga(Editor* e, const QString& campo) {
        e->TabelaORM = &binder;
        e->NomeCampo = campo;
        return e;
    }
    // Returns the texts of every dialog the scripted guard captured, in order. The tests compare
    // whole lists, so any extra message fails them.
    QStringList Avisos() const { return dialogs->texts(); }

    ui::ScriptedDialogsGuard dialogs;
    // Members are destroyed in reverse order, so `form` and its child editors go before `carro`
    // and both binders, and no editor outlives the binder it points at.
    TTarnekTabelaORM binder{nullptr, "ormCarro"}, outroBinder;
    TCarroTeste carro;
    QWidget form;
    TTarnekEditORM *desconhecido = nullptr, *placa = nullptr, *deOutro = nullptr;
    TDatePicker* data = nullptr;
    TEditNumero* km = nullptr;
    TcxMoedaEdit* valor = nullptr;
};

TEST_F(TarnekOrmTest, FieldsListsTheMarkedPropertiesInDeclarationOrder) {
    // Only the four marked properties appear, in the order they are declared on TCarroTeste.
    EXPECT_EQ(carro.Fields(), QStringList({"PLACA", "DTA_COMPRA", "KM", "VALOR"}));
    EXPECT_EQ(carro.Fields(), carro.Fields()); // rebuilt, not appended to
    EXPECT_EQ(carro.OperacaoOrm(), "C");
    EXPECT_EQ(carro.Old(), nullptr);
}

// CHASSI matches no property, so Abrir shows one error dialog that names it and leaves that editor
// empty. Every other editor of `binder` is filled with converted values, for example QDate(2021,
// 5, 10) shown as "10/05/2021", and the object is kept in the binder's "Tabela" property.
TEST_F(TarnekOrmTest, AbrirFillsEachBoundEditorAndReportsAnUnknownProperty) {
    binder.Abrir(&form, &carro);
    EXPECT_EQ(Avisos(), QStringList({"Campo CHASSI da integração ORM inválido."}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(placa->text(), "ABC1D23");
    EXPECT_EQ(data->Text(), "10/05/2021");
    EXPECT_EQ(km->Value(), 15300);
    EXPECT_EQ(valor->Value(), 48990.5);
    // deOutro keeps its text because it belongs to outroBinder.
    EXPECT_EQ(deOutro->text(), "intocado");
    EXPECT_EQ(desconhecido->text(), "");
    EXPECT_EQ(binder.property("Tabela").value<QObject*>(), &carro);
}

TEST_F(TarnekOrmTest, SalvarWritesTheEditorsTextsIntoTheProperties) {
    binder.Abrir(&form, &carro);
    // Clearing the captured dialogs shows that Salvar reports the unknown CHASSI again on its own.
    dialogs->clear();
    placa->setText("XYZ9K88");
    data->SetText("01/02/2023");
    // With the "###,##0" mask set in SetUp, the text "20.150" is read as 20150: the dot is the
    // thousands separator in the editor's text.
    km->SetText("20.150");
    valor->SetValue(1234.56);
    deOutro->setText("não vai");
    // Writing into a fresh object shows that every checked value comes from the editors and
    // nothing is left over from `carro`.
    TCarroTeste gravado;
    binder.Salvar(&form, &gravado);
    EXPECT_EQ(Avisos(), QStringList({"Campo CHASSI da integração ORM inválido."}));
    EXPECT_EQ(gravado.placa, "XYZ9K88");
    EXPECT_EQ(gravado.dtaCompra, QDate(2023, 2, 1));
    EXPECT_EQ(gravado.km, 20150);
    EXPECT_DOUBLE_EQ(gravado.valor, 1234.56);

    // Empty editors: no date, zero.
    data->Clear();
    km->SetText("");
    binder.Salvar(&form, &gravado);
    EXPECT_FALSE(gravado.dtaCompra.isValid());
    EXPECT_EQ(gravado.km, 0);
}

// desconhecido is rebound to KM with text that is not a number, so Salvar must throw EConvertError
// with a message naming both the property and the text.
TEST_F(TarnekOrmTest, SalvarOfATextThatDoesNotConvertNamesTheProperty) {
    desconhecido->NomeCampo = "KM";
    desconhecido->setText("doze mil");
    try {
        binder.Salvar(&form, &carro);
        FAIL() << "no conversion error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_TRUE(e.Message.contains("KM")) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains("doze mil")) << e.Message.toStdString();
    }
    // The walk meets desconhecido first, so the throw comes before the real KM editor, which is
    // empty because Abrir was never called, could write 0. The unchanged 15300 shows nothing
    // reached km.
    EXPECT_EQ(carro.km, 15300);
}

} // namespace

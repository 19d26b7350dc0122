// The multi-selection of records in the search form, driven offscreen: titles and widths, the fields beyond
// the titles, compound keys ticked from the former list, a row ticked with the mouse, OK and Cancel.
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "components/cx_grid_table_view.h"
#include "components/frm_busca_um_registro.h"
#include "tests/data/functions/fixture.h"

namespace {

// The query lists MARCA and NOME_FANTASIA before the two key fields, so titles name those first
// columns; the form still shows the rows ordered by the keys (1.1, 1.2, 2.1), not by this
// descending name order.
const QString kSql =
    QStringLiteral("select MARCA, NOME_FANTASIA, EMPRESA, REVENDA from GER_REVENDA order by NOME_FANTASIA desc");

// Three dealers over two companies, so a key needs both EMPRESA and REVENDA to tell rows apart.
class Selecao : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        // After a fatal failure in the base setup the inserts are skipped.
        if (HasFatalFailure()) return;
        Executa({"insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, MARCA) values (1, 1, 'Centro', 'VW')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, MARCA) values (1, 2, 'Norte', 'FD')",
                 "insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, MARCA) values (2, 1, 'Sul', 'VW')"});
    }

    // Runs the selection; `age` acts on the open form, then it is closed with OK or Cancel.
    bool Seleciona(const QString& titulos, const QString& chaves, QStringList& lista,
                   const std::function<void(TfrmBuscaUmRegistro&)>& age, bool ok, int indice = 0) {
        // Stays false if no search form was the active modal widget when the timer fired, which
        // the EXPECT below reports.
        bool agiu = false;
        // A zero-delay timer only fires once an event loop runs, here the modal loop of
        // SelecionaRegistros. The reference captures stay valid because that call blocks until the
        // form closes.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TfrmBuscaUmRegistro*>(QApplication::activeModalWidget());
            if (!form) return;
            age(*form);
            agiu = true;
            // The button click ends the modal loop, so SelecionaRegistros returns with the form's
            // outcome.
            QTest::mouseClick(ok ? form->btnOk : form->btnCancel, Qt::LeftButton);
        });
        // `indice` is passed through unchanged; only the single-key test sets it.
        const bool resultado = Funcoes().SelecionaRegistros(kSql, chaves, "Revendas", titulos, indice, lista);
        EXPECT_TRUE(agiu);
        return resultado;
    }

    // The rows of the form as shown: key and tick.
    static QStringList Linhas(TfrmBuscaUmRegistro& form) {
        QStringList linhas;
        dal::TDataSet* ds = form.cdsConsRegistro;
        for (ds->First(); !ds->Eof(); ds->Next())
            linhas << ds->FieldByName("EMPRESA")->AsString() + "." + ds->FieldByName("REVENDA")->AsString() +
                          (ds->FieldByName("Sel")->AsBoolean() ? " x" : "");
        // Leaves the cursor back on the first row so a later read or click starts from the same
        // place.
        ds->First();
        return linhas;
    }
};

} // namespace

TEST_F(Selecao, TicksTheFormerKeysAndGivesTheTickedOnesOnOK) {
    // Former keys are joined by "<|>" in the order of the key fields; 9.9 matches no row.
    QStringList lista{"2<|>1", "9<|>9"};
    // Spaces around the titles are trimmed; "|8" sets a display width of 8, while "Nome" has none
    // (width 0, size 60).
    const bool ok = Seleciona(
        " Código|8;Nome ", "EMPRESA;REVENDA", lista,
        [&](TfrmBuscaUmRegistro& form) {
            EXPECT_EQ(form.windowTitle(), "Revendas");
            QStringList titulos, campos;
            for (const TcxGridDBColumn* c : form.cxgrdtvConsulta->Columns()) {
                titulos << c->Caption;
                campos << c->FieldName;
            }
            // The leading column is skipped. The fields take the titles as their names, and the
            // fields beyond the titles keep their own.
            EXPECT_EQ(titulos.mid(1), (QStringList{"Código", "Nome", "EMPRESA", "REVENDA"}));
            EXPECT_EQ(campos.mid(1), (QStringList{"Código", "Nome", "EMPRESA", "REVENDA"}));
            EXPECT_EQ(form.cdsConsRegistro->FieldByName("Código")->DisplayWidth, 8);
            EXPECT_EQ(form.cdsConsRegistro->FieldByName("Nome")->DisplayWidth, 0);
            EXPECT_EQ(form.cdsConsRegistro->FieldByName("Nome")->Size, 60);
            // Ordered by the key fields; the former key 2.1 comes ticked.
            EXPECT_EQ(Linhas(form), (QStringList{"1.1", "1.2", "2.1 x"}));
            // The user ticks the first row's box.
            QTableView* grade = form.cxgrdtvConsulta->Site();
            const int coluna = form.cxgrdtvConsulta->SectionOfColumn(form.columnCheck);
            // On failure only the lambda returns; the form is still closed with the chosen button.
            ASSERT_GE(coluna, 0);
            const QRect celula = grade->visualRect(grade->model()->index(0, coluna));
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
            EXPECT_EQ(Linhas(form), (QStringList{"1.1 x", "1.2", "2.1 x"}));
        },
        true);
    EXPECT_TRUE(ok);
    // On OK the list is rebuilt from the ticked rows, sorted, and the unmatched 9.9 is gone.
    EXPECT_EQ(lista, (QStringList{"1<|>1", "2<|>1"}));
}

TEST_F(Selecao, CancelKeepsTheFormerList) {
    QStringList lista{"9<|>9", "1<|>2"};
    const bool ok = Seleciona(
        "Código;Nome", "EMPRESA;REVENDA", lista,
        [&](TfrmBuscaUmRegistro& form) {
            EXPECT_EQ(Linhas(form), (QStringList{"1.1", "1.2 x", "2.1"}));
            form.btnMarcaTodos->click();
        },
        false);
    EXPECT_FALSE(ok);
    // Cancel returns false. The former list comes back sorted, and the ticks from "mark all" are
    // not taken.
    EXPECT_EQ(lista, (QStringList{"1<|>2", "9<|>9"})); // sorted, not replaced
}

TEST_F(Selecao, OneKeyFieldFindsTheTickedRowsByTheColumnAtSeleIndex) {
    // With one key field the former value "Norte" is matched through the query column at index 1,
    // NOME_FANTASIA, so row 1.2 comes ticked. Empty titles leave the captions as the field names.
    QStringList lista{"Norte"};
    const bool ok = Seleciona(
        "", "NOME_FANTASIA", lista,
        [&](TfrmBuscaUmRegistro& form) {
            EXPECT_EQ(form.cxgrdtvConsulta->Columns().value(1)->Caption, "MARCA");
            EXPECT_EQ(Linhas(form), (QStringList{"1.1", "1.2 x", "2.1"}));
        },
        true, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(lista, QStringList{"Norte"});
}

TEST_F(Selecao, AWidthThatIsNoNumberRaisesTheConversionError) {
    QStringList lista{"1<|>1"};
    // The width "oito" fails to convert before any form opens, so the list is untouched and no
    // modal widget is left.
    EXPECT_THROW(Funcoes().SelecionaRegistros(kSql, "EMPRESA;REVENDA", "Revendas", "Código|oito;Nome", lista),
                 rtl::EConvertError);
    EXPECT_EQ(lista, QStringList{"1<|>1"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

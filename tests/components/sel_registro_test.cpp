#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "components/cx_grid_table_view.h"
#include "components/sel_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/values.h"
#include "tests/components/picker_fixture.h"
#include "utilities/sql_translator.h"

using namespace pickertest;

namespace {

// The key of a view row of the form's data set: the named fields joined by "<|>".
QString ChaveDaLinha(dal::TDataSet* ds, int linha, const QStringList& campos) {
    QStringList partes;
    for (const QString& c : campos)
        partes << dal::ValueToText(ds->ViewValue(linha, ds->FieldByName(c)));
    return partes.join("<|>");
}

// The keys ticked in the form, in the rows' order.
QStringList Marcadas(TfrmFindRegistro* f, const QStringList& campos) {
    QStringList out;
    dal::TDataSet* ds = f->cdsConsRegistro;
    for (int r = 0; r < ds->ViewCount(); ++r)
        if (dal::ValueToBool(ds->ViewValue(r, ds->FieldByName("Sel")))) out << ChaveDaLinha(ds, r, campos);
    return out;
}

// Ticks exactly the given keys by clicking the check boxes of the grid (through its model).
void Marca(TfrmFindRegistro* f, const QStringList& campos, const QStringList& chaves) {
    QAbstractItemModel* m = f->cxgrdbtblvwConsulta->Site()->model();
    const QList<int> linhas = f->cxgrdbtblvwConsulta->ShownDataRows();
    for (int r = 0; r < linhas.size(); ++r) {
        const bool quer = chaves.contains(ChaveDaLinha(f->cdsConsRegistro, linhas[r], campos));
        const bool tem = m->data(m->index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
        if (quer != tem) m->setData(m->index(r, 0), quer ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

class SelRegistroTest : public PickerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        if (GetParam()) UsaDataSnap();
        sel = new TSelRegistro(&dono, "SelRegistro");
        sel->Connection = conn.get();
    }
    void Cores() {
        sel->Columns().Clear();
        sel->Columns().Add("Código", 6, "");
        sel->Columns().Add("Descrição", 30, "");
        sel->CommandText = "select COR, DES_COR from TST_COR";
        sel->SetCampoChave("Código");
        sel->SetCampoDescricao("Descrição");
    }
    QObject dono;
    TSelRegistro* sel;
};

struct CasoMarcacao {
    const char* nome;
    const char* comando;
    QStringList titulos;
    const char* chave;
    const char* sepCampos;
    const char* sepRegistros;
    bool chaveTexto;
    const char* selecionados;
    QStringList marcadasAntes; // keys ticked when the form opens
    QStringList marcar;        // keys ticked before OK
    const char* resultado;     // Selecionados after OK
    QStringList lista;         // ListaSelecionados
};

TEST_P(SelRegistroTest, PreTicksTheChosenKeysAndReturnsTheTickedOnes) {
    const QList<CasoMarcacao> casos = {
        {"integer keys",
         "select COR, DES_COR from TST_COR",
         {"Código", "Descrição"},
         "Código",
         ";",
         ",",
         false,
         "1,3",
         {"1", "3"},
         {"2", "3"},
         "2,3",
         {"2", "3"}},
        {"text keys quoted",
         "select UF, NOME from TST_UF",
         {"UF", "Nome"},
         "UF",
         ".",
         ",",
         true,
         "",
         {},
         {"RJ", "SP"},
         "'RJ','SP'",
         {"RJ", "SP"}},
        {"quoted keys read back",
         "select UF, NOME from TST_UF",
         {"UF", "Nome"},
         "UF",
         ".",
         ",",
         true,
         "'RJ','SP'",
         {"RJ", "SP"},
         {"RJ", "SP"},
         "'RJ','SP'",
         {"RJ", "SP"}},
        {"keys case-insensitive",
         "select UF, NOME from TST_UF",
         {"UF", "Nome"},
         "UF",
         ";",
         ",",
         false,
         "rs, mg",
         {"RS"},
         {"MG"},
         "MG",
         {"MG"}},
        {"compound keys",
         "select EMPRESA, REVENDA, NOME from TST_LOJA",
         {"Empresa", "Revenda", "Nome"},
         "Empresa;Revenda",
         ".",
         ",",
         false,
         "1.2,1.3",
         {"1<|>2", "1<|>3"},
         {"1<|>3", "2<|>1"},
         "1.3,2.1",
         {"1<|>3", "2<|>1"}},
        {"compound quoted keys, other separators",
         "select EMPRESA, REVENDA, NOME from TST_LOJA",
         {"Empresa", "Revenda", "Nome"},
         "Empresa;Revenda",
         "-",
         ";",
         true,
         "'1-1';'2-1'",
         {"1<|>1", "2<|>1"},
         {"1<|>1", "1<|>2"},
         "'1-1';'1-2'",
         {"1<|>1", "1<|>2"}},
    };
    for (const CasoMarcacao& c : casos) {
        SCOPED_TRACE(c.nome);
        sel->Columns().Clear();
        for (const QString& t : c.titulos)
            sel->Columns().Add(t, 10, "");
        sel->CommandText = c.comando;
        sel->SetCampoChave(c.chave);
        sel->SeparadorCampos = c.sepCampos;
        sel->SeparadorRegistros = c.sepRegistros;
        sel->ChaveTipoString = c.chaveTexto;
        sel->Selecionados = c.selecionados;
        const QStringList campos = sel->CampoChave().split(';');
        QStringList antes;
        auto apareceu = Responde([&](TfrmFindRegistro* f) {
            antes = Marcadas(f, campos);
            Marca(f, campos, c.marcar);
        });
        ASSERT_TRUE(sel->Execute());
        EXPECT_TRUE(*apareceu);
        EXPECT_EQ(antes, c.marcadasAntes);
        EXPECT_EQ(sel->Selecionados, c.resultado);
        EXPECT_EQ(sel->ListaSelecionados, c.lista);
        EXPECT_EQ(sel->DescSelecionados, "");
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_P(SelRegistroTest, SelecionadosIsKeptBetweenCallsAndNothingTickedGivesNothingUnlessFunction284) {
    Cores();
    sel->Selecionados = "2";
    Responde([](TfrmFindRegistro*) {});
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(sel->Selecionados, "2");
    QStringList antes;
    Responde([&](TfrmFindRegistro* f) {
        antes = Marcadas(f, {"Codigo"});
        Marca(f, {"Codigo"}, {});
    });
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(antes, QStringList{"2"});
    EXPECT_EQ(sel->Selecionados, "");
    EXPECT_TRUE(sel->ListaSelecionados.isEmpty());

    sel->FuncaoPermissao = 284; // no user: no permission check
    Responde([](TfrmFindRegistro*) {});
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(sel->Selecionados, "1,2,3,12");

    // A cancelled form changes nothing.
    Responde([](TfrmFindRegistro* f) { Marca(f, {"Codigo"}, {"3"}); }, false);
    EXPECT_FALSE(sel->Execute());
    EXPECT_EQ(sel->Selecionados, "1,2,3,12");
}

TEST_P(SelRegistroTest, SingleChoiceReturnsTheCurrentRowAndItsDescription) {
    Cores();
    sel->MultiplaEscolha = false;
    Responde([](TfrmFindRegistro* f) {
        EXPECT_FALSE(f->columnCheck->Visible);
        EXPECT_FALSE(f->btnMarcaTodos->isVisible());
        f->cxgrdbtblvwConsulta->SetFocusedRow(2);
    });
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(sel->Selecionados, "3");
    EXPECT_EQ(sel->DescSelecionados, "Azul");
    EXPECT_EQ(sel->ListaSelecionados, QStringList{"3"});
}

// A single choice takes a row the user sees: a find text that hides the current row makes the first row it leaves
// the current one (also a text still waiting for its delay); one that leaves no row chooses nothing, as Cancelar.
TEST_P(SelRegistroTest, SingleChoiceTakesAShownRowOrNothing) {
    const struct {
        const char* texto;
        bool aplicado;
        bool escolhe;
        const char* chave;
        const char* descricao;
    } casos[] = {{"az", true, true, "3", "Azul"},
                 {"pr", true, true, "2", "Preto"},
                 {"prata", false, true, "12", "Prata"},
                 {"zzz", true, false, "9", "antes"},
                 {"zzz", false, false, "9", "antes"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        Cores();
        sel->MultiplaEscolha = false;
        sel->Selecionados = "9";
        sel->DescSelecionados = "antes";
        Responde([&](TfrmFindRegistro* f) {
            f->cxgrdbtblvwConsulta->SetFindText(c.texto);
            if (c.aplicado) f->cxgrdbtblvwConsulta->ApplyFindFilter();
        });
        EXPECT_EQ(sel->Execute(), c.escolhe);
        EXPECT_EQ(sel->Selecionados, c.chave);
        EXPECT_EQ(sel->DescSelecionados, c.descricao);
    }
}

TEST_P(SelRegistroTest, SearchOnlyLooksTheKeyUpWithoutTheForm) {
    struct Caso {
        const char* comando;
        const char* chave;
        bool formulario;
        const char* selecionados;
        const char* descricao;
    };
    const Caso casos[] = {
        {"select UF, NOME from TST_UF", "RJ", false, "RJ", "Rio de Janeiro"},
        {"select UF, NOME from TST_UF", "rj", false, "", ""},
        {"select UF, NOME from TST_UF", "XX", false, "", ""},
        {"select UF, NOME from TST_UF where 1 = 0", "RJ", true, "RJ", "antes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        sel->Columns().Clear();
        sel->Columns().Add("UF", 2, "");
        sel->Columns().Add("Nome", 30, "");
        sel->SetCampoChave("UF");
        sel->SetCampoDescricao("Nome");
        sel->MultiplaEscolha = false;
        sel->SoPesquisa = true;
        sel->CommandText = c.comando;
        sel->Selecionados = c.chave;
        sel->DescSelecionados = "antes";
        auto apareceu = Responde(nullptr, false);
        EXPECT_EQ(sel->Execute(), !c.formulario);
        QTest::qWait(20);
        EXPECT_EQ(*apareceu, c.formulario);
        EXPECT_EQ(sel->Selecionados, c.selecionados);
        EXPECT_EQ(sel->DescSelecionados, c.descricao);
        qDeleteAll(donoTimers.children());
    }
}

TEST_P(SelRegistroTest, RowsAreOrderedByCamposOrdenacaoWhenItsFirstNameIsAField) {
    const QList<QPair<const char*, QStringList>> casos = {
        {"Descricao", {"3", "1", "12", "2"}},
        {"Inexistente;Descricao", {"1", "2", "3", "12"}},
        {"", {"1", "2", "3", "12"}},
    };
    for (const auto& [ordem, esperado] : casos) {
        SCOPED_TRACE(ordem);
        Cores();
        sel->SetCamposOrdenacao(ordem);
        QStringList ordemVista;
        Responde([&](TfrmFindRegistro* f) {
            for (int r = 0; r < f->cxgrdbtblvwConsulta->RowCount(); ++r)
                ordemVista << f->cxgrdbtblvwConsulta->DisplayText(r, "colCodigo");
        });
        ASSERT_TRUE(sel->Execute());
        EXPECT_EQ(ordemVista, esperado);
    }
}

TEST_P(SelRegistroTest, PermissionIsCheckedOnlyWithFunctionAndUserAndRefusedInBothLanguages) {
    Cores();
    QStringList consultas;
    conn->AddTraceListener([&](const QString& t) {
        if (t.contains("GER_FUNCAO_USUARIO")) consultas << t;
    });
    struct Caso {
        int funcao, usuario, idioma;
        bool permitido;
        const char* mensagem;
    };
    const Caso casos[] = {
        {147, 0, 1, true, nullptr},
        {0, 7, 1, true, nullptr},
        {147, 7, 1, true, nullptr},
        {148, 7, 1, false, "Usuário não possui permissão na Função [0148]\nnecessária para alteração deste campo."},
        {147, 8, 2, false,
         "Usuario no tiene permiso en la Función [0147]\nnecesaria para la modificación de este campo."},
        {147, 8, 3, false, "Usuário não possui permissão na Função [0147]\nnecessária para alteração deste campo."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.funcao * 10 + c.usuario);
        dialogs->clear();
        consultas.clear();
        sel->FuncaoPermissao = c.funcao;
        sel->Usuario = c.usuario;
        sel->Idioma = c.idioma;
        auto apareceu = Responde(nullptr);
        EXPECT_EQ(sel->Execute(), c.permitido);
        QTest::qWait(20);
        EXPECT_EQ(*apareceu, c.permitido);
        qDeleteAll(donoTimers.children());
        // The direct way's query is traced on the connection, the remote one on the server's connection too.
        EXPECT_EQ(consultas.isEmpty(), c.funcao == 0 || c.usuario == 0);
        if (c.mensagem) {
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].text, QString(c.mensagem));
            EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
            EXPECT_EQ(dialogs->shown()[0].buttons, ui::Buttons(ui::mbOK));
        } else {
            EXPECT_TRUE(dialogs->shown().empty());
        }
    }
}

TEST_P(SelRegistroTest, FieldsBeyondTheColumnsAreNamedAfterThemselves) {
    sel->Columns().Add("Código", 6, "");
    sel->CommandText = "select COR, DES_COR, INATIVO_CONSULTAS from TST_COR";
    sel->SetCampoChave("Código");
    QStringList campos, titulos;
    Responde([&](TfrmFindRegistro* f) {
        for (int i = 0; i < f->cdsConsRegistro->FieldCount(); ++i)
            campos << f->cdsConsRegistro->Fields()[i]->FieldName;
        for (const TcxGridDBColumn* c : f->cxgrdbtblvwConsulta->Columns())
            titulos << c->Caption;
        EXPECT_EQ(f->cxgrdbtblvwConsulta->ColumnByFieldName("DES_COR")->Width, 64);
    });
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(campos, (QStringList{"Sel", "Codigo", "DES_COR", "INATIVO_CONSULTAS"}));
    EXPECT_EQ(titulos, (QStringList{"Sel.", "Código", "DES_COR", "INATIVO_CONSULTAS"}));
}

TEST_P(SelRegistroTest, MalformedSelecionadosTicksOnlyTheKeysThatMatch) {
    const QList<QPair<const char*, QStringList>> casos = {
        {",,SP,,", {"SP"}}, {"'SP", {"SP"}}, {"SP','RJ", {"RJ"}}, {"''''", {}}, {"XX;YY", {}}, {" , ", {}},
    };
    sel->Columns().Add("UF", 2, "");
    sel->Columns().Add("Nome", 30, "");
    sel->SetCampoChave("UF");
    sel->CommandText = "select UF, NOME from TST_UF";
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        sel->Selecionados = texto;
        QStringList antes;
        Responde([&](TfrmFindRegistro* f) { antes = Marcadas(f, {"UF"}); }, false);
        EXPECT_FALSE(sel->Execute());
        EXPECT_EQ(antes, esperado);
    }
}

TEST_P(SelRegistroTest, TodosAndNenhumTickTheRowsTheFindTextLeaves) {
    Cores();
    QStringList comTexto, semTexto, nenhumComTexto, nenhumSemTexto;
    Responde([&](TfrmFindRegistro* f) {
        f->cxgrdbtblvwConsulta->SetFindText("pr"); // Preto, Prata
        QTest::mouseClick(f->btnMarcaTodos, Qt::LeftButton);
        comTexto = Marcadas(f, {"Codigo"});
        EXPECT_EQ(f->cdsConsRegistro->RecNo(), 1);
        f->cxgrdbtblvwConsulta->SetFindText("-prata");
        f->cxgrdbtblvwConsulta->ApplyFindFilter();
        QTest::mouseClick(f->btnNenhum, Qt::LeftButton);
        nenhumComTexto = Marcadas(f, {"Codigo"});
        f->cxgrdbtblvwConsulta->SetFindText("");
        QTest::mouseClick(f->btnMarcaTodos, Qt::LeftButton);
        semTexto = Marcadas(f, {"Codigo"});
        QTest::mouseClick(f->btnNenhum, Qt::LeftButton);
        nenhumSemTexto = Marcadas(f, {"Codigo"});
        Marca(f, {"Codigo"}, {"12"});
    });
    ASSERT_TRUE(sel->Execute());
    EXPECT_EQ(comTexto, (QStringList{"2", "12"}));
    EXPECT_EQ(nenhumComTexto, QStringList{"12"});
    EXPECT_EQ(semTexto, (QStringList{"1", "2", "3", "12"}));
    EXPECT_TRUE(nenhumSemTexto.isEmpty());
    EXPECT_EQ(sel->Selecionados, "12");
}

INSTANTIATE_TEST_SUITE_P(Vias, SelRegistroTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DataSnap" : "Direta"; });

// --- the recording connection: the SQL Server kind ---------------------------------------------------------

class SelRegistroSQLServerTest : public PickerTest {};

TEST_F(SelRegistroSQLServerTest, TheCommandPassesThroughTheTranslatorForSQLServerDrivers) {
    for (const char* driver : {"MSSQL", "DevartSQLServer", "Firebird"}) {
        SCOPED_TRACE(driver);
        dal::TSQLConnection gravacao;
        gravacao.DriverName = driver;
        gravacao.SetRecording(true);
        gravacao.AddCannedResult("from TST_UF", {{"UF", "NOME"}, {{"SP", "São Paulo"}}});
        gravacao.Open();
        TSelRegistro sel;
        sel.Connection = &gravacao;
        sel.Columns().Add("UF", 2, "");
        sel.Columns().Add("Nome", 30, "");
        sel.SetCampoChave("UF");
        const QString comando = "select UF, NOME || ' (' || UF || ')' from TST_UF";
        sel.CommandText = comando;
        Responde(nullptr, false);
        EXPECT_FALSE(sel.Execute());
        const QList<dal::TRecordedStatement> gravados = gravacao.RecordedStatements();
        ASSERT_EQ(gravados.size(), 2);
        EXPECT_TRUE(gravados[0].Text.contains("GER_MENU"));
        const bool sqlServer = QString(driver) != "Firebird";
        const QString traduzido = TraduzSQL(comando, "SQLSERVER", 0, false).trimmed();
        EXPECT_NE(traduzido, comando);
        EXPECT_EQ(gravados[1].Text, sqlServer ? traduzido : comando);
        EXPECT_EQ(sel.CommandText, gravados[1].Text);
        EXPECT_EQ(sel.BancoDados, driver);
    }
}

// --- the key texts --------------------------------------------------------------------------------------------

TEST(ChavesTest, SeparaChavesAndJuntaChavesRoundTrip) {
    struct Caso {
        const char* texto;
        const char* sepRegistros;
        bool chaveTexto;
        const char* sepCampos;
        QStringList lista;
        const char* juntado; // JuntaChaves of the list
    };
    const Caso casos[] = {
        {"", ",", false, ";", {}, ""},
        {"   ", ",", false, ";", {}, ""},
        {"7", ",", false, ";", {"7"}, "7"},
        {"1,3,12", ",", false, ";", {"1", "3", "12"}, "1,3,12"},
        {"'SP','RJ'", ",", true, ".", {"SP", "RJ"}, "'SP','RJ'"},
        {"1.2,1.3", ",", false, ".", {"1<|>2", "1<|>3"}, "1.2,1.3"},
        {"'1-1';'2-1'", ";", true, "-", {"1<|>1", "2<|>1"}, "'1-1';'2-1'"},
        {"1;2|3;4", "|", false, ";", {"1<|>2", "3<|>4"}, "1;2|3;4"},
        {"A, B", ",", false, ";", {"A", " B"}, "A, B"},
        {"a,,b", ",", false, ";", {"a", "", "b"}, "a,,b"},
        {"x'y", ",", false, ";", {"xy"}, "xy"},
        {"12", "", false, "", {"12"}, "12"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QStringList lista = SeparaChaves(c.texto, c.sepRegistros, c.chaveTexto, c.sepCampos);
        EXPECT_EQ(lista, c.lista);
        const QString juntado = JuntaChaves(lista, c.sepRegistros, c.chaveTexto, c.sepCampos);
        EXPECT_EQ(juntado, c.juntado);
        EXPECT_EQ(SeparaChaves(juntado, c.sepRegistros, c.chaveTexto, c.sepCampos), lista);
    }
}

} // namespace

// Renders the wizard's pages (also under a skin), the segment chooser, the converter, the numeric and money editors with their
// calculator, the data grid (also with a user's saved layout under two interface skins), the export file boxes
// and the record pickers (the selection form with a find text, a key edit with its description), the month/year
// edit with its month picker, the value combo box, the search form (with its detail grid, then with its selected
// list), the credit check's waiting window and the digital certificate choice to PNG files so that they can be
// looked at: into $PELMAR_SCREENSHOTS when set (scripts/screenshots.sh runs this under Xvfb), else into a
// temporary folder that is removed afterwards.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "components/busca_dir_exp.h"
#include "components/cal_mes.h"
#include "components/calculadora.h"
#include "components/calendario.h"
#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/date_picker.h"
#include "components/db_combo_box_zubo.h"
#include "components/db_edit_numero.h"
#include "components/db_grid_zubo.h"
#include "components/dx_grid_report_link.h"
#include "components/edit_numero.h"
#include "components/edit_sel_registro.h"
#include "components/frm_busca_um_registro.h"
#include "components/frm_find_registro.h"
#include "components/mes_ano_edit.h"
#include "components/moeda_edit.h"
#include "components/sel_registro.h"
#include "components/skin_controller.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "nfe/bridge/selecao_certificado.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/data/client_dataset.h"
#include "shell/frm_conversor.h"
#include "shell/frm_segmentos.h"
#include "tests/support/sessao_geral.h"
#include "tests/shell/jobs_fixture.h"

namespace {

// Fixture for the screenshot tests: SetUp fills the category and segment tables with known rows
// and picks the output folder, and Grava writes each widget to a PNG there, checks it can be read
// back at a useful width and adds its path to arquivos, which tests count to confirm every capture
// was written.
class ScreenshotsTest : public JobsFixture {
protected:
    void SetUp() override {
        JobsFixture::SetUp();
        // Empties the four tables so the rows inserted below are the only ones the pickers and
        // search forms read, whatever earlier tests left.
        for (const char* t : {"FAT_CLIENTE_SEGMENTO", "FAT_CLIENTE", "FAT_SEGMENTO", "FAT_CATEGORIA_CLIENTE"})
            Sql(QString("delete from ") + t);
        const char* categorias[] = {"Oficinas mecânicas", "Frotistas", "Órgãos públicos", "Consumidor final"};
        // Keys are c + 1, so "Oficinas mecânicas" is 1, "Frotistas" 2, "Órgãos públicos" 3 and
        // "Consumidor final" 4; RecordPickers preselects "1,3" against these keys.
        for (int c = 0; c < 4; ++c)
            Sql(QString("insert into FAT_CATEGORIA_CLIENTE (CATEGORIA, DES_CATEGORIA_CLIENTE) values (%1, '%2')")
                    .arg(c + 1)
                    .arg(categorias[c]));
        // Segment 2 is SEGURADORA, the description RecordPickers expects the key edit to show
        // after it is given the text "2".
        Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (1, 'GOVERNO')");
        Sql("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (2, 'SEGURADORA')");
        // With the variable empty, captures go to the QTemporaryDir member, which deletes itself
        // with the fixture; mkpath does nothing if the folder already exists.
        const QByteArray env = qgetenv("PELMAR_SCREENSHOTS");
        pastaSaida = env.isEmpty() ? temporaria.path() : QString::fromLocal8Bit(env);
        QDir().mkpath(pastaSaida);
    }
    // Events are processed first so pending layouts and paints are applied before the grab. A
    // failed save stops only this helper, as a gtest ASSERT in a void function returns from it, so
    // the test goes on. Smaller widgets pass a lower larguraMinima, e.g. 120 for the calculator.
    void Grava(QWidget* w, const QString& nome, int larguraMinima = 300) {
        QCoreApplication::processEvents();
        const QString arquivo = QDir(pastaSaida).filePath(nome + ".png");
        ASSERT_TRUE(w->grab().save(arquivo)) << arquivo.toStdString();
        const QImage lida(arquivo);
        EXPECT_GE(lida.width(), larguraMinima) << nome.toStdString();
        // Only paths that were saved are recorded, so a count check such as arquivos.size() == 6
        // fails if any capture failed.
        arquivos << arquivo;
    }
    // The wizard on its first page, filling a shown host window as the main window's child.
    TfrmSegmentos* MostraAssistente(QWidget& host) {
        // The host takes this object name and its size before the wizard is made, and the wizard,
        // owned by the host, is resized to fill it before the first show.
        host.setObjectName("frmTela");
        host.resize(900, 560);
        auto* wizard = new TfrmSegmentos(&host, dm.get());
        wizard->resize(host.size());
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        return wizard;
    }

    QTemporaryDir temporaria;
    QString pastaSaida;
    QStringList arquivos;
};

// Six captures in this test: four wizard pages, the segment selector and the converter, which the
// count at the end checks.
TEST_F(ScreenshotsTest, WizardPagesChooserAndConverter) {
    QWidget host;
    TfrmSegmentos* wizard = MostraAssistente(host);
    Grava(&host, "assistente_1_segmentos");
    wizard->next();
    Grava(&host, "assistente_2_padrao");
    wizard->next();
    wizard->tvCategoria->SetFocusedRow(0);
    // Queued before miIncluirClick so that it fires while the selector that call shows is up: it
    // grabs the selector's window, focuses its second row and clicks Selecionar, which lets
    // miIncluirClick continue.
    QTimer::singleShot(50, [&] {
        Grava(wizard->pnlSelecionar->window(), "assistente_seletor_segmento");
        wizard->tvSelecionar->SetFocusedRow(1);
        QTest::mouseClick(wizard->btnSelecionar, Qt::LeftButton);
    });
    wizard->miIncluirClick();
    // Expands the first category so the rows under it are drawn in the third page's capture.
    wizard->tvCategoria->SetExpanded(0, true);
    Grava(&host, "assistente_3_de_para");
    wizard->next();
    Grava(&host, "assistente_4_concluido");

    // The converter is shown as a sub-window of its own QMdiArea; the area owns it and deletes it
    // when the test ends.
    QMdiArea area;
    area.resize(760, 420);
    auto* conversor = new TForm1(&area, dm.get());
    area.addSubWindow(conversor);
    area.show();
    conversor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    Grava(&area, "conversor");
    EXPECT_EQ(arquivos.size(), 6);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ScreenshotsTest, NumericAndMoneyEditorsWithTheirCalculator) {
    QWidget host;
    host.setObjectName("frmEditores");
    host.resize(420, 200);
    auto* l = new QFormLayout(&host);
    auto* quantidade = new TEditNumero(&host);
    // Three decimals in the mask, so 1234.5 is shown with three decimal places and a thousands
    // separator.
    quantidade->SetMascaraEdicao("#,##0.000");
    quantidade->SetValue(1234.5);
    l->addRow("Quantidade (TEditNumero)", quantidade);

    // A one-row dataset behind a data source gives the data-aware edit a VALOR of 98765.4 to show
    // once DataField and DataSource are set.
    auto* dados = new dal::TClientDataSet(&host);
    dados->FieldDefs().Add("VALOR", dal::ftFloat);
    dados->CreateDataSet();
    dados->Append();
    dados->FieldByName("VALOR")->SetAsFloat(98765.4);
    dados->Post();
    auto* fonte = new TDataSource(&host);
    fonte->SetDataSet(dados);
    auto* valor = new TDBEditNumero(&host);
    valor->SetMascaraEdicao("#,##0.00");
    valor->SetDataField("VALOR");
    valor->SetDataSource(fonte);
    l->addRow("Valor (TDBEditNumero)", valor);

    auto* preco = new TcxMoedaEdit(&host);
    preco->SetMostrarSimboloMoeda(true);
    preco->SetValue(1599.9);
    l->addRow("Preço (TcxMoedaEdit)", preco);
    auto* desconto = new TcxMoedaEdit(&host);
    // Negative input is allowed before the value is set, as the value given is -45.5.
    desconto->AceitaNegativo = true;
    desconto->SetValue(-45.5);
    l->addRow("Desconto, negativo", desconto);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    Grava(&host, "editores_numericos");

    TCalculadoraDialogo calculadora(&host);
    // 1599.9, then '*', '3' and '=' gives 1599.9 × 3 = 4799.7, which the display shows with a
    // decimal comma as "4799,7".
    calculadora.Calculadora->SetValue(1599.9);
    for (const char k : {'*', '3', '='})
        calculadora.Calculadora->Tecla(QLatin1Char(k));
    calculadora.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calculadora));
    Grava(&calculadora, "calculadora", 120);
    EXPECT_EQ(calculadora.Calculadora->Display(), "4799,7");
    EXPECT_TRUE(dialogs->shown().empty());
}

// The general module applies a user's saved layout to a grid and the user's skin to the program.
// A session of the general module, for a user's interface skin.
struct Sessao : testsupport::SessaoGeral {
    using SessaoGeral::AbreSessao;
    using SessaoGeral::Executa;
    using SessaoGeral::FechaSessao;
    using SessaoGeral::geral;
};

// A layout saved for user 7 is read onto a grid, which is then captured under two skins, one file
// each.
TEST_F(ScreenshotsTest, GridWithSavedLayoutUnderSkins) {
    Sessao sessao;
    ASSERT_TRUE(sessao.AbreSessao(db_->path(), pasta.path()));
    // Removes any layout rows left for user 7 and creates or updates the user, so the test gives
    // the same result when run again on the same database.
    sessao.Executa({"delete from GER_USUARIO_GRID where USUARIO = 7",
                    "update or insert into GER_USUARIO (USUARIO, LOGIN, NOME) values (7, 'ANA', 'Ana') matching (USUARIO)"});
    const char* colunas[][4] = {{"DESCRICAO", "0", "180", "Descrição"}, {"CODIGO", "1", "70", "Código"},
                                {"GRUPO", "2", "90", "Grupo"}, {"PRECO", "3", "80", "Preço"}};
    for (const auto& c : colunas)
        sessao.Executa({QString("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, "
                                "LARGURA, FIXO, TITULO_CAMPO) values (7, 'FRMITENS', 'GRDITENS', '%1', %2, %3, '%4', '%5')")
                            .arg(c[0], c[1], c[2], QString(c[1]) == "0" ? "S" : "N", c[3])});
    auto* ds = new dal::TClientDataSet(dm.get());
    ds->FieldDefs().Add("CODIGO", dal::ftInteger);
    ds->FieldDefs().Add("DESCRICAO", dal::ftString, 40);
    ds->FieldDefs().Add("GRUPO", dal::ftString, 20);
    ds->FieldDefs().Add("PRECO", dal::ftFloat);
    ds->CreateDataSet();
    const char* itens[] = {"Filtro de óleo", "Pastilha de freio", "Vela de ignição", "Correia dentada"};
    for (int i = 0; i < 4; ++i) {
        ds->Append();
        ds->FieldByName("CODIGO")->SetAsInteger(1001 + i);
        ds->FieldByName("DESCRICAO")->SetAsString(itens[i]);
        ds->FieldByName("GRUPO")->SetAsString(i < 2 ? "Freios" : "Motor");
        // Prices are 18.9 × (i + 1): 18.9, 37.8, 56.7 and 75.6.
        ds->FieldByName("PRECO")->SetAsFloat(18.9 * (i + 1));
        ds->Post();
    }
    ds->First();
    QWidget host;
    host.setObjectName("frmItens");
    host.resize(460, 170);
    TDataSource fonte;
    fonte.SetDataSet(ds);
    auto* grade = new TDBGridZubo(&host, "grdItens");
    grade->GravarEstado = false;
    grade->resize(host.size());
    grade->SetDataSource(&fonte);
    // After reading the saved layout, DESCRICAO, saved at position 0, is expected as the first
    // column, and the grid is expected to report two fixed columns.
    sessao.geral->LeGrid("frmItens", grade);
    EXPECT_EQ(grade->ColumnFieldName(0), "DESCRICAO");
    EXPECT_EQ(grade->FixedCols(), 2);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // For each skin the user's record is changed and VerificaSkin reads it back; a non-empty style
    // sheet is required before the capture, named grade_skin_oceano and grade_skin_grafite.
    for (const char* skin : {"Oceano", "Grafite"}) {
        sessao.Executa({QString("update GER_USUARIO set SKIN = '%1' where USUARIO = 7").arg(skin)});
        sessao.geral->VerificaSkin();
        EXPECT_FALSE(sessao.geral->dxSkinController1->AppliedStyleSheet().isEmpty());
        Grava(&host, QString("grade_skin_%1").arg(QString(skin).toLower()));
    }
    // The style sheet is process-wide state on qApp, so the default skin is restored and checked
    // to be empty before later tests draw their widgets.
    sessao.geral->TrocaSkin("Padrão");
    EXPECT_EQ(qApp->styleSheet(), "");
    EXPECT_TRUE(dialogs->shown().empty());
    sessao.FechaSessao();
}

// The wizard under the "Oceano" skin: on its first page "< &Back" is disabled and drawn so.
TEST_F(ScreenshotsTest, WizardUnderASkin) {
    Sessao sessao;
    ASSERT_TRUE(sessao.AbreSessao(db_->path(), pasta.path()));
    sessao.Executa({"update or insert into GER_USUARIO (USUARIO, LOGIN, NOME, SKIN) values (7, 'ANA', 'Ana', 'Oceano') "
                    "matching (USUARIO)"});
    sessao.geral->VerificaSkin();
    ASSERT_FALSE(sessao.geral->dxSkinController1->AppliedStyleSheet().isEmpty());
    {
        QWidget host;
        MostraAssistente(host);
        Grava(&host, "assistente_skin_oceano");
    }
    sessao.geral->TrocaSkin("Padrão");
    EXPECT_TRUE(dialogs->shown().empty());
    sessao.FechaSessao();
}

TEST_F(ScreenshotsTest, DataGridAndExportBoxes) {
    // A selection grid with two fixed columns, scrolled sideways, one title sorted.
    auto* ds = new dal::TClientDataSet(dm.get());
    ds->FieldDefs().Add("SEL", dal::ftBoolean);
    ds->FieldDefs().Add("CODIGO", dal::ftInteger);
    for (const char* f : {"DESCRICAO", "GRUPO", "FORNECEDOR", "LOCALIZACAO"})
        ds->FieldDefs().Add(f, dal::ftString, 40);
    ds->FieldDefs().Add("PRECO", dal::ftFloat);
    ds->CreateDataSet();
    const char* itens[] = {"Filtro de óleo",  "Pastilha de freio",     "Vela de ignição",
                           "Correia dentada", "Amortecedor dianteiro", "Lâmpada H4"};
    for (int i = 0; i < 6; ++i) {
        // Entries follow the order of the field definitions (SEL, CODIGO, four text fields,
        // PRECO), as they are set by index through Fields(); SEL is true on rows 0, 2 and 4, and
        // prices run 12.5 to 75.
        const QVariantList valores = {i % 2 == 0,         1001 + i,
                                      itens[i],           i < 3 ? "Motor" : "Suspensão",
                                      "Autopeças Brasil", QString("A-%1").arg(i + 1),
                                      12.5 * (i + 1)};
        ds->Append();
        for (int c = 0; c < valores.size(); ++c)
            ds->Fields()[c]->SetValue(valores[c]);
        ds->Post();
    }
    ds->First();
    QWidget host;
    host.setObjectName("frmItens");
    host.resize(560, 240);
    TDataSource fonte;
    fonte.SetDataSet(ds);
    auto* grade = new TDBGridZubo(&host, "grdItens");
    grade->resize(host.size());
    grade->GridSelecao = true;
    grade->ImageListSelecao = TDBGridZubo::ImagensSelecaoPadrao(&host);
    grade->SetDataSource(&fonte);
    // Columns 0 and 1 are SEL and CODIGO; with three fixed columns they stay in place while the
    // rest scroll.
    grade->SetColumnWidth(0, 36);
    grade->SetColumnWidth(1, 70);
    grade->SetColumnTitle(2, "Descrição[*]");
    grade->SetFixedCols(3);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Scrolled only after the window is exposed, as the scroll bar's range is set by the layout
    // and a value beyond the range is clamped.
    grade->horizontalScrollBar()->setValue(120);
    Grava(&host, "grade_dados");

    TBuscaDirExp grade_exp(&host);
    grade_exp.edtArquivo->setText("/home/usuario/exportacao/itens.csv");
    grade_exp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grade_exp));
    Grava(&grade_exp, "busca_dir_exp");
    TfrmBuscaDiretorioExportacao relatorio(&host);
    relatorio.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&relatorio));
    Grava(&relatorio, "busca_diretorio_exportacao");
    // Three captures: the grid and the two export boxes.
    EXPECT_EQ(arquivos.size(), 3);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ScreenshotsTest, RecordPickers) {
    TSelRegistro sel;
    sel.Connection = dm->SQLConnection;
    sel.Caption = "Categorias de cliente";
    sel.Columns().Add("Categoria", 8, "");
    sel.Columns().Add("Descrição", 30, "");
    sel.SetCampoChave("Categoria");
    sel.CommandText = "select CATEGORIA, DES_CATEGORIA_CLIENTE from FAT_CATEGORIA_CLIENTE";
    // Categories 1 and 3 start as selected in the form that Execute shows.
    sel.Selecionados = "1,3";
    bool gravou = false;
    // Queued before Execute so it runs while that call's form is the active modal widget; it types
    // a find text, applies the filter, captures the form and rejects it. If no such form is
    // active, gravou stays false and the check after Execute fails.
    QTimer::singleShot(50, [&] {
        auto* form = qobject_cast<TfrmFindRegistro*>(QApplication::activeModalWidget());
        if (!form) return;
        QTest::keyClicks(form->cxgrdbtblvwConsulta->FindEdit(), "o -final");
        form->cxgrdbtblvwConsulta->ApplyFindFilter();
        Grava(form, "selecao_registros");
        gravou = true;
        form->reject();
    });
    // Execute returns false because the form was rejected.
    EXPECT_FALSE(sel.Execute());
    EXPECT_TRUE(gravou);

    QWidget host;
    host.resize(420, 60);
    auto* edit = new TEditSelRegistro(&host);
    edit->move(10, 18);
    edit->Connection = dm->SQLConnection;
    edit->CommandText = "select SEGMENTO, DES_SEGMENTO from FAT_SEGMENTO";
    edit->FieldIndex = "SEGMENTO";
    edit->FieldLabel = "DES_SEGMENTO";
    // The edit is opened and its rows loaded before SetText, so the key "2" can be matched to the
    // description "SEGURADORA" from SetUp.
    edit->Open();
    edit->CarregaDados();
    edit->SetText("2");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(edit->LabelCaption(), "SEGURADORA");
    Grava(&host, "edit_sel_registro");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ScreenshotsTest, MonthYearEditAndValueComboBox) {
    QWidget host;
    host.setObjectName("frmMesAnoCombo");
    host.resize(420, 90);
    auto* l = new QFormLayout(&host);
    auto* mesAno = new TMesAnoEdit(&host);
    mesAno->SetText("11/2023");
    l->addRow("Mês/ano (TMesAnoEdit)", mesAno);
    auto* dados = new dal::TClientDataSet(&host);
    dados->FieldDefs().Add("NATUREZA", dal::ftString, 1);
    dados->CreateDataSet();
    dados->Append();
    dados->FieldByName("NATUREZA")->SetAsString("D");
    dados->Post();
    auto* fonte = new TDataSource(&host);
    fonte->SetDataSet(dados);
    auto* natureza = new TDBComboBoxZubo(&host);
    natureza->SetItems({"Credora", "Devedora", "Ambos"});
    // Items and values pair by position, so the stored "D" selects index 1, "Devedora", as checked
    // below.
    natureza->SetValues({"C", "D", "A"});
    natureza->SetDataField("NATUREZA");
    natureza->SetDataSource(fonte);
    l->addRow("Natureza (TDBComboBoxZubo)", natureza);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(natureza->currentText(), "Devedora");
    Grava(&host, "mes_ano_e_combo_valores");

    bool gravou = false;
    // Queued before SetDroppedDown, which shows the month picker: it captures the picker with a
    // 180-pixel minimum and rejects it, so the call returns and gravou can be checked.
    QTimer::singleShot(50, [&] {
        auto* cal = qobject_cast<TFCalMes*>(QApplication::activeModalWidget());
        if (!cal) return;
        Grava(cal, "calendario_mes", 180);
        gravou = true;
        cal->reject();
    });
    mesAno->SetDroppedDown(true);
    EXPECT_TRUE(gravou);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ScreenshotsTest, SearchFormWithDetailAndSelectedList) {
    const char* clientes[] = {"Auto Peças Silva", "Frota Sul Transportes", "Prefeitura de Canoas", "Oficina do Zé",
                              "Transportes Gaúcha"};
    // Categories are c % 2 + 1, giving 1, 2, 1, 2, 1: categories 1 and 2 have clients in the
    // detail grid, 3 and 4 none.
    for (int c = 0; c < 5; ++c)
        Sql(QString("insert into FAT_CLIENTE (CLIENTE, NOME, CATEGORIA) values (%1, '%2', %3)")
                .arg(c + 1)
                .arg(clientes[c])
                .arg(c % 2 + 1));
    // The search form takes its connection from dmConexao, so it is set for the loop and cleared
    // after it.
    dmConexao = dm.get();
    // The first pass shows the detail grid keyed on CATEGORIA; the second turns detail off and
    // selection on.
    for (const bool detalhe : {true, false}) {
        TfrmBuscaUmRegistro form;
        form.setWindowTitle(detalhe ? "Categorias e seus clientes" : "Escolha de categorias");
        form.TemDetalhes = detalhe;
        form.EscolhaSelecao = !detalhe;
        form.CriaCampos("CATEGORIA", dal::ftInteger, 0, "CATEGORIA");
        form.CriaCampos("DESCRICAO", dal::ftString, 60, "DES_CATEGORIA_CLIENTE");
        if (detalhe) {
            form.CriaCamposDetalhe("CATEGORIA", dal::ftInteger, 0, "CATEGORIA");
            form.CriaCamposDetalhe("CLIENTE", dal::ftInteger, 0, "CLIENTE");
            form.CriaCamposDetalhe("NOME", dal::ftString, 60, "NOME");
            form.LinhaSELECT_Detalhe = "select CATEGORIA, CLIENTE, NOME from FAT_CLIENTE";
            form.CamposChave = "CATEGORIA";
        }
        form.LinhaSELECT = "select CATEGORIA, DES_CATEGORIA_CLIENTE from FAT_CATEGORIA_CLIENTE";
        form.CampoBUSCA = "DES_CATEGORIA_CLIENTE";
        form.LinhaORDEM = " order by CATEGORIA";
        form.CriaDataSet();
        form.MontaSQLBusca();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.edtSeleciona->clear(); // every category
        // Runs the search with an empty text, which lists every category per the existing comment.
        form.SpdBuscaCli->click();
        if (!detalhe) {
            // Selects the current row, moves to the next and selects again, so two categories
            // appear in the selected list.
            form.btnSelecionar->click();
            form.cdsConsRegistro->Next();
            form.btnSelecionar->click();
        }
        Grava(&form, detalhe ? "busca_um_registro_detalhe" : "busca_um_registro_selecionados");
        form.FinalizaSelecao();
    }
    dmConexao = nullptr;
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(ScreenshotsTest, CreditCheckWaitingWindow) {
    // JanelaAguardeSAP hands back an owning pointer; the window is freed when the test ends.
    const auto janela = TdmFuncoesGerais::JanelaAguardeSAP();
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    Grava(janela.get(), "aguardando_sap", 330);
}

TEST_F(ScreenshotsTest, LegendDialogAndReportPreview) {
    // A colour legend panel shown in its dialog, then the preview of a printed grid with the standard page.
    QWidget form;
    auto* legenda = new QFrame(&form);
    legenda->setFrameShape(QFrame::Box);
    legenda->resize(260, 90);
    auto* linhas = new QFormLayout(legenda);
    // Three labelled rows of the legend; the frame is hidden until AbreFormLegenda shows it inside
    // its dialog.
    for (const char* faixa : {"Até 15 dias", "De 16 a 30 dias", "Acima de 90 dias"}) linhas->addRow(faixa, new QFrame);
    legenda->hide();
    // Queues a 200 ms timer that captures whatever modal widget is active and rejects it as a
    // dialog; it is called before each call that shows a dialog, so that call can return.
    auto grava = [this](const char* nome) {
        QTimer::singleShot(200, [this, nome] {
            QWidget* janela = QApplication::activeModalWidget();
            ASSERT_NE(janela, nullptr);
            Grava(janela, nome, 200);
            qobject_cast<QDialog*>(janela)->reject();
        });
    };
    grava("legenda");
    TdmFuncoesGerais::AbreFormLegenda(QString::fromUtf8("Legenda de dias em estoque"), legenda);

    auto* ds = new dal::TClientDataSet(dm.get());
    ds->FieldDefs().Add("VEICULO", dal::ftString, 20);
    ds->FieldDefs().Add("DIAS", dal::ftInteger);
    ds->CreateDataSet();
    for (int i = 0; i < 5; ++i) {
        ds->Append();
        ds->Fields()[0]->SetValue(QString("Carro %1").arg(i + 1));
        // DIAS holds 0, 25, 50, 75 and 100 for the five cars.
        ds->Fields()[1]->SetValue(i * 25);
        ds->Post();
    }
    TDataSource fonte;
    fonte.SetDataSet(ds);
    TcxDBGridZubo grade;
    grade.RestauraConfig = false;
    auto* view = new TcxGridDBTableView(nullptr, "tvEstoque");
    view->CreateColumn("colVeiculo", "VEICULO", QString::fromUtf8("Veículo"));
    view->CreateColumn("colDias", "DIAS", "Dias");
    view->SetDataSource(&fonte);
    grade.AddLevel(view);
    // The report link prints the grid; its page preview is the second capture, queued just before
    // the print call.
    TdxGridReportLink link(&grade, &grade);
    grava("previa_relatorio");
    TdmFuncoesGerais::ImprimeGridGrafico(&link, nullptr, "Estoque de veículos", "ANA", "1 - Matriz", "1 - Centro",
                                         QString::fromUtf8("Período: 03/2024"), "", "", "", "");
}

TEST_F(ScreenshotsTest, CertificateChoice) {
    // A store of two certificates of fictitious companies, made with the openssl command.
    QTemporaryDir loja;
    const QString chave = loja.filePath("chave.pem");
    // Returns true only when openssl starts, ends within 60 seconds and exits with code 0, so a
    // missing command fails the ASSERT.
    auto openssl = [](const QStringList& argumentos) {
        QProcess p;
        p.start("openssl", argumentos);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(openssl({"genrsa", "-out", chave, "2048"}));
    // Both self-signed certificates use the one key, each written to a file named after its
    // serial, with the name as both organization and common name.
    const std::pair<const char*, const char*> empresas[] = {{"0x3F2A11", "AUTO PECAS EXEMPLO LTDA:11222333000181"},
                                                            {"0x5B07C4", "VEICULOS MODELO S.A.:44555666000172"}};
    for (const auto& [serial, nome] : empresas)
        ASSERT_TRUE(openssl({"req", "-new", "-x509", "-key", chave, "-days", "365", "-set_serial", serial, "-subj",
                             QString("/C=BR/O=%1/CN=%1").arg(nome), "-out", loja.filePath(QString(serial) + ".pem")}));
    // The key file is removed so only the two certificate files are left in the store.
    QFile::remove(chave);
    // The store variable is set only while CertificadosDoRepositorio reads the store and is unset
    // right after, so it does not reach later tests.
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(loja.path()));
    nfe::TfrmSelecionaCertificado dialogo(nfe::CertificadosDoRepositorio());
    qunsetenv("PELMAR_CERT_STORE");
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    Grava(&dialogo, "certificado_digital");
}

// Qt's own widgets as the program shows them (its Portuguese texts and locale loaded) on a machine of another
// locale: a date picker's calendar, a message box with a long title and a path, the file dialog and the page
// set-up. Only where the screenshots are asked for: the platform's texts stay loaded for the rest of the run.
TEST_F(ScreenshotsTest, PlatformWidgetsInPortuguese) {
    // Skipped unless screenshots are asked for, as the translations loaded next stay for the rest
    // of the run.
    if (qEnvironmentVariableIsEmpty("PELMAR_SCREENSHOTS")) GTEST_SKIP() << "PELMAR_SCREENSHOTS not set";
    ui::LoadPlatformTranslations();
    QWidget host;
    host.resize(300, 60);
    auto* data = new TDatePicker(&host);
    data->SetDate(rtl::EncodeDate(2026, 12, 14));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Clicking the button opens the calendar set to 14/12/2026, which is waited for as a window of
    // its own.
    QTest::mouseClick(data->FButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(data->FCalendario));
    Grava(data->FCalendario, "calendario_data", 150);
    data->FCalendario->close();

    ui::QtDialogs dialogos;
    // Queued before messageDlg, which holds control until the box is closed; the 700-pixel minimum
    // checks the box's width with the long title and path.
    QTimer::singleShot(200, [this] {
        QWidget* caixa = QApplication::activeModalWidget();
        ASSERT_NE(caixa, nullptr);
        Grava(caixa, "caixa_mensagem_titulo_longo", 700);
        qobject_cast<QDialog*>(caixa)->reject();
    });
    dialogos.messageDlg("Não consegui gravar o arquivo\n/home/usuario/servidor/pelmar/arquivos/exportacao/"
                        "notas_fiscais/2026/dezembro/revenda_0001/lote_000123/xml/nfe_43120.xml",
                        ui::MsgType::Warning, ui::mbOK, "Aviso - Tarnek ZOV Brisar (Pelmar) - Gravação do arquivo XML");

    QTemporaryDir pasta;
    QDir(pasta.path()).mkdir("notas");
    // The temporary QFile opens, creating an empty file, and closes at the end of the statement,
    // so the folder holds one subfolder and one file.
    QFile(pasta.filePath("lote.xml")).open(QIODevice::WriteOnly);
    QFileDialog arquivos(nullptr, "Abrir", pasta.path());
    // Qt's own dialog rather than the platform's, so its widgets and its "treeView" list are found
    // and grabbed.
    arquivos.setOption(QFileDialog::DontUseNativeDialog);
    arquivos.setViewMode(QFileDialog::Detail);
    arquivos.resize(760, 420);
    arquivos.show();
    auto* lista = arquivos.findChild<QTreeView*>("treeView");
    // The file system model fills its rows asynchronously, so the test waits up to 20 seconds for
    // both entries and then briefly more before the capture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->model()->rowCount(lista->rootIndex()) == 2; }, 20000));
    QTest::qWait(300);
    Grava(&arquivos, "dialogo_arquivo");

    QPrinter impressora;
    // A PDF printer is given to the page set-up dialog, so no installed printer is needed to show
    // it.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    QPageSetupDialog pagina(&impressora);
    pagina.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pagina));
    Grava(&pagina, "configurar_pagina");
}

} // namespace

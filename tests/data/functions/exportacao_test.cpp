// Report export tools: the field choice (hidden and break fields, previous choice, OK, nothing, Cancel), the
// three text exports compared byte for byte, the spreadsheet cell table and the filter list of a real form.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>

#include "components/busca_dir_exp.h"
#include "components/frm_busca_um_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/components/grid_fixture.h"
#include "tests/data/functions/controles_teste.h"
#include "tests/data/functions/fixture.h"

using gridtest::Dados;

namespace {

// Each test gets an export folder, a processing date and a two-row master data set. Row 1 holds a
// ";" in NOME and a line break in OBS. Row 2 leaves NOME and OBS null and sets QUEBRA_EMPRESA to
// 9.
class Exportacao : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The trailing slash matters, because the standard file name is appended straight to this
        // path.
        saida = pasta.path() + QStringLiteral("/exporta/");
        QDir().mkpath(saida);
        aplicacao->SetDirArquivosExportacao(saida);
        // The standard file name starts with this date as 05032024.
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 5));
        mestre = Dados(&dono,
                       {{"CODIGO", dal::ftInteger},
                        {"NOME", dal::ftString, 30},
                        {"OBS", dal::ftString, 40},
                        {"QUEBRA_EMPRESA", dal::ftInteger}},
                       {{1, QString::fromUtf8("Ação; ok"), "linha1\r\nlinha2"}, {2, QString(), QVariant(), 9}});
    }
    // A missing file yields a marker instead of empty bytes, so a comparison shows that the file
    // was never written.
    static QByteArray Le(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
    // The exported text is expected in windows-1252, so the expected bytes are encoded the same
    // way before comparing.
    static QByteArray Ansi(const char* utf8) {
        QStringEncoder ansi("windows-1252");
        return ansi.encode(QString::fromUtf8(utf8));
    }
    // Ticks the named fields of the field-choice form and answers with the button.
    static void Escolhe(QStringList nomes, bool ok, QStringList* oferecidos = nullptr,
                        QStringList* marcados = nullptr) {
        // The handler is registered before the call that opens the form modally. It runs once that
        // window shows. Offered fields are recorded as "Ordem=Campo", and ticks are read before
        // they are changed.
        AoAbrirModal([=](QWidget* janela) {
            auto* form = qobject_cast<TfrmBuscaUmRegistro*>(janela);
            ASSERT_NE(form, nullptr);
            dal::TDataSet* ds = form->cdsConsRegistro;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                const QString campo = ds->FieldByName("Campo")->AsString();
                if (oferecidos) *oferecidos << ds->FieldByName("Ordem")->AsString() + QLatin1Char('=') + campo;
                if (marcados && ds->FieldByName("Sel")->AsBoolean()) *marcados << campo;
                ds->Edit();
                // Each row is ticked only if its field is in the list, so the previous choice is
                // replaced, not extended.
                ds->FieldByName("Sel")->SetAsBoolean(nomes.contains(campo));
                ds->Post();
            }
            (ok ? form->btnOk : form->btnCancel)->click();
        });
    }
    static void InformaArquivo(const QString& nome, bool ok = true) {
        // Fills the name box of the export-folder dialog and closes it with OK or Cancelar.
        AoAbrirModal([=](QWidget* janela) {
            auto* caixa = qobject_cast<TfrmBuscaDiretorioExportacao*>(janela);
            ASSERT_NE(caixa, nullptr);
            caixa->edtArquivo->setText(nome);
            (ok ? caixa->btnOK : caixa->btnCancelar)->click();
        });
    }

    // Parent of the data sets made with Dados, so they are freed with the fixture.
    QObject dono;
    QString saida;
    dal::TClientDataSet* mestre = nullptr;
};

const QString kSemNome = QString::fromUtf8("Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]");

} // namespace

TEST_F(Exportacao, FieldChoice) {
    // OBS gets a constraint message and QUEBRA_EMPRESA is a break field. Only CODIGO and NOME are
    // offered, at orders 0 and 1.
    mestre->FieldByName("OBS")->ConstraintErrorMessage = QStringLiteral("NAO MOSTRA");
    TdmFuncoesGerais& f = Funcoes();
    QStringList oferecidos, marcados;
    // The work table must be created again before every choice. After a choice it is left closed.
    f.CriaDatasetCamposArquivo();
    Escolhe({"CODIGO", "NOME"}, true, &oferecidos);
    f.SelecionaCamposArquivo(mestre, true, QStringLiteral("Clientes"));
    EXPECT_EQ(oferecidos, QStringList({"0=CODIGO", "1=NOME"}));
    EXPECT_EQ(f.CamposTabelaMaster, QStringLiteral("'CODIGO','NOME'"));
    EXPECT_FALSE(f.cdsCamposArquivo->Active());

    // The previous choice comes ticked; OK with nothing ticked empties it; Cancel gives "Cancelou".
    f.CriaDatasetCamposArquivo();
    Escolhe({}, true, nullptr, &marcados);
    f.SelecionaCamposArquivo(mestre, true, QStringLiteral("Clientes"));
    EXPECT_EQ(marcados, QStringList({"CODIGO", "NOME"}));
    EXPECT_EQ(f.CamposTabelaMaster, QString());
    // Cancel sets the detail choice to "Cancelou" and leaves the empty master choice as it is.
    f.CriaDatasetCamposArquivo();
    Escolhe({"CODIGO"}, false);
    f.SelecionaCamposArquivo(mestre, false, QStringLiteral("Itens"));
    EXPECT_EQ(f.CamposTabelaDetalhe, QStringLiteral("Cancelou"));
    EXPECT_EQ(f.CamposTabelaMaster, QString());

    // Without a fresh work table the choice fails on the closed data set.
    try {
        // The work table was closed by the previous choice and not created again.
        f.SelecionaCamposArquivo(mestre, true, QStringLiteral("Clientes"));
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("closed dataset"))) << e.Message.toStdString();
    }
}

TEST_F(Exportacao, TextFileOfTheStandardName) {
    TdmFuncoesGerais& f = Funcoes();
    f.CamposTabelaMaster = QStringLiteral("'CODIGO','NOME','OBS','QUEBRA_EMPRESA'");
    // Fields end in ";" and lines end in CRLF. The ";" inside a value is dropped and its line
    // break becomes two spaces: "Ação; ok" gives "Ação ok", and "linha1\r\nlinha2" gives "linha1
    // linha2". Nulls become empty fields.
    f.GeraTextoRelatorios(mestre, false, false);
    const QString arquivo = saida + QStringLiteral("050320247.txt");
    EXPECT_EQ(Le(arquivo), Ansi("CODIGO;NOME;OBS;QUEBRA_EMPRESA;\r\n1;Ação ok;linha1  linha2;;\r\n2;;;9;\r\n"));
    EXPECT_EQ(dialogs->texts(), QStringList({QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo)}));

    // Nothing chosen: empty lines; "Cancelou" matches no field.
    for (const char* escolha : {"", "Cancelou"}) {
        f.CamposTabelaMaster = QString::fromLatin1(escolha);
        f.GeraTextoRelatorios(mestre, true);
        // With nothing matching, the header and both rows are written as empty lines.
        EXPECT_EQ(Le(arquivo), QByteArray("\r\n\r\n\r\n")) << escolha;
    }
}

TEST_F(Exportacao, AskedFileName) {
    TdmFuncoesGerais& f = Funcoes();
    f.CamposTabelaMaster = QStringLiteral("'NOME'");
    const QString escolhido = pasta.path() + QStringLiteral("/escolhido.txt");
    InformaArquivo(escolhido);
    // With the last argument true, the name is asked for and the dialog's path is used instead of
    // the export folder.
    f.GeraTextoRelatorios(mestre, false, true);
    EXPECT_EQ(Le(escolhido), Ansi("NOME;\r\nAção ok;\r\n;\r\n"));

    // No export folder: asked too; cancelled or blank, the warning and no file.
    aplicacao->SetDirArquivosExportacao(QString());
    dialogs->clear();
    InformaArquivo(QStringLiteral("x.txt"), false);
    // With no export folder the name is asked for even though the last argument is false. Cancel
    // and a blank name each give the warning and write nothing.
    f.GeraTextoRelatorios(mestre, false, false);
    InformaArquivo(QStringLiteral("   "));
    f.GeraTextoRelatorios(mestre, false);
    EXPECT_EQ(dialogs->texts(), QStringList({kSemNome, kSemNome}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.txt")));
    EXPECT_EQ(QDir(saida).entryList(QDir::Files), QStringList());
}

TEST_F(Exportacao, CallersFile) {
    TdmFuncoesGerais& f = Funcoes();
    f.CamposTabelaMaster = QStringLiteral("'CODIGO'");
    // A name set by the caller is used as given.
    f.CaminhoeNomeArquivo = pasta.path() + QStringLiteral("/meu.txt");
    f.GeraTextoRelatorios(mestre, false);
    EXPECT_EQ(Le(f.CaminhoeNomeArquivo), QByteArray("CODIGO;\r\n1;\r\n2;\r\n"));

    // A folder that does not exist, and an existing name that cannot be written (a folder of that name, which
    // stays unwritable even for the superuser): the error, a silent end, nothing written.
    const QString ocupado = pasta.path() + QStringLiteral("/ocupado.txt");
    // A folder with this name makes the path exist but impossible to open as a file.
    QDir().mkpath(ocupado);
    for (const QString& nome : {pasta.path() + QStringLiteral("/nao/existe.txt"), ocupado}) {
        dialogs->clear();
        f.CaminhoeNomeArquivo = nome;
        // Each bad path shows one Error dialog and ends with EAbort. No folder or file is created.
        EXPECT_THROW(f.GeraTextoRelatorios(mestre, false), rtl::EAbort);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
        EXPECT_EQ(
            dialogs->shown()[0].text,
            QString::fromUtf8("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário logado "
                              "não tem permissão para efetuar gravações em : [%1]. \r\n Verifique a permissão e "
                              "tente novamente.")
                .arg(nome));
    }
    EXPECT_TRUE(QDir(ocupado).isEmpty());
    EXPECT_FALSE(QFile::exists(pasta.path() + QStringLiteral("/nao")));
    // The other variants let the error through.
    aplicacao->SetDirArquivosExportacao(pasta.path() + QStringLiteral("/nao/"));
    // With the export folder pointing nowhere and no prompt, the general exception comes out
    // instead of EAbort.
    EXPECT_THROW(f.GeraTextoRelatorios(mestre, false, false), rtl::Exception);
}

TEST_F(Exportacao, MasterDetailWithALoader) {
    auto* detalhe = Dados(&dono, {{"CODIGO", dal::ftInteger}, {"ITEM", dal::ftString, 10}, {"QTD", dal::ftInteger}},
                          {{1, "pneu", 4}, {1, "óleo", 1}, {2, "filtro", 2}});
    TdmFuncoesGerais& f = Funcoes();
    f.CamposTabelaMaster = QStringLiteral("'CODIGO','NOME'");
    f.CamposTabelaDetalhe = QStringLiteral("'ITEM','QTD'");
    int chamadas = 0;
    // The loader filters the detail rows by the current master CODIGO. Each master row is followed
    // by its detail rows, after both header lines.
    auto carrega = [&] {
        ++chamadas;
        detalhe->SetFilter(QStringLiteral("CODIGO = %1").arg(mestre->FieldByName("CODIGO")->AsInteger()));
        detalhe->SetFiltered(true);
        detalhe->First();
    };
    f.GeraTextoRelatorios(mestre, true, detalhe, carrega);
    EXPECT_EQ(Le(saida + QStringLiteral("050320247.txt")),
              Ansi("CODIGO;NOME;\r\nITEM;QTD;\r\n1;Ação ok;\r\npneu;4;\r\nóleo;1;\r\n2;;\r\nfiltro;2;\r\n"));
    // The loader ran three times for the two master rows, and stays stored on the module
    // afterwards.
    EXPECT_EQ(chamadas, 3);
    EXPECT_TRUE(bool(f.vGetFuncaoCarregaTabelaDetalhe));
}

TEST_F(Exportacao, SpreadsheetCells) {
    TdmFuncoesGerais& f = Funcoes();
    f.CriaDatasetPlanilhaExcel();
    // Cells are sorted by worksheet and then by cell, not by order of writing.
    f.GravaDatasetPlanilhaExcel("Resumo", "B1", "total", "D", 255, true, "Arial", 10, 0, true, false, "2007");
    f.GravaDatasetPlanilhaExcel("Resumo", "A1", "conta", "E", 0, false, "Arial", 10, 0, false, true, "2007");
    f.GravaDatasetPlanilhaExcel("Dados", "A1", "x", "E", 0, false, "Arial", 10, 0, false, false, "2007");
    // A second write to Resumo!A1 throws, and the data set is left in browse state, not stuck in
    // insert.
    EXPECT_THROW(
        f.GravaDatasetPlanilhaExcel("Resumo", "A1", "outra", "E", 0, false, "Arial", 10, 0, false, false, "2007"),
        rtl::Exception);
    EXPECT_EQ(f.cdsPlanilhaExcel->State(), dal::dsBrowse);
    QStringList celulas;
    for (f.cdsPlanilhaExcel->First(); !f.cdsPlanilhaExcel->Eof(); f.cdsPlanilhaExcel->Next())
        celulas << f.cdsPlanilhaExcel->FieldByName("WORKSHEET")->AsString() + "!" +
                       f.cdsPlanilhaExcel->FieldByName("CELULA")->AsString() + "=" +
                       f.cdsPlanilhaExcel->FieldByName("VALOR")->AsString();
    EXPECT_EQ(celulas, QStringList({"Dados!A1=x", "Resumo!A1=conta", "Resumo!B1=total"}));
    // One field per argument of GravaDatasetPlanilhaExcel.
    EXPECT_EQ(f.cdsPlanilhaExcel->FieldCount(), 12);
    // Creating the table again drops the earlier cells.
    f.CriaDatasetPlanilhaExcel();
    EXPECT_TRUE(f.cdsPlanilhaExcel->IsEmpty());
}

TEST_F(Exportacao, FilterCaptionsAndValues) {
    QWidget form;
    auto* painel = new QWidget(&form);
    // Only widgets with a HelpKeyword caption are exported, so unlabelled, hidden and empty ones
    // are skipped.
    auto rotulo = [](QWidget* w, const char* texto) {
        w->setProperty("HelpKeyword", QString::fromUtf8(texto));
        return w;
    };
    auto* a = new QLineEdit(QStringLiteral("a"), painel);
    rotulo(a, "Campo A");
    rotulo(new QLineEdit(QStringLiteral("sem rótulo"), painel), "");
    auto* oculto = new QLineEdit(QStringLiteral("oculto"), painel);
    rotulo(oculto, "Oculto");
    oculto->hide();
    rotulo(new QLineEdit(QString(), painel), "Vazio");
    auto* grupo = new QGroupBox(painel);
    rotulo(new QLineEdit(QStringLiteral("b"), grupo), "Campo B");
    auto* radio = new TRadioGroup(grupo);
    rotulo(radio, "Situação");
    auto* combo = new QComboBox(grupo);
    combo->addItems({"Novos", "Usados"});
    combo->setCurrentIndex(1);
    rotulo(combo, "Tipo");
    auto* marca = new QCheckBox(grupo);
    marca->setChecked(true);
    rotulo(marca, "Inativos");
    auto* abas = new QTabWidget(painel);
    auto* pagina = new QWidget;
    abas->addTab(pagina, QStringLiteral("Datas"));
    auto* giro = new QSpinBox(pagina);
    giro->setValue(12);
    rotulo(giro, "Meses");
    auto* data = new QDateTimeEdit(pagina);
    data->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    rotulo(data, "Data");
    auto* lista = new QListWidget(pagina);
    lista->addItems({"RS", "SC"});
    rotulo(lista, "Estados");
    auto* marcas = new QListWidget(pagina);
    for (const char* m : {"Fiat", "Ford", "GM", "VW"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(m), marcas);
        item->setCheckState(QString::fromLatin1(m) == QLatin1String("GM") ? Qt::Unchecked : Qt::Checked);
    }
    rotulo(marcas, "Marcas");
    rotulo(new QLineEdit(QStringLiteral("c"), painel), "Campo C");

    TdmFuncoesGerais& f = Funcoes();
    f.ExportaFiltro(&form, painel);
    QStringList linhas;
    dal::TDataSet* ds = f.cdsParametrosRel;
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas << ds->FieldByName("NOME_CAMPO")->AsString() + "=" + ds->FieldByName("VALOR_CAMPO")->AsString();
    // Rows come in reverse order of creation, children of the group and tab page included. A
    // checked list gives one row per checked item, and items after the first get the caption " ".
    // A plain list joins all its items with CRLF. The date reads dd/MM/yyyy, the check box "True",
    // the combo its current text. A radio group with nothing chosen gives a fixed text.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("Campo C=c"), QStringLiteral("Marcas=Fiat"), QStringLiteral(" =Ford"),
                                   QStringLiteral(" =VW"), QStringLiteral("Estados=RS\r\nSC\r\n"),
                                   QStringLiteral("Data=05/03/2024"), QStringLiteral("Meses=12"),
                                   QStringLiteral("Inativos=True"), QStringLiteral("Tipo=Usados"),
                                   QString::fromUtf8("Situação=: Nenhum item selecionado"), QStringLiteral("Campo B=b"),
                                   QStringLiteral("Campo A=a")}));

    // Made again, the table starts empty.
    f.ExportaFiltro(&form, grupo);
    // Only the group's Campo B, Situação, Tipo and Inativos are counted, so the earlier rows were
    // cleared.
    EXPECT_EQ(f.cdsParametrosRel->RecordCount(), 4);
}

// Grid layouts of the general module over GER_USUARIO_GRID with a real data grid offscreen (apply, save,
// remove, the cache, all or nothing), and the ";" text export of what a grid shows.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

#include "data/general/frm_msg_erro.h"
#include "tests/components/db_grid_fixture.h"
#include "tests/data/general/modulo_fixture.h"

using namespace dal;
using gridtest::AoAbrir;
using gridtest::GradeNaTela;

class Grade : public ModuloGeralFixture {
protected:
    void SetUp() override {
        ModuloGeralFixture::SetUp();
        Limpa({"GER_USUARIO_GRID", "GER_LOG_ERRO"});
        dados = gridtest::Dados(
            &tela.form, {{"CODIGO", ftInteger}, {"NOME", ftString, 40}, {"CIDADE", ftString, 40}, {"VALOR", ftFloat}},
            {{1, "JOÃO", "SÃO PAULO", 10.5},
             {2, "ANA; MARIA", "RIO \"DE\" JANEIRO", QVariant()},
             {3, "LINHA\nDUAS", "", 0}});
        tela.grid->GravarEstado = false; // the grid's own layout steps stay out of these tests
        tela.fonte.SetDataSet(dados);
    }
    // The saved rows of a screen, "FIELD pos width fixed title", by position.
    QStringList Salvo(const QString& unit) {
        TClientDataSet* cds = nullptr;
        EXPECT_TRUE(conexao->RetornaDataset(
            cds,
            "select NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO from GER_USUARIO_GRID where "
            "USUARIO = 7 and NOME_UNIT = '" +
                QString(unit).replace("'", "''") + "' order by POSICAO",
            "", ""));
        QStringList linhas;
        for (cds->First(); !cds->Eof(); cds->Next()) {
            QStringList l;
            for (int i = 0; i < 6; ++i)
                l << cds->Fields()[i]->AsString();
            linhas << l.join(' ');
        }
        delete cds;
        return linhas;
    }

    GradeNaTela tela;
    TClientDataSet* dados = nullptr;
};

TEST_F(Grade, SaveApplyAndRemoveALayout) {
    TDBGridZubo* g = tela.grid;
    g->SetColumnTitle(1, "Nome [*]");
    g->SetColumnWidth(1, 150);
    g->MoveColumn(2, 0); // CIDADE first
    g->SetFixedCols(3);  // two frozen columns
    geral->SalvaGrid("frmCliente", g);
    EXPECT_EQ(Salvo("FRMCLIENTE"),
              (QStringList{"GRDITENS CIDADE 0 " + QString::number(g->ColumnWidth(0)) + " S CIDADE",
                           "GRDITENS CODIGO 1 " + QString::number(g->ColumnWidth(1)) + " S CODIGO",
                           "GRDITENS NOME 2 150 N Nome ",
                           "GRDITENS VALOR 3 " + QString::number(g->ColumnWidth(3)) + " N VALOR"}));

    GradeNaTela outra;
    outra.grid->GravarEstado = false;
    outra.fonte.SetDataSet(dados);
    geral->LeGrid("frmCliente", outra.grid);
    EXPECT_EQ(outra.Campos(), (QStringList{"CIDADE", "CODIGO", "NOME", "VALOR"}));
    EXPECT_EQ(outra.Titulos(), (QStringList{"CIDADE", "CODIGO", "Nome ", "VALOR"}));
    EXPECT_EQ(outra.grid->ColumnWidth(2), 150);
    EXPECT_EQ(outra.grid->FixedCols(), 3);

    geral->RemoveGrid("frmCliente", g);
    EXPECT_TRUE(Salvo("FRMCLIENTE").isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

// Rows for fields the grid does not show are ignored, a position beyond the columns leaves the column in place,
// a blank title keeps the grid's, and one frozen-column count is the indicator only.
TEST_F(Grade, ApplyEdgeCases) {
    Executa({"insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
             "TITULO_CAMPO) values (7, 'FRMX', 'GRDITENS', 'SUMIU', 0, 99, 'S', 'Sumiu')",
             "insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
             "TITULO_CAMPO) values (7, 'FRMX', 'GRDITENS', 'CODIGO', 4, 77, 'S', '  ')",
             "insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
             "TITULO_CAMPO) values (7, 'FRMX', 'OUTRA', 'NOME', 3, 55, 'N', 'Outra grade')",
             "insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, FIXO, "
             "TITULO_CAMPO) values (8, 'FRMX', 'GRDITENS', 'NOME', 3, 55, 'N', 'Outro usuario')"});
    geral->LeGrid("frmx", tela.grid);
    EXPECT_EQ(tela.Campos(), (QStringList{"CODIGO", "NOME", "CIDADE", "VALOR"}));
    EXPECT_EQ(tela.Titulos(), (QStringList{"CODIGO", "NOME", "CIDADE", "VALOR"}));
    EXPECT_EQ(tela.grid->ColumnWidth(0), 77);
    EXPECT_EQ(tela.grid->FixedCols(), 3); // two rows marked "S", the missing field's included

    tela.grid->SetFixedCols(1);
    geral->SalvaGrid("FRMY", tela.grid);
    for (const QString& l : Salvo("FRMY"))
        EXPECT_EQ(l.section(' ', 4, 4), "N") << l.toStdString();
    // A blank screen name saves nothing.
    for (const char* blank : {"", "   "})
        geral->SalvaGrid(blank, tela.grid);
    EXPECT_EQ(Valor("select count(*) from GER_USUARIO_GRID where trim(NOME_UNIT) = ''"), "0");
}

// Titles and screen names with quotes are values like any other.
TEST_F(Grade, QuotesInTitleAndScreenName) {
    tela.grid->SetColumnTitle(1, "Nome d'Água");
    geral->SalvaGrid("frm'Cliente", tela.grid);
    ASSERT_EQ(Salvo("FRM'CLIENTE").size(), 4);
    EXPECT_EQ(Salvo("FRM'CLIENTE")[1],
              "GRDITENS NOME 1 " + QString::number(tela.grid->ColumnWidth(1)) + " N Nome d'Água");
    GradeNaTela outra;
    outra.grid->GravarEstado = false;
    outra.fonte.SetDataSet(dados);
    geral->LeGrid("frm'Cliente", outra.grid);
    EXPECT_EQ(outra.grid->ColumnTitle(1), "Nome d'Água");
    geral->RemoveGrid("frm'Cliente", tela.grid);
    EXPECT_TRUE(Salvo("FRM'CLIENTE").isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

// The rows of one screen are cached until another screen is asked for (or a layout is saved or removed).
TEST_F(Grade, LayoutCacheReloadsForAnotherScreen) {
    const char* insere = "insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, "
                         "FIXO, TITULO_CAMPO) values (7, 'FRMA', 'GRDITENS', 'NOME', 1, 60, 'N', 'Nome A')";
    geral->LeGrid("frmA", tela.grid);
    Executa({insere});
    geral->LeGrid("frmA", tela.grid);
    EXPECT_EQ(tela.grid->ColumnTitle(1), "NOME"); // from the cache
    geral->LeGrid("frmB", tela.grid);
    geral->LeGrid("frmA", tela.grid);
    EXPECT_EQ(tela.grid->ColumnTitle(1), "Nome A");
}

// A failing removal is reported in the error dialog and log and ends normally; a column whose row fails is
// left out of the save.
TEST_F(Grade, FailuresWhileRemovingAndSaving) {
    Executa({"create exception EX_TESTE_GRADE 'grade recusada'"});
    Executa({"create trigger TR_TESTE_GRADE_D for GER_USUARIO_GRID before delete as begin "
             "if (old.NOME_UNIT = 'FRMTRAVADA') then exception EX_TESTE_GRADE; end"});
    Executa({"create trigger TR_TESTE_GRADE_I for GER_USUARIO_GRID before insert as begin "
             "if (new.NOME_CAMPO = 'VALOR') then exception EX_TESTE_GRADE; end"});
    geral->SalvaGrid("frmSemValor", tela.grid);
    EXPECT_EQ(Salvo("FRMSEMVALOR").size(), 3);
    EXPECT_TRUE(Salvo("FRMSEMVALOR").last().startsWith("GRDITENS CIDADE"));

    Executa({"insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO) values (7, 'FRMTRAVADA', "
             "'GRDITENS', 'NOME')"});
    QString visto;
    {
        AoAbrir<TfrmMsgErro> fecha([&](TfrmMsgErro* f) {
            visto = f->memoLog->toPlainText();
            f->btnOK->click();
        });
        geral->RemoveGrid("frmTravada", tela.grid);
        EXPECT_TRUE(fecha.aberto);
    }
    EXPECT_TRUE(visto.contains("Erro ao apagar configuração da grade.")) << visto.toStdString();
    EXPECT_EQ(Salvo("FRMTRAVADA").size(), 1);
    EXPECT_EQ(Valor("select MENSAGEM from GER_LOG_ERRO"), "Erro ao apagar configuração da grade.");
    EXPECT_TRUE(Valor("select EMESSAGE from GER_LOG_ERRO").contains("grade recusada"));
    EXPECT_TRUE(Valor("select SQL from GER_LOG_ERRO").startsWith("DELETE FROM GER_USUARIO_GRID"));
    EXPECT_EQ(Valor("select USUARIO || '-' || EMPRESA || '-' || REVENDA from GER_LOG_ERRO"), "7-1-1");
    Executa({"drop trigger TR_TESTE_GRADE_D"});
    Executa({"drop trigger TR_TESTE_GRADE_I"});
    Executa({"drop exception EX_TESTE_GRADE"});
}

// A save whose connection fails after the delete keeps the old layout whole and reports the failure.
TEST_F(Grade, LostConnectionKeepsTheOldLayout) {
    geral->SalvaGrid("frmCliente", tela.grid);
    const QStringList antes = Salvo("FRMCLIENTE");
    ASSERT_EQ(antes.size(), 4);
    TSQLConnection* c = conexao->SQLConnection;
    const int ouvinte = c->AddTraceListener([c](const QString& t) {
        if (t.startsWith("INSERT INTO GER_USUARIO_GRID")) c->Close();
    });
    tela.grid->SetColumnWidth(0, 222);
    EXPECT_THROW(geral->SalvaGrid("frmCliente", tela.grid), rtl::Exception);
    c->RemoveTraceListener(ouvinte);
    EXPECT_EQ(Salvo("FRMCLIENTE"), antes);
}

// --- text export ----------------------------------------------------------------------------------------

class Exportacao : public Grade {
protected:
    void SetUp() override {
        Grade::SetUp();
        tela.grid->SetColumnTitle(0, "Código");
        tela.grid->SetColumnTitle(1, "Nome; completo");
        aplicacao->SetDirArquivos(pastaArquivos.path() + "/");
        aplicacao->SetDirArquivosExportacao(pastaExportacao.path() + "/");
    }
    void TearDown() override {
        TdmGeral::EscolheArquivoExportacao = nullptr;
        Grade::TearDown();
    }
    static QByteArray Le(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir pastaArquivos, pastaExportacao;
};

// The lines, byte for byte: titles, then one line per record, each value followed by ";" (a value holding ";", a
// quote or a line break quoted), in the 8-bit code page; the dealer's file folder stands for its export folder.
TEST_F(Exportacao, LinesOfTheFileAndTheFolders) {
    const QByteArray golden = Le(QString(TEST_SOURCE_DIR) + "/golden/gera_texto.txt");
    ASSERT_FALSE(golden.isEmpty());
    geral->GeraTexto(tela.grid, "clientes");
    const QString exportado = pastaExportacao.path() + "/clientes.txt";
    EXPECT_EQ(Le(exportado), golden);
    EXPECT_EQ(dialogs->texts(), QStringList{"Arquivo Texto [" + exportado + "] gerado."});
    EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Information);
    EXPECT_EQ(dados->RecNo(), 3); // the cursor ends on the last record

    QFile::remove(exportado);
    geral->GeraTexto(tela.grid, "clientes", aplicacao->DirArquivos());
    EXPECT_EQ(Le(exportado), golden);
    EXPECT_FALSE(QFile::exists(pastaArquivos.path() + "/clientes.txt"));

    // A folder without its separator: the name is joined as it stands.
    geral->GeraTexto(tela.grid, "clientes", pastaArquivos.path() + "/sub");
    EXPECT_EQ(Le(pastaArquivos.path() + "/subclientes.txt"), golden);
}

TEST_F(Exportacao, PickerAndMissingFolder) {
    aplicacao->SetDirArquivos("");
    aplicacao->SetDirArquivosExportacao("");
    // No picker, or a picker closed with Cancel or without a name: a warning and no file.
    int chamadas = 0;
    for (int caso = 0; caso < 3; ++caso) {
        dialogs->clear();
        if (caso > 0)
            TdmGeral::EscolheArquivoExportacao = [&, caso](QString& nome) {
                ++chamadas;
                nome = caso == 1 ? pastaExportacao.path() + "/cancelado.txt" : QString();
                return caso == 2;
            };
        geral->GeraTexto(tela.grid, "clientes");
        EXPECT_EQ(dialogs->texts(),
                  QStringList{"Campo requerido não informado. [Diretorio/Nome do arquivo de exportação]"});
        EXPECT_EQ(dialogs->shown().front().type, ui::MsgType::Warning);
    }
    EXPECT_EQ(chamadas, 2);
    EXPECT_TRUE(QDir(pastaExportacao.path()).isEmpty());

    const QString escolhido = pastaExportacao.path() + "/escolhido.csv";
    TdmGeral::EscolheArquivoExportacao = [&](QString& nome) {
        nome = escolhido;
        return true;
    };
    geral->GeraTexto(tela.grid, "clientes");
    EXPECT_EQ(Le(escolhido), Le(QString(TEST_SOURCE_DIR) + "/golden/gera_texto.txt"));

    // A folder that does not exist: the file error names the path, and no file is left.
    const QString naoExiste = pastaExportacao.path() + "/nao/existe/";
    try {
        geral->GeraTexto(tela.grid, "clientes", naoExiste);
        ADD_FAILURE() << "written";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains(naoExiste + "clientes.txt")) << e.Message.toStdString();
    }
    EXPECT_FALSE(QFile::exists(naoExiste + "clientes.txt"));
}

// A grid without a data set (and so without columns) writes its empty title line and still reports the file.
TEST_F(Exportacao, GridWithoutDataSetWritesTheTitleLine) {
    tela.fonte.SetDataSet(nullptr);
    geral->GeraTexto(tela.grid, "vazio");
    EXPECT_EQ(Le(pastaExportacao.path() + "/vazio.txt"), QByteArray("\r\n"));
    EXPECT_EQ(dialogs->texts(), QStringList{"Arquivo Texto [" + pastaExportacao.path() + "/vazio.txt] gerado."});
}

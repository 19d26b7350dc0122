// A grid's spreadsheet export in a folder that another user can write too: a link at the file's name is replaced
// by the workbook, never written through; the export folder swapped for a link while the export runs changes
// nothing outside it; and a second process that swaps the export's temporary file for a link or a file of its own
// as soon as it appears never gets the workbook into its victim file nor its own file published: the export says
// it failed instead.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "components/cx_grid_export.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "platform/rtl/exceptions.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/planted_name.h"
#include "tests/support/test_database.h"

namespace {

const QByteArray kVitima = "export PATH=$HOME/bin:$PATH\n";

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

using testsupport::Arquivos;
using testsupport::Erro;

// A workbook under the name: a regular file (not a link) that is a zip archive.
::testing::AssertionResult Planilha(const QString& arquivo) {
    if (QFileInfo(arquivo).isSymLink()) return ::testing::AssertionFailure() << "a link under the name";
    if (!Le(arquivo).startsWith("PK\x03\x04")) return ::testing::AssertionFailure() << "not a workbook";
    return ::testing::AssertionSuccess();
}

class ExportaPlanilha : public ::testing::Test {
protected:
    void SetUp() override {
        QList<QVariantList> linhas;
        for (int i = 1; i <= 200; ++i)
            linhas.append({i, QStringLiteral("Veículo %1").arg(i)});
        dados = gridtest::Dados(&dono, {{"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 40}}, linhas);
        fonte.SetDataSet(dados);
        view.CreateColumn("colCodigo", "CODIGO", QStringLiteral("Código"));
        view.CreateColumn("colNome", "NOME", "Nome");
        view.SetDataSource(&fonte);
        view.ColumnsChanged();
    }

    QObject dono;
    dal::TClientDataSet* dados = nullptr;
    TDataSource fonte;
    TcxGridDBTableView view{nullptr, QStringLiteral("tvVendas")};
};

} // namespace

// A link at the name, to another user's file or to a name not yet made, and a pipe or a device there: the workbook
// takes the name itself, and what the link pointed to stays as it was. A folder at the name is told.
TEST_F(ExportaPlanilha, WhatIsPlantedAtTheNameIsReplacedNeverWrittenThrough) {
    for (const testsupport::Planted tipo : testsupport::AllPlanted()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, fora;
        const QString planilha = pasta.filePath("vendas.xlsx");
        const testsupport::PlantedAtName plantado(tipo, planilha, fora.path());
        if (!plantado.Made()) continue;
        const QString erro = Erro([&] { ExportGridViewToExcel(planilha, &view); });
        if (tipo == testsupport::Planted::Folder) {
            EXPECT_EQ(erro, "Não foi possível gerar a planilha [" + planilha + "]: Não foi possível gravar o arquivo " +
                                planilha + ": o nome é de uma pasta");
            EXPECT_TRUE(plantado.Untouched());
        } else {
            EXPECT_EQ(erro, "<sem erro>");
            EXPECT_TRUE(Planilha(planilha));
        }
        EXPECT_EQ(Arquivos(pasta.path()), QStringList{"vendas.xlsx"});
        EXPECT_EQ(Arquivos(fora.path()),
                  tipo == testsupport::Planted::LinkToFile ? QStringList{".profile"} : QStringList());
        if (tipo == testsupport::Planted::LinkToFile) EXPECT_EQ(Le(fora.filePath(".profile")), kVitima);
    }
}

// While the rows are written, the export folder is moved away and a link to another user's folder put under its
// name: the workbook goes where the export began, nothing appears in the other folder.
TEST_F(ExportaPlanilha, AFolderSwappedForALinkDuringTheExportChangesNothingOutsideIt) {
    QTemporaryDir pasta, fora;
    ASSERT_TRUE(QDir(pasta.path()).mkdir("saida"));
    bool armado = false, trocou = false;
    dados->FieldByName("NOME")->OnGetText = [&](dal::TField* campo, QString& texto, bool) {
        texto = campo->AsString();
        if (!armado || trocou) return;
        trocou = QDir(pasta.path()).rename("saida", "movida") && QFile::link(fora.path(), pasta.filePath("saida"));
    };
    armado = true;
    const QString erro = Erro([&] { ExportGridViewToExcel(pasta.filePath("saida/vendas.xlsx"), &view); });
    ASSERT_TRUE(trocou);
    EXPECT_EQ(erro, "<sem erro>");
    EXPECT_EQ(Arquivos(fora.path()), QStringList());
    EXPECT_EQ(Arquivos(pasta.filePath("movida")), QStringList{"vendas.xlsx"});
    EXPECT_TRUE(Planilha(pasta.filePath("movida/vendas.xlsx")));
}

// A second process watches the export folder and swaps each new hidden file there, as soon as it appears, for a
// link to its victim or for a regular file of its own. Over many exports: the victim never changes, the name
// never ends up a link nor the other's file and keeps the workbook it held before a swapped export, what the other
// put under the temporary name stays there, and every swapped export is told as failed (some are swapped, so the
// race was run).
TEST_F(ExportaPlanilha, TwoProcessesSwappingTheTemporaryNeverGetTheirFilePublished) {
    for (const char* modo : {"link", "file"}) {
        SCOPED_TRACE(modo);
        QTemporaryDir pasta, fora;
        const QString vitima = fora.filePath(".profile");
        {
            QFile f(vitima);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kVitima);
        }
        // A workbook of an earlier export under the name, which a swapped export must leave as it is.
        const QString planilha = pasta.filePath("vendas.xlsx");
        ASSERT_EQ(Erro([&] { ExportGridViewToExcel(planilha, &view); }), "<sem erro>");
        QProcess outro;
        outro.start(testsupport::binDir() + "/temp_swapper", {pasta.path(), vitima, modo});
        ASSERT_TRUE(outro.waitForStarted());
        ASSERT_TRUE(outro.waitForReadyRead(30000));
        ASSERT_EQ(outro.readLine().trimmed(), "PRONTO");

        // Until a few exports were swapped (each swap leaves the file it took away as "levado-<n>"), however
        // slowly the other process wakes on a loaded machine.
        constexpr int kMaximoRodadas = 500, kTrocasBastam = 5;
        int falhas = 0;
        for (int n = 0; n < kMaximoRodadas && QDir(pasta.path()).entryList({"levado-*"}).size() < kTrocasBastam;
             ++n) {
            const QByteArray antes = Le(planilha);
            const QString erro = Erro([&] { ExportGridViewToExcel(planilha, &view); });
            if (erro != "<sem erro>") {
                ++falhas;
                EXPECT_TRUE(erro.startsWith("Não foi possível gerar a planilha [" + planilha + "]: "))
                    << erro.toStdString();
                EXPECT_EQ(Le(planilha), antes) << "round " << n;
            }
            EXPECT_EQ(Le(vitima), kVitima) << "round " << n;
            EXPECT_TRUE(Planilha(planilha)) << "round " << n;
        }
        outro.closeWriteChannel();
        ASSERT_TRUE(outro.waitForFinished(30000));
        const QStringList trocados = QString::fromUtf8(outro.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_GT(trocados.size(), 0);
        EXPECT_EQ(falhas, trocados.size());
        for (const QString& linha : trocados) {
            const QString nome = pasta.filePath(linha.section(' ', 1));
            EXPECT_EQ(QFileInfo(nome).isSymLink(), modo == std::string("link")) << linha.toStdString();
            EXPECT_EQ(Le(nome), modo == std::string("link") ? kVitima : QByteArray("arquivo do outro\n"));
        }
        EXPECT_EQ(Arquivos(fora.path()), QStringList{".profile"});
    }
}

/*
 * Tests the session object without reading any files: its starting values, setters read back
 * through getters, the brand flag's effect on the application icon, the company-root and
 * program-version helpers, and the global Aplicacao pointer. Each test builds a local TAplicacao
 * under a ScriptedDialogsGuard, so messages go to scripted dialogs.
 */
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "platform/rtl/date_time.h"
#include "tests/session/session_fixture.h"

namespace {

TEST(SessionObject, StartingValues) {
    ui::ScriptedDialogsGuard dialogs;
    TAplicacao a;
    EXPECT_EQ(a.DataProcessamento(), rtl::Date());
    EXPECT_EQ(a.PosicaoForm(), 20);
    EXPECT_EQ(a.PctMaxMemoriaUsada(), 85);
    EXPECT_EQ(a.Idioma(), 1);
    EXPECT_EQ(a.RevendaMontadora(), "N");
    EXPECT_EQ(a.Redirecionador(), "N");
    EXPECT_EQ(a.UsuarioOracle(), "Zubo");
    EXPECT_EQ(a.TempoLock(), -1);
    EXPECT_EQ(a.CaixaUsuarioRevenda(), -1);
    EXPECT_EQ(a.ImpressoraUsuarioRomaneio(), -1);
    EXPECT_EQ(a.VersaoBD(), "3.03U01");
    EXPECT_EQ(a.VersaoEIS(), "7.0");
    EXPECT_EQ(a.SenhadoBanco(), "");  // no built-in database password
    // Everything else starts at zero, False or empty.
    EXPECT_EQ(a.Usuario(), 0);
    EXPECT_EQ(a.ProcessoAgenda(), 0);
    // Starts false even though a connection file that leaves it unset turns it to "S".
    EXPECT_FALSE(a.UsuarioPadraoFirebird());
    EXPECT_FALSE(a.OcultoEIS());
    EXPECT_FALSE(a.MostrarParametrosVW());
    EXPECT_FALSE(a.BrisarVW());
    EXPECT_EQ(a.DataEncerramento(), 0.0);
    EXPECT_EQ(a.Porta(), "");
    EXPECT_FALSE(a.JaLogou);
    EXPECT_TRUE(a.LstProdutos.isEmpty());

    // The always-visible menu list starts with these eight ids, in this order.
    const qint64 menus[] = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};
    ASSERT_EQ(a.LstMenuSempreVisivel.Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.LstMenuSempreVisivel.GetInts(i), menus[i]);
}

TEST(SessionObject, AccessorsReadBackWhatWasWrittenExceptFormPosition) {
    ui::ScriptedDialogsGuard dialogs;
    TAplicacao a;
    a.SetPosicaoForm(50);
    // Whatever is set, PosicaoForm keeps reading 20.
    EXPECT_EQ(a.PosicaoForm(), 20);
    a.SetPosicaoForm(60);
    EXPECT_EQ(a.PosicaoForm(), 20);

    a.SetTempoLock(-1);
    a.SetProcessoAgenda(-1);
    a.SetRevendaMontadora("");
    // Negative and fractional values read back unchanged.
    a.SetPct_Usuario(-2.5);
    a.SetDataLembrar(42000.75);
    a.SetUsa_Politica_Preco(true);
    a.SetsPbCodigoMD5("abc");
    EXPECT_EQ(a.TempoLock(), -1);
    EXPECT_EQ(a.ProcessoAgenda(), -1);
    EXPECT_EQ(a.RevendaMontadora(), "");
    EXPECT_EQ(a.Pct_Usuario(), -2.5);
    EXPECT_EQ(a.DataLembrar(), 42000.75);
    EXPECT_TRUE(a.Usa_Politica_Preco());
    EXPECT_EQ(a.sPbCodigoMD5(), "abc");
}

TEST(SessionObject, BrandFlagWithoutBrandPresentationLeavesTheIcon) {
    ui::ScriptedDialogsGuard dialogs;
    QPixmap marca(16, 16);
    marca.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(marca));
    // The cache key identifies the icon; an unchanged key shows that neither setting of the flag
    // replaced it.
    const qint64 antes = QApplication::windowIcon().cacheKey();
    TAplicacao a;
    a.SetBrisarVW(true);
    EXPECT_TRUE(a.BrisarVW());
    a.SetBrisarVW(false);
    EXPECT_FALSE(a.BrisarVW());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), antes);
    // Reset so the red icon does not carry into later tests in the same process.
    QApplication::setWindowIcon(QIcon());
}

TEST(SessionObject, CompanyRootAndProgramVersion) {
    ui::ScriptedDialogsGuard dialogs;
    TAplicacao a;
    // The expected roots fit trimming blanks and dropping the last six characters: 14 digits give
    // 8, 7 digits give "1", and "  123456" trims to 6 digits and gives empty.
    const std::pair<QString, QString> casos[] = {
        {" 12345678000195 ", "12345678"}, {"12345678000195", "12345678"}, {"1234567", "1"},
        {"  123456", ""}, {"", ""},
    };
    for (const auto& [cnpj, raiz] : casos)
        EXPECT_EQ(a.BuscaCnpjBase(cnpj), raiz) << cnpj.toStdString();
    EXPECT_TRUE(a.VersaoOk());
}

TEST(SessionObject, GlobalInstanceIsClearedWithItsObject) {
    ui::ScriptedDialogsGuard dialogs;
    {
        TAplicacao a;
        Aplicacao = &a;
        EXPECT_EQ(Aplicacao->Idioma(), 1);
    }
    // Destroying the object the global points to sets the global back to null.
    EXPECT_EQ(Aplicacao, nullptr);
}

}  // namespace

// The session object's services read through the general module: price policies, vehicle price options,
// closing date, password expiry, database clock, memory statistics and the brand icon.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/usuarios_fixture.h"

// Fixture for the session services. It empties the user, parameter and dealer tables and makes
// user 5 the session user, whose GER_USUARIO row the policy test writes.
class SessaoServicos : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        Limpa({"GER_USUARIO", "PEC_PARAMETRO", "VEI_PARAMETRO", "GER_REVENDA"});
        aplicacao->SetUsuario(5);
    }
};

TEST_F(SessaoServicos, PricePolicies) {
    struct Caso {
        const char* parametro; // PCT_1..4, GAR_1..4 of the dealer's PEC_PARAMETRO row; null: no row
        const char* politicaUsuario;
        int atualAntes;
        bool usa;
        int atual;
        double fatores[4];
    } casos[] = {
        {"0, 0, 0, 0, 0, 0, 0, 0", "3", 2, false, 0, {0, 0, 0, 0}},            // the user's policy is ignored
        {"0, 10, 0, 0, 0, 0, 0, 0", "3", 0, true, 3, {0, 0.1, 0, 0}},          // the user's policy wins
        {"0, 0, 0, 0, 0, 0, 5, 0", "2", 4, true, 4, {0, 0, 0, 0}},             // only a second percentage
        {"0.0005, 0, 0, 0, 0, 0, 0, 0", "2", 0, true, 0, {0.000005, 0, 0, 0}}, // factor too small for the user's
        {"5, 0, 0, 0, 0, 0, 0, 0", "", 7, true, 0, {0.05, 0, 0, 0}},           // a stored policy outside 1..4
        {"5, 0, 0, 0, 0, 0, 0, 0", "", 3, true, 3, {0.05, 0, 0, 0}},
        {"-5, 0, 0, 0, 0, 0, 0, 0", "1", 0, true, 0, {-0.05, 0, 0, 0}}, // negative factors do not count at the end
        {nullptr, "3", 2, false, 0, {0, 0, 0, 0}},
    };
    // Each case starts from empty user and parameter tables and seeds the current policy and the
    // first description, so the checks show what VerificaPolitica overwrites.
    for (const Caso& c : casos) {
        Limpa({"GER_USUARIO", "PEC_PARAMETRO"});
        Sql(QString("insert into GER_USUARIO (USUARIO, POLITICA_VENDAPC) values (5, '%1')").arg(c.politicaUsuario));
        if (c.parametro)
            Sql(QString("insert into PEC_PARAMETRO (EMPRESA, REVENDA, PCT_POLITICA_1, PCT_POLITICA_2, PCT_POLITICA_3,"
                        " PCT_POLITICA_4, PCT_POLITICA1_GAR, PCT_POLITICA2_GAR, PCT_POLITICA3_GAR, PCT_POLITICA4_GAR,"
                        " DES_POLITICA_1, DES_POLITICA_4) values (1, 1, %1, 'Varejo', 'Atacado')")
                    .arg(c.parametro));
        aplicacao->SetPolitica_Atual(c.atualAntes);
        aplicacao->SetDes_Politica_1("antes");
        aplicacao->VerificaPolitica();
        const QString caso = c.parametro ? c.parametro : "sem linha";
        EXPECT_EQ(aplicacao->Usa_Politica_Preco(), c.usa) << caso.toStdString();
        EXPECT_EQ(aplicacao->Politica_Atual(), c.atual) << caso.toStdString();
        EXPECT_EQ(aplicacao->Politica_Unica(), c.politicaUsuario);
        const double fatores[] = {aplicacao->Politica_1(), aplicacao->Politica_2(), aplicacao->Politica_3(),
                                  aplicacao->Politica_4()};
        // The factors are the four PCT_POLITICA percentages divided by 100: 10 gives 0.1 and
        // 0.0005 gives 0.000005. A GAR percentage alone sets Usa_Politica_Preco but no factor, as
        // the third case shows.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(fatores[i], c.fatores[i], 1e-12) << caso.toStdString() << " " << i;
        // The descriptions come from the parameter row; with no row, "antes" is replaced by an
        // empty text.
        EXPECT_EQ(aplicacao->Des_Politica_1(), c.parametro ? "Varejo" : "");
        EXPECT_EQ(aplicacao->Des_Politica_4(), c.parametro ? "Atacado" : "");
    }
    // A single policy that is not a whole number fails after the dealer's policies were taken.
    Executa({"update GER_USUARIO set POLITICA_VENDAPC = 'X'",
             "insert into PEC_PARAMETRO (EMPRESA, REVENDA, PCT_POLITICA_1) values (1, 1, 5)"});
    EXPECT_THROW(aplicacao->VerificaPolitica(), rtl::EConvertError);
    EXPECT_TRUE(aplicacao->Usa_Politica_Preco());
    EXPECT_DOUBLE_EQ(aplicacao->Politica_1(), 0.05);
}

TEST_F(SessaoServicos, VehiclePricesAndClosingDate) {
    // The flag starts on and a closing date is set, to see what a missing row changes. The flag is
    // reset to false, while the date is kept.
    aplicacao->SetUsa_Preco_Pacote(true);
    aplicacao->SetDataEncerramento(rtl::EncodeDate(2017, 1, 31));
    aplicacao->VerificaParametrosVeiculos();
    aplicacao->VerificaDataEncerramento();
    EXPECT_FALSE(aplicacao->Usa_Preco_Pacote());
    EXPECT_EQ(aplicacao->DataEncerramento(), rtl::EncodeDate(2017, 1, 31)); // no row: kept

    Executa({"insert into VEI_PARAMETRO (EMPRESA, REVENDA, UTILIZA_PRECO_PACOTE, UTILIZA_PRECO_EDICAO) values (1, 1, "
             "'S', 'N')",
             "insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, '2017-07-31')"});
    aplicacao->VerificaParametrosVeiculos();
    aplicacao->VerificaDataEncerramento();
    EXPECT_TRUE(aplicacao->Usa_Preco_Pacote());
    EXPECT_FALSE(aplicacao->Usa_Preco_Edicao());
    EXPECT_EQ(aplicacao->DataEncerramento(), rtl::EncodeDate(2017, 7, 31));

    // A null closing date in an existing row gives 0, unlike a missing row, which keeps the
    // previous date.
    Executa({"update PEC_PARAMETRO set DATA_ENCERRAMENTO = null"});
    aplicacao->VerificaDataEncerramento();
    EXPECT_EQ(aplicacao->DataEncerramento(), 0);
}

TEST_F(SessaoServicos, PeriodicPasswordChange) {
    const rtl::TDateTime hoje = rtl::Date();
    struct Caso {
        const char* configuracao; // TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA, QTDE_DIAS_AVISA_TROCA; null: no row
        double ultimaTroca;       // days before today; -1: never (0)
        int resposta;
        bool resultado, expirada, troca;
        const char* texto;
        ui::MsgType tipo;
    } casos[] = {
        {"'S', 90, 15", 80, ui::mrYes, true, false, true, "Sua Senha expira em [10] dias.\r\nDeseja alterá-la agora?",
         ui::MsgType::Confirmation},
        {"'S', 90, 15", 80.5, ui::mrNo, true, false, false, "Sua Senha expira em [9] dias.\r\nDeseja alterá-la agora?",
         ui::MsgType::Confirmation},
        {"'S', 90, 5", 80, ui::mrYes, false, false, true, nullptr, ui::MsgType::Custom}, // TrocaSenha untouched
        {"'S', 90, 15", 90, ui::mrNo, true, true, false, "Sua Senha expirou.\r\nDeseja alterá-la agora?",
         ui::MsgType::Warning},
        {"'S', 0, 15", 0, ui::mrYes, true, true, true, "Sua Senha expirou.\r\nDeseja alterá-la agora?",
         ui::MsgType::Warning},
        {"'S', null, null", 0, ui::mrYes, true, true, true, "Sua Senha expirou.\r\nDeseja alterá-la agora?",
         ui::MsgType::Warning},
        {"'S', 90, 15", -1, ui::mrYes, false, false, true, nullptr, ui::MsgType::Custom},
        {"'N', 90, 15", 200, ui::mrYes, false, false, true, nullptr, ui::MsgType::Custom},
        {nullptr, 200, ui::mrYes, false, false, true, nullptr, ui::MsgType::Custom},
    };
    for (const Caso& c : casos) {
        Limpa({"GER_REVENDA"});
        dialogs->clear();
        if (c.configuracao)
            Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, TROCA_SENHA_PERIODICA, QTDE_DIAS_TROCA_SENHA,"
                        " QTDE_DIAS_AVISA_TROCA) values (1, 1, %1)")
                    .arg(c.configuracao));
        aplicacao->SetDtaUltTrocaSenha(c.ultimaTroca < 0 ? 0 : hoje - c.ultimaTroca);
        // Both flags start true, so each case shows which ones the call clears. Expirada ends
        // false whenever the password has not expired. Troca follows the answer only when the
        // expiry dialog is shown.
        aplicacao->SetUsuarioSenhaExpirada(true);
        aplicacao->SetUsuarioTrocaSenha(true);
        // With a period of 90 and a warning of 15, a change 80.5 days ago leaves 9.5 days, shown
        // as 9. With 80 days, 10 days left fall inside a 15-day warning but not a 5-day one, so
        // that case shows nothing and returns false.
        dialogs->queueAnswer(c.resposta);
        const QString caso = QString("%1 / %2").arg(c.configuracao ? c.configuracao : "sem linha").arg(c.ultimaTroca);
        EXPECT_EQ(aplicacao->VerificaTrocaSenha(), c.resultado) << caso.toStdString();
        EXPECT_EQ(aplicacao->UsuarioSenhaExpirada(), c.expirada) << caso.toStdString();
        EXPECT_EQ(aplicacao->UsuarioTrocaSenha(), c.troca) << caso.toStdString();
        if (!c.texto) {
            EXPECT_TRUE(dialogs->shown().empty()) << caso.toStdString();
            continue;
        }
        // Exactly one dialog is expected, asking yes or no with No as the default button.
        ASSERT_EQ(dialogs->shown().size(), 1u) << caso.toStdString();
        EXPECT_EQ(dialogs->shown()[0].text, c.texto);
        EXPECT_EQ(dialogs->shown()[0].type, c.tipo);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbYesNo);
        EXPECT_EQ(dialogs->shown()[0].defaultButton, ui::mbNo);
    }
}

TEST_F(SessaoServicos, ClockMemoryAndIcon) {
    // The first call matches the local clock within 5 seconds (5 / 86400 of a day). After a 2-hour
    // server difference is set, the call with the flags swapped is 2 / 24 of a day ahead.
    EXPECT_NEAR(aplicacao->DataHora(true, false), rtl::Now(), 5 / 86400.0);
    aplicacao->SetQtdHorasDifServidor(2);
    EXPECT_NEAR(aplicacao->DataHora(false, true), rtl::Now() + 2 / 24.0, 5 / 86400.0);

    // AtualizaMemoriaUsada fills StrMensagem with seven lines in a fixed order. The load line ends
    // in %, and sizes use dots as thousands separators.
    aplicacao->AtualizaMemoriaUsada(false);
    const QStringList linhas = aplicacao->StrMensagem().split('\n');
    ASSERT_EQ(linhas.size(), 7);
    const char* inicios[] = {"Current memory load: ",
                             "Total physical memory: ",
                             "Total available physical memory: ",
                             "Total paging file size: ",
                             "Total available paging file memory: ",
                             "Total virtual memory: ",
                             "Total available virtual memory: "};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(linhas[i].startsWith(inicios[i])) << linhas[i].toStdString();
    EXPECT_TRUE(linhas[0].endsWith("%"));
    EXPECT_EQ(linhas[5], "Total virtual memory: 2.147.352.576 bytes");
    EXPECT_GE(aplicacao->PctMemoriaUsada(), 0);
    EXPECT_LE(aplicacao->PctMemoriaUsada(), 100);
    // The log name defaults to logmemo.txt in the program folder, and a name set later survives
    // AtualizaMemoriaUsada(true).
    EXPECT_EQ(aplicacao->NomeArquivoLog(), os::ProgramFolder() + "/logmemo.txt");
    aplicacao->SetNomeArquivoLog("/tmp/outro.txt");
    aplicacao->AtualizaMemoriaUsada(true);
    EXPECT_EQ(aplicacao->NomeArquivoLog(), "/tmp/outro.txt");

    // Without the brand presentation the icon tick leaves the application's icon alone.
    QPixmap vermelho(16, 16);
    vermelho.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(vermelho));
    const QImage antes = QApplication::windowIcon().pixmap(16).toImage();
    // The timer handler is called directly, and the icon images before and after must match pixel
    // for pixel.
    aplicacao->fTimerTimer();
    EXPECT_EQ(QApplication::windowIcon().pixmap(16).toImage(), antes);
}

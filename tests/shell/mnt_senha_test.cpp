// The password-change dialog driven offscreen on embedded Firebird.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "shell/frm_mnt_senha.h"
#include "tests/data/general/usuarios_fixture.h"

namespace {

// The command text cdsUsuarioConAlt must carry again once the dialog is done; the tests compare it
// character by character, the double space included.
const QString kTextoUsual =
    "select NOME, USUARIO, SENHA, DTA_ULT_TROCA_SENHA   from GER_USUARIO where USUARIO >= 0 order by NOME";

} // namespace

class MntSenha : public UsuariosFixture {
protected:
    void SetUp() override {
        UsuariosFixture::SetUp();
        // Every test starts from empty user and dealer tables, with 5 as the session user.
        Limpa({"GER_USUARIO", "GER_REVENDA"});
        aplicacao->SetUsuario(5);
    }
    // The session user 5 with a stored password, another user 6, and the policy of company 1, dealer 1.
    void Prepara(const char* criterio, const QString& senha) {
        // Passwords are stored through Cript, and SenhaGravada reads them back through DeCript. A
        // null criterio inserts no GER_REVENDA row, so there is no policy at all.
        Sql(QString("insert into GER_USUARIO (USUARIO, NOME, SENHA) values (5, 'Ana', '%1')").arg(Cript(senha)));
        Sql(QString("insert into GER_USUARIO (USUARIO, NOME, SENHA) values (6, 'Bia', '%1')").arg(Cript("outra")));
        if (criterio)
            Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, CRITERIO_SEGURANCA_SENHA) values (1, 1, %1)")
                    .arg(criterio));
    }
    QString SenhaGravada(int usuario) {
        return DeCript(Valor(QString("select SENHA from GER_USUARIO where USUARIO = %1").arg(usuario)));
    }
    // Clearing first makes keyClicks replace the text. Typing as key events lets text-driven
    // reactions, such as the strength panels, run.
    static void Digita(QLineEdit* e, const QString& texto) {
        e->clear();
        QTest::keyClicks(e, texto);
    }
    static void Preenche(TfrmMntSenha& f, const QString& atual, const QString& nova, const QString& confirma) {
        Digita(f.edtSenhaAtual, atual);
        Digita(f.edtNovaSenha, nova);
        Digita(f.edtConfirmaSenha, confirma);
    }
};

TEST_F(MntSenha, EachRefusalShowsItsMessageAndKeepsTheDialogOpen) {
    // foco is the object name of the field that must hold the focus after the warning.
    struct Caso {
        const char* criterio;
        QString atual, nova, confirma;
        QString mensagem;
        const char* foco;
    } casos[] = {
        {"2", "errada", "Nova#2024x", "Nova#2024x", "Senha atual não é válida.", "edtSenhaAtual"},
        {"2", "atual#2024X", "Nova#2024x", "Nova#2024x", "Senha atual não é válida.", "edtSenhaAtual"}, // case counts
        {"2", "Atual#2024x", "   ", "   ", "Senha não pode estar em branco.", "edtNovaSenha"},
        {"2", "Atual#2024x", "Nova#2024x", "Nova#2024X", "\"Senha\" e \"Confirma senha\" devem ser iguais.",
         "edtNovaSenha"},
        {"2", "Atual#2024x", " Atual#2024x ", " Atual#2024x ", "Nova Senha não pode ser igual Senha Atual.",
         "edtNovaSenha"},
        {"2", "Atual#2024x", "Abcdefg1", "Abcdefg1",
         "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Forte]", "edtNovaSenha"},
        {"1", "Atual#2024x", "abcdefgh", "abcdefgh",
         "Nível mínimo de segurança da senha exigido deve ser igual ou superior a [Média]", "edtNovaSenha"},
    };
    for (const Caso& c : casos) {
        Limpa({"GER_USUARIO", "GER_REVENDA"});
        Prepara(c.criterio, "Atual#2024x");
        dialogs->clear();
        TfrmMntSenha f(nullptr, geral.get());
        f.FormShow();
        // The dialog is shown, so that focusWidget reports where the focus went.
        f.show();
        Preenche(f, c.atual, c.nova, c.confirma);
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        ASSERT_EQ(dialogs->shown().size(), 1u) << c.mensagem.toStdString();
        EXPECT_EQ(dialogs->shown()[0].text, c.mensagem);
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbOK);
        ASSERT_NE(f.focusWidget(), nullptr);
        EXPECT_EQ(f.focusWidget()->objectName(), c.foco) << c.mensagem.toStdString();
        EXPECT_TRUE(f.isVisible());
        // Every refusal leaves the stored password as it was.
        EXPECT_EQ(SenhaGravada(5), "Atual#2024x");
    }
}

TEST_F(MntSenha, AcceptedChangeStoresTheEncipheredPasswordAndTheDate) {
    struct Caso {
        const char* criterio;
        QString atual, nova, gravada;
    } casos[] = {
        {"1", "Atual#2024x", "Abcdef1", "Abcdef1"}, // 7 characters, three kinds: medium
        {"2", "Atual#2024x", "Abcdef1!", "Abcdef1!"},
        {"3", "Atual#2024x", "x", "x"},                   // no strength check, case kept
        {"0", "atual#2024x", "nova senha", "NOVA SENHA"}, // no policy: capitals, the current one in any case
        {nullptr, "ATUAL#2024X", "nova", "NOVA"},
    };
    for (const Caso& c : casos) {
        Limpa({"GER_USUARIO", "GER_REVENDA"});
        Prepara(c.criterio, "Atual#2024x");
        // The policy is that of company 1, dealer 1, whatever dealer the session works in.
        aplicacao->SetEmpresa(2);
        aplicacao->SetRevenda(5);
        dialogs->clear();
        TfrmMntSenha f(nullptr, geral.get());
        // exec runs a modal loop. This zero-delay shot fires inside that loop, fills the fields
        // and clicks OK.
        QTimer::singleShot(0, &f, [&] {
            Preenche(f, c.atual, c.nova, c.nova);
            QTest::mouseClick(f.btnOK, Qt::LeftButton);
        });
        QTimer::singleShot(30000, &f, &QDialog::reject); // a dialog left open must not hold the run
        EXPECT_EQ(f.exec(), QDialog::Accepted) << c.nova.toStdString();
        EXPECT_EQ(dialogs->texts(), QStringList{"Senha alterada com sucesso."});
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Information);
        EXPECT_EQ(SenhaGravada(5), c.gravada);
        // The raw column starts with "v1:", while SenhaGravada yields the plain text.
        EXPECT_EQ(Valor("select SENHA from GER_USUARIO where USUARIO = 5").startsWith("v1:"), true);
        EXPECT_EQ(Valor("select cast(DTA_ULT_TROCA_SENHA as date) from GER_USUARIO where USUARIO = 5"),
                  rtl::DateToStr(rtl::Date()));
        // The other user's row stays untouched.
        EXPECT_EQ(SenhaGravada(6), "outra");
        // The user set is given back with its usual text.
        auto* usuarios = geral->FindComponentAs<dal::TClientDataSet>("cdsUsuarioConAlt");
        EXPECT_EQ(usuarios->CommandText, kTextoUsual);
        EXPECT_TRUE(usuarios->Active());
        EXPECT_EQ(usuarios->FieldByName("NOME")->FieldName, "NOME");
    }
}

TEST_F(MntSenha, StrengthIndicator) {
    Prepara("2", "Atual#2024x");
    TfrmMntSenha f(nullptr, geral.get());
    f.FormShow();
    f.show();
    struct Caso {
        const char* senha;
        const char *fraca, *media, *forte; // text of each panel; null: hidden
        QColor cor;
    } casos[] = {
        {"Abcdef1!", "", "", "Forte", Qt::green},         {"Abcdef1", "", "Media", nullptr, Qt::blue},
        {"Abcdefg1", "", "Media", nullptr, Qt::blue},     {"abc", "Fraca", nullptr, nullptr, Qt::red},
        {"abcdefgh", "Fraca", nullptr, nullptr, Qt::red}, {"", nullptr, nullptr, nullptr, QColor()},
    };
    for (const Caso& c : casos) {
        Digita(f.edtNovaSenha, c.senha);
        QLabel* paineis[] = {f.pnlFraca, f.pnlMedia, f.pnlForte};
        const char* textos[] = {c.fraca, c.media, c.forte};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(paineis[i]->isVisible(), textos[i] != nullptr) << c.senha << " " << i;
            if (!textos[i]) continue;
            EXPECT_EQ(paineis[i]->text(), textos[i]) << c.senha << " " << i;
            EXPECT_EQ(paineis[i]->palette().color(QPalette::Window), c.cor) << c.senha << " " << i;
        }
    }
}

TEST_F(MntSenha, FailedSaveTellsTheUserAndCancelChangesNothing) {
    Prepara("3", "Atual#2024x");
    Sql("create exception TST_SENHA_RECUSADA 'senha recusada pelo banco'");
    // The trigger refuses any change to SENHA, so the save fails after the checks have passed.
    Sql("create trigger TST_RECUSA_SENHA for GER_USUARIO before update as "
        "begin if (new.SENHA is distinct from old.SENHA) then exception TST_SENHA_RECUSADA; end");
    {
        TfrmMntSenha f(nullptr, geral.get());
        f.FormShow();
        f.show();
        Preenche(f, "Atual#2024x", "nova", "nova");
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        // The message is a fixed line ending in CR LF, followed by the database's text.
        EXPECT_TRUE(dialogs->shown()[0].text.startsWith("A nova senha não foi gravada.\r\n"));
        EXPECT_TRUE(dialogs->shown()[0].text.contains("senha recusada pelo banco"))
            << dialogs->shown()[0].text.toStdString();
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
        EXPECT_TRUE(f.isVisible());
        // A second try reports the refusal again, no less.
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
        EXPECT_EQ(dialogs->shown().size(), 2u);
        // Cancel then closes the dialog rejected.
        QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    // The trigger and exception are dropped before the password is read back.
    Sql("drop trigger TST_RECUSA_SENHA");
    Sql("drop exception TST_SENHA_RECUSADA");
    EXPECT_EQ(SenhaGravada(5), "Atual#2024x");
    auto* usuarios = geral->FindComponentAs<dal::TClientDataSet>("cdsUsuarioConAlt");
    EXPECT_EQ(usuarios->CommandText, kTextoUsual);
    // The failed save leaves no pending change in the dataset.
    EXPECT_EQ(usuarios->ChangeCount(), 0);
}

TEST_F(MntSenha, PolicyReadFailureStopsTheOpening) {
    // Rebuilds the connection and geral on a recording connection. Any query containing
    // CRITERIO_SEGURANCA_SENHA gets a canned result that carries this error text.
    geral.reset();
    conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    conexao->SQLConnection->SetRecording(true);
    conexao->SQLConnection->AddCannedResult("CRITERIO_SEGURANCA_SENHA", {{}, {}, 0, "tabela GER_REVENDA indisponível"});
    geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
    ASSERT_TRUE(geral->ConexaoOK());
    TfrmMntSenha f(nullptr, geral.get());
    // The exception must escape exec before the dialog shows; ADD_FAILURE marks getting past exec.
    try {
        f.exec();
        ADD_FAILURE() << "opened";
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("tabela GER_REVENDA indisponível")) << e.Message.toStdString();
    }
    EXPECT_FALSE(f.isVisible());
    // Even after the failed opening, the dataset carries its usual command text.
    EXPECT_EQ(geral->FindComponentAs<dal::TClientDataSet>("cdsUsuarioConAlt")->CommandText, kTextoUsual);
}

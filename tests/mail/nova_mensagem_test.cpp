// The compose window: required fields in order, recipients checked by login, one row per recipient written
// all or nothing, the picker filling the recipients, and the body read from and saved to text files.
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

#include "mail/frm_nova_mensagem.h"
#include "mail/frm_sel_usuario.h"
#include "tests/mail/fixture.h"

namespace {

class NovaMensagem : public CorreioFixture {
protected:
    void TearDown() override {
        nova.reset();
        CorreioFixture::TearDown();
    }
    TfrmNovaMensagem* Abre(const QString& para = {}, const QString& assunto = {}, const QString& mensagem = {}) {
        nova = std::make_unique<TfrmNovaMensagem>();
        nova->Prepara(para, assunto, mensagem);
        nova->show();
        nova->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nova.get()));
        return nova.get();
    }
    void Envia() { QTest::mouseClick(nova->btnEnviar, Qt::LeftButton); }
    int Linhas() { return Inteiro("select count(*) from GER_MENSAGEM"); }
    // Picks the file in the file dialog that the click opens.
    // Without the dialog's own checks, a name that does not exist is taken as well.
    void EscolheArquivo(QPushButton* botao, const QString& arquivo, QString* titulo = nullptr, bool semChecar = false) {
        AoAbrirModal([=](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            if (titulo) *titulo = d->windowTitle() + "|" + d->defaultSuffix();
            d->selectFile(arquivo);
            if (semChecar) d->QDialog::accept();
            else static_cast<QDialog*>(d)->accept(); // the file dialog's own checks
        });
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    std::unique_ptr<TfrmNovaMensagem> nova;
};

TEST_F(NovaMensagem, RequiredFieldsInOrderEachTakingTheFocus) {
    Abre();
    EXPECT_EQ(nova->windowTitle(), "Nova Mensagem");
    EXPECT_TRUE(nova->edtPara->hasFocus());
    EXPECT_EQ(nova->edtAssunto->maxLength(), 40);
    // A reply opens with its recipient filled in: the focus goes to the body.
    Abre("BRUNO", "RESPOSTA: x", "texto");
    EXPECT_TRUE(nova->mmoMensagem->hasFocus());
    struct Caso {
        QString para, assunto, mensagem, campo;
        QWidget* foco;
    };
    const Caso casos[] = {
        {"", "Assunto", "Texto", "Para", nova->edtPara},
        {"BRUNO", "   ", "Texto", "Assunto", nova->edtAssunto},
        {"BRUNO", "Assunto", " \n  ", "Mensagem", nova->mmoMensagem},
        {"  ", "", "", "Para", nova->edtPara},
    };
    for (const Caso& c : casos) {
        dialogs->clear();
        nova->Prepara(c.para, c.assunto, c.mensagem);
        nova->btnCancelar->setFocus();
        Envia();
        EXPECT_EQ(dialogs->texts(), QStringList{"Campo requerido não informado. [" + c.campo + "]"});
        EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Warning);
        EXPECT_TRUE(c.foco->hasFocus()) << c.campo.toStdString();
    }
    EXPECT_TRUE(nova->isVisible());
    EXPECT_EQ(Linhas(), 0);
}

TEST_F(NovaMensagem, UnknownRecipientsStopTheSend) {
    struct Caso {
        QString para, mostrado;
    };
    const Caso casos[] = {
        {"BRUNO,", ""},          // the empty item after the last comma
        {",,", ""},              // separators only
        {"\"\"", ""},            // quotes only
        {"BRUNO, ZECA", "ZECA"}, // the first login not found
        {"ANA,,BRUNO", ""},
    };
    for (const Caso& c : casos) {
        Abre(c.para, "Assunto", "Texto");
        dialogs->clear();
        Envia();
        EXPECT_EQ(dialogs->texts(), QStringList{"Usuário não encontrado. [" + c.mostrado + "]."}) << c.para.toStdString();
        EXPECT_TRUE(nova->edtPara->hasFocus());
        EXPECT_TRUE(nova->isVisible());
    }
    EXPECT_EQ(Linhas(), 0);
}

TEST_F(NovaMensagem, OneRowPerRecipientAsTyped) {
    Abre();
    QTest::keyClicks(nova->edtPara, "ana, bruno ,caio");
    EXPECT_EQ(nova->edtPara->text(), "ANA, BRUNO ,CAIO");
    nova->edtAssunto->setText("  Recado com espaços");
    nova->SetMensagem("  Linha um\nLinha dois  ");
    Envia();
    EXPECT_EQ(nova->result(), QDialog::Accepted);
    EXPECT_FALSE(nova->isVisible());
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(Texto("select list(USUARIO_DESTINO || ':' || SITUACAO || ':' || coalesce(SITUACAO_ORIGEM, '-') || ':' || "
                    "USUARIO_ORIGEM, ' ') from (select * from GER_MENSAGEM order by DTA_MENSAGEM)"),
              "1:N:-:1 2:N:-:1 3:N:-:1");
    EXPECT_EQ(Texto("select distinct ASSUNTO from GER_MENSAGEM"), "  Recado com espaços");
    EXPECT_EQ(Texto("select distinct MENSAGEM from GER_MENSAGEM"), "  Linha um\nLinha dois  ");
    // The fixed clock: the three rows still get distinct, increasing moments.
    EXPECT_EQ(Texto("select list(cast(DTA_MENSAGEM as varchar(30)), ' ') from (select * from GER_MENSAGEM order by "
                    "DTA_MENSAGEM)"),
              "2026-03-10 14:30:00.0000 2026-03-10 14:30:00.0010 2026-03-10 14:30:00.0020");
    // Three lines in the sender's sent list.
    bd->cdsMensagemEnv->Close();
    bd->cdsMensagemEnv->Params().ParamByName("DataIni")->SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
    bd->cdsMensagemEnv->Params().ParamByName("Usuario")->SetAsInteger(1);
    bd->cdsMensagemEnv->Open();
    EXPECT_EQ(bd->cdsMensagemEnv->RecordCount(), 3);
    // Each row logged its insert.
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_CADASTROS where TABELA = 'GER_MENSAGEM' and TIPO_ALTERACAO = 'I'"), 3);

    // A login named twice gets two rows.
    agora = agora.addSecs(60);
    Abre("BRUNO,BRUNO", "Duas vezes", "Texto");
    Envia();
    EXPECT_EQ(Inteiro("select count(*) from GER_MENSAGEM where ASSUNTO = 'Duas vezes' and USUARIO_DESTINO = 2"), 2);
}

TEST_F(NovaMensagem, ARefusedRowWritesNoRowAndKeepsTheWindowOpen) {
    Sql("create exception EX_DESTINO 'Destinatário recusado'");
    Sql("create trigger TRG_RECUSA_CAIO for GER_MENSAGEM before insert as begin "
        "if (new.USUARIO_DESTINO = 3) then exception EX_DESTINO; end");
    const int logs = Inteiro("select count(*) from GER_LOG_CADASTROS");
    Abre("BRUNO,CAIO,ANA", "Recado", "Texto mantido");
    Envia();
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_CADASTROS"), logs);
    ASSERT_EQ(dialogs->shown().size(), 1u) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->texts().at(0).contains("Destinatário recusado")) << dialogs->texts().at(0).toStdString();
    EXPECT_TRUE(nova->isVisible());
    EXPECT_EQ(nova->edtPara->text(), "BRUNO,CAIO,ANA");
    EXPECT_EQ(nova->Mensagem(), "Texto mantido");
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(bd->cdsMensagemEnv->ChangeCount(), 0);
    // Once the database takes the rows, the same window sends them.
    Sql("drop trigger TRG_RECUSA_CAIO");
    dialogs->clear();
    Envia();
    EXPECT_EQ(Linhas(), 3);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(NovaMensagem, ParaFillsTheRecipientsFromThePicker) {
    Abre("", "", "Texto");
    AoAbrirModal([](QWidget* w) {
        auto* sel = qobject_cast<TfrmSelUsuario*>(w);
        ASSERT_NE(sel, nullptr);
        QTest::mouseClick(sel->btnMarcaTodos, Qt::LeftButton);
        QTest::mouseClick(sel->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(nova->btnPara, Qt::LeftButton);
    EXPECT_EQ(nova->edtPara->text(), "ANA,BRUNO");
    EXPECT_EQ(nova->focusWidget(), nova->edtAssunto);
    // Cancel changes nothing; OK with nothing ticked empties the field.
    AoAbrirModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TfrmSelUsuario*>(w)->btnCancelar, Qt::LeftButton); });
    QTest::mouseClick(nova->btnPara, Qt::LeftButton);
    EXPECT_EQ(nova->edtPara->text(), "ANA,BRUNO");
    AoAbrirModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TfrmSelUsuario*>(w)->btnOK, Qt::LeftButton); });
    QTest::mouseClick(nova->btnPara, Qt::LeftButton);
    EXPECT_EQ(nova->edtPara->text(), "");
}

TEST_F(NovaMensagem, BodyFilesRoundTripWithAccents) {
    Abre("BRUNO", "Arquivo", "Atenção: peças em falta\nSegunda linha");
    const QString arquivo = QDir(pasta.path()).filePath("recado.txt");
    QString dialogo;
    EscolheArquivo(nova->btnSalvar, arquivo, &dialogo);
    EXPECT_EQ(dialogo, "Salvar|txt");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "Atenção: peças em falta\nSegunda linha");
    nova->SetMensagem("outro texto");
    EscolheArquivo(nova->btnAbrir, arquivo, &dialogo);
    EXPECT_EQ(dialogo, "Abrir|txt");
    EXPECT_EQ(nova->Mensagem(), "Atenção: peças em falta\nSegunda linha");
    EXPECT_EQ(nova->btnAbrir->toolTip(), "Abri arquivo de mensagem");
    EXPECT_EQ(nova->btnSalvar->toolTip(), "Salva mensagem em arquivo");

    // An 8-bit file with Windows line ends, longer than the box: read in its code page, cut to 2000.
    const QString antigo = QDir(pasta.path()).filePath("antigo.txt");
    QFile a(antigo);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    QStringEncoder ansi("windows-1252");
    a.write(ansi.encode(QString("Ação\r\n") + QString(2100, 'x')));
    a.close();
    EscolheArquivo(nova->btnAbrir, antigo);
    EXPECT_TRUE(nova->Mensagem().startsWith("Ação\nxxx"));
    EXPECT_EQ(nova->Mensagem().size(), TfrmNovaMensagem::kMaxMensagem);
    EXPECT_EQ(QFileInfo(antigo).size(), 2106); // the file is untouched

    // A file that cannot be read (gone by the time it is opened): the error is shown and the body stays.
    const QString fechado = QDir(pasta.path()).filePath("sumiu.txt");
    const QString antes = nova->Mensagem();
    dialogs->clear();
    EscolheArquivo(nova->btnAbrir, fechado, nullptr, true);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->texts().at(0).contains(fechado));
    EXPECT_EQ(nova->Mensagem(), antes);
}

} // namespace

// Interface skins with the skin library stand-in: the user's choice read after login, "Padrão", names matched
// exactly, a skin that does not load, two logins in a row, and the style on a widget offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include "components/skin_controller.h"
#include "tests/data/general/modulo_fixture.h"

class Skins : public ModuloGeralFixture {
protected:
    void SetUp() override {
        qputenv("SKINS_PASTA_EXTRA", extras.path().toUtf8());
        ModuloGeralFixture::SetUp();
        Executa({"update or insert into GER_USUARIO (USUARIO, SKIN) values (7, null) matching (USUARIO)"});
    }
    void TearDown() override {
        ModuloGeralFixture::TearDown();
        qunsetenv("SKINS_PASTA_EXTRA");
    }
    void Escolhe(const char* skin) {
        Executa(QStringLiteral("update GER_USUARIO set SKIN = %1 where USUARIO = 7")
                    .arg(skin ? "'" + QString::fromUtf8(skin) + "'" : QStringLiteral("null")));
        geral->VerificaSkin();
    }
    void Extra(const QString& nome, const QByteArray& conteudo) {
        QFile f(extras.filePath(nome + ".skin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    TdxSkinController* Controle() const { return geral->dxSkinController1; }

    QTemporaryDir extras;
};

TEST_F(Skins, UserChoiceAfterLogin) {
    EXPECT_EQ(Controle()->SkinName(), "UserSkin");
    EXPECT_FALSE(Controle()->UseSkins());
    EXPECT_TRUE(geral->RetornaListaSkins().isEmpty());
    struct Caso {
        const char* skin;
        bool ligado;
        const char* nomeControle;
        const char* userSkin;
        bool comFolha;
    };
    const QList<Caso> casos{
        {nullptr, false, "", "", false},
        {"Grafite", true, "UserSkin", "Grafite", true},
        {"Padrão", false, "", "Grafite", false},
        {"", false, "", "Grafite", false},
        {"Oceano", true, "UserSkin", "Oceano", true},
        {"oceano", true, "UserSkin", "Oceano", true}, // not found: what was loaded stays, skins on
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.skin ? c.skin : "null");
        Escolhe(c.skin);
        EXPECT_EQ(Controle()->UseSkins(), c.ligado);
        EXPECT_EQ(Controle()->SkinName(), c.nomeControle);
        EXPECT_EQ(Controle()->UserSkinName(), c.userSkin);
        EXPECT_EQ(!Controle()->AppliedStyleSheet().isEmpty(), c.comFolha);
        EXPECT_EQ(qApp->styleSheet(), Controle()->AppliedStyleSheet());
    }
    EXPECT_TRUE(dialogs->shown().empty());
    // The login variables end with the user's skin.
    Executa({"update GER_USUARIO set SKIN = 'Areia' where USUARIO = 7"});
    QString ramal, modalidade, marca;
    int vendedor = -1, departamento = -1, mecanico = -1;
    geral->AtualizaVarLogin(7, 1, 1, "10.1.1.1", ramal, modalidade, marca, vendedor, departamento, mecanico);
    EXPECT_EQ(Controle()->UserSkinName(), "Areia");
}

// A case-different name on a fresh module finds nothing: skins on, the plain look.
TEST_F(Skins, NameDifferingInCaseIsNotFound) {
    Escolhe("GRAFITE");
    EXPECT_TRUE(Controle()->UseSkins());
    EXPECT_EQ(Controle()->UserSkinName(), "");
    EXPECT_EQ(qApp->styleSheet(), "");
}

TEST_F(Skins, SkinThatDoesNotLoad) {
    Extra("Quebrado", "um texto qualquer\nQWidget { color: red; }");
    Extra("Desbalanceado", "PELMAR-SKIN 1\nQWidget { color: red; ");
    Extra("Sumido", "PELMAR-SKIN 1\nQWidget { color: red; }");
    Escolhe("Floresta");
    const QString folha = Controle()->AppliedStyleSheet();
    ASSERT_TRUE(QFile::remove(extras.filePath("Sumido.skin"))); // listed, then gone
    for (const char* nome : {"Quebrado", "Desbalanceado", "Sumido"}) {
        dialogs->clear();
        geral->TrocaSkin(nome);
        ASSERT_EQ(dialogs->texts().size(), 1) << nome;
        EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("Error loading skin %1: ").arg(nome)))
            << dialogs->texts().first().toStdString();
        EXPECT_TRUE(Controle()->UseSkins());
        EXPECT_EQ(Controle()->AppliedStyleSheet(), folha); // the skin loaded before stays
    }
    EXPECT_EQ(dialogs->texts().first(), "Error loading skin Sumido: Resource Sumido not found");
}

// Each login lists the skins anew; a list taken before stays as it was.
TEST_F(Skins, TwoLoginsInARow) {
    Escolhe(nullptr);
    const QStringList primeira = geral->RetornaListaSkins();
    EXPECT_EQ(primeira, (QStringList{"Oceano=SKIN_OCEANO", "Grafite=SKIN_GRAFITE", "Floresta=SKIN_FLORESTA",
                                     "Areia=SKIN_AREIA"}));
    Extra("Novo", "PELMAR-SKIN 1\nQLabel { color: #123456; }");
    Escolhe("Novo");
    EXPECT_EQ(geral->RetornaListaSkins().size(), 5);
    EXPECT_EQ(primeira.size(), 4);
    EXPECT_EQ(Controle()->UserSkinName(), "Novo");
}

// The skin's style reaches a widget drawn offscreen; skins off gives the plain look back.
TEST_F(Skins, StyleIsAppliedToAWidget) {
    QLabel rotulo("Pelmar");
    rotulo.resize(80, 30);
    const QColor simples = rotulo.grab().toImage().pixelColor(2, 2);
    Escolhe("Oceano");
    EXPECT_EQ(rotulo.grab().toImage().pixelColor(2, 2), QColor("#e8f1fa"));
    geral->TrocaSkin("Padrão");
    EXPECT_EQ(rotulo.grab().toImage().pixelColor(2, 2), simples);
}

// Every skin of the library draws a disabled button, check box and label otherwise than an enabled one.
TEST_F(Skins, DisabledControlsLookDisabled) {
    Escolhe(nullptr);
    const QStringList skins = geral->RetornaListaSkins();
    ASSERT_EQ(skins.size(), 4);
    for (const QString& entrada : skins) {
        const QString nome = entrada.section('=', 0, 0);
        geral->TrocaSkin(nome);
        ASSERT_EQ(Controle()->UserSkinName(), nome);
        const auto imagem = [](QWidget& w, bool ativo) {
            w.setEnabled(ativo);
            w.resize(90, 30);
            w.ensurePolished();
            return w.grab().toImage();
        };
        QPushButton botao("Sair");
        QCheckBox marca("Sair");
        QLabel rotulo("Sair");
        for (QWidget* w : {static_cast<QWidget*>(&botao), static_cast<QWidget*>(&marca), static_cast<QWidget*>(&rotulo)}) {
            const QImage ativo = imagem(*w, true);
            const QImage inativo = imagem(*w, false);
            EXPECT_NE(ativo, inativo) << nome.toStdString() << " " << w->metaObject()->className();
        }
        // The disabled button draws with the style's disabled state (no "enabled" flag in its option).
        QStyleOptionButton opcao;
        opcao.initFrom(&botao);
        EXPECT_FALSE(opcao.state & QStyle::State_Enabled);
    }
}

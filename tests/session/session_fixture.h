#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "tests/support/qt_print.h"
#include "utilities/zubo_utils.h"

namespace sessiontest {

// A temporary server folder, a session object whose program folder is a temporary folder too, scripted
// dialogs, a key file for the stored-password cipher, and the current folder moved into the temporary
// folder (the silent mode's log lands there).
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath("programa");
        QDir(tmp.path()).mkpath("servidor");
        QDir(tmp.path()).mkpath("upd");
        qputenv("PELMAR_KEY_FILE", arquivo("pelmar.key").toLocal8Bit());
        GeraArquivoChaveCript(arquivo("pelmar.key"));
        anterior = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        aplicacao.SetPastaPrograma(pasta("programa"));
        aplicacao.SetLocalServidor(pasta("servidor"));
    }
    void TearDown() override {
        QDir::setCurrent(anterior);
        qunsetenv("PELMAR_KEY_FILE");
    }

    QString pasta(const QString& nome) const { return tmp.filePath(nome); }
    QString arquivo(const QString& nome) const { return tmp.filePath(nome); }

    static void grava(const QString& caminho, const QByteArray& conteudo) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
        f.write(conteudo);
    }
    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void gravaConexao(const QByteArray& conteudo) { grava(arquivo("servidor/conexao.dat"), conteudo); }

    QTemporaryDir tmp;
    QString anterior;
    ui::ScriptedDialogsGuard dialogs;
    TAplicacao aplicacao;
};

} // namespace sessiontest

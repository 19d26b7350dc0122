#pragma once

// The test's side of the agent (agente_teste.cpp) that a program under test loads with LD_PRELOAD: a local
// server in the test's folder that the agent connects to, and one call per command. Header only: needs Qt
// Network and GoogleTest.

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace testsupport {

class AgenteTeste {
public:
    // The socket is a file of the folder: one name per agent of a test.
    explicit AgenteTeste(const QString& pasta, const QString& nome = "agente.sock") {
        servidor_.listen(QDir(pasta).filePath(nome));
    }

    // The environment entries that load the agent into a program and point it here.
    QStringList Ambiente() const {
        return {"LD_PRELOAD=" + QDir(binDir()).filePath("agente/libpelmar_agente_teste.so"),
                "PELMAR_AGENTE_TESTE=" + servidor_.fullServerName()};
    }
    // Waits for the agent of a program just started (false when the program ended first).
    bool Conecta(QProcess& programa) {
        const QDeadlineTimer prazo(60000);
        while (!servidor_.hasPendingConnections() && !prazo.hasExpired()) {
            if (programa.state() == QProcess::NotRunning) return false;
            servidor_.waitForNewConnection(100);
        }
        socket_ = servidor_.nextPendingConnection();
        return socket_ != nullptr;
    }
    // Sends a command with its fields; the fields of the answer after "ok". A refused command or no answer
    // (the program ended, or a wait that never came true) fails the test and returns {"erro", reason}.
    QStringList Pede(const QStringList& comando, int prazoMs = 60000) {
        if (!socket_) {
            ADD_FAILURE() << "agent not connected";
            return {"erro"};
        }
        socket_->write(comando.join('\t').toUtf8() + '\n');
        socket_->flush();
        const QDeadlineTimer prazo(prazoMs);
        while (!socket_->canReadLine() && !prazo.hasExpired())
            if (!socket_->waitForReadyRead(100) && socket_->state() != QLocalSocket::ConnectedState) break;
        if (!socket_->canReadLine()) {
            ADD_FAILURE() << "no answer to " << comando.join(' ').toStdString();
            return {"erro", "no answer"};
        }
        QStringList resposta = QString::fromUtf8(socket_->readLine()).chopped(1).split('\t');
        if (resposta.value(0) != "ok") {
            ADD_FAILURE() << comando.join(' ').toStdString() << ": " << resposta.join(' ').toStdString();
            return resposta;
        }
        return resposta.mid(1);
    }
    // A wait for a visible widget of that name (showing that text, when given).
    bool Espera(const QString& nome) { return Pede({"espera", nome}).value(0) != "erro"; }
    bool Espera(const QString& nome, const QString& texto) { return Pede({"espera", nome, texto}).value(0) != "erro"; }
    // The windows open now.
    QStringList Janelas() { return Pede({"janelas"}); }
    // The entries of the menu bars ("mni" and the menu code).
    QStringList Menus() { return Pede({"menus"}); }
    void Clica(const QString& nome) { Pede({"clica", nome}); }
    void Escreve(const QString& nome, const QString& texto) { Pede({"escreve", nome, texto}); }
    void Aba(const QString& texto) { Pede({"aba", texto}); }
    QStringList Linhas(const QString& nome) { return Pede({"linhas", nome}); }
    QStringList Colunas(const QString& nome, int linha) { return Pede({"colunas", nome, QString::number(linha)}); }
    bool Ativo(const QString& nome) { return Pede({"ativo", nome}).value(0) == "S"; }
    // The wheel over the widget and everything inside it, page by page.
    void Roda(const QString& nome) { Pede({"roda", nome}); }
    // The column header at one visual position of a table dragged with the mouse to another.
    void Arrasta(const QString& nome, int de, int para) {
        Pede({"arrasta", nome, QString::number(de), QString::number(para)});
    }
    // The text a widget shows (the line ends of a text of several lines as blanks).
    QString Texto(const QString& nome) { return Pede({"texto", nome}).value(0); }
    QString Titulo(const QString& nome) { return Pede({"titulo", nome}).value(0); }

private:
    QLocalServer servidor_;
    QLocalSocket* socket_ = nullptr;
};

} // namespace testsupport

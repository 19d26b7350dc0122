#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace dal {
class TSQLConnection;
}

namespace cnx {

// The statement that deletes the session row of that id; empty when there is none (an id below 0).
QString ComandoApagaSessao(double idSessao);

// The statements that end this program's session (the session row deleted, the workstation address
// cleared), kept ready with a connection of their own for the last resort of an end by signal: when the
// user-interface thread is held in a long call, another thread runs them, each in a transaction of its own,
// so that a row another transaction has locked holds back only its own statement.
class TFimSessao {
public:
    // User-interface thread: a closed copy of the connection's settings and the statements, in order.
    void Prepara(const dal::TSQLConnection& conexao, const QStringList& comandos);
    // The session has ended the ordinary way: nothing is left to run.
    void Esquece();
    // Any thread, once: opens the copy, runs the statements and closes it. Errors are ignored (the program is
    // ending).
    void Executa();

private:
    std::mutex mutex_;
    std::unique_ptr<dal::TSQLConnection> conexao_;
    QStringList comandos_;
};

} // namespace cnx

/*
 * Keeps a cloned connection and a list of cleanup statements behind a mutex so that the session
 * can be ended from any thread. Prepara replaces both, and Esquece drops both. Executa moves both
 * out under the lock and then runs each statement in its own transaction with the lock released.
 * Because the members are left empty, a repeated Executa, or one after Esquece, does nothing.
 * ComandoApagaSessao builds the delete statement that callers put in the list.
 */
#include "connection/fim_sessao.h"

#include <cmath>

#include "platform/data/sql_connection.h"

namespace cnx {

QString ComandoApagaSessao(double idSessao) {
    // The id is rounded to the nearest integer, so 41.6 gives "... where ID = 42". A negative id
    // gives an empty string, and Prepara drops that as a blank statement.
    return idSessao < 0 ? QString()
                        : QStringLiteral("delete from GER_SESSAO_USUARIO  where ID = ") +
                              QString::number(qlonglong(std::llround(idSessao)));
}

void TFimSessao::Prepara(const dal::TSQLConnection& conexao, const QStringList& comandos) {
    // The clone is made before the lock is taken, so cloning never holds the mutex.
    std::unique_ptr<dal::TSQLConnection> copia = conexao.CloneConnection();
    const std::lock_guard<std::mutex> guarda(mutex_);
    conexao_ = std::move(copia);
    comandos_.clear();
    for (const QString& c : comandos)
        if (!c.trimmed().isEmpty()) comandos_ << c;
}

void TFimSessao::Esquece() {
    // Declared before the guard, so it is destroyed after the mutex is released; the old
    // connection is torn down outside the lock.
    std::unique_ptr<dal::TSQLConnection> antiga;
    const std::lock_guard<std::mutex> guarda(mutex_);
    antiga = std::move(conexao_);
    comandos_.clear();
}

void TFimSessao::Executa() {
    std::unique_ptr<dal::TSQLConnection> conexao;
    QStringList comandos;
    {
        const std::lock_guard<std::mutex> guarda(mutex_);
        // Moving out leaves the members empty, so this run owns the work and any later call
        // returns at the next check.
        conexao = std::move(conexao_);
        comandos = std::move(comandos_);
    }
    if (!conexao || comandos.isEmpty()) return;
    try {
        conexao->Open();
    } catch (const std::exception&) {
        return;
    }
    // A failing statement is rolled back and the loop goes on, so one locked row or bad statement
    // does not stop the remaining statements.
    for (const QString& c : comandos) {
        try {
            conexao->StartTransaction();
            conexao->ExecuteDirect(c);
            conexao->Commit();
        } catch (const std::exception&) {
            try {
                if (conexao->InTransaction()) conexao->Rollback();
            } catch (const std::exception&) {
            }
        }
    }
    try {
        conexao->Close();
    } catch (const std::exception&) {
    }
}

} // namespace cnx

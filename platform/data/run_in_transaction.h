#pragma once

#include <type_traits>
#include <utility>

#include "platform/data/sql_connection.h"

namespace dal {

// Runs the work in a transaction of its own, committed when the work returns, unless the connection is in one
// already (then the caller's transaction holds it and the caller commits). An exception rolls the own
// transaction back and travels on. Returns what the work returns.
template <typename F> auto RunInTransaction(TSQLConnection* connection, F&& work) {
    const bool own = !connection->InTransaction();
    if (own) connection->StartTransaction();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            work();
            if (own) connection->Commit();
        } else {
            auto result = work();
            if (own) connection->Commit();
            return result;
        }
    } catch (...) {
        if (own && connection->InTransaction()) {
            try {
                connection->Rollback();
            } catch (...) {
                // The first failure is the one worth reporting.
            }
        }
        throw;
    }
}

// Runs the work all or nothing. Without a transaction on the connection it is RunInTransaction; inside the
// caller's transaction the work runs after a savepoint of that name, released when the work returns and
// rolled back to when it throws (the exception travels on), so the caller's own earlier work and its decision
// to commit or not stay the caller's.
template <typename F> auto RunAllOrNothing(TSQLConnection* connection, const QString& savepoint, F&& work) {
    if (!connection->InTransaction()) return RunInTransaction(connection, std::forward<F>(work));
    connection->Savepoint(TSavepointStep::Set, savepoint);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            work();
            connection->Savepoint(TSavepointStep::Release, savepoint);
        } else {
            auto result = work();
            connection->Savepoint(TSavepointStep::Release, savepoint);
            return result;
        }
    } catch (...) {
        if (connection->InTransaction()) {
            try {
                connection->Savepoint(TSavepointStep::RollbackTo, savepoint);
                connection->Savepoint(TSavepointStep::Release, savepoint);
            } catch (...) {
                // The first failure is the one worth reporting.
            }
        }
        throw;
    }
}

} // namespace dal

#pragma once

#include <type_traits>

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

} // namespace dal

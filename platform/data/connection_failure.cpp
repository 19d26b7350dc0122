/*
 * Sorts a client library error message into a failure category by the first listed phrase it
 * contains (letter case ignored), and takes the server part of a database name.
 */
#include "platform/data/connection_failure.h"

#include "platform/data/sql_connection.h"

namespace dal {

TConnectionFailure ClassifyConnectionFailure(const QString& errorText) {
    struct Piece {
        const char* text;
        TConnectionFailure failure;
    };
    // When a message contains several phrases, the earliest entry wins; a message with none of
    // them is Other.
    static const Piece pieces[] = {
        {"user name and password are not defined", TConnectionFailure::LoginRefused},
        {"Unable to complete network request", TConnectionFailure::Unreachable},
        {"Error reading data from the connection", TConnectionFailure::Unreachable},
        {"Error writing data to the connection", TConnectionFailure::Unreachable},
        {"connection shutdown", TConnectionFailure::Unreachable},
        {"connection rejected by remote interface", TConnectionFailure::Unreachable},
        {"I/O error during", TConnectionFailure::CannotOpen},
        {"Error while trying to open file", TConnectionFailure::CannotOpen},
        {"is restricted by server administrator", TConnectionFailure::CannotOpen},
        {"unavailable database", TConnectionFailure::CannotOpen},
    };
    for (const Piece& p : pieces)
        if (errorText.contains(QLatin1String(p.text), Qt::CaseInsensitive)) return p.failure;
    return TConnectionFailure::Other;
}

// Gives everything before the first colon of a server database name, so "srv/3050:db" gives
// "srv/3050". A name IsServerDatabase does not take for a server gives an empty string.
QString ServerOfDatabase(const QString& database) {
    return IsServerDatabase(database) ? database.left(database.indexOf(QLatin1Char(':'))) : QString();
}

} // namespace dal

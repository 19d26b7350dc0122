#pragma once

#include <QString>

namespace dal {

// Why a database could not be opened, read from the client library's error text, so that a program can tell
// its user in its own words (and name the file or the server to look at).
enum class TConnectionFailure {
    LoginRefused, // the server refused the user name and password
    Unreachable,  // no database server answered at that address and port (stopped, wrong port, another service)
    CannotOpen,   // the server (or the embedded engine) could not open the database file
    Other,
};
TConnectionFailure ClassifyConnectionFailure(const QString& errorText);

// The server part of a database name ("host" or "host/port" of "host/port:path"); empty for a local file.
QString ServerOfDatabase(const QString& database);

} // namespace dal

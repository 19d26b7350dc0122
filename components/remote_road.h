#pragma once

#include <QString>
#include <functional>

class QObject;
namespace dal {
class TDataSetProvider;
}
namespace cnx {
class TdmConexaoServerClient;
}

// The road the grids with saved layouts take to their layout tables: the remote one when the technology
// reads "DATASNAP", else their own connection.
bool IsRemoteRoad(const QString& tecnologia);
// The remote server's layout provider "dspDBGridZubo"; EDatabaseError when the server has none.
dal::TDataSetProvider* GridLayoutProvider(QObject* remoteServer);
// Runs the work in one transaction of the remote server: committed when the work ends, rolled back (and the
// failure passed on) when it raises. False, with nothing run, when the server cannot start the transaction.
bool RunInRemoteTransaction(cnx::TdmConexaoServerClient* proxy, const std::function<void()>& work);

#pragma once

#include <QString>

class QObject;
namespace dal {
class TDataSetProvider;
}

// The road the grids with saved layouts take to their layout tables: the remote one when the technology
// reads "DATASNAP", else their own connection.
bool IsRemoteRoad(const QString& tecnologia);
// The remote server's layout provider "dspDBGridZubo"; EDatabaseError when the server has none.
dal::TDataSetProvider* GridLayoutProvider(QObject* remoteServer);

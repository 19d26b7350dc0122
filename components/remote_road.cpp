#include "components/remote_road.h"

#include "platform/data/data_module.h"

bool IsRemoteRoad(const QString& tecnologia) {
    return tecnologia.trimmed().toUpper() == QLatin1String("DATASNAP");
}

dal::TDataSetProvider* GridLayoutProvider(QObject* remoteServer) {
    return dal::RemoteProvider(remoteServer, QStringLiteral("dspDBGridZubo"));
}

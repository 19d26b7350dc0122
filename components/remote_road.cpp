#include "components/remote_road.h"

#include "platform/data/data_module.h"
#include "platform/data/provider.h"
#include "platform/data/data_types.h"

bool IsRemoteRoad(const QString& tecnologia) {
    return tecnologia.trimmed().toUpper() == QLatin1String("DATASNAP");
}

dal::TDataSetProvider* GridLayoutProvider(QObject* remoteServer) {
    auto* modulo = qobject_cast<dal::TDataModule*>(remoteServer);
    dal::TDataSetProvider* p = modulo ? modulo->FindProvider(QStringLiteral("dspDBGridZubo")) : nullptr;
    if (!p) dal::DatabaseError(QStringLiteral("Remote server has no provider 'dspDBGridZubo'"));
    return p;
}

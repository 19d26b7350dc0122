#pragma once

#include <QPointer>

#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"

namespace cnx {

class TdmConexaoServerClient;

enum TTecnologia { tDataSnap = 0, tClientServer = 1 };

// The data set the client modules use both for queries (as a client data set bound to a provider) and for
// statements: ExecSQL runs the command text as it stands (no translation) directly on SQLConnection
// (tClientServer), with the values of Params bound to its ":NAME" references when it has any, or through the
// remote-server proxy (tDataSnap, text only). A failure raises an exception with the database's or the
// server's error text.
class TSQLDataSetTarnek : public dal::TClientDataSet {
    Q_OBJECT
public:
    explicit TSQLDataSetTarnek(QObject* AOwner = nullptr, const QString& name = QString());

    TTecnologia Tecnologia() const { return FTecnologia; }
    void SetTecnologia(TTecnologia value) { FTecnologia = value; }
    dal::TSQLConnection* SQLConnection() const { return FSQLConnection.data(); }
    void SetSQLConnection(dal::TSQLConnection* value) { FSQLConnection = value; }

    bool ExecSQL(bool ExecDirect = false);
    void Refresh() override;

    QString PairingPrefix() const override { return QStringLiteral("sds"); }
    void PrepareForPairing(dal::TSQLConnection* connection) override;

private:
    TTecnologia FTecnologia = tClientServer;
    QPointer<dal::TSQLConnection> FSQLConnection;
    TdmConexaoServerClient* xPbConexaoSC = nullptr;
    dal::TSQLDataSet* sdsExecutaDML = nullptr;
};

} // namespace cnx

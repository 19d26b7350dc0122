#pragma once

#include <QString>
#include <QStringList>

#include "connection/sessao_conexao.h"

namespace dal {
class TSQLConnection;
}

namespace cnx {

// What AtribuiConexao writes into the connection for a database kind.
struct TConfiguracaoDriver {
    QString DriverName;
    QString ConnectionName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;
};

// The settings of the session's database kind and driver choice; false for a kind none of the four
// (the connection then keeps its design-time settings). The database password is the session's (from the
// password file); no password is built in.
bool ConfiguracaoDriver(const ISessaoConexao& sessao, TConfiguracaoDriver& out);

// Whether the kind ("[BANCODADOS]" of the connection file) is one of the four this program connects to; the
// others keep the design-time settings, which reach no database here.
bool TipoBancoConhecido(const QString& bancoDados);

// The design-time settings of the connection (a remote application server this program never reaches).
TConfiguracaoDriver ConfiguracaoProjeto();

void AplicaConfiguracao(const TConfiguracaoDriver& c, dal::TSQLConnection& conexao);

} // namespace cnx

/*
 * Creates the declared client data sets and looks up the two it keeps pointers to. It then creates
 * its own server module and pairs the data sets with it by exact name. Finally it registers itself
 * as the program's instance when none exists yet.
 */
#include "nfe/modules/dm_nota_fiscal_eletronica.h"

#include "connection/dm_conexao.h"
#include "nfe/modules/dm_nota_fiscal_eletronica_server.h"

TdmNotaFiscalEletronica* dmNotaFiscalEletronica = nullptr;

const QList<TClientDataSetDecl>& TdmNotaFiscalEletronica::ClientDataSets() {
    // Only cdsWebServices and cdsAux are created here; the other data-set pointers keep their null
    // initial values.
    static const QList<TClientDataSetDecl> table{
        {"cdsWebServices"},
        {"cdsAux"},
    };
    return table;
}

TdmNotaFiscalEletronica::TdmNotaFiscalEletronica(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmNotaFiscalEletronica")) {
    CriaClientDataSets(*this, ClientDataSets());
    cdsWebServices = FindComponentAs<dal::TClientDataSet>(QStringLiteral("cdsWebServices"));
    cdsAux = FindComponentAs<dal::TClientDataSet>(QStringLiteral("cdsAux"));
    // Without a connection, a null SQL connection is passed to the pairing.
    dal::TSQLConnection* sql = conexao ? conexao->SQLConnection : nullptr;
    dmNotaFiscalEletronicaServer = new TdmNotaFiscalEletronicaServer(this, conexao);
    dal::PairWithServer(this, dmNotaFiscalEletronicaServer, sql, dal::TNameCase::Exact);
    // A second module leaves the first one registered.
    if (!dmNotaFiscalEletronica) dmNotaFiscalEletronica = this;
}

TdmNotaFiscalEletronica::~TdmNotaFiscalEletronica() {
    // The global is cleared only when this module is the registered one.
    if (dmNotaFiscalEletronica == this) dmNotaFiscalEletronica = nullptr;
}

#pragma once

// The server half of the billing-parameters module pair: the SQL data sets and providers of the billing
// parameter and reference tables (invoice additional data, payment forms, sellers, fiscal printers and their Z
// reductions, tax references, fiscal operations, accounting codes, commission formulas and cross references,
// expense processes, voided NF-e numbers, the dealer's billing parameters, mandatory customer fields), and the
// server methods that store an invoice's NF-e XML and a title's bank collection reference. It follows the
// server-module frame under its own policy row (command store, values written on SQL Server only into texts
// with a nested select, dealer 1 before each open, parameterised texts translated at creation, no module
// library, open data sets closed on destroy).

#include <QList>
#include <QString>
#include <QStringList>

#include "data/general/server_module_frame.h"

class TdmFaturamento2Server : public TServerModule {
    Q_OBJECT
public:
    TdmFaturamento2Server(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmFaturamento2Server() override;

    // The SQL data sets of the module, with their providers ("dsp" + the rest of the name) where they have one.
    static const QList<TServerDataSet>& DataSets();
    // The update keys marked after each open, by data set.
    static const QList<TChaveDataSets>& Chaves();

    // Starts nothing: this module calls no module library.
    bool CriadmServer(QString& pVersaoDll) override;
    void CriadmServer() {}

    // Stores the XML of an invoice of the session's company and dealer, as bytes of the windows-1252 code
    // page. A number or counter that is not a whole number raises rtl::EConvertError naming it and runs
    // nothing; a failing update reaches the caller; the rows changed are not looked at.
    void AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     const QString& pContador, const QString& pXMLNFE);
    // Stores a title's bank collection reference on the given connection (sdsConsultaLoc stays on it). Any
    // failure, a collection number that is not a whole number among them, is swallowed.
    void AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente, const QString& PDuplicata,
                             const QString& PNossoNumero, const QString& PDigNossoNumero,
                             dal::TSQLConnection* PConexao);

    // The work data sets of the server methods (no provider).
    dal::TSQLDataSet* sdsBux = nullptr;
    dal::TSQLDataSet* sdsConsultaLoc = nullptr;
    dal::TSQLDataSet* sdsConsultaLoc1 = nullptr;
    dal::TSQLDataSet* sdsCalcComisVendasLoc = nullptr;
    dal::TSQLDataSet* sdsAux = nullptr;
};

// The one server module of the pair (null until the client module creates it).
extern TdmFaturamento2Server* dmFaturamento2Server;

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
    // " inner join <tabela> <alias> on" the six invoice key columns of the alias equal to those of the header's.
    static QString JuncaoNota(const QString& tabela, const QString& alias, const QString& capa);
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
    // The same for the invoice of the company and dealer given, whichever the session works for.
    void AtualizaNFE(int pEmpresa, int pRevenda, const QString& pNumeroNF, const QString& pSerieNF,
                     const QString& pTipoTransacao, const QString& pContador, const QString& pXMLNFE);
    // Stores a title's bank collection reference on the given connection (sdsConsultaLoc stays on it). Any
    // failure, a collection number that is not a whole number among them, is swallowed.
    void AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente, const QString& PDuplicata,
                             const QString& PNossoNumero, const QString& PDigNossoNumero,
                             dal::TSQLConnection* PConexao);

    // --- commission formulas (dm_faturamento2_server_comissao.cpp) ---
    // The commission of an invoice line: the formula's lines combined in order of SEQUENCIA over the values of
    // the line (vehicle, part, free description or service by the first letter of PTipoItem) of the invoice of
    // operation POperacao; company and dealer 0 are the session's. 0 when the line is not found. An item type of
    // another letter, a division by zero and a formula that comes back to itself raise rtl::Exception naming
    // them; query errors reach the caller. PComissao is only handed on to nested formulas.
    double CalculoDaComissao(int PFormula, double PComissao, int POperacao, int POrdem, const QString& PTipoItem,
                             int PEmpresa, int PRevenda);
    // A mechanic's commission from the values handed in (hours by PFormaComissao: "T" worked, "F" billed, other
    // none), with the session's company and dealer.
    double CalculoDaComissaoMec(int PFormula, double PComissao, double PValServico, double PValDesconto,
                                double PHoraFaturada, double PHoraTrabalhada, double PValorFranquia,
                                const QString& PFormaComissao);
    // The commission of a work order, over the values of its first service (0 without one).
    double CalculoDaComissaoHonda(int PFormula, double PComissao, int PNroOS, int PEmpresa, int PRevenda);

    // --- manufacturer export queues (dm_faturamento2_server_exportacao.cpp) ---
    // Queue an invoice for the manufacturer of the dealer's brand: Chrysler and Jeep dealers into CHR_XML, Fiat
    // dealers into FIA_XML (a row per kind of item: vehicle, parts, services; a used vehicle queues nothing), in
    // one transaction; a key taken meanwhile by another session runs the call again when it owns the
    // transaction. Mitsubishi dealers integrated with Sugar into ITC_NF (sales only). Failures reach the caller.
    void GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                         int pContador);
    void GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     int pContador);
    void GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                      int pContador, TDBXCallback* cbPfMensagem);

    // --- mandatory customer fields ---
    // Whether the customers of the category must have their mandatory fields filled at the session's dealer.
    bool VerificaTipoClienteObr(const QString& pTipoCliente);

    // The work data sets of the server methods (no provider).
    dal::TSQLDataSet* sdsBux = nullptr;
    dal::TSQLDataSet* sdsConsultaLoc = nullptr;
    dal::TSQLDataSet* sdsConsultaLoc1 = nullptr;
    dal::TSQLDataSet* sdsCalcComisVendasLoc = nullptr;
    dal::TSQLDataSet* sdsAux = nullptr;

private:
    struct TFilaMontadora;
    struct TCalculoComissao;
    double CalculaComissao(TCalculoComissao& calculo, int formula);
    void GravaFila(const TFilaMontadora& fila, int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF,
                   const QString& pTipoTransacao, int pContador);
    // Opens sdsAux on the statement; false when it gives no row.
    bool AbreAux(const QString& sql);
};

// The one server module of the pair (null until the client module creates it).
extern TdmFaturamento2Server* dmFaturamento2Server;

#pragma once

// The server half of the parts-selection module pair: the part lists, a part's stock in each dealer, its
// alternatives, the parts of a kit and a part's detail in a dealer, and, in the same module, the internal
// message lists and the department planning tables. It follows the server-module frame under its own policy
// row (parameter values always written into the text on SQL Server, no module library).

#include "data/general/server_module_frame.h"

class TdmGeralBDServer : public TServerModule {
    Q_OBJECT
public:
    TdmGeralBDServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmGeralBDServer() override;

    // The SQL data sets of the module (providers "dsp" + the rest of the name where they have one).
    static const QList<TServerDataSet>& DataSets();
    // The part list's full column set over its tables, then the given condition ("where ..."): the columns of
    // the design text plus the flags, bases and the shown availability and sharing increase the part list's
    // calculated step fills. The screens send it with their own condition.
    static QString TextoSelPeca(const QString& condicao);
    // The alternatives of an item (left-joined with the dealers' stock) of the given company and item (values
    // or parameter names).
    static QString TextoAlternativa(const QString& empresa, const QString& item);

    // Nothing to start: the module uses no module library.
    bool CriadmServer(QString& pVersaoDll) override;

    // The real selling price, promotion flag, classification, ideal turnover, delivery time, availability and
    // cost of a part at the session's company and dealer. pPromocoes holds one promotion number per line. With
    // pPreco only the classification, turnover and delivery time are read. Database and library errors reach
    // the caller; the values not reached stay as initialised or passed.
    void AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                         int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                         int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao,
                         const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                         double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco);
    // The interstate sharing increase of the CFOP for the customer's state, when the session's dealer uses it:
    // the first row of that state whose two rates differ and are both above 0; otherwise the value as passed.
    void RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha);
};

// The one server module of the pair (null until the client module creates it).
extern TdmGeralBDServer* dmGeralBDServer;

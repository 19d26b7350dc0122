#pragma once

#include "marketplace/icarros_classes.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class TInsert;

namespace dal {
class TDataSet;
class TSQLConnection;
class TSQLDataSet;
} // namespace dal

namespace icarros {

// The system's client of the vehicle marketplace. One object serves one task for one company and dealer:
// each ICarrosServicoN method runs marketplace service N through the outside module and mirrors the answer
// into the ICA_ tables. Every service first binds the object to the given connection, company and dealer
// and checks that the dealer is registered on the marketplace (GER_REVENDA.ID_NO_ICARROS not null); for a
// dealer that is not, the service sends nothing, changes nothing and raises nothing.
//
// A failing service raises rtl::Exception "Erro ao processar serviço [<label>]: <cause>" and leaves in
// Retorno the envelope {"Erro": that text}. Statements run one by one, without a transaction around a
// service: rows merged before a failure stay.
//
// The object has the JSON conversions of the message classes (AsJSON, AsJSONObject, AssignFromJSON), by the
// same rules: its values in declaration order, each under its field name. The connection and the work queries
// are the object's resources, not values: they are neither written nor read. Whether this object initialised
// the module (inicializouIcarros, bPvUtilizaiCarros) is written but never read back, so a text cannot make it
// finalise a module it did not initialise, nor keep it from finalising one it did.
class TICarrosMetodosClass : public JsonMessage {
public:
    // With UtilizaiCarros the module is initialised at once (an error of the module goes out of here);
    // otherwise at the first dealer check that finds the dealer registered.
    explicit TICarrosMetodosClass(bool UtilizaiCarros);
    // Finalises the module when this object initialised it.
    ~TICarrosMetodosClass() override;
    TICarrosMetodosClass(const TICarrosMetodosClass&) = delete;
    TICarrosMetodosClass& operator=(const TICarrosMetodosClass&) = delete;

    // Binds the object's work queries to the connection (not owned) and sets the company and dealer; the
    // database kind comes from the connection's driver name.
    void SetaConexao(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);
    // True when the current dealer is registered on the marketplace; a failing lookup gives false.
    bool UsaICarros();
    // Appends a numbered line to the table LOG; errors are ignored.
    void GravaLogInterno(const QString& Conteudo);

    // The last reply JSON, or the error envelope after a failure.
    QString Retorno() const { return sPvRetorno; }
    void SetRetorno(const QString& value) { sPvRetorno = value; }
    // The last request JSON (for service 1 without the store and financing passwords).
    QString Envio() const { return sPvEnvio; }
    void SetEnvio(const QString& value) { sPvEnvio = value; }

    // ---- credentials and catalogue -------------------------------------------------------------------------
    // Hands the module a proxy address.
    void ICarrosServico0(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pNovoEndereco);
    // Hands the module the dealer's access data; the reply's status description, nothing when the dealer is
    // not registered.
    std::optional<QString> ICarrosServico1(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                           const QString& pPassword, const QString& pUsername,
                                           const QString& pPasswordF, const QString& pUsernameF);
    void ICarrosServico2(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda); // ICA_COR
    void ICarrosServico3(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                         const QString& pSegmento);                                        // ICA_ACESSORIO
    void ICarrosServico4(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda); // ICA_COMBUSTIVEL
    void ICarrosServico5(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                         const QString& pSegmento); // ICA_MARCA, names stored with " - " + segment
    void ICarrosServico6(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                         const QString& pSegmento);                                        // ICA_MODELO
    void ICarrosServico7(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda); // ICA_TRANSMISSAO
    // ICA_VERSAO, make by make for the makes in ICA_MARCA.
    void ICarrosServico8(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);
    // The publishing providers; the caller reads the reply from Retorno.
    void ICarrosServico9(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);
    // The price quotations of a version, model year and mileage; all nine zero when the reply has no prices.
    void ICarrosServico10(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAno, int pKm,
                          double pVersaoID, double& pPrecoFipe, double& pPrecoFipeBrasil, double& pPrecoMaximoBrasil,
                          double& pPrecoMinimoBrasil, double& pPrecoMedioBrasil, double& pPrecoFipeUF,
                          double& pPrecoMaximoUF, double& pPrecoMinimoUF, double& pPrecoMedioUF);

    // ---- dealers and plans ---------------------------------------------------------------------------------
    // The dealers of the dealer's CNPJ and their publishing plans, into ICA_PLANO_REVENDA.
    void ICarrosServico11(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);

    // ---- ads -------------------------------------------------------------------------------------------------
    // Services 12 to 19 send nothing and change nothing for a dealer not registered on the marketplace: text
    // results are then empty and service 17 gives -1. pOpcionais is a list of equipment ids separated by ","
    // (each a decimal integer, else the service fails before sending). None of them tests the reply's status.

    // Recounts the usage counters of every plan of the dealer from the marketplace's list of its ads.
    void ICarrosServico12(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);
    // Publishes a stock vehicle; the reply's Retorno (the new ad id). With an id, the ICA_ANUNCIO row is inserted
    // and the plan's counters raised.
    QString ICarrosServico13(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pVeiculo,
                             int pCor, int pPorta, int pCombustivel, int pKm, int PAnoModelo, int pAnoProd, int pVersao,
                             int pPlanID, int pPrioridade, double pPreco, double pPrecoRevenda, const QString& pPlaca,
                             const QString& pTexto, const QString& pOpcionais, bool pRecurso1);
    // Withdraws an ad; the reply's Retorno. On "true" the counters of the vehicle's new-or-used plans are lowered
    // and the ad and its pictures deleted, all in one transaction.
    QString ICarrosServico14(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAnuncioID);
    // Reads an ad; the caller reads the reply from Retorno.
    void ICarrosServico15(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAnuncioID);
    // Changes an ad; the reply's Retorno (the ad id after the change). The counters move from the values stored
    // for pAnuncio to the new ones and the row is updated, or replaced under a new id, all in one transaction.
    QString ICarrosServico16(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pVeiculo,
                             int pCor, int pPorta, int pCombustivel, int pKm, int PAnoModelo, int pAnoProd, int pVersao,
                             int pAnuncio, int pPlanID, int pPrioridade, double pPreco, double pPrecoRevenda,
                             const QString& pPlaca, const QString& pTexto, const QString& pOpcionais, bool pRecurso1);
    // Sends a picture of an ad; the picture id the marketplace gave.
    int ICarrosServico17(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAnuncioID,
                         const QString& pFoto, const QString& pTipoFoto);
    // Deletes a picture; on "true" its ICA_ANUNCIO_FOTO row goes too.
    QString ICarrosServico18(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int pAnuncioID,
                             int pImagemID);
    // Orders the pictures of an ad.
    QString ICarrosServico19(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pOrdem,
                             int pAnuncioID);

    // ---- leads -----------------------------------------------------------------------------------------------
    // The leads of dealer 1 of company 1; the caller reads the reply from Retorno.
    void ICarrosServico20(dal::TSQLConnection* pSQLConnection);
    // Searches the leads of every dealer whose marketplace id has a plan quota above 0, from its last search minus
    // 60 minutes (midnight of today for a dealer never searched); a search that brought leads keeps their contact
    // records (Contatos, also written to the internal log) and moves the dealer's search date to now. Then
    // reports the pending vehicle sales. No dealer check.
    void ICarrosServico21(dal::TSQLConnection* pSQLConnection);
    // The contact records of the last lead search.
    const List<TContato>& Contatos() const { return oPvContatos; }

    // ---- credit analysis -----------------------------------------------------------------------------------
    void ICarrosServico50(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda); // the transactions
    // Creates a transaction for a CPF and stores it for the customer; both must be decimal digits.
    void ICarrosServico51(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pCPF,
                          const QString& pCliente);
    void ICarrosServico52(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                          const QString& pTransacaoID);                                   // one transaction
    void ICarrosServico53(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda); // an empty update
    // The bank's analysis of a transaction.
    void ICarrosServico54(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, const QString& pBanco,
                          const QString& pTransacaoID);
    // Creates a transaction for the CPF and asks the bank "ITAU" for its analysis, on the connection the object
    // already holds; raises nothing. True when the bank answered; MensagemErro tells why no transaction came.
    bool AnaliseCreditoCPF(double CPF, int Empresa, int Revenda, bool& AnaliseAprovada, QString& MensagemErro);
    // An analysis of the CPF from the last five days, else a new one (as AnaliseCreditoCPF) that is stored when
    // answered. True when an analysis is known; only a failure of the look-up is raised.
    bool AnaliseCreditoRealizada(double CPF, double Cliente, int Empresa, int Revenda, bool& AnaliseAprovada);

    // The object's values as JSON members, and read back from them (the message classes' rules).
    void WriteMembers(ordered_json& out, const WriteOptions& options) const override;
    void ReadMembers(const ordered_json& in) override;

    // ---- vehicle-sale transmission -------------------------------------------------------------------------
    // Reports the new vehicle sales of registered dealers (service 80) and the cancellations of reported ones
    // (service 81) on the connection already bound. The sales range from the day of the most recent reported
    // sale (today at the latest; 1 January 2017 when FAT_MOVIMENTO_VEICULO.PENDENTE_ICA was missing, which is
    // then added with its check) to tomorrow. An invoice that fails is written to the internal log and the
    // walk goes on; the first such error is raised at the end.
    void BuscaNotasPendentesTransmissaoVendas();
    // Sends one sale and stores the marketplace's operation id on the invoice's vehicle line (-2 when it gave
    // none). No dealer check; Envio and Retorno stay as they were; a null connection keeps the current binding.
    void ICarrosServico80(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, int Proposta,
                          int NumeroNota, const QString& SerieNota, const QString& Transacao, int Contador);
    // Reports the cancellation of a reported sale: PENDENTE_ICA 'N' when the marketplace answers "Ok", else 'S'.
    void ICarrosServico81(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda, double IdOperacao,
                          int NumeroNota, const QString& SerieNota, const QString& Transacao, int Contador);

private:
    friend struct TICarrosMetodosTestAccess;

    // The dealer's CNPJ (cached per company and dealer), with its UF and marketplace id as side results.
    QString BuscaCNPJRevenda(int pEmpresa, int pRevenda);
    // Runs one statement; true when it changed at least one row. Errors give false.
    bool ExecutaComando(const QString& Texto);
    // Non-overlapping occurrences of SubTexto in Texto (0 for an empty SubTexto).
    static int QtdeOcorrencias(const QString& SubTexto, const QString& Texto);
    // Prepares a work query's text for the database kind before it opens.
    void sdsBeforeOpen(dal::TDataSet* DataSet);

    // ---- the service call ----------------------------------------------------------------------------------
    // Runs service N through the common path: connection, dealer check, request, module call, reply, the
    // service's own work; any error goes out through Falha. False when the dealer is not registered.
    template <class TEnvio, class TRetorno>
    bool ExecutaServico(int servico, dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                        const std::function<void(TEnvio&)>& preenche, const std::function<void(TRetorno&)>& trata);
    // Connection and dealer check.
    bool IniciaServico(dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda);
    // Envio := the request's text (service 1 keeps it without passwords), module call, Retorno := reply,
    // reply object filled from it.
    void Envia(int servico, const JsonMessage& envio, JsonMessage& retorno);
    // The error path: envelope into Retorno (unless gravaRetorno is false) and a new error with its text (plus
    // " - " + sufixo when given).
    [[noreturn]] void Falha(int servico, const QString& sufixo = QString(), bool gravaRetorno = true);
    // A reply status other than 0 raises "Código=<code> Descrição=<description>".
    static void TestaStatus(const Ref<TStatusClass>& status);

    // ---- ads ---------------------------------------------------------------------------------------------------
    // The ad as the caller of services 13 and 16 describes it.
    struct TDadosAnuncio {
        QString pVeiculo;
        int pCor, pPorta, pCombustivel, pKm, PAnoModelo, pAnoProd, pVersao, pPlanID, pPrioridade;
        double pPreco, pPrecoRevenda;
        QString pPlaca, pTexto, pOpcionais;
        bool pRecurso1;
    };
    // The ad sent (one publication on the plan; equipment ids from pOpcionais).
    std::unique_ptr<TAnuncioClass> MontaAnuncio(const TDadosAnuncio& d, int id) const;
    // The ICA_ANUNCIO row of the ad sent, under the id the marketplace gave.
    void InsereAnuncio(int id, const TAnuncioClass& a, const TDadosAnuncio& d, int pEmpresa, int pRevenda);
    // "update ICA_PLANO_REVENDA" + the SET list + " where ID_DEALER = <dealer>" + condicao; nothing for an
    // empty SET list.
    void AtualizaContadores(const QString& atribuicoes, const QString& condicao);

    // ---- leads -----------------------------------------------------------------------------------------------
    // The contact records of one lead (one per ad lead with an id, one per financing lead), kept and logged.
    void GuardaContatos(const TLeadsClass& lead, int empresa, int revenda);

    // ---- credit analysis -----------------------------------------------------------------------------------
    struct TAnaliseCredito {
        bool Respondida = false; // the bank answered "Ok"
        bool Aprovada = false;   // ... with "PRE_APPROVED"
        QString Transacao;       // the transaction created
        QString Mensagem;        // why none was created
    };
    // The two calls of a credit analysis (create the transaction, ask "ITAU"), each failure swallowed.
    TAnaliseCredito ConsultaCredito(double CPF, int pEmpresa, int pRevenda);

    // ---- table merges --------------------------------------------------------------------------------------
    // Opens a work query on the whole table to merge into.
    void AbreConsulta(dal::TSQLDataSet& consulta, const QString& texto);
    static void FechaConsulta(dal::TSQLDataSet& consulta);
    // Runs a statement on sdsExecutaDML; a database error goes up.
    void ExecutaDML(const QString& texto);
    // One element of a merge: the UPDATE when the key is among the rows read (or written earlier in the same
    // merge), else the INSERT built by preencheInsert for the table. The statement is put in *emExecucao, when
    // given, before it runs (so that an error can name it).
    void MesclaLinha(dal::TSQLDataSet& consulta, const QString& camposChave, const QVariant& chave,
                     const QString& update, const QString& tabela, const std::function<void(TInsert&)>& preencheInsert,
                     QString* emExecucao = nullptr);
    // Services 2 to 7: one id/name list merged into its table.
    template <class TItem>
    void MesclaCatalogo(const List<TItem>& itens, const QString& consulta, const QString& tabela,
                        const std::function<QString(const TItem&)>& update,
                        const std::function<void(TInsert&, const TItem&)>& insert);

    int ctd = 0;
    bool inicializouIcarros = false;
    QPointer<dal::TSQLConnection> SQLConnection;
    std::unique_ptr<dal::TSQLDataSet> sdsAux1;
    std::unique_ptr<dal::TSQLDataSet> sdsAux2;
    std::unique_ptr<dal::TSQLDataSet> sdsExecutaDML;
    std::unique_ptr<dal::TSQLDataSet> sdsConsultaLoc1;
    std::unique_ptr<dal::TSQLDataSet> sdsConsultaLoc2;
    std::unique_ptr<dal::TSQLDataSet> sdsListaLeads;
    int Empresa = 0;
    int Revenda = 0;
    int iPvEmpresaAnt = -1;
    int iPvRevendaAnt = -1;
    int iPvDealerID = 0;
    QString BancoDados;
    QString sPvRetorno;
    QString sPvEnvio;
    QString sPvUF;
    QString sPvCNPJ;
    std::unique_ptr<TErroProcessoClass> oPvErro;
    bool bPvUtilizaiCarros = false;

    // The contact records of the last lead search.
    List<TContato> oPvContatos;

    // Keys written by the merge in progress, so that a key listed twice is updated the second time.
    QList<QVariant> chavesMescladas_;
};

// The two entries the company and dealer form uses. Each creates its own client object with the module
// initialised, runs one service on the given connection (the session's shared connection) and frees it;
// errors of the service go out unchanged. A null connection raises rtl::Exception.

// Sends the dealer's store and financing access data (service 1); Retorno receives the marketplace's answer
// and keeps the caller's value when the dealer is not registered on the marketplace.
void EnviaCredenciaisICarros(dal::TSQLConnection* pSQLConnection, int Empresa, int Revenda, const QString& Senha,
                             const QString& Login, const QString& SenhaFinanceira, const QString& LoginFinanceira,
                             QString& Retorno);
// Fetches the dealers and plans of the dealer (service 11).
void BuscaPlanosICarros(dal::TSQLConnection* pSQLConnection, int Empresa, int Revenda);

} // namespace icarros

// ---- template members -------------------------------------------------------------------------------------

namespace icarros {

template <class TEnvio, class TRetorno>
bool TICarrosMetodosClass::ExecutaServico(int servico, dal::TSQLConnection* pSQLConnection, int pEmpresa, int pRevenda,
                                          const std::function<void(TEnvio&)>& preenche,
                                          const std::function<void(TRetorno&)>& trata) {
    try {
        if (!IniciaServico(pSQLConnection, pEmpresa, pRevenda)) return false;
        // Owned here, so they are freed on the error path too.
        const auto envio = std::make_unique<TEnvio>();
        const auto retorno = std::make_unique<TRetorno>();
        preenche(*envio);
        Envia(servico, *envio, *retorno);
        trata(*retorno);
        return true;
    } catch (...) {
        Falha(servico);
    }
}

template <class TItem>
void TICarrosMetodosClass::MesclaCatalogo(const List<TItem>& itens, const QString& consulta, const QString& tabela,
                                          const std::function<QString(const TItem&)>& update,
                                          const std::function<void(TInsert&, const TItem&)>& insert) {
    AbreConsulta(*sdsAux1, consulta);
    for (const auto& item : itens) {
        if (!item) continue;
        MesclaLinha(*sdsAux1, QStringLiteral("ID"), item->id, update(*item), tabela,
                    [&](TInsert& i) { insert(i, *item); });
    }
    FechaConsulta(*sdsAux1);
}

} // namespace icarros

#pragma once

// The server half of the general module pair: general tables, users and rights, numbering, messages. It
// follows the server-module frame in its full form (command store, key marking, module libraries).

#include <QString>
#include <QStringList>

#include "data/general/campos_dinamicos.h"
#include "data/general/server_module_frame.h"

// The run-time field builders and EncontrouCampo come from TConstrutorCampos.
class TdmGeralServer : public TServerModule, public TConstrutorCampos {
    Q_OBJECT
public:
    TdmGeralServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmGeralServer() override;

    // --- components (those the client module reads are found by name) ---
    dal::TClientDataSet *cdsDefault = nullptr, *cdsPermissaoMenuA = nullptr, *cdsPermissaoFuncao = nullptr;

    // --- frame methods ---
    void FinalizaGeral01() {}  // the libraries are finalised when the module is destroyed
    // True removes the key set-up of sdsMenu, false puts it back.
    void SetsdsMenuAfterOpen(bool pbNulo);

    // --- state accessors ---
    bool GetbPbFormularioEhNFe() const { return bPbFormularioEhNFe; }
    void SetbPbFormularioEhNFe(bool v) { bPbFormularioEhNFe = v; }
    QString GetsPbSerieNFe() const { return sPbSerieNFe; }
    void SetsPbSerieNFe(const QString& v) { sPbSerieNFe = v; }
    QString GetsPbSerieNFeContingencia() const { return sPbSerieNFeContingencia; }
    void SetsPbSerieNFeContingencia(const QString& v) { sPbSerieNFeContingencia = v; }
    QString GetsPbDepartamentoPromocao() const { return sPbDepartamentoPromocao; }
    void SetsPbDepartamentoPromocao(const QString& v) { sPbDepartamentoPromocao = v; }
    bool UtilizaNovaRefCTCFOP() const { return true; }

    // --- services of the general module library ---
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                           TDBXCallback* cbPfMensagem, int PIncremento);
    int BuscaProximoNumeroTran(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento);
    QString DataHoraBD(bool DataBanco, bool FusoHorario);  // date-time text in the default format
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem);

    // --- users, rights and login variables (geral_usuarios.cpp); user 0 holds every function ---
    dal::TDataPacket PermissaoMenuA(int pUsuario);
    dal::TDataPacket PermissaoFuncaoA(int PUsuario);  // remembers the user in iPvUsuarioFuncao
    bool PermissaoFuncao(int PUsuario, int PFuncao);        // a query each time
    bool PermissaoFuncaoServer(int PUsuario, int PFuncao);  // from the cached list
    // Drops the cached rights, so the next question reads them again.
    void DescartaPermissoes();
    bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha);
    // Writes the workstation address of the session's user (a failure raises rtl::EDatabaseError), then reads
    // the login variables into the session; a failure there ends the reading silently, outputs untouched.
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                          QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                          int& pMecanicoUsuario);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    // 0 no request, 1 pending, 2 refused or cancelled, 3 approved; Condicao below 0 takes any condition.
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao);
    bool AchouDirNFe(QString& pPasta);
    int ImpressoraRomaneio(int Item_Estoque);
    int CriterioSegurancaSenha();  // the installation's password policy (0 without a row)

    // --- numbering, database date and invoice series (geral_numeracao.cpp) ---
    QString DataBD();  // the database server's date, as text
    int BuscaNumeroNF(int PCodFormulario, const QString& PScan);
    QString BuscaSerieNota(int CodFormulario, TDBXCallback* cbPfMensagem);
    int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem, TDBXCallback* cbPfMensagem);
    // Typed number and supplier must be whole numbers (rtl::EConvertError otherwise).
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                               const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                               QString& pSerieExistente, QString& pCodFornecNotaExistente);

    // --- working days and calendar (geral_calendario.cpp); dates arrive as text in the default format, and a
    // text that does not read as one raises rtl::EConvertError ---
    // Working days of a month of the session's dealer; a month without calendar is reported to the sink and is 0.
    double DiasUteisA(int Mes, int Ano, TDBXCallback* cbPfMensagem);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, TDBXCallback* cbPfMensagem);
    // Working days from the first date to the last, both included; 0 when a month on the way has no calendar.
    double DiasUteisB(const QString& pDataIni, const QString& pDataFim);
    double DiasUteisC(const QString& DataRef);  // the working value of one date
    int NroFeriados(const QString& DataIni, const QString& DataFim);  // minutes of holidays in the period
    // The base date-time plus NroDias days, moved past the holidays ("F") that follow.
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString& DataBase);
    // The workshop's scheduling dates, counted in working days after the processing date, into the session.
    void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                            int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados,
                            QString& pDataLembrar, QString& pDataPreAgendado, QString& pDataToleranciaPre,
                            QString& pDataToleranciaLem, TDBXCallback* cbPfMensagem);
    // The alert state (1, 2, 3) of a lead in state 1 or 2 by its age in working hours; other states unchanged.
    int BuscaStatusLeads(int Status, const QString& DtaContato);

    // --- one-value queries (geral_campos.cpp) ---
    // The first field of the first row of pCmd, run exactly as given: program code passes fixed texts here,
    // never text a user typed. A text without "SELECT" (any letter case) runs nothing. SelQueryStr gives
    // empty for no row or a blank value; SelQueryInt gives -1 then, and rtl::EConvertError for a value that is
    // not a whole number. A query error reaches the caller.
    QString SelQueryStr(const QString& pCmd);
    int SelQueryInt(const QString& pCmd);

    // --- fields set at creation ---
    int iPvUsuarioFuncao = 0;
    int EmpresaA = 0, RevendaA = 0;
    QStringList sPvPromocoes;
    int iPvEmpresaPromocaoAnt = 0, iPvRevendaPromocaoAnt = 0;
    rtl::TDateTime tLcDataPromocaoAnt = 0;
    QString sPvDepartamentoPromocaoAnt;
    QString sPbDepartamentoPromocao;
    bool AtendeLigacao = false;
    bool bPbFormularioEhNFe = false;
    QString sPbSerieNFe, sPbSerieNFeContingencia;

    // The SQL data sets of the module and their update keys (tables in dm_geral_server_data_sets.cpp).
    static const QList<TServerDataSet>& DataSets();
    struct TChaveDataSets {
        QStringList DataSets;
        TUpdateKey Key;
    };
    static const QList<TChaveDataSets>& Chaves();

private:
    QString PrimeiroValor(const QString& pCmd);
    // Hands the session object and a connection to the general library, as before each of its operations.
    const struct TZqGeral01& Geral01(dal::TSQLConnection* conexao);
};

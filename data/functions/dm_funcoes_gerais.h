#pragma once

// The client half of the general-functions module pair: it creates its server module in the same process,
// binds its client data sets to the server's providers (the first "cds", or "sds" for a DML data set,
// becomes "dsp", in exact case), starts the general-functions module library and forwards the server's
// methods (dates cross as text). It also holds the work done on the client side: the change log of
// maintained tables, the period calculation and the filters of scheduled reports.

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

#include "connection/dm_conexao.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

class QWidget;

namespace cnx {
class TSQLDataSetTarnek;
}

class TdmFuncoesGerais : public dal::TDataModule {
    Q_OBJECT
public:
    // Runs the creation steps: the server module, the pairing, the library's start (a refused database
    // version shows its message and ends the application), the initial values. The first module created
    // becomes the program's (dmFuncoesGerais) and installs the generic change-log handlers as the standard
    // handlers' change-log steps until it ends. The general module (the program's dmGeral when null) gives
    // the numbering and the clock of the change log. A missing module library raises os::ELibraryError.
    TdmFuncoesGerais(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral);
    ~TdmFuncoesGerais() override;

    TdmFuncoesGeraisServer* dmFuncoesGeraisServer = nullptr;

    // --- components ---
    dal::TClientDataSet *cdsAux = nullptr, *cdsAux2 = nullptr, *cdsRateio = nullptr, *cdsFordFacil = nullptr,
                        *cdsEnviaSMS = nullptr, *cdsEmailSMS = nullptr;
    cnx::TSQLDataSetTarnek *sdsAux = nullptr, *sdsAux2 = nullptr, *sdsFordAux = nullptr;
    // In-memory data sets (no provider).
    dal::TClientDataSet *cdsCamposArquivo = nullptr, *cdsPlanilhaExcel = nullptr, *cdsParametrosRel = nullptr,
                        *cdsRelCheckListInspecao = nullptr;

    // Set when the module library refused the database version: the application is ending (the start-up
    // must not enter its event loop; a loop already running has been told to end).
    bool bPbEncerraAplicacao = false;

    // --- frame ---
    // Reports the running program (its file name in capitals) and the login's build stamp to the library.
    void VerificaVersao(const QString& pVersao);
    // Called at the end of the login: the dealer's four-decimal parts-price flag, kept in the server module.
    void PovoaUsa4CasasDecimais() { dmFuncoesGeraisServer->PovoaUsa4CasasDecimais(); }

    // --- working-day calendar ---
    rtl::TDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, rtl::TDateTime pParamDataReferencia,
                                  bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                                  bool bLcDiasCorridos);
    bool DiaMeioExpediente(rtl::TDateTime dLcParamDataReferencia);
    // From two date-times to a period code ("H", "D", "M") and a whole quantity (when BAlteraPeriodicidade),
    // then from the code and quantity to the end date. A quantity text that is not an integer raises
    // rtl::EConvertError.
    static void CalculaTempo(rtl::TDateTime PDtaInclusao, rtl::TDateTime PDtaExclusao, bool BAlteraPeriodicidade,
                             QString& SPeriodicidade, QString& SQtdPeriodicidade, rtl::TDateTime& PDtaExclusaoAlt);

    // --- change log (dm_funcoes_gerais_log.cpp) ---
    // Writes the change log of one post ("I", "A") or delete ("E") of a maintained table: one header in
    // GER_LOG_CADASTROS and one item per changed data field in GER_LOG_CADASTROS_ITENS (an insert logs only its
    // first field with a value; OFI_ATENDIMENTO only its DEPARTAMENTO). Nothing is written, and no number
    // taken, when no field changed. A value longer than its column is cut and ends in "...". False after a
    // warning dialog when a statement failed or no number could be had; numbering errors propagate.
    // A password column (its name holds SENHA, PASSWORD, PASSWD or PWD) is logged as "***" when it holds a value.
    bool GravaLogAlteracao(dal::TDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                           const QString& sPfTipo);
    // The widths of the log's text columns, and a text cut to fit one (CabeNaColuna) as a quoted SQL literal.
    static constexpr int kLarguraNomeLog = 60, kLarguraValorLog = 400, kLarguraChaveLog = 200;
    static QString LiteralLog(const QString& texto, int largura);
    // The generic handlers: the table is the name of the data set's first aggregate and the key the fields
    // named after "CHAVE:" in its aggregates ("CHAVE:EMPRESA;CLIENTE"), values joined with "-". Before a post
    // (kind "I" or "A" by the state); a delete is read before it happens and logged ("E") after it.
    void GravaLogAlteracaoBeforePost(dal::TDataSet* DataSet);
    void GravaLogAlteracaoBeforeDelete(dal::TDataSet* DataSet);
    void GravaLogAlteracaoAfterDelete(dal::TDataSet* DataSet);

    // --- scheduled report filters (dm_funcoes_gerais_agenda.cpp) ---
    // Saves the values of the panel's controls into the GER_AGENDAMENTO row of Menu and Contador (PGravar), or
    // deletes the row.
    void GravaAgenda(QWidget* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao);
    // Puts the saved values back into the panel's controls and the row's process into the session.
    void RestauraAgenda(QWidget* PForm, QWidget* PPai, int Contador, int Menu);
    // Moves the panel's dates on from the last run (DataAnt) to today by the period code.
    void AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, rtl::TDateTime DataAnt);

    // --- state ---
    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString sPvTransacoes_Fora;
    QString Config; // the control-values text of a scheduled report
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente, sPbNomeArquivo;
    QString sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1, sPvDados, sPvSQLValCustoContabilGoupBy,
        sPbSQLValCustoContabil;
    QString CamposTabelaMaster, CamposTabelaDetalhe, CaminhoeNomeArquivo;
    std::function<void()> vGetFuncaoCarregaTabelaDetalhe;

    cnx::TdmConexao* Conexao() const { return conexao_; }

private:
    struct TCampoLog {
        QString Campo, Anterior, Atual;
    };
    // A delete read before it happens, logged after it.
    struct TExclusaoPendente {
        QPointer<dal::TDataSet> Origem;
        QString Tabela, Chave;
        QList<TCampoLog> Campos;
    };
    void DataModuleCreate();
    // The fields to log of the current record (or of a deleted record's values, when given).
    static QList<TCampoLog> CamposAlterados(dal::TDataSet* DataSet, const QString& tabela, const QString& tipo,
                                            const QVariantList* excluido = nullptr);
    bool EscreveLog(const QList<TCampoLog>& campos, const QString& tabela, const QString& chave, const QString& tipo);
    // The table and key a data set declares (key values from the current record, or from a deleted record's
    // values); false when it declares no table. A key field the data set lacks raises EDatabaseError.
    static bool TabelaEChave(dal::TDataSet* DataSet, QString& tabela, QString& chave,
                             const QVariantList* excluido = nullptr);
    // Opens cdsAux on the GER_AGENDAMENTO row of the menu and counter with the given columns.
    void AbreAgenda(const QString& colunas, int Menu, int Contador);
    void FechaAgenda();

    QPointer<cnx::TdmConexao> conexao_;
    QPointer<TdmGeral> geral_;
    QHash<const dal::TDataSet*, TExclusaoPendente> exclusoes_;
};

// The one general-functions client module of the program (null until the main window creates it).
extern TdmFuncoesGerais* dmFuncoesGerais;

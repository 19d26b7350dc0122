#pragma once

// The server half of the general-functions module pair. It follows the server-module frame under its own
// policy row (parameter values written into every text on SQL Server, dealer 1 before each open, the
// general-functions module library started and ended with the module): the frame gives creation, the
// before-open rewrite, CriadmServer, FechaSds and the end of the library. This module adds its data sets,
// the DML runner, the version report and the working-day calendar.

#include <QString>

#include "data/functions/zq_funcoes_gerais01_api.h"
#include "data/general/module_libraries.h"
#include "data/general/server_module_frame.h"

// The general-functions module library with the functions this module calls. Its life-cycle functions are
// bound when it is loaded (the program does not start without them); the others at their first call.
struct TZqFuncoesGerais01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    os::LazyFunction<zqfuncoesgerais01::VerificaVersaoFn> VerificaVersao;
    os::LazyFunction<zqfuncoesgerais01::BuscaFrequenciaSMSFn> BuscaFrequenciaSMS;
    os::LazyFunction<zqfuncoesgerais01::EnviaSMSFn> EnviaSMS;
    os::LazyFunction<zqfuncoesgerais01::EnviaSMSProvidenciaFn> EnviaSMSProvidencia;
    os::LazyFunction<zqfuncoesgerais01::AtualizaVMotorsFn> AtualizaVMotors;
};
// Loads the library (os::ELibraryError naming the file or a missing life-cycle function).
TZqFuncoesGerais01 ZqFuncoesGerais01();

class TdmFuncoesGeraisServer : public TServerModule {
    Q_OBJECT
public:
    // Loads the module library and runs the frame's creation steps over the module's data sets.
    TdmFuncoesGeraisServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmFuncoesGeraisServer() override;

    // The SQL data sets of the module (providers "dsp" + the rest of the name where they have one).
    static const QList<TServerDataSet>& DataSets();

    dal::TSQLDataSet* sdsAux = nullptr;
    dal::TSQLDataSet* sdsExecutaDML = nullptr;
    dal::TClientDataSet* cdsFordFacil = nullptr; // inside the module, on dspFordFacil

    // --- frame services of this module ---
    // Runs one statement exactly as given on the connection; false with the message in sPvMensagemErro.
    bool ExecutaDML(dal::TSQLConnection* tConexao, const QString& sPfComando);
    // Hands the session and the connection to the library, then reports the program and its build stamp.
    // A failure of the library reaches the caller.
    void VerificaVersao(const QString& pPrograma, const QString& pVersao);
    // Keeps whether the session's dealer prices parts with four decimals (GER_REVENDA.USAR_4DECIMAIS_PECAS "S").
    void PovoaUsa4CasasDecimais();

    // --- working-day calendar (dm_funcoes_gerais_server_calendario.cpp) ---
    // The day Q working (or calendar) days after the reference date, as a date text. The reference date is
    // read with the default settings (EConvertError otherwise); a calendar without enough days after it
    // raises rtl::Exception naming the company, the dealer and the date.
    QString ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QString& pParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos);
    // Whether the date is a half working day ("1" or "2") of the session's company and dealer.
    bool DiaMeioExpediente(const QString& dLcParamDataReferencia);

    // The session's library hand-over before an operation.
    const TZqFuncoesGerais01& FuncoesGerais01();

    QString sPvMensagemErro;
    bool bPvUtiliza4DecimaisPecas = false;

private:
    rtl::TDateTime DiasCorridos(int empresa, int revenda, int qtdDias, rtl::TDateTime referencia, bool sabado,
                                bool meioExpediente);
    rtl::TDateTime DiasUteis(int empresa, int revenda, int qtdDias, rtl::TDateTime referencia, bool sabado,
                             bool meioExpediente);
    TZqFuncoesGerais01 biblioteca_;
};

// The one server module of the pair (null until the client module creates it).
extern TdmFuncoesGeraisServer* dmFuncoesGeraisServer;

// Raises rtl::Exception telling that the dealer's calendar has not enough days after the date: what every
// working-day search says when it runs out of days.
[[noreturn]] void CalendarioSemDias(int empresa, int revenda, rtl::TDateTime data);

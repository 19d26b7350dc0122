/*
 * Builds the client half of the general-functions module and the client-side calendar helpers. The
 * constructor creates the provider-bound client data sets from one declaration list, finds them by
 * name, adds the in-memory data sets, then runs DataModuleCreate through CreateAsInstance.
 * DataModuleCreate creates the server module, pairs it with this module and lets the library check
 * the database version. When this module is the program's dmFuncoesGerais, it installs the
 * change-log handlers; its destructor removes them. The calendar methods send dates to the server
 * as text, and CalculaTempo converts between a date span and a period code with a quantity.
 */
#include "data/functions/dm_funcoes_gerais.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "connection/sql_dataset_tarnek.h"
#include "data/general/client_data_sets.h"
#include "data/general/client_forwarding.h"
#include "data/general/module_libraries.h"
#include "platform/data/standard_handlers.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

TdmFuncoesGerais* dmFuncoesGerais = nullptr;

namespace {

// The client data sets bound to a provider, in component order.
const QList<TClientDataSetDecl>& ClientDataSets() {
    // Built once on first use and shared by every module instance; the order is the component
    // order.
    static const QList<TClientDataSetDecl> lista{
        {"cdsAux", false, true, {}, 20},
        {"cdsAux2", false, false},
        {"cdsRateio", false, true, {}, 20},
        {"cdsFordFacil", false, true, {"Empresa", "Revenda", "Contato", "Providencia"}},
        {"cdsEnviaSMS", false, true, {"Empresa", "Revenda"}},
        {"cdsEmailSMS", false, true, {"Empresa", "Revenda"}},
        {"sdsAux", true, false},
        {"sdsAux2", true, false},
        {"sdsFordAux", true, false},
    };
    return lista;
}

} // namespace

TdmFuncoesGerais::TdmFuncoesGerais(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral)
    : TDataModule(owner, QStringLiteral("dmFuncoesGerais")), conexao_(conexao), geral_(geral) {
    // The data sets must exist before the lookups below, and before DataModuleCreate pairs them
    // with the server.
    CriaClientDataSets(*this, ClientDataSets());
    auto ds = [this](const char* name) { return FindComponentAs<TClientDataSet>(QLatin1String(name)); };
    cdsAux = ds("cdsAux");
    cdsAux2 = ds("cdsAux2");
    cdsRateio = ds("cdsRateio");
    cdsFordFacil = ds("cdsFordFacil");
    cdsEnviaSMS = ds("cdsEnviaSMS");
    cdsEmailSMS = ds("cdsEmailSMS");
    auto sds = [this](const char* name) { return FindComponentAs<cnx::TSQLDataSetTarnek>(QLatin1String(name)); };
    sdsAux = sds("sdsAux");
    sdsAux2 = sds("sdsAux2");
    sdsFordAux = sds("sdsFordAux");

    // Only field definitions are added to these; nothing opens them here.
    cdsCamposArquivo = Create<TClientDataSet>(QStringLiteral("cdsCamposArquivo"));
    cdsPlanilhaExcel = Create<TClientDataSet>(QStringLiteral("cdsPlanilhaExcel"));
    cdsParametrosRel = Create<TClientDataSet>(QStringLiteral("cdsParametrosRel"));
    cdsParametrosRel->FieldDefs().Add(QStringLiteral("NOME_CAMPO"), ftString, 50);
    cdsParametrosRel->FieldDefs().Add(QStringLiteral("VALOR_CAMPO"), ftString, 4000);
    cdsRelCheckListInspecao = Create<TClientDataSet>(QStringLiteral("cdsRelCheckListInspecao"));
    cdsRelCheckListInspecao->FieldDefs().Add(QStringLiteral("ORDEM"), ftInteger);
    cdsRelCheckListInspecao->FieldDefs().Add(QStringLiteral("DES_CHECKLIST"), ftString, 400);

    // Runs after every component exists, so the pairing in DataModuleCreate sees them all.
    CreateAsInstance(dmFuncoesGerais, this, [this] { DataModuleCreate(); });
    // The program's module writes the change log of every data set with the standard handlers.
    if (dmFuncoesGerais == this)
        SetChangeLogHooks({[this](TDataSet* d) { GravaLogAlteracaoBeforePost(d); },
                           [this](TDataSet* d) { GravaLogAlteracaoBeforeDelete(d); },
                           [this](TDataSet* d) { GravaLogAlteracaoAfterDelete(d); }});
}

TdmFuncoesGerais::~TdmFuncoesGerais() {
    // Only the program's module owns the hooks and the global pointer; any other instance leaves
    // them as they are.
    if (dmFuncoesGerais != this) return;
    SetChangeLogHooks({});
    dmFuncoesGerais = nullptr;
}

void TdmFuncoesGerais::DataModuleCreate() {
    // A connection module that is gone (the QPointer is null) gives the server a null connection.
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    dmFuncoesGeraisServer = new TdmFuncoesGeraisServer(this, conexao);
    // Falls back to the program's dmGeral; with neither, the server's dmGeralServer is not set.
    if (TdmGeral* geral = geral_ ? geral_.data() : dmGeral) dmFuncoesGeraisServer->dmGeralServer = geral->dmGeralServer;
    PairWithServer(this, dmFuncoesGeraisServer, conexao, TNameCase::Exact);
    QString versao;
    // A refused version warns and flags the application to end, but construction still finishes.
    if (!dmFuncoesGeraisServer->CriadmServer(versao)) {
        AvisaVersaoIncompativel(QLatin1String(zqfuncoesgerais01::kBiblioteca) + QStringLiteral(".dll"), versao);
        bPbEncerraAplicacao = true;
    }
    // A first TransacoesFora call for any company other than -1 therefore reads its list.
    EmpresaA = -1;
    RevendaA = QStringLiteral("-1");
}

void TdmFuncoesGerais::VerificaVersao(const QString& pVersao) {
    // Only the file name, without its folder, in capitals.
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
    dmFuncoesGeraisServer->VerificaVersao(programa, pVersao);
}

// --- working-day calendar -----------------------------------------------------------------------------------

rtl::TDateTime TdmFuncoesGerais::ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias,
                                                rtl::TDateTime pParamDataReferencia, bool bLcParamConsiderarSabado,
                                                bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos) {
    // The date goes out as text and the answer comes back as text.
    return TextoComoData(dmFuncoesGeraisServer->ProximoDiaUtil(
        iLcEmpresa, iLcRevenda, iLcQtdDias, DataComoTexto(pParamDataReferencia), bLcParamConsiderarSabado,
        bLcParamConsiderarMeioExpediente, bLcDiasCorridos));
}

bool TdmFuncoesGerais::DiaMeioExpediente(rtl::TDateTime dLcParamDataReferencia) {
    return dmFuncoesGeraisServer->DiaMeioExpediente(DataComoTexto(dLcParamDataReferencia));
}

void TdmFuncoesGerais::CalculaTempo(rtl::TDateTime PDtaInclusao, rtl::TDateTime PDtaExclusao, bool BAlteraPeriodicidade,
                                    QString& SPeriodicidade, QString& SQtdPeriodicidade,
                                    rtl::TDateTime& PDtaExclusaoAlt) {
    // Without BAlteraPeriodicidade, the code and quantity passed in are used as they are.
    if (BAlteraPeriodicidade) {
        const double dias = PDtaExclusao - PDtaInclusao;
        double quantidade;
        // For example, 45 days gives "M" with 1.5, cut to "1", and 10.75 days gives "D" with "10".
        // The end date below therefore drops the fraction and can differ from PDtaExclusao.
        if (dias <= 1) {
            SPeriodicidade = QStringLiteral("H");
            quantidade = Arredonda(dias * 24, -2);
        } else if (dias > 30) {
            SPeriodicidade = QStringLiteral("M");
            quantidade = dias / 30;
        } else {
            SPeriodicidade = QStringLiteral("D");
            quantidade = dias;
        }
        // The whole part of the quantity as a number text shows it (15 significant digits), taken as a number
        // whatever the decimal separator of the settings.
        SQtdPeriodicidade = rtl::IntToStr(rtl::Trunc(QString::number(quantidade, 'g', 15).toDouble()));
        // A span of exactly one day reaches 24 hours and is stored as one day instead.
        if (SPeriodicidade == QLatin1String("H") && SQtdPeriodicidade == QLatin1String("24")) {
            SPeriodicidade = QStringLiteral("D");
            SQtdPeriodicidade = QStringLiteral("1");
        }
    }
    // Any other code, empty included, leaves PDtaExclusaoAlt unchanged.
    if (SPeriodicidade == QLatin1String("H"))
        PDtaExclusaoAlt = PDtaInclusao + rtl::StrToInt(SQtdPeriodicidade) / 24.0;
    else if (SPeriodicidade == QLatin1String("D"))
        PDtaExclusaoAlt = PDtaInclusao + rtl::StrToInt(SQtdPeriodicidade);
    else if (SPeriodicidade == QLatin1String("M"))
        PDtaExclusaoAlt = rtl::IncMonth(PDtaInclusao, rtl::StrToInt(SQtdPeriodicidade));
}

// A full disk on a workstation. The test limits the size of the files this process may write (its database is
// on the server, another process, whose files the limit does not touch): the sales notice, the SMS and the
// vehicle-evaluation outboxes and a spreadsheet export each report the failure, mark nothing and publish no
// file, neither an empty one nor one cut short. With room again, each is done.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

#include "components/cx_grid_export.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/components/grid_fixture.h"
#include "tests/data/nfe/aviso_venda_dados.h"
#include "tests/shared/fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

// The message of what the call raised; "<sem erro>" when it raised nothing.
QString Erro(const std::function<void()>& chamada) {
    try {
        chamada();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return QStringLiteral("<sem erro>");
}

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

} // namespace

class FullDiskTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        if (IsSkipped()) return;
        saida = QDir(dir.path()).filePath(QStringLiteral("saida")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(saida));
        estacao = Connected(QStringLiteral("estacao"));
        ASSERT_TRUE(estacao && estacao->geral);
    }
    void TearDown() override {
        nfe.reset();
        funcoes.reset();
        estacao.reset();
        qunsetenv("ZQFUNCOESGERAIS01_SAIDA");
    }
    // The notice after the authorised send of invoice 7001 (the client module's own step).
    void ProcessaAviso() { nfe->ProcessaAvisoDeVenda(1, 1, 7001, "1", "V21", "A"); }
    QStringList Arquivos() const { return QDir(saida).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    TdmFuncoesGerais& Funcoes() {
        if (!funcoes)
            funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, estacao->conexao.get(), estacao->geral.get());
        return *funcoes;
    }

    QString saida;
    std::unique_ptr<shared::Workstation> estacao;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmNotaFiscalEletronica> nfe;
};

// The notice after an authorised send: not marked, no message, nothing in the maker's folder; the next send
// makes it.
TEST_F(FullDiskTest, TheSalesNoticeIsNeitherPublishedNorMarked) {
    for (const QString& sql : avisotest::Venda(saida)) Run(sql);
    estacao->aplicacao.SetDataProcessamento(rtl::EncodeDate(2016, 3, 5));
    nfe = std::make_unique<TdmNotaFiscalEletronica>(nullptr, estacao->conexao.get());
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 30, 15)));
    const QString gerado = QStringLiteral("select coalesce(ORIGEM_AVISO, '') || coalesce(STATUS_RETORNO, '-') from "
                                          "GMC_AVISO_VENDA");
    for (rlim_t limite : {rlim_t(0), rlim_t(1000)}) {
        SCOPED_TRACE(limite);
        QString erro;
        {
            testsupport::FileSizeLimit disco(limite);
            ASSERT_TRUE(disco.Active());
            erro = Erro([&] { ProcessaAviso(); });
        }
        EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo " + saida + "AV143015.065: "))
            << erro.toStdString();
        EXPECT_EQ(Value(gerado), "OK");
        EXPECT_EQ(Value("select count(*) from GER_MENSAGEM"), "0");
        EXPECT_EQ(Arquivos(), QStringList());
    }
    ProcessaAviso();
    EXPECT_EQ(Arquivos(), QStringList{"AV143015.065"});
    EXPECT_EQ(Le(saida + "AV143015.065").size(), 3 * 702);
    EXPECT_EQ(Value(gerado), "V-");
}

// An SMS that did not reach the outbox is not marked sent; the outbox keeps what it had, or is not made. The
// vehicle evaluations' outbox alike (it marks nothing).
TEST_F(FullDiskTest, OutboxesKeepWhatTheyHadAndNothingIsMarkedSent) {
    qputenv("ZQFUNCOESGERAIS01_SAIDA", QFile::encodeName(saida));
    for (int contato = 1; contato <= 2; ++contato)
        Run(QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, CLIENTE, PAIS_CELULAR_SMS, "
                           "DDD_CELULAR_SMS, CELULAR_SMS, SMS) values (1, 1, %1, 'A', 100, 55, 41, 999998888, "
                           "'Sua revisão está agendada')")
                .arg(contato));
    const QString sms = saida + "sms_saida.txt", vmotors = saida + "vmotors_saida.txt";
    const QString status = QStringLiteral("select list(CONTATO || ':' || coalesce(STATUS_SMS, '-'), ' ') from "
                                          "(select * from CAC_CONTATO order by CONTATO)");
    TdmFuncoesGerais& f = Funcoes();

    // No outbox yet: none made.
    for (rlim_t limite : {rlim_t(0), rlim_t(10)}) {
        SCOPED_TRACE(limite);
        QString erroSms, erroVmotors;
        {
            testsupport::FileSizeLimit disco(limite);
            ASSERT_TRUE(disco.Active());
            erroSms = Erro([&] { f.EnviaSMS(1, 1, 1, "PROVEDOR"); });
            erroVmotors = Erro([&] { f.AtualizaVMotors(41, 7, "{\"placa\":\"ABC1D23\"}"); });
        }
        EXPECT_TRUE(erroSms.startsWith("ZqFuncoesGerais01: não foi possível gravar " + sms + ": "))
            << erroSms.toStdString();
        EXPECT_TRUE(erroVmotors.startsWith("ZqFuncoesGerais01: não foi possível gravar " + vmotors + ": "))
            << erroVmotors.toStdString();
        EXPECT_EQ(Value(status), "1:- 2:-");
        EXPECT_EQ(Arquivos(), QStringList());
    }

    // An outbox with a record: the next one neither marked nor left cut short in it.
    EXPECT_EQ(f.EnviaSMS(1, 1, 1, "PROVEDOR"), "ENVIADO");
    f.AtualizaVMotors(41, 7, "{\"placa\":\"ABC1D23\"}");
    const QByteArray antesSms = Le(sms), antesVmotors = Le(vmotors);
    // No room at all after the record, and room for part of the next one.
    for (rlim_t folga : {rlim_t(0), rlim_t(10)}) {
        SCOPED_TRACE(folga);
        QString erroSms, erroVmotors;
        {
            testsupport::FileSizeLimit disco(rlim_t(antesSms.size()) + folga);
            ASSERT_TRUE(disco.Active());
            erroSms = Erro([&] { f.EnviaSMS(1, 1, 2, "PROVEDOR"); });
        }
        {
            testsupport::FileSizeLimit disco(rlim_t(antesVmotors.size()) + folga);
            ASSERT_TRUE(disco.Active());
            erroVmotors = Erro([&] { f.AtualizaVMotors(42, 8, "{\"placa\":\"XYZ9W87\"}"); });
        }
        EXPECT_TRUE(erroSms.startsWith("ZqFuncoesGerais01: não foi possível gravar " + sms + ": "))
            << erroSms.toStdString();
        EXPECT_TRUE(erroVmotors.startsWith("ZqFuncoesGerais01: não foi possível gravar " + vmotors + ": "))
            << erroVmotors.toStdString();
        EXPECT_EQ(Value(status), "1:ENVIADO 2:-");
        EXPECT_EQ(Le(sms), antesSms);
        EXPECT_EQ(Le(vmotors), antesVmotors);
    }
    EXPECT_EQ(f.EnviaSMS(1, 1, 2, "PROVEDOR"), "ENVIADO");
    EXPECT_EQ(Value(status), "1:ENVIADO 2:ENVIADO");
    EXPECT_EQ(Le(sms).count('\n'), 2);
}

// A grid exported to a spreadsheet: the failure told, no file (or the older one, whole) under the name.
TEST_F(FullDiskTest, ASpreadsheetExportLeavesNoFile) {
    QObject dono;
    TDataSource fonte;
    fonte.SetDataSet(gridtest::Dados(&dono, {{"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 20}},
                                     {{1, "Carro"}, {2, QString::fromUtf8("Ônibus")}}));
    TcxGridDBTableView view(nullptr, QStringLiteral("tvVendas"));
    view.CreateColumn("colCodigo", "CODIGO", QString::fromUtf8("Código"));
    view.CreateColumn("colNome", "NOME", "Nome");
    view.SetDataSource(&fonte);
    view.ColumnsChanged();
    const QString planilha = saida + "vendas.xlsx";
    for (bool havia : {false, true}) {
        if (havia) ExportGridViewToExcel(planilha, &view);
        const QByteArray antes = Le(planilha);
        for (rlim_t limite : {rlim_t(0), rlim_t(1000)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(havia).arg(limite).toStdString());
            QString erro;
            {
                testsupport::FileSizeLimit disco(limite);
                ASSERT_TRUE(disco.Active());
                erro = Erro([&] { ExportGridViewToExcel(planilha, &view); });
            }
            EXPECT_TRUE(erro.startsWith("Não foi possível gerar a planilha [" + planilha + "]: "))
                << erro.toStdString();
            EXPECT_EQ(Arquivos(), havia ? QStringList{"vendas.xlsx"} : QStringList());
            EXPECT_EQ(Le(planilha), antes);
        }
    }
}

// Quindle on a full disk: the script runs on the server, but the run log cannot take a line; the program says so
// on its error output, naming the log, and ends with status 3 instead of passing for a clean run.
TEST_F(FullDiskTest, QuindleSaysItsRunLogCouldNotBeWritten) {
    Run(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
    Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, UTILIZA_VEP) values (1, 1, 'N')"));
    const QString pasta = QDir(dir.path()).filePath(QStringLiteral("quindle"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    QProcess quindle;
    quindle.setWorkingDirectory(pasta);
    {
        // The program inherits the limit (and SIGXFSZ ignored) from this process.
        testsupport::FileSizeLimit cheio(0);
        ASSERT_TRUE(cheio.Active());
        quindle.start(testsupport::binDir() + QStringLiteral("/quindle"),
                      {QStringLiteral("/DIR=") + serverFolder, QStringLiteral("/EXE=AUTO")});
        ASSERT_TRUE(quindle.waitForStarted());
    }
    ASSERT_TRUE(quindle.waitForFinished(120000));
    const QString erros = QString::fromUtf8(quindle.readAllStandardError());
    EXPECT_EQ(quindle.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quindle.exitCode(), 3) << erros.toStdString();
    const QStringList logs = QDir(pasta).entryList({QStringLiteral("LogExecucao_*.txt")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(erros.contains(QStringLiteral("Não foi possível gravar o arquivo de LOG [%1]: ")
                                   .arg(QDir(pasta).filePath(logs.first()))))
        << erros.toStdString();
    EXPECT_EQ(Value(QStringLiteral("select UTILIZA_VEP from GER_REVENDA")), QStringLiteral("S"));
}

#include "updater/updater_engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "updater/compiled_script.h"
#include "updater/connection_files.h"
#include "updater/connection_setup.h"
#include "utilities/private_files.h"
#include "utilities/zubo_utils.h"

namespace updater {

int ExitCodeOf(RunResult result) {
    switch (result) {
    case RunResult::Completed:
    case RunResult::NotRun:
        return 0;
    case RunResult::CommandsFailed:
        return 1;
    case RunResult::Stopped:
        break;
    }
    return 2;
}

UpdaterEngine::UpdaterEngine(int idioma)
    : iPvIdioma(idioma), Textos(TextosDoIdioma(idioma)),
      SQLConnection(std::make_unique<dal::TSQLConnection>(nullptr, QStringLiteral("SQLConnection"))),
      FonteScript([] { return ScriptLines(); }), PastaPrograma(QCoreApplication::applicationDirPath()),
      catalogue_(SQLConnection.get()) {}

UpdaterEngine::~UpdaterEngine() = default;

void UpdaterEngine::LeConfiguracao(const QStringList& arguments) {
    const UpdaterCommandLine cl = ParseCommandLine(arguments);
    pastaConexao_ = cl.folder;
    modo_ = cl.mode;
    ContaIndicesDB2 = 0;
    UsuarioPadraoFirebird = true;

    const QString conexao = FileInFolder(pastaConexao_, QStringLiteral("conexao.dat"));
    if (!QFileInfo(conexao).isFile()) return; // the defaults stand
    ConnectionFileSettings s;
    s.BancoDados = BancoDados;
    s.BaseDados = BaseDados;
    s.sPvUsuarioOracle = sPvUsuarioOracle;
    s = ParseConnectionFile(ReadTextLines(conexao).value_or(QStringList()), s);
    BancoDados = s.BancoDados;
    BaseDados = s.BaseDados;
    pastaAtualizacao_ = s.updateFolder;
    sPvUsuarioOracle = s.sPvUsuarioOracle;
    UsuarioPadraoFirebird = s.UsuarioPadraoFirebird;

    if (pastaAtualizacao_.isEmpty()) return;
    const QString senha = ArquivoSenha();
    if (!QFileInfo(senha).isFile()) return;
    // A password file others may read is used all the same, with a warning in the run's log.
    if (const QString aviso = AvisoArquivoExposto(senha); !aviso.isEmpty()) EscreveLogDialogo(aviso);
    const std::optional<QStringList> linhas = ReadTextLines(senha);
    if (!linhas) {
        erroSenha_ = QStringLiteral("%1: %2").arg(senha, QStringLiteral("leitura impossível"));
        return;
    }
    try {
        SenhadoBanco = DesembaralhaTexto(linhas->value(0));
        senhaLida_ = true;
    } catch (const rtl::Exception& e) {
        erroSenha_ = QStringLiteral("%1: %2").arg(senha, e.Message);
    }
}

QString UpdaterEngine::ArquivoSenha() const {
    return FileInFolder(pastaAtualizacao_, QStringLiteral("senhabd.dat"));
}

bool UpdaterEngine::Conecta() {
    DriverBanco = PreferredDriver(BancoDados, DriverBanco);
    try {
        ConfiguraConexao();
    } catch (const rtl::Exception&) {
        DriverBanco = FallbackDriver(BancoDados, DriverBanco);
        try {
            ConfiguraConexao();
        } catch (const rtl::Exception& e) {
            ui::Dialogs().messageDlg(Textos.sPvMsgErroBD + QLatin1Char('\n') + e.Message, ui::MsgType::Error, ui::mbOK);
            return false;
        }
    }
    try {
        const dal::TQueryResult r = SQLConnection->Query(QStringLiteral(" select VERSAO FROM GER_DBVERSAO "), {});
        VersaoBancoAtual = r.Rows.Rows.isEmpty() ? QString() : rtl::VarToStr(r.Rows.Rows.first().Values.value(0));
    } catch (const rtl::Exception&) {
        // the version keeps its previous value
    }
    return true;
}

void UpdaterEngine::ConfiguraConexao() {
    SQLConnection->Close();
    // No password is built in: a server database needs the password file.
    const bool server = BancoDados != kInterbase || dal::IsServerDatabase(BaseDados);
    if (server && !senhaLida_)
        throw rtl::EDatabaseError(erroSenha_.isEmpty() ? Textos.senhaAusente.arg(ArquivoSenha()) : erroSenha_);
    const ConnectionValues values{BaseDados, sPvUsuarioOracle, SenhadoBanco};
    cnx::AplicaConfiguracao(SetupFor(BancoDados, DriverBanco, false, values), *SQLConnection);
    try {
        SQLConnection->Open();
    } catch (const rtl::Exception&) {
        switch (BancoDados) {
        case kInterbase:
            SQLConnection->Open();
            break;
        case kDB2:
            return; // no second driver: the connection stays closed
        default:
            cnx::AplicaConfiguracao(SetupFor(BancoDados, DriverBanco, true, values), *SQLConnection);
            SQLConnection->Open();
            break;
        }
    }
}

rtl::TDateTime UpdaterEngine::DataBanco() {
    rtl::TDateTime data = rtl::Date();
    QString sql;
    if (BancoDados == kSQLServer)
        sql = QStringLiteral(" select CONVERT(DATETIME, FLOOR(CONVERT(FLOAT(24), GETDATE()))) DATA ");
    else if (BancoDados == kOracle)
        sql = QStringLiteral(" select to_date(SYSDATE,'DD/MM/RRRR') DATA from dual ");
    if (sql.isEmpty()) return data;
    try {
        const dal::TQueryResult r = SQLConnection->Query(sql, {});
        if (!r.Rows.Rows.isEmpty()) {
            const QVariant v = r.Rows.Rows.first().Values.value(0);
            if (v.canConvert<QDateTime>() && v.toDateTime().isValid())
                data = rtl::DateOf(rtl::FromQDateTime(v.toDateTime()));
        }
    } catch (const rtl::Exception&) {
        // the local date stands
    }
    return data;
}

void UpdaterEngine::Reconecta() {
    SQLConnection->Close();
    SQLConnection->Open();
}

void UpdaterEngine::EscreveLogDialogo(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    if (log_.IsOpen())
        log_.WriteLine(line);
    else
        pendentes_ << line;
}

} // namespace updater

#include "updater/updater_engine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/data/connection_failure.h"
#include "platform/data/sql_connection.h"
#include "platform/os/log_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "updater/compiled_script.h"
#include "updater/connection_files.h"
#include "updater/connection_setup.h"
#include "utilities/private_files.h"
#include "utilities/setup_files.h"
#include "utilities/zubo_utils.h"

namespace updater {

int ExitCodeOf(RunResult result) {
    switch (result) {
    case RunResult::Completed:
    case RunResult::NotRun:
        return 0;
    case RunResult::CommandsFailed:
        return 1;
    case RunResult::LogFailed:
        return 3;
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
    erroConexao_.clear();
    avisoTipo_.clear();
    erroSenha_.clear();
    senhaLida_ = false;
    // The defaults stand when the file is missing or cannot be read (a folder, a pipe, over 1 MB); the connection
    // attempt tells which file and why.
    if (!QFileInfo::exists(conexao)) {
        erroConexao_ = Textos.conexaoAusente.arg(ArquivoParaMensagem(conexao));
        return;
    }
    QString motivo;
    const std::optional<QStringList> linhasConexao = ReadSetUpLines(conexao, &motivo);
    if (!linhasConexao) {
        erroConexao_ = Textos.conexaoIlegivel.arg(ArquivoParaMensagem(conexao), motivo);
        return;
    }
    ConnectionFileSettings s;
    s.BancoDados = BancoDados;
    s.BaseDados = BaseDados;
    s.sPvUsuarioOracle = sPvUsuarioOracle;
    s = ParseConnectionFile(*linhasConexao, s);
    // A file that names no database kind or no database (empty, binary, without the keys) is said so, naming
    // the file and the key, when the connection is attempted.
    if (!s.kindGiven)
        erroConexao_ = Textos.chaveAusente.arg(ArquivoParaMensagem(conexao), QStringLiteral("[BANCODADOS]"));
    else if (rtl::Trim(s.BaseDados).isEmpty())
        erroConexao_ = Textos.chaveAusente.arg(ArquivoParaMensagem(conexao), QStringLiteral("[DATABASE]"));
    // A kind the file does not name is tried as SQL Server all the same; a failure then says what the file held.
    if (s.unknownKind)
        avisoTipo_ = Textos.tipoDesconhecido.arg(ArquivoParaMensagem(conexao), SemControle(*s.unknownKind));
    BancoDados = s.BancoDados;
    BaseDados = s.BaseDados;
    pastaAtualizacao_ = s.updateFolder;
    sPvUsuarioOracle = s.sPvUsuarioOracle;
    UsuarioPadraoFirebird = s.UsuarioPadraoFirebird;

    if (pastaAtualizacao_.isEmpty()) return;
    const QString senha = ArquivoSenha();
    if (!QFileInfo::exists(senha)) return;
    const std::optional<QStringList> linhas = ReadSetUpLines(senha, &motivo);
    if (!linhas) {
        erroSenha_ = QStringLiteral("%1: %2").arg(senha, motivo);
        return;
    }
    // A password file others may read is used all the same, with a warning in the run's log.
    if (const QString aviso = AvisoArquivoExposto(senha); !aviso.isEmpty()) EscreveLogDialogo(aviso);
    // A first line that is no text (binary junk) is no scrambled password.
    const QString primeira = linhas->value(0);
    for (const QChar c : primeira)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            erroSenha_ = Textos.senhaIlegivel.arg(senha);
            return;
        }
    try {
        SenhadoBanco = DesembaralhaTexto(primeira);
        senhaLida_ = true;
    } catch (const rtl::Exception& e) {
        erroSenha_ = QStringLiteral("%1: %2").arg(senha, e.Message);
    }
}

// The database and, from the client library's error text, why it could not be opened, in the run's language.
QString UpdaterEngine::DescreveFalha(const QString& erro) const {
    const QString servidor = dal::ServerOfDatabase(BaseDados);
    QString motivo;
    switch (dal::ClassifyConnectionFailure(erro)) {
    case dal::TConnectionFailure::LoginRefused:
        if (senhaLida_) motivo = Textos.senhaRecusada.arg(ArquivoSenha());
        break;
    case dal::TConnectionFailure::Unreachable:
        if (!servidor.isEmpty()) motivo = Textos.servidorSemResposta.arg(servidor);
        break;
    case dal::TConnectionFailure::CannotOpen:
        motivo = servidor.isEmpty() ? Textos.arquivoBancoInacessivel : Textos.servidorSemArquivo.arg(servidor);
        break;
    case dal::TConnectionFailure::Other:
        break;
    }
    return motivo.isEmpty() ? QString() : Textos.falhaBanco.arg(BaseDados, motivo);
}

// A path for a message: the folder comes from the command line, so a long one is cut.
QString UpdaterEngine::ArquivoParaMensagem(const QString& arquivo) {
    constexpr int kMaximo = 100;
    return arquivo.size() > kMaximo ? QStringLiteral("...") + arquivo.right(kMaximo) : arquivo;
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
            QString texto = Textos.sPvMsgErroBD + QLatin1Char('\n');
            for (const QString& linha : {avisoTipo_, DescreveFalha(e.Message)})
                if (!linha.isEmpty()) texto += linha + QLatin1Char('\n');
            ui::Dialogs().messageDlg(texto + e.Message, ui::MsgType::Error, ui::mbOK);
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
    if (!erroConexao_.isEmpty()) throw rtl::EDatabaseError(erroConexao_);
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

// A line of the run log; the first line the log cannot take is told on the error output (there is nowhere
// else to tell it in an unattended run).
void UpdaterEngine::Registra(const QString& line) {
    const bool antes = log_.Failed();
    if (!log_.WriteLine(line) && !antes && log_.Failed())
        os::WriteToStandardError({Textos.logNaoGravado.arg(log_.Path(), log_.Error())});
}

void UpdaterEngine::EscreveLogDialogo(const QString& line) {
    os::WriteToStandardError({line});
    if (log_.IsOpen())
        Registra(line);
    else
        pendentes_ << line;
}

} // namespace updater

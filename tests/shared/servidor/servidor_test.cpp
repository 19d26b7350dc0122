// A shared installation as its users run it: the programs (Pelmar and Quindle) copied with their libraries into a
// program folder of the test, the server folder naming the demo database on a Firebird server of the test's own
// (loopback, its own root folder and port, stopped at the end), and several programs at once, each started in a
// workstation folder of its own (its logs land there). Every round and its outcome is printed. Skipped, saying
// why, only where the server cannot run here (./scripts/install-deps.sh installs its package).
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/agente_teste.h"
#include "tests/support/test_server.h"
#include "utilities/zubo_utils.h"

namespace {

// How a program run ended, with what it wrote: the log lines of its folder without their date and time, what
// interactive runs would have shown, and its error output.
struct Fim {
    int codigo = -1; // -1: did not end in time (killed); -2: ended by a signal
    QStringList log, dialogos;
    QString erros;
};

std::string Texto(const QStringList& linhas) {
    return linhas.join(QStringLiteral(" | ")).toStdString();
}

// A loopback port held by a service that is not a database server: it takes each connection, answers a line of
// its own and hangs up.
class PortaOcupada {
public:
    PortaOcupada() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof a;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(socket_, 8) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &tamanho) != 0)
            return;
        porta_ = ntohs(a.sin_port);
        atende_ = std::thread([this] {
            while (!fim_) {
                const int c = ::accept(socket_, nullptr, nullptr);
                if (c < 0) continue;
                const char resposta[] = "SSH-2.0-OpenSSH_9.2\r\n";
                [[maybe_unused]] const ssize_t n = ::write(c, resposta, sizeof resposta - 1);
                ::close(c);
            }
        });
    }
    ~PortaOcupada() {
        fim_ = true;
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        if (atende_.joinable()) atende_.join();
    }
    quint16 Porta() const { return porta_; }

private:
    int socket_ = -1;
    quint16 porta_ = 0;
    std::atomic<bool> fim_{false};
    std::thread atende_;
};

class Servidor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servidor_ = std::make_unique<testsupport::FirebirdServer>();
        if (!servidor_->Running()) return;
        pasta_ = std::make_unique<QTemporaryDir>();
        banco_ = servidor_->CreateDatabase(QStringLiteral("demo"));
        Instala();
    }
    static void TearDownTestSuite() {
        pasta_.reset();
        servidor_.reset();
        qunsetenv("PELMAR_KEY_FILE");
    }
    void SetUp() override {
        if (!servidor_->Running()) GTEST_SKIP() << "Firebird server: " << servidor_->SkipReason().toStdString();
    }

    // The program folder (the programs, their libraries, the scrambling tables and the key file, brisar.ini) and
    // the server folder (conexao.dat naming the demo database on the server, senhabd.dat with the server's
    // password, readable by the owner only), then the demo data as the run command writes it.
    static void Instala() {
        const QDir origem(testsupport::binDir());
        QDir().mkpath(Programa(QString()));
        QDir().mkpath(PastaServidor());
        QStringList arquivos = origem.entryList({QStringLiteral("lib*.so")}, QDir::Files);
        arquivos << QStringLiteral("pelmar") << QStringLiteral("quindle") << QStringLiteral("embaralha.dat");
        for (const QString& a : arquivos)
            ASSERT_TRUE(QFile::copy(origem.filePath(a), Programa(a))) << a.toStdString();
        for (const char* p : {"pelmar", "quindle"})
            QFile::setPermissions(Programa(QLatin1String(p)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PELMAR_KEY_FILE", Programa(QStringLiteral("pelmar.key")).toLocal8Bit());
        GeraArquivoChaveCript(Programa(QStringLiteral("pelmar.key")));
        Escreve(Programa(QStringLiteral("brisar.ini")), PastaServidor() + QLatin1Char('\n'));
        Conexao(servidor_->Url(banco_));
        Escreve(PastaServidor() + QStringLiteral("/senhabd.dat"), EmbaralhaTexto(servidor_->Password()) + '\n');
        QFile::setPermissions(PastaServidor() + QStringLiteral("/senhabd.dat"), QFile::ReadOwner | QFile::WriteOwner);

        QStringList demo;
        for (QDirIterator i(testsupport::sourceDir() + QStringLiteral("/schema/demo"), {QStringLiteral("*.sql")},
                            QDir::Files);
             i.hasNext();)
            demo << i.next();
        demo.sort();
        QString script = QStringLiteral("set names utf8;\n");
        for (const QString& a : demo)
            script += QStringLiteral("input '%1';\ncommit;\n").arg(a);
        for (const auto& [login, senha] : {std::pair{"ADMIN", "demo123"}, {"ANA", "ana2024"}, {"CARLOS", "carlos2024"}})
            script += QStringLiteral("update GER_USUARIO set SENHA = '%1' where LOGIN = '%2';\n")
                          .arg(Cript(QLatin1String(senha)), QLatin1String(login));
        servidor_->Isql(banco_, script + QStringLiteral("commit;\n"));
    }

    static QString Programa(const QString& nome) { return QDir(pasta_->path()).filePath(QStringLiteral("programa/") + nome); }
    static QString PastaServidor() { return QDir(pasta_->path()).filePath(QStringLiteral("servidor")); }
    static void Escreve(const QString& caminho, const QString& texto) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
        f.write(texto.toUtf8());
    }
    static void Conexao(const QString& banco) {
        Escreve(PastaServidor() + QStringLiteral("/conexao.dat"),
                QStringLiteral("// Shared installation: the database on a Firebird server.\r\n[BANCODADOS]=INTERBASE\r\n"
                               "[DATABASE]=%1\r\n[DIRATUALIZACAO]=%2/\r\n")
                    .arg(banco, PastaServidor()));
    }

    // A workstation folder, new and empty.
    QString Estacao(const QString& nome) {
        const QString pasta = QDir(pasta_->path()).filePath(QStringLiteral("estacoes/") + nome);
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        return pasta;
    }
    // Starts a program of the installation in a workstation folder: Pelmar's interactive dialogs go to
    // "dialogos.txt" of that folder.
    std::unique_ptr<QProcess> Inicia(const QString& programa, const QString& estacao, const QStringList& parametros,
                                     const QStringList& ambiente = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(Programa(programa));
        p->setArguments(parametros);
        p->setWorkingDirectory(estacao);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PELMAR_DIALOGOS_LOG"), QDir(estacao).filePath(QStringLiteral("dialogos.txt")));
        for (const QString& v : ambiente)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        p->setProcessEnvironment(env);
        p->start();
        return p;
    }
    Fim Espera(QProcess& p, const QString& estacao, int prazoMs = 120000) {
        Fim f;
        if (!p.waitForFinished(prazoMs)) {
            p.kill();
            p.waitForFinished();
        } else {
            f.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        }
        f.erros = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        f.log = Linhas(QDir(estacao).filePath(QStringLiteral("logbrisar.txt")));
        f.dialogos = Linhas(QDir(estacao).filePath(QStringLiteral("dialogos.txt")));
        return f;
    }
    // The entries of a log file without their date and time.
    static QStringList Linhas(const QString& arquivo) {
        QFile f(arquivo);
        QStringList linhas;
        if (!f.open(QIODevice::ReadOnly)) return linhas;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            linhas << l.section(QStringLiteral("] : "), 1).trimmed();
        return linhas;
    }
    // Pelmar logged in as the user, to leave at once ("Sistema" > "Sair" from the command line).
    std::unique_ptr<QProcess> EntraESai(const QString& estacao, const QString& usuario, const QString& senha) {
        return Inicia(QStringLiteral("pelmar"), estacao,
                      {QStringLiteral("/USU=") + usuario, QStringLiteral("/SEN=") + senha, QStringLiteral("/MEN=19000")});
    }
    // The monthly-closing converter as the scheduled process of the demo (menu 982000, counter 1).
    std::unique_ptr<QProcess> Conversor(const QString& estacao) {
        return Inicia(QStringLiteral("pelmar"), estacao,
                      {QStringLiteral("/USU=ADMIN"), QStringLiteral("/SEN=demo123"), QStringLiteral("/MEN=982000"),
                       QStringLiteral("/PRO=1")});
    }

    QString Valor(const QString& sql) {
        return servidor_->Isql(banco_, QStringLiteral("set heading off;\n") + sql + QStringLiteral(";\n")).trimmed();
    }
    void Executa(const QString& sql) { servidor_->Isql(banco_, sql + QStringLiteral(";\ncommit;\n")); }

    // The converter's work is right when every dealer's stock item has its opening row of next month with the
    // item's values, and nothing more is there.
    QString Conversao() {
        const QString mes = QStringLiteral("extract(year from dateadd(1 month to current_date)) = E.ANO and "
                                           "extract(month from dateadd(1 month to current_date)) = E.MES");
        return Valor(QStringLiteral("select (select count(*) from PEC_ESTOQUEINICIAL E where %1) || '/' || "
                                    "(select count(*) from PEC_ITEM_REVENDA) || ' ' || "
                                    "(select count(*) from PEC_ITEM_REVENDA P where not exists (select 1 from "
                                    "PEC_ESTOQUEINICIAL E where E.EMPRESA = P.EMPRESA and E.REVENDA = P.REVENDA and "
                                    "E.ITEM_ESTOQUE = P.ITEM_ESTOQUE and %1 and E.VAL_ESTOQUE = P.VAL_ESTOQUE and "
                                    "E.QTD_CONTABIL = P.QTD_CONTABIL)) || ' ' || (select ATUALIZADO from GER_DBVERSAO) "
                                    "from RDB$DATABASE")
                         .arg(mes));
    }
    QString ConversaoCerta() {
        return Valor(QStringLiteral("select count(*) || '/' || count(*) || ' 0 S' from PEC_ITEM_REVENDA"));
    }
    void ConversaoPendente() { Executa(QStringLiteral("delete from PEC_ESTOQUEINICIAL;\nupdate GER_DBVERSAO set ATUALIZADO = 'N'")); }

    static std::unique_ptr<testsupport::FirebirdServer> servidor_;
    static std::unique_ptr<QTemporaryDir> pasta_;
    static QString banco_;
};

std::unique_ptr<testsupport::FirebirdServer> Servidor::servidor_;
std::unique_ptr<QTemporaryDir> Servidor::pasta_;
QString Servidor::banco_;

// The three demo users at three workstations, logged in together: three session rows and three workstation
// addresses while they work; each leaves through "Sistema" > "Sair", and nothing of them stays.
TEST_F(Servidor, ThreeUsersWorkAtOnce) {
    struct Usuario {
        QString login, senha;
    };
    const Usuario usuarios[] = {{"ADMIN", "demo123"}, {"ANA", "ana2024"}, {"CARLOS", "carlos2024"}};
    std::vector<std::unique_ptr<testsupport::AgenteTeste>> agentes;
    std::vector<std::unique_ptr<QProcess>> programas;
    QStringList estacoes;
    for (const Usuario& u : usuarios) {
        estacoes << Estacao(u.login);
        agentes.push_back(std::make_unique<testsupport::AgenteTeste>(estacoes.last()));
        programas.push_back(Inicia(QStringLiteral("pelmar"), estacoes.last(),
                                   {QStringLiteral("/USU=") + u.login, QStringLiteral("/SEN=") + u.senha},
                                   agentes.back()->Ambiente()));
    }
    for (size_t i = 0; i < programas.size(); ++i) {
        ASSERT_TRUE(agentes[i]->Conecta(*programas[i])) << programas[i]->readAllStandardError().toStdString();
        ASSERT_TRUE(agentes[i]->Espera(QStringLiteral("Panel1"), QStringLiteral("Usuário: ") + usuarios[i].login));
    }
    const QString juntos = Valor(QStringLiteral(
        "select (select count(*) from GER_SESSAO_USUARIO) || ' ' || (select cast(list(LOGIN, ',') as varchar(100)) "
        "from (select LOGIN from GER_USUARIO where IP is not null order by LOGIN)) from RDB$DATABASE"));
    std::printf("[servidor] three users at once: sessions and workstations %s\n", qPrintable(juntos));
    EXPECT_EQ(juntos, QStringLiteral("3 ADMIN,ANA,CARLOS"));

    for (size_t i = 0; i < programas.size(); ++i) {
        agentes[i]->Clica(QStringLiteral("mni10000"));
        agentes[i]->Clica(QStringLiteral("mni19000"));
    }
    for (size_t i = 0; i < programas.size(); ++i) {
        const Fim f = Espera(*programas[i], estacoes[i]);
        EXPECT_EQ(f.codigo, 0) << qPrintable(usuarios[i].login) << ": " << Texto(f.log) << f.erros.toStdString();
        EXPECT_TRUE(f.log.isEmpty() && f.dialogos.isEmpty()) << Texto(f.log) << Texto(f.dialogos);
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")), QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from GER_USUARIO where IP is not null")), QStringLiteral("0"));
}

// One user at two workstations at the same moment, 20 times: both get in every time (the user is not marked for
// single sessions) and both leave cleanly.
TEST_F(Servidor, TheSameUserTwiceAtOnce) {
    constexpr int kRodadas = 20;
    const QString saidas = QStringLiteral("select count(*) from GER_LOG_ACESSO_MENU where MENU = 19000");
    const int antes = Valor(saidas).toInt();
    int ambos = 0;
    for (int rodada = 1; rodada <= kRodadas; ++rodada) {
        const QString a = Estacao(QStringLiteral("a")), b = Estacao(QStringLiteral("b"));
        auto pa = EntraESai(a, QStringLiteral("ADMIN"), QStringLiteral("demo123"));
        auto pb = EntraESai(b, QStringLiteral("ADMIN"), QStringLiteral("demo123"));
        const Fim fa = Espera(*pa, a), fb = Espera(*pb, b);
        const bool ok = fa.codigo == 0 && fb.codigo == 0 && fa.log.isEmpty() && fb.log.isEmpty() &&
                        fa.dialogos.isEmpty() && fb.dialogos.isEmpty();
        ambos += ok;
        std::printf("[servidor] same user twice, round %d: exits %d and %d%s\n", rodada, fa.codigo, fb.codigo,
                    ok ? ", both logged in and out" : qPrintable(QStringLiteral(": ") + fa.log.join(' ') + QLatin1Char(' ') +
                                                               fb.log.join(' ') + fa.dialogos.join(' ') +
                                                               fb.dialogos.join(' ')));
        EXPECT_TRUE(ok) << "round " << rodada << ": " << Texto(fa.log + fb.log + fa.dialogos + fb.dialogos);
    }
    std::printf("[servidor] same user twice: %d of %d rounds with both in\n", ambos, kRodadas);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")), QStringLiteral("0"));
    EXPECT_EQ(Valor(saidas).toInt() - antes, 2 * kRodadas); // every one got as far as the menu
}

// Two unattended converters started together, 10 times: one converts, the other waits for it and finds the
// conversion done; both end cleanly and every dealer's opening stock is right.
TEST_F(Servidor, TwoConvertersAtOnce) {
    constexpr int kRodadas = 10;
    const QString certa = ConversaoCerta();
    for (int rodada = 1; rodada <= kRodadas; ++rodada) {
        ConversaoPendente();
        const QString a = Estacao(QStringLiteral("a")), b = Estacao(QStringLiteral("b"));
        auto pa = Conversor(a);
        auto pb = Conversor(b);
        const Fim fa = Espera(*pa, a), fb = Espera(*pb, b);
        const QString conversao = Conversao();
        const int convertidos = int(fa.log.contains(QStringLiteral("Conversão realizada!"))) +
                                int(fb.log.contains(QStringLiteral("Conversão realizada!")));
        const int jaFeitos = int(fa.log.contains(QStringLiteral("Conversor já executado!"))) +
                             int(fb.log.contains(QStringLiteral("Conversor já executado!")));
        std::printf("[servidor] two converters, round %d: exits %d and %d, %d converted, %d found it done, rows %s\n",
                    rodada, fa.codigo, fb.codigo, convertidos, jaFeitos, qPrintable(conversao));
        EXPECT_EQ(fa.codigo, 0) << Texto(fa.log) << fa.erros.toStdString();
        EXPECT_EQ(fb.codigo, 0) << Texto(fb.log) << fb.erros.toStdString();
        EXPECT_EQ(convertidos, 1) << Texto(fa.log) << " || " << Texto(fb.log);
        EXPECT_EQ(jaFeitos, 1) << Texto(fa.log) << " || " << Texto(fb.log);
        for (const Fim* f : {&fa, &fb})
            EXPECT_TRUE(f->log.filter(QStringLiteral("Processo agendado concluído.")).size() == 1) << Texto(f->log);
        EXPECT_EQ(conversao, certa);
    }
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")), QStringLiteral("0"));
}

// Quindle's unattended run beside a converter: both end cleanly, the script's change and the conversion are
// both there.
TEST_F(Servidor, QuindleBesideAConverter) {
    ConversaoPendente();
    Executa(QStringLiteral("update GER_REVENDA set UTILIZA_VEP = 'N'"));
    const QString a = Estacao(QStringLiteral("conversor")), q = Estacao(QStringLiteral("quindle"));
    auto conversor = Conversor(a);
    auto quindle = Inicia(QStringLiteral("quindle"), q,
                          {QStringLiteral("/DIR=") + PastaServidor(), QStringLiteral("/EXE=AUTO")});
    const Fim fc = Espera(*conversor, a), fq = Espera(*quindle, q);
    const QStringList logs = QDir(q).entryList({QStringLiteral("LogExecucao_*.txt")}, QDir::Files);
    const QString vep = Valor(QStringLiteral("select count(*) from GER_REVENDA where UTILIZA_VEP <> 'S'"));
    std::printf("[servidor] Quindle beside a converter: exits %d (converter) and %d (Quindle), dealers left %s\n",
                fc.codigo, fq.codigo, qPrintable(vep));
    EXPECT_EQ(fc.codigo, 0) << Texto(fc.log) << fc.erros.toStdString();
    EXPECT_TRUE(fc.log.contains(QStringLiteral("Conversão realizada!"))) << Texto(fc.log);
    EXPECT_EQ(fq.codigo, 0) << fq.erros.toStdString();
    ASSERT_EQ(logs.size(), 1);
    QFile log(QDir(q).filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString(QStringDecoder("windows-1252").decode(log.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(linhas.size(), 1) << Texto(linhas); // the header only: no command failed
    EXPECT_EQ(vep, QStringLiteral("0"));
    EXPECT_EQ(Conversao(), ConversaoCerta());
}

// The database out of reach: the server stopped (nobody on its port), its port taken by another service, a
// database path the server cannot open. Each program tells which database on which server, in its own words, and
// ends with a failure status; nothing is written to the database and Quindle starts no run log.
TEST_F(Servidor, ADatabaseOutOfReachIsNamedAndNothingIsWritten) {
    struct Caso {
        const char* nome;
        QString banco;
        QString motivo; // what Pelmar says after the database's name
        QString motivoQuindle;
    };
    PortaOcupada ocupada;
    ASSERT_NE(ocupada.Porta(), 0);
    const quint16 portaLivre = testsupport::FreeLoopbackPort();
    const QString sessoes = Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO"));
    const Caso casos[] = {
        {"server stopped", QStringLiteral("localhost/%1:%2").arg(portaLivre).arg(banco_),
         QStringLiteral("nenhum servidor de banco de dados atendeu em [localhost/%1]").arg(portaLivre),
         QStringLiteral("nenhum servidor de banco de dados atendeu em [localhost/%1]").arg(portaLivre)},
        {"port of another service", QStringLiteral("localhost/%1:%2").arg(ocupada.Porta()).arg(banco_),
         QStringLiteral("nenhum servidor de banco de dados atendeu em [localhost/%1]").arg(ocupada.Porta()),
         QStringLiteral("nenhum servidor de banco de dados atendeu em [localhost/%1]").arg(ocupada.Porta())},
        {"path the server cannot open", servidor_->Url(QStringLiteral("/nao/existe/pelmar.fdb")),
         QStringLiteral("o servidor [localhost/%1] não conseguiu abrir o arquivo do banco de dados").arg(servidor_->Port()),
         QStringLiteral("o servidor [localhost/%1] não conseguiu abrir o arquivo do banco de dados").arg(servidor_->Port())},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao(c.banco);
        const QString p = Estacao(QStringLiteral("pelmar")), q = Estacao(QStringLiteral("quindle"));
        auto pelmar = EntraESai(p, QStringLiteral("ADMIN"), QStringLiteral("demo123"));
        auto quindle = Inicia(QStringLiteral("quindle"), q,
                              {QStringLiteral("/DIR=") + PastaServidor(), QStringLiteral("/EXE=AUTO")});
        const Fim fp = Espera(*pelmar, p, 60000), fq = Espera(*quindle, q, 60000);
        const QString mostrado = fp.dialogos.join(QLatin1Char(' '));
        std::printf("[servidor] %s: Pelmar exits %d saying \"%s\"; Quindle exits %d saying \"%s\"\n", c.nome,
                    fp.codigo, qPrintable(mostrado), fq.codigo, qPrintable(QString(fq.erros).replace('\n', ' ')));
        EXPECT_EQ(fp.codigo, 1);
        EXPECT_TRUE(mostrado.startsWith(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.")) &&
                    mostrado.contains(QStringLiteral("Banco de dados [%1]: %2").arg(c.banco, c.motivo)))
            << mostrado.toStdString();
        ASSERT_EQ(fp.log.size(), 1) << Texto(fp.log);
        EXPECT_TRUE(fp.log[0].contains(c.banco)) << fp.log[0].toStdString();
        EXPECT_EQ(fq.codigo, 2);
        EXPECT_TRUE(fq.erros.contains(QStringLiteral("Erro tentando conectar com o Banco de Dados")) &&
                    fq.erros.contains(QStringLiteral("Banco de dados [%1]: %2").arg(c.banco, c.motivoQuindle)))
            << fq.erros.toStdString();
        EXPECT_TRUE(QDir(q).entryList({QStringLiteral("LogExecucao_*")}, QDir::Files).isEmpty());
    }
    Conexao(servidor_->Url(banco_));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")), sessoes);
}

// A refused password: each program names the password file it read.
TEST_F(Servidor, ARefusedPasswordNamesThePasswordFile) {
    const QString arquivo = PastaServidor() + QStringLiteral("/senhabd.dat");
    Escreve(arquivo, EmbaralhaTexto(QStringLiteral("errada99")) + '\n');
    const QString p = Estacao(QStringLiteral("pelmar")), q = Estacao(QStringLiteral("quindle"));
    auto pelmar = EntraESai(p, QStringLiteral("ADMIN"), QStringLiteral("demo123"));
    auto quindle =
        Inicia(QStringLiteral("quindle"), q, {QStringLiteral("/DIR=") + PastaServidor(), QStringLiteral("/EXE=AUTO")});
    const Fim fp = Espera(*pelmar, p, 60000), fq = Espera(*quindle, q, 60000);
    Escreve(arquivo, EmbaralhaTexto(servidor_->Password()) + '\n');
    const QString mostrado = fp.dialogos.join(QLatin1Char(' '));
    EXPECT_EQ(fp.codigo, 1);
    EXPECT_TRUE(mostrado.contains(QStringLiteral("o servidor recusou a senha lida do arquivo [%1].").arg(arquivo)))
        << mostrado.toStdString();
    EXPECT_FALSE(mostrado.contains(QStringLiteral("errada99")) || fp.log.join(' ').contains(QStringLiteral("errada99")));
    EXPECT_EQ(fq.codigo, 2);
    EXPECT_TRUE(fq.erros.contains(QStringLiteral("o servidor recusou a senha lida do arquivo [%1].").arg(arquivo)))
        << fq.erros.toStdString();
}

} // namespace

/*
 * Tests how AbriArqDat reads the connection file in the server folder, then the password and
 * memory files in the update folder that the connection file names. They also cover how bad,
 * oversized, shared-readable or non-regular files are reported. Most tests write files into
 * SessionFixture's temporary folders and run AbriArqDat on a fresh or fixture session. They then
 * check its getters and the scripted dialogs' record, or, in silent mode, logeis.txt in the
 * current folder. ConnectionFileCases runs a table of file contents through valor, which maps a
 * value's name to its getter as text.
 */
#include <QStringDecoder>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <vector>

#include "tests/session/session_fixture.h"
#include "tests/support/bytes_read.h"

namespace {

using sessiontest::SessionFixture;

// The session values a case can check, as text.
QString valor(const TAplicacao& a, const QString& nome) {
    // Built once. UsuarioPadraoFirebird becomes "S" or "N" and numbers become decimal text, so
    // every expectation in the case table is a string.
    static const std::map<QString, std::function<QString(const TAplicacao&)>> leitores = {
        {"BancoDados", [](const TAplicacao& a) { return a.BancoDados(); }},
        {"DataBase", [](const TAplicacao& a) { return a.DataBase(); }},
        {"Espelhado", [](const TAplicacao& a) { return a.Espelhado(); }},
        {"Redirecionador", [](const TAplicacao& a) { return a.Redirecionador(); }},
        {"UsuarioOracle", [](const TAplicacao& a) { return a.UsuarioOracle(); }},
        {"TempoLock", [](const TAplicacao& a) { return QString::number(a.TempoLock()); }},
        {"LoginPadrao", [](const TAplicacao& a) { return a.LoginPadrao(); }},
        {"DirAtualizacao", [](const TAplicacao& a) { return a.DirAtualizacao(); }},
        {"DirAtualizacaoScript", [](const TAplicacao& a) { return a.DirAtualizacaoScript(); }},
        {"EditorPadrao", [](const TAplicacao& a) { return a.EditorPadrao(); }},
        {"UsuarioPadraoFirebird", [](const TAplicacao& a) { return QString(a.UsuarioPadraoFirebird() ? "S" : "N"); }},
        {"ModuloDanfe", [](const TAplicacao& a) { return a.ModuloDanfe(); }},
        {"PctMaxMemoriaUsada", [](const TAplicacao& a) { return QString::number(a.PctMaxMemoriaUsada()); }},
        {"Idioma", [](const TAplicacao& a) { return QString::number(a.Idioma()); }},
        {"Porta", [](const TAplicacao& a) { return a.Porta(); }},
    };
    const auto it = leitores.find(nome);
    // An unknown name gives a marker string instead of failing here, so a misspelt name in a case
    // shows up as a failed comparison that names it.
    return it == leitores.end() ? QString("<no such value %1>").arg(nome) : it->second(a);
}

// A literal with its embedded NUL bytes.
template <size_t N> QByteArray bytes(const char (&texto)[N]) { return QByteArray(texto, N - 1); }

// One row of the connection-file table: a name for SCOPED_TRACE, the raw bytes written to
// conexao.dat, and pairs of a value name with the text valor must return.
struct CasoConexao {
    const char* nome;
    QByteArray conteudo;
    std::vector<std::pair<QString, QString>> esperado;
};

// 25 characters, so the 20-character cut on BancoDados shows: left(20) keeps A to T.
const QString k25 = QString("ABCDEFGHIJKLMNOPQRSTUVWXY");
// 150 characters against the 100-character cut on DataBase.
const QString k150 = QString(150, 'd');

// Reading rules the rows pin down: a line is a comment only when its first two characters are //.
// Values run from the first = to the line end with blanks kept, so every key on that line gets the
// same text. Lines without = are ignored. The file may use CRLF ends and a single-byte code page,
// or UTF-8 after a byte order mark.
const std::vector<CasoConexao>& casosConexao() {
    // Value rules: the last BANCODADOS wins, while DATABASE and ESPELHADO keep the first non-empty
    // one. A later TEMPO_LOCK or MEMORIA that is not a number sends the value back to its default
    // (-1 or 85), and MEMORIA under 10 gives 85. The Firebird user flag is N only when the value
    // starts with nao in any case; a leading blank or empty value gives S, which is also the
    // default.
    static const std::vector<CasoConexao> casos = {
        {"comment line is skipped whole", "//[BANCODADOS]=DB2\n[BANCODADOS]=ORACLE\n", {{"BancoDados", "ORACLE"}}},
        {"comment after a setting changes nothing", "[BANCODADOS]=ORACLE\n//[BANCODADOS]=DB2\n",
         {{"BancoDados", "ORACLE"}}},
        {"only the first two characters make a comment", " //x [BANCODADOS]=DB2\n", {{"BancoDados", "DB2"}}},
        {"last kind wins, first database and mirror win",
         "[BANCODADOS]=ORACLE\n[DATABASE]=primeiro\n[ESPELHADO]=espelho1\n[BANCODADOS]=INTERBASE\n"
         "[DATABASE]=segundo\n[ESPELHADO]=espelho2\n",
         {{"BancoDados", "INTERBASE"}, {"DataBase", "primeiro"}, {"Espelhado", "espelho1"}}},
        {"an empty first database leaves room for the next", "[DATABASE]=\n[DATABASE]=/dados/banco.fdb\n",
         {{"DataBase", "/dados/banco.fdb"}}},
        {"values keep their blanks", "[BANCODADOS]= ORACLE\n[LOGINPADRAO]=ana  \n",
         {{"BancoDados", " ORACLE"}, {"LoginPadrao", "ana  "}}},
        {"several keys on one line share the text after the first =",
         "[LOGINPADRAO]=ana [EDITOR]=vi\nservidor: [MODULO_DANFE]=danfe01\n",
         {{"LoginPadrao", "ana [EDITOR]=vi"}, {"EditorPadrao", "ana [EDITOR]=vi"}, {"ModuloDanfe", "danfe01"}}},
        {"over-long values are cut", ("[BANCODADOS]=" + k25 + "\n[DATABASE]=" + k150 + "\n").toUtf8(),
         {{"BancoDados", k25.left(20)}, {"DataBase", k150.left(100)}}},
        {"defaults when the file sets nothing", "\n",
         {{"BancoDados", ""}, {"UsuarioPadraoFirebird", "S"}, {"Porta", "211"}, {"PctMaxMemoriaUsada", "85"},
          {"Idioma", "1"}, {"TempoLock", "-1"}, {"Redirecionador", "N"}, {"UsuarioOracle", "Zubo"}}},
        {"simple settings", "[REDIRECIONADOR]=S\n[USUARIO_ORACLE]=ZUBO2\n[DIRATUALIZACAOSCRIPT]=/upd/scripts\n",
         {{"Redirecionador", "S"}, {"UsuarioOracle", "ZUBO2"}, {"DirAtualizacaoScript", "/upd/scripts"},
          {"DirAtualizacao", ""}}},
        {"firebird user: nao in any case", "[USUARIOPADRAOFIREBIRD]=nao\n", {{"UsuarioPadraoFirebird", "N"}}},
        {"firebird user: cut to three characters", "[USUARIOPADRAOFIREBIRD]=NAOX\n",
         {{"UsuarioPadraoFirebird", "N"}}},
        {"firebird user: empty value", "[USUARIOPADRAOFIREBIRD]=\n", {{"UsuarioPadraoFirebird", "S"}}},
        {"firebird user: blank before the word", "[USUARIOPADRAOFIREBIRD]= NAO\n", {{"UsuarioPadraoFirebird", "S"}}},
        {"firebird user: other word", "[USUARIOPADRAOFIREBIRD]=SIM\n", {{"UsuarioPadraoFirebird", "S"}}},
        {"lock time", "[TEMPO_LOCK]=30\n", {{"TempoLock", "30"}}},
        {"lock time not a number", "[TEMPO_LOCK]=30\n[TEMPO_LOCK]=trinta\n", {{"TempoLock", "-1"}}},
        {"memory 10 is kept", "[MEMORIA]=10\n", {{"PctMaxMemoriaUsada", "10"}}},
        {"memory below 10", "[MEMORIA]=9\n", {{"PctMaxMemoriaUsada", "85"}}},
        {"memory not a number", "[MEMORIA]=70\n[MEMORIA]=muito\n", {{"PctMaxMemoriaUsada", "85"}}},
        {"language trimmed", "[IDIOMA]= 2 \n", {{"Idioma", "2"}}},
        {"line without = is ignored", "[BANCODADOS]=ORACLE\n[BANCODADOS]DB2\n[DATABASE]=depois\n",
         {{"BancoDados", "ORACLE"}, {"DataBase", "depois"}}},
        {"binary junk is ignored", bytes("[BANCODADOS]=ORACLE\n\x01\x02[BANCODADOS]=DB2\0\xff\n[DATABASE]=x\n"),
         {{"BancoDados", "ORACLE"}, {"DataBase", "x"}}},
        {"windows line ends and code page", "[LOGINPADRAO]=jo\xe3o\r\n[BANCODADOS]=SQLSERVER\r\n",
         {{"LoginPadrao", QString::fromUtf8("joão")}, {"BancoDados", "SQLSERVER"}}},
        {"utf-8 with byte order mark", "\xef\xbb\xbf[BANCODADOS]=DB2\n[LOGINPADRAO]=jos\xc3\xa9\n",
         {{"BancoDados", "DB2"}, {"LoginPadrao", QString::fromUtf8("josé")}}},
    };
    return casos;
}

TEST_F(SessionFixture, ConnectionFileCases) {
    for (const CasoConexao& caso : casosConexao()) {
        SCOPED_TRACE(caso.nome);
        // A fresh session for each case, so values from an earlier case cannot carry over; only
        // the connection file is rewritten.
        TAplicacao a;
        a.SetLocalServidor(pasta("servidor"));
        gravaConexao(caso.conteudo);
        EXPECT_TRUE(a.AbriArqDat());
        for (const auto& [nome, esperado] : caso.esperado)
            EXPECT_EQ(valor(a, nome), esperado) << nome.toStdString();
    }
    // Checked once after the loop: no case, junk or over-long ones included, may show a dialog,
    // and any texts shown are printed.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(SessionFixture, BadLanguageValueEndsStartUpAndChangesNothing) {
    gravaConexao("[BANCODADOS]=ORACLE\n[IDIOMA]=pt\n[DATABASE]=x\n");
    EXPECT_FALSE(aplicacao.AbriArqDat());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogs->shown()[0].text, QString("[Erro 2002] Valor inválido no arquivo [%1], linha 2: [IDIOMA] deve "
                                                "ser um número inteiro, não [pt].")
                                            .arg(arquivo("servidor/conexao.dat")));
    EXPECT_EQ(aplicacao.BancoDados(), "");
    EXPECT_EQ(aplicacao.Idioma(), 1);
    EXPECT_EQ(aplicacao.DataBase(), "");
}

TEST_F(SessionFixture, UpdateFolderGivesPasswordAndMemory) {
    // The password file holds the scrambled form of the password plus a CRLF end; SenhadoBanco
    // must give back the plain text.
    grava(arquivo("upd/senhabd.dat"), EmbaralhaTexto("segredo").toLatin1() + "\r\n");
    grava(arquivo("upd/memoria.txt"), "[MEMORIA]=50\n");
    // However the folder is written, the files are found in it.
    for (const QString& upd : {pasta("upd"), pasta("upd") + "/", pasta("upd").replace('/', '\\') + "\\"}) {
        SCOPED_TRACE(upd.toStdString());
        TAplicacao a;
        a.SetLocalServidor(pasta("servidor"));
        // The connection file sets 70 so that the memory file's 50 can be told apart below.
        gravaConexao(("[MEMORIA]=70\n[DIRATUALIZACAO]=" + upd + "\n").toUtf8());
        EXPECT_TRUE(a.AbriArqDat());
        // Kept exactly as written, trailing separator and backslashes included.
        EXPECT_EQ(a.DirAtualizacao(), upd);
        EXPECT_EQ(a.SenhadoBanco(), "segredo");
        EXPECT_EQ(a.PctMaxMemoriaUsada(), 50);  // the memory file overrides the connection file
    }
}

TEST_F(SessionFixture, MemoryFileRules) {
    // The connection file gives 70 for every row, and the memory file's first line alone decides.
    // A valid value replaces 70; a value under 10 gives the default 85, not 70; a first line with
    // no usable setting, or no line at all, keeps 70.
    const std::vector<std::pair<QByteArray, int>> casos = {
        {"[MEMORIA]=9\n", 85},
        {"[MEMORIA]=40\n[MEMORIA]=60\n", 40},  // only the first line counts
        {"comentario\n[MEMORIA]=60\n", 70},
        {"[MEMORIA]60\n", 70},  // no "=": ignored
        {"", 70},
    };
    // Written once; each row only rewrites memoria.txt and reads it with a new session.
    gravaConexao(("[MEMORIA]=70\n[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    for (const auto& [conteudo, esperado] : casos) {
        SCOPED_TRACE(conteudo.toStdString());
        grava(arquivo("upd/memoria.txt"), conteudo);
        TAplicacao a;
        a.SetLocalServidor(pasta("servidor"));
        EXPECT_TRUE(a.AbriArqDat());
        EXPECT_EQ(a.PctMaxMemoriaUsada(), esperado);
    }
}

TEST_F(SessionFixture, NoPasswordFileMeansNoPassword) {
    gravaConexao(("[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    // The update folder exists but holds neither file, and the connection file sets no [MEMORIA],
    // so the password stays empty and the memory share stays at 85.
    EXPECT_TRUE(aplicacao.AbriArqDat());
    EXPECT_EQ(aplicacao.SenhadoBanco(), "");
    EXPECT_EQ(aplicacao.PctMaxMemoriaUsada(), 85);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(SessionFixture, MissingConnectionFileIsReportedButUpdateFolderStillRead) {
    grava(arquivo("upd/senhabd.dat"), EmbaralhaTexto("outra").toLatin1());
    // The update folder is set on the session beforehand, so its password file is read even though
    // conexao.dat cannot be opened and AbriArqDat returns false.
    aplicacao.SetDirAtualizacao(pasta("upd") + "/");
    aplicacao.SetLocalServidor(pasta("nenhum"));
    EXPECT_FALSE(aplicacao.AbriArqDat());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbOK);
    EXPECT_EQ(dialogs->shown()[0].text,
              QString("[Erro 2001] Não consegui abrir o arquivo [%1/conexao.dat].").arg(pasta("nenhum")));
    EXPECT_EQ(aplicacao.SenhadoBanco(), "outra");
}

TEST_F(SessionFixture, SilentModeWritesTheMessageToTheLog) {
    // Silent mode shows no dialog; the same text is appended to logeis.txt, which lands in the
    // temporary folder because the fixture made it current.
    aplicacao.SetOcultoEIS(true);
    aplicacao.SetLocalServidor(pasta("nenhum"));
    EXPECT_FALSE(aplicacao.AbriArqDat());
    EXPECT_TRUE(dialogs->shown().empty());
    const QString log = QString::fromUtf8(le(arquivo("logeis.txt")));
    EXPECT_TRUE(log.endsWith(QString("] : [Erro 2001] Não consegui abrir o arquivo [%1/conexao.dat].\n")
                                 .arg(pasta("nenhum"))))
        << log.toStdString();

    // The line naming an empty server-folder file follows on the same log line.
    grava(arquivo("programa/brisar.ini"), "");
    // An empty ini gives an empty server folder, so the path tried becomes /conexao.dat and the
    // message adds the reason on the same line.
    ASSERT_TRUE(aplicacao.AbriArqIni());
    EXPECT_FALSE(aplicacao.AbriArqDat());
    // SkipEmptyParts drops the empty piece after the final newline, leaving the earlier line and
    // this one.
    const QStringList linhas = QString::fromUtf8(le(arquivo("logeis.txt"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[1].endsWith(QString("] : [Erro 2001] Não consegui abrir o arquivo [/conexao.dat]. O arquivo "
                                           "[%1] está vazio: ele deve ter na primeira linha a pasta do servidor, onde "
                                           "fica o arquivo [conexao.dat].")
                                       .arg(arquivo("programa/brisar.ini"))))
        << linhas[1].toStdString();
}

TEST_F(SessionFixture, UnreadablePasswordFileEndsStartUp) {
    // The end of a scrambled password, without the carriers its last character announces.
    grava(arquivo("upd/senhabd.dat"), EmbaralhaTexto("segredo").right(2).toLatin1());
    gravaConexao(("[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    EXPECT_FALSE(aplicacao.AbriArqDat());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith(
        QString("[Erro 2002] Valor inválido no arquivo [%1/senhabd.dat], linha 1: ").arg(pasta("upd"))))
        << dialogs->shown()[0].text.toStdString();
}

// A password file or key file that the group or others may read: one warning line each in "logeis.txt", naming
// the file and its mode, once per run; the session is set up all the same and nothing is shown. Files only the
// owner can read give none.
TEST_F(SessionFixture, SecretFilesOthersMayReadAreUsedWithOneWarningEach) {
    const QString senhas = arquivo("upd/senhabd.dat"), chave = arquivo("pelmar.key");
    grava(senhas, EmbaralhaTexto("segredo").toLatin1());
    gravaConexao(("[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    // Mode 0600, owner read and write only: no warning may be logged, so the log file must not
    // even exist.
    const QFile::Permissions dono = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(senhas, dono));
    ASSERT_TRUE(QFile::setPermissions(chave, dono));
    EXPECT_TRUE(aplicacao.AbriArqDat());
    EXPECT_FALSE(QFile::exists(arquivo("logeis.txt")));

    // Adding group and other read gives 0644 for the password file; adding only group read gives
    // 0640 for the key file. These are the modes the warnings name.
    ASSERT_TRUE(QFile::setPermissions(senhas, dono | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(chave, dono | QFile::ReadGroup));
    // Two sessions read the files, yet the log must hold only two lines, one per file, so the
    // second session repeats neither warning.
    for (int vez = 0; vez < 2; ++vez) {
        TAplicacao a;
        a.SetLocalServidor(pasta("servidor"));
        EXPECT_TRUE(a.AbriArqDat());
        EXPECT_EQ(a.SenhadoBanco(), "segredo");
    }
    // Cript still works with the 0640 key file, and calling it adds no third log line.
    EXPECT_EQ(Cript("x").isEmpty(), false);  // the key is still used
    EXPECT_TRUE(dialogs->shown().empty());
    const QStringList linhas = QString::fromUtf8(le(arquivo("logeis.txt"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << linhas.join('\n').toStdString();
    const QString aviso = "] : Aviso: o arquivo [%1] pode ser lido por outros usuários (permissões %2). Deixe-o "
                          "legível apenas pelo dono (chmod 600).";
    // The key file's warning comes first, then the password file's.
    EXPECT_TRUE(linhas[0].endsWith(aviso.arg(chave, "0640"))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(aviso.arg(senhas, "0644"))) << linhas[1].toStdString();
}

TEST_F(SessionFixture, LoginPasswordIsTakenOnlyEnciphered) {
    // The value is written enciphered by Cript and must read back as the plain text.
    gravaConexao(("[SENHAPADRAO]=" + Cript("s3nha!") + "\n").toUtf8());
    EXPECT_TRUE(aplicacao.AbriArqDat());
    EXPECT_EQ(aplicacao.SenhaPadrao(), "s3nha!");
    EXPECT_TRUE(dialogs->shown().empty());

    // In the clear it is refused, and neither the dialog nor the silent log shows it.
    gravaConexao("[SENHAPADRAO]=claraXYZ\n[LOGINPADRAO]=ana\n");
    TAplicacao a;
    a.SetLocalServidor(pasta("servidor"));
    // A value that is not valid enciphered text is dropped with a warning. The rest of the file,
    // here LOGINPADRAO, still applies and AbriArqDat still returns true.
    EXPECT_TRUE(a.AbriArqDat());
    EXPECT_EQ(a.SenhaPadrao(), "");
    EXPECT_EQ(a.LoginPadrao(), "ana");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_EQ(dialogs->shown()[0].text,
              QString("O valor de [SENHAPADRAO] no arquivo [%1] não é um valor cifrado válido e foi ignorado.")
                  .arg(arquivo("servidor/conexao.dat")));
    a.SetOcultoEIS(true);
    // Rerun in silent mode: the log names the key but must not contain the refused value.
    EXPECT_TRUE(a.AbriArqDat());
    const QByteArray log = le(arquivo("logeis.txt"));
    EXPECT_TRUE(log.contains("[SENHAPADRAO]"));
    EXPECT_FALSE(log.contains("claraXYZ"));
}

// A set-up file over 1 MB is no set-up file: refused before any of it is read, the message naming the file and
// its size, and nothing of it reaches the session.
TEST_F(SessionFixture, SetUpFilesOverOneMegabyteAreRefusedUnread) {
    gravaConexao(("[BANCODADOS]=ORACLE\n[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    // The 13-byte setting plus 2 MiB minus 13 filler bytes make exactly 2,097,152 bytes, twice the
    // 1,048,576-byte limit named in the expected message.
    const QByteArray grande = "[MEMORIA]=50\n" + QByteArray(2 * 1024 * 1024 - 13, 'x');
    // conexao.dat is restored before the update-folder files are tried, so each later run still
    // finds DIRATUALIZACAO. The ini and the two update-folder files did not exist before and are
    // removed afterwards.
    for (const char* nome : {"programa/brisar.ini", "servidor/conexao.dat", "upd/senhabd.dat", "upd/memoria.txt"}) {
        SCOPED_TRACE(nome);
        const QString arquivo = this->arquivo(nome);
        const QByteArray anterior = le(arquivo);
        grava(arquivo, grande);
        dialogs->clear();
        TAplicacao a;
        a.SetPastaPrograma(pasta("programa"));
        a.SetLocalServidor(pasta("servidor"));
        // The rise in testsupport::BytesRead across the call must stay under 256 KiB, far below
        // the file's 2 MiB.
        const qint64 lidos = testsupport::BytesRead();
        // The ini file is read by AbriArqIni, the other three by AbriArqDat.
        EXPECT_FALSE(QString(nome).endsWith(".ini") ? a.AbriArqIni() : a.AbriArqDat());
        EXPECT_LT(testsupport::BytesRead() - lidos, 256 * 1024);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        const QString texto = dialogs->shown()[0].text;
        EXPECT_TRUE(texto.startsWith(QString("[Erro 2001] Não consegui abrir o arquivo [%1].\r\n").arg(arquivo)))
            << texto.toStdString();
        // Sizes are written with dot thousand separators; letter case is not checked.
        EXPECT_TRUE(
            texto.contains("o arquivo tem 2.097.152 bytes, mais que o limite de 1.048.576 bytes", Qt::CaseInsensitive))
            << texto.toStdString();
        // 85 is the default, so the [MEMORIA]=50 at the start of the big file never reached the
        // session.
        EXPECT_EQ(a.PctMaxMemoriaUsada(), 85);
        // An empty read back means the file was absent or empty before, so it is removed rather
        // than left empty.
        if (anterior.isEmpty())
            QFile::remove(arquivo);
        else
            grava(arquivo, anterior);
    }
}

// What is at a set-up file's name but is no file is refused naming its kind, without waiting on a pipe.
TEST_F(SessionFixture, ASetUpNameThatIsNoFileIsToldByItsKind) {
    gravaConexao(("[DIRATUALIZACAO]=" + pasta("upd") + "\n").toUtf8());
    // A folder at the password file's name makes the fixture session's read fail with the folder
    // message.
    ASSERT_TRUE(QDir().mkdir(arquivo("upd/senhabd.dat")));
    EXPECT_FALSE(aplicacao.AbriArqDat());
    ASSERT_TRUE(QFile::remove(arquivo("servidor/conexao.dat")));
    // A named pipe at conexao.dat: opening it for reading would wait for a writer, so the refusal
    // must come from its kind before any open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(arquivo("servidor/conexao.dat")).constData(), 0600), 0);
    TAplicacao a;
    a.SetLocalServidor(pasta("servidor"));
    EXPECT_FALSE(a.AbriArqDat());
    // One message per failed run, in run order.
    ASSERT_EQ(dialogs->texts().size(), 2);
    EXPECT_EQ(dialogs->texts()[0], QString("[Erro 2001] Não consegui abrir o arquivo [%1].\r\nO nome é de uma pasta.")
                                       .arg(arquivo("upd/senhabd.dat")));
    EXPECT_EQ(dialogs->texts()[1],
              QString("[Erro 2001] Não consegui abrir o arquivo [%1].\r\nO nome é de um pipe nomeado, não de um "
                      "arquivo comum.")
                  .arg(arquivo("servidor/conexao.dat")));
}

// A first line of control bytes in "brisar.ini" is told as such, not as an empty line; the junk never reaches
// the file system's calls (Qt would warn of a broken name).
TEST_F(SessionFixture, AServerFolderLineOfControlBytesIsToldSo) {
    QStringList avisos;
    // Static so that the captureless lambda below, which converts to the plain function pointer
    // QtMessageHandler, can still reach this test's list.
    static QStringList* capturados = nullptr;
    capturados = &avisos;
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *capturados << m; });
    const QString ini = arquivo("programa/brisar.ini");
    const QString controle = "com caracteres de controle (mostrados como \"?\")";
    // Control bytes show as one ? each. The CR of the CRLF end is not among them, so six bytes
    // give six. Blanks with nothing after count as an empty file, while an empty first line
    // followed by a folder is reported as its own case.
    const std::vector<std::pair<QByteArray, QString>> casos = {
        {bytes("\x01\x02\x03\0\x1b\x7f\r\n"), "tem na primeira linha [??????], " + controle},
        {bytes("\0\n/srv\n"), "tem na primeira linha [?], " + controle},
        {"\t \n", "está vazio"},
        {"\n/srv\n", "tem a primeira linha vazia"},
    };
    for (const auto& [conteudo, problema] : casos) {
        SCOPED_TRACE(conteudo.toStdString());
        grava(ini, conteudo);
        dialogs->clear();
        TAplicacao a;
        a.SetPastaPrograma(pasta("programa"));
        // The ini read itself succeeds; the bad line is reported only when AbriArqDat uses it as
        // the server folder.
        ASSERT_TRUE(a.AbriArqIni());
        EXPECT_FALSE(a.AbriArqDat());
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts()[0].endsWith(QString("\r\nO arquivo [%1] %2: ele deve ter na primeira linha a "
                                                         "pasta do servidor, onde fica o arquivo [conexao.dat].")
                                                     .arg(ini, problema)))
            << dialogs->texts()[0].toStdString();
    }
    // The earlier handler is restored first; any message Qt logged while the names were handled
    // fails the check below.
    qInstallMessageHandler(anterior);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('|').toStdString();
}

}  // namespace

// Cancelling an NFS-e through the outside module: what the module is sent (its journal), the user and password
// chosen, the key cut from the stored text, and the module's status and description handed back.
#include <QFile>
#include <QTemporaryDir>

#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/nfe_fixture.h"
#include "utilities/zubo_utils.h"

namespace {

// The argument names in the order the module journals them; the first test compares the journal's
// names with this list in order, so adding or moving an argument means changing both.
const QStringList kArgumentos = {
    "CodMunicipio", "ModeloLayout", "EmpresaServico", "Certificado",        "Cnpj",          "InscMunicipal",
    "ChaveNfse",    "Serie",        "Aedf",           "Usuario",            "Senha",         "Motivo",
    "CodigoMotivo", "MotivoCancelamento", "Justificativa", "Protocolo",     "UrlCancelamento", "UrlSaida",
    "DataEmissao",  "Retorno",      "Status",         "Descricao",          "Complemento"};

} // namespace

// Each test gets its own temporary folder, where it writes the module's answers and reads back the
// journal of what the module was sent.
class NfseCancelamentoTest : public NfeFuncoesTest {
protected:
    void SetUp() override {
        NfeFuncoesTest::SetUp();
        // Points the environment variable at the temporary folder, so the journal read by Diario
        // and the answers written by Respostas live there; TearDown unsets it again.
        qputenv("TARNEKZOVNFSECON_DIR", nfse.path().toLocal8Bit());
        nfe = std::make_unique<TdmNotaFiscalEletronicaServer>(nullptr, conexao.get());
        // Client 900's delivery CEP leads to municipality 3550308, which the first test expects as
        // CodMunicipio; reason code '2' gives the description 'Servico nao prestado'; user 7 must
        // exist for CarregaUsuarioSenha.
        Executa({"insert into FAT_CEP (CEP, CIDADE, COD_MUNICIPIO) values (1310100, 'Sao Paulo', 3550308)",
                 "insert into FAT_CLIENTE (CLIENTE, CEP_ENTREGA) values (900, 1310100)",
                 "update GER_REVENDA set CLIENTE = 900, NFSE_MODELO_LAYOUT = 'ABRASF', NFSE_EMPRESA_SERVICO = "
                 "'GINFES', INSC_MUNICIPAL = '998877', NFE_SERVICO_URL_CANCEL = 'https://pref.local/cancela', "
                 "NFE_SERVICO_URL_SAIDA = 'https://pref.local/saida'",
                 "update or insert into GER_USUARIO (USUARIO) values (7) matching (USUARIO)",
                 "insert into GER_MOTIVO_CAN_NFSE (CODIGO, DESCRICAO) values ('2', 'Servico nao prestado')"});
    }
    void TearDown() override {
        // The module was built over the base fixture's connection, so it is released before the
        // variable is cleared and the base tears down.
        nfe.reset();
        qunsetenv("TARNEKZOVNFSECON_DIR");
        NfeFuncoesTest::TearDown();
    }

    // The service invoice 77 series "S1" type "S01" of the session's dealer with the stored key.
    void Nota(const QString& chaveArmazenada, const QString& motivo = QStringLiteral("2")) {
        // Deleting first keeps exactly one invoice row; the reason goes into NFE_JUSTIFICA_CANCEL,
        // so it can be a code such as '2' or free text, and the date becomes DataEmissao.
        Executa({"delete from FAT_MOVIMENTO_CAPA",
                 "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, NFSE_CHAVE_ACESSO, NFE_PROTOCOLO_EMISSAO, NFE_JUSTIFICA_CANCEL, "
                 "DTA_ENTRADA_SAIDA) values (1, 1, 77, 'S1', 'S01', 0, " +
                     rtl::QuotedStr(chaveArmazenada) + ", 'PROT-77', " + rtl::QuotedStr(motivo) +
                     ", '2024-03-05 00:00:00')"});
    }
    bool Cancela(QString& status, QString& descricao) {
        // CancelaNFSe takes the description before the status; the invoice is 77, series S1, type
        // S01, as Nota stores it.
        return nfe->CancelaNFSe(descricao, status, "S1", "S01", 77, 0);
    }
    // The module's journal, each call as its arguments by name; emptied after the look.
    QList<QList<QPair<QString, QString>>> Diario() {
        // Reading and then removing the file means each look sees only the calls made since the
        // previous one; when the file does not exist, the result is no calls.
        QFile f(nfse.filePath("journal.txt"));
        QList<QList<QPair<QString, QString>>> chamadas;
        if (!f.open(QIODevice::ReadOnly)) return chamadas;
        texto = QString::fromUtf8(f.readAll());
        f.close();
        f.remove();
        // Each line is one call: tab-separated, first the function name, then name=value pairs;
        // section('=', 1) keeps everything after the first '=', so "Senha=<omitida>" gives
        // ("Senha", "<omitida>") and a value that itself contains '=' stays whole.
        for (const QString& linha : texto.split('\n', Qt::SkipEmptyParts)) {
            QStringList partes = linha.split('\t');
            EXPECT_EQ(partes.takeFirst(), "CancelaNFSe");
            QList<QPair<QString, QString>> argumentos;
            for (const QString& p : partes)
                argumentos << qMakePair(p.section('=', 0, 0), p.section('=', 1));
            chamadas << argumentos;
        }
        return chamadas;
    }
    // One argument of the single call journaled since the last look.
    static QString Arg(const QList<QList<QPair<QString, QString>>>& chamadas, const QString& nome) {
        // Checks that exactly one call was journaled; an argument that is not there is recorded as
        // a failure, and an empty string is returned.
        EXPECT_EQ(chamadas.size(), 1);
        for (const auto& [n, v] : chamadas.value(0))
            if (n == nome) return v;
        ADD_FAILURE() << "no argument " << nome.toStdString();
        return {};
    }
    void Respostas(const QByteArray& json) {
        // Answers are keyed by the key the module is sent, the stored key without its first seven
        // characters: a stored "1234567RECUSADA" is answered by the "RECUSADA" entry.
        QFile f(nfse.filePath("respostas.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    QTemporaryDir nfse;
    QString texto; // the journal's text at the last look
    std::unique_ptr<TdmNotaFiscalEletronicaServer> nfe;
};

// The arguments in their order, the dealer's and invoice's values in their places, and never the password.
TEST_F(NfseCancelamentoTest, SendsTheTwentyThreeArgumentsWithoutThePassword) {
    // The password is stored enciphered; the journal must show "<omitida>" in its place and never
    // the plain text.
    Executa({"update GER_REVENDA set USUARIO_NFSE = 'pref.user', SENHA_NFSE = " + rtl::QuotedStr(Cript("Segredo#9"))});
    Nota("1234567ABCDEFGHIJKLMNOPQRST");
    QString status = "antes", descricao = "antes";
    EXPECT_TRUE(Cancela(status, descricao));
    EXPECT_EQ(status, "100");
    EXPECT_EQ(descricao, "NFS-e cancelada.");
    const auto chamadas = Diario();
    ASSERT_EQ(chamadas.size(), 1);
    QStringList nomes, valores;
    for (const auto& [n, v] : chamadas.first()) {
        nomes << n;
        valores << v;
    }
    EXPECT_EQ(nomes, kArgumentos);
    // DataEmissao is the invoice's date turned into a double by rtl::FromQDateTime and printed
    // with 15 significant digits, so the expected text is built the same way.
    const double dia = rtl::FromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // The key is the stored text without its first seven characters; Aedf is empty because
    // NFS_AEDF is not set here; Retorno, Status, Descricao and Complemento go out empty.
    EXPECT_EQ(valores, (QStringList{"3550308", "ABRASF", "GINFES", "4660", "98765432000198", "998877",
                                    "ABCDEFGHIJKLMNOPQRST", "S1", "", "pref.user", "<omitida>",
                                    "Servico nao prestado", "2", "Servico nao prestado", "Servico nao prestado",
                                    "PROT-77", "https://pref.local/cancela", "https://pref.local/saida",
                                    QString::number(dia, 'g', 15), "", "", "", ""}));
    EXPECT_FALSE(texto.contains("Segredo#9"));
}

// Who logs in, and which key, protocol, reason and date go, by the stored values.
TEST_F(NfseCancelamentoTest, UserPasswordKeyAndReasonByTheStoredValues) {
    struct Caso {
        const char* nome;
        // Fragments of SET clauses, applied after the resets of each case; an empty one changes
        // nothing.
        QString revenda, usuario; // updates of GER_REVENDA and of user 7
        QString chaveArmazenada, motivo;
        bool semNota;
        QString esperaUsuario, esperaSenha, esperaChave, esperaMotivo;
    };
    const QString cnpj = "98765432000198";
    // Key rule as the cases show it: drop seven characters, then trim; a text of seven characters
    // or one of blanks gives an empty key; a reason code without a row, or free text, gives an
    // empty reason.
    const QList<Caso> casos = {
        {"the dealer's CNPJ as user", "", "CPF = null", "1234567ABCDEFGHIJKLMNOPQRST", "2", false, cnpj,
         "PessoalUsr", "ABCDEFGHIJKLMNOPQRST", "Servico nao prestado"},
        {"the user's CPF as user", "", "CPF = 12345678901", "1234567ABCDEFGHIJKLMNOPQRST", "2", false,
         "12345678901", "PessoalUsr", "ABCDEFGHIJKLMNOPQRST", "Servico nao prestado"},
        // A text that is not enciphered: deciphering it would raise.
        {"the AEDF as password, as it is", "NFS_AEDF = 'AEDF-55/2024'", "", "1234567ABCDEFGHIJKLMNOPQRST", "2",
         false, cnpj, "AEDF-55/2024", "ABCDEFGHIJKLMNOPQRST", "Servico nao prestado"},
        {"a longer key, trimmed", "", "", "1234567   KEY-WITH-BLANKS   and more text", "2", false, cnpj,
         "PessoalUsr", "KEY-WITH-BLANKS", "Servico nao prestado"},
        {"a key shorter than 8", "", "", "1234567", "2", false, cnpj, "PessoalUsr", "", "Servico nao prestado"},
        {"a key of blanks", "", "", "                              ", "2", false, cnpj, "PessoalUsr", "",
         "Servico nao prestado"},
        {"a reason code without a row", "", "", "1234567ABCDEFGHIJKLMNOPQRST", "99", false, cnpj, "PessoalUsr",
         "ABCDEFGHIJKLMNOPQRST", ""},
        {"a reason longer than a code", "", "", "1234567ABCDEFGHIJKLMNOPQRST", "Cancelado a pedido do cliente",
         false, cnpj, "PessoalUsr", "ABCDEFGHIJKLMNOPQRST", ""},
        {"a missing invoice row", "", "", "", "", true, cnpj, "PessoalUsr", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from no dealer user, password or AEDF and from user 7 with no CPF and
        // the enciphered personal password, so the default is the dealer's CNPJ with "PessoalUsr".
        Executa({"update GER_REVENDA set USUARIO_NFSE = null, SENHA_NFSE = null, NFS_AEDF = null",
                 "update GER_USUARIO set CPF = null, NFE_SERVICO_SENHA_ACESSO = " +
                     rtl::QuotedStr(Cript("PessoalUsr")) + " where USUARIO = 7"});
        if (!c.revenda.isEmpty()) Executa({"update GER_REVENDA set " + c.revenda});
        if (!c.usuario.isEmpty()) Executa({"update GER_USUARIO set " + c.usuario + " where USUARIO = 7"});
        if (c.semNota)
            Executa({"delete from FAT_MOVIMENTO_CAPA"});
        else
            Nota(c.chaveArmazenada, c.motivo);
        QString usuario, senha;
        // The user and password are checked straight from CarregaUsuarioSenha and then against
        // what the module was sent, where the password must be masked.
        nfe->CarregaUsuarioSenha(1, 1, 7, usuario, senha);
        EXPECT_EQ(usuario, c.esperaUsuario);
        EXPECT_EQ(senha, c.esperaSenha);
        QString status, descricao;
        EXPECT_TRUE(Cancela(status, descricao));
        const auto chamadas = Diario();
        EXPECT_EQ(Arg(chamadas, "Usuario"), c.esperaUsuario);
        EXPECT_EQ(Arg(chamadas, "ChaveNfse"), c.esperaChave);
        EXPECT_EQ(Arg(chamadas, "Motivo"), c.esperaMotivo);
        EXPECT_EQ(Arg(chamadas, "MotivoCancelamento"), c.esperaMotivo);
        EXPECT_EQ(Arg(chamadas, "Protocolo"), c.semNota ? "" : "PROT-77");
        // DataEmissao is "0" in just the case without an invoice row.
        EXPECT_EQ(Arg(chamadas, "DataEmissao") == "0", c.semNota);
        EXPECT_EQ(Arg(chamadas, "Senha"), "<omitida>");
        EXPECT_FALSE(texto.contains("PessoalUsr"));
    }
    // Nothing is written to the invoice.
    EXPECT_EQ(conexao->SQLConnection->Query("select count(*) from FAT_MOVIMENTO_CAPA where NFE_PROTOCOLO_CANCEL "
                                            "is not null or CSTAT is not null", {})
                  .Rows.Rows.first()
                  .Values.value(0)
                  .toInt(),
              0);
}

// The module's answer comes back as it is, also when it refuses or raises; a module that does not load is a
// refusal of our own, not a cancellation.
TEST_F(NfseCancelamentoTest, TheModulesAnswerComesBack) {
    Nota("1234567RECUSADA");
    Respostas(R"({"RECUSADA": {"status": "E79", "descricao": "NFS-e ja cancelada", "resultado": false},
                  "FALHA": {"status": "E10", "descricao": "Servico indisponivel", "raise": "Tempo esgotado"}})");
    QString status = "antes", descricao = "antes";
    // A refusal returns false and hands back the module's status and description unchanged.
    EXPECT_FALSE(Cancela(status, descricao));
    EXPECT_EQ(status, "E79");
    EXPECT_EQ(descricao, "NFS-e ja cancelada");

    Nota("1234567FALHA");
    try {
        // The raising answer must reach the caller as an rtl::Exception carrying the module's
        // text, with status and description already filled in.
        Cancela(status, descricao);
        ADD_FAILURE() << "the module's error was swallowed";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message, "Tempo esgotado");
    }
    EXPECT_EQ(status, "E10");
    EXPECT_EQ(descricao, "Servico indisponivel");
    // Both calls, the refused one and the raising one, were journaled.
    EXPECT_EQ(Diario().size(), 2);

    // A malformed answer file is an error that names it, with the status filled.
    Respostas("{ não é json");
    // A malformed answer file raises, sets status 9002, names the file in the description, and the
    // call is still journaled.
    EXPECT_THROW(Cancela(status, descricao), rtl::Exception);
    EXPECT_EQ(status, "9002");
    EXPECT_TRUE(descricao.contains("respostas.json")) << descricao.toStdString();
    EXPECT_EQ(Diario().size(), 1);

    // A folder without the module; then one whose library lacks the export.
    QTemporaryDir vazia;
    // With no module in the folder, the call returns false with status 9000 instead of raising.
    SetModuleLibraryFolder(vazia.path());
    status = descricao = "antes";
    EXPECT_FALSE(Cancela(status, descricao));
    EXPECT_EQ(status, "9000");
    EXPECT_TRUE(descricao.startsWith("Erro ao executar módulo [TarnekZovNfseCon]: ")) << descricao.toStdString();
    // An unrelated library copied under the module's name loads but lacks the CancelaNFSe export,
    // which the description must name; neither attempt reaches the journal.
    ASSERT_TRUE(QFile::copy(os::ProgramFolder() + "/libZqCompacta.so", vazia.filePath("libTarnekZovNfseCon.so")));
    SetModuleLibraryFolder(vazia.path());
    EXPECT_FALSE(Cancela(status, descricao));
    EXPECT_EQ(status, "9000");
    EXPECT_TRUE(descricao.contains("CancelaNFSe")) << descricao.toStdString();
    EXPECT_TRUE(Diario().isEmpty());
    SetModuleLibraryFolder(QString());
}

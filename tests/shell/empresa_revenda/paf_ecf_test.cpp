// The point-of-sale registration row of the dealer's state, written before the dealer's post or cancel: each
// version's row exact, the states and versions that write nothing, failures that keep the previous row.

#include <QFile>

#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "shell/empresa_revenda/dados_paf_ecf.h"
#include "tests/shell/empresa_revenda/empresa_revenda_fixture.h"

using namespace empresa_revenda;

namespace {

// Four runs of 64 uppercase hex letters make 256 uppercase hex digits, the private-key shape the
// loader accepts. Tests compare the deciphered column against this value.
const QString kChave = QString(64, 'A') + QString(64, 'B') + QString(64, 'C') + QString(64, 'D');

// Builds one data-file section for a version. Each value carries the version without its dots, so
// "4.1" yields LAUDO41, IE41 and CAIXA 41, and a stored row can be traced to the section it came
// from.
QString Secao(const QString& versao) {
    const QString n = QString(versao).remove('.');
    // The digests are 32 lowercase hex digits and the public key is 256 'F's, the shapes the
    // loader checks for.
    return QStringLiteral("[%1]\n"
                          "LAUDO_MD5=LAUDO%2\n"
                          "CNPJ_EMPRESA_DESENV=00111222000133\n"
                          "INSCR_ESTADUAL_DESENV=IE%2\n"
                          "INSCR_MUNICIPAL_DESENV=IM%2\n"
                          "RAZAO_SOCIAL_DESENV=DESENVOLVEDORA %2 LTDA\n"
                          "ENDERECO_DESENV=RUA UM, 100 - CENTRO\n"
                          "TELEFONE_DESENV=(51) 3000-0000\n"
                          "NOME_PARA_CONTATO_DESENV=SUPORTE\n"
                          "NOME_COMERCIAL_PAF_ECF=CAIXA %2\n"
                          "PRINCIPAL_ARQUIVO_EXE=caixa%2\n"
                          "MD5_FRENTE_CAIXA_EXE=%3\n"
                          "ARQUIVO_DADOS_DESENV=dados%2.txt\n"
                          "CODIGO_MD5=%4\n"
                          "CHAVE_PUBLICA=%5\n")
        .arg(versao, n, QString(32, 'a'), QString(32, 'b'), QString(256, 'F'));
}

class PafEcfTest : public EmpresaRevendaFixture {
protected:
    // Before each test, writes a data file with a comment line and four version sections into the
    // fixture's folder, plus a key file with owner-only permissions.
    void SetUp() override {
        EmpresaRevendaFixture::SetUp();
        dados = QDir(pasta.path()).filePath("paf_ecf.dat");
        chave = QDir(pasta.path()).filePath("paf_ecf.key");
        Grava(dados, "# dados de teste\n" + Secao("3.2") + Secao("4.0") + Secao("4.1") + Secao("5.0"));
        Grava(chave, kChave + "\n");
        // A key file readable by others is refused with its own message, so the default key file
        // needs mode 0600.
        QFile::setPermissions(chave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    void Grava(const QString& arquivo, const QString& texto) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    // Edits dealer 1 to use the registration with the version in the state, then runs the navigator action.
    void Salva(const QString& uf, const QString& versao, TNavigateBtn acao = nbPost, int revenda = 1) {
        dal::TClientDataSet* r = geral->cdsRevenda;
        r->First();
        // Dealer 2 is the row after the first one; any other value edits the first dealer.
        if (revenda == 2) r->Next();
        r->Edit();
        r->FieldByName("UF")->SetAsString(uf);
        r->FieldByName("USA_PAF_ECF")->SetAsString("S");
        r->FieldByName("VERSAO_PAF_ECF")->SetAsString(versao);
        // The navigator button performs the post or the cancel, and the registration row is
        // written as part of that action.
        form->navRevenda->BtnClick(acao);
    }
    // Flattens every matching row's twenty columns into one list, with SQL nulls as the text
    // "null". A size of 20 therefore means exactly one row for the state.
    QStringList Linha(const QString& uf) {
        const dal::TQueryResult r = conexao->SQLConnection->Query(
            "select LAUDO_MD5, CNPJ_EMPRESA_DESENV, INSCR_ESTADUAL_DESENV, INSCR_MUNICIPAL_DESENV, RAZAO_SOCIAL_DESENV, "
            "ENDERECO_DESENV, TELEFONE_DESENV, NOME_PARA_CONTATO_DESENV, NOME_COMERCIAL_PAF_ECF, VERSAO, "
            "MD5_FRENTE_CAIXA_EXE, PRINCIPAL_ARQUIVO_EXE, CODIGO_MD5, OUTROS_ARQ_ECE_COD_MD5, VERSAO_ER_PAF_ECF, "
            "RELACAO_ECF_AUTORIZADOS, CHAVE_PUBLICA, CHAVE_PRIVADA, UF, NUMERO_CREDENCIAMENTO_UF "
            "from GER_DADOS_PAF_ECF where UF = '" + uf + "'",
            {});
        QStringList out;
        for (const auto& row : r.Rows.Rows)
            for (const QVariant& v : row.Values) out << (v.isNull() ? QStringLiteral("null") : v.toString());
        return out;
    }
    QString dados, chave;
};

struct Versao {
    const char* versao;
    const char* uf;
    const char* er;
    int impressoras;
    const char* credenciamento;
};

TEST_F(PafEcfTest, EachVersionWritesItsRowWithEveryColumn) {
    const Versao versoes[] = {
        {"3.2", "RS", "01.11", 8, "null"},
        {"4.0", "RS", "02.01", 9, "null"},
        {"4.1", "TO", "02.03", 9, "null"},
        {"5.0", "SC", "02.03", 9, "0420160000001"},
        {"5.0", "RS", "02.03", 9, "null"},
    };
    Abre();
    for (const Versao& v : versoes) {
        SCOPED_TRACE(std::string(v.versao) + " " + v.uf);
        Salva(v.uf, v.versao);
        const QString n = QString(v.versao).remove('.');
        const QStringList l = Linha(v.uf);
        ASSERT_EQ(l.size(), 20);
        EXPECT_EQ(l.mid(0, 13), QStringList({"LAUDO" + n, "00111222000133", "IE" + n, "IM" + n,
                                             "DESENVOLVEDORA " + n + " LTDA", "RUA UM, 100 - CENTRO", "(51) 3000-0000",
                                             "SUPORTE", "CAIXA " + n, v.versao, QString(32, 'a'), "caixa" + n,
                                             QString(32, 'b')}));
        // The other-files column pairs each executable and data-file name with its digest, on
        // lines separated by CRLF.
        EXPECT_EQ(l[13], "caixa" + n + ": \r\n" + QString(32, 'a') + "\r\ndados" + n + ".txt: \r\n" + QString(32, 'b'));
        EXPECT_EQ(l[14], v.er);
        const QStringList impressoras = l[15].split("\r\n");
        // Split on CRLF, the printer list has 8 entries for 3.2 and 9 for the other versions. Only
        // the nine-entry lists contain the MP-4200.
        EXPECT_EQ(impressoras, ImpressorasAutorizadas(v.versao));
        EXPECT_EQ(impressoras.size(), v.impressoras);
        EXPECT_EQ(impressoras.first(),
                  "[03.08.01 ECF-IF BEMATECH MP-2000 TH FI até a 03.08.06 ECF-IF BEMATECH MP-2000 TH FI ] ");
        EXPECT_EQ(impressoras.contains("[03.20.01 ECF-IF BEMATECH MP-4200 TH FI]"), v.impressoras == 9);
        EXPECT_EQ(impressoras.last(), "[03.21.01 ECF-IF BEMATECH MP-4000 TH FI]");
        EXPECT_EQ(l[16], QString(256, 'F'));
        // The private key is stored enciphered only.
        EXPECT_FALSE(l[17].contains(kChave));
        // Deciphering gives back the key file's text without its trailing newline.
        EXPECT_EQ(DeCript(l[17]), kChave);
        EXPECT_EQ(l[18], v.uf);
        // Only the SC row written for 5.0 carries an accreditation number; the other rows store
        // null.
        EXPECT_EQ(l[19], v.credenciamento);
        // RS is saved three times in the loop, yet one row remains, so each save replaces the
        // state's previous row.
        EXPECT_EQ(Inteiro(QString("select count(*) from GER_DADOS_PAF_ECF where UF = '%1'").arg(v.uf)), 1);
    }
    // After every post the dealer dataset is back in browse state.
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(PafEcfTest, WhatWritesNothingAndWhatKeepsThePreviousRow) {
    Abre();
    Salva("SP", "4.0");
    const QStringList antes = Linha("SP");
    ASSERT_EQ(antes.size(), 20);
    // "4.1" outside "TO" leaves the state's row.
    Salva("SP", "4.1");
    EXPECT_EQ(Linha("SP"), antes);
    // The dealer's own version field is still posted, even though the registration row is left as
    // it was.
    EXPECT_EQ(Valor("VERSAO_PAF_ECF").toString(), "4.1");
    // A cancelled edit rewrites the row as well; the other dealer of the state decides its version.
    Sql("delete from GER_DADOS_PAF_ECF");
    // The table was just emptied, so the row read next can only have come from this cancel.
    Salva("SP", "3.2", nbCancel);
    EXPECT_EQ(Linha("SP").value(9), "3.2");
    // Dealer 2 is moved to SP as well; its post replaces the row, leaving one row in the whole
    // table.
    Salva("SP", "5.0", nbPost, 2);
    EXPECT_EQ(Linha("SP").value(9), "5.0");
    EXPECT_EQ(Inteiro("select count(*) from GER_DADOS_PAF_ECF"), 1);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    const QStringList cinco = Linha("SP");

    // A failing insert rolls the delete back: the previous row stays and the error is shown; the post goes on.
    Sql("create exception TST_PAF 'registro recusado'");
    // The trigger makes every insert into the registration table fail with the exception's text.
    Sql("create trigger TST_PAF_FALHA for GER_DADOS_PAF_ECF before insert as begin exception TST_PAF; end");
    Salva("SP", "4.0");
    // An unchanged row shows that the delete before the insert was undone.
    EXPECT_EQ(Linha("SP"), cinco);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->texts().at(0).contains("registro recusado")) << dialogs->texts().at(0).toStdString();
    EXPECT_EQ(Valor("VERSAO_PAF_ECF").toString(), "4.0");
    // Dropping the trigger and clearing the dialogs lets the homologation step start without an
    // error in the way.
    Sql("drop trigger TST_PAF_FALHA");
    dialogs->clear();

    // In homologation nothing is written.
    aplicacao->SetHomologacao(true);
    // A version that would otherwise write still leaves the row alone in homologation, and no
    // dialog appears.
    Salva("SP", "4.0");
    EXPECT_EQ(Linha("SP"), cinco);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(PafEcfTest, AMissingOrBadFileStopsTheRegistrationNamingTheFile) {
    Abre();
    Salva("RS", "4.0");
    const QStringList antes = Linha("RS");
    ASSERT_EQ(antes.size(), 20);
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        // arquivo is the path the message must name, and motivo is the UTF-8 reason that follows
        // it.
        QString arquivo;
        const char* motivo;
    };
    const QString original = QStringLiteral("# dados de teste\n") + Secao("3.2") + Secao("4.0") + Secao("4.1") + Secao("5.0");
    const QList<Caso> casos = {
        {"no data file", [&] { QFile::remove(dados); }, dados, "arquivo não encontrado."},
        {"a line that is no value", [&] { Grava(dados, original + "LIXO\n"); }, dados, "linha 62 inválida: LIXO"},
        {"a version missing", [&] { Grava(dados, Secao("4.0")); }, dados, "versão 3.2 não informada."},
        {"a digest that is not one", [&] { Grava(dados, QString(original).replace(QString(32, 'a'), "123")); }, dados,
         "MD5_FRENTE_CAIXA_EXE da versão 3.2 deve ter 32 dígitos hexadecimais minúsculos."},
        {"no key file", [&] { QFile::remove(chave); }, chave, "arquivo de chave não encontrado."},
        {"a key file others can read",
         [&] {
             Grava(chave, kChave);
             QFile::setPermissions(chave, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
         },
         chave, "o arquivo de chave deve ser acessível somente ao seu dono (modo 0600)."},
        {"a key that is not one",
         [&] {
             QFile::remove(chave);
             Grava(chave, "curta");
             QFile::setPermissions(chave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         chave, "a chave privada deve ter 256 dígitos hexadecimais maiúsculos."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both files are restored before each case, so only that case's change is in effect. The
        // key is removed first and then rewritten with owner-only mode.
        Grava(dados, original);
        QFile::remove(chave);
        Grava(chave, kChave);
        QFile::setPermissions(chave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        c.prepara();
        dialogs->clear();
        // 3.2 writes a row in RS in the first test, so any refusal here comes from the files and
        // not from the version rule.
        Salva("RS", "3.2");
        // Each case shows exactly one error, made of the bracketed file path and the reason.
        EXPECT_EQ(dialogs->texts(),
                  QStringList{QString("Dados de registro do PAF-ECF [%1]: %2").arg(c.arquivo, QString::fromUtf8(c.motivo))});
        // The previous row survives, and the dealer's version is still posted.
        EXPECT_EQ(Linha("RS"), antes);
        EXPECT_EQ(Valor("VERSAO_PAF_ECF").toString(), "3.2");
    }
    // Nothing of the key reaches a dialog.
    for (const QString& t : dialogs->texts()) EXPECT_FALSE(t.contains(kChave));
}

}  // namespace

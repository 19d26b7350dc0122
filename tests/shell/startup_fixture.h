/*
 * SetUp builds the objects in dependency order: folder and key file, session settings, connection,
 * the data modules that take the connection, database rows, then the windows. TearDown frees them
 * in reverse order and clears the globals Aplicacao and dmConexao before their objects go. Tests
 * read and write the database through Sql, Inteiro and Texto, which all use the same connection;
 * Sql fails the test with the database's error text. LogLogin splits the login's log file into
 * entries.
 */
#pragma once

// The program as its main window finds it after a successful creation: a fresh embedded Firebird database
// with a company, two dealers and their closing month, the session object, the connection, general,
// general-functions and parts-selection modules, the main window and the login form, scripted dialogs, a
// key file for the stored passwords, and a temporary current folder (where the login writes its log).

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "data/general/module_libraries.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "shell/frm_login.h"
#include "shell/frm_tela.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_database.h"
#include "utilities/zubo_utils.h"

class StartupFixture : public ::testing::Test {
protected:
    // The current folder is switched first, so files written to relative paths land in the
    // temporary folder; TearDown restores the previous one from anterior.
    void SetUp() override {
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        const QString chave = QDir(pasta.path()).filePath("pelmar.key");
        // The key file's path is exported before the file is written and before Usuario enciphers
        // a password.
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);
        SetModuleLibraryFolder(QString());
        QDir(pasta.path()).mkdir("atualizacao");

        aplicacao = std::make_unique<TAplicacao>();
        // Aplicacao is the program-wide pointer that the code under test reads; it is set right
        // after creation.
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados("INTERBASE");
        aplicacao->SetDataBase(db.path());
        aplicacao->SetVersaoBD("3.03U01");
        aplicacao->SetPastaPrograma(pasta.path());
        aplicacao->SetDirAtualizacao(pasta.path() + "/atualizacao/");
        aplicacao->SetIP("10.0.0.5");
        aplicacao->SetUsuario(1);
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        dmConexao = conexao.get();
        aplicacao->dmConexao = conexao.get();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        // Later modules need a working connection, so SetUp stops here if the connection fails.
        ASSERT_TRUE(geral->ConexaoOK());
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        bd = std::make_unique<TdmGeralBD>(nullptr, conexao.get());

        Sql("insert into GER_EMPRESA (EMPRESA) values (1)");
        Sql("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, UF, CRITERIO_SEGURANCA_SENHA) "
            "values (1, 1, 'AUTO SUL LTDA', 'RS', 0)");
        Sql("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, UF) values (1, 2, 'AUTO SUL CANOAS', 'RS')");
        // The processing month (today's) is the month after the closing month.
        const rtl::TDateTime fechamento = rtl::IncDay(PrimeiroDiaMes(rtl::Date()), -1);
        for (int revenda : {1, 2})
            Sql(QString("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, %1, %2)")
                    .arg(revenda)
                    .arg(DataPSql("INTERBASE", fechamento)));
        Usuario(1, "ANA", "Segredo1");

        tela = std::make_unique<TfrmTela>();
        // Parameters are cleared so the test runner's command line does not reach the windows.
        tela->Parametros.clear();
        tela->ArquivoPrograma = QDir(pasta.path()).filePath("pelmar");
        login = std::make_unique<TfrmLogin>();
        login->Parametros.clear();
        // Messages shown during setup are dropped, so each test sees only its own.
        dialogs->clear();
    }
    // The globals are nulled before the objects they point to are freed.
    void TearDown() override {
        login.reset();
        tela.reset();
        bd.reset();
        funcoes.reset();
        geral.reset();
        dmConexao = nullptr;
        conexao.reset();
        Aplicacao = nullptr;
        aplicacao.reset();
        SetModuleLibraryFolder(QString());
        qunsetenv("PELMAR_KEY_FILE");
        QDir::setCurrent(anterior);
    }

    // A user with his password stored enciphered and his default link to company 1, dealer 1.
    void Usuario(int usuario, const QString& login, const QString& senha, const QString& extras = {},
                 const QString& valores = {}) {
        // extras and valores add one more column list and its values, each with a leading comma:
        // extras "X" and valores "1" become ", X" and ", 1". LOGIN and NOME both take the login
        // text.
        Sql(QString("insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, SENHA%1) values (%2, '%3', '%3', "
                    "'S', 0, '%4'%5)")
                .arg(extras.isEmpty() ? QString() : ", " + extras)
                .arg(usuario)
                .arg(login, Cript(senha), valores.isEmpty() ? QString() : ", " + valores));
        Sql(QString("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (%1, 1, 1, 'S')")
                .arg(usuario));
    }
    // The assertion ends only this helper; the calling test goes on after a failed statement.
    void Sql(const QString& comando) {
        ASSERT_TRUE(conexao->ExecutaDML(comando))
            << comando.toStdString() << ": " << conexao->GetMensagemErro().toStdString();
    }
    int Inteiro(const QString& consulta) { return conexao->ExecutaSQLInteger(consulta); }
    QString Texto(const QString& consulta) { return conexao->ExecutaSQLString(consulta); }
    // The entries of the login's log, without their date and time (a text may span lines).
    QStringList LogLogin() const {
        QFile f(QDir(pasta.path()).filePath("logbrisar.txt"));
        QStringList entradas;
        if (!f.open(QIODevice::ReadOnly)) return entradas;
        const QRegularExpression inicio(R"(^\[\d\d/\d\d/\d{4}\] \[\d\d:\d\d:\d\d\] : )",
                                        QRegularExpression::MultilineOption);
        const QString texto = QString::fromUtf8(f.readAll());
        QRegularExpressionMatchIterator i = inicio.globalMatch(texto);
        QList<QRegularExpressionMatch> marcas;
        while (i.hasNext())
            marcas << i.next();
        for (int k = 0; k < marcas.size(); ++k) {
            const int de = marcas[k].capturedEnd();
            const int ate = k + 1 < marcas.size() ? marcas[k + 1].capturedStart() : texto.size();
            QString e = texto.mid(de, ate - de);
            if (e.endsWith('\n')) e.chop(1);
            entradas << e;
        }
        return entradas;
    }

    // pasta is declared first, so it is destroyed after every other member, including the database
    // held by db.
    QTemporaryDir pasta;
    QString anterior;
    testsupport::TestDatabase db;
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmGeralBD> bd;
    std::unique_ptr<TfrmTela> tela;
    std::unique_ptr<TfrmLogin> login;
};

#pragma once

// The real program started from a folder of its own, as an installation holds it: the program, its libraries,
// the key file and the set-up files (the folder is the server folder and the update folder too) over an
// embedded database of the test. Interactive runs send their dialogs to "dialogos.txt" of the folder
// (PELMAR_DIALOGOS_LOG) unless a test asks for the real dialogs.
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/test_database.h"
#include "utilities/zubo_utils.h"

class Pelmar : public ::testing::Test {
protected:
    void SetUp() override {
        QDir origem(testsupport::binDir());
        QStringList arquivos = origem.entryList({"lib*.so"}, QDir::Files);
        arquivos << "pelmar"
                 << "embaralha.dat";
        for (const QString& a : arquivos)
            ASSERT_TRUE(QFile::copy(origem.filePath(a), Caminho(a))) << a.toStdString();
        QFile::setPermissions(Caminho("pelmar"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        chave = Caminho("pelmar.key");
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);

        // The program folder is the server folder and the update folder too.
        Escreve("brisar.ini", pasta.path() + "\n");
        Conexao(db.path());
        Escreve("senhabd.dat", EmbaralhaTexto("masterkey"));
        Escreve("memoria.txt", "[MEMORIA]=85\n");
        db.isql(DadosIniciais());
    }
    void TearDown() override { qunsetenv("PELMAR_KEY_FILE"); }
    // The rows the database starts with (after the schema); the key file exists already.
    virtual QString DadosIniciais() const { return Dados(); }
    // The demo data as the run command writes it (the files of schema/demo), passwords not yet set.
    static QString DadosDemo() {
        QStringList arquivos;
        for (QDirIterator i(testsupport::sourceDir() + "/schema/demo", {"*.sql"}, QDir::Files); i.hasNext();)
            arquivos << i.next();
        arquivos.sort();
        QString script = "set names utf8;\n";
        for (const QString& a : arquivos)
            script += "input '" + a + "';\ncommit;\n";
        return script;
    }
    // The company, dealer and user of the runs, and the scheduled conversion.
    static QString Dados() {
        const rtl::TDateTime fechamento = rtl::IncDay(PrimeiroDiaMes(rtl::Date()), -1);
        return QString("insert into GER_EMPRESA (EMPRESA) values (1);\n"
                       "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, CRITERIO_SEGURANCA_SENHA) "
                       "values (1, 1, 'AUTO SUL LTDA', 0);\n"
                       "insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, '%1');\n"
                       "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, SENHA) "
                       "values (1, 'ADMIN', 'Administrador', 'S', 0, '%2');\n"
                       "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (1, 1, 1, 'S');\n"
                       "insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, PERIODO, "
                       "ULTIMA_GERACAO) values (982000, 1, 'Form1', 'pnlConversor', 'btnGerar', 'M', "
                       "'2024-01-31 08:00:00');\n"
                       "update GER_DBVERSAO set ATUALIZADO = 'N';\ncommit;\n")
            .arg(rtl::FormatDateTime("yyyy-mm-dd", fechamento), Cript("demo123"));
    }

    QString Caminho(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }
    void Escreve(const QString& nome, const QString& texto) {
        QFile f(Caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    void Conexao(const QString& banco) {
        Escreve("conexao.dat",
                QString("[BANCODADOS]=INTERBASE\n[DATABASE]=%1\n[DIRATUALIZACAO]=%2/\n").arg(banco, pasta.path()));
    }
    // Starts the program; its dialogs go to "dialogos.txt" of the folder.
    void Inicia(QProcess& p, const QStringList& parametros, const QStringList& ambiente = {}) {
        p.setProgram(Caminho("pelmar"));
        p.setArguments(parametros);
        p.setWorkingDirectory(pasta.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PELMAR_DIALOGOS_LOG", Caminho("dialogos.txt"));
        for (const QString& v : ambiente)
            env.insert(v.section('=', 0, 0), v.section('=', 1));
        p.setProcessEnvironment(env);
        p.start();
    }
    // Runs the program to its end. Returns the exit code.
    int Executa(const QStringList& parametros, const QStringList& ambiente = {}) {
        QProcess p;
        Inicia(p, parametros, ambiente);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end: " << p.readAllStandardError().toStdString();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The entries of a log file without their date and time.
    QStringList Log(const QString& nome) const {
        QFile f(Caminho(nome));
        QStringList linhas;
        if (!f.open(QIODevice::ReadOnly)) return linhas;
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            linhas << l.section("] : ", 1);
        return linhas;
    }
    QString Valor(const QString& consulta) {
        const QString saida = db.isql("set heading off;\n" + consulta + ";\n");
        return saida.trimmed();
    }

    QTemporaryDir pasta;
    testsupport::TestDatabase db;
    QString chave;
};

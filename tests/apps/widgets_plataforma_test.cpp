// The real program on a machine whose locale is not Portuguese (LANG=C), on the demo database, driven through the
// test agent: the date picker's calendar and the file dialog speak Portuguese, and the wheel turned over every
// control of the company and dealer form leaves the record as it was.
#include <csignal>

#include "tests/apps/pelmar_fixture.h"
#include "tests/support/agente_teste.h"

namespace {

class WidgetsPlataforma : public Pelmar {
protected:
    // The demo data as the run command writes it, ADMIN's password enciphered.
    QString DadosIniciais() const override {
        QString script = DadosDemo();
        // Two states, so that the state's lookup box has a value the wheel could turn to.
        return script + QString("update GER_USUARIO set SENHA = '%1' where LOGIN = 'ADMIN';\n"
                                "insert into GER_ESTADO (UF, NOME) values ('RS', 'RIO GRANDE DO SUL');\n"
                                "insert into GER_ESTADO (UF, NOME) values ('SC', 'SANTA CATARINA');\ncommit;\n")
                            .arg(Cript("demo123"));
    }
    // ADMIN's company and dealer form, under the C locale; Qt's settings of the folder's own.
    bool AbreFormulario(QProcess& p) {
        Inicia(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"},
               agente.Ambiente() + QStringList{"LANG=C", "LC_ALL=", "XDG_CONFIG_HOME=" + pasta.path()});
        return agente.Conecta(p) && agente.Espera("frmMntEmpresaRevenda");
    }
    int Termina(QProcess& p) {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        return p.exitCode();
    }
    // The record of the form is being edited: the navigators' post button is enabled.
    bool Editando() { return agente.Ativo("navRevenda/nbPost") || agente.Ativo("navEmpresa/nbPost"); }

    testsupport::AgenteTeste agente{pasta.path()};
};

TEST_F(WidgetsPlataforma, TheWheelOverTheCompanyFormChangesNothingAndTheCalendarIsPortuguese) {
    QProcess p;
    ASSERT_TRUE(AbreFormulario(p));
    ASSERT_TRUE(agente.Espera("navEmpresa/nbPost"));
    ASSERT_FALSE(Editando());
    // An unfocused lookup combo box and numeric edit, then every control of every page.
    agente.Aba("Endereço");
    ASSERT_EQ(agente.Texto("lkpUF"), "RIO GRANDE DO SUL");
    agente.Roda("lkpUF");
    EXPECT_EQ(agente.Texto("lkpUF"), "RIO GRANDE DO SUL");
    agente.Aba("Parâmetros");
    agente.Aba("Geral");
    const QString issqn = agente.Texto("dbPCT_ISSQN");
    agente.Roda("dbPCT_ISSQN");
    EXPECT_EQ(agente.Texto("dbPCT_ISSQN"), issqn);
    EXPECT_FALSE(Editando());
    agente.Roda("frmMntEmpresaRevenda");
    EXPECT_FALSE(Editando());
    agente.Aba("Endereço");
    EXPECT_EQ(agente.Texto("lkpUF"), "RIO GRANDE DO SUL");
    EXPECT_EQ(Log("dialogos.txt"), QStringList());

    // The calendar of the processing date, typed as 14/12/2026 (the record is edited from here on).
    agente.Aba("Propriedades");
    agente.Escreve("dbDTA_PROCESSAMENTO", "14122026\r");
    agente.Clica("dbDTA_PROCESSAMENTO/FButton");
    ASSERT_TRUE(agente.Espera("Calendario"));
    EXPECT_EQ(agente.Texto("Calendario/qt_calendar_monthbutton"), "dezembro");
    QStringList dias = agente.Colunas("Calendario/qt_calendar_calendarview", 0);
    dias.removeAll(QString());
    EXPECT_EQ(dias, QStringList({"dom.", "seg.", "ter.", "qua.", "qui.", "sex.", "sáb."}));
    EXPECT_EQ(Termina(p), 143);
}

TEST_F(WidgetsPlataforma, TheFileDialogWritesItsTypesAndDatesInPortuguese) {
    ASSERT_TRUE(QDir(pasta.path()).mkdir("notas"));
    QFile lote(Caminho("lote.bmp"));
    ASSERT_TRUE(lote.open(QIODevice::WriteOnly));
    lote.write("BM");
    lote.flush();
    ASSERT_TRUE(lote.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)), QFileDevice::FileModificationTime));
    lote.close();

    QProcess p;
    ASSERT_TRUE(AbreFormulario(p));
    agente.Aba("NF-e");
    agente.Aba("Outras Informações NF-e");
    agente.Clica("btnCarregaLOGOMARCA");
    ASSERT_TRUE(agente.Espera("treeView"));
    const QDeadlineTimer prazo(30000);
    QStringList nomes;
    while (!(nomes = agente.Linhas("treeView")).contains("lote.bmp") && !prazo.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(nomes.contains("notas")) << nomes.join(' ').toStdString();
    EXPECT_EQ(agente.Colunas("treeView", nomes.indexOf("notas")).value(2), "Pasta");
    const QStringList arquivo = agente.Colunas("treeView", nomes.indexOf("lote.bmp"));
    EXPECT_EQ(arquivo.mid(2), QStringList({"Arquivo BMP", "14/12/2026 10:30"}));
    EXPECT_EQ(Termina(p), 143);
}

} // namespace

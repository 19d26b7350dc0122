#pragma once

// The record pickers' tests: a database with small tables of their own (text, integer and compound keys),
// the scripted dialog service, the shared settings reset before each test, the DataSnap way through the
// in-process proxy, and a helper that answers the modal selection form.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "components/frm_find_registro.h"
#include "connection/conexao_server_client.h"
#include "connection/dbx_transporte.h"
#include "connection/dm_conexao_server.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/sql_connection_test.h"
#include "utilities/zubo_utils.h"

namespace pickertest {

class PickerTest : public testsupport::SqlConnectionTest {
public:
    static void SetUpTestSuite() {
        SuiteDatabaseTest::SetUpTestSuite();
        db_->isql("create table TST_UF (UF varchar(2) not null primary key, NOME varchar(40));\n"
                  "create table TST_COR (COR integer not null primary key, DES_COR varchar(40), INATIVO_CONSULTAS "
                  "varchar(1));\n"
                  "create table TST_LOJA (EMPRESA integer not null, REVENDA integer not null, NOME varchar(40),\n"
                  "  constraint PK_TST_LOJA primary key (EMPRESA, REVENDA));\n"
                  "commit;\n"
                  "insert into TST_UF values ('SP', 'São Paulo');\n"
                  "insert into TST_UF values ('RJ', 'Rio de Janeiro');\n"
                  "insert into TST_UF values ('RS', 'Rio Grande do Sul');\n"
                  "insert into TST_UF values ('MG', 'Minas Gerais');\n"
                  "insert into TST_COR values (3, 'Azul', 'N');\n"
                  "insert into TST_COR values (1, 'Branco', 'S');\n"
                  "insert into TST_COR values (2, 'Preto', null);\n"
                  "insert into TST_COR values (12, 'Prata', 'N');\n"
                  "insert into TST_LOJA values (1, 1, 'Matriz');\n"
                  "insert into TST_LOJA values (1, 2, 'Canoas');\n"
                  "insert into TST_LOJA values (1, 3, 'Gravataí');\n"
                  "insert into TST_LOJA values (2, 1, 'Caxias');\n"
                  "insert into GER_MENU (MENU, DES_MENU, TIPO_TELA) values (501, 'Cadastro de cores', 'M');\n"
                  "insert into GER_MENU (MENU, DES_MENU, TIPO_TELA) values (502, 'Consulta de cores', 'C');\n"
                  "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (7, 147);\n"
                  "commit;\n");
    }

protected:
    void SetUp() override {
        SqlConnectionTest::SetUp();
        cnx::TecnologiaPadrao.clear();
        cnx::BancoDadosPadrao = "INTERBASE";
        cnx::RemoteServerPadrao = nullptr;
        cnx::ConexaoServerClientPadrao = nullptr;
        cnx::UltimoMenuTipoTela = 0;
        cnx::UltimoMenuTipoTelaM = false;
        iPbMenuAtual = 0;
    }
    void TearDown() override {
        cnx::TecnologiaPadrao.clear();
        cnx::RemoteServerPadrao = nullptr;
        cnx::ConexaoServerClientPadrao = nullptr;
        proxy.reset();
        transporte.reset();
        servidor.reset();
        iPbMenuAtual = 0;
        SqlConnectionTest::TearDown();
    }

    // The components' DataSnap way: the connection server module in-process, reached through the proxy.
    void UsaDataSnap() {
        sessao.vBancoDados = "INTERBASE";
        servidor = std::make_unique<cnx::TdmConexaoServer>(nullptr, conn.get(), &sessao);
        transporte = std::make_unique<cnx::TDBXConnectionEmProcesso>(servidor.get());
        proxy = std::make_unique<cnx::TdmConexaoServerClient>(transporte.get());
        cnx::TecnologiaPadrao = "DATASNAP";
        cnx::RemoteServerPadrao = servidor.get();
        cnx::ConexaoServerClientPadrao = proxy.get();
    }

    // Answers the selection form when it shows: runs the action on it, then OK (or Cancelar). Returns a flag
    // that tells whether the form appeared.
    std::shared_ptr<bool> Responde(std::function<void(TfrmFindRegistro*)> acao, bool confirma = true) {
        auto apareceu = std::make_shared<bool>(false);
        auto* timer = new QTimer(&donoTimers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [=] {
            auto* form = qobject_cast<TfrmFindRegistro*>(QApplication::activeModalWidget());
            if (!form || form->objectName() != "frmFindRegistro") return;
            timer->stop();
            *apareceu = true;
            if (acao) acao(form);
            confirma ? form->accept() : form->reject();
        });
        timer->start();
        return apareceu;
    }

    ui::ScriptedDialogsGuard dialogs;
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexaoServer> servidor;
    std::unique_ptr<cnx::TDBXConnectionEmProcesso> transporte;
    std::unique_ptr<cnx::TdmConexaoServerClient> proxy;
    QObject donoTimers;
};

} // namespace pickertest

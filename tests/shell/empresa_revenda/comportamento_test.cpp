// The form's behaviour: close refused with unsaved rows, the navigators' checks in their order, the EIS
// mapping, the dependent controls and provider rules (one row each), the menu switch and the monitor box.

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "components/date_picker.h"
#include "connection/dm_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "tests/shell/empresa_revenda/empresa_revenda_fixture.h"

using namespace empresa_revenda;

namespace {

// The required-fields warning starts with this text, including the line break; the tests append
// the caption of each missing field.
const QString kObrigatorio = QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\n");

class ComportamentoTest : public EmpresaRevendaFixture {
protected:
    // Runs the query on the connection, outside the form. Each row becomes its values joined by
    // '|', with nulls written as "null"; a row 7, 3, 1, 1 gives "7|3|1|1".
    QStringList Linhas(const QString& sql) {
        QStringList out;
        const dal::TQueryResult r = conexao->SQLConnection->Query(sql, {});
        for (const auto& row : r.Rows.Rows) {
            QStringList v;
            for (const QVariant& x : row.Values) v << (x.isNull() ? QStringLiteral("null") : x.toString());
            out << v.join('|');
        }
        return out;
    }
    // Mapping rows sorted by the EIS company and dealer codes, with their two flag columns.
    QStringList Eis() { return Linhas("select EMPRESA, REVENDA, EMPRESA_BRISAR, REVENDA_BRISAR from EIS_REVENDA order by 1, 2"); }
    // A widget by name, or a group as "page|caption".
    QWidget* Alvo(const QString& nome) {
        // "page|caption" is split at its first '|': "NF-e>Parâmetros|Download de NF-e destinadas"
        // gives page "NF-e>Parâmetros" and that group caption.
        if (nome.contains('|')) return form->Construtor().Grupo(nome.section('|', 0, 0), nome.section('|', 1));
        return Caixa<QWidget>(nome);
    }
    // Reads the current dealer row in the form's data set, so changes not yet posted are seen.
    QString Campo(const char* coluna) { return geral->cdsRevenda->FieldByName(coluna)->AsString(); }
    // Clicks a check box or option as a user would (on its text: a wide box's middle may be blank).
    void Marca(const char* nome) {
        auto* b = Caixa<QAbstractButton>(nome);
        // A missing button fails with its name and stops the helper before the click.
        ASSERT_TRUE(b) << nome;
        Ve(b);
        b->click();
    }
};

TEST_F(ComportamentoTest, CloseIsRefusedWhileTheCompanyOrTheDealerIsNotSaved) {
    Abre();
    // Only the company is in edit here, so close is refused with a single warning that names
    // EMPRESA.
    geral->cdsEmpresa->Edit();
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs->texts(), QStringList{"Registro ainda não foi gravado. Tabela [EMPRESA]"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Warning);
    dialogs->clear();

    // A dealer typed in and not posted, through a company page's close button; both held: company first.
    MostraPagina("&Propriedades");
    Digita(Caixa<QWidget>("dbNOME_FANTASIA"), "PENDENTE");
    // With both data sets pending, the close button on a company page gives two warnings, the
    // company's first.
    form->btnFechaJanela.at(1)->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs->texts(), QStringList({"Registro ainda não foi gravado. Tabela [EMPRESA]",
                                             "Registro ainda não foi gravado. Tabela [REVENDA]"}));
    dialogs->clear();
    // With the company cancelled, the dealer alone still holds the close and stays in edit.
    geral->cdsEmpresa->Cancel();
    form->close();
    EXPECT_EQ(dialogs->texts(), QStringList{"Registro ainda não foi gravado. Tabela [REVENDA]"});
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    dialogs->clear();

    // Once both are cancelled the form closes without a dialog, and the typed name was never
    // stored: the column still holds MATRIZ.
    geral->cdsRevenda->Cancel();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(Valor("NOME_FANTASIA").toString(), "MATRIZ");
}

TEST_F(ComportamentoTest, TheDealerNavigatorChecksRunInTheirOrder) {
    // An empty customer code makes check 1 fire on every later post and cancel.
    Sql("update GER_REVENDA set CLIENTE = null where REVENDA = 1");
    Abre();
    // 1. No customer code: a warning, and the post goes on.
    MostraPagina("&Propriedades");
    Digita(Caixa<QWidget>("dbNOME_FANTASIA"), "SEM CLIENTE");
    // Check 1 only warns: the post still goes through and the typed name is stored.
    Grava();
    ASSERT_EQ(dialogs->texts(), QStringList{kObrigatorio + "Código de Cliente"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Warning);
    EXPECT_EQ(Valor("NOME_FANTASIA").toString(), "SEM CLIENTE");
    dialogs->clear();

    // 2. Periodic change without days: the cancel is refused as well, after check 1.
    MostraPagina("P&arâmetros>Troca de Senha / Banco de Dados");
    // Ticking periodic change with no day count makes even the cancel fail. The two warnings come
    // in check order and the row stays in edit.
    Marca("dbTROCA_SENHA_PERIODICA");
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(dialogs->texts(),
              QStringList({kObrigatorio + "Código de Cliente", kObrigatorio + "Quantidade de dias para troca da senha"}));
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    dialogs->clear();
    Digita(Caixa<QWidget>("dbQTDE_DIAS_TROCA_SENHA"), "30");
    MostraPagina("&Propriedades");
    Digita(Caixa<QWidget>("dbCLIENTE"), "77");
    // With the days and the customer code filled in, the post passes both checks and shows no
    // dialog.
    Grava();
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    EXPECT_EQ(Valor("QTDE_DIAS_TROCA_SENHA").toInt(), 30);
    EXPECT_EQ(Valor("TROCA_SENHA_PERIODICA").toString(), "S");

    // 4. The services form's series equal to the parts form's: the post stops on the services form box;
    //    a cancel is not held by it.
    Sql("update GER_FORMULARIO_CAPA set SERIE = '1' where FORMULARIO = 102");
    MostraPagina("&Formulários");
    geral->cdsRevenda->Edit();
    // The fields are set on the data set directly, not through the boxes, and the post is started
    // from another page.
    geral->cdsRevenda->FieldByName("MODELO_NFPECAS")->SetAsInteger(101);
    geral->cdsRevenda->FieldByName("MODELO_NFPRESTSERV")->SetAsInteger(102);
    geral->cdsRevenda->FieldByName("GERA_NFSE_APOS_CUPOM")->SetAsString("S");
    MostraPagina("&Propriedades");
    Grava();
    // Check 4 shows one information dialog, moves to the forms page and focuses the services model
    // box, leaving the row in edit.
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts().at(0).startsWith("Atenção! A série do formulário informado no campo < Nota Fiscal "
                                                  "de Prestação de Serviços: > Terá que ser Diferente"));
    EXPECT_TRUE(dialogs->texts().at(0).endsWith("\r\nIsto é necessário para evitar erros com os validadores do "
                                                "Sintegra / Sped Fiscal!"));
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    EXPECT_EQ(form->pgcRevenda->currentWidget(), form->Construtor().Pagina("&Formulários"));
    EXPECT_EQ(QApplication::focusWidget(), Caixa<QWidget>("dbMODELO_NFPRESTSERV"));
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    dialogs->clear();
    // The cancel is not held by check 4: the row returns to browse with no dialog.
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

// A save the data module refuses shows its own message only; one click on Cancel then drops the pending
// row without a further dialog, as it does for an existing row being edited.
TEST_F(ComportamentoTest, OneCancelAfterARefusedSaveDropsThePendingRowSilently) {
    Abre();
    const int antes = geral->cdsRevenda->RecordCount();
    MostraPagina("&Propriedades");
    // A new dealer whose CNPJ the data module refuses; the post shows only that message and leaves
    // the row in insert.
    form->navRevenda->BtnClick(nbInsert);
    Digita(Caixa<QWidget>("dbREVENDA"), "9");
    Digita(Caixa<QWidget>("dbNOME_FANTASIA"), "NOVA");
    Digita(Caixa<QWidget>("dbCLIENTE"), "90");
    Digita(Caixa<QWidget>("dbCNPJ"), "11111111111111");
    Grava();
    EXPECT_EQ(dialogs->texts(), QStringList{"CNPJ informado não é válido."});
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsInsert);
    dialogs->clear();
    // The button is found by its object name and clicked as a user would.
    auto* cancelar = form->navRevenda->findChild<QAbstractButton*>("nbCancel");
    ASSERT_TRUE(cancelar);
    Clica(cancelar);
    // After that single cancel the pending row is gone: browse state, the old row count, no
    // dialog, and Cancel disabled again.
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    EXPECT_EQ(geral->cdsRevenda->RecordCount(), antes);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    EXPECT_FALSE(cancelar->isEnabled());
}

TEST_F(ComportamentoTest, TheCompanyNavigatorsRunTheDaysCheck) {
    // Periodic change is stored on with no day count, so each navigator action below runs the days
    // check.
    Sql("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = null where REVENDA = 1");
    Abre();
    form->navControle->BtnClick(nbRefresh);
    form->navEmpresa->BtnClick(nbEdit);
    // Refresh and Edit each show the warning once, giving two identical texts, and the company
    // never enters edit.
    EXPECT_EQ(dialogs->texts(), QStringList(2, kObrigatorio + "Quantidade de dias para troca da senha"));
    EXPECT_EQ(geral->cdsEmpresa->State(), dal::dsBrowse);
}

TEST_F(ComportamentoTest, TheEisCodesWriteMoveAndRemoveTheMapping) {
    Abre();
    MostraPagina("&Propriedades");
    EXPECT_EQ(form->edtEmpresaEIS->text(), "");
    // Entering a box edits the dealer; a pair writes the mapping and the EIS company.
    Digita(form->edtEmpresaEIS, "7");
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    Digita(form->edtRevendaEIS, "3");
    Grava();
    // The pair 7/3 writes one mapping row with both flags at 1 and adds EIS company 7.
    EXPECT_EQ(Eis(), QStringList{"7|3|1|1"});
    EXPECT_EQ(Linhas("select EMPRESA from EIS_EMPRESA"), QStringList{"7"});
    // Another pair moves it; the EIS company is not added twice.
    Digita(form->edtRevendaEIS, "4");
    Grava();
    // The new dealer code keeps the old row with its flags at 0 and writes 7|4 with flags at 1;
    // EIS_EMPRESA still has a single 7.
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|1|1"}));
    EXPECT_EQ(Linhas("select EMPRESA from EIS_EMPRESA"), QStringList{"7"});
    // The boxes show each dealer's codes.
    geral->cdsRevenda->Next();
    EXPECT_EQ(form->edtEmpresaEIS->text(), "");
    geral->cdsRevenda->First();
    EXPECT_EQ(form->edtEmpresaEIS->text(), "7");
    EXPECT_EQ(form->edtRevendaEIS->text(), "4");
    // A new dealer starts without codes, so that saving it cannot take this dealer's mapping; a cancelled
    // edit shows the stored codes again.
    form->navRevenda->BtnClick(nbInsert);
    EXPECT_EQ(form->edtEmpresaEIS->text(), "");
    EXPECT_EQ(form->edtRevendaEIS->text(), "");
    form->navRevenda->BtnClick(nbCancel);
    dialogs->clear();  // the new dealer's customer-code reminder
    geral->cdsRevenda->First();
    Digita(form->edtEmpresaEIS, "9");
    // Cancelling the edit puts the stored code 7 back in the box and leaves the mapping rows
    // untouched.
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(form->edtEmpresaEIS->text(), "7");
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|1|1"}));
    // A code that is not a number counts as 0: the mapping is removed and none written.
    Digita(form->edtEmpresaEIS, "x7");
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    Grava();
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|0|0"}));
    EXPECT_EQ(form->edtEmpresaEIS->text(), "");  // the boxes show what is stored
    EXPECT_EQ(form->edtRevendaEIS->text(), "");
    Digita(form->edtEmpresaEIS, "7");
    Digita(form->edtRevendaEIS, "4");
    Grava();
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|1|1"}));
    // The dealer code box is emptied; the post again only clears the flags.
    Digita(form->edtRevendaEIS, "");
    QTest::keyClick(form->edtRevendaEIS, Qt::Key_Delete);
    Grava();
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|0|0"}));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();

    // A failure after the old mapping was cleared leaves the old mapping and shows the error.
    Digita(form->edtEmpresaEIS, "7");
    Digita(form->edtRevendaEIS, "4");
    Grava();
    Sql("create exception TST_FALHA_EIS 'EIS recusado'");
    Sql("create trigger TST_EIS_FALHA for EIS_REVENDA before insert as begin exception TST_FALHA_EIS; end");
    Digita(form->edtEmpresaEIS, "8");
    Digita(form->edtRevendaEIS, "1");
    // The 8/1 post fails after the old mapping was cleared, yet 7|4 keeps its flags at 1 and no
    // EIS company 8 appears. One error dialog carries the exception's text.
    Grava();
    EXPECT_EQ(Eis(), QStringList({"7|3|0|0", "7|4|1|1"}));
    EXPECT_EQ(Linhas("select EMPRESA from EIS_EMPRESA"), QStringList{"7"});
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts().at(0).contains("EIS recusado")) << dialogs->texts().at(0).toStdString();
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
}

// One row per rule: the dealer's values before the form opens, the page, the box clicked and what follows.
struct Esperado {
    const char* alvo;  // a widget, a group as "page|caption", or "=COLUMN" for the dealer's column
    const char* valor; // "on"/"off" for enabled, "shown"/"hidden" for visible, a column's text
};
// nome labels the trace, pagina is the page path shown, and clica is the object name of the button
// clicked once.
struct Regra {
    const char* nome;
    const char* antes;  // SET part of an update of dealer 1
    const char* pagina;
    const char* clica;
    QList<Esperado> esperados;
};

TEST_F(ComportamentoTest, EachBoxRuleOnItsClick) {
    // Each row stores its values, shows the page, clicks the box and then checks the results. For
    // example, "rotation cleared" must empty both day columns and disable their boxes, and
    // "contingency SVC" must leave WS_RECEPCAO_DPEC_PRO unchanged.
    const QList<Regra> regras = {
        {"rotation ticked", "TROCA_SENHA_PERIODICA = 'N'", "P&arâmetros>Troca de Senha / Banco de Dados",
         "dbTROCA_SENHA_PERIODICA",
         {{"dbQTDE_DIAS_TROCA_SENHA", "on"}, {"dbQTDE_DIAS_AVISA_TROCA", "on"}, {"dtpDataTrocaSenha", "on"},
          {"btnInicializar", "on"}}},
        {"rotation cleared", "TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, QTDE_DIAS_AVISA_TROCA = 5",
         "P&arâmetros>Troca de Senha / Banco de Dados", "dbTROCA_SENHA_PERIODICA",
         {{"=QTDE_DIAS_TROCA_SENHA", ""}, {"=QTDE_DIAS_AVISA_TROCA", ""}, {"dbQTDE_DIAS_TROCA_SENHA", "off"},
          {"dbQTDE_DIAS_AVISA_TROCA", "off"}, {"dtpDataTrocaSenha", "off"}, {"btnInicializar", "off"}}},
        {"CNPJ check ticked", "OBRIGATORIO_CGCCPF = 'N', USUARIO_NOTIFICACAO_CGCCPF = null",
         "P&arâmetros>Impressão Frente Caixa>Dados", "dbOBRIGATORIO_CGCCPF", {{"=USUARIO_NOTIFICACAO_CGCCPF", "@"}}},
        {"CNPJ check cleared", "OBRIGATORIO_CGCCPF = 'S', USUARIO_NOTIFICACAO_CGCCPF = 2",
         "P&arâmetros>Impressão Frente Caixa>Dados", "dbOBRIGATORIO_CGCCPF", {{"=USUARIO_NOTIFICACAO_CGCCPF", ""}}},
        {"NSU box runs the CNPJ rule", "OBRIGATORIO_CGCCPF = 'S', USUARIO_NOTIFICACAO_CGCCPF = null",
         "P&arâmetros>Impressão Frente Caixa>Dados", "dbIMPRIME_NSU", {{"=USUARIO_NOTIFICACAO_CGCCPF", "@"}}},
        {"DI box runs the CNPJ rule", "OBRIGATORIO_CGCCPF = 'N', USUARIO_NOTIFICACAO_CGCCPF = 2",
         "NF-e>Outras Informações NF-e", "dbIMP_DADOS_DI_NF_SAIDA", {{"=USUARIO_NOTIFICACAO_CGCCPF", ""}}},
        {"CFOP check cleared", "OBRIGATORIO_CFOP = 'S', USUARIO_NOTIFICACAO_CFOP = 2",
         "P&arâmetros>Impressão Frente Caixa>Dados", "dbOBRIGATORIO_CFOP", {{"=USUARIO_NOTIFICACAO_CFOP", ""}}},
        {"freight shared cleared", "FRETE_RATEADO_NOTA = 'S', OBS_FRETE = 1",
         "P&arâmetros>Impressão Frente Caixa>Outras informações", "dbFRETE_RATEADO_NOTA", {{"=OBS_FRETE", ""}}},
        {"ISSQN retention cleared", "CALCULAR_RETENCAO_ISSQN = 'S', IMP_VLRBRUTO_NF_ISSRET = 'S'",
         "P&arâmetros>PIS/COFINS/CSLL/ ISSQN Retido / INSS", "dbCALCULAR_RETENCAO_ISSQN",
         {{"dbIMP_VLRBRUTO_NF_ISSRET", "off"}, {"=IMP_VLRBRUTO_NF_ISSRET", "N"}}},
        {"ISSQN retention ticked", "CALCULAR_RETENCAO_ISSQN = 'N'", "P&arâmetros>PIS/COFINS/CSLL/ ISSQN Retido / INSS",
         "dbCALCULAR_RETENCAO_ISSQN", {{"dbIMP_VLRBRUTO_NF_ISSRET", "on"}}},
        {"gross ISSQN base ticked", "BASE_ISSQN_BRUTA = 'N'", "P&arâmetros>Geral", "dbBASE_ISSQN_BRUTA",
         {{"dbZERAR_VALOR_DESCONTO_NFSE", "on"}}},
        {"gross ISSQN base cleared", "BASE_ISSQN_BRUTA = 'S'", "P&arâmetros>Geral", "dbBASE_ISSQN_BRUTA",
         {{"dbZERAR_VALOR_DESCONTO_NFSE", "off"}}},
        {"expense agreement cleared", "USA_CONVENIO_DESPESAS = 'S', VER_ORCAMENTO_DESPESA = 'S'", "P&arâmetros>Geral",
         "dbUSA_CONVENIO_DESPESAS", {{"=VER_ORCAMENTO_DESPESA", "N"}, {"dbVER_ORCAMENTO_DESPESA", "off"}}},
        {"expense agreement ticked", "USA_CONVENIO_DESPESAS = 'N'", "P&arâmetros>Geral", "dbUSA_CONVENIO_DESPESAS",
         {{"dbVER_ORCAMENTO_DESPESA", "on"}}},
        {"forms option 1 ticked", "IMPRIME_NFSERVICOS_OUTROFORM = 'N', PERGUNTA_SEPARA_PECSERV = 'N', "
                                  "EMITIR_NFE_CONJUGADA = 'S'",
         "&Formulários", "dbIMPRIME_NFSERVICOS_OUTROFORM",
         {{"dbPERGUNTA_SEPARA_PECSERV", "off"}, {"dbEMITIR_NFE_CONJUGADA", "off"}, {"=EMITIR_NFE_CONJUGADA", "N"},
          {"=PERGUNTA_SEPARA_PECSERV", "N"}, {"dbIMPNF_PECSERV_FORM_SEPARADO", "on"}}},
        {"forms option 4 ticked", "IMPRIME_NFSERVICOS_OUTROFORM = 'N', PERGUNTA_SEPARA_PECSERV = 'N', "
                                  "EMITIR_NFE_CONJUGADA = 'N'",
         "&Formulários", "dbEMITIR_NFE_CONJUGADA",
         {{"dbPERGUNTA_SEPARA_PECSERV", "off"}, {"dbIMPRIME_NFSERVICOS_OUTROFORM", "off"}}},
        {"forms option 2 cleared", "PERGUNTA_SEPARA_PECSERV = 'S'", "&Formulários", "dbPERGUNTA_SEPARA_PECSERV",
         {{"dbIMPRIME_NFSERVICOS_OUTROFORM", "on"}, {"dbEMITIR_NFE_CONJUGADA", "on"}}},
        {"download ticked", "DOWNLOAD_NFE = 'N'", "NF-e>Parâmetros", "dbDOWNLOAD_NFE",
         {{"NF-e>Parâmetros|Download de NF-e destinadas", "on"}}},
        {"download cleared", "DOWNLOAD_NFE = 'S'", "NF-e>Parâmetros", "dbDOWNLOAD_NFE",
         {{"NF-e>Parâmetros|Download de NF-e destinadas", "off"}}},
        {"contingency SVC", "NFE_TIPO_CONTINGENCIA = 'D', WS_RECEPCAO_DPEC_PRO = 'http://dpec'", "NF-e>Contingência",
         "dbNFE_TIPO_CONTINGENCIA_S",
         {{"NF-e>Contingência|SVC", "on"}, {"NF-e>Contingência|DPEC", "off"}, {"NF-e>Contingência|TXT", "off"},
          {"=WS_RECEPCAO_DPEC_PRO", "http://dpec"}}},
        {"contingency DPEC", "NFE_TIPO_CONTINGENCIA = 'T'", "NF-e>Contingência", "dbNFE_TIPO_CONTINGENCIA_D",
         {{"NF-e>Contingência|SVC", "off"}, {"NF-e>Contingência|DPEC", "on"}, {"NF-e>Contingência|TXT", "off"}}},
        {"contingency manual", "NFE_TIPO_CONTINGENCIA = 'S'", "NF-e>Contingência", "dbNFE_TIPO_CONTINGENCIA_T",
         {{"NF-e>Contingência|SVC", "off"}, {"NF-e>Contingência|DPEC", "off"}, {"NF-e>Contingência|TXT", "on"}}},
    };
    for (const Regra& r : regras) {
        SCOPED_TRACE(r.nome);
        // Every rule starts over: the form is dropped and the dealer data set closed, so the
        // reopened form reads the row just updated.
        form.reset();
        geral->cdsRevenda->Close();
        Sql(QString("update GER_REVENDA set %1 where EMPRESA = 1 and REVENDA = 1").arg(QString::fromUtf8(r.antes)));
        Abre();
        MostraPagina(QString::fromUtf8(r.pagina));
        Marca(r.clica);
        for (const Esperado& e : r.esperados) {
            const QString alvo = QString::fromUtf8(e.alvo), valor = QString::fromUtf8(e.valor);
            SCOPED_TRACE(alvo.toStdString());
            if (alvo.startsWith('=')) {
                // "@" stands for the current user code from cdsUsuarioCon, and the next line fails
                // if that code is empty, so an empty column cannot pass an "@" check.
                const QString esperado = valor == "@" ? geral->cdsUsuarioCon->FieldByName("USUARIO")->AsString() : valor;
                EXPECT_FALSE(esperado.isEmpty() && valor == "@");
                // mid(1) strips the '=' to get the column name.
                EXPECT_EQ(Campo(alvo.mid(1).toLatin1().constData()), esperado);
                continue;
            }
            QWidget* w = Alvo(alvo);
            ASSERT_TRUE(w);
            // For a widget, a value outside these two pairs checks nothing.
            if (valor == "on" || valor == "off") EXPECT_EQ(w->isEnabled(), valor == "on");
            if (valor == "shown" || valor == "hidden") EXPECT_EQ(w->isVisible(), valor == "shown");
        }
        // The cancel keeps each rule's changes out of the database; no rule may show a dialog.
        geral->cdsRevenda->Cancel();
        EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    }
}

TEST_F(ComportamentoTest, TheSeriesReminderOnTheCouponBoxIsInformationOnly) {
    // With no series on any form, the series check cannot fail, so only the reminder appears.
    Sql("update GER_FORMULARIO_CAPA set SERIE = null");
    Sql("update GER_REVENDA set MODELO_NFPECAS = 101, MODELO_NFPRESTSERV = 102, GERA_NFSE_APOS_CUPOM = 'N' "
        "where REVENDA = 1");
    Abre();
    MostraPagina("P&arâmetros>Impressão Frente Caixa>Outras informações");
    // Ticking the coupon box shows one information dialog and moves the dealer pages to the
    // parameters page.
    Marca("dbGERA_NFSE_APOS_CUPOM");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    EXPECT_EQ(form->pgcRevenda->currentWidget(), form->Construtor().Pagina("P&arâmetros"));
    // The FCI box beside it runs the same reminder.
    Marca("dbFCI_USA_PEPS");
    EXPECT_EQ(dialogs->shown().size(), 2u);
}

struct Prestadora {
    const char* layout;
    const char* prestadora;
    bool dsf, assinatura, tempo, substituicao;
    const char* rotulo;
    int tamanho;
};

TEST_F(ComportamentoTest, TheProviderRulesFollowTheLayoutAndTheProvider) {
    const char* chave = "Chave de Acesso: (Para as prestadoras GOVERNA, TARNEK e prefeitura de Florianópolis)";
    // Every case except EQUIPLANO keeps the access-key label and 50 characters; EQUIPLANO must
    // show another label with a limit of 3, and the empty case falls back to the default.
    const Prestadora casos[] = {
        {"DSF", "OUTRA", true, false, false, false, chave, 50},
        {"ATENDENET", "OUTRA", false, true, false, false, chave, 50},
        {"TARNEK", "TARNEK", false, false, true, true, chave, 50},
        {"ABRASF", "PREFEITURA", false, false, true, false, chave, 50},
        {"ABRASF", "GINFES", false, false, false, true, chave, 50},
        {"EQUIPLANO", "OUTRA", false, false, false, false, "Código Entidade", 3},
        {"", "", false, false, false, false, chave, 50},
    };
    Abre();
    MostraPagina("NFS-e>Prefeitura");
    for (const Prestadora& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + "/" + c.prestadora);
        // The provider is set before the layout, and each box is typed, cleared with Delete,
        // retyped when its text is not empty, then confirmed with Return.
        for (const auto& [caixa, texto] : {std::pair{"dbNFSE_EMPRESA_SERVICO", c.prestadora},
                                           std::pair{"dbNFSE_MODELO_LAYOUT", c.layout}}) {
            Digita(Caixa<QWidget>(caixa), texto);
            QTest::keyClick(Caixa<QWidget>(caixa), Qt::Key_Delete);  // empties the box when nothing was typed
            if (*texto) Digita(Caixa<QWidget>(caixa), texto);
            QTest::keyClick(Caixa<QWidget>(caixa), Qt::Key_Return);
        }
        // The wait-time box and its label must show and hide together.
        EXPECT_EQ(Caixa<QWidget>("dbENVIA_QTD_IGUAL_1_DSF")->isVisible(), c.dsf);
        EXPECT_EQ(Caixa<QWidget>("dbREALIZA_ASSINATURA")->isVisible(), c.assinatura);
        EXPECT_EQ(Caixa<QWidget>("dbTEMPO_CONSULTA_ENVIO")->isVisible(), c.tempo);
        EXPECT_EQ(Caixa<QWidget>("lblTEMPO_CONSULTA_ENVIO")->isVisible(), c.tempo);
        EXPECT_EQ(Caixa<QWidget>("dbPROC_SUBSTITUICAO_NFSE")->isVisible(), c.substituicao);
        EXPECT_EQ(Caixa<QLabel>("lblNFS_AEDF")->text(), QString::fromUtf8(c.rotulo));
        EXPECT_EQ(Caixa<QLineEdit>("dbNFS_AEDF")->maxLength(), c.tamanho);
    }
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(ComportamentoTest, CreationAndShowFollowTheCompanyAndTheDealer) {
    // The integration "M", a municipality with its own NFS-e label, a factory dealer of the make, SAP on.
    Sql("update GER_EMPRESA set TIPOINT_NFE = 'M', INTEGRACAO_SAP = 'S'");
    // The inserted CEP row gives dealer 1's CEP a municipality code, which changes the NFS-e label
    // and its tooltip below.
    Sql("insert into FAT_CEP (CEP, CIDADE, COD_MUNICIPIO) values (88000000, 'FLORIANOPOLIS', 4205407)");
    Sql("update GER_REVENDA set CEP = '88000000', MARCA = 'HYUN', DOWNLOAD_NFE = 'S' where REVENDA = 1");
    Sql("update GER_REVENDA set MARCA = 'FIAT' where REVENDA = 2");
    aplicacao->SetMostrarParametrosVW(true);
    aplicacao->SetBrisarVW(true);
    Abre();
    const auto& c = form->Construtor();
    QTabWidget* nfe = c.SubPaginas("NF-e");
    // With integration "M" this NF-e sub-page's tab is visible.
    EXPECT_TRUE(nfe->isTabVisible(nfe->indexOf(c.Pagina("NF-e>Sivorn Tarnek NFe"))));
    MostraPagina("NF-e>e-Mail");
    EXPECT_FALSE(Caixa<QWidget>("dbNFE_ENVIA_EMAIL_2")->isVisible());
    EXPECT_EQ(c.Grupo("NF-e>e-Mail", "Configuração de E-mail:")->title(), "Configuração de envio E-mail:");
    EXPECT_EQ(Caixa<QLabel>("lblNFS_AEDF")->text(), "Número da AEDF:");
    EXPECT_EQ(Caixa<QLabel>("lblNFS_AEDF")->toolTip(),
              "Número da Autorização para Emissão de Documentos Fiscais Eletrônicos.");
    MostraPagina("NF-e>Parâmetros");
    EXPECT_TRUE(c.Grupo("NF-e>Parâmetros", "Download de NF-e destinadas")->isEnabled());
    MostraPagina("&Formulários");
    EXPECT_TRUE(c.Grupo("&Formulários", "Seleção de Revendas para Imprimir no Rodapé das O.S e Propostas")->isVisible());
    MostraPagina("P&arâmetros>Outros Parâmetros");
    EXPECT_TRUE(c.Grupo("P&arâmetros>Outros Parâmetros", "Tempo máximo de espera por retorno do SAP (em segundos)")
                    ->isVisible());
    // The make's XML box follows the dealer.
    MostraPagina("NFS-e>Principal");
    // The make's XML box is shown for dealer 1's make and hidden once the cursor moves to dealer
    // 2.
    EXPECT_TRUE(Caixa<QWidget>("dbNFSE_XML_HYUNDAI")->isVisible());
    geral->cdsRevenda->Next();
    EXPECT_FALSE(Caixa<QWidget>("dbNFSE_XML_HYUNDAI")->isVisible());
    // Showing the parameters page selects its first page; the company area is taller on its third page.
    form->pgcRevenda->setCurrentWidget(c.Pagina("&Propriedades"));
    // Sub-page 3 is selected while another page is shown; showing the parameters page then selects
    // sub-page 0 again.
    c.SubPaginas("P&arâmetros")->setCurrentIndex(3);
    form->pgcRevenda->setCurrentWidget(c.Pagina("P&arâmetros"));
    EXPECT_EQ(c.SubPaginas("P&arâmetros")->currentIndex(), 0);
    // The company area is taller on index 2 and returns to the same height on index 1.
    const int altura = form->pgcEmpresa->height();
    form->pgcEmpresa->setCurrentIndex(2);
    EXPECT_GT(form->pgcEmpresa->height(), altura);
    form->pgcEmpresa->setCurrentIndex(1);
    EXPECT_EQ(form->pgcEmpresa->height(), altura);
    form->pgcEmpresa->setCurrentIndex(0);
    // A new dealer: its first pages and its code box.
    MostraPagina("NF-e>e-Mail");
    // Insert, started from an NF-e sub-page, moves to the properties page and focuses the dealer
    // code box.
    form->navRevenda->BtnClick(nbInsert);
    EXPECT_EQ(form->pgcRevenda->currentWidget(), c.Pagina("&Propriedades"));
    EXPECT_EQ(QApplication::focusWidget(), Caixa<QWidget>("dbREVENDA"));
    // Cancelling the new dealer runs the checks too: the customer code's reminder.
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(dialogs->texts(), QStringList{kObrigatorio + "Código de Cliente"});
}

TEST_F(ComportamentoTest, WithoutTheFlagsTheFooterGroupIsHiddenAndACepNotANumberHasNoMunicipality) {
    // A CEP with a letter is not a number, so no municipality is found and the label keeps its
    // default text.
    Sql("update GER_REVENDA set CEP = '88A00-000' where REVENDA = 1");
    Abre();
    MostraPagina("&Formulários");
    EXPECT_FALSE(form->Construtor()
                     .Grupo("&Formulários", "Seleção de Revendas para Imprimir no Rodapé das O.S e Propostas")
                     ->isVisible());
    EXPECT_TRUE(Caixa<QLabel>("lblNFS_AEDF")->text().startsWith("Chave de Acesso:"));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(ComportamentoTest, TheFactoryDealerSwitchesTheMenuAtOnceAndACancelKeepsIt) {
    // The menu row starts inactive and dealer 1 is a factory dealer.
    Sql("insert into GER_MENU (MENU, DES_MENU, ATIVO) values (45850, 'MONTADORA', 'N')");
    Sql("update GER_REVENDA set REVENDA_MONTADORA = 'S' where REVENDA = 1");
    Abre();
    MostraPagina("P&arâmetros>Outros Parâmetros");
    // Ticking this box writes ATIVO at once, and the cancel that follows does not undo it.
    Marca("dbUSA_NOTA_FISCAL_GAUCHA");
    EXPECT_EQ(Texto("select ATIVO from GER_MENU where MENU = 45850"), "S");
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(Texto("select ATIVO from GER_MENU where MENU = 45850"), "S");
    // Turning the factory flag off switches it off, at once as well.
    Caixa<QAbstractButton>("dbREVENDA_MONTADORA")->click();
    EXPECT_EQ(Texto("select ATIVO from GER_MENU where MENU = 45850"), "N");
    form->navRevenda->BtnClick(nbCancel);
    // A failing switch shows the connection's error.
    Sql("create exception TST_MENU 'menu travado'");
    Sql("create trigger TST_MENU_FALHA for GER_MENU before update as begin exception TST_MENU; end");
    Marca("dbUSAR_4DECIMAIS_PECAS");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->texts().at(0).contains("menu travado")) << dialogs->texts().at(0).toStdString();
    form->navRevenda->BtnClick(nbCancel);
}

TEST_F(ComportamentoTest, TheMonitorBoxTurnsTheTraceOnAndOff) {
    Abre();
    MostraPagina("&Propriedades");
    EXPECT_FALSE(form->chkLogaSQL->isChecked());
    // Ticking the box activates the monitor on the connection; a query then fills the trace, and
    // unticking stops the monitor and empties the trace.
    Marca("chkLogaSQL");
    EXPECT_TRUE(conexao->SQLMonitor1->Active());
    EXPECT_EQ(conexao->SQLMonitor1->SQLConnection(), conexao->SQLConnection);
    Texto("select count(*) from GER_MARCA");
    EXPECT_FALSE(conexao->SQLMonitor1->TraceList.isEmpty());
    Marca("chkLogaSQL");
    EXPECT_FALSE(conexao->SQLMonitor1->Active());
    EXPECT_TRUE(conexao->SQLMonitor1->TraceList.isEmpty());
    // The box shows the monitor's state whenever its page is shown.
    conexao->HabilitaMonitor(true);
    MostraPagina("&Endereço");
    MostraPagina("&Propriedades");
    EXPECT_TRUE(form->chkLogaSQL->isChecked());
    conexao->HabilitaMonitor(false);
}

}  // namespace

// The form's frame: pages and captions, what it hides and shows at creation, its lists and neighbour data
// sets, the head-office dealer's choices, the password boxes, the fixed command and the screenshots.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "components/edit_sel_registro.h"
#include "platform/data/client_dataset.h"
#include "tests/shell/empresa_revenda/empresa_revenda_fixture.h"

using namespace empresa_revenda;

namespace {

class FormularioTest : public EmpresaRevendaFixture {
protected:
    QStringList Abas(QTabWidget* pgc) {
        QStringList l;
        for (int i = 0; i < pgc->count(); ++i)
            if (pgc->isTabVisible(i)) l << pgc->tabText(i);
        return l;
    }
    QLineEdit* Senha(const QString& coluna) { return Caixa<QLineEdit>("db" + coluna); }
};

TEST_F(FormularioTest, OpensWithEveryPageAndCaption) {
    Abre();
    EXPECT_EQ(form->windowTitle(), "Manutenção de Empresas e Revendas");
    EXPECT_TRUE(form->isModal());
    EXPECT_EQ(Abas(form->pgcEmpresa), QStringList({"Empresas", "Mobile", "Controle Versão/Certificado"}));
    EXPECT_EQ(Abas(form->pgcRevenda),
              QStringList({"&Propriedades", "&Endereço", "P&arâmetros", "NF-e", "NFS-e", "NFC-e", "&Formulários",
                           "&Códigos Padrão", "A&rquivos", "A&genda de Processos", "iCarros", "Checkauto"}));
    const auto& c = form->Construtor();
    EXPECT_EQ(Abas(c.SubPaginas("P&arâmetros")),
              QStringList({"Geral", "Outros Parâmetros", "Troca de Senha / Banco de Dados",
                           "PIS/COFINS/CSLL/ ISSQN Retido / INSS", "Impressão Frente Caixa", "SMS", "PAF-ECF",
                           "NT 2015/003"}));
    EXPECT_EQ(Abas(c.SubPaginas("P&arâmetros>Impressão Frente Caixa")), QStringList({"Dados", "Outras informações"}));
    // The integration's own page only for a company whose NF-e integration is "M".
    EXPECT_EQ(Abas(c.SubPaginas("NF-e")),
              QStringList({"Parâmetros", "e-Mail", "Outras Informações NF-e", "Configuração de Acesso", "Contingência"}));
    // The cancellation reasons sit on an NFS-e page that is not shown.
    EXPECT_EQ(Abas(c.SubPaginas("NFS-e")), QStringList({"Principal", "Outras Informações NFS-e", "Prefeitura",
                                                        "E-Mail", "Observações Padrões"}));
    EXPECT_EQ(c.SubPaginas("NFS-e")->count(), 6);
    EXPECT_TRUE(c.Pagina("NFS-e>Motivo Cancelamento")->isAncestorOf(form->pnlMotivoCancelamento));
    // Each page control starts on its first page; the dealer list shows the trade names.
    for (QTabWidget* pgc : form->findChildren<QTabWidget*>()) EXPECT_EQ(pgc->currentIndex(), 0);
    EXPECT_EQ(form->grpRevendas->title(), "Revendas [Matriz e Filiais]");
    EXPECT_EQ(form->grdRevendas->model()->rowCount(), 2);
    // Labels keep their spelling; the company code is read-only and takes 7 characters on both pages.
    EXPECT_EQ(Caixa<QLabel>("lblNFSE_OBS_OUTRASINF")->text(), "Imprmir no campo Outras Informações do RPS");
    EXPECT_EQ(Caixa<QAbstractButton>("dbARREDONDA_ISSQN")->text(), "Arrendondar o valor de ISSQN");
    for (const char* nome : {"dbEMPRESA", "dbEMPRESA_2"}) {
        EXPECT_TRUE(Caixa<QLineEdit>(nome)->isReadOnly());
        EXPECT_EQ(Caixa<QLineEdit>(nome)->maxLength(), 7);
        EXPECT_EQ(Caixa<QLineEdit>(nome)->text(), "1");
    }
    // The hidden "Revenda Montadora ?" box exists; the boxes bound to no column too.
    MostraPagina("P&arâmetros>Outros Parâmetros");
    EXPECT_FALSE(Caixa<QWidget>("dbREVENDA_MONTADORA")->isVisible());
    for (const char* nome : {"edtEmpresaEIS", "edtRevendaEIS", "chkLogaSQL"}) EXPECT_TRUE(Caixa<QWidget>(nome));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(FormularioTest, TheDealerTypeShowsItsOptionAndTheDatabaseKindHidesTheTablespaces) {
    Sql("update GER_REVENDA set TIPO_MARCA = 'P' where EMPRESA = 1 and REVENDA = 1");
    Abre();
    auto* tipo = Caixa<TDBRadioGroup>("dbTIPO_MARCA");
    ASSERT_TRUE(tipo->Botao("P"));
    EXPECT_TRUE(tipo->Botao("P")->isChecked());
    EXPECT_EQ(tipo->Botao("P")->text(), "Posto de Combustível");
    // Firebird: no tablespace group and no legend for it.
    MostraPagina("P&arâmetros>Troca de Senha / Banco de Dados");
    EXPECT_FALSE(form->Construtor()
                     .Grupo("P&arâmetros>Troca de Senha / Banco de Dados", "Banco de Dados / Tamanho de Tablespaces")
                     ->isVisible());
    EXPECT_FALSE(form->btnLegendaBancoDados->isVisible());
    EXPECT_TRUE(Caixa<QWidget>("dbQTDE_DIAS_TROCA_SENHA")->isVisible());
}

TEST_F(FormularioTest, WithoutTheConversionColumnNeitherTheBoxNorItsNoteIsShown) {
    Abre();
    MostraPagina("P&arâmetros>Geral");
    EXPECT_TRUE(Caixa<QWidget>("dbEH_ENCERRAMES_CONVERSAO")->isVisible());
    EXPECT_EQ(Caixa<QLabel>("lblNotaEH_ENCERRAMES_CONVERSAO")->text(),
              " (Gerencial, Executiva, Histórico Cliente, Est. Intermediário)");
    EXPECT_TRUE(Caixa<QLabel>("lblNotaEH_ENCERRAMES_CONVERSAO")->isVisible());
    form.reset();
    geral->cdsRevenda->Close();
    Sql("alter table GER_REVENDA drop EH_ENCERRAMES_CONVERSAO");
    Abre();
    MostraPagina("P&arâmetros>Geral");
    EXPECT_FALSE(Caixa<QWidget>("dbEH_ENCERRAMES_CONVERSAO")->isVisible());
    EXPECT_FALSE(Caixa<QLabel>("lblNotaEH_ENCERRAMES_CONVERSAO")->isVisible());
    // The rest of the page works: a box is typed in and posted.
    Digita(Caixa<QWidget>("dbTEMPO_NOTA"), "15");
    Grava();
    EXPECT_EQ(Valor("TEMPO_NOTA").toInt(), 15);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(FormularioTest, TheHeadOfficeDealerIsChosenAmongTheSessionCompanysDealersOnly) {
    Sql("insert into GER_EMPRESA (EMPRESA) values (2)");
    Sql("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ) values (2, 7, 'OUTRA', '11222333000343')");
    Abre();
    TDBEditSelRegistro* matriz = form->edtRevendaMatriz;
    EXPECT_EQ(matriz->objectName(), "dbNFS_REVENDA_MATRIZ");
    EXPECT_EQ(matriz->FieldIndex, "REVENDA");
    EXPECT_EQ(matriz->FieldLabel, "NOME_FANTASIA");
    ASSERT_EQ(matriz->Columns().Count(), 2);
    EXPECT_EQ(matriz->Columns()[0].Titulo, "Revenda");
    EXPECT_EQ(matriz->Columns()[0].Tamanho, 3);
    EXPECT_EQ(matriz->Columns()[1].Titulo, "Descrição");
    EXPECT_EQ(matriz->Columns()[1].Tamanho, 30);
    EXPECT_EQ(matriz->CommandText, " select REVENDA, NOME_FANTASIA   from GER_REVENDA  where EMPRESA = 1");
    MostraPagina("NFS-e>Prefeitura");
    matriz->CarregaDados();
    // Dealer 7 of company 2 is not offered: typing it is refused when the box is left.
    Digita(matriz->EditCampo, "7");
    matriz->EditCampoExit();
    EXPECT_TRUE(dialogs->texts().contains("Registro não encontrado!")) << dialogs->texts().join(" | ").toStdString();
    dialogs->clear();
    Digita(matriz->EditCampo, "2");
    EXPECT_EQ(matriz->Rotulo->text(), "FILIAL");
    Grava();
    EXPECT_EQ(Valor("NFS_REVENDA_MATRIZ").toInt(), 2);
}

TEST_F(FormularioTest, FormOptionThreeStandsApartFromTheOthers) {
    Abre();
    MostraPagina("&Formulários");
    QWidget* opcao3 = Caixa<QWidget>("dbIMPNF_PECSERV_FORM_SEPARADO");
    ASSERT_TRUE(opcao3);
    const QString texto = static_cast<QAbstractButton*>(opcao3)->text();
    EXPECT_TRUE(texto.startsWith("3 - ")) << texto.toStdString();
    for (const char* outra : {"dbIMPRIME_NFSERVICOS_OUTROFORM", "dbPERGUNTA_SEPARA_PECSERV", "dbEMITIR_NFE_CONJUGADA"}) {
        Clica(Caixa<QAbstractButton>(outra));
        EXPECT_TRUE(opcao3->isEnabled());
    }
    Clica(opcao3);
    Grava();
    EXPECT_EQ(Valor("IMPNF_PECSERV_FORM_SEPARADO").toString(), "S");
}

TEST_F(FormularioTest, ListsAndNeighbourDataSetsOpenWithTheFormAndCloseWithIt) {
    Abre();
    EXPECT_TRUE(dmFaturamento->cdsCondicaoPagto->Active());
    EXPECT_EQ(dmFaturamento->cdsCondicaoPagto->Params().ParamByName("Empresa")->Value().toInt(), 1);
    EXPECT_TRUE(dmFaturamento->cdsMotivoCanNFSe->Active());
    EXPECT_EQ(dmNotaFiscalEletronica->cdsWebServices->RecordCount(), 2);
    // Sorted as the form lists them.
    dal::TClientDataSet* cfop = dmFaturamento->cdsCodFiscalOperacao;
    cfop->First();
    EXPECT_EQ(cfop->FieldByName("DES_CODFISCAL_OPERACAO")->AsString(), "VENDA");
    // Tax codes of the dealer row's company only, by description.
    dal::TClientDataSet* trib = geral->cdsCodigoTributacao;
    EXPECT_EQ(trib->RecordCount(), 2);
    trib->First();
    EXPECT_EQ(trib->FieldByName("DES_CODIGO_TRIBUTACAO")->AsString(), "ISENTO");
    // The cancellation reasons apply a post at once.
    TDBNavigator* nav = form->navMotivoCancelamento;
    nav->BtnClick(nbInsert);
    dmFaturamento->cdsMotivoCanNFSe->FieldByName("CODIGO")->SetAsString("01");
    dmFaturamento->cdsMotivoCanNFSe->FieldByName("DESCRICAO")->SetAsString("ERRO NA EMISSAO");
    nav->BtnClick(nbPost);
    EXPECT_EQ(Texto("select DESCRICAO from GER_MOTIVO_CAN_NFSE where CODIGO = '01'"), "ERRO NA EMISSAO");
    form->close();
    EXPECT_FALSE(dmFaturamento->cdsCondicaoPagto->Active());
    EXPECT_FALSE(dmNotaFiscalEletronica->cdsWebServices->Active());
    EXPECT_FALSE(geral->FindComponentAs<dal::TClientDataSet>("cdsFormularios")->Active());
}

TEST_F(FormularioTest, PasswordBoxesShowEachDealersPasswordsAndWriteOnlyWhatChanged) {
    const QStringList colunas = TfrmMntEmpresaRevenda::ColunasSenha();
    for (int revenda : {1, 2}) {
        QStringList sets;
        for (const QString& c : colunas)
            sets << QString("%1 = '%2'").arg(c, Cript(QString("%1-%2").arg(c.toLower()).arg(revenda)));
        Sql(QString("update GER_REVENDA set %1 where EMPRESA = 1 and REVENDA = %2").arg(sets.join(", ")).arg(revenda));
    }
    QHash<QString, QString> antes;
    for (const QString& c : colunas) antes[c] = Valor(c).toString();
    Abre();
    for (const QString& c : colunas) {
        EXPECT_EQ(Senha(c)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Senha(c)->text(), c.toLower() + "-1");
    }
    // Moving to the other dealer shows its passwords.
    geral->cdsRevenda->Next();
    for (const QString& c : colunas) EXPECT_EQ(Senha(c)->text(), c.toLower() + "-2");
    geral->cdsRevenda->First();

    // An untouched box writes nothing: the stored ciphertext stays byte for byte; a changed one is stored
    // enciphered and deciphers as typed.
    Sql("delete from GER_LOG_CADASTROS_ITENS");
    dmConexao->HabilitaMonitor(true);
    MostraPagina("P&arâmetros>SMS");
    Digita(Senha("SENHA_SMS"), "Nova#Senha9");
    Digita(Caixa<QWidget>("dbUSUARIO_SMS"), "sms");
    Grava();
    dmConexao->HabilitaMonitor(false);
    for (const QString& c : colunas)
        if (c != "SENHA_SMS") EXPECT_EQ(Valor(c).toString(), antes[c]) << c.toStdString();
    EXPECT_NE(Valor("SENHA_SMS").toString(), antes["SENHA_SMS"]);
    EXPECT_EQ(DeCript(Valor("SENHA_SMS").toString()), "Nova#Senha9");
    // No password in the clear in the SQL trace or the change log.
    QFile monitor(QDir(pasta.path()).filePath("monitor.txt"));
    if (monitor.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(monitor.readAll().contains("Nova#Senha9"));
    }
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_CADASTROS_ITENS where VALOR_ATUAL containing 'Nova#Senha9' "
                      "or VALOR_ANTERIOR containing 'senha_sms'"),
              0);
    // Typing a box back to its stored text leaves the column as it was.
    MostraPagina("NF-e>e-Mail");
    Digita(Senha("NFE_SENHA_EMAIL"), "x");
    Digita(Senha("NFE_SENHA_EMAIL"), "nfe_senha_email-1");
    Grava();
    EXPECT_EQ(Valor("NFE_SENHA_EMAIL").toString(), antes["NFE_SENHA_EMAIL"]);
    // A cancelled edit shows the stored password again.
    Digita(Senha("SENHA_NFSE"), "descartada");
    form->navRevenda->BtnClick(nbCancel);
    EXPECT_EQ(Senha("SENHA_NFSE")->text(), "senha_nfse-1");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(FormularioTest, AStoredPasswordThatDoesNotDecipherShowsAnEmptyBoxAndAWarning) {
    Sql("update GER_REVENDA set SENHA_SMS = 'v1:naoecifrado' where EMPRESA = 1 and REVENDA = 1");
    Abre();
    EXPECT_EQ(Senha("SENHA_SMS")->text(), "");
    ASSERT_EQ(dialogs->texts(), QStringList({"Senha de SENHA_SMS não pode ser lida; digite-a novamente."}));
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Warning);
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    // Typing the password again stores it enciphered.
    MostraPagina("P&arâmetros>SMS");
    Digita(Senha("SENHA_SMS"), "digitada");
    Grava();
    EXPECT_EQ(DeCript(Valor("SENHA_SMS").toString()), "digitada");
}

TEST_F(FormularioTest, TheFixedCommandOpensTheForm) {
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmMntEmpresaRevenda*>(w); f && f->isVisible()) {
                aberto = true;
                f->close();
            }
    });
    tela->ChamaMenu(220100);
    EXPECT_TRUE(aberto);
}

// At the window's size every page shows its boxes whole: nothing is wider than its panel (no sideways
// scrolling; a page taller than its panel scrolls down), labels and wrapped captions get the height of their
// lines, a box made of parts (the key edit with its button and description) holds them whole, and the
// company pages need no scrolling at all, so the company's row is always in view.
TEST_F(FormularioTest, EveryPageFitsTheWindow) {
    Abre();
    const auto& c = form->Construtor();
    for (const QStringList* lista : {&PaginasEmpresa(), &PaginasRevenda()})
        for (const QString& caminho : *lista) {
            if (caminho.endsWith("Motivo Cancelamento")) continue;
            SCOPED_TRACE(caminho.toStdString());
            MostraPagina(caminho);
            QApplication::processEvents();
            auto* rolagem = c.Pagina(caminho)->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(rolagem, nullptr);
            const int largura = rolagem->viewport()->width();
            EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0);
            for (QWidget* w : rolagem->widget()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(rolagem->widget())) continue;
                const QRect onde(w->mapTo(rolagem->widget(), QPoint(0, 0)), w->size());
                EXPECT_LE(onde.right(), largura) << w->objectName().toStdString() << " " << w->metaObject()->className();
                auto* rotulo = qobject_cast<QLabel*>(w);
                if (rotulo && !rotulo->text().isEmpty()) EXPECT_GT(w->width(), 0) << w->objectName().toStdString();
                if ((rotulo && rotulo->wordWrap()) || (qobject_cast<QAbstractButton*>(w) && w->hasHeightForWidth()))
                    EXPECT_GE(w->height(), w->heightForWidth(w->width())) << w->objectName().toStdString();
                for (QWidget* parte : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (parte->isVisibleTo(w) && !parte->isWindow())
                        EXPECT_TRUE(w->rect().contains(parte->geometry()))
                            << w->objectName().toStdString() << " cuts " << parte->objectName().toStdString();
            }
            if (lista == &PaginasEmpresa()) EXPECT_EQ(rolagem->verticalScrollBar()->maximum(), 0);
        }
    MostraPagina("Empresas");
    QLineEdit* codigo = Caixa<QLineEdit>("dbEMPRESA");
    EXPECT_EQ(codigo->text(), "1");
    EXPECT_EQ(codigo->visibleRegion().boundingRect().size(), codigo->size());
}

// For developers (scripts/screenshots.sh): every page of the form as a PNG.
TEST_F(FormularioTest, Screenshots) {
    const QString pasta = qEnvironmentVariable("PELMAR_SCREENSHOTS");
    if (pasta.isEmpty()) GTEST_SKIP() << "PELMAR_SCREENSHOTS not set";
    Abre();
    int n = 0;
    for (const QStringList* lista : {&PaginasEmpresa(), &PaginasRevenda()})
        for (const QString& caminho : *lista) {
            if (caminho.endsWith("Motivo Cancelamento")) continue;
            MostraPagina(caminho);
            QApplication::processEvents();
            QString nome = caminho;
            nome.remove('&').replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
            EXPECT_TRUE(form->grab().save(QDir(pasta).filePath(QString("empresa_revenda_%1_%2.png")
                                                                   .arg(++n, 2, 10, QChar('0'))
                                                                   .arg(nome))));
        }
}

}  // namespace

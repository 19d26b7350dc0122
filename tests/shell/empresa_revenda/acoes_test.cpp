// The form's buttons: the record pickers driven offscreen, pictures and certificate files through the injected
// chooser, the certificate from a store folder, the legends, the initialisation of the last password change and
// the marketplace against its simulator.

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "components/cx_grid_table_view.h"
#include "components/date_picker.h"
#include "components/frm_find_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "tests/shell/empresa_revenda/empresa_revenda_fixture.h"

using namespace empresa_revenda;

namespace {

// Adds to the fixture helpers that answer the modal dialogs a button opens, a stub for the file
// chooser, and file builders over the fixture's temporary folder pasta.
class AcoesTest : public EmpresaRevendaFixture {
protected:
    void TearDown() override {
        // Tests below set these variables; unsetting them keeps a later test from seeing this
        // test's certificate store or simulator.
        qunsetenv("PELMAR_CERT_STORE");
        qunsetenv("TARNEKICARROS_FIXTURES");
        EmpresaRevendaFixture::TearDown();
    }
    // Runs the action on the first modal window of the class that shows, while `gatilho` runs.
    template <class D> bool Quando(std::function<void()> gatilho, std::function<void(D*)> acao) {
        bool visto = false;
        // A modal dialog blocks gatilho in its own event loop, which still fires this timer, so
        // the action runs inside that loop; visto keeps it to a single run.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || visto) return;
            visto = true;
            acao(d);
        });
        timer.start();
        // If no dialog of type D opens, gatilho returns normally and the result is false.
        gatilho();
        return visto;
    }
    // Clicks a button of the form and answers the picker it opens: the keys ticked on entry, then the rows
    // whose key field is in `marcar` ticked (multiple choice) or the first of them made current (single).
    QStringList Escolhe(const char* botao, const QString& campoChave, const QStringList& marcar, bool confirma = true) {
        QStringList marcadas;
        const bool visto = Quando<TfrmFindRegistro>([&] { Caixa<QPushButton>(botao)->click(); },
                                                    [&](TfrmFindRegistro* f) {
            dal::TClientDataSet* ds = f->cdsConsRegistro;
            // A Sel column marks a multiple-choice picker; without one, the picker returns its
            // current row.
            dal::TField* sel = ds->FindField("Sel");
            for (int r = 0; r < ds->ViewCount(); ++r) {
                ds->GotoViewRow(r);
                const QString chave = ds->FieldByName(campoChave)->AsString();
                // The tick on entry is read before it is overwritten, which is how the caller
                // learns what the form handed to the picker.
                if (sel) {
                    if (sel->AsBoolean()) marcadas << chave;
                    // Each row is edited and posted on its own so the picker keeps every tick.
                    ds->Edit();
                    sel->SetAsBoolean(marcar.contains(chave));
                    ds->Post();
                }
            }
            // Single choice: the walk stops on the row holding the first key, and with no match
            // the last row stays current.
            if (!sel)
                for (int r = 0; r < ds->ViewCount(); ++r) {
                    ds->GotoViewRow(r);
                    if (ds->FieldByName(campoChave)->AsString() == marcar.value(0)) break;
                }
            // Accept returns the choice to the form; reject lets a test show that nothing changes.
            confirma ? f->accept() : f->reject();
        });
        // Fails the test when the button opened no picker.
        EXPECT_TRUE(visto) << botao;
        return marcadas;
    }
    QString Arquivo(const QString& nome) { return QDir(pasta.path()).filePath(nome); }
    // A solid picture of exactly largura by altura, saved in the named format, so size checks see
    // those exact dimensions.
    QString Imagem(const QString& nome, int largura, int altura, const char* formato) {
        QImage i(largura, altura, QImage::Format_RGB32);
        i.fill(Qt::darkGreen);
        EXPECT_TRUE(i.save(Arquivo(nome), formato));
        return Arquivo(nome);
    }
    QByteArray Bytes(const QString& arquivo) {
        QFile f(arquivo);
        // Empty when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file the chooser gives next, and what it was asked.
    void Escolhera(const QString& arquivo) {
        // Replaces the form's file chooser: every call returns arquivo and logs the filter and
        // extension it was asked for in pedidos.
        form->EscolheArquivo = [this, arquivo](const QString& filtro, const QString& extensao) {
            pedidos << filtro + " / " + extensao;
            return arquivo;
        };
    }
    QStringList pedidos;
};

TEST_F(AcoesTest, FooterDealersAreAtMostFour) {
    for (const auto& [r, cnpj] : {std::pair{3, "11222333000343"}, std::pair{4, "11222333000424"},
                                  std::pair{5, "11222333000505"}})
        Sql(QString("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA, CNPJ) values (1, %1, 'LOJA %1', '%2')")
                .arg(r)
                .arg(cnpj));
    // Five dealers of company 1 exist, and dealer 1 starts with 1 and 2 chosen for the footer.
    Sql("update GER_REVENDA set EMPRESA_RODAPE_KOLVANE = '1,2' where REVENDA = 1");
    Abre();
    // Ticking all five is refused with one notice and the record is not put into edit; the return
    // shows the picker opened with 1 and 2 ticked.
    EXPECT_EQ(Escolhe("btnEMPRESA_RODAPE_KOLVANE", "Rev.", {"1", "2", "3", "4", "5"}), QStringList({"1", "2"}));
    EXPECT_EQ(dialogs->texts(), QStringList{"É possivel somente 4 Revendas"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    // Four is within the limit and is accepted, then stored joined by commas.
    Escolhe("btnEMPRESA_RODAPE_KOLVANE", "Rev.", {"2", "3", "4", "5"});
    Grava();
    EXPECT_EQ(Valor("EMPRESA_RODAPE_KOLVANE").toString(), "2,3,4,5");
    // A cancelled picker changes nothing.
    Escolhe("btnEMPRESA_RODAPE_KOLVANE", "Rev.", {"1"}, false);
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    // Only the notice from the refused choice is there; the cancel added nothing.
    EXPECT_EQ(dialogs->shown().size(), 1u) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(AcoesTest, MultipleChoicesKeepTheirStoredForms) {
    Sql("update GER_EMPRESA set USUARIOS_MENSAGEM = '1;2'");
    // The quotes are doubled for SQL, so the column holds RS inside single quotes.
    Sql("update GER_REVENDA set UF_NAO_ACEITAM_ISENTO_NFST = '''RS''' where REVENDA = 1");
    Abre();
    // Users alerted of new versions: stored joined by ";", shown to the picker joined by ",".
    EXPECT_EQ(Escolhe("btnUSUARIOS_MENSAGEM", "Cod.", {"2"}), QStringList({"1", "2"}));
    // Picking updates the dataset at once, without saving; the company navigator's post writes the
    // value.
    EXPECT_EQ(geral->cdsEmpresa->FieldByName("USUARIOS_MENSAGEM")->AsString(), "2");
    Escolhe("btnUSUARIOS_MENSAGEM", "Cod.", {"1", "2"});
    form->navEmpresa->BtnClick(nbPost);
    EXPECT_EQ(Texto("select USUARIOS_MENSAGEM from GER_EMPRESA where EMPRESA = 1"), "1;2");
    // States that refuse "ISENTO": quoted keys.
    EXPECT_EQ(Escolhe("btnUF_NAO_ACEITAM_ISENTO_NFST", "UF", {"RS", "SC"}), QStringList{"RS"});
    Grava();
    // Each key keeps its quotes, and the list is joined by commas.
    EXPECT_EQ(Valor("UF_NAO_ACEITAM_ISENTO_NFST").toString(), "'RS','SC'");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(AcoesTest, SingleChoicesFillTheirColumnsAndRunTheProviderRules) {
    // Two layouts of type L and two of type P for the pickers to list.
    for (const char* l : {"('DSF', 'L')", "('EQUIPLANO', 'L')", "('GINFES', 'P')", "('PREFEITURA', 'P')"})
        Sql(QString("insert into GER_NFSE_PRESTADORA_LAYOUT (DESCRICAO, TIPO) values %1").arg(l));
    Sql("update GER_OBSERVACAO_PADRAO set OBSERVACAO = 'SERVICOS CONFORME ORCAMENTO' where OBSERVACAO_PADRAO = 2");
    // Set to 'S' first; the test expects 'N' after the layout choices are saved.
    Sql("update GER_REVENDA set PROC_SUBSTITUICAO_NFSE = 'S' where REVENDA = 1");
    Abre();
    // A user by the picker: ordered by name, BRUNO is user 2.
    Escolhe("btnSelUSUARIO_NOTIFICACAO_NFE", "Cod.", {"2"});
    // A pick puts the dealer record into edit mode, which Grava then saves.
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsEdit);
    Escolhe("btnSelUSUARIO_RETORNO", "Cod.", {"1"});
    MostraPagina("NFS-e>Prefeitura");
    Escolhe("btnNFSE_MODELO_LAYOUT", "Layout", {"DSF"});
    // Each choice shows the options that belong to it: the quantity box for DSF, then the
    // substitution flag for GINFES.
    EXPECT_TRUE(Caixa<QWidget>("dbENVIA_QTD_IGUAL_1_DSF")->isVisible());
    Escolhe("btnNFSE_EMPRESA_SERVICO", "Prestadora", {"GINFES"});
    EXPECT_TRUE(Caixa<QWidget>("dbPROC_SUBSTITUICAO_NFSE")->isVisible());
    // A standard note's column holds its code.
    Escolhe("btnNFSE_OBS_DISC", "Cod.", {"2"});
    Grava();
    EXPECT_EQ(Valor("USUARIO_NOTIFICACAO_NFE").toInt(), 2);
    EXPECT_EQ(Valor("USUARIO_RETORNO").toInt(), 1);
    EXPECT_EQ(Valor("NFSE_MODELO_LAYOUT").toString(), "DSF");
    EXPECT_EQ(Valor("NFSE_EMPRESA_SERVICO").toString(), "GINFES");
    EXPECT_EQ(Valor("PROC_SUBSTITUICAO_NFSE").toString(), "N");  // the layout is not the integration's own
    EXPECT_EQ(Valor("NFSE_OBS_DISC").toInt(), 2);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

TEST_F(AcoesTest, PicturesAndTheCertificateFile) {
    Sql("update GER_REVENDA set LOGOMARCA = 'antiga' where REVENDA = 1");
    Abre();
    // Too big a logo is refused and clears the column.
    Escolhera(Imagem("grande.png", 81, 60, "PNG"));
    Caixa<QPushButton>("btnCarregaLOGOMARCA")->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Sua imagem não pode ser maior que 80 x 80"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    Grava();
    // The refused load also removed the earlier value 'antiga'.
    EXPECT_TRUE(Valor("LOGOMARCA").isNull());
    // The logo asks for jpg, jpeg, bmp and png, passing jpg as the extension argument.
    EXPECT_EQ(pedidos.value(0), "Imagens (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png / jpg");
    dialogs->clear();
    // 80 by 80 is stored as the file's bytes.
    const QString certa = Imagem("logo.jpg", 80, 80, "JPG");
    Escolhera(certa);
    Caixa<QPushButton>("btnCarregaLOGOMARCA")->click();
    Grava();
    // The picture is stored byte for byte as the file holds it.
    EXPECT_EQ(Valor("LOGOMARCA").toByteArray(), Bytes(certa));
    // A file that is no picture shows the reader's error and changes nothing.
    QFile lixo(Arquivo("lixo.jpg"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto nao e uma imagem");
    lixo.close();
    Escolhera(lixo.fileName());
    Caixa<QPushButton>("btnCarregaLOGOMARCA")->click();
    // Only the reader's error shows; no size notice follows it.
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    EXPECT_FALSE(dialogs->texts().at(0).isEmpty());
    // The record was never put into edit.
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    dialogs->clear();
    // The crest: a bitmap of any size; the clear buttons empty the columns.
    pedidos.clear();
    // 120 by 90 is over the logo limit, yet the crest takes it because it has no size check.
    const QString brasao = Imagem("brasao.bmp", 120, 90, "BMP");
    Escolhera(brasao);
    Caixa<QPushButton>("btnCarregaLOGO_PREFEITURA")->click();
    EXPECT_EQ(pedidos, QStringList{"Bitmap files (*.bmp)|*.bmp / bmp"});
    Grava();
    EXPECT_EQ(Valor("LOGO_PREFEITURA").toByteArray(), Bytes(brasao));
    Caixa<QPushButton>("btnLimpaLOGO_PREFEITURA")->click();
    Caixa<QPushButton>("btnLimpaLOGOMARCA")->click();
    Grava();
    EXPECT_TRUE(Valor("LOGO_PREFEITURA").isNull());
    EXPECT_TRUE(Valor("LOGOMARCA").isNull());
    // The certificate file's path; a cancelled chooser changes nothing.
    Escolhera("/certificados/revenda.pfx");
    Caixa<QPushButton>("btnPATH_CERTIFICADO")->click();
    Grava();
    EXPECT_EQ(Valor("PATH_CERTIFICADO").toString(), "/certificados/revenda.pfx");
    // An empty name from the chooser leaves the record in browse.
    Escolhera(QString());
    Caixa<QPushButton>("btnPATH_CERTIFICADO")->click();
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

// Two certificates made with the openssl command in a store folder of the test.
void Certificados(const QString& pasta) {
    // A failed ASSERT inside this lambda only returns from the lambda; the test is already marked
    // failed and set-up goes on.
    const auto openssl = [](const QStringList& args) {
        QProcess p;
        p.start("openssl", args);
        // Waits up to 60000 ms for each command.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    QDir().mkpath(pasta + "/loja");
    for (const auto& [serial, nome] : {std::pair{"0x1A2B", "REVENDA UM"}, std::pair{"0x3C4D", "REVENDA DOIS"}}) {
        // Files are named after the serial without 0x, so 0x1A2B gives 1A2B.key, 1A2B.pem and
        // loja/1A2B.pfx.
        const QString base = pasta + "/" + QString(serial).mid(2);
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-set_serial", serial, "-subj",
                 QString("/C=BR/O=%1/CN=%1").arg(nome), "-keyout", base + ".key", "-out", base + ".pem"});
        // Bundles certificate and key into a PKCS#12 file with an empty password, inside the store
        // folder.
        openssl({"pkcs12", "-export", "-in", base + ".pem", "-inkey", base + ".key", "-passout", "pass:", "-out",
                 pasta + "/loja/" + QString(serial).mid(2) + ".pfx"});
    }
    // An empty file with the store's extension, which the chooser must leave out.
    QFile(pasta + "/loja/nao-e-certificado.pfx").open(QIODevice::WriteOnly);
}

TEST_F(AcoesTest, TheCertificateFromTheStoreGoesIntoItsColumn) {
    Certificados(pasta.path() + "/certs");
    // The store folder is read from this variable each time a button opens the chooser, as the
    // later change of folder shows.
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(pasta.path() + "/certs/loja"));
    Abre();
    // Clicks the button, selects row linha of the certificate list and accepts or cancels; the
    // result says whether the dialog opened.
    const auto escolhe = [&](const char* botao, int linha, bool ok) {
        return Quando<QDialog>([&] { Caixa<QPushButton>(botao)->click(); }, [&](QDialog* d) {
            auto* lista = d->findChild<QTreeWidget*>("lvCertificados");
            ASSERT_TRUE(lista);
            EXPECT_EQ(lista->topLevelItemCount(), 2);  // the file that is no certificate is left out
            lista->setCurrentItem(lista->topLevelItem(linha));
            ok ? d->accept() : d->reject();
        });
    };
    EXPECT_TRUE(escolhe("btnNFE_CERTIFICADO", 1, true));
    // Row 1 gives 3C4D, the serial's hex digits without 0x, and the record stays in edit until
    // Grava.
    EXPECT_EQ(geral->cdsRevenda->FieldByName("NFE_CERTIFICADO")->AsString(), "3C4D");
    Grava();
    EXPECT_EQ(Valor("NFE_CERTIFICADO").toString(), "3C4D");
    // The city hall page's button; a cancelled choice changes nothing.
    EXPECT_TRUE(escolhe("btnNFE_CERTIFICADO_2", 0, false));
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
    EXPECT_TRUE(escolhe("btnNFE_CERTIFICADO_2", 0, true));
    Grava();
    EXPECT_EQ(Valor("NFE_CERTIFICADO").toString(), "1A2B");
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
    // A store folder that does not exist is named.
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(pasta.path() + "/sumida"));
    // With no such folder the button shows a message naming it instead of the dialog, and the
    // record stays in browse.
    Caixa<QPushButton>("btnNFE_CERTIFICADO")->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Repositório de certificados não encontrado: " + pasta.path() + "/sumida"});
    EXPECT_EQ(geral->cdsRevenda->State(), dal::dsBrowse);
}

TEST_F(AcoesTest, EachLegendShowsItsPanelAndGivesItBack) {
    struct Legenda {
        const char* botao;
        const char* titulo;
        const char* trecho;
    };
    // Each entry gives a legend button, the title its dialog shows and a piece of text that must
    // appear among its labels; an empty piece matches any text.
    const Legenda legendas[] = {
        {"btnLegendaSegurancaSenha", "Legenda - Segurança de Senha",
         "Médio: no mínimo 7 caracteres, com pelo menos uma letra maiúscula, uma letra minúscula e um número."},
        {"btnLegendaTrocaSenha", "Troca de Senha Periódica", "devem ser informados na Empresa 1, Revenda 1"},
        {"btnLegendaBancoDados", "Banco de Dados", "Com o percentual em branco o espaço livre não é verificado."},
        {"btnLegendaTributacaoFrete", "Legenda - Código de Tributação do Frete", "vendas com frete e transportadora"},
        {"btnLegendaNFSe", "Legenda - Nota Fiscal Eletrônica de Serviços", "Demais municípios: informe 999."},
        {"btnVariaveisNFe", "Variáveis", "@CHAVE_NOTA@"},
        {"btnVariaveisNFSe", "Variáveis", "@NOME_CLIENTE@"},
        {"btnHelpServidor", "Help", "do horário do servidor"},
        {"btnMotivoCancelamento", "Motivo Cancelamento - Nota Fiscal Eletrônica de Serviços", ""},
    };
    Abre();
    for (const Legenda& l : legendas) {
        SCOPED_TRACE(l.botao);
        QWidget* painel = nullptr;
        QWidget* dono = nullptr;
        // The legend dialog borrows a panel of the form, taken here as the dialog's first direct
        // child widget.
        const bool visto = Quando<QDialog>([&] { Caixa<QPushButton>(l.botao)->click(); }, [&](QDialog* d) {
            EXPECT_EQ(d->objectName(), "frmLegenda");
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(l.titulo));
            QString textos;
            for (QLabel* r : d->findChildren<QLabel*>()) textos += r->text() + "\n";
            EXPECT_TRUE(textos.contains(QString::fromUtf8(l.trecho))) << textos.toStdString();
            painel = d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
            d->reject();
        });
        EXPECT_TRUE(visto);
        ASSERT_TRUE(painel);
        // Once the dialog is closed, the panel is hidden and back under the form, where the next
        // legend and the form's own pages find it.
        EXPECT_FALSE(painel->isVisible());
        dono = painel->parentWidget();
        EXPECT_TRUE(dono == form.get() || form->isAncestorOf(dono));
    }
    // The rotation legend has its own lines back after the database legend.
    EXPECT_TRUE(form->pnlTrocaSenha->findChild<QLabel*>()->text().contains("Inicializar"));
    // The cancel-reason panel is back on its NFS-e page.
    EXPECT_TRUE(form->Construtor().Pagina("NFS-e>Motivo Cancelamento")->isAncestorOf(form->pnlMotivoCancelamento));
}

TEST_F(AcoesTest, InitialisingTheLastPasswordChangeUpdatesEveryUserInOneTransaction) {
    // Rotation is on with 30 days, and no user has a last change date.
    Sql("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30 where REVENDA = 1");
    Sql("update GER_USUARIO set DTA_ULT_TROCA_SENHA = null");
    Abre();
    MostraPagina("P&arâmetros>Troca de Senha / Banco de Dados");
    ASSERT_TRUE(form->btnInicializar->isEnabled());
    // Without a date, only the required-field message shows.
    form->btnInicializar->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Obrigatório informar o(s) seguinte(s) campo(s): \r\nData para "
                                            "inicializar o campo Data Última Troca de Senha para todos os usuários"});
    dialogs->clear();
    form->dtpDataTrocaSenha->SetDate(rtl::EncodeDate(2024, 3, 15));
    // No is preselected, and No changes nothing.
    dialogs->queueAnswer(ui::mrNo);
    form->btnInicializar->click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->texts().at(0), "Atenção!\r\nEste procedimento inicializa a data da última troca de senha "
                                      "\r\nde todos os usuários. Confirma?");
    EXPECT_EQ(dialogs->shown().at(0).defaultButton, ui::mbNo);
    EXPECT_EQ(Inteiro("select count(*) from GER_USUARIO where DTA_ULT_TROCA_SENHA is not null"), 0);
    dialogs->clear();
    dialogs->queueAnswer(ui::mrYes);
    form->btnInicializar->click();
    // Index 1 is read because the confirmation question is the first message and the result the
    // second.
    EXPECT_EQ(dialogs->texts().value(1), "Atualização Efetuada com Sucesso.");
    EXPECT_EQ(dialogs->shown().at(1).type, ui::MsgType::Warning);
    // Both users in the fixture got the date.
    EXPECT_EQ(Inteiro("select count(*) from GER_USUARIO where DTA_ULT_TROCA_SENHA = '2024-03-15'"), 2);
    dialogs->clear();
    // A failure on the second user leaves the first one as it was.
    Sql("update GER_USUARIO set DTA_ULT_TROCA_SENHA = null");
    // The trigger rejects the update of user 2, so the run fails after user 1 was already updated
    // in the same transaction.
    Sql("create exception TST_USU 'usuario travado'");
    Sql("create trigger TST_USU_FALHA for GER_USUARIO before update as begin if (new.USUARIO = 2) then exception "
        "TST_USU; end");
    dialogs->queueAnswer(ui::mrYes);
    form->btnInicializar->click();
    EXPECT_EQ(dialogs->texts().value(1), "[Erro 2111] Erro durante o processo de atualização.");
    EXPECT_EQ(dialogs->shown().at(1).type, ui::MsgType::Error);
    // User 1 is null again, so the whole run was rolled back, and no transaction is left open.
    EXPECT_EQ(Inteiro("select count(*) from GER_USUARIO where DTA_ULT_TROCA_SENHA is not null"), 0);
    EXPECT_FALSE(conexao->EmTransacao());
}

TEST_F(AcoesTest, MarketplaceButtonsAgainstTheSimulator) {
    QTemporaryDir simulador;
    // The marketplace calls are answered from files in this folder: one servicoN.json per service,
    // and journal.txt for what was sent.
    qputenv("TARNEKICARROS_FIXTURES", simulador.path().toLocal8Bit());
    // Writes the answer for service servico, replacing any earlier one.
    const auto resposta = [&](int servico, const QByteArray& json) {
        QFile f(simulador.filePath(QString("servico%1.json").arg(servico)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    };
    const auto diario = [&] {
        QFile f(simulador.filePath("journal.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A login without an id leaves the page incomplete.
    Sql("update GER_REVENDA set LOGIN_ICARROS = 'loja', ID_NO_ICARROS = null where REVENDA = 1");
    Abre();
    MostraPagina("iCarros");
    // Every field of the page is needed.
    form->btnBuscaPlanos->click();
    form->btnEnviaCredenciais->click();
    EXPECT_EQ(dialogs->texts(),
              QStringList(2, "Para executar este processo, é necessário preencher todos os campos da aba iCarros."));
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Warning);
    dialogs->clear();
    geral->cdsRevenda->Edit();
    geral->cdsRevenda->FieldByName("ID_NO_ICARROS")->SetAsString("501");
    geral->cdsRevenda->FieldByName("LOGIN_ICARROS_FINANCEIRA")->SetAsString("financeira");
    // The passwords are typed into their widgets.
    Digita(Caixa<QWidget>("dbSENHA_LOJA_ICARROS"), "Loja#Secreta1");
    Digita(Caixa<QWidget>("dbSENHA_LOJA_ICARROS_FINANCEIRA"), "Fin#Secreta2");
    Grava();

    // Service 11 answers the plans button; a status code of 0 counts as success.
    resposta(11, R"({"Dealers":[],"Status":{"Codigo":0,"Descricao":"OK"}})");
    form->btnBuscaPlanos->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Concluído com sucesso!"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    dialogs->clear();
    // Service 1 answers the credentials button; a non-zero code shows its description as an error,
    // with the JSON escape decoded to text.
    resposta(1, R"({"Status":{"Codigo":401,"Descricao":"Acesso n\u00e3o permitido"}})");
    form->btnEnviaCredenciais->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Acesso não permitido"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Error);
    dialogs->clear();
    resposta(1, R"({"Status":{"Codigo":0,"Descricao":"Credenciais gravadas"}})");
    form->btnEnviaCredenciais->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"Credenciais gravadas"});
    EXPECT_EQ(dialogs->shown().at(0).type, ui::MsgType::Information);
    // The logins reached the marketplace; no password is in its journal or the logs of the folder.
    const QString journal = diario();
    EXPECT_TRUE(journal.contains("\"Username\":\"loja\"")) << journal.toStdString();
    EXPECT_TRUE(journal.contains("\"UsernameF\":\"financeira\"")) << journal.toStdString();
    for (const QString& segredo : {QString("Loja#Secreta1"), QString("Fin#Secreta2")}) {
        EXPECT_FALSE(journal.contains(segredo));
        // Every .txt and .log file in the test folder is searched as raw bytes for each password.
        for (const QFileInfo& log : QDir(pasta.path()).entryInfoList({"*.txt", "*.log"}, QDir::Files))
            EXPECT_FALSE(Bytes(log.filePath()).contains(segredo.toUtf8())) << log.fileName().toStdString();
    }
    // A failing service shows its text.
    QFile::remove(simulador.filePath("servico11.json"));
    // A body that is not JSON shows an error after the earlier success message.
    resposta(11, "isto nao e json");
    form->btnBuscaPlanos->click();
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown().at(1).type, ui::MsgType::Error);
    // Checkauto's buttons have no action here.
    EXPECT_FALSE(form->btnEnviaCredenciaisCheckauto->isEnabled());
    EXPECT_FALSE(form->btnComprarCreditos->isEnabled());
}

// For developers (scripts/screenshots.sh): the legends and the certificate choice as PNGs.
TEST_F(AcoesTest, LegendsAndCertificateScreenshots) {
    // Runs only when the variable names an output folder, so normal runs skip it.
    const QString saida = qEnvironmentVariable("PELMAR_SCREENSHOTS");
    if (saida.isEmpty()) GTEST_SKIP() << "PELMAR_SCREENSHOTS not set";
    Certificados(pasta.path() + "/certs");
    qputenv("PELMAR_CERT_STORE", QFile::encodeName(pasta.path() + "/certs/loja"));
    Abre();
    const auto foto = [&](const char* botao, const QString& nome) {
        Quando<QDialog>([&] { Caixa<QPushButton>(botao)->click(); }, [&](QDialog* d) {
            // Processes pending events so the dialog is painted before it is grabbed.
            QApplication::processEvents();
            // Saves the dialog's picture under the given file name in the output folder.
            EXPECT_TRUE(d->grab().save(QDir(saida).filePath(nome)));
            d->reject();
        });
    };
    foto("btnLegendaSegurancaSenha", "empresa_revenda_legenda_seguranca_senha.png");
    foto("btnLegendaNFSe", "empresa_revenda_legenda_nfse.png");
    foto("btnVariaveisNFe", "empresa_revenda_legenda_variaveis.png");
    foto("btnMotivoCancelamento", "empresa_revenda_legenda_motivo_cancelamento.png");
    foto("btnNFE_CERTIFICADO", "empresa_revenda_certificado.png");
}

}  // namespace

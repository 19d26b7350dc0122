/*
 * Shows the product's about box: a header with a picture, the version texts, the build time and
 * the database driver, a tab of versions from GER_SOBRE with each version's notes in a memo below,
 * and a tab of modules with the version each library reports. The constructor builds the widgets
 * and fills the version list. Each show that does not come from the window system sets the header
 * texts and reloads the module list. A panel, enabled only for user group 0, writes internal
 * notices about the selected version's changes to the users who have permission on the changed
 * menu options.
 */
#include "shell/frm_sobre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "components/data_source.h"
#include "components/db_controles.h"
#include "components/db_grid_zubo.h"
#include "components/sel_registro.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/mensagem_interna.h"
#include "platform/data/client_dataset.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/data/values.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// DISTINCT covers the whole selected row, so one row comes back for each different combination of
// program version, script and database version.
const char* const kSqlVersoes = "select distinct(VER_PROGRAMA), SCRIPT, VER_BD from GER_SOBRE where PROGRAMA = 'Brisar'";
// Ends with "= " because CarregaHistorico appends the quoted program version to it.
const char* const kSqlNotas = "select DES_CLIENTE  from GER_SOBRE where PROGRAMA = 'Brisar' and VER_PROGRAMA = ";
const char* const kSqlUsuarios = " select USUARIO, NOME  from GER_USUARIO  where  usuario > 0";

using VersaoModuloFn = void(QString& versao, QString& descricao, QString& dataGeracao);

// The libraries loaded here stay loaded until the program ends.
QList<std::shared_ptr<const os::DynamicLibrary>>& Carregadas() {
    // Built on first use and never cleared, so each load of the module list appends again: a box
    // shown twice holds each found library twice.
    static QList<std::shared_ptr<const os::DynamicLibrary>> lista;
    return lista;
}

// The pictures of the header, drawn here: the product's, and the VW dealers'.
QPixmap Figura(bool vw) {
    // A 64×64 transparent picture: a dark ellipse with "VW" for the VW case, otherwise a rounded
    // square with "ZOV".
    QPixmap p(64, 64);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(vw ? QColor(0, 30, 80) : QColor(20, 90, 160));
    if (vw)
        g.drawEllipse(2, 2, 60, 60);
    else
        g.drawRoundedRect(2, 2, 60, 60, 10, 10);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(vw ? 26 : 20);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, vw ? QStringLiteral("VW") : QStringLiteral("ZOV"));
    return p;
}

QDateTime Agora() {
    // The session's clock, converted to QDateTime, stamps each notice written by
    // btnEnviaMensagemClick.
    return rtl::ToQDateTime(Aplicacao->DataHora(true, false));
}

// When this program was compiled, as "dd/mm/yyyy - hh:nn" (from the compiler's "Mmm dd yyyy" and "hh:mm:ss").
QString DataCompilacao() {
    // Each month takes three characters, so its index divided by 3, plus 1, is its number: "Mar"
    // is at index 6, and 6 / 3 + 1 = 3. __DATE__ pads a one-digit day with an extra space, and
    // simplified() collapses it so that split gives exactly three parts.
    static const QString meses = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
    const QStringList data = QString::fromLatin1(__DATE__).simplified().split(QLatin1Char(' '));
    const QDate dia(data.value(2).toInt(), int(meses.indexOf(data.value(0))) / 3 + 1, data.value(1).toInt());
    // __TIME__ is "hh:mm:ss", and left(5) keeps "hh:mm".
    return dia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + QString::fromLatin1(__TIME__).left(5);
}

// The file of the database driver the connection runs on here (the Qt SQL plugin of its driver, as found in
// the plugin folders); the session's driver name when there is no open connection to ask.
QString DriverDaConexao() {
    // The global connection module may be absent, and then the session's driver name is used.
    const dal::TSQLConnection* conexao = dmConexao ? dmConexao->SQLConnection : nullptr;
    // The driver is taken from the connection only when it is open and not recording; otherwise
    // the name stays empty and the session's name is returned.
    const QString driver = conexao && conexao->Connected() && !conexao->Recording()
                               ? conexao->Database().driverName()
                               : QString();
    if (driver.isEmpty()) return Aplicacao->DriverBanco();
    // Qt driver names begin with "Q", which mid(1) drops: "QPSQL" becomes "libqsqlpsql.so".
    const QString arquivo = QStringLiteral("libqsql") + driver.mid(1).toLower() + QStringLiteral(".so");
    for (const QString& pasta : QCoreApplication::libraryPaths())
        if (QFileInfo::exists(pasta + QStringLiteral("/sqldrivers/") + arquivo)) return arquivo;
    // When no plugin folder holds that file, the Qt driver name itself is shown.
    return driver;
}

// A grid's titles are its fields' labels, and each column as wide as its title and its texts.
void AjustaColunas(TDBGridZubo* grade) {
    // Without an open data set the titles and widths stay as they are.
    dal::TDataSet* ds = grade->DataSet();
    if (!ds || !ds->Active()) return;
    const QFontMetrics medida(grade->font());
    for (int i = 0; i < grade->ColumnCount(); ++i) {
        dal::TField* f = grade->ColumnField(i);
        if (!f) continue;
        grade->SetColumnTitle(i, f->DisplayLabel());
        int largura = medida.horizontalAdvance(f->DisplayLabel());
        // Every row in the view is measured, so the time this takes grows with the row count.
        for (int r = 0; r < ds->ViewCount(); ++r)
            largura = qMax(largura, medida.horizontalAdvance(dal::ValueToText(ds->ViewValue(r, f))));
        // The padding is two average characters plus 8 pixels beyond the widest text.
        grade->SetColumnWidth(i, largura + 2 * medida.averageCharWidth() + 8);
    }
}

} // namespace

// Accepts an empty list or comma-separated numbers of 1 to 9 digits with any spaces: " 12, 7 "
// matches, while "12,,7" and "12," do not. Nine digits at most keeps each code within int range
// for toInt.
bool ListaUsuariosValida(const QString& lista) {
    static const QRegularExpression formato(QStringLiteral(R"(^\s*(\d{1,9}\s*(,\s*\d{1,9}\s*)*)?$)"));
    return formato.match(lista).hasMatch();
}

// The library base names, in the order of the rows in the module tab.
const QStringList& TFrmSobre::Modulos() {
    static const QStringList nomes{QStringLiteral("TarnekZovNfeCon"),  QStringLiteral("TarnekZovNfeDb"),
                                   QStringLiteral("TarnekZovNfeDanfe"), QStringLiteral("TarnekZovNfseCon"),
                                   QStringLiteral("TarnekZovNfseDb"),  QStringLiteral("TarnekZovNfseImp")};
    return nomes;
}

// Without a data module passed in, the global dmGeral is used.
TFrmSobre::TFrmSobre(QWidget* parent, TdmGeral* geral) : QWidget(parent), geral_(geral ? geral : dmGeral) {
    setObjectName(QStringLiteral("FrmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    resize(620, 560);

    // --- header ---
    const bool vw = Aplicacao->BrisarVW() && Aplicacao->MostrarParametrosVW();
    imgProduto = new QLabel(this);
    imgProduto->setObjectName(QStringLiteral("imgProduto"));
    imgProduto->setPixmap(Figura(vw));
    // Records which picture was drawn.
    imgProduto->setProperty("figura", vw ? QStringLiteral("VW") : QStringLiteral("produto"));
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    lblTitulo = rotulo("lblTitulo");
    QFont grande = lblTitulo->font();
    grande.setBold(true);
    // The title font is bold and 1.4 times the default size.
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    lblTitulo->setFont(grande);
    lblVersaoPrograma = rotulo("lblVersaoPrograma");
    lblVersaoBD = rotulo("lblVersaoBD");
    lblDataCompilacao = rotulo("lblDataCompilacao");
    lblDriver = rotulo("lblDriver");
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));

    // --- history and modules ---
    cdsHistorico = new dal::TClientDataSet(this, QStringLiteral("cdsHistorico"));
    cdsHistorico->FieldDefs().Add(QStringLiteral("VER_PROGRAMA"), dal::ftString, 10);
    cdsHistorico->FieldDefs().Add(QStringLiteral("VER_BD"), dal::ftString, 10);
    cdsHistorico->FieldDefs().Add(QStringLiteral("SCRIPT"), dal::ftString, 50);
    cdsHistorico->FieldDefs().Add(QStringLiteral("DES_CLIENTE"), dal::ftMemo);
    cdsModulos = new dal::TClientDataSet(this, QStringLiteral("cdsModulos"));
    // The file name as loaded here ("lib" + name + ".so") takes up to 23 characters.
    cdsModulos->FieldDefs().Add(QStringLiteral("MODULO"), dal::ftString, 23);
    cdsModulos->FieldDefs().Add(QStringLiteral("VERSAO"), dal::ftString, 20);
    cdsModulos->FieldDefs().Add(QStringLiteral("DTA_BUILD"), dal::ftString, 20);
    dtsHistorico = new TDataSource(this, QStringLiteral("dtsHistorico"));
    dtsHistorico->SetDataSet(cdsHistorico);
    dtsModulos = new TDataSource(this, QStringLiteral("dtsModulos"));
    dtsModulos->SetDataSet(cdsModulos);

    pgcSobre = new QTabWidget(this);
    pgcSobre->setObjectName(QStringLiteral("pgcSobre"));
    // Created without a parent; addTab below gives them the tab widget as parent.
    grdVersoes = new TDBGridZubo(nullptr, QStringLiteral("grdVersoes"));
    grdModulos = new TDBGridZubo(nullptr, QStringLiteral("grdModulos"));
    for (TDBGridZubo* g : {grdVersoes, grdModulos}) {
        g->GravarEstado = false;
        g->Zebrar = true;
    }
    grdModulos->Ordenar = false;
    pgcSobre->addTab(grdVersoes, QStringLiteral("Versões"));
    pgcSobre->addTab(grdModulos, QStringLiteral("Módulos"));
    memNotas = new TDBMemo(this);
    memNotas->setObjectName(QStringLiteral("memNotas"));
    memNotas->setReadOnly(true);
    // The memo shows the notes of the current history row once it is bound at the end of the
    // constructor. The grid hides the same field.
    memNotas->SetDataField(QStringLiteral("DES_CLIENTE"));

    // --- notices ---
    pnlMensagem = new QGroupBox(this);
    pnlMensagem->setObjectName(QStringLiteral("pnlMensagem"));
    // The panel's caption, wrapped so that the whole of it shows.
    auto* lblMensagem = new QLabel(QStringLiteral("Usuários para Enviar Mensagem (será enviada mensagem para todos "
                                                  "usuários com permissão nos programas alterados)"),
                                   pnlMensagem);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    edtUsuarios = new QLineEdit(pnlMensagem);
    edtUsuarios->setObjectName(QStringLiteral("edtUsuarios"));
    // Read-only, so the list changes only through the selection dialog. The send handler still
    // checks the list before use.
    edtUsuarios->setReadOnly(true);
    btnSelUsuarios = new QPushButton(QStringLiteral("..."), pnlMensagem);
    btnSelUsuarios->setObjectName(QStringLiteral("btnSelUsuarios"));
    btnSelUsuarios->setFixedWidth(28);
    lblContador = new QLabel(QStringLiteral("0"), pnlMensagem);
    lblContador->setObjectName(QStringLiteral("lblContador"));
    lblContador->setMinimumWidth(40);
    lblContador->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnEnviaMensagem = new QPushButton(QStringLiteral("Envia Mensagem Usuários"), pnlMensagem);
    btnEnviaMensagem->setObjectName(QStringLiteral("btnEnviaMensagem"));

    auto* linhas = new QVBoxLayout;
    linhas->addWidget(lblTitulo);
    for (QLabel* l : {lblVersaoPrograma, lblVersaoBD, lblDataCompilacao, lblDriver}) linhas->addWidget(l);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(imgProduto, 0, Qt::AlignTop);
    cabecalho->addLayout(linhas, 1);
    cabecalho->addWidget(btnOK, 0, Qt::AlignTop);
    auto* painel = new QVBoxLayout(pnlMensagem);
    painel->addWidget(lblMensagem);
    auto* mensagem = new QHBoxLayout;
    painel->addLayout(mensagem);
    mensagem->addWidget(edtUsuarios, 1);
    mensagem->addWidget(btnSelUsuarios);
    mensagem->addWidget(lblContador);
    mensagem->addWidget(btnEnviaMensagem);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(cabecalho);
    tudo->addWidget(pgcSobre, 3);
    tudo->addWidget(memNotas, 2);
    tudo->addWidget(pnlMensagem);

    // OK goes through Fecha so that a surrounding sub-window closes too.
    connect(btnOK, &QPushButton::clicked, this, &TFrmSobre::Fecha);
    connect(btnSelUsuarios, &QPushButton::clicked, this, [this] { btnSelUsuariosClick(); });
    connect(btnEnviaMensagem, &QPushButton::clicked, this, [this] { btnEnviaMensagemClick(); });

    // The history must be filled and open before AjustaColunas, which does nothing on a closed
    // data set. The module grid is sized in CarregaModulos instead, because modules load only on
    // show.
    CarregaHistorico();
    grdVersoes->SetDataSource(dtsHistorico);
    AjustaColunas(grdVersoes);
    grdModulos->SetDataSource(dtsModulos);
    memNotas->SetDataSource(dtsHistorico);
}

TFrmSobre::~TFrmSobre() = default;

void TFrmSobre::CarregaHistorico() {
    // Close followed by CreateDataSet drops any earlier rows before refilling.
    cdsHistorico->Close();
    cdsHistorico->CreateDataSet();
    cdsHistorico->FieldByName(QStringLiteral("VER_PROGRAMA"))->SetDisplayLabel(QStringLiteral("Programa"));
    cdsHistorico->FieldByName(QStringLiteral("VER_BD"))->SetDisplayLabel(QStringLiteral("BD"));
    cdsHistorico->FieldByName(QStringLiteral("SCRIPT"))->SetDisplayLabel(QStringLiteral("Script"));
    cdsHistorico->FieldByName(QStringLiteral("DES_CLIENTE"))->Visible = false;

    struct TVersao {
        QString programa, bd, script;
    };
    // The versions are collected first because the same auxiliary data set then runs one notes
    // query per version, which would replace the result still being read.
    QList<TVersao> versoes;
    dal::TClientDataSet* aux = geral_->cdsAuxiliar;
    aux->Close();
    aux->CommandText = QLatin1String(kSqlVersoes);
    aux->Open();
    for (aux->First(); !aux->Eof(); aux->Next())
        versoes.append({aux->FieldByName(QStringLiteral("VER_PROGRAMA"))->AsString(),
                        aux->FieldByName(QStringLiteral("VER_BD"))->AsString(),
                        aux->FieldByName(QStringLiteral("SCRIPT"))->AsString()});
    aux->Close();
    for (const TVersao& v : versoes) {
        aux->CommandText = QLatin1String(kSqlNotas) + rtl::QuotedStr(v.programa);
        aux->Open();
        QString notas;
        for (aux->First(); !aux->Eof(); aux->Next()) {
            const QString nota = aux->FieldByName(QStringLiteral("DES_CLIENTE"))->AsString();
            // The first note gets "-> " and each later one a dashed line before it: notes "a" and
            // "b" become "-> a\n-----------\n-> b".
            notas += (notas.isEmpty() ? QStringLiteral("-> ") : QStringLiteral("\n-----------\n-> ")) + nota;
        }
        aux->Close();
        // Each version goes before the current row, so the grid lists them in the reverse order.
        cdsHistorico->Insert();
        cdsHistorico->FieldByName(QStringLiteral("VER_PROGRAMA"))->SetAsString(v.programa);
        cdsHistorico->FieldByName(QStringLiteral("VER_BD"))->SetAsString(v.bd);
        cdsHistorico->FieldByName(QStringLiteral("SCRIPT"))->SetAsString(v.script);
        cdsHistorico->FieldByName(QStringLiteral("DES_CLIENTE"))->SetAsString(notas);
        cdsHistorico->Post();
    }
    // After the reversed inserts, the first row is the last version read.
    cdsHistorico->First();
}

void TFrmSobre::CarregaModulos() {
    cdsModulos->Close();
    cdsModulos->CreateDataSet();
    cdsModulos->FieldByName(QStringLiteral("MODULO"))->SetDisplayLabel(QStringLiteral("Módulo"));
    cdsModulos->FieldByName(QStringLiteral("VERSAO"))->SetDisplayLabel(QStringLiteral("Versão"));
    cdsModulos->FieldByName(QStringLiteral("DTA_BUILD"))->SetDisplayLabel(QStringLiteral("Data de Geração"));
    // Grids bound to the data set are not refreshed while rows are added; EnableControls at the
    // end turns this back on.
    cdsModulos->DisableControls();
    for (const QString& nome : Modulos()) {
        // The default file name stays in the row when the library cannot be opened, and the
        // version fields stay empty.
        QString arquivo = QStringLiteral("lib") + nome + QStringLiteral(".so"), versao, descricao, data;
        std::shared_ptr<const os::DynamicLibrary> biblioteca;
        try {
            // With PastaModulos empty the default library search is used; otherwise only that
            // folder is searched.
            biblioteca = PastaModulos.isEmpty() ? os::DynamicLibrary::open(nome)
                                                : os::DynamicLibrary::openIn(PastaModulos, nome);
        } catch (const std::exception&) {
            // Not installed: a row without version.
        }
        if (biblioteca) {
            Carregadas().append(biblioteca);
            // The row shows the file name of the library actually loaded.
            arquivo = QFileInfo(biblioteca->path()).fileName();
            // A missing VersaoModulo symbol is turned into an exception so that it takes the same
            // "ND" path as a failing call.
            auto* fn = reinterpret_cast<VersaoModuloFn*>(biblioteca->resolve(QStringLiteral("VersaoModulo")));
            try {
                if (!fn) throw os::ELibraryError(QString());
                fn(versao, descricao, data);
            } catch (...) {
                // A library that was found but gave no version shows "ND" in all three fields,
                // unlike a missing one, which shows empty fields.
                versao = descricao = data = QStringLiteral("ND");
            }
        }
        cdsModulos->Append();
        cdsModulos->FieldByName(QStringLiteral("MODULO"))->SetAsString(arquivo);
        cdsModulos->FieldByName(QStringLiteral("VERSAO"))->SetAsString(versao);
        cdsModulos->FieldByName(QStringLiteral("DTA_BUILD"))->SetAsString(data);
        cdsModulos->Post();
    }
    cdsModulos->First();
    cdsModulos->EnableControls();
    // Widths are set after the rows, because they are measured from the texts.
    AjustaColunas(grdModulos);
}

// Runs on every non-spontaneous show, so the labels are reset and the module list is reloaded each
// time.
void TFrmSobre::FormShow() {
    const bool vw = Aplicacao->MostrarParametrosVW() && Aplicacao->BrisarVW();
    lblVersaoPrograma->setText(vw ? QStringLiteral("Programa versão: 4.09") : QStringLiteral("Programa versão: 3.03U01"));
    lblTitulo->setText(QStringLiteral("Tarnek ZOV Brisar"));
    lblVersaoBD->setText(QStringLiteral("Banco de Dados versão: 3.03U01"));
    lblDataCompilacao->setText(QStringLiteral("Data de compilação: ") + DataCompilacao());
    lblDriver->setText(QStringLiteral("Driver da conexão: ") + DriverDaConexao());
    // Only users of group 0 can select users and send notices.
    pnlMensagem->setEnabled(Aplicacao->GrupoUsu() == 0);
    pgcSobre->setCurrentIndex(0);
    CarregaModulos();
}

void TFrmSobre::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a window is restored,
    // and they do not reload the data.
    if (!event->spontaneous()) FormShow();
}

void TFrmSobre::closeEvent(QCloseEvent* event) {
    // Only the module rows are released here; the libraries stay in Carregadas.
    cdsModulos->Close();
    QWidget::closeEvent(event);
}

void TFrmSobre::Fecha() {
    // Inside the main window the sub-window is what closes: it takes this box with it (and the main window's
    // guarded reference clears), where closing only the box would leave an empty frame behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TFrmSobre::btnSelUsuariosClick() {
    TSelRegistro sel(this, QStringLiteral("SelUsuarios"));
    sel.Connection = geral_->Conexao()->SQLConnection;
    sel.ChaveTipoString = false;
    sel.MultiplaEscolha = true;
    sel.SeparadorRegistros = QStringLiteral(",");
    sel.Columns().Clear();
    sel.Columns().Add(QStringLiteral("Usuário"), 5, QString());
    sel.Columns().Add(QStringLiteral("Nome"), 30, QString());
    sel.SetCampoChave(QStringLiteral("Usuário"));
    sel.Indice = 0;
    sel.CommandText = QLatin1String(kSqlUsuarios);
    // The dialog starts with the current list selected, and the field changes only when Execute
    // returns true.
    sel.Selecionados = edtUsuarios->text();
    if (sel.Execute()) edtUsuarios->setText(sel.Selecionados);
}

void TFrmSobre::btnEnviaMensagemClick() {
    const QString lista = edtUsuarios->text().trimmed();
    // An invalid list stops here with an error. An empty list is valid and adds no user filter to
    // the query, so every user with permission gets the notice.
    if (!ListaUsuariosValida(lista)) {
        ExibeMensagem(QStringLiteral("Lista de usuários inválida: [%1].").arg(lista), ui::MsgType::Error, ui::mbOK);
        return;
    }
    // With no history row there is no version to send about.
    if (!cdsHistorico->Active() || cdsHistorico->IsEmpty()) return;
    const QString versao = cdsHistorico->FieldByName(QStringLiteral("VER_PROGRAMA"))->AsString();
    QStringList codigos;
    // toInt normalizes each code ("007" becomes "7"), and the earlier check means the IN list
    // holds only digits.
    for (const QString& c : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) codigos << QString::number(c.trimmed().toInt());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnEnviaMensagem->setEnabled(false);
    lblContador->setText(QStringLiteral("0"));
    struct TAviso {
        int usuario;
        QString nota;
    };
    QList<TAviso> avisos;
    int enviadas = 0;
    QString erro;
    try {
        dal::TClientDataSet* aux = geral_->cdsAux;
        aux->Close();
        // Pairs each note of the selected version that has a menu option with each user who has
        // that menu. DISTINCT keeps one row per user, note, option and version, so a user gets one
        // notice for each such row.
        aux->CommandText =
            QStringLiteral("select distinct um.USUARIO, gs.DES_CLIENTE, gs.OPCAO_MENU, gs.VER_PROGRAMA "
                           "from GER_SOBRE gs, GER_USUARIO_MENU um "
                           "where gs.PROGRAMA = 'Brisar' and gs.VER_PROGRAMA = ") +
            rtl::QuotedStr(versao) +
            QStringLiteral(" and gs.OPCAO_MENU is not null and gs.OPCAO_MENU <> 0 and um.MENU = gs.OPCAO_MENU") +
            (codigos.isEmpty() ? QString() : QStringLiteral(" and um.usuario in (") + codigos.join(QLatin1Char(',')) +
                                                 QLatin1Char(')')) +
            QStringLiteral(" order by um.USUARIO");
        aux->Open();
        for (aux->First(); !aux->Eof(); aux->Next())
            avisos.append({aux->FieldByName(QStringLiteral("USUARIO"))->AsInteger(),
                           aux->FieldByName(QStringLiteral("DES_CLIENTE"))->AsString()});
        aux->Close();

        dal::TSQLConnection* conexao = geral_->Conexao()->SQLConnection;
        const QString assunto = QStringLiteral("Alteração referente versão ") + versao;
        // All or nothing: a notice that cannot be written leaves none written.
        dal::RunInTransaction(conexao, [&] {
            for (const TAviso& a : avisos) {
                GravaMensagemInterna(conexao, {.Momento = Agora(),
                                               .Origem = Aplicacao->Usuario(),
                                               .Destino = a.usuario,
                                               .Assunto = assunto,
                                               .Mensagem = a.nota});
                ++enviadas;
                // Repainting and processing events, with user input excluded, keeps the counter
                // moving during the loop without letting clicks through.
                lblContador->setText(QString::number(enviadas));
                lblContador->repaint();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    } catch (const std::exception& e) {
        // Errors of type rtl::Exception carry their own message text; other errors use what().
        const auto* r = dynamic_cast<const rtl::Exception*>(&e);
        erro = r ? r->Message : QString::fromLocal8Bit(e.what());
        // After a failure the count goes back to zero, so no success message is shown.
        enviadas = 0;
        lblContador->setText(QStringLiteral("0"));
    }
    btnEnviaMensagem->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // An error takes precedence. When nothing was sent and no error occurred, nothing is shown.
    if (!erro.isEmpty())
        ExibeMensagem(erro, ui::MsgType::Error, ui::mbOK);
    else if (enviadas > 0)
        ExibeMensagem(QStringLiteral("[%1] mensagens enviadas.").arg(enviadas), ui::MsgType::Warning, ui::mbOK);
}

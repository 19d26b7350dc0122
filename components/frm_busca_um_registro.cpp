/*
 * A dialog that lists the rows of a query so the user can pick one record, tick several, or
 * collect picks in a third grid. The caller first defines the fields with CriaCampos and
 * CriaCamposDetalhe. It then calls CriaDataSet or CriaIndice after setting LinhaSELECT, LinhaJOIN,
 * CampoBUSCA and LinhaORDEM, because CriaIndice builds SQL_Busca from them. Each show runs
 * FormShow: with a CampoBUSCA it waits for typed text, otherwise it searches at once. ExecutaBusca
 * reads through dmConexao's cdsAux and copies the rows into cdsConsRegistro and cdsConsDetalhe
 * through the "field;source column" lines. Scrolling filters the detail rows by the CamposChave
 * fields, and btnSelecionar and btnRemover manage cdsSelecionado.
 */
#include "components/frm_busca_um_registro.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/frm_find_registro.h"
#include "connection/dm_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Whether the list (items separated by "," or ";", blanks around them ignored) holds the item whole.
bool ListaContem(const QString& lista, const QString& item, Qt::CaseSensitivity caso) {
    // For example, "1, 2;3" holds "2" but not "1, 2".
    static const QRegularExpression separadores(QStringLiteral("[,;]"));
    const QString procurado = item.trimmed();
    // A blank item never matches, even when the list has empty parts.
    if (procurado.isEmpty()) return false;
    for (const QString& parte : lista.split(separadores))
        if (parte.trimmed().compare(procurado, caso) == 0) return true;
    return false;
}

// Values of these kinds go into the detail filter unquoted.
bool CampoInteiro(dal::TFieldType tipo) {
    return tipo == dal::ftSmallint || tipo == dal::ftInteger || tipo == dal::ftLargeint;
}

// A grid of the form with its one table view.
TcxGridDBTableView* CriaGrade(QWidget* dono, TcxDBGridZubo*& grade, const char* nomeGrade, const char* nomeView) {
    grade = new TcxDBGridZubo(dono, QLatin1String(nomeGrade));
    auto* view = new TcxGridDBTableView(grade, QLatin1String(nomeView));
    view->OptionsView.Indicator = true;
    view->ApplyOptions();
    grade->AddLevel(view);
    return view;
}

// One definition (field, column, source line) for a data set of the form.
void DefineCampo(dal::TClientDataSet* ds, TcxGridDBTableView* view, int& coluna, int posicao, QStringList& linhas,
                 const QString& nome, dal::TFieldType tipo, int tamanho, const QString& campoSQL) {
    // Each call adds one field definition and one grid column, and counts the column.
    ds->FieldDefs().Add(nome, tipo, tamanho);
    TcxGridDBColumn* c = view->CreateColumn(QStringLiteral("col") + nome, nome, nome, posicao);
    // Text columns as wide as their text (up to 30 characters), others as wide as their caption.
    const QFontMetrics medida = view->fontMetrics();
    // For a text field of size 50 with an average character width of 7, this gives min(50,30)*7 =
    // 210. The column becomes max(its width, 210, caption width) + 12, so 222 when the others are
    // narrower.
    const int texto = tipo == dal::ftString ? std::min(tamanho, 30) * medida.averageCharWidth() : 0;
    c->Width = std::max({c->Width, texto, medida.horizontalAdvance(nome)}) + 12;
    ++coluna;
    // Only a field with a source column gets a copy line, and only such fields are filled by
    // CopiaLinhas.
    if (!campoSQL.isEmpty()) linhas << nome + QLatin1Char(';') + campoSQL;
}

// Copies every row of the open source into the data set through the "field;source column" lines;
// porLinha runs on each new row before it is posted.
void CopiaLinhas(dal::TDataSet* origem, dal::TClientDataSet* destino, const QStringList& linhas,
                 const std::function<void()>& porLinha = {}) {
    QList<QPair<dal::TField*, dal::TField*>> pares;
    for (const QString& linha : linhas) {
        const QString campo = linha.section(QLatin1Char(';'), 0, 0);
        const QString coluna = linha.section(QLatin1Char(';'), 1);
        // The field pairs are looked up once, before the rows are read.
        pares.append(qMakePair(destino->FieldByName(campo), origem->FieldByName(coluna)));
    }
    for (origem->First(); !origem->Eof(); origem->Next()) {
        destino->Append();
        for (const auto& [para, de] : pares)
            para->SetValue(de->Value());
        // Runs between Append and Post, so the hook can set fields that have no source column
        // (Sel, say).
        if (porLinha) porLinha();
        destino->Post();
    }
}

} // namespace

TfrmBuscaUmRegistro::TfrmBuscaUmRegistro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBuscaUmRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(431, 423);

    cdsConsRegistro = new dal::TClientDataSet(this, QStringLiteral("cdsConsRegistro"));
    dtsConsRegistro = new TDataSource(this, QStringLiteral("dtsConsRegistro"));
    dtsConsRegistro->SetDataSet(cdsConsRegistro);
    // Each scroll of the search rows refilters the detail rows.
    cdsConsRegistro->AfterScroll = [this](dal::TDataSet*) { cdsConsRegistroAfterScroll(); };
    cdsConsDetalhe = new dal::TClientDataSet(this, QStringLiteral("cdsConsDetalhe"));
    dtsConDetalhe = new TDataSource(this, QStringLiteral("dtsConDetalhe"));
    dtsConDetalhe->SetDataSet(cdsConsDetalhe);
    cdsSelecionado = new dal::TClientDataSet(this, QStringLiteral("cdsSelecionado"));
    dtsSelecionado = new TDataSource(this, QStringLiteral("dtsSelecionado"));
    dtsSelecionado->SetDataSet(cdsSelecionado);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    pnlSELECAO = new QWidget(this);
    pnlSELECAO->setObjectName(QStringLiteral("pnlSELECAO"));
    pnlSELECAO->setFixedHeight(48);
    auto* busca = new QHBoxLayout(pnlSELECAO);
    lblCampoBusca = new QLabel(QStringLiteral("Seleciona"), pnlSELECAO);
    lblCampoBusca->setObjectName(QStringLiteral("lblCampoBusca"));
    edtSeleciona = new QLineEdit(pnlSELECAO);
    edtSeleciona->setObjectName(QStringLiteral("edtSeleciona"));
    // Lets eventFilter take Enter away from the dialog.
    edtSeleciona->installEventFilter(this);
    SpdBuscaCli = new QToolButton(pnlSELECAO);
    SpdBuscaCli->setObjectName(QStringLiteral("SpdBuscaCli"));
    SpdBuscaCli->setText(QStringLiteral("..."));
    SpdBuscaCli->setToolTip(QStringLiteral("Selecionar cliente através do filtro"));
    busca->addWidget(lblCampoBusca);
    busca->addWidget(edtSeleciona, 1);
    busca->addWidget(SpdBuscaCli);
    pnlSELECAO->hide();
    layout_->addWidget(pnlSELECAO);

    cxgrdtvConsulta = CriaGrade(this, grdConsulta, "grdConsulta", "cxgrdtvConsulta");
    cxgrdtvConsulta->FindPanel.Visible = true;
    cxgrdtvConsulta->ApplyOptions();
    // The tick column is made before any CriaCampos call, and CriaCampos places fields from
    // position 1 onwards.
    columnCheck =
        cxgrdtvConsulta->CreateColumn(QStringLiteral("columnCheck"), QStringLiteral("Sel"), QStringLiteral("Sel."));
    columnCheck->Width = 34;
    columnCheck->CheckBox = true;
    columnCheck->OnChange = [this](TcxGridDBColumn*) { columnCheckPropertiesChange(); };
    layout_->addWidget(grdConsulta, 1);

    pnlDetalhe = new QWidget(this);
    pnlDetalhe->setObjectName(QStringLiteral("pnlDetalhe"));
    pnlDetalhe->setMinimumHeight(59);
    auto* detalhe = new QVBoxLayout(pnlDetalhe);
    detalhe->setContentsMargins(0, 2, 0, 0);
    cxgrdtvDetalhe = CriaGrade(pnlDetalhe, cxgrdDetalhe, "cxgrdDetalhe", "cxgrdtvDetalhe");
    detalhe->addWidget(cxgrdDetalhe);
    pnlDetalhe->hide();
    layout_->addWidget(pnlDetalhe);

    pnlSelecionado = new QWidget(this);
    pnlSelecionado->setObjectName(QStringLiteral("pnlSelecionado"));
    pnlSelecionado->setMinimumHeight(85);
    auto* selecionado = new QVBoxLayout(pnlSelecionado);
    selecionado->setContentsMargins(0, 2, 0, 0);
    auto* botoesSelecao = new QHBoxLayout();
    btnSelecionar = new QPushButton(QStringLiteral("Seleciona"), pnlSelecionado);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    // Not auto-default, so Enter does not press it; it stays disabled until a search returns rows.
    btnSelecionar->setAutoDefault(false);
    btnSelecionar->setEnabled(false);
    btnRemover = new QPushButton(QStringLiteral("Remove"), pnlSelecionado);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    btnRemover->setAutoDefault(false);
    botoesSelecao->addWidget(btnSelecionar);
    botoesSelecao->addWidget(btnRemover);
    botoesSelecao->addStretch(1);
    selecionado->addLayout(botoesSelecao);
    cxgrdtvSelecionado = CriaGrade(pnlSelecionado, cxgrdSelecionado, "cxgrdSelecionado", "cxgrdtvSelecionado");
    selecionado->addWidget(cxgrdSelecionado, 1);
    pnlSelecionado->hide();
    layout_->addWidget(pnlSelecionado);

    const TBotoesSelecao b = CriaBotoesSelecao(this);
    pnlBotoes = b.painel;
    btnOk = b.ok;
    btnCancel = b.cancelar;
    btnMarcaTodos = b.todos;
    btnNenhum = b.nenhum;
    layout_->addWidget(pnlBotoes);

    // An error of a search, a tick or a pick is shown at its button; nothing leaves the click.
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnMarcaTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnNenhumClick(); }); });
    connect(SpdBuscaCli, &QToolButton::clicked, this, [this] { MostraErroDe([this] { SpdBuscaCliClick(); }); });
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnSelecionarClick(); }); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnRemoverClick(); }); });
    FormCreate();
}

TfrmBuscaUmRegistro::~TfrmBuscaUmRegistro() {
    // Unhooked so that no scroll during the children's teardown calls into the form being
    // destroyed.
    cdsConsRegistro->AfterScroll = nullptr;
}

// --- set-up by the caller ----------------------------------------------------------------------------------

void TfrmBuscaUmRegistro::FormCreate() {
    for (dal::TClientDataSet* ds : {cdsConsRegistro, cdsConsDetalhe}) {
        ds->Close();
        ds->FieldDefs().clear();
    }
    LstCampos.clear();
    LstCamposDetalhe.clear();
    LstNomeCol.clear();
    // LstNomeCol starts with the captions already present, which at construction is the tick
    // column.
    for (const TcxGridDBColumn* c : cxgrdtvConsulta->Columns())
        LstNomeCol << c->Caption;
    VAbrirOrdenada = false;
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    LinhaSELECT.clear();
    LinhaSELECT_Detalhe.clear();
    LinhaJOIN.clear();
    LinhaORDEM.clear();
    CampoBUSCA.clear();
    iColuna = iColunaDetalhe = iColunaSelecao = 0;
    // The application's form position moves 30 further each time a picker is set up.
    if (Aplicacao) Aplicacao->SetPosicaoForm(Aplicacao->PosicaoForm() + 30);
}

void TfrmBuscaUmRegistro::CriaCampos(const QString& TNome, dal::TFieldType TTipo, int TTamanho,
                                     const QString& TCampoSQL) {
    // In multiple selection, the first call adds the boolean Sel field ahead of the others; the
    // tick column shows it.
    if (SelecaoMultipla && !EscolhaSelecao && cdsConsRegistro->FieldDefs().isEmpty())
        cdsConsRegistro->FieldDefs().Add(QStringLiteral("Sel"), dal::ftBoolean);
    // When picks are collected, the field is also defined in cdsSelecionado with no copy line;
    // btnSelecionar fills it by name.
    if (EscolhaSelecao) {
        QStringList semLinhas;
        DefineCampo(cdsSelecionado, cxgrdtvSelecionado, iColunaSelecao, iColunaSelecao, semLinhas, TNome, TTipo,
                    TTamanho, QString());
    }
    DefineCampo(cdsConsRegistro, cxgrdtvConsulta, iColuna, iColuna + 1, LstCampos, TNome, TTipo, TTamanho, TCampoSQL);
}

void TfrmBuscaUmRegistro::CriaCamposDetalhe(const QString& TNome, dal::TFieldType TTipo, int TTamanho,
                                            const QString& TCampoSQL) {
    DefineCampo(cdsConsDetalhe, cxgrdtvDetalhe, iColunaDetalhe, iColunaDetalhe, LstCamposDetalhe, TNome, TTipo,
                TTamanho, TCampoSQL);
}

void TfrmBuscaUmRegistro::CriaDataSet() {
    cdsConsRegistro->CreateDataSet();
    if (TemDetalhes) cdsConsDetalhe->CreateDataSet();
    // cdsSelecionado is created only while it is inactive, so picks survive the recreation that
    // each search does.
    if (EscolhaSelecao && !cdsSelecionado->Active()) cdsSelecionado->CreateDataSet();
    ListaCamposChave = TStringLista();
    SelecaoString.clear();
}

// TIndice is one field name or several separated by ";". It becomes a primary unique index on each
// set in use, and it is kept in vIndice for Locate.
void TfrmBuscaUmRegistro::CriaIndice(const QString& TIndice) {
    QList<dal::TClientDataSet*> conjuntos{cdsConsRegistro};
    if (TemDetalhes) conjuntos << cdsConsDetalhe;
    if (EscolhaSelecao) conjuntos << cdsSelecionado;
    for (dal::TClientDataSet* ds : conjuntos) {
        ds->IndexDefs().clear();
        ds->IndexDefs().append({QString(), TIndice, dal::TIndexOptions(dal::ixPrimary | dal::ixUnique)});
        if (!ds->Active()) ds->CreateDataSet();
        ds->SetIndexFieldNames(TIndice);
    }
    // Builds the search only when LinhaSELECT is already set, so the SQL parts must be assigned
    // before this call.
    if (!LinhaSELECT.isEmpty()) MontaSQLBusca();
    vIndice = TIndice;
}

// For example, LinhaSELECT "SELECT ... FROM CLIENTES" with CampoBUSCA "NOME" and no JOIN gives
// "... WHERE NOME LIKE '%s'". With a LinhaJOIN, the condition is joined with AND instead.
void TfrmBuscaUmRegistro::MontaSQLBusca() {
    SQL_Busca = LinhaSELECT;
    if (!LinhaJOIN.isEmpty()) SQL_Busca += LinhaJOIN;
    if (!CampoBUSCA.isEmpty())
        SQL_Busca += (LinhaJOIN.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + CampoBUSCA +
                     QStringLiteral(" LIKE '%s'");
    if (!LinhaORDEM.isEmpty()) SQL_Busca += LinhaORDEM;
}

void TfrmBuscaUmRegistro::FinalizaSelecao() {
    cdsConsRegistro->Close();
    cdsConsDetalhe->Close();
    cdsSelecionado->Close();
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

void TfrmBuscaUmRegistro::SelecionaRegistros(const QString& RegSelecionados) {
    SelecionaRegistrosPorChave(cdsConsRegistro, ListaCamposChave, SelecaoString, RegSelecionados);
}

// --- typed search ------------------------------------------------------------------------------------------

QString TfrmBuscaUmRegistro::ComandoBusca(const QString& texto) const {
    // The text goes between the quotes of the LIKE with its own quotes doubled, so it stays one literal.
    const QString literal = rtl::QuotedStr(texto + QLatin1Char('%'));
    // For the text D'AVILA, the literal is 'D''AVILA%' and its inner part replaces each %s.
    // SQL_Busca itself keeps the placeholder.
    return QString(SQL_Busca).replace(QStringLiteral("%s"), literal.mid(1, literal.size() - 2));
}

void TfrmBuscaUmRegistro::ExecutaBusca() {
    cdsConsRegistro->DisableControls();
    cdsConsDetalhe->DisableControls();
    // Re-enables both grids on every way out, the early return and exceptions included.
    struct Reativa {
        dal::TDataSet *a, *b;
        ~Reativa() { a->EnableControls(), b->EnableControls(); }
    } reativa{cdsConsRegistro, cdsConsDetalhe};
    cdsConsRegistro->Close();
    cdsConsDetalhe->Close();
    // Recreates the search sets empty before each search.
    CriaDataSet();
    // Callers run this through MostraErroDe, so this error is shown and does not escape.
    if (!dmConexao) throw rtl::Exception(QStringLiteral("Sem conexão com o banco de dados."));
    dal::TClientDataSet* aux = dmConexao->cdsAux;
    aux->Close();
    aux->CommandText = ComandoBusca(edtSeleciona->text());
    aux->Open();
    // No rows gives a warning; the search grid stays empty, and btnSelecionar keeps its state.
    if (aux->IsEmpty()) {
        aux->Close();
        ui::Dialogs().messageDlg(QStringLiteral("Nenhum registro foi encontrado para as opções informadas."),
                                 ui::MsgType::Warning, ui::mbOK);
        return;
    }
    // Rows are ticked in advance only in multiple selection and only when both the key field and
    // its values are given. For example, with NomeCampoSelecionados "CODIGO" and
    // CamposSelecionados "3;7", the rows with CODIGO 3 or 7 get Sel true. The other rows keep Sel
    // null until FormShow sets it.
    const bool preMarca = SelecaoMultipla && !NomeCampoSelecionados.isEmpty() && !CamposSelecionados.isEmpty();
    dal::TField* chave = preMarca ? aux->FieldByName(NomeCampoSelecionados) : nullptr;
    dal::TField* sel = cdsConsRegistro->FindField(QStringLiteral("Sel"));
    CopiaLinhas(aux, cdsConsRegistro, LstCampos, [&] {
        if (chave && sel && ListaContem(CamposSelecionados, chave->AsString(), Qt::CaseSensitive))
            sel->SetAsBoolean(true);
    });
    cdsConsRegistro->First();
    btnSelecionar->setEnabled(true);
    aux->Close();
    // The detail query reuses cdsAux, so the main copy must be finished and cdsAux closed first.
    // All detail rows are loaded, and only the filter ties them to a main row.
    if (TemDetalhes) {
        aux->CommandText = LinhaSELECT_Detalhe;
        aux->Open();
        CopiaLinhas(aux, cdsConsDetalhe, LstCamposDetalhe);
        aux->Close();
        cdsConsDetalhe->First();
        // Run again now that the detail rows exist, so the detail grid shows the first main row's
        // rows.
        cdsConsRegistroAfterScroll();
    }
}

// --- showing -------------------------------------------------------------------------------------------------

void TfrmBuscaUmRegistro::accept() {
    // In single selection without a chosen row, OK acts as Cancel.
    if (!SelecaoMultipla && !EscolhaSelecao && !TemLinhaEscolhida(cxgrdtvConsulta))
        reject();
    else
        QDialog::accept();
}

void TfrmBuscaUmRegistro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen's free area on every show, and FormShow runs on every show too.
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmBuscaUmRegistro::PanelPreenche(QWidget* painel) {
    // Only the given panel is shown and a null one hides both. FormShow calls the selection panel
    // after the detail panel, so with both in use the selection panel wins.
    for (QWidget* p : {pnlDetalhe, pnlSelecionado})
        p->setVisible(p == painel);
    // A panel shown shares the height below the search grid with it; alone, the grid fills the form.
    layout_->setStretchFactor(grdConsulta, 1);
    if (painel) layout_->setStretchFactor(painel, 1);
}

void TfrmBuscaUmRegistro::FormShow() {
    LstNomeCol.clear();
    for (TcxGridDBColumn* c : cxgrdtvConsulta->Columns()) {
        LstNomeCol << c->Caption;
        c->Editing = c == columnCheck && SelecaoMultipla;
    }
    // A typed search forces single selection before the buttons and the tick column are set from
    // it.
    if (!CampoBUSCA.isEmpty()) SelecaoMultipla = false;
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    columnCheck->Visible = SelecaoMultipla;
    columnCheck->Editing = SelecaoMultipla;
    cxgrdtvConsulta->ColumnsChanged();
    if (TemDetalhes) PanelPreenche(pnlDetalhe);
    if (!LinhaSELECT.isEmpty()) {
        if (!CampoBUSCA.isEmpty()) {
            pnlSELECAO->show();
            edtSeleciona->setFocus();
        } else {
            // Searching at once when there is no search field; an error is shown and the dialog
            // still opens.
            MostraErroDe([this] { ExecutaBusca(); });
        }
    }
    if (EscolhaSelecao) PanelPreenche(pnlSelecionado);
    if (!TemDetalhes && !EscolhaSelecao) PanelPreenche(nullptr);
    if (SelecaoMultipla && cdsConsRegistro->Active()) {
        dal::TField* sel = cdsConsRegistro->FindField(QStringLiteral("Sel"));
        cdsConsRegistro->DisableControls();
        struct Reativa {
            dal::TDataSet* ds;
            ~Reativa() { ds->EnableControls(); }
        } reativa{cdsConsRegistro};
        // Every null Sel becomes false, so each row holds a boolean; without a Sel field the loop
        // does not run.
        for (cdsConsRegistro->First(); sel && !cdsConsRegistro->Eof(); cdsConsRegistro->Next()) {
            if (!sel->IsNull()) continue;
            cdsConsRegistro->Edit();
            sel->SetAsBoolean(false);
            cdsConsRegistro->Post();
        }
    }
    cxgrdtvConsulta->SetDataSource(dtsConsRegistro);
    cxgrdtvDetalhe->SetDataSource(dtsConDetalhe);
    cxgrdtvSelecionado->SetDataSource(dtsSelecionado);
    if (cdsConsRegistro->Active()) cdsConsRegistro->First();
}

// --- handlers ------------------------------------------------------------------------------------------------

void TfrmBuscaUmRegistro::btnMarcaTodosClick() {
    MarcaRegistros(cxgrdtvConsulta, dtsConsRegistro, true, true);
}

void TfrmBuscaUmRegistro::btnNenhumClick() {
    MarcaRegistros(cxgrdtvConsulta, dtsConsRegistro, false, true);
}

void TfrmBuscaUmRegistro::columnCheckPropertiesChange() {
    PostaMarca(cdsConsRegistro);
}

void TfrmBuscaUmRegistro::cdsConsRegistroAfterScroll() {
    if (!TemDetalhes || !cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty()) return;
    // A row being appended has no key yet (its empty values would not make a filter).
    if (cdsConsRegistro->State() == dal::dsInsert) return;
    cdsConsDetalhe->SetFiltered(false);
    // The filter is cleared first, so when no key field is found the detail grid shows all its
    // rows.
    cdsConsDetalhe->SetFilter(QString());
    QStringList condicoes;
    // Conditions follow the order of the field definitions, not the order of CamposChave. For
    // example, a string EMPRESA "01" and an integer CODIGO 5 give "EMPRESA = '01' AND CODIGO = 5".
    for (const dal::TFieldDef& def : cdsConsRegistro->FieldDefs()) {
        if (!ListaContem(CamposChave, def.Name, Qt::CaseInsensitive)) continue;
        const dal::TField* f = cdsConsRegistro->FieldByName(def.Name);
        condicoes << def.Name + QStringLiteral(" = ") +
                         (CampoInteiro(f->DataType) ? f->AsString() : rtl::QuotedStr(f->AsString()));
    }
    const QString filtro = condicoes.join(QStringLiteral(" AND "));
    if (filtro.isEmpty() || !cdsConsDetalhe->Active()) return;
    cdsConsDetalhe->SetFilter(filtro);
    cdsConsDetalhe->SetFiltered(true);
}

void TfrmBuscaUmRegistro::SpdBuscaCliClick() {
    ExecutaBusca();
}

void TfrmBuscaUmRegistro::btnSelecionarClick() {
    // Does nothing when the picks list was never created, that is, without EscolhaSelecao.
    if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty() || !cdsSelecionado->Active()) return;
    QVariantList chave;
    for (const QString& nome : vIndice.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        chave << cdsConsRegistro->FieldByName(nome.trimmed())->Value();
    // A row whose key is already among the picks is not added twice. One key field is passed as a
    // single value, several as a list.
    if (!chave.isEmpty() && cdsSelecionado->Locate(vIndice, chave.size() == 1 ? chave.first() : QVariant(chave)))
        return;
    cdsSelecionado->Append();
    // Only fields from the search's copy lines that also exist in cdsSelecionado are copied.
    for (const QString& linha : LstCampos) {
        const QString nome = linha.section(QLatin1Char(';'), 0, 0);
        if (dal::TField* para = cdsSelecionado->FindField(nome))
            para->SetValue(cdsConsRegistro->FieldByName(nome)->Value());
    }
    cdsSelecionado->Post();
}

void TfrmBuscaUmRegistro::btnRemoverClick() {
    if (cdsSelecionado->Active() && !cdsSelecionado->IsEmpty()) cdsSelecionado->Delete();
}

void TfrmBuscaUmRegistro::edtSelecionaKeyDown(int Key) {
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && pnlSELECAO->isVisible() &&
        !edtSeleciona->text().trimmed().isEmpty() && edtSeleciona->hasFocus())
        SpdBuscaCli->click();
}

bool TfrmBuscaUmRegistro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSeleciona && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        edtSelecionaKeyDown(key);
        // Enter searches; it does not close the form.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBuscaUmRegistro::grdConsultaCellClick(const QString& ColumnFieldName) {
    if (ColumnFieldName.compare(QStringLiteral("Sel"), Qt::CaseInsensitive) != 0) return;
    if (!cdsConsRegistro->Active() || cdsConsRegistro->IsEmpty()) return;
    dal::TField* sel = cdsConsRegistro->FindField(QStringLiteral("Sel"));
    // Without a Sel field, which exists only in multiple selection, the click does nothing.
    if (!sel) return;
    cdsConsRegistro->Edit();
    sel->SetAsBoolean(!sel->AsBoolean());
    cdsConsRegistro->Post();
}

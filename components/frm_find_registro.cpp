/*
 * Runs the record-picker dialog: an in-memory client data set, bound through dtsConsRegistro to a
 * grid view with a find panel and a "Sel." check column, above the shared bottom panel of buttons.
 * The constructor builds the widgets and calls FormCreate, which resets what callers set. Callers
 * then define fields and columns (CriaCampos, CriaCamposGrid or MontaCampos), create the data set,
 * copy rows in (CopiaRegistros), show the form and read the ticks or the current row. FormShow
 * applies SelecaoMultipla on every show, and FinalizaSelecao closes the data set. The free
 * functions for ticking, matching keys and showing errors are shared by the selection forms.
 */
#include "components/frm_find_registro.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "components/campos_columns.h"
#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/filtro_inativos.h"
#include "components/remote_road.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/param.h"
#include "platform/data/sql_dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

// The data sets and the grid must exist before FormCreate, which binds the view to
// dtsConsRegistro.
TfrmFindRegistro::TfrmFindRegistro(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFindRegistro"));
    setWindowTitle(QStringLiteral("Selecione um registro"));
    resize(411, 431);

    cdsConsRegistro = new dal::TClientDataSet(this, QStringLiteral("cdsConsRegistro"));
    dtsConsRegistro = new TDataSource(this, QStringLiteral("dtsConsRegistro"));
    dtsConsRegistro->SetDataSet(cdsConsRegistro);
    sdsBuscaInativo = new dal::TSQLDataSet(this, QStringLiteral("sdsBuscaInativo"));
    sdsBuscaInativo->GetMetadata = false;
    cdsBuscaInativo = new dal::TClientDataSet(this, QStringLiteral("cdsBuscaInativo"));
    cdsBuscaInativo->SetProviderName(QStringLiteral("dspBuscaInativo"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grdConsulta = new TcxDBGridZubo(this, QStringLiteral("grdConsulta"));
    cxgrdbtblvwConsulta = new TcxGridDBTableView(grdConsulta, QStringLiteral("cxgrdbtblvwConsulta"));
    cxgrdbtblvwConsulta->FindPanel.Visible = true;
    cxgrdbtblvwConsulta->OptionsView.Indicator = true;
    cxgrdbtblvwConsulta->ApplyOptions();
    grdConsulta->AddLevel(cxgrdbtblvwConsulta);
    // The check column shows the "Sel" field, which exists only when CriaCampos added it as the
    // first field def.
    columnCheck =
        cxgrdbtblvwConsulta->CreateColumn(QStringLiteral("columnCheck"), QStringLiteral("Sel"), QStringLiteral("Sel."));
    columnCheck->Width = 29;
    columnCheck->CheckBox = true;
    // Each toggle of a check box posts its row at once through PostaMarca, so the tick is in the
    // data set before another row is touched.
    columnCheck->OnChange = [this](TcxGridDBColumn*) { cxgrdbtblvwConsultaColumn1PropertiesChange(); };
    layout->addWidget(grdConsulta, 1);

    const TBotoesSelecao b = CriaBotoesSelecao(this);
    pnlBotoes = b.painel;
    btnMarcaTodos = b.todos;
    btnNenhum = b.nenhum;
    btnOk = b.ok;
    btnCancel = b.cancelar;
    layout->addWidget(pnlBotoes);
    // A refused post while ticking is shown here; nothing leaves the button's click.
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnMarcaTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { MostraErroDe([this] { btnNenhumClick(); }); });
    FormCreate();
}

TfrmFindRegistro::~TfrmFindRegistro() = default;

TBotoesSelecao CriaBotoesSelecao(QDialog* form) {
    TBotoesSelecao b;
    b.painel = new QWidget(form);
    b.painel->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(b.painel);
    const auto botao = [&](const char* nome, const char* texto, const char* dica) {
        auto* botao = new QPushButton(QString::fromUtf8(texto), b.painel);
        botao->setObjectName(QLatin1String(nome));
        if (*dica) botao->setToolTip(QString::fromUtf8(dica));
        // With auto-default off, a button does not become the dialog's default when it takes the
        // focus, so Enter does not press it.
        botao->setAutoDefault(false);
        return botao;
    };
    b.todos = botao("btnMarcaTodos", "&Todos", "Marca Todos os Itens");
    b.nenhum = botao("btnNenhum", "&Nenhum", "Desmarca Todos os Itens");
    b.ok = botao("btnOk", "OK", "");
    b.cancelar = botao("btnCancel", "Cancelar", "");
    linha->addWidget(b.todos);
    linha->addWidget(b.nenhum);
    linha->addStretch(1);
    linha->addWidget(b.ok);
    linha->addWidget(b.cancelar);
    // The slot is virtual, so OK reaches the form's own accept override, which can turn it into a
    // reject.
    QObject::connect(b.ok, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(b.cancelar, &QPushButton::clicked, form, &QDialog::reject);
    return b;
}

void TfrmFindRegistro::FormCreate() {
    cdsConsRegistro->Close();
    cdsConsRegistro->FieldDefs().clear();
    cxgrdbtblvwConsulta->SetDataSource(dtsConsRegistro);
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
    VAbrirOrdenada = false;
    SelecaoMultipla = false;
    EscolhaSelecao = false;
    // With BancoDados empty, VerificaColunaInativo takes the connection's driver name as the
    // database.
    Tecnologia = QStringLiteral("CLIENTSERVER");
    BancoDados.clear();
    LinhaSELECT.clear();
    LinhaSELECT_Detalhe.clear();
    LinhaJOIN.clear();
    LinhaORDEM.clear();
}

void TfrmFindRegistro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the form in the screen's available area; for example, an area centred at (960,520)
    // and a 411x431 form whose rect centre is (205,215) give move(755,305).
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmFindRegistro::accept() {
    // A multiple selection always accepts, even with nothing ticked; a single choice needs a
    // focused row.
    if (!SelecaoMultipla && !TemLinhaEscolhida(cxgrdbtblvwConsulta))
        reject();
    else
        QDialog::accept();
}

bool TemLinhaEscolhida(TcxGridDBTableView* view) {
    // Applying a find text still waiting for its delay means the focused row reflects what the
    // user typed, not the older filter.
    view->ApplyPendingFindFilter();
    return view->FocusedRow() >= 0;
}

void TfrmFindRegistro::FormShow() {
    // Rebuilt on each show from the view's columns, the check column included, so it follows
    // columns added after construction.
    LstNomeCol.clear();
    for (const TcxGridDBColumn* c : cxgrdbtblvwConsulta->Columns())
        LstNomeCol << c->FieldName;
    // Only the first column that is not the check column is tried: if its field exists, the data
    // set is indexed on it and its label gets "[*]"; the loop stops there either way. For example,
    // with columns Sel, Codigo and Nome it sorts by Codigo, labelled "Codigo[*]".
    if (VAbrirOrdenada && cdsConsRegistro->Active()) {
        for (const TcxGridDBColumn* c : cxgrdbtblvwConsulta->Columns()) {
            if (c == columnCheck) continue;
            if (dal::TField* f = cdsConsRegistro->FindField(c->FieldName)) {
                cdsConsRegistro->SetIndexFieldNames(f->FieldName);
                f->SetDisplayLabel(f->FieldName + QStringLiteral("[*]"));
            }
            break;
        }
    }
    // Applied on every show, so SelecaoMultipla must be set before the form is shown.
    btnMarcaTodos->setVisible(SelecaoMultipla);
    btnNenhum->setVisible(SelecaoMultipla);
    columnCheck->Visible = SelecaoMultipla;
    columnCheck->Editing = SelecaoMultipla;
    cxgrdbtblvwConsulta->ColumnsChanged();
    // The first row becomes current before OnShow runs, so OnShow can move to another row.
    if (cdsConsRegistro->Active()) cdsConsRegistro->First();
    cxgrdbtblvwConsulta->Site()->setFocus();
    if (OnShow) OnShow();
}

void TfrmFindRegistro::CriaCampos(const QString& TNome, dal::TFieldType TTipo, int TTamanho, const QString& TCampoSQL) {
    // "Sel" is added only while no field def exists yet, so SelecaoMultipla (and EscolhaSelecao)
    // must be set before the first call. It then sits at position 0, which is why CopiaRegistros
    // shifts the fields by one.
    if (SelecaoMultipla && !EscolhaSelecao && cdsConsRegistro->FieldDefs().isEmpty())
        cdsConsRegistro->FieldDefs().Add(QStringLiteral("Sel"), dal::ftBoolean);
    cdsConsRegistro->FieldDefs().Add(TNome, TTipo, TTamanho);
    // Only fields given a source column are recorded, as "name;source column".
    if (!TCampoSQL.isEmpty()) LstCampos << TNome + QLatin1Char(';') + TCampoSQL;
    // Only the check column of a multiple selection is edited in the grid.
    columnCheck->Editing = SelecaoMultipla;
}

void TfrmFindRegistro::CriaCamposGrid(const QString& TituloCampo, int Index) {
    if (TituloCampo.isEmpty()) return;
    const QString campo = RemoveAcentos(TituloCampo);
    // Index + 1 places the column after the check column; the field name is the title after
    // RemoveAcentos, and the column name is "col" followed by it.
    cxgrdbtblvwConsulta->CreateColumn(QStringLiteral("col") + campo, campo, TituloCampo, Index + 1);
}

void TfrmFindRegistro::CriaDataSet() {
    cdsConsRegistro->CreateDataSet();
    // The key list and the selection string are cleared here, so a caller must fill them after
    // creating the data set.
    ListaCamposChave.clear();
    SelecaoString.clear();
}

void TfrmFindRegistro::CriaIndice(const QString& TIndice) {
    cdsConsRegistro->IndexDefs().clear();
    // Replaces every index def with a single unique primary index on the given field names. If the
    // data set is not open yet, it is created here, and then ListaCamposChave and SelecaoString
    // are not cleared as CriaDataSet would clear them.
    cdsConsRegistro->IndexDefs().append({QString(), TIndice, dal::TIndexOptions(dal::ixPrimary | dal::ixUnique)});
    if (!cdsConsRegistro->Active()) cdsConsRegistro->CreateDataSet();
    cdsConsRegistro->SetIndexFieldNames(TIndice);
    vIndice = TIndice;
}

void TfrmFindRegistro::FinalizaSelecao() {
    cdsConsRegistro->Close();
    LstNomeCol.clear();
    LstCampos.clear();
    LstCamposDetalhe.clear();
}

void TfrmFindRegistro::MontaCampos(const dal::TDataSet* origem, const TCamposColumns& colunas) {
    // The steps must keep this order: grid columns, then field defs, then the data set, then the
    // widths and formats on the created fields. Columns and fields are matched by the same title
    // after RemoveAcentos.
    TStringLista titulos, larguras, mascaras;
    colunas.MontaListas(titulos, larguras, mascaras);
    const int n = origem->FieldCount();
    // Fields beyond the columns (or under an empty title) are named after themselves.
    const auto titulo = [&](int i) {
        const QString t = titulos.value(i);
        return t.isEmpty() ? origem->Fields()[i]->FieldName : t;
    };
    for (int i = 0; i < n; ++i)
        CriaCamposGrid(titulo(i), i);
    for (int i = 0; i < n; ++i) {
        const dal::TField* f = origem->Fields()[i];
        // A field with a mask is stored as ftFloat, whatever the source type, so that its
        // DisplayFormat applies; only string fields keep their size.
        const dal::TFieldType tipo = mascaras.value(i).isEmpty() ? f->DataType : dal::ftFloat;
        CriaCampos(RemoveAcentos(titulo(i)), tipo, f->DataType == dal::ftString ? f->Size : 0, QString());
    }
    CriaDataSet();
    const int larguraLetra = cxgrdbtblvwConsulta->fontMetrics().averageCharWidth();
    for (int i = 0; i < n; ++i) {
        const QString nome = RemoveAcentos(titulo(i));
        dal::TField* f = cdsConsRegistro->FindField(nome);
        if (!f) continue;
        const int largura = larguras.value(i).toInt();
        if (largura > 0) {
            f->DisplayWidth = largura;
            if (TcxGridDBColumn* c = cxgrdbtblvwConsulta->ColumnByFieldName(nome))
                c->Width = largura * larguraLetra + 12;
        }
        if (!mascaras.value(i).isEmpty()) f->DisplayFormat = mascaras.value(i);
    }
    cxgrdbtblvwConsulta->ColumnsChanged();
}

void TFinalizaFindRegistro::operator()(TfrmFindRegistro* form) const {
    form->FinalizaSelecao();
    delete form;
}

TUsoFindRegistro CriaFindRegistro(const QString& caption, bool selecaoMultipla) {
    // SelecaoMultipla is set before the caller adds any field, so CriaCampos can put "Sel" first.
    TUsoFindRegistro form(new TfrmFindRegistro());
    form->setWindowTitle(caption);
    form->SelecaoMultipla = selecaoMultipla;
    return form;
}

void TfrmFindRegistro::CopiaRegistros(dal::TDataSet* origem, const std::function<void()>& porLinha) {
    // The offset is 1 when "Sel" exists, so source field 0 lands in the first field after it.
    CopiaRegistrosPara(origem, cdsConsRegistro, cdsConsRegistro->FindField(QStringLiteral("Sel")) ? 1 : 0, porLinha);
}

void CopiaRegistrosPara(dal::TDataSet* origem, dal::TClientDataSet* destino, int deslocamento,
                        const std::function<void()>& porLinha) {
    // Only fields both sides have are copied; for example, a source with 5 fields and a
    // destination with 4 fields, "Sel" among them, copy 3.
    const int n = std::min(origem->FieldCount(), destino->FieldCount() - deslocamento);
    destino->SetLogChanges(false);
    origem->DisableControls();
    destino->DisableControls();
    struct Reativa {
        dal::TDataSet *a, *b;
        ~Reativa() { a->EnableControls(), b->EnableControls(); }
    } reativa{origem, destino};
    // The loop leaves the source cursor at its end.
    for (origem->First(); !origem->Eof(); origem->Next()) {
        destino->Append();
        for (int i = 0; i < n; ++i)
            destino->Fields()[i + deslocamento]->SetValue(origem->Fields()[i]->Value());
        // Runs while the new row is still being appended, so it can fill fields the copy does not
        // reach before the post.
        if (porLinha) porLinha();
        destino->Post();
    }
}

// --- inactive records ----------------------------------------------------------------------------------------

bool TfrmFindRegistro::VerificaTipoTelaManutencao() {
    // A MOBILE technology never counts as a maintenance screen; otherwise the screen type is read
    // through the client data set or the SQL data set, chosen by IsRemoteRoad, and a failed lookup
    // gives false.
    if (Tecnologia == QLatin1String("MOBILE")) return false;
    dal::TDataSet* ds = IsRemoteRoad(Tecnologia) ? static_cast<dal::TDataSet*>(cdsBuscaInativo) : sdsBuscaInativo;
    QVariant tipo;
    return ConsultaLinha(ds, ConsultaTipoTela(iPbMenuAtual), dal::TParams(), &tipo) && TelaDeManutencao(tipo);
}

QString TfrmFindRegistro::VerificaColunaInativo(const QString& pCommandText) {
    if (!VerificaTipoTelaManutencao()) return pCommandText;
    dal::TSQLConnection* conexao = sdsBuscaInativo->SQLConnection();
    // BancoDados takes precedence over the connection's driver name; the owner is read from the
    // User_Name parameter only for the two Oracle names.
    const QString banco = !BancoDados.isEmpty() ? BancoDados : conexao ? conexao->DriverName : QString();
    const bool oracle = banco == QLatin1String("ORACLE") || banco == QLatin1String("DevartOracle");
    const QString owner = oracle && conexao ? conexao->ParamValue(QStringLiteral("User_Name")) : QString();
    dal::TDataSet* ds = IsRemoteRoad(Tecnologia) ? static_cast<dal::TDataSet*>(cdsBuscaInativo) : sdsBuscaInativo;
    return FiltraComandoInativos(
        pCommandText, kRegraSelecao, banco, owner,
        [&](const QString& sql, const dal::TParams& params) { return ConsultaLinha(ds, sql, params); });
}

void MostraErroDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const rtl::EAbort&) {
        // A silent stop: whoever stopped the action has told the user why.
    } catch (const rtl::Exception& e) {
        ExibeMensagem(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

// --- ticking ---------------------------------------------------------------------------------------------------

void MarcaRegistros(TcxGridDBTableView* view, TDataSource* fonte, bool marca, bool ultimoParaPrimeiro) {
    dal::TDataSet* ds = fonte->DataSet();
    // Does nothing when no data set is bound or it is closed; "Sel" is looked up by name and must
    // exist.
    if (!ds || !ds->Active()) return;
    dal::TField* sel = ds->FieldByName(QStringLiteral("Sel"));
    const auto marcaAtual = [&] {
        ds->Edit();
        sel->SetAsBoolean(marca);
        ds->Post();
    };
    view->ApplyPendingFindFilter(); // a text still waiting for its delay counts as applied
    const bool comFiltro = !view->FindText().trimmed().isEmpty();
    // The shown rows are read while the view is still bound, since unbinding it clears what the
    // view shows.
    const QList<int> linhas = comFiltro ? view->ShownDataRows() : QList<int>();
    // The grid stays unbound while the posts run; each Religa binds it again when its scope ends,
    // also when a post throws.
    view->SetDataSource(nullptr);
    struct Religa {
        TcxGridDBTableView* view;
        TDataSource* fonte;
        ~Religa() { view->SetDataSource(fonte); }
    };
    if (comFiltro) {
        {
            const Religa religa{view, fonte};
            for (int linha : linhas) {
                // Each shown row is reached by its view row number, so only the rows the find text
                // leaves are ticked or cleared.
                ds->GotoViewRow(linha);
                marcaAtual();
            }
        }
        // The data set's first row becomes current, also when the find text hides it (the grid then has no
        // focused row until the user picks one).
        ds->First();
        return;
    }
    const Religa religa{view, fonte};
    if (ultimoParaPrimeiro) {
        for (ds->Last(); !ds->Bof(); ds->Prior())
            marcaAtual();
    } else {
        for (ds->First(); !ds->Eof(); ds->Next())
            marcaAtual();
    }
}

int LinhaComTexto(const dal::TDataSet* ds, const dal::TField* campo, const QString& texto) {
    // Rows are compared by the text of their view values; the first match wins.
    for (int r = 0; r < ds->ViewCount(); ++r)
        if (dal::ValueToText(ds->ViewValue(r, campo)) == texto) return r;
    return -1;
}

void PostaMarca(dal::TDataSet* ds) {
    // Outside edit or insert nothing is pending, so the call does nothing.
    if (ds->State() == dal::dsEdit || ds->State() == dal::dsInsert) ds->Post();
}

void SelecionaRegistrosPorChave(dal::TDataSet* ds, const QStringList& chaves, const QString& selecaoString,
                                const QString& regSelecionados) {
    // The text "-1" means that the keys come from selecaoString.
    QString texto = regSelecionados == QLatin1String("-1") ? selecaoString : regSelecionados;
    if (texto.isEmpty() || chaves.isEmpty() || !ds->Active()) return;
    // A single comma at either end is dropped before the text is split into keys.
    if (texto.startsWith(QLatin1Char(','))) texto.remove(0, 1);
    if (texto.endsWith(QLatin1Char(','))) texto.chop(1);
    TStringLista partes;
    partes.CarregaDeStringVirgula(texto);
    QList<QStringList> valores;
    for (const QString& p : partes)
        valores << p.split(QLatin1Char('.'));
    QList<dal::TField*> campos;
    for (const QString& c : chaves)
        campos << ds->FieldByName(c);
    dal::TField* sel = ds->FieldByName(QStringLiteral("Sel"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        for (const QStringList& v : valores) {
            bool igual = true;
            for (int j = 0; igual && j < campos.size(); ++j)
                igual = j < v.size() &&
                        campos[j]->AsString().remove(QLatin1Char('.')) == QString(v[j]).remove(QLatin1Char('\''));
            if (!igual) continue;
            ds->Edit();
            sel->SetAsBoolean(true);
            ds->Post();
            // A row is ticked at most once, by the first key that matches; every row is walked,
            // and the cursor ends past the last row.
            break;
        }
    }
}

void TfrmFindRegistro::SelecionaRegistros(const QString& RegSelecionados) {
    SelecionaRegistrosPorChave(cdsConsRegistro, ListaCamposChave, SelecaoString, RegSelecionados);
}

void TfrmFindRegistro::btnMarcaTodosClick() {
    // Ticking walks from the last row to the first, while clearing in btnNenhumClick walks from
    // the first to the last.
    MarcaRegistros(cxgrdbtblvwConsulta, dtsConsRegistro, true, true);
}

void TfrmFindRegistro::btnNenhumClick() {
    MarcaRegistros(cxgrdbtblvwConsulta, dtsConsRegistro, false, false);
}

void TfrmFindRegistro::cxgrdbtblvwConsultaColumn1PropertiesChange() {
    PostaMarca(cdsConsRegistro);
}

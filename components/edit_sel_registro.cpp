/*
 * Implements the record key edit. The constructor places the edit, button and label by hand and
 * routes text changes and button clicks through Protege, which shows an rtl::Exception as an error
 * message. CarregaDados reads CommandText, passed through FiltraInativos, via the data set that
 * DataSetDaVia picks, into the lookup copy copia_; Descricao reads the label text for a key from
 * that copy. eventFilter turns the edit's focus changes into EditCampoEnter, which loads the rows,
 * and EditCampoExit, which checks the key. ButtonClick loads, lets ExecutaSelecao's form pick a
 * row, writes that key back and checks it as leaving does.
 */
#include "components/edit_sel_registro.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <memory>

#include "components/filtro_inativos.h"
#include "components/remote_road.h"
#include "components/frm_find_registro.h"
#include "components/sel_registro.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/param.h"
#include "platform/data/sql_dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace {

// The height of the control: its edit, button and label are one line.
constexpr int kAltura = 23;

// Typed letters become capitals.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Always Acceptable, so no character is ever refused; "abc" simply becomes "ABC" in place.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// A data set on the control's way: a client data set on the remote server's provider, or a SQL data set on
// the connection.
std::unique_ptr<dal::TDataSet> DataSetDaVia(const QString& tecnologia, QObject* remoteServer,
                                            dal::TSQLConnection* conexao, const char* provedor) {
    // The caller owns the returned data set; `provedor` names the server-side provider and matters
    // only on the remote way.
    if (IsRemoteRoad(tecnologia)) {
        auto cds = std::make_unique<dal::TClientDataSet>();
        cds->SetProvider(dal::RemoteProvider(remoteServer, QLatin1String(provedor)));
        return cds;
    }
    auto sds = std::make_unique<dal::TSQLDataSet>();
    sds->SetSQLConnection(conexao);
    return sds;
}

} // namespace

// " 1.234,5 " is numeric (tested as "12345"); "12a", "-5" and a blank text are not, so unlike the
// mask check a "-" is refused here.
bool EhNumerico(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    if (texto.trimmed().isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The defaults of Tecnologia and RemoteServer are copied once, here. Geometry: the edit at x=1 is
// editWidth_ (42) wide, the button follows at 45 and the label at 70, filling the 299-pixel width.
// SetEditWidth later shifts the button and label from these positions.
TEditSelRegistro::TEditSelRegistro(QWidget* AOwner) : QWidget(AOwner), columns_(this) {
    Tecnologia = cnx::TecnologiaPadrao;
    RemoteServer = cnx::RemoteServerPadrao;
    resize(299, kAltura);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    EditCampo = new QLineEdit(this);
    EditCampo->setObjectName(QStringLiteral("EditCampo"));
    EditCampo->setGeometry(1, 0, editWidth_, 22);
    EditCampo->setFocusPolicy(Qt::StrongFocus);
    // eventFilter relies on this to see the edit's focus changes.
    EditCampo->installEventFilter(this);
    Botao = new QPushButton(this);
    Botao->setObjectName(QStringLiteral("Botao"));
    Botao->setGeometry(45, 0, 23, 22);
    Botao->setAutoDefault(false);
    Rotulo = new QLabel(this);
    Rotulo->setObjectName(QStringLiteral("Rotulo"));
    Rotulo->setGeometry(70, 0, 217, 22);
    Rotulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelFont_ = font();
    // Run through the setter so the QLabel actually gets the sunken frame; the member's default
    // alone would not set it.
    SetLabelBorderStyle(sbsSunken);
    // Focusing the control focuses its edit.
    setFocusProxy(EditCampo);
    copia_ = new dal::TClientDataSet(this, QStringLiteral("cdsCopia"));
    PintaGlyph();
    // textChanged also fires on programmatic setText (SetText, RemoveNaoNumerico, ButtonClick, the
    // clear in EditCampoExit), so every one of those runs EditCampoChange too.
    connect(EditCampo, &QLineEdit::textChanged, this, [this] { Protege([this] { EditCampoChange(); }); });
    connect(Botao, &QPushButton::clicked, this, [this] { Protege([this] { ButtonClick(); }); });
}

TEditSelRegistro::~TEditSelRegistro() = default;

// Only rtl::Exception is caught and shown; any other exception still propagates to the caller.
void TEditSelRegistro::Protege(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const rtl::Exception& e) {
        ExibeMensagem(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

// --- layout and properties ---------------------------------------------------------------------------------

void TEditSelRegistro::PintaGlyph() {
    // A magnifier on the button face.
    QPixmap glifo(16, 16);
    // Filled with the button colour so the square pixmap blends into the button face.
    glifo.fill(Botao->palette().color(QPalette::Button));
    QPainter p(&glifo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(90, 60, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.end();
    Botao->setIcon(QIcon(glifo));
}

// The button's right edge grows with EditWidth: at EditWidth 300 the button sits at x=303 and the
// hint is 326 wide; at the default 42 the floor of 299 wins.
QSize TEditSelRegistro::sizeHint() const {
    return {std::max(299, Botao->geometry().right() + 1), kAltura};
}

QSize TEditSelRegistro::minimumSizeHint() const {
    return {Botao->geometry().right() + 1, kAltura};
}

void TEditSelRegistro::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label stretches to the control's right edge, clamped at 0 width when the control is
    // narrower than the label's x.
    Rotulo->resize(std::max(0, width() - Rotulo->x()), Rotulo->height());
}

// Moves the button and label by the width difference and narrows the label by the same amount, so
// its right edge stays put: 42 to 60 moves the button to 63 and the label to 88, 199 wide.
void TEditSelRegistro::SetEditWidth(int Value) {
    const int diferenca = Value - editWidth_;
    editWidth_ = Value;
    EditCampo->resize(Value, EditCampo->height());
    Botao->move(Botao->x() + diferenca, Botao->y());
    Rotulo->setGeometry(Rotulo->x() + diferenca, Rotulo->y(), std::max(0, Rotulo->width() - diferenca),
                        Rotulo->height());
    PintaGlyph();
    updateGeometry();
}

void TEditSelRegistro::SetEditMaxLength(int Value) {
    editMaxLength_ = Value;
    // A negative value means no limit; 32767 is QLineEdit's own default maximum.
    EditCampo->setMaxLength(Value < 0 ? 32767 : Value);
}

void TEditSelRegistro::SetLabelVisible(bool Value) {
    labelVisible_ = Value;
    AjustaRotulo();
}

void TEditSelRegistro::SetLabelFont(const QFont& Value) {
    labelFont_ = Value;
    AjustaRotulo();
}

void TEditSelRegistro::SetLabelBorderStyle(TStaticBorderStyle Value) {
    labelBorderStyle_ = Value;
    Rotulo->setFrameStyle(Value == sbsNone     ? QFrame::NoFrame
                          : Value == sbsSingle ? QFrame::Box | QFrame::Plain
                                               : QFrame::Panel | QFrame::Sunken);
}

void TEditSelRegistro::SetCampoChave(const QString& Value) {
    campoChave_ = RemoveAcentos(Value);
}

void TEditSelRegistro::AjustaRotulo() {
    // Centres the 21-high label vertically: at the usual height of 23 it sits at y=1.
    Rotulo->setGeometry(Rotulo->x(), (height() - 21) / 2, Rotulo->width(), 21);
    Rotulo->setVisible(labelVisible_);
    Rotulo->setFont(labelFont_);
}

void TEditSelRegistro::MostraRotulo(const QString& texto) {
    labelCaption_ = texto;
    Rotulo->setText(texto);
    AjustaRotulo();
}

QString TEditSelRegistro::Text() const {
    return EditCampo->text();
}

void TEditSelRegistro::SetText(const QString& Value) {
    EditCampo->setText(Value);
    // Cleared first so a key that is not found, or a control that is not loaded yet, leaves no
    // stale description.
    MostraRotulo(QString());
    QString descricao;
    if (Completo() && Descricao(EditCampo->text(), descricao)) MostraRotulo(descricao);
}

void TEditSelRegistro::Open() {
    // Only the validator is set here; the rows are loaded later by CarregaDados, on entering,
    // typing or the button.
    EditCampo->setValidator(SomenteMaiusculas ? new TMaiusculas(EditCampo) : nullptr);
}

void TEditSelRegistro::Close() {
    // Resetting aberto_ makes the next CarregaDados reload even when CommandText is unchanged.
    aberto_ = false;
    copia_->Close();
}

bool TEditSelRegistro::Completo() const {
    return aberto_ && !EditCampo->text().trimmed().isEmpty() && !FieldIndex.trimmed().isEmpty() &&
           !FieldLabel.trimmed().isEmpty() && !CommandText.trimmed().isEmpty();
}

bool TEditSelRegistro::Descricao(const QString& chave, QString& descricao) const {
    // A key field missing from the copy, or no matching row, gives false; a missing label field
    // still gives true with an empty description.
    if (!copia_->Active()) return false;
    const dal::TField* indice = copia_->FindField(FieldIndex);
    const dal::TField* rotulo = copia_->FindField(FieldLabel);
    const int linha = indice ? LinhaComTexto(copia_, indice, chave) : -1;
    if (linha < 0) return false;
    descricao = rotulo ? dal::ValueToText(copia_->ViewValue(linha, rotulo)) : QString();
    return true;
}

// --- loading -----------------------------------------------------------------------------------------------

void TEditSelRegistro::CarregaDados() {
    // Already loaded with the same command: nothing is read again.
    if (CommandText.isEmpty() || (aberto_ && CommandText == ultimoComando_)) return;
    std::unique_ptr<dal::TDataSet> origem = DataSetDaVia(Tecnologia, RemoteServer, Connection, "dspEditSelRegistro");
    const QString comando = FiltraInativos(CommandText);
    // DataSetDaVia only returns these two kinds, so the static_cast branch always holds a SQL data
    // set.
    if (auto* cds = qobject_cast<dal::TClientDataSet*>(origem.get()))
        cds->CommandText = comando;
    else
        static_cast<dal::TSQLDataSet*>(origem.get())->SetCommandText(comando);
    origem->Open();
    // The key field must be a field of the command; the copy is left as it was when it is not.
    const dal::TField* chave = origem->FieldByName(FieldIndex);
    ChaveTipoString = chave->DataType == dal::ftString;

    copia_->Close();
    // The copy's fields are rebuilt from the source: each is named by its display label, and only
    // string fields keep a size.
    copia_->FieldDefs().clear();
    for (int i = 0; i < origem->FieldCount(); ++i) {
        const dal::TField* f = origem->Fields()[i];
        copia_->FieldDefs().Add(f->DisplayLabel(), f->DataType, f->DataType == dal::ftString ? f->Size : 0);
    }
    copia_->CreateDataSet();
    CopiaRegistrosPara(origem.get(), copia_, 0);
    copia_->First();
    // ultimoComando_ and aberto_ are set only after a complete copy, so a query that throws
    // earlier leaves the next call to try again.
    ultimoComando_ = CommandText;
    aberto_ = true;
    origem->Close();

    QString descricao;
    // The same checks as Completo, minus CommandText, which is known to be set here; they show the
    // label for a key typed or set before the rows were loaded.
    if (!EditCampo->text().trimmed().isEmpty() && !FieldIndex.trimmed().isEmpty() && !FieldLabel.trimmed().isEmpty() &&
        Descricao(EditCampo->text(), descricao))
        MostraRotulo(descricao);
}

// Only one character goes per call, but setText re-enters EditCampoChange, which repeats the
// check: "1a2" becomes "1a" and then "1".
bool TEditSelRegistro::RemoveNaoNumerico() {
    if (ChaveTipoString || EhNumerico(EditCampo->text())) return false;
    QString texto = EditCampo->text();
    texto.chop(1);
    EditCampo->setText(texto); // fires the change again
    return true;
}

void TEditSelRegistro::EditCampoChange() {
    Dispara(OnBeforeFind);
    CarregaDados();
    AjustaRotulo();
    if (Completo()) {
        // The nested change triggered by the chop has already updated the label, so this outer
        // call stops.
        if (RemoveNaoNumerico()) return;
        QString descricao;
        MostraRotulo(Descricao(EditCampo->text(), descricao) ? descricao : QString());
    } else if (EditCampo->text().trimmed().isEmpty()) {
        MostraRotulo(QString());
    }
}

void TEditSelRegistro::EditCampoEnter() {
    Dispara(OnBeforeFind);
    CarregaDados();
}

// A found key fires OnAfterFind. A key that is not found is refused unless LiberaInvalidos: a
// message, then clear, which empties the label through EditCampoChange, and the focus is put back
// on the edit.
void TEditSelRegistro::EditCampoExit() {
    AjustaRotulo();
    if (!Completo()) {
        MostraRotulo(QString());
        textoGuardado_.clear();
        return;
    }
    textoGuardado_ = EditCampo->text();
    QString descricao;
    if (Descricao(textoGuardado_, descricao)) {
        MostraRotulo(descricao);
        Dispara(OnAfterFind);
        return;
    }
    MostraRotulo(QString());
    if (LiberaInvalidos) return;
    ExibeMensagem(MensagemInvalido, ui::MsgType::Error, ui::mbOK);
    EditCampo->clear();
    // setFocus is skipped on a disabled control, which cannot take the focus.
    if (isEnabled()) EditCampo->setFocus();
}

bool TEditSelRegistro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditCampo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a dialog, a pop-up) is not leaving the control.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn)
                Protege([this] { EditCampoEnter(); });
            else if (!saindo_) {
                saindo_ = true;
                Protege([this] { EditCampoExit(); });
                saindo_ = false;
            }
        }
    }
    // The event is never consumed; the edit still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

// --- search button -----------------------------------------------------------------------------------------

void TEditSelRegistro::ButtonClick() {
    Dispara(OnBeforeFind);
    CarregaDados();
    AjustaRotulo();
    if (aberto_ && ExecutaSelecao()) {
        // Every "'" in the joined key is removed before it is shown. setText has already run
        // EditCampoChange, and EditCampoExit then checks the key as leaving the edit would.
        EditCampo->setText(QString(Selecionados).remove(QLatin1Char('\'')));
        EditCampoExit();
        PintaGlyph();
    }
}

// The first column flagged CampoChave names the key field by its title; with none flagged,
// campoChave_ keeps its earlier value. The form gets the copy's rows sorted by that key, and on
// acceptance Selecionados holds the single chosen key.
bool TEditSelRegistro::ExecutaSelecao() {
    const TUsoFindRegistro form = CriaFindRegistro(Caption, false);
    copia_->First();
    for (int i = 0; i < columns_.Count(); ++i)
        if (columns_[i].CampoChave) {
            SetCampoChave(columns_[i].Titulo);
            break;
        }
    form->MontaCampos(copia_, columns_);
    form->CopiaRegistros(copia_);
    dal::TClientDataSet* cds = form->cdsConsRegistro;
    cds->SetIndexFieldNames(campoChave_);
    cds->First();
    // With no key field the search cannot preselect a row, and an accepted choice yields an empty
    // key.
    dal::TField* chave = campoChave_.isEmpty() ? nullptr : cds->FieldByName(campoChave_);
    if (chave && !EditCampo->text().isEmpty()) {
        const int linha = LinhaComTexto(cds, chave, EditCampo->text());
        // The form opens on that row (its FormShow makes the first one current first).
        if (linha >= 0) form->OnShow = [cds, linha] { cds->GotoViewRow(linha); };
    }
    if (form->exec() != QDialog::Accepted) return false;
    Selecionados = JuntaChaves(QStringList{chave && !cds->IsEmpty() ? chave->AsString() : QString()},
                               QStringLiteral(","), ChaveTipoString, QStringLiteral(";"));
    DescSelecionados.clear();
    return true;
}

// --- inactive records --------------------------------------------------------------------------------------

bool TEditSelRegistro::VerificaTipoTela() {
    // Asking about the same menu as last time returns the cached answer without a query.
    const int menu = iPbMenuAtual;
    if (menu == cnx::UltimoMenuTipoTela) return cnx::UltimoMenuTipoTelaM;
    std::unique_ptr<dal::TDataSet> ds = DataSetDaVia(Tecnologia, RemoteServer, Connection, "dspTipoTela");
    QVariant tipo;
    const bool manutencao =
        ConsultaLinha(ds.get(), ConsultaTipoTela(menu), dal::TParams(), &tipo) && TelaDeManutencao(tipo);
    // Cached once answered: a failed query is asked again next time.
    cnx::UltimoMenuTipoTela = menu;
    cnx::UltimoMenuTipoTelaM = manutencao;
    return manutencao;
}

QString TEditSelRegistro::FiltraInativos(const QString& pCommandText) {
    if (!VerificaTipoTela()) return pCommandText;
    std::unique_ptr<dal::TDataSet> ds = DataSetDaVia(Tecnologia, RemoteServer, Connection, "dspBuscaInativo");
    if (BancoDados.isEmpty()) BancoDados = cnx::BancoDadosPadrao;
    // The owner is read from the connection's User_Name parameter, and only for the two Oracle
    // names; otherwise it stays empty.
    const bool oracle = BancoDados == QLatin1String("ORACLE") || BancoDados == QLatin1String("DevartOracle");
    const QString owner = oracle && Connection ? Connection->ParamValue(QStringLiteral("User_Name")) : QString();
    // The callback captures `ds` by reference, so it is usable only during this call, while `ds`
    // is alive.
    return FiltraComandoInativos(
        pCommandText, kRegraEdicao, BancoDados, owner,
        [&](const QString& sql, const dal::TParams& params) { return ConsultaLinha(ds.get(), sql, params); });
}

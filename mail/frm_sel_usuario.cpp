/*
 * Builds the recipient picker: a sorted list of checkable logins beside five exclusive options, a
 * group combo, a dealer combo and an "include inactive" box. Every option handler follows the same
 * path. Habilita enables only the combo that option needs, Filtra reopens the general module's
 * user dataset under a filter expression, and Preenche rebuilds the list from that dataset. The
 * dataset belongs to the general module and is shared, so done clears its filter whenever the
 * dialog closes. OK copies the ticked logins into lstUsuarios before accepting.
 */
#include "mail/frm_sel_usuario.h"

#include <QShowEvent>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"

using dal::TClientDataSet;

// geral_ is declared before usuarios_ in the class, so it is already set, or defaulted to dmGeral,
// when usuarios_ reads geral_->cdsUsuarioCon.
TfrmSelUsuario::TfrmSelUsuario(QWidget* parent, TdmGeral* geral)
    : QDialog(parent), geral_(geral ? geral : dmGeral), usuarios_(geral_->cdsUsuarioCon) {
    setObjectName(QStringLiteral("frmSelUsuario"));
    setWindowTitle(QStringLiteral("Seleção de Usuários"));
    resize(460, 420);
    clbUsuarios = new QListWidget(this);
    clbUsuarios->setObjectName(QStringLiteral("clbUsuarios"));
    // With sorting on, the list shows logins alphabetically whatever the dataset order, and Logins
    // and btnOKClick read them in that displayed order.
    clbUsuarios->setSortingEnabled(true);

    auto* opcoes = new QGroupBox(this);
    opcoes->setObjectName(QStringLiteral("gpbOpcoes"));
    rgpOpcoes = new QButtonGroup(this);
    auto* layoutOpcoes = new QVBoxLayout(opcoes);
    // Each radio button goes into the group box and into rgpOpcoes, whose buttons are exclusive by
    // default, so at most one option is checked at a time.
    auto opcao = [&](const char* nome, const QString& texto) {
        auto* r = new QRadioButton(texto, opcoes);
        r->setObjectName(QLatin1String(nome));
        rgpOpcoes->addButton(r);
        layoutOpcoes->addWidget(r);
        return r;
    };
    rbTodos = opcao("rbTodos", QStringLiteral("&Todos"));
    rbLogados = opcao("rbLogados", QStringLiteral("&Logados"));
    rbGrupo = opcao("rbGrupo", QStringLiteral("Do &Grupo"));
    cmbGrupo = new QComboBox(opcoes);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    layoutOpcoes->addWidget(cmbGrupo);
    rbRevenda = opcao("rbRevenda", QStringLiteral("Da &Revenda"));
    cmbRevenda = new QComboBox(opcoes);
    cmbRevenda->setObjectName(QStringLiteral("cmbRevenda"));
    layoutOpcoes->addWidget(cmbRevenda);
    rbAcaoCorretiva = opcao("rbAcaoCorretiva", QStringLiteral("Recebem &Ação Corretiva"));
    chkInativos = new QCheckBox(QStringLiteral("Incluir Inativos"), opcoes);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    layoutOpcoes->addWidget(chkInativos);
    layoutOpcoes->addStretch();

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // Buttons in a QDialog are auto-default by default; turning that off stops Enter from
        // pressing whichever of these buttons has focus.
        b->setAutoDefault(false);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("Marca todos"));
    btnDesmarcaTodos = botao("btnDesmarcaTodos", QStringLiteral("Desmarca todos"));
    btnOK = botao("btnOK", QStringLiteral("OK"));
    btnCancelar = botao("btnCancelar", QStringLiteral("Cancelar"));

    auto* centro = new QHBoxLayout;
    centro->addWidget(clbUsuarios, 1);
    centro->addWidget(opcoes);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnMarcaTodos);
    botoes->addWidget(btnDesmarcaTodos);
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(centro);
    principal->addLayout(botoes);
    // No option is checked at start, and both combos stay disabled until the group or dealer
    // option is chosen.
    Habilita(false, false);

    // Wraps a member handler so it runs inside ui::ShowErrors, the same wrapper showEvent uses
    // around FormShow; std::mem_fn lets f(this) call the member on this dialog.
    auto protegido = [this](auto&& f) { return [this, f] { ui::ShowErrors([&] { f(this); }); }; };
    connect(rbTodos, &QRadioButton::clicked, this, protegido(std::mem_fn(&TfrmSelUsuario::rbTodosClick)));
    connect(rbLogados, &QRadioButton::clicked, this, protegido(std::mem_fn(&TfrmSelUsuario::rbLogadosClick)));
    connect(rbGrupo, &QRadioButton::clicked, this, protegido(std::mem_fn(&TfrmSelUsuario::rbGrupoClick)));
    connect(rbRevenda, &QRadioButton::clicked, this, protegido(std::mem_fn(&TfrmSelUsuario::rbRevendaClick)));
    connect(rbAcaoCorretiva, &QRadioButton::clicked, this,
            protegido(std::mem_fn(&TfrmSelUsuario::rbAcaoCorretivaClick)));
    // activated fires only when the user picks an entry, not when code calls setCurrentIndex, so
    // the option handlers call cmbGrupoChange and cmbRevendaChange themselves.
    connect(cmbGrupo, &QComboBox::activated, this, protegido(std::mem_fn(&TfrmSelUsuario::cmbGrupoChange)));
    connect(cmbRevenda, &QComboBox::activated, this, protegido(std::mem_fn(&TfrmSelUsuario::cmbRevendaChange)));
    connect(chkInativos, &QCheckBox::clicked, this, protegido(std::mem_fn(&TfrmSelUsuario::chkInativosClick)));
    // Marca only changes check states and touches no dataset, so it is connected without the
    // ShowErrors wrapper.
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { Marca(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { Marca(false); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelUsuario::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelUsuario::~TfrmSelUsuario() = default;

void TfrmSelUsuario::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, so the user list is reloaded only when code shows the dialog.
    if (!event->spontaneous()) ui::ShowErrors([this] { FormShow(); });
}

void TfrmSelUsuario::done(int r) {
    // Every way of closing (OK, Cancel, Esc, the window's close button) ends in done, so the
    // shared user dataset is always left unfiltered.
    usuarios_->SetFiltered(false);
    usuarios_->SetFilter(QString());
    QDialog::done(r);
}

// The dataset is closed and reopened to read fresh rows, then shown with the same filter the "all"
// option uses, whichever radio button is still checked.
void TfrmSelUsuario::FormShow() {
    usuarios_->Close();
    usuarios_->Open();
    Filtra(Inativos() ? QString() : QStringLiteral("ATIVO = 'S' "));
    Preenche();
}

bool TfrmSelUsuario::Inativos() const {
    return chkInativos->isChecked();
}

void TfrmSelUsuario::Habilita(bool grupo, bool revenda) {
    cmbGrupo->setEnabled(grupo);
    cmbRevenda->setEnabled(revenda);
}

// The filter is changed while the dataset is closed, and Filtered is switched on only for a
// non-empty text, so an empty filter shows every row once the dataset is reopened.
void TfrmSelUsuario::Filtra(const QString& filtro) {
    usuarios_->Close();
    usuarios_->SetFilter(filtro);
    usuarios_->SetFiltered(!filtro.isEmpty());
    usuarios_->Open();
}

// --- options ------------------------------------------------------------------------------------------------

void TfrmSelUsuario::rbTodosClick() {
    Habilita(false, false);
    Filtra(Inativos() ? QString() : QStringLiteral("ATIVO = 'S' "));
    Preenche();
}

void TfrmSelUsuario::rbLogadosClick() {
    Habilita(false, false);
    // A user counts as logged in when the user row has an IP recorded.
    Filtra(Inativos() ? QStringLiteral("IP is not null") : QStringLiteral("(ATIVO = 'S') and (IP is not null)"));
    Preenche();
}

void TfrmSelUsuario::rbAcaoCorretivaClick() {
    Habilita(false, false);
    Filtra(Inativos() ? QStringLiteral("RECEBE_ACAO_CORRETIVA = 'S'")
                      : QStringLiteral("(ATIVO = 'S') and (RECEBE_ACAO_CORRETIVA = 'S')"));
    Preenche();
}

void TfrmSelUsuario::rbGrupoClick() {
    Habilita(true, false);
    // The group combo is filled only on its first use; later clicks keep whatever group the user
    // picked.
    if (cmbGrupo->count() == 0) {
        TClientDataSet* grupos = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsGrupoCon"));
        grupos->Close();
        grupos->Open();
        // The blocker keeps the combo from emitting any signal while it is filled and preselected.
        const QSignalBlocker semAviso(cmbGrupo);
        // Holds the combo index of the session's group; with several matching rows the last one
        // wins. For example, matches at rows 0 and 2 give 2. With no match it stays -1, and
        // cmbGrupoChange then clears the list.
        int sessao = -1;
        for (grupos->First(); !grupos->Eof(); grupos->Next()) {
            if (grupos->FieldByName(QStringLiteral("GRUPO"))->AsInteger() == Aplicacao->GrupoUsu())
                sessao = cmbGrupo->count();
            cmbGrupo->addItem(grupos->FieldByName(QStringLiteral("DES_GRUPO"))->AsString());
        }
        cmbGrupo->setCurrentIndex(sessao);
    }
    // setCurrentIndex does not emit activated, so the list for the preselected group is built
    // here.
    cmbGrupoChange();
}

void TfrmSelUsuario::cmbGrupoChange() {
    TClientDataSet* grupos = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsGrupoCon"));
    // The group dataset may have been closed by another screen since the combo was filled, so it
    // is reopened before Locate.
    if (!grupos->Active()) grupos->Open();
    // A group is found by its description's first match; without one no user is listed.
    if (cmbGrupo->currentIndex() < 0 || !grupos->Locate(QStringLiteral("DES_GRUPO"), cmbGrupo->currentText())) {
        clbUsuarios->clear();
        return;
    }
    const QString grupo = QString::number(grupos->FieldByName(QStringLiteral("GRUPO"))->AsInteger());
    // For group 7 this gives "GRUPO = 7", or "ATIVO = 'S' AND GRUPO = 7" when inactive users are
    // excluded.
    Filtra(Inativos() ? QStringLiteral("GRUPO = ") + grupo : QStringLiteral("ATIVO = 'S' AND GRUPO = ") + grupo);
    Preenche();
}

void TfrmSelUsuario::rbRevendaClick() {
    Habilita(false, true);
    TClientDataSet* revendas = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsRevendaCon"));
    revendas->Close();
    revendas->Open();
    const QSignalBlocker semAviso(cmbRevenda);
    // Unlike the group combo, the dealer combo is cleared and refilled on every click, which
    // resets it to the session's dealer.
    cmbRevenda->clear();
    int sessao = -1; // the last dealer with the session's code, when dealers of several companies share it
    for (revendas->First(); !revendas->Eof(); revendas->Next()) {
        if (revendas->FieldByName(QStringLiteral("REVENDA"))->AsInteger() == Aplicacao->Revenda())
            sessao = cmbRevenda->count();
        cmbRevenda->addItem(revendas->FieldByName(QStringLiteral("NOME_FANTASIA"))->AsString());
    }
    cmbRevenda->setCurrentIndex(sessao);
    cmbRevendaChange();
}

void TfrmSelUsuario::cmbRevendaChange() {
    TClientDataSet* revendas = geral_->FindComponentAs<TClientDataSet>(QStringLiteral("cdsRevendaCon"));
    if (!revendas->Active()) revendas->Open();
    // The dealer is found by the first row whose trade name matches the combo text.
    if (cmbRevenda->currentIndex() < 0 ||
        !revendas->Locate(QStringLiteral("NOME_FANTASIA"), cmbRevenda->currentText())) {
        clbUsuarios->clear();
        return;
    }
    const int empresa = revendas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const int revenda = revendas->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    // The link between users and dealers is not in the user dataset, so the dataset is shown
    // unfiltered; Preenche does the selection in code, including the active check.
    Filtra(QString());
    Preenche(true, empresa, revenda);
}

void TfrmSelUsuario::chkInativosClick() {
    // Re-runs the handler of the checked option so the new inactive setting applies at once. With
    // the dealer option this also resets the combo to the session's dealer. With no option checked
    // nothing is reloaded.
    if (rbTodos->isChecked()) rbTodosClick();
    else if (rbLogados->isChecked()) rbLogadosClick();
    else if (rbGrupo->isChecked()) rbGrupoClick();
    else if (rbRevenda->isChecked()) rbRevendaClick();
    else if (rbAcaoCorretiva->isChecked()) rbAcaoCorretivaClick();
}

// --- the list -----------------------------------------------------------------------------------------------

void TfrmSelUsuario::Preenche(bool porRevenda, int empresa, int revenda) {
    // The list is rebuilt from scratch, so every tick is lost on each reload.
    clbUsuarios->clear();
    QSet<QString> vinculos; // "company-dealer-user"; only the dealer option reads them
    // Builds the lookup key; for example, company 1, dealer 2 and user 35 give "1-2-35".
    auto chave = [](int e, int r, int u) { return QStringLiteral("%1-%2-%3").arg(e).arg(r).arg(u); };
    if (porRevenda) {
        // The general module's auxiliary dataset gets a new command and is closed again once the
        // links are read.
        TClientDataSet* aux = geral_->cdsAux;
        aux->Close();
        aux->CommandText = QStringLiteral(
            "select EMPRESA, REVENDA, USUARIO from GER_USUARIO_REVENDA order by EMPRESA, REVENDA, USUARIO");
        aux->Open();
        for (aux->First(); !aux->Eof(); aux->Next())
            vinculos.insert(chave(aux->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                  aux->FieldByName(QStringLiteral("REVENDA"))->AsInteger(),
                                  aux->FieldByName(QStringLiteral("USUARIO"))->AsInteger()));
        aux->Close();
    }
    for (usuarios_->First(); !usuarios_->Eof(); usuarios_->Next()) {
        // This repeats the filter's active check because the dealer option leaves the dataset
        // unfiltered.
        if (!Inativos() && usuarios_->FieldByName(QStringLiteral("ATIVO"))->AsString() != QLatin1String("S")) continue;
        if (porRevenda &&
            !vinculos.contains(chave(empresa, revenda, usuarios_->FieldByName(QStringLiteral("USUARIO"))->AsInteger())))
            continue;
        auto* item = new QListWidgetItem(usuarios_->FieldByName(QStringLiteral("LOGIN"))->AsString());
        // Each login is made checkable and starts unticked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        clbUsuarios->addItem(item);
    }
}

// Returns every listed login, ticked or not.
QStringList TfrmSelUsuario::Logins() const {
    QStringList logins;
    for (int i = 0; i < clbUsuarios->count(); ++i)
        logins << clbUsuarios->item(i)->text();
    return logins;
}

void TfrmSelUsuario::Marca(bool marcado) {
    for (int i = 0; i < clbUsuarios->count(); ++i)
        clbUsuarios->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

void TfrmSelUsuario::btnOKClick() {
    // The selection is cleared first, so pressing OK again does not append to an earlier result.
    lstUsuarios.clear();
    for (int i = 0; i < clbUsuarios->count(); ++i)
        if (clbUsuarios->item(i)->checkState() == Qt::Checked) lstUsuarios << clbUsuarios->item(i)->text();
    accept();
}

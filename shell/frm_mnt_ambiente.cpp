/*
 * Lets the session user pick another processing date and another company and dealer, then moves
 * the session to them. `exec` runs `FormShow`, which opens the general module's data sets, fills
 * `revendas_` and the list together so that list row i stands for `revendas_[i]`, and preselects a
 * row. `btnOKClick` reads that row back through `Escolhida`, asks `RecusaPorAcertoEstoque` whether
 * the change is blocked, and collects the seller, department and cash box. It then calls
 * `MoveSessaoUsuario` and only afterwards writes those values into the session. The caller reads
 * `NovaData`, `NovaEmpresa` and `NovaRevenda` after an accepted close.
 */
#include "shell/frm_mnt_ambiente.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/date_picker.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Every dealer of every company with its corporate name, ordered by company and then dealer.
// FormShow uses it for the names and, for group 0, as the list itself.
const char* const kSqlRevendas = "select EMPRESA, REVENDA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA, REVENDA";
// Sessions of the dealer marked as running the stock count, with the user's name as column 1.
// Ordering by user number makes the first row the lowest user.
const char* const kSqlAcertoEstoque =
    "select S.USUARIO, (select U.NOME from GER_USUARIO U where U.USUARIO = S.USUARIO) as NOME "
    "from GER_SESSAO_USUARIO S where S.EMPRESA = :EMPRESA and S.REVENDA = :REVENDA and S.ACERTA_ESTOQUE = 'S' "
    "order by S.USUARIO";
// Only the first row's seller and department are used by btnOKClick.
const char* const kSqlVendedor =
    "select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
    "and USUARIO = :USUARIO";

// The data set is closed first so that the new parameter value is used by Open. A null parametro
// reopens the set with its parameters as they were.
void Abre(dal::TClientDataSet* ds, const char* parametro, const QVariant& valor) {
    ds->Close();
    if (parametro) ds->Params().ParamByName(QLatin1String(parametro))->SetValue(valor);
    ds->Open();
}

} // namespace

// A null geral falls back to the global dmGeral. Every widget is parented to the dialog, which
// frees them.
TfrmMntAmbiente::TfrmMntAmbiente(QWidget* parent, TdmGeral* geral)
    : QDialog(parent), geral_(geral ? geral : dmGeral) {
    setObjectName(QStringLiteral("frmMntAmbiente"));
    setWindowTitle(QStringLiteral("Ambiente"));
    dtpDataProcessamento = new TDatePicker(this);
    dtpDataProcessamento->setObjectName(QStringLiteral("dtpDataProcessamento"));
    lstRevenda = new QListWidget(this);
    lstRevenda->setObjectName(QStringLiteral("lstRevenda"));
    lstRevenda->setMinimumWidth(360);
    lblBancoDados = new QLabel(this);
    lblBancoDados->setObjectName(QStringLiteral("lblBancoDados"));
    lblUsuarioLocal = new QLabel(this);
    lblUsuarioLocal->setObjectName(QStringLiteral("lblUsuarioLocal"));
    for (QLabel* l : {lblBancoDados, lblUsuarioLocal}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data de Processamento"), dtpDataProcessamento);
    campos->addRow(QStringLiteral("Revenda"), lstRevenda);
    campos->addRow(QStringLiteral("Banco de Dados"), lblBancoDados);
    campos->addRow(QStringLiteral("Usuário - Local"), lblUsuarioLocal);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(botoes);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on an entry runs the same steps as OK.
    connect(lstRevenda, &QListWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
}

void TfrmMntAmbiente::FormShow() {
    // 1. The general module's company, dealer, user and user-to-dealer sets.
    Abre(geral_->cdsEmpresa, nullptr, {});
    // Dealers of the session's company only. The list below is built from other sets.
    Abre(geral_->cdsRevenda, "EMPRESA", Aplicacao->Empresa());
    Abre(geral_->cdsUsuario, "Login", Aplicacao->LoginUsuario());
    Abre(geral_->cdsUsuarioRevendaCon, "Usuario", Aplicacao->Usuario());
    // 2. The date.
    dtpDataProcessamento->SetDate(Aplicacao->DataProcessamento());
    // 3. Every dealer, through a temporary data set.
    dal::TClientDataSet* temp = nullptr;
    cnx::TdmConexao* conexao = geral_->Conexao();
    // On failure, rtl::Exception carries the connection's text and nothing below runs, so the list
    // keeps what it showed before.
    if (!conexao->RetornaDataset(temp, QLatin1String(kSqlRevendas), QString(), QString()))
        throw rtl::Exception(conexao->GetMensagemErro());
    // Corporate names keyed by (company, dealer). A link whose pair is absent from GER_REVENDA
    // gets an empty name through value().
    QHash<QPair<int, int>, QString> razoes;
    QList<QPair<int, int>> todas;
    for (temp->First(); !temp->Eof(); temp->Next()) {
        const QPair<int, int> chave(temp->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                                    temp->FieldByName(QStringLiteral("REVENDA"))->AsInteger());
        razoes.insert(chave, temp->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString());
        todas.append(chave);
    }
    // The set that RetornaDataset handed back is freed here once the names are read.
    delete temp;
    // 4. Every dealer for group 0, the user's links otherwise, in the order the database gives them.
    revendas_.clear();
    // Group 0 sees every dealer of every company, not only those of the session's company.
    if (Aplicacao->GrupoUsu() == 0) {
        revendas_ = todas;
    } else {
        // Rows of the user-to-dealer set opened in step 1 with the session user's number; a pair
        // linked twice gives two entries.
        dal::TClientDataSet* links = geral_->cdsUsuarioRevendaCon;
        for (links->First(); !links->Eof(); links->Next())
            revendas_.append({links->FieldByName(QStringLiteral("EMPRESA"))->AsInteger(),
                              links->FieldByName(QStringLiteral("REVENDA"))->AsInteger()});
    }
    lstRevenda->clear();
    // Entry text example: company 1, dealer 3, name "Centro" gives "[1.3] Centro".
    for (const auto& r : revendas_)
        lstRevenda->addItem(QStringLiteral("[%1.%2] ").arg(r.first).arg(r.second) + razoes.value(r));
    // 5. The session's dealer, else the first entry. Without any entry OK cannot be chosen.
    const int atual = int(revendas_.indexOf(QPair<int, int>(Aplicacao->Empresa(), Aplicacao->Revenda())));
    if (!revendas_.isEmpty()) lstRevenda->setCurrentRow(atual >= 0 ? atual : 0);
    btnOK->setEnabled(!revendas_.isEmpty());
    // 6. The labels.
    lblBancoDados->setText(Aplicacao->BancoDados());
    // With ORACLE the Oracle user is shown before the database; any other value shows the fixed
    // prefix instead.
    lblUsuarioLocal->setText(Aplicacao->BancoDados() == QLatin1String("ORACLE")
                                 ? Aplicacao->UsuarioOracle() + QStringLiteral(" - ") + Aplicacao->DataBase()
                                 : QStringLiteral("Zubo - ") + Aplicacao->DataBase());
}

// FormShow runs on every exec, so each opening reloads the sets and the list. An exception from it
// leaves before the modal loop starts.
int TfrmMntAmbiente::exec() {
    FormShow();
    return QDialog::exec();
}

// A current row of -1 (nothing chosen) gives false and leaves empresa and revenda untouched.
bool TfrmMntAmbiente::Escolhida(int& empresa, int& revenda) const {
    const int linha = lstRevenda->currentRow();
    if (linha < 0 || linha >= revendas_.size()) return false;
    empresa = revendas_.at(linha).first;
    revenda = revendas_.at(linha).second;
    return true;
}

// True means refuse. No matching session gives false, and the message names the first session's
// user.
bool TfrmMntAmbiente::RecusaPorAcertoEstoque(int empresa, int revenda) {
    const dal::TQueryResult r = geral_->Conexao()->SQLConnection->Query(
        QLatin1String(kSqlAcertoEstoque), dal::NamedParams({{"EMPRESA", empresa}, {"REVENDA", revenda}}));
    if (r.Rows.Rows.isEmpty()) return false;
    const QString texto = QStringLiteral("O usuário ") + r.Rows.Rows.first().Values.value(1).toString() +
                          QStringLiteral(" está executando o processo de Apuração de quantidades ") +
                          QStringLiteral("e saldos do estoque, para todo o estoque.");
    // Any user other than 0 is refused outright. User 0 may go on, and is refused unless the
    // answer is Yes.
    if (Aplicacao->Usuario() != 0) {
        ExibeMensagem(texto + QStringLiteral(" Troca de ambiente não permitida."), ui::MsgType::Information,
                      ui::mbOK);
        return true;
    }
    return ExibeMensagem(texto + QStringLiteral(" Continuar a troca de ambiente?"), ui::MsgType::Warning,
                         ui::mbYesNo) != ui::mrYes;
}

void TfrmMntAmbiente::btnOKClick() {
    int empresa = 0, revenda = 0;
    // Without a chosen entry the dialog just stays open.
    if (!Escolhida(empresa, revenda)) return;
    // 1. Nobody may be running the stock count of the chosen dealer.
    if (RecusaPorAcertoEstoque(empresa, revenda)) {
        reject();
        return;
    }
    // 2. The results.
    NovaData = dtpDataProcessamento->Date();
    NovaEmpresa = empresa;
    NovaRevenda = revenda;
    // 3. The seller, department and cash box of the user in the new dealer, read first and set only once the
    // session row moved, so that a failed move leaves the session as it was.
    dal::TClientDataSet* usuarios = geral_->cdsUsuario;
    // cdsUsuario may have been closed since FormShow; it is reopened with the login so Locate has
    // rows to search.
    if (!usuarios->Active()) Abre(usuarios, "Login", Aplicacao->LoginUsuario());
    // When the session user is not in the set, step 3 is skipped and the session's seller,
    // department and cash box stay as they were.
    const bool achou = usuarios->Locate(QStringLiteral("USUARIO"), Aplicacao->Usuario());
    // The cash box keeps its current value when the user has no link row for the new dealer.
    int vendedor = 0, departamento = 0, caixa = Aplicacao->CaixaUsuarioRevenda();
    if (achou) {
        dal::TClientDataSet* links = geral_->cdsUsuarioRevendaCon;
        // Reopened so the loop sees the links as the database holds them now.
        Abre(links, "Usuario", Aplicacao->Usuario());
        for (links->First(); !links->Eof(); links->Next())
            if (links->FieldByName(QStringLiteral("EMPRESA"))->AsInteger() == empresa &&
                links->FieldByName(QStringLiteral("REVENDA"))->AsInteger() == revenda) {
                caixa = links->FieldByName(QStringLiteral("CAIXA"))->AsInteger();
                break;
            }
        // No seller row leaves vendedor and departamento at 0, and those zeros are then written
        // into the session.
        const dal::TQueryResult r = geral_->Conexao()->SQLConnection->Query(
            QLatin1String(kSqlVendedor),
            dal::NamedParams({{"EMPRESA", empresa}, {"REVENDA", revenda}, {"USUARIO", Aplicacao->Usuario()}}));
        if (!r.Rows.Rows.isEmpty()) {
            vendedor = r.Rows.Rows.first().Values.value(0).toInt();
            departamento = r.Rows.Rows.first().Values.value(1).toInt();
        }
    }
    // 4. The session row moves to the new company and dealer.
    QString erro;
    // A failed move shows the database's text and closes the dialog rejected, with the session
    // values untouched.
    if (!MoveSessaoUsuario(empresa, revenda, erro)) {
        ExibeMensagem(erro, ui::MsgType::Error, ui::mbOK);
        reject();
        return;
    }
    if (achou) {
        Aplicacao->SetVendedorUsuario(vendedor);
        Aplicacao->SetDepartamentoUsuario(departamento);
        Aplicacao->SetCaixaUsuarioRevenda(caixa);
    }
    accept();
}

// Example: company 1, dealer 3 and session id 57 give "update GER_SESSAO_USUARIO set EMPRESA = 1,
// REVENDA = 3 where ID = 57". It uses the global dmConexao, not the dialog's general module.
bool MoveSessaoUsuario(int empresa, int revenda, QString& erro) {
    const qint64 id = qint64(dmConexao->RetornaIDSessaoUsuario());
    const bool ok = dmConexao->ExecutaDML(QStringLiteral("update GER_SESSAO_USUARIO set EMPRESA = %1, REVENDA = %2 "
                                                         "where ID = %3")
                                              .arg(empresa)
                                              .arg(revenda)
                                              .arg(id));
    // erro is written only on failure and otherwise keeps what the caller passed.
    if (!ok) erro = dmConexao->GetMensagemErro();
    return ok;
}

/*
 * Runs the month-end conversion in an MDI window. For each dealer in GER_REVENDA it replaces next
 * month's PEC_ESTOQUEINICIAL rows with a copy of the current stock in PEC_ITEM_REVENDA, then sets
 * GER_DBVERSAO.ATUALIZADO to S. The Executar button starts GeraEstoqueInicial, which runs only
 * while a GER_DBVERSAO row still has ATUALIZADO = N. Each dealer gets its own transaction of
 * delete, insert and commit, so a failure or a termination signal rolls back only the dealer under
 * way. Falha and Interrompido stop the run, and the flag is set last.
 */
#include "shell/frm_conversor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "connection/dm_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/os/termination_signals.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

QString N(int v) { return QString::number(v); }

} // namespace

TForm1::TForm1(QWidget* parent, cnx::TdmConexao* dmConexao, TAplicacao* aplicacao)
    : QMdiSubWindow(parent), dmConexao_(dmConexao), aplicacao_(aplicacao) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Conversor Encerramento Mensal"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The database date comes from the session given to the constructor or else the global
    // Aplicacao; with neither it throws, which the run reports as a failure for the dealer under
    // way.
    DataHora = [this] {
        TAplicacao* s = aplicacao_ ? aplicacao_ : Aplicacao;
        if (!s) throw rtl::Exception(QStringLiteral("Sessão não criada"));
        return s->DataHora(true, true);
    };

    // The client area: a panel holding the form's controls (the scheduled-process run names it).
    auto* corpo = new QWidget(this);
    corpo->setObjectName(QStringLiteral("pnlConversor"));
    // A fixed-size panel; showEvent sizes the window around it.
    corpo->setFixedSize(544, 189);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(8, 8, 8, 0);
    QFont negrito = corpo->font();
    negrito.setBold(true);
    lblProgresso = new QLabel(QStringLiteral("Progresso"), corpo);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    lblProgresso->setFont(negrito);
    l->addWidget(lblProgresso);
    auto* g = new QGridLayout;
    lblEmpresa = new QLabel(QStringLiteral("Empresa: "), corpo);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    edtEmpresa = new QLineEdit(corpo);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setEnabled(false);
    lblRevenda = new QLabel(QStringLiteral("Revenda: "), corpo);
    lblRevenda->setObjectName(QStringLiteral("lblRevenda"));
    edtRevenda = new QLineEdit(corpo);
    edtRevenda->setObjectName(QStringLiteral("edtRevenda"));
    edtRevenda->setEnabled(false);
    g->addWidget(lblEmpresa, 0, 0);
    g->addWidget(edtEmpresa, 0, 1);
    g->addWidget(lblRevenda, 0, 2);
    g->addWidget(edtRevenda, 0, 3);
    l->addLayout(g);
    lblInformacao = new QLabel(QStringLiteral("Informações"), corpo);
    lblInformacao->setObjectName(QStringLiteral("lblInformacao"));
    lblInformacao->setFont(negrito);
    lblInformacao->setWordWrap(true);
    l->addWidget(lblInformacao, 1);
    ProgressBar1 = new QProgressBar(corpo);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Hidden at start; the loop hides it again for each dealer.
    ProgressBar1->hide();
    l->addWidget(ProgressBar1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnGerar = new QPushButton(QStringLiteral("Executar"), corpo);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), corpo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnSair);
    l->addLayout(botoes);
    StatusBar1 = new QStatusBar(corpo);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    l->addWidget(StatusBar1);
    setWidget(corpo);
    connect(btnGerar, &QPushButton::clicked, this, &TForm1::btnGerarClick);
    connect(btnSair, &QPushButton::clicked, this, &TForm1::btnSairClick);
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    // Centred inside the MDI viewport only on the first show, so later shows keep where the user
    // moved it. Example: a viewport 1000 by 600 and a window 560 by 230 place it at 220, 185.
    if (centrado_) return;
    centrado_ = true;
    adjustSize();
    if (QMdiArea* area = mdiArea())
        move((area->viewport()->width() - width()) / 2, (area->viewport()->height() - height()) / 2);
}

QString TForm1::BancoDados() const {
    const TAplicacao* s = aplicacao_ ? aplicacao_ : Aplicacao;
    // An empty name without a session makes ComandoInclusao use the non-Oracle cost query.
    return s ? s->BancoDados() : QString();
}

void TForm1::btnGerarClick() { GeraEstoqueInicial(); }

void TForm1::btnSairClick() { close(); }

bool TForm1::BuscaRevendas() {
    if (!dmConexao_) return false;
    dal::TClientDataSet* antigo = cdsRevendas;
    if (!dmConexao_->RetornaDataset(cdsRevendas,
                                    QStringLiteral("Select EMPRESA,        REVENDA    from GER_REVENDA  order by EMPRESA, "
                                                   "REVENDA "),
                                    QString(), QString()))
        return false;
    // The list held before the call is deleted only when the call succeeded; on failure nothing is
    // deleted.
    delete antigo;
    return true;
}

QString TForm1::ComandoExclusao(int empresa, int revenda, int ano, int mes) {
    // Emptying the dealer's target month first makes a rerun replace those rows instead of adding
    // a second copy. Example: empresa 1, revenda 3, mes 5 deletes only that dealer's month-5 rows
    // of the given year.
    return QStringLiteral("Delete from Pec_estoqueinicial  where empresa = ") + N(empresa) +
           QStringLiteral("   and revenda = ") + N(revenda) + QStringLiteral("   and ano = ") + N(ano) +
           QStringLiteral("   and mes = ") + N(mes);
}

QString TForm1::ComandoInclusao(const QString& bancoDados, int empresa, int revenda, int ano, int mes) {
    // The database name chooses the replacement-cost call, compared case-insensitively: ORACLE
    // selects custo_repos from dual, any other name selects dbo.custo_repos through ger_dbversao.
    const QString custo =
        bancoDados.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("  (select distinct custo_repos(PIR.EMPRESA,PIR.REVENDA,PIR.ITEM_ESTOQUE) from dual) , ")
            : QStringLiteral("  (select distinct dbo.custo_repos(PIR.EMPRESA,PIR.REVENDA,PIR.ITEM_ESTOQUE) from "
                             "ger_dbversao) , ");
    // Copies each item of the dealer as an opening balance for ano and mes. Counts and values are
    // taken as they stand now, and nulls in QTD_PERTENCE_TERCEIROS and QTD_ENTREGA_FUTURA become
    // 0. PRECO_CUSTO gets the replacement cost and PRECO_PUBLICO the item's current public price.
    // The numbers are written into the text, not bound.
    return QStringLiteral(
               "INSERT INTO PEC_ESTOQUEINICIAL  (EMPRESA,REVENDA,ITEM_ESTOQUE,ANO,MES,VAL_ESTOQUE,   "
               "QTD_CONTABIL,QTD_PEDIDA,QTD_RES_OFICINA,QTD_NEGOCIACAO,   "
               "QTD_ALOCADA,QTD_ORCADA,QTD_LITIGIO,QTD_TRANSITO,QTD_TERCEIROS,   "
               "QTD_PERTENCE_TERCEIROS, QTD_ENTREGA_FUTURA, QTD_BOUTIQUE, QTD_NEGOCIACAO_BOUTIQUE,   "
               "VAL_EST_MOEDA1,VAL_EST_MOEDA2,VAL_EST_MOEDA3,ORDEM_TRANSACAO,   "
               "BASE_ICMS_RETIDO,QTD_CONFERENCIA,QTD_COMPROMETIDA,QTD_FABRICACAO,   "
               "PRECO_CUSTO,PRECO_PUBLICO, VAL_ESTOQUE_SEM_ICMSRET, VAL_ICMS_RETIDO) "
               "SELECT PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, ") +
           N(ano) + QStringLiteral(", ") + N(mes) +
           QStringLiteral(", PIR.VAL_ESTOQUE, "
                          "  PIR.QTD_CONTABIL, PIR.QTD_PEDIDA, "
                          "  PIR.QTD_RES_OFICINA, PIR.QTD_NEGOCIACAO, "
                          "  PIR.QTD_ALOCADA, PIR.QTD_ORCADA, PIR.QTD_LITIGIO, "
                          "  PIR.QTD_TRANSITO, PIR.QTD_TERCEIROS, "
                          "  coalesce(PIR.QTD_PERTENCE_TERCEIROS, 0) QTD_PERTENCE_TERCEIROS, "
                          "  coalesce(PIR.QTD_ENTREGA_FUTURA, 0) QTD_ENTREGA_FUTURA, "
                          "  PIR.QTD_BOUTIQUE, PIR.QTD_NEGOCIACAO_BOUTIQUE, "
                          "  PIR.VAL_EST_MOEDA1, PIR.VAL_EST_MOEDA2, "
                          "  PIR.VAL_EST_MOEDA3, PIR.ORDEM_TRANSACAO, "
                          "  PIR.BASE_ICMS_RETIDO, PIR.QTD_CONFERENCIA, "
                          "  PIR.QTD_COMPROMETIDA, PIR.QTD_FABRICACAO, ") +
           custo +
           QStringLiteral("  PIE.PRECO_PUBLICO_ATUAL, "
                          "  PIR.VAL_ESTOQUE_SEM_ICMSRET, PIR.VAL_ICMS_RETIDO "
                          " from PEC_ITEM_REVENDA PIR, PEC_ITEM_ESTOQUE PIE "
                          " where PIR.EMPRESA = PIE.EMPRESA "
                          "   and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE "
                          "   and PIR.EMPRESA = ") +
           N(empresa) + QStringLiteral("   and PIR.REVENDA = ") + N(revenda);
}

// A failed step: the open transaction is undone, the text is shown (or logged, in an unattended run) and
// the run stops with the flag as it was.
bool TForm1::Falha(const QString& texto) {
    // Rolls back only when a transaction is open, so failures before IniciaTransacao just report.
    if (dmConexao_ && dmConexao_->EmTransacao()) dmConexao_->RollbackTransacao();
    lblInformacao->setText(texto);
    ExibeMensagem(texto, ui::MsgType::Error, ui::mbOK);
    return false;
}

// A safe point: when a signal asked the program to end, the dealer under way (revenda, when one is) is undone
// and the run stops as a failed step does, the dealers before it staying converted.
bool TForm1::Interrompido(const QString& revenda) {
    if (!os::TerminationSignals::Received()) return false;
    // Returns true after Falha so each caller returns at once; a dealer text ends with ": ",
    // giving for example "Empresa 1, revenda 3: desfeita)".
    Falha(QStringLiteral("Conversão interrompida pelo sinal %1").arg(os::TerminationSignals::First()) +
          (revenda.isEmpty() ? QString() : QStringLiteral(" (") + revenda + QStringLiteral("desfeita)")) +
          QStringLiteral("; o conversor deve ser executado novamente."));
    return true;
}

void TForm1::GeraEstoqueInicial() {
    // Both buttons are disabled for the run, and nothing in this method enables them again.
    btnGerar->setEnabled(false);
    btnSair->setEnabled(false);
    if (!dmConexao_) return;
    // The old error is cleared first because an empty result means either no pending row or a
    // failed query, and only the error text tells them apart.
    dmConexao_->SetMensagemErro(QString());
    const QString pendente =
        dmConexao_->ExecutaSQLString(QStringLiteral("select ATUALIZADO   from GER_DBVERSAO       where ATUALIZADO = 'N'"));
    if (pendente.isEmpty()) {
        const QString erro = dmConexao_->GetMensagemErro();
        if (!erro.isEmpty()) {
            Falha(QStringLiteral("Não foi possível verificar se a conversão está pendente:\r\n") + erro);
            return;
        }
        ExibeMensagem(QStringLiteral("Conversor já executado!"), ui::MsgType::Information, ui::mbOK);
        return;
    }
    lblInformacao->setText(QStringLiteral("Buscando revendas"));
    // Lets the label repaint before the query blocks.
    ui::ProcessMessages();
    if (!BuscaRevendas()) {
        Falha(QStringLiteral("Não foi possível buscar as revendas:\r\n") + dmConexao_->GetMensagemErro());
        return;
    }
    const QString banco = BancoDados();
    for (cdsRevendas->First(); !cdsRevendas->Eof(); cdsRevendas->Next()) {
        // Checked before the dealer's transaction opens, so an interruption here has nothing to
        // undo.
        if (Interrompido(QString())) return;
        ProgressBar1->hide();
        const int empresa = cdsRevendas->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
        const int revenda = cdsRevendas->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
        edtEmpresa->setText(N(empresa));
        edtRevenda->setText(N(revenda));
        const QString revendaTexto = QStringLiteral("Empresa %1, revenda %2: ").arg(empresa).arg(revenda);
        // The month after the database date (the day cut to the last day of the shorter month).
        rtl::TDateTime agora = 0;
        try {
            agora = DataHora();
        } catch (const rtl::Exception& e) {
            // No transaction is open yet, so Falha only reports.
            Falha(revendaTexto + e.Message);
            return;
        }
        // Example: from the 31st of a month followed by a 30-day month the target is the 30th;
        // December gives January of the next year.
        const rtl::TDateTime alvo = IncrementaMeses(agora, 1);
        const int ano = rtl::YearOf(alvo), mes = rtl::MonthOf(alvo);
        // Opening the transaction and deleting the month share one failure path; if the delete
        // fails, Falha rolls back the open transaction.
        if (!dmConexao_->IniciaTransacao() || !dmConexao_->ExecutaDML(ComandoExclusao(empresa, revenda, ano, mes))) {
            Falha(revendaTexto + dmConexao_->GetMensagemErro());
            return;
        }
        lblInformacao->setText(QStringLiteral("Inserindo dados PEC_ESTOQUEINICIAL"));
        ui::ProcessMessages();
        // A signal between delete and insert, or again before commit, rolls back this dealer and
        // leaves its month as it was.
        if (Interrompido(revendaTexto)) return;
        if (!dmConexao_->ExecutaDML(ComandoInclusao(banco, empresa, revenda, ano, mes))) {
            Falha(revendaTexto + dmConexao_->GetMensagemErro());
            return;
        }
        if (Interrompido(revendaTexto)) return;
        if (!dmConexao_->ComitaTransacao()) {
            Falha(revendaTexto + dmConexao_->GetMensagemErro());
            return;
        }
        ui::ProcessMessages();
    }
    // The flag too is set only when no signal came before its commit: an interrupted run never says done.
    if (Interrompido(QString())) return;
    // The flag update gets its own transaction, with a last signal check before commit; when that
    // check fires, Interrompido has already reported, so the branch below skips a second Falha.
    if (!dmConexao_->IniciaTransacao() ||
        !dmConexao_->ExecutaDML(QStringLiteral("update ger_dbversao    set atualizado = 'S'")) ||
        Interrompido(QString()) || !dmConexao_->ComitaTransacao()) {
        if (!os::TerminationSignals::Received()) Falha(dmConexao_->GetMensagemErro());
        return;
    }
    ExibeMensagem(QStringLiteral("Conversão realizada!"), ui::MsgType::Information, ui::mbOK);
}

// Rental documents and the outside credit check on the client side: forwarders, and the waiting window shown
// while the credit check polls the ERP.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"
#include "platform/ui/application.h"

int TdmFuncoesGerais::BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato) {
    // These three forward to the server module; the consistency check also gets the general
    // message callback.
    return dmFuncoesGeraisServer->BuscaFormularioNotaLocacao(PTransacao, PContato);
}

int TdmFuncoesGerais::BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato) {
    return dmFuncoesGeraisServer->BuscaFormularioBloquetoLocacao(PTransacao, PContato);
}

void TdmFuncoesGerais::ConsisteMovimentosLocacoes() {
    dmFuncoesGeraisServer->ConsisteMovimentosLocacoes(udmGeral::cbMensagemGeral);
}

std::unique_ptr<QWidget> TdmFuncoesGerais::JanelaAguardeSAP() {
    const QString texto = QStringLiteral("Aguardando Verificação de crédito no SAP...");
    // The window is a frameless top-level window with no parent; the caller owns and destroys it.
    auto janela = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    janela->setObjectName(QStringLiteral("frmAguardeSAP"));
    auto* layout = new QVBoxLayout(janela.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* painel = new QLabel(texto, janela.get());
    painel->setObjectName(QStringLiteral("pnlAguarde"));
    painel->setFixedSize(330, 80);
    painel->setAlignment(Qt::AlignCenter);
    painel->setWordWrap(true); // a wider font than the one it was drawn for still shows the whole text
    painel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont fonte = painel->font();
    fonte.setPointSize(12);
    painel->setFont(fonte);
    QPalette cores = painel->palette();
    cores.setColor(QPalette::WindowText, QColor(0, 128, 128));
    painel->setPalette(cores);
    layout->addWidget(painel);
    janela->adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - janela->rect().center());
    return janela;
}

bool TdmFuncoesGerais::VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado,
                                          double& pVlrDisponivel, int& pCodClienteFaturamento) {
    bool resultado = false;
    {
        const ui::BusyCursor ampulheta;
        std::unique_ptr<QWidget> janela;
        // The waiting window is built only in a widget application. Otherwise only the busy cursor
        // is shown.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            janela = JanelaAguardeSAP();
            janela->show();
        }
        // Pending events are processed first so the window is painted before the blocking server
        // call.
        ui::ProcessMessages();
        // The outputs are filled only by the server call.
        resultado = dmFuncoesGeraisServer->VerificaClienteSAP(pCliente, pVlrLimite, pVlrUtilizado, pVlrDisponivel,
                                                              pCodClienteFaturamento);
    }
    // The window was destroyed when the block ended, so the screen behind it is repainted here.
    ui::ProcessMessages();
    return resultado;
}

// A workstation in a process of its own, for the tests of shared installations.
//   shared_worker <program folder> <proximo|nf> <count>
//   shared_worker <program folder> estoque <count> <first invoice>
//   shared_worker <program folder> integra <count> <first operation>
//   shared_worker <program folder> chrysler <count> <first invoice>
//   shared_worker <program folder> distribuicao <count>
// Connects from the set-up files of the program folder (brisar.ini -> conexao.dat, senhabd.dat), prints
// "PRONTO", waits for a line on standard input, then asks <count> times for a number and prints each one on a
// line of its own: "proximo" through BuscaProximoNumero (table TST_TABELA, field TST_CAMPO), "nf" through
// BuscaNumeroNF (form 7). "estoque" moves the stock of the sale invoices (company 1, dealer 1, series "1", type
// "VS", counter 1) numbered from <first invoice> on: each is posted, and every second one cancelled right after;
// each movement prints "<number> <letter> <result>". "integra" integrates the new invoices of the financial
// operations (company 1, dealer 1) numbered from <first operation> on, dated 05/03/2016, each printing "<operation>
// <answer>" (1 true, 0 false) and what it told through the message callback as "MENSAGEM <text>". A failure prints
// "ERRO <text>"; what would have been shown prints "DIALOGO <text>". "distribuicao" loads the NF-e settings of
// dealer 1 and downloads the documents addressed to the company (DistribuicaoDFe) at most <count> times, until
// the service has nothing more ("137"); each call prints "<status> <stored NSU>". "chrysler" queues the sale
// invoices numbered from <first invoice> on for Chrysler (GravaNFChrysler) and prints "<number> 0" for each.
// Exit code: 0 done, 1 no connection, 2 bad arguments.
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "data/billing/dm_faturamento2_server.h"
#include "data/billing/dm_peca_server.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/message_callback.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/shared/workstation.h"

namespace {

void line(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void printDialogs(ui::ScriptedDialogs& dialogs) {
    for (const QString& t : dialogs.texts())
        line(QStringLiteral("DIALOGO ") + QString(t).replace('\n', ' '));
    dialogs.clear();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    bool ok = false;
    const int count = args.value(2).toInt(&ok);
    // These take a count and a first number.
    const bool chrysler = args.value(1) == QLatin1String("chrysler");
    const bool estoque =
        chrysler || args.value(1) == QLatin1String("estoque") || args.value(1) == QLatin1String("integra");
    bool okFirst = false;
    const int first = args.value(3).toInt(&okFirst);
    if (estoque ? (args.size() != 4 || !ok || !okFirst)
                : (args.size() != 3 || !ok ||
                   (args[1] != QLatin1String("proximo") && args[1] != QLatin1String("nf") &&
                    args[1] != QLatin1String("distribuicao")))) {
        std::fputs(
            "usage: shared_worker <program folder> <proximo|nf|distribuicao> <count> | <estoque|integra|chrysler>"
            " <count> <first>\n",
            stderr);
        return 2;
    }
    ui::ScriptedDialogsGuard dialogs;
    shared::Workstation estacao(args[0]);
    if (!estacao.Connect()) {
        printDialogs(*dialogs);
        line(QStringLiteral("ERRO ") + (estacao.conexao ? estacao.conexao->GetMensagemErro() : QString()));
        return 1;
    }
    line(QStringLiteral("PRONTO"));
    std::string go;
    std::getline(std::cin, go);

    if (args[1] == QLatin1String("integra")) {
        std::unique_ptr<TdmIntegracaoFinanceiraServer> financeiro;
        try {
            financeiro.reset(CriaDmIntegracaoFinanceira(nullptr, estacao.conexao.get(), estacao.geral.get()));
        } catch (const std::exception& e) {
            line(QStringLiteral("ERRO ") + QString::fromUtf8(e.what()));
            return 1;
        }
        TMessageCallback mensagem([](const TJSONValue& v) {
            line(QStringLiteral("MENSAGEM ") + JSONText(v).replace('\n', ' '));
            return TJSONValue(true);
        });
        for (int i = 0; i < count; ++i) {
            const int operacao = first + i;
            try {
                const bool r = financeiro->IntegraFinanceiro(
                    estacao.conexao->SQLConnection, 1, 1, operacao, QStringLiteral("INTERBASE"), QStringLiteral("N"),
                    QStringLiteral("N"), QStringLiteral("05/03/2016"), &mensagem, 7, QString(), QStringLiteral("S"));
                line(QStringLiteral("%1 %2").arg(operacao).arg(r ? 1 : 0));
            } catch (const rtl::Exception& e) {
                line(QStringLiteral("ERRO %1 %2").arg(operacao).arg(e.Message));
            }
            printDialogs(*dialogs);
        }
        return 0;
    }

    if (chrysler) {
        TdmFaturamento2Server fat2(nullptr, estacao.conexao->SQLConnection);
        for (int numero = first; numero < first + count; ++numero) {
            try {
                fat2.GravaNFChrysler(1, 1, numero, QStringLiteral("1"), QStringLiteral("VS"), 1);
                line(QStringLiteral("%1 0").arg(numero));
            } catch (const rtl::Exception& e) {
                line(QStringLiteral("ERRO %1 %2").arg(numero).arg(e.Message));
            }
            printDialogs(*dialogs);
        }
        return 0;
    }

    if (estoque) {
        TdmPecaServer peca(nullptr, estacao.conexao->SQLConnection);
        for (int i = 0; i < count; ++i) {
            const int numero = first + i;
            for (const char* letra : {"N", "C"}) {
                if (*letra == 'C' && i % 2 == 0) continue;
                const int r = peca.MovimentaEstoqueNota(estacao.conexao->SQLConnection, 1, 1, numero,
                                                        QStringLiteral("1"), QStringLiteral("VS"), 1,
                                                        QStringLiteral("INTERBASE"), QLatin1String(letra),
                                                        QStringLiteral("15/03/2024"), nullptr, QStringLiteral("null"));
                line(r == 0 ? QStringLiteral("%1 %2 0").arg(numero).arg(QLatin1String(letra))
                            : QStringLiteral("ERRO %1 %2 %3 %4")
                                  .arg(numero)
                                  .arg(QLatin1String(letra))
                                  .arg(r)
                                  .arg(peca.sPvMensagemErro));
            }
        }
        return 0;
    }

    if (args[1] == QLatin1String("distribuicao")) {
        TdmFuncoesGerais funcoes(nullptr, estacao.conexao.get(), estacao.geral.get());
        QString descricao, status, motivo;
        funcoes.VerificaServidoNFeZubo(1, 1, descricao, status, false, QStringLiteral("NFe"));
        for (int i = 0; i < count && status != QLatin1String("137"); ++i) {
            try {
                funcoes.DistribuicaoDFe(1, 1, 0, status, motivo);
                line(status + QLatin1Char(' ') +
                     estacao.conexao->ExecutaSQLString(
                         QStringLiteral("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and REVENDA = 1"
                                        " and NUMERADOR = 'ULTIMO_NSU' and TABELA = 'FAT_NFE_DOWNLOAD'")));
            } catch (const rtl::Exception& e) {
                line(QStringLiteral("ERRO ") + e.Message);
            }
            printDialogs(*dialogs);
        }
        return 0;
    }

    const bool proximo = args[1] == QLatin1String("proximo");
    for (int i = 0; i < count; ++i) {
        try {
            const int numero = proximo ? estacao.geral->BuscaProximoNumero(1, 1, QStringLiteral("TST_TABELA"),
                                                                           QStringLiteral("TST_CAMPO"), 1)
                                       : estacao.geral->BuscaNumeroNF(7, QStringLiteral("N"));
            line(numero < 0 ? QStringLiteral("ERRO numero %1").arg(numero) : QString::number(numero));
        } catch (const rtl::Exception& e) {
            line(QStringLiteral("ERRO ") + e.Message);
        } catch (const std::exception& e) {
            line(QStringLiteral("ERRO ") + QString::fromUtf8(e.what()));
        }
        printDialogs(*dialogs);
    }
    return 0;
}

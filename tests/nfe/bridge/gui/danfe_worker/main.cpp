// A second program writing DANFEs, for the test of two processes writing into one folder.
//   danfe_worker <folder> <invoice XML> <first number> <count>
// Prints "PRONTO", waits for a line on standard input, then saves <count> DANFEs through the DANFE bridge into
// <folder>: the invoice of the XML renumbered from <first number> on, each with an access key of its own. Each
// prints "<number> <file>", or "ERRO <text>". Exit code: 0 done, 2 bad arguments.
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "nfe/bridge/danfe.h"
#include "platform/rtl/exceptions.h"

namespace {

void Linha(const QString& texto) {
    std::fputs((texto + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The key of the XML with another invoice number (characters 26-34) and its check digit.
QString ChaveDoNumero(const QString& chave, int numero) {
    QString nova = chave.left(25) + QString::number(numero).rightJustified(9, QLatin1Char('0')) + chave.mid(34, 9);
    int soma = 0, peso = 2;
    for (int i = nova.size() - 1; i >= 0; --i) {
        soma += nova.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int digito = 11 - soma % 11;
    return nova + QString::number(digito >= 10 ? 0 : digito);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    bool primeiroOk = false, quantosOk = false;
    const int primeiro = args.value(2).toInt(&primeiroOk);
    const int quantos = args.value(3).toInt(&quantosOk);
    QFile arquivo(args.value(1));
    if (args.size() != 4 || !primeiroOk || !quantosOk || !arquivo.open(QIODevice::ReadOnly)) {
        std::fputs("usage: danfe_worker <folder> <invoice XML> <first number> <count>\n", stderr);
        return 2;
    }
    const QString xml = QString::fromUtf8(arquivo.readAll());
    const int inicio = xml.indexOf(QStringLiteral("Id=\"NFe")) + 7;
    const QString chave = xml.mid(inicio, 44);
    const QString nNF = xml.mid(xml.indexOf(QStringLiteral("<nNF>")),
                                xml.indexOf(QStringLiteral("</nNF>")) - xml.indexOf(QStringLiteral("<nNF>")) + 6);
    Linha(QStringLiteral("PRONTO"));
    std::string vai;
    std::getline(std::cin, vai);
    for (int numero = primeiro; numero < primeiro + quantos; ++numero) {
        QString nota = xml;
        nota.replace(chave, ChaveDoNumero(chave, numero));
        nota.replace(nota.indexOf(nNF), nNF.size(), QStringLiteral("<nNF>%1</nNF>").arg(numero));
        nfe::TDanfe danfe;
        danfe.set_NFe(nota);
        QString salvo;
        try {
            danfe.SalvaPDF(args[0], salvo);
            Linha(QStringLiteral("%1 %2").arg(numero).arg(salvo));
        } catch (const rtl::Exception& e) {
            Linha(QStringLiteral("ERRO ") + e.Message);
        }
    }
    return 0;
}

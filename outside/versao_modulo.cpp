// The version export every NF-e and NFS-e stand-in carries (one source, built into each of them):
//   VersaoModulo(QString& versao, QString& descricao, QString& dataGeracao)
// gives the module's version, a description of the module (not shown by the about box) and its build date
// ("dd/mm/yyyy hh:nn"). For tests: TARNEKZOV_VERSAO_FALHA naming the module (e.g. "TarnekZovNfseDb") makes
// the call raise rtl::Exception.
#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "platform/rtl/exceptions.h"

#ifndef PELMAR_MODULO
#error "PELMAR_MODULO names the stand-in"
#endif

namespace {

// The compiler's __DATE__ ("Mmm dd yyyy") and __TIME__ as "dd/mm/yyyy hh:nn".
QString DataGeracao() {
    const QDate dia = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    const QTime hora = QTime::fromString(QStringLiteral(__TIME__), QStringLiteral("HH:mm:ss"));
    return dia.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + hora.toString(QStringLiteral("HH:mm"));
}

} // namespace

extern "C" __attribute__((visibility("default"))) void VersaoModulo(QString& versao, QString& descricao,
                                                                    QString& dataGeracao) {
    if (qgetenv("TARNEKZOV_VERSAO_FALHA") == PELMAR_MODULO)
        throw rtl::Exception(QStringLiteral("Falha simulada da versão de ") + QLatin1String(PELMAR_MODULO));
    versao = QStringLiteral("1.0.0");
    descricao = QStringLiteral("Módulo substituto ") + QLatin1String(PELMAR_MODULO);
    dataGeracao = DataGeracao();
}

// Access key and contingency code of the invoice.

#include "nfe/nfe_chave.h"

#include "nfe/nota_fiscal_eletronica.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace nfe {

QString Modulo11(const QString& Texto, int PesoMaximo, bool RetornaResto) {
    int soma = 0;
    int peso = 2;
    for (qsizetype i = Texto.length() - 1; i >= 0; --i) {
        const QChar c = Texto.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
        soma += (c.unicode() - '0') * peso;
        peso = peso >= PesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    if (resto == 0 || resto == 1) return QStringLiteral("0");
    return QString::number(RetornaResto ? resto : 11 - resto);
}

namespace {

QString DoisDigitos(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool SoDigitos(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The numeric code: the last eight characters of cNF's shortest decimal text, as an eight-digit number.
QString CodigoNumerico(double cNF) {
    const auto& fs = rtl::InvariantFormatSettings();
    const QString text = rtl::FloatToStr(cNF, fs).right(8);
    return rtl::FormatFloat(QStringLiteral("00000000"), rtl::StrToFloat(text, fs), fs);
}

} // namespace

void TNotaFiscalEletronica::GeraChave() {
    if (!FChaveDeAcesso.isEmpty()) return;
    const auto& fs = rtl::InvariantFormatSettings();
    TIde& ide = Identificacao();
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(ide.dhEmi(), ano, mes, dia);

    struct Parte {
        const char* nome;
        QString texto;
        int largura;
    };
    const Parte partes[] = {
        {"cUF", rtl::FormatFloat(QStringLiteral("00"), ide.cUF(), fs), 2},
        {"dhEmi", DoisDigitos(ano % 100) + DoisDigitos(mes), 4},
        {"CNPJ", Emitente().CNPJ(), 14},
        {"mod", ide.modNF(), 2},
        {"serie", rtl::FormatFloat(QStringLiteral("000"), ide.serie(), fs), 3},
        {"nNF", rtl::FormatFloat(QStringLiteral("000000000"), ide.nNF(), fs), 9},
        {"tpEmis", QString::number(CodigoFormaEmissao(ide.tpEmis())), 1},
        {"cNF", CodigoNumerico(ide.cNF()), 8},
    };
    // Each value must fill its place exactly: a longer or shorter key would identify another document.
    QString chave;
    for (const Parte& parte : partes) {
        if (parte.texto.length() != parte.largura || !SoDigitos(parte.texto))
            throw rtl::EConvertError(QStringLiteral("Chave de acesso não montada: %1 \"%2\" deve ter %3 dígitos")
                                         .arg(QLatin1String(parte.nome), parte.texto)
                                         .arg(parte.largura));
        chave += parte.texto;
    }
    const QString digito = Modulo11(chave, 9, false);
    ide.set_cDV(digito.toInt());
    FChaveDeAcesso = chave + digito;
}

QString TNotaFiscalEletronica::DadosAdicionais() {
    const auto& fs = rtl::InvariantFormatSettings();
    const TTotalICMS& total = TotalICMS();
    QString valor = rtl::FormatFloat(QStringLiteral("000000000000.00"), total.vNF(), fs);
    valor.remove(QLatin1Char(',')).remove(QLatin1Char('.'));

    QString codigo = rtl::FormatFloat(QStringLiteral("00"), Identificacao().cUF(), fs) + QLatin1Char('2') +
                     Emitente().CNPJ() + valor;
    codigo += total.vICMS() > 0 ? QLatin1Char('1') : QLatin1Char('2');
    codigo += total.vST() > 0 ? QLatin1Char('1') : QLatin1Char('2');
    codigo += DoisDigitos(rtl::DayOf(Identificacao().dhEmi()));
    codigo += Modulo11(codigo, 9, false);
    FDadosAdicionais = codigo;
    return FDadosAdicionais;
}

} // namespace nfe

// Calendar, number and text helpers of zubo_utils.h (the library wrappers, files, processes and the password
// scrambling have their own sources).
#include "utilities/zubo_utils.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"

int iPbMenuAtual = 0;

// --- dates --------------------------------------------------------------------------------------------------

TDateTime PrimeiroDiaMes(TDateTime data) {
    int a, m, d;
    rtl::DecodeDate(data, a, m, d);
    return rtl::EncodeDate(a, m, 1);
}

TDateTime ConverteDataHoraXML(const QString& texto, const QString& formato) {
    QString t = texto;
    // 'T' in either case becomes a blank, so an XML "yyyy-mm-ddThh:nn:ss" reads as date, blank and
    // time.
    t.replace(QLatin1Char('T'), QLatin1Char(' '), Qt::CaseInsensitive);
    rtl::ScopedFormatSettings restore;
    // TryStrToDateTime takes no settings argument, so the date separator and formato are set on
    // the shared settings it reads; formato describes the date part only.
    rtl::FormatSettings().DateSeparator = QLatin1Char('-');
    rtl::FormatSettings().ShortDateFormat = formato;
    TDateTime resultado;
    if (rtl::TryStrToDateTime(t, resultado)) return resultado;
    // Date-times of the later NF-e layouts end with their UTC offset ("-03:00", "Z"): the value is taken as the
    // local date-time written, rather than falling back to the current time.
    static const QRegularExpression offset(QStringLiteral("(\\d)(Z|[+-]\\d\\d:\\d\\d)$"));
    // The last digit is kept and the offset after it dropped: "...:00-03:00" and "...:00Z" both
    // end in ":00". The retry runs only when something was removed, and any text still unreadable
    // yields the current date-time.
    const QString semOffset = t.trimmed().replace(offset, QStringLiteral("\\1"));
    if (semOffset != t.trimmed() && rtl::TryStrToDateTime(semOffset, resultado)) return resultado;
    return rtl::Now();
}

bool AnoBissexto(int ano) {
    return rtl::IsLeapYear(ano);
}

int DiasDoMes(int mes, int ano) {
    if (mes < 1 || mes > 12) throw rtl::EConvertError(QStringLiteral("Mês inválido: %1").arg(mes));
    return rtl::DaysInAMonth(ano, mes);
}

TDateTime IncrementaMeses(TDateTime data, int meses) {
    int ano, mes, dia;
    rtl::DecodeDate(data, ano, mes, dia);
    const int mesInicial = mes;
    // Whole years go first, then the remaining months, and one year's carry brings a month back
    // into 1..12. March minus 5 months gives month -2, which becomes October of the year before.
    // November plus 3 gives 14, which becomes February of the next year.
    ano += meses / 12; // C++ division truncates towards zero, as the rule asks
    mes += meses % 12;
    if (mes < 1 || mes > 12) {
        const int sentido = meses > 0 ? 1 : -1;
        ano += sentido;
        mes -= 12 * sentido;
    }
    const int ultimo = DiasDoMes(mes, ano);
    // A day past the target month's end is clamped: 31 January plus one month gives the last day
    // of February.
    if (dia > ultimo) dia = ultimo;
    // Going back, a month end stays a month end (and the 30th of a 31-day month becomes the 31st).
    if (meses < 0 && (((dia == 30 || dia == 31) && mesInicial != 2) || ((dia == 28 || dia == 29) && mesInicial == 2)))
        dia = ultimo;
    // A negative day number carries its time as a subtracted fraction, so the time's magnitude is
    // added away from zero.
    const double tempo = std::fabs(rtl::TimeOf(data));
    const TDateTime novo = rtl::EncodeDate(ano, mes, dia);
    return novo >= 0 ? novo + tempo : novo - tempo;
}

TDateTime IncrementaAnos(TDateTime data, int anos) {
    return IncrementaMeses(data, 12 * anos);
}

int AnoQuatroDigitos(TDateTime data) {
    const int ano = rtl::YearOf(data);
    // Two-digit years pivot at 50: 49 gives 2049 and 50 gives 1950.
    if (ano >= 100) return ano;
    return ano > 49 ? 1900 + ano : 2000 + ano;
}

QString RetornaDiaSemana(TDateTime data, int idioma) {
    static const char* const portugues[7] = {"Sábado", "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    static const char* const espanhol[7] = {"Sábado", "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"};
    if (idioma != 1 && idioma != 2) return {};
    // Both tables start at Saturday, so w = 0 names Saturday. The double modulo maps a negative
    // remainder into 0..6: -3 gives 4.
    const int w = ((Juliano(data) % 7) + 7) % 7; // dates before 1899 give a negative day number
    return QString::fromUtf8(idioma == 1 ? portugues[w] : espanhol[w]);
}

// --- numbers ------------------------------------------------------------------------------------------------

double TruncaDecimais(double valor, int decimais) {
    if (decimais < 0) decimais = 0;
    // Worked on the magnitude so that a negative value keeps all its decimals, then signed back.
    const double magnitude = std::fabs(valor);
    const double inteiro = rtl::Int(magnitude);
    // The fraction is formatted with one digit more than kept, then cut to "0", the separator and
    // decimais digits, so the kept digits are truncated, not rounded. 2.4567 with 2 decimals
    // formats as "0.457", is cut to "0.45" and gives 2.45; -2.4567 gives -2.45. With decimais 0
    // the separator left at the end is chopped before parsing.
    const QString formato = QStringLiteral("0.") + QString(decimais + 1, QLatin1Char('0'));
    QString fracao = rtl::FormatFloat(formato, magnitude - inteiro).left(decimais + 2);
    if (fracao.endsWith(rtl::FormatSettings().DecimalSeparator)) fracao.chop(1);
    const double resultado = inteiro + rtl::StrToFloat(fracao);
    return valor < 0 ? -resultado : resultado;
}

double Arredonda(double valor, int expoente) {
    // The result is a multiple of 10^expoente. A bias of p*0.0001 is added before rounding; it is
    // 0.01 for expoente 2, so Arredonda(1234, 2) rounds 12.35 to 12 and returns 1200.
    const double p = std::pow(10.0, expoente);
    return p * double(rtl::Round(valor / p + p * 0.0001));
}

// --- texts --------------------------------------------------------------------------------------------------

int ContaCaractere(const QString& texto, QChar caractere) {
    return int(texto.count(caractere));
}

QString RemoveVirgulasExtremas(const QString& texto) {
    QString t = rtl::Trim(texto);
    // At most one leading and one trailing comma go: " ,a,b, " gives "a,b", and the blanks those
    // commas exposed are trimmed again.
    if (t.startsWith(QLatin1Char(','))) t.remove(0, 1);
    if (t.endsWith(QLatin1Char(','))) t.chop(1);
    return rtl::Trim(t);
}

void SubstituiTexto(const QString& procurado, const QString& substituto, QString& texto) {
    // Left to right, never rescanning what was put in; an empty text to find changes nothing.
    if (!procurado.isEmpty()) texto.replace(procurado, substituto);
}

QString CabeNaColuna(const QString& texto, int largura) {
    const QString cortado = QStringLiteral("...");
    if (texto.size() <= largura) return texto;
    // Room is kept for the three dots, and the cut steps back one unit rather than split a
    // surrogate pair: "abcdefghij" at width 8 gives "abcde...".
    int fim = largura - int(cortado.size());
    if (fim > 0 && texto.at(fim - 1).isHighSurrogate()) --fim;
    return texto.left(fim) + cortado;
}

QString CompletaBrancos(const QString& texto, int largura) {
    const QString t = rtl::Trim(texto);
    return t.size() >= largura ? t : t + QString(largura - t.size(), QLatin1Char(' '));
}

bool TextoParaBoolean(const QString& texto) {
    return texto == QLatin1String("True");
}

QString AlinhaTexto(const QString& texto, int largura, QChar alinhamento) {
    if (largura < 0) largura = 0;
    const QChar a = alinhamento.toUpper();
    // Right alignment (R, D or >, in either case) cuts, trims, then pads on the left: "ab " at
    // width 5 gives "   ab". Other codes cut and pad on the right without trimming.
    if (a == QLatin1Char('R') || a == QLatin1Char('D') || a == QLatin1Char('>')) {
        const QString t = rtl::Trim(texto.left(largura));
        return QString(largura - t.size(), QLatin1Char(' ')) + t;
    }
    return texto.left(largura).leftJustified(largura, QLatin1Char(' '));
}

QString AplicaMascara(const QString& valor, const QString& mascara) {
    // The value is trimmed and cut to the mask's length. Mask kinds are tried in the order '#',
    // '9', '0', and a mask with none of them comes back unchanged.
    QString v = rtl::Trim(valor).left(mascara.size());
    QString r = mascara;
    if (mascara.contains(QLatin1Char('#'))) {
        qsizetype k = 0;
        // '#' positions take the value from left to right and leftover ones become blanks: "123"
        // with "##-##" gives "12-3 ".
        for (qsizetype i = 0; i < r.size(); ++i)
            if (r[i] == QLatin1Char('#')) r[i] = k < v.size() ? v[k++] : QLatin1Char(' ');
        return r;
    }
    if (mascara.contains(QLatin1Char('9'))) {
        // Each '9' turns into a blank, then blanks, including any the mask already had, are filled
        // from the value's end: "123" with "99.99" gives " 1.23".
        r.replace(QLatin1Char('9'), QLatin1Char(' '));
        qsizetype k = v.size() - 1;
        for (qsizetype i = r.size() - 1; i >= 0 && k >= 0; --i)
            if (r[i] == QLatin1Char(' ')) r[i] = v[k--];
        return r;
    }
    if (mascara.contains(QLatin1Char('0'))) {
        bool ok = false;
        // A minus sign counts only when the whole value reads as a negative integer. It is taken
        // off, the digits fill '0' positions from the right, unfilled ones stay '0', and the sign
        // then overwrites the first character: "-12" with "0000" gives "-012".
        const bool negativo = v.toLongLong(&ok) < 0 && ok;
        if (negativo) v.remove(0, 1);
        qsizetype k = v.size() - 1;
        for (qsizetype i = r.size() - 1; i >= 0 && k >= 0; --i)
            if (r[i] == QLatin1Char('0')) r[i] = v[k--];
        if (negativo && !r.isEmpty()) r[0] = QLatin1Char('-');
        return r;
    }
    return mascara;
}

QString AplicaMascaraDireita(const QString& valor, const QString& mascara) {
    const QString v = rtl::Trim(valor);
    QString r = mascara;
    qsizetype k = v.size() - 1;
    // Filled from the right: a value longer than the mask loses its leading characters, and
    // unfilled '#' become blanks.
    for (qsizetype i = r.size() - 1; i >= 0; --i)
        if (r[i] == QLatin1Char('#')) r[i] = k >= 0 ? v[k--] : QLatin1Char(' ');
    return r;
}

QString FormataCNPJ(const QString& cnpj) {
    return AplicaMascaraDireita(cnpj.rightJustified(14, QLatin1Char('0')), QStringLiteral("##.###.###/####-##"));
}

QString FormataCPF(const QString& cpf) {
    return AplicaMascaraDireita(cpf.rightJustified(11, QLatin1Char('0')), QStringLiteral("###.###.###-##"));
}

QString RemoveEspacos(const QString& texto) {
    QString t = texto;
    return t.remove(QLatin1Char(' '));
}

bool ValidaCNPJ(const QString& cnpj) {
    const QString c = cnpj.rightJustified(14, QLatin1Char('0'));
    // Padding never shortens, so a text over 14 characters is rejected, while a non-digit raises
    // EConvertError instead of giving false.
    if (c.size() > 14) return false;
    int d[14];
    for (int i = 0; i < 14; ++i) {
        if (c[i] < QLatin1Char('0') || c[i] > QLatin1Char('9'))
            throw rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c[i]));
        d[i] = c[i].unicode() - '0';
    }
    // Weights 2..9 repeating from the right over the first n digits.
    auto digito = [&d](int n) {
        int soma = 0;
        for (int i = n - 1, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
            soma += d[i] * peso;
        const int resto = soma % 11;
        // Remainders 0 and 1 give check digit 0. The first check digit covers digits 0..11 and the
        // second covers 0..12, the first check digit included.
        return resto < 2 ? 0 : 11 - resto;
    };
    return digito(12) == d[12] && digito(13) == d[13];
}

int ContaOcorrencias(const QString& texto, const QString& procurado) {
    if (procurado.isEmpty()) return 0;
    int n = 0;
    // The next search starts one position after the last match, so overlaps count: "aa" in "aaa"
    // gives 2.
    for (qsizetype p = texto.indexOf(procurado); p >= 0; p = texto.indexOf(procurado, p + 1))
        ++n;
    return n;
}

QString VazioParaMenosUm(const QString& texto) {
    return rtl::Trim(texto).isEmpty() ? QStringLiteral("-1") : texto;
}

QStringList SeparaEmLista(const QString& texto, const QString& separador) {
    // An empty text gives no items, where QString::split would give one empty item.
    if (texto.isEmpty()) return {};
    if (separador.isEmpty()) return {texto};
    return texto.split(separador, Qt::KeepEmptyParts);
}

QString ExtraiParte(const QString& texto, int parte, QChar separador) {
    if (parte < 1) return {};
    return texto.section(separador, parte - 1, parte - 1);
}

int ContaPartes(const QString& texto, QChar separador) {
    return int(texto.count(separador)) + 1;
}

QString FormataCampoFixo(const QString& texto, const QString& tipo, int largura) {
    // A text at least largura long is cut to it. A shorter one is padded only for type "A" (blanks
    // after) or "N" (zeros before), and any other type gives an empty text.
    if (texto.size() >= largura) return texto.left(qMax(largura, 0));
    if (tipo == QLatin1String("A")) return texto.leftJustified(largura, QLatin1Char(' '));
    if (tipo == QLatin1String("N")) return texto.rightJustified(largura, QLatin1Char('0'));
    return {};
}

namespace {

QString removeCaracteres(const QString& texto, QStringView remover) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (!remover.contains(c)) r += c;
    return r;
}

} // namespace

QString RemoveMascara(const QString& texto) {
    return removeCaracteres(texto, u"./\\-,:");
}

QString CompletaTexto(const QString& texto, int largura, bool naFrente, QChar preenchimento) {
    const QChar c = preenchimento.isNull() ? QLatin1Char(' ') : preenchimento;
    const QString t = texto.left(qMax(largura, 0));
    const QString enchimento(qMax(largura - int(t.size()), 0), c);
    return naFrente ? enchimento + t : t + enchimento;
}

QString RemoveCaracteresEspeciais(const QString& texto) {
    // Accented capitals are replaced case-insensitively, so lower-case ones become capitals too:
    // "ação" gives "aCAo". Letters missing from the table are kept.
    QString r = removeCaracteres(texto, u"./\\-,:ªº_@&%*$");
    static const struct {
        const char16_t* de;
        QChar para;
    } trocas[] = {{u"Ç", u'C'}, {u"Ã", u'A'}, {u"Á", u'A'}, {u"À", u'A'}, {u"É", u'E'},
                  {u"Í", u'I'}, {u"Ó", u'O'}, {u"Õ", u'O'}, {u"Ú", u'U'}};
    for (const auto& t : trocas)
        r.replace(QString::fromUtf16(t.de), QString(t.para), Qt::CaseInsensitive);
    return r;
}

QString RemoveAcentos(const QString& texto) {
    static const QString mantidos =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:;-\\/[]()*,@_");
    static const struct {
        QStringView de;
        QChar para;
    } trocas[] = {{u"àáâã", u'a'}, {u"ÀÁÂÃ", u'A'}, {u"éê", u'e'}, {u"ÉÊ", u'E'}, {u"í", u'i'}, {u"Í", u'I'},
                  {u"óôõ", u'o'},  {u"ÓÔÕ", u'O'},  {u"ú", u'u'},  {u"Ú", u'U'},  {u"ç", u'c'}, {u"Ç", u'C'}};
    QString r = texto;
    for (QChar& c : r) {
        bool trocado = false;
        for (const auto& t : trocas)
            if (t.de.contains(c)) {
                c = t.para;
                trocado = true;
                break;
            }
        // Characters in neither the table nor the kept set become blanks: "São Paulo!" gives "Sao
        // Paulo ".
        if (!trocado && !mantidos.contains(c)) c = QLatin1Char(' ');
    }
    return r;
}

QString ConverteMaiusculas(const QString& texto) {
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // ASCII a-z and Latin-1 code points 224-252 move down by 32: 'ç' (231) becomes 'Ç' (199).
        if ((u >= 'a' && u <= 'z') || (u >= 224 && u <= 252)) c = QChar(char16_t(u - 32));
    }
    return r;
}

QString LimpaTextoXML(const QString& texto, const QString& extras, bool trocaEComercial) {
    static const QString sinais = QStringLiteral("!@#$%&*()_+-=\\,.;/[]|<>:?{}");
    QString r = texto;
    // These pairs are replaced before the per-character pass, which would otherwise turn their
    // first character into 'A'.
    r.replace(QStringLiteral("Ã§"), QStringLiteral("c"));
    r.replace(QStringLiteral("Ã£"), QStringLiteral("a"));
    r.replace(QStringLiteral("Ãº"), QStringLiteral("u"));
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        const bool mantido = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
                             u == '"' || sinais.contains(c) || extras.contains(c);
        if (mantido) continue;
        char16_t n = ' ';
        // Characters not kept are mapped: an apostrophe becomes a double quote, º becomes 'o',
        // Latin-1 accented letters become their base letter, and anything else becomes a blank.
        if (u == '\'')
            n = '"';
        else if (u == 0xBA)
            n = 'o'; // º
        else if (u >= 192 && u <= 196)
            n = 'A';
        else if (u == 199)
            n = 'C';
        else if (u >= 200 && u <= 203)
            n = 'E';
        else if (u >= 204 && u <= 207)
            n = 'I';
        else if (u == 209)
            n = 'N';
        else if (u >= 210 && u <= 214)
            n = 'O';
        else if (u >= 217 && u <= 220)
            n = 'U';
        else if (u >= 224 && u <= 228)
            n = 'a';
        else if (u == 231)
            n = 'c';
        else if (u >= 232 && u <= 235)
            n = 'e';
        else if (u >= 236 && u <= 239)
            n = 'i';
        else if (u == 241)
            n = 'n';
        else if (u >= 242 && u <= 246)
            n = 'o';
        else if (u >= 249 && u <= 252)
            n = 'u';
        c = QChar(n);
    }
    // Only an ampersand with blanks on both sides is escaped; any other '&' stays as a kept sign.
    if (trocaEComercial) r.replace(QStringLiteral(" & "), QStringLiteral(" &amp; "));
    return rtl::Trim(r);
}

QString RetornaValorTag(const QString& xml, const QString& tag, bool elementoInteiro) {
    if (tag.isEmpty()) return {};
    const qsizetype p = xml.indexOf(tag);
    if (p < 0) return {};
    if (elementoInteiro) {
        const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
        const qsizetype f = xml.indexOf(fecha, p);
        if (f < 0) return {};
        // The whole element starts one character before the tag's first occurrence. With
        // "<a><b>x</b></a>" and tag "b" it gives "<b>x</b>", while the content form gives "x".
        const qsizetype inicio = qMax<qsizetype>(p - 1, 0);
        return xml.mid(inicio, f + fecha.size() - inicio);
    }
    const qsizetype gt = xml.indexOf(QLatin1Char('>'), p);
    if (gt < 0) return {};
    // Elements written with the namespace prefix "ns2:" close as "</ns2:tag".
    qsizetype f = xml.indexOf(QStringLiteral("</") + tag, gt + 1);
    if (f < 0) f = xml.indexOf(QStringLiteral("</ns2:") + tag, gt + 1);
    if (f < 0) return {};
    return xml.mid(gt + 1, f - gt - 1);
}

int VerificaForcaSenha(const QString& senha) {
    if (senha.size() <= 6) return 0;
    static const QString sinais = QStringLiteral("!-,.@#$%¨&*()_;:?/\\]}{[=+");
    // Seven characters start at 10 points and eight or more at 20; each of the four kinds present
    // adds 20. Only eight or more with all four reach 100 (result 2). 70 to 90 gives 1, for
    // example seven characters with all four kinds.
    int pontos = senha.size() == 7 ? 10 : 20;
    bool sinal = false, maiuscula = false, minuscula = false, digito = false;
    for (QChar c : senha) {
        const char16_t u = c.unicode();
        sinal |= sinais.contains(c);
        maiuscula |= u >= 'A' && u <= 'Z';
        minuscula |= u >= 'a' && u <= 'z';
        digito |= u >= '0' && u <= '9';
    }
    pontos += 20 * (int(sinal) + int(maiuscula) + int(minuscula) + int(digito));
    if (pontos == 100) return 2;
    return pontos > 69 ? 1 : 0;
}

QString RetornaCredenciamentoUF(const QString& uf, const QString& versao) {
    // Accreditation number of the point-of-sale fiscal programme with Santa Catarina (registration data).
    static const QString credenciamentoSC = QStringLiteral("0420160000001");
    if (versao == QLatin1String("5.0") && uf == QLatin1String("SC")) return credenciamentoSC;
    return {};
}

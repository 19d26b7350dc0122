// The password-file scrambling of zubo_utils.h: DesembaralhaTexto and its inverse EmbaralhaTexto.
// The three tables are deployment data read from "embaralha.dat" beside the programs.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/os/append_file.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace {

// Forty is both the longest plain text and the number of carriers: ALFABETO1 gives one last
// character for each length from 1 to 40.
constexpr int kTamanhoAlfabeto1 = 40;
// There are 94 characters from '!' to '~', so an ALFABETO2 that passes the check holds each of
// them exactly once.
constexpr int kTamanhoAlfabeto2 = 94;
constexpr int kMaiorPosicao = 254;
// The tables with their comments take under 1 KB; a larger file than this is not one of them, and is not read.
constexpr qint64 kTamanhoMaximoTabelas = 64 * 1024;

struct Tabelas {
    QString alfabeto1;           // position (from 1) of the text's last character = plain length
    QString alfabeto2;           // position b (from 1) codes the plain character
    std::vector<int> portadores; // ascending; the k-th (from 1) is the carrier numbered k
};

[[noreturn]] void arquivoInvalido(const QString& caminho, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Arquivo de tabelas de senha inválido: %1: %2").arg(caminho, motivo));
}

// A character first found at an earlier index is a repeat, so a 94-character alphabet that passes
// is an arrangement of all of '!' to '~'.
void confereAlfabeto(const QString& caminho, const QString& nome, const QString& alfabeto, int tamanho) {
    if (alfabeto.size() != tamanho)
        arquivoInvalido(caminho, QStringLiteral("%1 deve ter %2 caracteres").arg(nome).arg(tamanho));
    for (qsizetype i = 0; i < alfabeto.size(); ++i) {
        const QChar c = alfabeto[i];
        if (c.unicode() < '!' || c.unicode() > '~' || alfabeto.indexOf(c) != i)
            arquivoInvalido(caminho, QStringLiteral("%1 deve ter caracteres distintos de '!' a '~'").arg(nome));
    }
}

Tabelas leTabelas(const QString& caminho) {
    if (!QFileInfo::exists(caminho))
        throw rtl::Exception(QStringLiteral("Arquivo de tabelas de senha não encontrado: %1").arg(caminho));
    QString motivo;
    const std::optional<QByteArray> conteudo = os::ReadRegularFile(caminho, kTamanhoMaximoTabelas, &motivo);
    if (!conteudo)
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o arquivo de tabelas de senha %1: %2").arg(caminho, motivo));
    std::map<QString, QString> valores;
    // Lines are trimmed, which removes the CR of CRLF files, but a blank after '=' stays in the
    // value and then fails the alphabet check. A key given twice keeps its last value. A missing
    // key reads as empty and fails the size check.
    for (const QString& linha : QString::fromUtf8(*conteudo).split(QLatin1Char('\n'))) {
        const QString l = linha.trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        // igual is -1 when there is no '=' and 0 when the key is empty. Both reject the file.
        if (igual <= 0) arquivoInvalido(caminho, QStringLiteral("linha sem '=': %1").arg(l));
        valores[l.left(igual)] = l.mid(igual + 1);
    }
    Tabelas t;
    t.alfabeto1 = valores[QStringLiteral("ALFABETO1")];
    t.alfabeto2 = valores[QStringLiteral("ALFABETO2")];
    confereAlfabeto(caminho, QStringLiteral("ALFABETO1"), t.alfabeto1, kTamanhoAlfabeto1);
    confereAlfabeto(caminho, QStringLiteral("ALFABETO2"), t.alfabeto2, kTamanhoAlfabeto2);
    // Empty items between commas are skipped. Each other item must be a whole number from 1 to
    // 254.
    for (const QString& p : valores[QStringLiteral("PORTADORES")].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        if (!ok || v < 1 || v > kMaiorPosicao)
            arquivoInvalido(caminho, QStringLiteral("PORTADORES: posição inválida '%1'").arg(p.trimmed()));
        t.portadores.push_back(v);
    }
    // Sorting makes the file's order irrelevant and puts repeats side by side for adjacent_find.
    std::sort(t.portadores.begin(), t.portadores.end());
    if (t.portadores.size() != size_t(kTamanhoAlfabeto1) ||
        std::adjacent_find(t.portadores.begin(), t.portadores.end()) != t.portadores.end())
        arquivoInvalido(caminho, QStringLiteral("PORTADORES deve ter %1 posições distintas").arg(kTamanhoAlfabeto1));
    return t;
}

// The tables of the program's folder, read once (a read that fails is tried again at the next use).
const Tabelas& tabelas() {
    static const Tabelas lidas =
        leTabelas(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("embaralha.dat")));
    return lidas;
}

// Position b (1..94) in the second alphabet <-> the plain character.
QChar caractereDoCodigo(int b) {
    // This is the inverse of codigoDoCaractere: b = 1 gives 'A' (65), 27 gives '0' (48), 37 gives
    // 'a', 63 gives '!' and 94 gives '~'.
    if (b <= 26) return QChar(char16_t(b + 64)); // A-Z
    if (b <= 36) return QChar(char16_t(b + 21)); // 0-9
    if (b <= 62) return QChar(char16_t(b + 60)); // a-z
    if (b <= 77) return QChar(char16_t(b - 30)); // ! to /
    if (b <= 84) return QChar(char16_t(b - 20)); // : to @
    if (b <= 90) return QChar(char16_t(b + 6));  // [ to `
    return QChar(char16_t(b + 32));              // { to ~
}

int codigoDoCaractere(QChar c) {
    const int u = c.unicode();
    if (u >= 'A' && u <= 'Z') return u - 64;
    if (u >= '0' && u <= '9') return u - 21;
    if (u >= 'a' && u <= 'z') return u - 60;
    if (u >= '!' && u <= '/') return u + 30;
    if (u >= ':' && u <= '@') return u + 20;
    if (u >= '[' && u <= '`') return u - 6;
    if (u >= '{' && u <= '~') return u - 32;
    return 0;
}

} // namespace

QString DesembaralhaTexto(const QString& texto) {
    if (texto.isEmpty()) return {};
    const Tabelas& t = tabelas();
    // The last character's position in ALFABETO1 is the plain length. A last character not found
    // there gives 0, and then the loop makes no character.
    const int tamanho = int(t.alfabeto1.indexOf(texto.back())) + 1;
    // Carriers are ascending, so the one numbered tamanho is the farthest used. A text that
    // reaches it keeps every index read below in range.
    if (tamanho > 0 && texto.size() < t.portadores[size_t(tamanho - 1)])
        throw rtl::EConvertError(QStringLiteral("Senha embaralhada inválida: o texto é curto demais"));
    QString plano;
    // The carrier numbered tamanho holds the first plain character, so counting the numbers down
    // yields the text in order: for length 3, carriers 3, 2 and 1 give characters 0, 1 and 2.
    for (int numero = tamanho; numero >= 1; --numero) {
        const int b = int(t.alfabeto2.indexOf(texto[t.portadores[size_t(numero - 1)] - 1])) + 1;
        // A carrier character outside '!' to '~' is not in ALFABETO2 and is dropped.
        if (b > 0) plano += caractereDoCodigo(b);
    }
    return plano;
}

QString EmbaralhaTexto(const QString& texto) {
    if (texto.size() > kTamanhoAlfabeto1)
        throw rtl::EConvertError(QStringLiteral("A senha pode ter no máximo %1 caracteres").arg(kTamanhoAlfabeto1));
    for (QChar c : texto)
        if (codigoDoCaractere(c) == 0)
            throw rtl::EConvertError(
                QStringLiteral("A senha só pode ter caracteres de '!' a '~' (sem espaços nem acentos)"));
    const Tabelas& t = tabelas();
    QRandomGenerator* aleatorio = QRandomGenerator::global();
    // With the highest carrier at 254 the length is 255, and otherwise it is 254. Either way the
    // last character, which carries the length, never sits on a carrier.
    const int comprimento = std::max(kMaiorPosicao, t.portadores.back() + 1);
    QString r(comprimento, QChar());
    // Every position starts as a random ALFABETO2 character, so positions that carry nothing look
    // like the rest.
    for (QChar& c : r)
        c = t.alfabeto2[aleatorio->bounded(int(t.alfabeto2.size()))];
    // The i-th plain character (from 0) rides on the carrier numbered length - i.
    const int tamanho = int(texto.size());
    for (int i = 0; i < tamanho; ++i)
        r[t.portadores[size_t(tamanho - i - 1)] - 1] = t.alfabeto2[codigoDoCaractere(texto[i]) - 1];
    if (tamanho > 0) {
        r.back() = t.alfabeto1[tamanho - 1];
    } else {
        // An empty text needs a last character absent from ALFABETO1 so that DesembaralhaTexto
        // reads length 0. With all 94 characters in ALFABETO2 and 40 in ALFABETO1, 54 remain to
        // pick from.
        QString fora;
        for (QChar c : t.alfabeto2)
            if (!t.alfabeto1.contains(c)) fora += c;
        r.back() = fora[aleatorio->bounded(int(fora.size()))];
    }
    return r;
}

/*
 * Keeps the registry file as its list of lines plus an index of sections and values that point at
 * line numbers in that list. Carrega parses the file once, and every public method calls it first.
 * Paths are normalized to a leading backslash, and matched ignoring case against the root name
 * plus the open key's path. A write edits a copy of the lines, and Grava writes the whole file and
 * then parses it again, so the stored line numbers always match the current lines. atual_, aberta_
 * and somenteLeitura_ hold the open key between calls.
 */
#include "platform/os/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/os/append_file.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/pending_file.h"

namespace os {

namespace {

// The programs' keys take a few hundred bytes; 1 MB leaves ample room for any export of them, while a larger file
// is no registry of this program and is not read.
constexpr qint64 kTamanhoMaximoRegistro = 1024 * 1024;

QString Escapa(const QString& texto) {
    QString r = texto;
    r.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    r.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return r;
}

// A quoted name or text at position i ("..." with \\ and \" escapes); i moves past the closing quote.
bool LeAspas(const QString& linha, qsizetype& i, QString& saida) {
    if (i >= linha.size() || linha[i] != QLatin1Char('"')) return false;
    saida.clear();
    for (++i; i < linha.size(); ++i) {
        const QChar c = linha[i];
        // The character after a backslash is taken literally, so \n reads as n; a backslash as the
        // very last character is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < linha.size()) {
            saida += linha[++i];
        } else if (c == QLatin1Char('"')) {
            ++i;
            return true;
        } else {
            saida += c;
        }
    }
    // No closing quote: false.
    return false;
}

QString Normaliza(const QString& caminho) {
    QStringList partes;
    for (const QString& p : caminho.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        partes << p;
    return partes.isEmpty() ? QString() : QLatin1Char('\\') + partes.join(QLatin1Char('\\'));
}

} // namespace

TRegistry::TRegistry() : TRegistry(ArquivoPadrao()) {}

TRegistry::TRegistry(const QString& arquivo) : arquivo_(arquivo) {}

QString TRegistry::ArquivoPadrao() {
    return PathBesideProgram("PELMAR_REGISTRY_FILE", QStringLiteral("registro.reg"));
}

void TRegistry::Carrega() {
    // carregado_ is cleared only by Grava, so changes made to the file by others are not seen
    // afterwards.
    if (carregado_) return;
    linhas_.clear();
    secoes_.clear();
    if (QFileInfo::exists(arquivo_)) {
        QString motivo;
        std::optional<QByteArray> conteudo = ReadRegularFile(arquivo_, kTamanhoMaximoRegistro, &motivo);
        // A failed read leaves carregado_ false, so the next call tries again.
        if (!conteudo)
            throw ERegistryException(QStringLiteral("Não foi possível ler o registro %1: %2").arg(arquivo_, motivo));
        // CRLF files are split into the same lines as LF files; the line numbers stored below
        // index this list.
        linhas_ = QString::fromUtf8(conteudo->replace("\r\n", "\n")).split(QLatin1Char('\n'));
        // The final newline leaves one empty element, which is dropped so that Grava's trailing
        // newline gives back the same lines.
        if (!linhas_.isEmpty() && linhas_.last().isEmpty()) linhas_.removeLast();
    }
    auto erro = [this](int n, const QString& motivo) {
        // Line numbers in messages count from 1.
        return ERegistryException(QStringLiteral("Registro %1, linha %2: %3").arg(arquivo_).arg(n + 1).arg(motivo));
    };
    for (int n = 0; n < linhas_.size(); ++n) {
        const QString linha = linhas_[n].trimmed();
        // Skipped lines stay in linhas_, so a rewrite keeps comments and headers.
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1String("REGEDIT")) ||
            linha.startsWith(QLatin1String("Windows Registry Editor")))
            continue;
        if (linha.startsWith(QLatin1Char('['))) {
            // The size check rejects "[]".
            if (!linha.endsWith(QLatin1Char(']')) || linha.size() < 3)
                throw erro(n, QStringLiteral("chave sem \"]\" no fim."));
            // The path keeps the root's name: [HKEY_LOCAL_MACHINE\SOFTWARE] is stored as
            // \HKEY_LOCAL_MACHINE\SOFTWARE. A key named in two sections gets two entries.
            secoes_.append({n, Normaliza(linha.mid(1, linha.size() - 2)), {}});
            continue;
        }
        if (secoes_.isEmpty()) throw erro(n, QStringLiteral("valor fora de uma chave."));
        // Text by default; "@" leaves the name empty, which is the key's default value.
        Valor v{n, {}, true, {}};
        qsizetype i = 0;
        if (linha.startsWith(QLatin1Char('@'))) {
            i = 1;
        } else if (!LeAspas(linha, i, v.nome)) {
            throw erro(n, QStringLiteral("nome de valor sem aspas."));
        }
        // No space may come before or after "=".
        if (i >= linha.size() || linha[i] != QLatin1Char('=')) throw erro(n, QStringLiteral("falta \"=\"."));
        ++i;
        const QString resto = linha.mid(i);
        if (resto.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // A size limit of 14 allows up to 8 hex digits after "dword:": dword:00000599 gives
            // 1433, and ffffffff is stored as -1 through the signed cast.
            const uint numero = resto.mid(6).toUInt(&ok, 16);
            if (!ok || resto.size() > 14) throw erro(n, QStringLiteral("dword inválido."));
            v.texto = false;
            v.dado = QString::number(qint32(numero));
        } else if (!LeAspas(linha, i, v.dado) || i != linha.size()) {
            throw erro(n, QStringLiteral("valor de texto malformado."));
        }
        secoes_.last().valores.append(v);
    }
    // A throw leaves carregado_ false and secoes_ partly filled.
    carregado_ = true;
}

QString TRegistry::Absoluto(const QString& key) const {
    // With "\SOFTWARE" open, "ORACLE" resolves to \SOFTWARE\ORACLE; with no key open, a relative
    // path is taken from the root.
    if (key.startsWith(QLatin1Char('\\')) || atual_.isEmpty()) return Normaliza(key);
    return Normaliza(atual_ + QLatin1Char('\\') + key);
}

const TRegistry::Secao* TRegistry::SecaoDe(const QString& caminho) const {
    // Only an exact match counts, and the first section that matches is used.
    const QString completo = Normaliza(RootKey) + caminho;
    for (const Secao& s : secoes_)
        if (s.caminho.compare(completo, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

bool TRegistry::Existe(const QString& caminho) const {
    // The added backslash keeps \SOFT from matching \SOFTWARE.
    const QString completo = Normaliza(RootKey) + caminho;
    for (const Secao& s : secoes_)
        if (s.caminho.compare(completo, Qt::CaseInsensitive) == 0 ||
            s.caminho.startsWith(completo + QLatin1Char('\\'), Qt::CaseInsensitive))
            return true;
    return false;
}

bool TRegistry::KeyExists(const QString& key) {
    Carrega();
    return Existe(Absoluto(key));
}

bool TRegistry::OpenKey(const QString& key, bool CanCreate) {
    Carrega();
    const QString caminho = Absoluto(key);
    if (!Existe(caminho)) {
        if (!CanCreate) return false;
        // A copy is edited: linhas_ changes only once Grava has written the file.
        QStringList linhas = linhas_;
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty()) linhas << QString();
        // mid(1) drops the normalized root's leading backslash, giving
        // [HKEY_LOCAL_MACHINE\SOFTWARE\X].
        linhas << QLatin1Char('[') + Normaliza(RootKey).mid(1) + caminho + QLatin1Char(']');
        Grava(linhas);
    }
    // An existing key is opened without writing anything, even when CanCreate is set.
    atual_ = caminho;
    aberta_ = true;
    somenteLeitura_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    Carrega();
    const QString caminho = Absoluto(key);
    if (!Existe(caminho)) return false;
    atual_ = caminho;
    aberta_ = true;
    somenteLeitura_ = true;
    return true;
}

void TRegistry::GetKeyNames(QStringList& Strings) {
    Carrega();
    Strings.clear();
    if (!aberta_) return;
    const QString prefixo = Normaliza(RootKey) + atual_ + QLatin1Char('\\');
    for (const Secao& s : secoes_) {
        if (!s.caminho.startsWith(prefixo, Qt::CaseInsensitive)) continue;
        // The first part after the prefix is taken, so a subkey named only through its own subkeys
        // is still listed; duplicates are compared ignoring case, and the first spelling is kept.
        const QString nome = s.caminho.mid(prefixo.size()).section(QLatin1Char('\\'), 0, 0);
        bool repetido = false;
        for (const QString& n : Strings)
            repetido = repetido || n.compare(nome, Qt::CaseInsensitive) == 0;
        if (!repetido) Strings << nome;
    }
}

const TRegistry::Valor* TRegistry::ValorDe(const QString& nome) {
    Carrega();
    if (!aberta_) return nullptr;
    // Values come only from the first section that names this key exactly.
    const Secao* s = SecaoDe(atual_);
    if (!s) return nullptr;
    for (const Valor& v : s->valores)
        if (v.nome.compare(nome, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

bool TRegistry::ValueExists(const QString& Name) {
    return ValorDe(Name) != nullptr;
}

QString TRegistry::ReadString(const QString& Name) {
    const Valor* v = ValorDe(Name);
    // A missing value reads the same as an empty one.
    if (!v) return {};
    if (!v->texto) throw ERegistryException(QStringLiteral("Tipo de dado inválido para '%1'.").arg(Name));
    return v->dado;
}

int TRegistry::ReadInteger(const QString& Name) {
    const Valor* v = ValorDe(Name);
    if (!v || v->texto) throw ERegistryException(QStringLiteral("Tipo de dado inválido para '%1'.").arg(Name));
    // Carrega stored the number as signed decimal text, so this converts it back.
    return v->dado.toInt();
}

void TRegistry::ExigeAberta() const {
    if (!aberta_) throw ERegistryException(QStringLiteral("Nenhuma chave do registro está aberta."));
}

void TRegistry::WriteString(const QString& Name, const QString& Value) {
    Carrega();
    ExigeAberta();
    if (somenteLeitura_)
        throw ERegistryException(
            QStringLiteral("Falha ao gravar o valor '%1': a chave foi aberta somente para leitura.").arg(Name));
    // The value is always written as text, so it replaces a dword of the same name.
    const QString linha = QLatin1Char('"') + Escapa(Name) + QStringLiteral("\"=\"") + Escapa(Value) + QLatin1Char('"');
    QStringList linhas = linhas_;
    const Secao* s = SecaoDe(atual_);
    if (const Valor* v = ValorDe(Name)) {
        linhas[v->linha] = linha;
    } else if (s) {
        // The new line goes after the section's last value, or after its header: with the header
        // at 4 and values at 5 and 6, it is inserted at 7.
        const int depois = s->valores.isEmpty() ? s->linha : s->valores.last().linha;
        linhas.insert(depois + 1, linha);
    } else {
        // A key that exists only through its subkeys gets its own section.
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty()) linhas << QString();
        linhas << QLatin1Char('[') + Normaliza(RootKey).mid(1) + atual_ + QLatin1Char(']') << linha;
    }
    try {
        Grava(linhas);
    } catch (const ERegistryException& e) {
        throw ERegistryException(QStringLiteral("Falha ao gravar o valor '%1': %2").arg(Name, e.Message));
    }
}

void TRegistry::Grava(const QStringList& linhas) {
    const QFileInfo info(arquivo_);
    // Rights are those of the file's owner, whoever runs the program.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw ERegistryException(QStringLiteral("o registro %1 não pode ser alterado.").arg(arquivo_));
    try {
        // Each line ends with a newline, matching the final empty element that Carrega drops.
        WriteWholeFile(arquivo_, (linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    } catch (const rtl::Exception& e) {
        throw ERegistryException(QStringLiteral("o registro %1 não pode ser alterado: %2").arg(arquivo_, e.Message));
    }
    // Parsing again rebuilds secoes_ so the line numbers match the new lines; the open key is
    // kept.
    linhas_ = linhas;
    carregado_ = false;
    Carrega();
}

void TRegistry::CloseKey() {
    // Later relative paths are taken from the root.
    atual_.clear();
    aberta_ = false;
    somenteLeitura_ = false;
}

} // namespace os

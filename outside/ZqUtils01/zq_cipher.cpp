// The stored-password cipher: AES-256-GCM with a key read from a key file beside the programs.
// Enciphered text: "v1:" + base64(nonce[12] | ciphertext | tag[16]), over the UTF-8 bytes of the text.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zq_utils01_api.h"

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Both sides also feed the prefix to GCM as associated data, so the tag covers it and a text
// relabelled with another prefix fails.
const QByteArray kPrefix = QByteArrayLiteral("v1:");

QString keyFilePath() {
    return os::PathBesideProgram("PELMAR_KEY_FILE", QStringLiteral("pelmar.key"));
}

// The key file holds the 32-byte key as 64 hexadecimal digits (blanks and a line break around are allowed): 65
// bytes as written. A file over 1 KB is no key file, and is not read.
constexpr qint64 kKeyFileLimit = 1024;

// Called on every Cript and DeCript, so the key file is read anew each time. Each problem throws
// rtl::Exception naming the path.
QByteArray readKey() {
    const QString path = keyFilePath();
    // Existence is checked first, so a missing file gets its own message instead of a read error.
    if (!QFileInfo::exists(path))
        throw rtl::Exception(QStringLiteral("Arquivo de chave de criptografia não encontrado: %1").arg(path));
    QString why;
    const std::optional<QByteArray> content = os::ReadRegularFile(path, kKeyFileLimit, &why);
    if (!content)
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o arquivo de chave de criptografia %1: %2").arg(path, why));
    // trimmed removes the blanks and line break around the digits, so 64 digits followed by '\n'
    // (65 bytes) pass.
    const QByteArray hex = content->trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    // fromHex skips invalid characters instead of failing, so every digit is checked here as well.
    // A 64-character text with one 'g' fails this check.
    static const QByteArray hexDigits = QByteArrayLiteral("0123456789abcdefABCDEF");
    const bool allHex = std::all_of(hex.begin(), hex.end(), [](char c) { return hexDigits.contains(c); });
    // All three must hold: exactly 64 characters, all of them hexadecimal, and 32 decoded bytes.
    if (hex.size() != 2 * kKeySize || !allHex || key.size() != kKeySize)
        throw rtl::Exception(QStringLiteral("Arquivo de chave de criptografia inválido: %1 (são esperados 64 dígitos "
                                            "hexadecimais)")
                                 .arg(path));
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter frees the context when the handle leaves scope, including when a later step throws.
CipherCtx newCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw rtl::Exception(QStringLiteral("Falha ao iniciar a criptografia"));
    return ctx;
}

// Presents the bytes as unsigned char for the OpenSSL calls. The non-const overload uses data(),
// which yields a writable buffer.
auto bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
auto bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

// Every decryption failure (prefix, base64, length or tag) ends in this one EConvertError, so the
// message does not tell which check failed.
[[noreturn]] void invalidCiphertext() {
    throw rtl::EConvertError(QStringLiteral("Texto criptografado inválido ou adulterado"));
}

// Fills the whole array, so its size sets how many random bytes are drawn.
void randomBytes(QByteArray& out) {
    if (RAND_bytes(bytes(out), int(out.size())) != 1)
        throw rtl::Exception(QStringLiteral("Falha ao gerar números aleatórios para a criptografia"));
}

} // namespace

extern "C" {

QString DLL_ArquivoChave() {
    return keyFilePath();
}

QString DLL_Cript(const QString& texto) {
    // An empty text enciphers to an empty text without reading the key file.
    if (texto.isEmpty()) return {};
    const QByteArray key = readKey();
    const QByteArray plain = texto.toUtf8();
    // A fresh random 12-byte nonce is drawn on each call, so the same text enciphers differently
    // every time.
    QByteArray nonce(kNonceSize, '\0');
    randomBytes(nonce);
    // For example, a 5-byte text gives 12 + 5 + 16 = 33 bytes, which is 44 base64 characters after
    // the prefix.
    QByteArray out(kNonceSize + plain.size() + kTagSize, '\0');
    std::memcpy(out.data(), nonce.constData(), kNonceSize);

    CipherCtx ctx = newCtx();
    int len = 0;
    unsigned char* ct = bytes(out) + kNonceSize;
    // The IV length is set before the key and nonce. The update with a null output feeds the
    // prefix as associated data. GCM emits nothing at final, so the tag is written right after the
    // plain.size() ciphertext bytes.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), ct, &len, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), ct + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, ct + plain.size()) != 1)
        throw rtl::Exception(QStringLiteral("Falha ao criptografar o texto"));
    // Base64 output is ASCII, so reading it as Latin-1 keeps it intact.
    return QString::fromLatin1(kPrefix + out.toBase64());
}

QString DLL_DeCript(const QString& texto) {
    // Blanks around the text are ignored, and an empty or blank text deciphers to an empty string.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    if (!t.startsWith(QLatin1String(kPrefix))) invalidCiphertext();
    // AbortOnBase64DecodingErrors turns any non-base64 character into a failure instead of
    // skipping it.
    const auto decoded =
        QByteArray::fromBase64Encoding(t.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // At least 28 bytes, the nonce and the tag, must be present. Exactly 28 means an empty
    // ciphertext.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize) invalidCiphertext();
    const QByteArray& raw = decoded.decoded;
    // The key is read only after the format checks pass, so a malformed text fails without
    // touching the key file.
    const QByteArray key = readKey();
    const int ctSize = int(raw.size()) - kNonceSize - kTagSize;
    QByteArray plain(ctSize, '\0');
    // A copy, because the tag is handed over through the non-const bytes overload.
    QByteArray tag = raw.right(kTagSize);

    CipherCtx ctx = newCtx();
    int len = 0;
    const unsigned char* nonce = bytes(raw);
    // Mirrors encryption with the same associated data. The tag is set before Final, where GCM
    // checks it, so any changed byte, prefix included, fails there.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(kPrefix), int(kPrefix.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, nonce + kNonceSize, ctSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &len) != 1)
        invalidCiphertext();
    // The bytes are read as UTF-8, the encoding Cript used.
    return QString::fromUtf8(plain);
}

// Writes a new random key as 64 lowercase hexadecimal digits and a line break, the format readKey
// accepts.
void DLL_GeraArquivoChave(const QString& arquivo) {
    QByteArray key(kKeySize, '\0');
    randomBytes(key);
    const QByteArray line = key.toHex() + '\n';
    const QByteArray path = QFile::encodeName(arquivo);
    // O_EXCL refuses an existing file, so an existing key is never overwritten. The mode allows
    // only owner read and write, and the umask may narrow it further.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int err = errno;
        throw rtl::Exception(
            err == EEXIST ? QStringLiteral("O arquivo de chave %1 já existe; ele não será substituído").arg(arquivo)
                          : QStringLiteral("Não foi possível criar o arquivo de chave %1: %2")
                                .arg(arquivo, QString::fromLocal8Bit(std::strerror(err))));
    }
    // Success needs a complete write followed by fsync. A short write counts as a failure.
    const bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fsync(fd) == 0;
    // errno is saved before close, which may change it.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(path.constData());
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo de chave %1: %2")
                                 .arg(arquivo, QString::fromLocal8Bit(std::strerror(err))));
    }
}

} // extern "C"

// These checks fail the build if an exported function's type differs from the type the API header
// declares.
static_assert(std::is_same_v<decltype(DLL_Cript), zqutils01::CriptFn>);
static_assert(std::is_same_v<decltype(DLL_DeCript), zqutils01::DeCriptFn>);
static_assert(std::is_same_v<decltype(DLL_GeraArquivoChave), zqutils01::GeraArquivoChaveFn>);
static_assert(std::is_same_v<decltype(DLL_ArquivoChave), zqutils01::ArquivoChaveFn>);

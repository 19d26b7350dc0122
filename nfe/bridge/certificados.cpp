/*
 * Reads certificates with OpenSSL from PKCS#12 files (with a password) or from PEM or DER files
 * into TCertificado. Each loader reads the whole file into memory, parses it through memory BIOs
 * and fills the readable fields once through Preenche. Before parsing, OpenSSL's error queue is
 * cleared, so a failure reports this load's own reason, which Falha raises as rtl::Exception. The
 * store listing loads each file by its extension, opening PKCS#12 files with an empty password,
 * and leaves out files that do not load.
 */
#include "nfe/bridge/certificados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "platform/os/dynamic_library.h"
#include "platform/rtl/exceptions.h"
#include "utilities/private_files.h"

namespace nfe {

namespace {

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// OpenSSL's reason for the last failure, and an empty error queue after it.
QString MotivoOpenSsl() {
    // The whole queue is drained, so nothing is left over for the next load, and the most recent
    // code is kept.
    unsigned long ultimo = 0;
    while (const unsigned long e = ERR_get_error())
        ultimo = e;
    const char* motivo = ultimo ? ERR_reason_error_string(ultimo) : nullptr;
    // Without a code, or without a reason text for it, a fixed message is used.
    return motivo ? QString::fromUtf8(motivo) : QStringLiteral("formato não reconhecido");
}

// The message names the file and the reason; the password never appears in it.
[[noreturn]] void Falha(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Não foi possível ler o certificado digital \"%1\": %2").arg(arquivo, motivo));
}

QByteArray LeArquivo(const QString& arquivo) {
    QFile f(arquivo);
    // An open failure reports QFile's own error text.
    if (!f.open(QIODevice::ReadOnly)) Falha(arquivo, f.errorString());
    return f.readAll();
}

Bio Memoria(const QByteArray& bytes) {
    // The BIO reads the array's buffer in place without copying it, so the array must outlive the
    // Bio.
    return Bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())), &BIO_free);
}

// The name's entries as "SN=value" joined by ", ", in certificate order; with `soComum`, the last common name
// alone (the whole name when there is none).
QString Nome(const X509_NAME* nome, bool soComum = false) {
    QStringList partes;
    QString comum;
    for (int i = 0; i < X509_NAME_entry_count(nome); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(nome, i);
        const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(e));
        unsigned char* utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(e));
        // An entry whose value cannot be converted to UTF-8 is skipped, both in the joined name
        // and for the common name.
        if (n < 0) continue;
        const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
        OPENSSL_free(utf8);
        const char* sn = nid != NID_undef ? OBJ_nid2sn(nid) : nullptr;
        // An entry whose attribute has no short name still appears, as "?=value".
        partes << (sn ? QString::fromLatin1(sn) : QStringLiteral("?")) + QLatin1Char('=') + valor;
        // A later CN replaces an earlier one, so the last common name wins.
        if (nid == NID_commonName) comum = valor;
    }
    // For "C=BR, O=X, CN=Loja", the common name is "Loja". A name without a CN returns the whole
    // joined text, even when a common name is asked for.
    return soComum && !comum.isEmpty() ? comum : partes.join(QStringLiteral(", "));
}

} // namespace

void TCertificado::Preenche() {
    X509* c = FCertificado.get();
    // The serial goes from an ASN.1 integer to a BIGNUM to hex. If any step fails, the serial is
    // left empty.
    if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(c), nullptr)) {
        if (char* hex = BN_bn2hex(bn)) {
            FSerialNumber = QString::fromLatin1(hex).toUpper();
            OPENSSL_free(hex);
        }
        BN_free(bn);
    }
    FSubjectName = Nome(X509_get_subject_name(c));
    FIssuerName = Nome(X509_get_issuer_name(c));
    FSubjectCommonName = Nome(X509_get_subject_name(c), true);
    FIssuerCommonName = Nome(X509_get_issuer_name(c), true);
    tm t{};
    // ASN1_TIME_to_tm counts years from 1900 and months from 0, which explains the +1900 and +1.
    // If the conversion fails, the date stays invalid.
    if (ASN1_TIME_to_tm(X509_get0_notAfter(c), &t) == 1)
        FValidToDate =
            QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

TCertificado TCertificado::CarregaPkcs12(const QString& arquivo, const QString& senha) {
    const QByteArray bytes = LeArquivo(arquivo);
    // The queue is cleared first, so MotivoOpenSsl reports this load's errors and not older ones.
    ERR_clear_error();
    Bio bio = Memoria(bytes);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(bio.get(), nullptr), &PKCS12_free);
    if (!p12) Falha(arquivo, MotivoOpenSsl());
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    // The password is handed to OpenSSL as UTF-8 bytes.
    const QByteArray segredo = senha.toUtf8();
    if (PKCS12_parse(p12.get(), segredo.constData(), &chave, &certificado, nullptr) != 1)
        Falha(arquivo, MotivoOpenSsl());
    TCertificado c;
    // The key is owned before the certificate check, so it is freed even when Falha raises just
    // below.
    c.FChave.reset(chave, &EVP_PKEY_free);
    if (!certificado) Falha(arquivo, QStringLiteral("o arquivo não contém certificado"));
    // The warning is given only when the file actually yielded a private key.
    if (chave) AvisaArquivoExposto(arquivo); // a private key that others may read
    c.FCertificado.reset(certificado, &X509_free);
    c.FArquivo = arquivo;
    c.Preenche();
    return c;
}

TCertificado TCertificado::CarregaX509(const QString& arquivo) {
    const QByteArray bytes = LeArquivo(arquivo);
    ERR_clear_error();
    X509* certificado = nullptr;
    {
        Bio bio = Memoria(bytes);
        certificado = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    }
    if (!certificado) {
        Bio bio = Memoria(bytes);
        certificado = d2i_X509_bio(bio.get(), nullptr);
    }
    if (!certificado) Falha(arquivo, MotivoOpenSsl());
    ERR_clear_error(); // the PEM attempt's complaint when the file was DER
    TCertificado c;
    c.FCertificado.reset(certificado, &X509_free);
    c.FArquivo = arquivo;
    c.Preenche();
    return c;
}

QString PastaRepositorioCertificados() {
    // The variable wins whenever it is set, whether or not the folder exists.
    const QString pasta = qEnvironmentVariable("PELMAR_CERT_STORE");
    if (!pasta.isEmpty()) return pasta;
    // An installation may keep its store beside the program (the demo does), so that it is found however the
    // program is started; otherwise each user has his own.
    const QString instalacao = QDir(os::ProgramFolder()).filePath(QStringLiteral("certificados"));
    // The program's folder is used only when "certificados" already exists there as a directory.
    if (QFileInfo(instalacao).isDir()) return instalacao;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("certificados"));
}

std::vector<TCertificado> CertificadosDoRepositorio() {
    std::vector<TCertificado> lista;
    const QFileInfoList arquivos =
        QDir(PastaRepositorioCertificados()).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : arquivos) {
        const QString tipo = info.suffix().toLower();
        try {
            // The extension is compared in lower case, so ".PFX" counts as well. Other extensions
            // are skipped without being read.
            if (tipo == QLatin1String("pfx") || tipo == QLatin1String("p12"))
                lista.push_back(TCertificado::CarregaPkcs12(info.filePath(), {}));
            else if (tipo == QLatin1String("pem") || tipo == QLatin1String("crt") || tipo == QLatin1String("cer"))
                lista.push_back(TCertificado::CarregaX509(info.filePath()));
        } catch (const rtl::Exception&) {
            // not a certificate, or one that needs a password: the store does not show it
        }
    }
    return lista;
}

} // namespace nfe

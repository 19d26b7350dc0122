#pragma once

// Digital certificates read with OpenSSL. The current user's personal certificate store is a folder: the one
// named by PELMAR_CERT_STORE, else "certificados" in the program's folder when there is one, else
// "certificados" under the user's application data folder. It holds PKCS#12 files (.pfx, .p12) that open with
// an empty password, and certificates in PEM or DER (.pem, .crt, .cer).

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace nfe {

// One certificate, with its private key when the file held one.
class TCertificado {
public:
    // Upper-case hexadecimal, as the certificate store of the desktop shows it.
    const QString& SerialNumber() const { return FSerialNumber; }
    const QString& SubjectName() const { return FSubjectName; } // "CN=..., O=..., C=BR", in certificate order
    const QString& IssuerName() const { return FIssuerName; }
    // The names' common names (CN), as the desktop's certificate lists show them; the whole name without one.
    const QString& SubjectCommonName() const { return FSubjectCommonName; }
    const QString& IssuerCommonName() const { return FIssuerCommonName; }
    const QDateTime& ValidToDate() const { return FValidToDate; } // UTC
    bool HasPrivateKey() const { return FChave != nullptr; }
    const QString& Arquivo() const { return FArquivo; } // the file it was read from
    X509* Certificado() const { return FCertificado.get(); }
    EVP_PKEY* ChavePrivada() const { return FChave.get(); }

    // From the file's bytes: a PKCS#12 (with the password) or a PEM/DER certificate. Raises rtl::Exception
    // with OpenSSL's reason when the file does not read (a wrong password, say); the password is never shown.
    // A PKCS#12 file with a private key that the group or others may read gets a warning in "logeis.txt".
    static TCertificado CarregaPkcs12(const QString& arquivo, const QString& senha);
    static TCertificado CarregaX509(const QString& arquivo);

private:
    void Preenche();

    std::shared_ptr<X509> FCertificado;
    std::shared_ptr<EVP_PKEY> FChave;
    QString FSerialNumber;
    QString FSubjectName;
    QString FIssuerName;
    QString FSubjectCommonName;
    QString FIssuerCommonName;
    QDateTime FValidToDate;
    QString FArquivo;
};

// The store's folder.
QString PastaRepositorioCertificados();
// The certificates of the store in file-name order. Files of other kinds, files that do not read and PKCS#12
// files that need a password are left out.
std::vector<TCertificado> CertificadosDoRepositorio();

} // namespace nfe

#pragma once

// What the bridge's tests share: the simulator's folder, the test certificate, files, golden texts and the
// published schemas.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/esquemas_nfe.h"
#include "tests/support/qt_print.h"

namespace bridgetest {

using json = nlohmann::ordered_json;

// A self-signed certificate with a fictitious CNPJ, made with the openssl command once per test program:
// the PKCS#12 file, its password and the certificate as PEM.
struct Certificado {
    QString pfx;
    QString senha;
    QString pem;
};
const Certificado& CertificadoTeste();

// A 44-digit access key of state 35 (the one of the NF-e fixtures).
inline const QString kChave = QStringLiteral("35150698765432000198550010000043211123456786");

QString LeArquivo(const QString& caminho);
void GravaArquivo(const QString& caminho, const QByteArray& conteudo);
// The bytes compressed as gzip, as the module's compressed documents are.
QByteArray Gzip(const QByteArray& dados);
// tests/nfe/bridge/<pasta>/<nome>, and a fixture of the XML reader's tests.
QString Fonte(const QString& caminho);
QString FixtureXml(const QString& nome);
// An NF-e fixture of layout 3.10 without its placeholder signature.
QString NfeSemAssinatura();
// Compares with golden/<nome>; NFE_UPDATE_GOLDEN=1 rewrites it instead (review the difference).
void ComparaGolden(const QString& nome, const QString& texto);
// xmlsec1 --verify with the certificate trusted, the Id attribute of that element (in the NF-e namespace)
// declared: empty when the signature verifies, else the tool's output. Without a certificate the one the
// document carries is used untrusted.
QString ErrosDeAssinatura(const QString& arquivo, const QString& elemento, const QString& certificadoPem);

// A fresh simulator folder (TARNEKZOVNFECON_DIR) and program folder for each test; the module is loaded from
// the programs' folder.
class SimuladorTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    QString Simulador(const QString& nome = {}) const { return QDir(sim_.path()).filePath(nome); }
    QString Programa(const QString& nome = {}) const { return QDir(prog_.path()).filePath(nome); }
    void Sefaz(const json& estado) const;
    json Sefaz() const;
    void Roteiro(const json& roteiro) const;
    QStringList Diario() const;
    // The common settings of every operation: layout 3.10, homologation, state 35, the test certificate.
    template <class T> void Preenche(T& op, const QString& tipoServico = {}) const {
        op.set_Versao(QStringLiteral("3.10"));
        op.set_TipoServico(tipoServico);
        op.set_UrlWebService(QStringLiteral("https://integracao.local/nfe"));
        op.set_Ambiente(2);
        op.set_CodigoUF(35);
        op.set_Cnpj(QStringLiteral("98765432000198"));
        op.set_SerialCertificado(QStringLiteral("4660"));
        op.set_PathCertificado(CertificadoTeste().pfx);
        op.set_PasswordCertificado(CertificadoTeste().senha);
    }

private:
    QTemporaryDir sim_;
    QTemporaryDir prog_;
};

} // namespace bridgetest

#pragma once

// The NF-e services of the general-functions pair against the tax-authority simulator: the functions fixture
// plus a simulator folder, a key file for the enciphered certificate password, and a dealer set up for NF-e.
//
// Dealer 1 of company 1 (CNPJ 98765432000198) is in SP (35), served by SP and falling back to the virtual
// contingency authority of RS (43), in homologation. Every address of GER_NFE_WEBSERVICE is
// "https://<uf>.<pro|hom>/<service in lower case>", so a test reads which one a call used.

#include <QHash>
#include <QStringList>

#include "tests/data/functions/fixture.h"
#include "tests/nfe/bridge/bridge_test_support.h"

class NfeFuncoesTest : public FuncoesFixture {
protected:
    // The simulator's folder and helpers of the bridge's tests, set up and taken down with this fixture.
    struct PastaSimulador : bridgetest::SimuladorTest {
        void TestBody() override {}
    };

    void SetUp() override;
    void TearDown() override;

    // The address the fixture gives a service of a state and environment ("pro" or "hom").
    static QString Endereco(const QString& uf, const QString& ambiente, const QString& servico);
    // A 44-digit key of SP issued by the company, with model and emission type in their places.
    static QString Chave(const QString& modelo = QStringLiteral("55"), const QChar tipoEmissao = QLatin1Char('1'));

    // The calls of one module function the simulator journaled, each as its arguments by name (in order).
    QList<QHash<QString, QString>> Chamadas(const QString& funcao) const;
    // Forgets what the simulator journaled so far.
    void LimpaDiario() const;
    // The authority knows the key as authorised with this protocol.
    void Autorizada(const QString& chave, const QString& protocolo) const;

    // A file of the test's program folder (the log, the issued-invoice folder).
    QString Arquivo(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }
    static QByteArray LeBytes(const QString& arquivo);

    PastaSimulador sim;
    QString senha; // the certificate's password in clear
};

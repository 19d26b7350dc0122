#pragma once

// The NF-e configuration object: general options, the web-service addresses, the digital certificate and the
// e-mail settings. Its one active use is choosing the dealership's certificate.

#include <QString>

#include <memory>

#include "nfe/bridge/certificados.h"

class QWidget;

namespace nfe {

class TGeralConf {
public:
    bool Salvar = false;

    // The folder for saved files; a blank one becomes the program's folder, with its trailing separator.
    QString PathSalvar();
    void set_PathSalvar(const QString& value) { FPathSalvar = value; }

    // Writes the text's lines to PathSalvar (as stored) + "/" + AXMLName, making the folder with its parents.
    // False on any failure, a blank stored folder included; a file is never left half-written.
    bool Save(const QString& AXMLName, const QString& AXMLFile);

private:
    QString FPathSalvar;
};

// Plain settings: nothing in the system reads them.
class TWebServicesConf {
public:
    int UFCodigo = 0;
    int AmbienteCodigo = 0;
    QString PathSchema;
    QString URLnfeRecepcao;
    QString URLnfeRetRecepcao;
    QString URLnfeConsultaNF;
    QString URLnfeCancelamentoNF;
    QString URLnfeStatusServicoNF;
    QString URLnfeInutilizacaoNF;
    QString Versao;
    QString URLnfeEventoNF;
};

// The certificate: chosen from the current user's store by serial number, or loaded from a PKCS#12 file.
// The password is held only here, never written or shown.
class TCertificadosConf {
public:
    QString NumeroSerie;
    QString Path;
    QString Password;

    // Shows the store's certificates; the one the user picks gives NumeroSerie. Cancelling, or choosing
    // nothing, leaves it as it was. A store folder that does not exist raises rtl::Exception naming it.
    void SelecionarCertificado(QWidget* parent = nullptr);
    // The store's first certificate (in file-name order) whose serial equals NumeroSerie exactly; raises
    // rtl::Exception with the not-found message when there is none.
    TCertificado GetCertificado() const;
    // Path loaded with Password when both are set (a wrong password or a bad file raises OpenSSL's reason),
    // otherwise as GetCertificado.
    TCertificado GetCertificadoWs() const;
};

class TEmailConf {
public:
    QString UsuarioEmail;
    QString PortaEmail;
    QString ServidorEmail;
    QString SenhaEmail;
    QString AssuntoEmail;
    QString EmailEnvio;
    QString MensagemEmail;
    bool EnviaEmail = false;
};

class TConfiguracoes {
public:
    TConfiguracoes();
    ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    TGeralConf& Geral() const { return *FGeral; }
    TWebServicesConf& WebServices() const { return *FWebServices; }
    TCertificadosConf& Certificados() const { return *FCertificados; }
    TEmailConf& Email() const { return *FEmail; }

private:
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TEmailConf> FEmail;
};

} // namespace nfe

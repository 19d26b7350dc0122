#pragma once

// The base of the bridge's operations on the outside NF-e module: the connection settings every call hands
// on, and the answer read back. One object per operation: create, set the inputs, call the class's own
// Executa, read Status, Motivo, Detalhe, XmlRetorno, XmlEnvio and the operation's results, destroy.
//
// Answers are TarnekDmNfeRet documents whose elements are found by plain text search (RetornaValorTag): an
// answer that is not XML, or is cut short, reads as empty elements and never raises.

#include <QString>

#include "nfe/nfe_types.h"
#include "platform/rtl/exceptions.h"

// Properties of the bridge classes, listed once in declaration order as LIST(P, S, R):
//   P(type, name)  a plain value: reader name(), writer set_name();
//   S(type, name)  a value whose writer transforms it (defined in the class's .cpp);
//   R(type, name)  a result: reader name() only, written by the operation through F<name>.
#define NFE_BRIDGE_RESULT(type, name)                                                                                  \
public:                                                                                                                \
    const type& name() const {                                                                                         \
        return F##name;                                                                                                \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    type F##name{};

#define NFE_BRIDGE_DECLARE(LIST)                                                                                       \
    LIST(NFE_PLAIN, NFE_CUSTOM, NFE_BRIDGE_RESULT)                                                                     \
public:

namespace nfe {

// The reason of a module failure, and the failure document put in place of an answer when the module raises.
inline constexpr const char* kMotivoFalhaModulo = "Erro ao executar módulo [TarnekZovNfeCon]";
QString DocumentoFalhaModulo(const QString& detalhe);

class TNfeObjeto {
#define NFE_TNFEOBJETO_FIELDS(P, S, R)                                                                                 \
    P(QString, PasswordCertificado)                                                                                    \
    P(QString, PathCertificado)                                                                                        \
    P(QString, TipoServico)                                                                                            \
    P(QString, UrlWebService)                                                                                          \
    S(QString, Cnpj)                                                                                                   \
    R(QString, Detalhe)                                                                                                \
    R(QString, XmlRetorno)                                                                                             \
    R(QString, XmlEnvio)                                                                                               \
    P(QString, SerialCertificado)                                                                                      \
    P(int, CodigoUF)                                                                                                   \
    P(int, Ambiente)                                                                                                   \
    R(QString, Motivo)                                                                                                 \
    R(QString, Status)                                                                                                 \
    P(QString, Versao)
    NFE_BRIDGE_DECLARE(NFE_TNFEOBJETO_FIELDS)

    TNfeObjeto() = default;
    virtual ~TNfeObjeto() = default;
    TNfeObjeto(const TNfeObjeto&) = delete;
    TNfeObjeto& operator=(const TNfeObjeto&) = delete;

protected:
    // The module call of every operation and what follows it: the module's answer is kept in XmlRetorno (the
    // failure document when the call raises an rtl::Exception, which includes a missing library or
    // function); `leituras` reads the operation's own results from it; then LeRetorno. Anything else the
    // call raises goes on to the caller.
    template <class Chamada, class Leituras> void Processa(Chamada&& chamada, Leituras&& leituras) {
        // COM is a Windows apartment set-up around the module call: nothing to initialise or release here.
        try {
            FXmlRetorno = chamada();
        } catch (const rtl::Exception& e) {
            FXmlRetorno = DocumentoFalhaModulo(e.Message);
        }
        leituras();
        LeRetorno();
    }

    // Elements of the module's answer (before LeRetorno replaces XmlRetorno): the inner text as it stands,
    // without the CDATA markers, or read as a date-time (the current one when absent or unreadable).
    QString Elemento(const QString& tag) const;
    QString ElementoSemCDATA(const QString& tag) const;
    TDateTime ElementoDataHora(const QString& tag) const;

    // The consumer-invoice results of a query or a sending: the answered key, the DANFE and its address, and
    // the compressed XML decoded (DescompactaXmlBase64 raises on one that is not base64 of gzip).
    void LeResultadosNfce(QString& chaveNfe, QString& danfe, QString& urlDanfe, QString& xmlCompactado) const;

    // Result rules: the status does not begin with "9"; the same with exactly three characters.
    bool StatusSemFalha() const;
    bool StatusDoServico() const;

private:
    void LeRetorno();
};

} // namespace nfe

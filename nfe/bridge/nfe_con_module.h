#pragma once

// The outside NF-e web-service module (lib<kModuloNfeCon>.so): the ten functions the bridge calls, their
// signatures, and the calls themselves. Texts cross as the system's strings, the numbers the authority
// counts as 32-bit integers; every function but AcessoInternet answers a TarnekDmNfeRet document.

#include <QString>
#include <QtGlobal>

namespace nfecon {

inline constexpr const char* kModuloNfeCon = "TarnekZovNfeCon";

extern "C" {
using TConsultaNfe = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                             qint32 Ambiente, qint32 CodigoUF, const QString& UrlConsultaNfe,
                             const QString& SerialCertificado, const QString& PathCertificado,
                             const QString& PasswordCertificado, const QString& ChaveNfe);
using TConsultaStatus = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                                qint32 Ambiente, qint32 CodigoUF, const QString& UrlConsultaServico,
                                const QString& SerialCertificado, const QString& PathCertificado,
                                const QString& PasswordCertificado);
using TEventoNfe = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                           qint32 Ambiente, qint32 CodigoUF, const QString& UrlEvento, const QString& SerialCertificado,
                           const QString& PathCertificado, const QString& PasswordCertificado,
                           const QString& XmlEvento);
using TInutilizaNfe = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                              qint32 Ambiente, qint32 CodigoUF, const QString& urlInutilizacao,
                              const QString& SerialCertificado, const QString& PathCertificado,
                              const QString& PasswordCertificado, const QString& XmlInutilizacao);
using TRecepcaoNfe = QString(const QString& Versao, const QString& Sincronia, const QString& TipoServico,
                             const QString& UrlWebService, qint32 Ambiente, qint32 CodigoUF, qint32 Lote,
                             const QString& urlRecepcao, const QString& SerialCertificado,
                             const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlNfe,
                             bool EmiteNFCeContingencia);
using TRetRecepcaoNfe = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                                qint32 Ambiente, qint32 CodigoUF, const QString& urlRetRecepcao,
                                const QString& SerialCertificado, const QString& PathCertificado,
                                const QString& PasswordCertificado, const QString& NroRecibo);
using TRecepcaoDpec = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                              qint32 Ambiente, qint32 CodigoUF, const QString& urlRecepcaoDpec,
                              const QString& SerialCertificado, const QString& PathCertificado,
                              const QString& PasswordCertificado, const QString& XmlDpec);
using TAssinaNfe = QString(const QString& TipoServico, const QString& UrlWebService, const QString& SerialCertificado,
                           const QString& PathCertificado, const QString& PasswordCertificado,
                           const QString& TipoAssinatura, const QString& XmlNfe);
using TDistribuicaoNFe = QString(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                                 qint32 Ambiente, qint32 CodigoUF, qint32 ultNSU, const QString& Cnpj,
                                 const QString& urlDistribuicaoDFe, const QString& SerialCertificado,
                                 const QString& PathCertificado, const QString& PasswordCertificado);
// "S" when the internet is reachable.
using TAcessoInternet = QString(const QString& TipoUtilizacao, const QString& WsIntegracao);
}

// The module's functions as the bridge calls them. The library is loaded from the module folder at the first
// call and each function is bound by name at its own first call; a missing library or function raises
// os::ELibraryError (an rtl::Exception) at that call, and so does anything the module raises of that family.
QString ConsultaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                    qint32 CodigoUF, const QString& UrlConsultaNfe, const QString& SerialCertificado,
                    const QString& PathCertificado, const QString& PasswordCertificado, const QString& ChaveNfe);
QString ConsultaStatus(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                       qint32 CodigoUF, const QString& UrlConsultaServico, const QString& SerialCertificado,
                       const QString& PathCertificado, const QString& PasswordCertificado);
QString EventoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                  qint32 CodigoUF, const QString& UrlEvento, const QString& SerialCertificado,
                  const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlEvento);
QString InutilizaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                     qint32 CodigoUF, const QString& urlInutilizacao, const QString& SerialCertificado,
                     const QString& PathCertificado, const QString& PasswordCertificado,
                     const QString& XmlInutilizacao);
QString RecepcaoNfe(const QString& Versao, const QString& Sincronia, const QString& TipoServico,
                    const QString& UrlWebService, qint32 Ambiente, qint32 CodigoUF, qint32 Lote,
                    const QString& urlRecepcao, const QString& SerialCertificado, const QString& PathCertificado,
                    const QString& PasswordCertificado, const QString& XmlNfe, bool EmiteNFCeContingencia);
QString RetRecepcaoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                       qint32 CodigoUF, const QString& urlRetRecepcao, const QString& SerialCertificado,
                       const QString& PathCertificado, const QString& PasswordCertificado, const QString& NroRecibo);
QString RecepcaoDpec(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                     qint32 CodigoUF, const QString& urlRecepcaoDpec, const QString& SerialCertificado,
                     const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlDpec);
QString AssinaNfe(const QString& TipoServico, const QString& UrlWebService, const QString& SerialCertificado,
                  const QString& PathCertificado, const QString& PasswordCertificado, const QString& TipoAssinatura,
                  const QString& XmlNfe);
QString DistribuicaoNFe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                        qint32 Ambiente, qint32 CodigoUF, qint32 ultNSU, const QString& Cnpj,
                        const QString& urlDistribuicaoDFe, const QString& SerialCertificado,
                        const QString& PathCertificado, const QString& PasswordCertificado);
QString AcessoInternet(const QString& TipoUtilizacao, const QString& WsIntegracao);

// Where the module is looked for: the program's folder unless set. Setting it drops the bindings made so far,
// so the next call loads the library again from there.
void DefinePastaModulo(const QString& pasta);

// Where the bridge writes its own files (the last DPEC answer, the copies of sent events under "work"): the
// program's folder unless set.
QString PastaPrograma();
void DefinePastaPrograma(const QString& pasta);

} // namespace nfecon

/*
 * Loads the outside web-service module lazily and forwards each bridge call to it. One
 * process-wide Binding holds the module folder, the library handle and one slot per function.
 * Funcao fills a slot on first use, loading the library first if no earlier slot has done so.
 * DefinePastaModulo replaces the whole Binding, which drops the library handle and every bound
 * function, so the next call starts over from the new folder. A separate static string holds the
 * folder for the bridge's own files, independent of the module folder.
 */
#include "nfe/bridge/nfe_con_module.h"

#include "platform/os/dynamic_library.h"

#include <memory>
#include <optional>

namespace nfecon {

namespace {

// An empty optional means not yet bound; once filled, it stays filled until the Binding is
// replaced.
template <class Sig> using Slot = std::optional<os::LazyFunction<Sig>>;

struct Binding {
    QString pasta; // empty: the program's folder
    // Null until the first Funcao call, and null again after DefinePastaModulo.
    std::shared_ptr<os::DynamicLibrary> biblioteca;
    Slot<TConsultaNfe> consultaNfe;
    Slot<TConsultaStatus> consultaStatus;
    Slot<TEventoNfe> eventoNfe;
    Slot<TInutilizaNfe> inutilizaNfe;
    Slot<TRecepcaoNfe> recepcaoNfe;
    Slot<TRetRecepcaoNfe> retRecepcaoNfe;
    Slot<TRecepcaoDpec> recepcaoDpec;
    Slot<TAssinaNfe> assinaNfe;
    Slot<TDistribuicaoNFe> distribuicaoNFe;
    Slot<TAcessoInternet> acessoInternet;
};

// A function-local static is built on first use, so it exists before any call whatever the order
// of static initialisation.
Binding& Modulo() {
    static Binding binding;
    return binding;
}

// Empty until DefinePastaPrograma sets it, and kept apart from the module folder in the Binding.
QString& PastaArquivos() {
    static QString pasta;
    return pasta;
}

// The function, bound at its first call; the library is loaded when the first function is bound.
template <class Sig> const os::LazyFunction<Sig>& Funcao(Slot<Sig>& slot, const char* nome) {
    Binding& m = Modulo();
    // A filled slot is returned as it is, so each name is bound only once per Binding.
    if (!slot) {
        // Only the first function bound loads the library; the later ones share it.
        if (!m.biblioteca) {
            const QString arquivo = QString::fromLatin1(kModuloNfeCon);
            m.biblioteca =
                m.pasta.isEmpty() ? os::DynamicLibrary::open(arquivo) : os::DynamicLibrary::openIn(m.pasta, arquivo);
        }
        // If open or lazy throws, neither biblioteca nor the slot is set, so the next call tries
        // again.
        slot.emplace(m.biblioteca->lazy<Sig>(QString::fromLatin1(nome)));
    }
    // The reference points into the static Binding, and its target is reset when DefinePastaModulo
    // replaces the Binding.
    return *slot;
}

} // namespace

QString ConsultaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                    qint32 CodigoUF, const QString& UrlConsultaNfe, const QString& SerialCertificado,
                    const QString& PathCertificado, const QString& PasswordCertificado, const QString& ChaveNfe) {
    // Each wrapper passes its arguments through in the signature's order and returns the module's
    // text unchanged.
    return Funcao(Modulo().consultaNfe, "ConsultaNfe")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                       UrlConsultaNfe, SerialCertificado, PathCertificado,
                                                       PasswordCertificado, ChaveNfe);
}

QString ConsultaStatus(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                       qint32 CodigoUF, const QString& UrlConsultaServico, const QString& SerialCertificado,
                       const QString& PathCertificado, const QString& PasswordCertificado) {
    return Funcao(Modulo().consultaStatus, "ConsultaStatus")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                             UrlConsultaServico, SerialCertificado, PathCertificado,
                                                             PasswordCertificado);
}

QString EventoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                  qint32 CodigoUF, const QString& UrlEvento, const QString& SerialCertificado,
                  const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlEvento) {
    return Funcao(Modulo().eventoNfe, "EventoNfe")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF, UrlEvento,
                                                   SerialCertificado, PathCertificado, PasswordCertificado, XmlEvento);
}

QString InutilizaNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                     qint32 CodigoUF, const QString& urlInutilizacao, const QString& SerialCertificado,
                     const QString& PathCertificado, const QString& PasswordCertificado,
                     const QString& XmlInutilizacao) {
    return Funcao(Modulo().inutilizaNfe, "InutilizaNfe")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                         urlInutilizacao, SerialCertificado, PathCertificado,
                                                         PasswordCertificado, XmlInutilizacao);
}

QString RecepcaoNfe(const QString& Versao, const QString& Sincronia, const QString& TipoServico,
                    const QString& UrlWebService, qint32 Ambiente, qint32 CodigoUF, qint32 Lote,
                    const QString& urlRecepcao, const QString& SerialCertificado, const QString& PathCertificado,
                    const QString& PasswordCertificado, const QString& XmlNfe, bool EmiteNFCeContingencia) {
    // Here Sincronia comes before TipoServico and Lote before the URL, as in TRecepcaoNfe; a swap
    // would still compile only where the types match.
    return Funcao(Modulo().recepcaoNfe, "RecepcaoNfe")(Versao, Sincronia, TipoServico, UrlWebService, Ambiente,
                                                       CodigoUF, Lote, urlRecepcao, SerialCertificado, PathCertificado,
                                                       PasswordCertificado, XmlNfe, EmiteNFCeContingencia);
}

QString RetRecepcaoNfe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                       qint32 CodigoUF, const QString& urlRetRecepcao, const QString& SerialCertificado,
                       const QString& PathCertificado, const QString& PasswordCertificado, const QString& NroRecibo) {
    return Funcao(Modulo().retRecepcaoNfe, "RetRecepcaoNfe")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                             urlRetRecepcao, SerialCertificado, PathCertificado,
                                                             PasswordCertificado, NroRecibo);
}

QString RecepcaoDpec(const QString& Versao, const QString& TipoServico, const QString& UrlWebService, qint32 Ambiente,
                     qint32 CodigoUF, const QString& urlRecepcaoDpec, const QString& SerialCertificado,
                     const QString& PathCertificado, const QString& PasswordCertificado, const QString& XmlDpec) {
    return Funcao(Modulo().recepcaoDpec, "RecepcaoDpec")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                         urlRecepcaoDpec, SerialCertificado, PathCertificado,
                                                         PasswordCertificado, XmlDpec);
}

QString AssinaNfe(const QString& TipoServico, const QString& UrlWebService, const QString& SerialCertificado,
                  const QString& PathCertificado, const QString& PasswordCertificado, const QString& TipoAssinatura,
                  const QString& XmlNfe) {
    // Unlike the others, it takes no Versao, Ambiente or CodigoUF.
    return Funcao(Modulo().assinaNfe, "AssinaNfe")(TipoServico, UrlWebService, SerialCertificado, PathCertificado,
                                                   PasswordCertificado, TipoAssinatura, XmlNfe);
}

QString DistribuicaoNFe(const QString& Versao, const QString& TipoServico, const QString& UrlWebService,
                        qint32 Ambiente, qint32 CodigoUF, qint32 ultNSU, const QString& Cnpj,
                        const QString& urlDistribuicaoDFe, const QString& SerialCertificado,
                        const QString& PathCertificado, const QString& PasswordCertificado) {
    // ultNSU and Cnpj sit between CodigoUF and the URL.
    return Funcao(Modulo().distribuicaoNFe, "DistribuicaoNFe")(Versao, TipoServico, UrlWebService, Ambiente, CodigoUF,
                                                               ultNSU, Cnpj, urlDistribuicaoDFe, SerialCertificado,
                                                               PathCertificado, PasswordCertificado);
}

QString AcessoInternet(const QString& TipoUtilizacao, const QString& WsIntegracao) {
    // It takes no certificate data, only the two texts.
    return Funcao(Modulo().acessoInternet, "AcessoInternet")(TipoUtilizacao, WsIntegracao);
}

void DefinePastaModulo(const QString& pasta) {
    // A fresh Binding is built rather than clearing fields, so no slot from the old library
    // survives.
    Binding nova;
    nova.pasta = pasta;
    // Move-assigning releases the old library handle and every bound function at once, so a
    // function reference taken earlier must not be used after this.
    Modulo() = std::move(nova);
}

QString PastaPrograma() {
    // An empty setting, the initial state included, means the program's folder, read again at each
    // call.
    return PastaArquivos().isEmpty() ? os::ProgramFolder() : PastaArquivos();
}

void DefinePastaPrograma(const QString& pasta) {
    // Leaves the module folder and every binding untouched.
    PastaArquivos() = pasta;
}

} // namespace nfecon

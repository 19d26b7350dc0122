/*
 * Loads the marketplace's outside library on first use and exposes its four entry points. Each
 * wrapper resolves its function once from one shared binding, which opens the library from the
 * chosen folder or the program's folder. Text crosses the boundary as windows-1252 in both
 * directions. DefinePastaModulo replaces the whole binding, so later calls reopen the library from
 * the new folder.
 */
#include "marketplace/icarros_module.h"

#include "platform/os/dynamic_library.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>

namespace icarros {

namespace {

struct Binding {
    QString pasta; // empty: the program's folder
    std::shared_ptr<os::DynamicLibrary> biblioteca;
    TDLL_Inicializa_iCarros inicializa = nullptr;
    TDLL_Finaliza_iCarros finaliza = nullptr;
    TDLL_Integra_iCarros integra = nullptr;
    TDLL_Versoes_iCarros versoes = nullptr;
};

Binding& Modulo() {
    static Binding binding;
    return binding;
}

// Stores the resolved pointer in its slot, so later calls skip both the library opening and the
// symbol lookup.
template <class Fn> Fn Bind(Fn& slot, const char* name) {
    Binding& m = Modulo();
    if (slot == nullptr) {
        if (!m.biblioteca) {
            const QString nome = QString::fromLatin1(kModuleLibrary);
            m.biblioteca =
                m.pasta.isEmpty() ? os::DynamicLibrary::open(nome) : os::DynamicLibrary::openIn(m.pasta, nome);
        }
        slot = reinterpret_cast<Fn>(m.biblioteca->require(QString::fromLatin1(name)));
    }
    return slot;
}

QByteArray ParaCodePage(const QString& text) {
    QStringEncoder encoder("windows-1252");
    return encoder(text);
}

QString DeCodePage(const char* text) {
    QStringDecoder decoder("windows-1252");
    // A null reply from the module decodes as an empty string.
    return decoder(QByteArrayView(text != nullptr ? text : ""));
}

} // namespace

void ModuloInicializa() {
    Bind(Modulo().inicializa, "DLL_Inicializa_iCarros")();
}

void ModuloFinaliza() {
    Bind(Modulo().finaliza, "DLL_Finaliza_iCarros")();
}

QString ModuloIntegra(int servico, const QString& json) {
    const auto integra = Bind(Modulo().integra, "DLL_Integra_iCarros");
    const QByteArray texto = ParaCodePage(json);
    return DeCodePage(integra(servico, texto.constData()));
}

std::optional<QString> ModuloVersoes(const QString& json) {
    const auto versoes = Bind(Modulo().versoes, "DLL_Versoes_iCarros");
    const QByteArray texto = ParaCodePage(json);
    const char* resposta = nullptr;
    // A false result gives no value, and resposta is decoded only after true.
    if (!versoes(&resposta, texto.constData())) return std::nullopt;
    return DeCodePage(resposta);
}

void DefinePastaModulo(const QString& pasta) {
    Binding nova;
    nova.pasta = pasta;
    // Clears every stored pointer along with the folder, so no function of the previous library is
    // reused.
    Modulo() = nova;
}

} // namespace icarros

// libFuzzer entry of the marketplace messages: the input's first byte picks a message class the program reads
// from the service, the rest is the JSON text. Reading must end normally or with the documented
// rtl::Exception (malformed text, not an object, a member of the wrong kind); a message read and written
// again reads back equal (its text written a second time is the same).
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "marketplace/icarros_classes.h"
#include "platform/rtl/exceptions.h"

namespace {

using Fabrica = std::function<std::unique_ptr<icarros::JsonMessage>()>;

template <class T> Fabrica F() {
    return [] { return std::unique_ptr<icarros::JsonMessage>(new T); };
}

const std::vector<Fabrica>& Classes() {
    using namespace icarros;
    static const std::vector<Fabrica> classes = {
        F<TRetornoServico0Class>(),  F<TRetornoServico1Class>(),  F<TRetornoServico2Class>(),
        F<TRetornoServico3Class>(),  F<TRetornoServico4Class>(),  F<TRetornoServico5Class>(),
        F<TRetornoServico6Class>(),  F<TRetornoServico7Class>(),  F<TRetornoServico8Class>(),
        F<TRetornoServico9Class>(),  F<TRetornoServico10Class>(), F<TRetornoServico11Class>(),
        F<TRetornoServico12Class>(), F<TRetornoServico13Class>(), F<TRetornoServico14Class>(),
        F<TRetornoServico15Class>(), F<TRetornoServico16Class>(), F<TRetornoServico17Class>(),
        F<TRetornoServico18Class>(), F<TRetornoServico19Class>(), F<TRetornoServico20Class>(),
        F<TRetornoServico21Class>(), F<TRetornoServico50Class>(), F<TRetornoServico51Class>(),
        F<TRetornoServico52Class>(), F<TRetornoServico53Class>(), F<TRetornoServico54Class>(),
        F<TOperacaoVendaRetorno>(),  F<TCancelamentoVendaRetorno>(), F<TAnunciosClass>(),
        F<TDealersClass>(),          F<TLeadsClass>(),            F<TTransacoesClass>()};
    return classes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Fabrica& fabrica = Classes()[data[0] % Classes().size()];
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    auto lida = fabrica();
    try {
        lida->AssignFromJSON(texto);
    } catch (const rtl::Exception&) {
        return 0; // the documented refusal
    }
    const QString escrita = lida->AsJSON();
    auto relida = fabrica();
    relida->AssignFromJSON(escrita); // what the classes wrote, they read
    if (relida->AsJSON() != escrita) __builtin_trap();
    return 0;
}

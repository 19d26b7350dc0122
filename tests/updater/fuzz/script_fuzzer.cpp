// libFuzzer entry of the update script: the input (after its first byte) is a script text; its lines are
// joined into commands, each command's directives are read, and each executable command is translated for
// every database kind it runs on, twice. Nothing may be lost or invented by the joining (the commands and
// the unterminated rest hold the script's printable characters in order), and the translation must end
// with a result or its documented errors (catalogue errors, a precision that is no whole number), the same
// both times. The first byte's low bit chooses whether the catalogue answers a row (the names it was asked
// about) or nothing.
#include <QStringList>
#include <cstdint>

#include "platform/rtl/exceptions.h"
#include "updater/ddl_translator.h"
#include "updater/script_assembly.h"
#include "updater/script_directives.h"

namespace {

class Catalogo : public updater::CatalogueLookup {
public:
    explicit Catalogo(bool responde) : responde_(responde) {}
    QList<updater::CatalogueRow> rows(const QString&, const QVariantMap& params) override {
        if (!responde_) return {};
        updater::CatalogueRow linha = params;
        linha.insert(QStringLiteral("NOME"), QStringLiteral("X"));
        return {linha};
    }

private:
    bool responde_;
};

// The characters the joining keeps: everything but blanks and control characters.
QString Imprimiveis(const QString& texto) {
    QString s;
    for (QChar c : texto)
        if (c.unicode() > 0x20) s += c;
    return s;
}

struct Traducao {
    QString texto;
    bool pula = false, erro = false;
    bool operator==(const Traducao&) const = default;
};

Traducao Traduz(const QString& comando, int tipo, bool responde) {
    Catalogo catalogo(responde);
    updater::DdlContext ctx;
    ctx.BancoDados = tipo;
    ctx.catalogue = &catalogo;
    Traducao t;
    try {
        const updater::DdlTranslation r = updater::TraduzComandoDDL(comando, ctx);
        t.texto = r.text;
        t.pula = r.skip;
        if (r.nullRequest) t.texto += QLatin1Char('\n') + updater::NullabilityStatement(r);
        updater::ClassifyExecution(tipo == updater::kOracle ? updater::RemoveOracleTerminator(r.text) : r.text);
    } catch (const rtl::EDatabaseError&) {
        t.erro = true;
    } catch (const rtl::EConvertError&) {
        t.erro = true;
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool responde = data[0] & 1;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const updater::AssembledScript script = updater::AssembleCommands(texto.split(QLatin1Char('\n')));

    // The commands, in order, are the script's printable text; "//;" stands for itself or for a lone ";".
    const QString original = Imprimiveis(texto);
    qsizetype pos = 0;
    auto consome = [&](const QString& parte) {
        if (original.mid(pos, parte.size()) != parte) return false;
        pos += parte.size();
        return true;
    };
    for (const updater::AssembledCommand& c : script.commands) {
        const bool ok = c.text == QLatin1String("//;") ? consome(QStringLiteral("//;")) || consome(QStringLiteral(";"))
                                                      : consome(Imprimiveis(c.text));
        if (!ok) __builtin_trap(); // the joining lost or invented text
    }
    if (!consome(Imprimiveis(script.unterminated)) || pos != original.size()) __builtin_trap();

    for (const updater::AssembledCommand& c : script.commands) {
        const updater::PreparedCommand p = updater::PrepareCommand(c.text);
        if (!p.isExecutable()) continue;
        for (int tipo = 0; tipo < updater::kKindCount; ++tipo) {
            if (!p.runsOn(tipo)) continue;
            if (!(Traduz(p.text, tipo, responde) == Traduz(p.text, tipo, responde))) __builtin_trap();
        }
    }
    return 0;
}

// Stand-in for the outside marketplace module: a local simulator that makes no network call.
//
// The folder named by the environment variable TARNEKICARROS_FIXTURES (else "TarnekiCarros" in the program's
// folder) holds the replies:
//   servico<N>.<k>.json        the reply to the k-th call (from 1) of service N since the module was last
//                              initialised, so each call of a run can get its own reply;
//   servico<N>.json            the reply to service N otherwise, returned byte for byte (8-bit code page);
//   servico8_<MarcaID>.json    the versions of one make (else servico8.json).
// Every call is appended to <folder>/journal.txt, one line each: "INICIALIZA", "FINALIZA", or the
// service number, a tab and the request text exactly as received (service 1 without its passwords).
// A service without a reply file answers a status with code 404; service 8 without one returns false.

#include "marketplace/icarros_json.h"
#include "marketplace/icarros_module.h"
#include "marketplace/icarros_redaction.h"
#include "platform/os/append_file.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/log_text.h"

#include <QFile>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string lastReply;  // stays valid until the next call, as the module's callers expect
std::map<int, int> calls; // calls of each service since the module was last initialised

fs::path FixtureFolder()
{
    const QString dir = os::PathBesideProgram("TARNEKICARROS_FIXTURES", QStringLiteral("TarnekiCarros"));
    return fs::path(QFile::encodeName(dir).toStdString());
}

// Only a regular file takes the line (a link at the name is refused, never written through); the calls go on
// when it cannot, with the reason on the standard error.
void Journal(const std::string& line)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString((FixtureFolder() / "journal.txt").string()));
    QString why;
    if (!os::AppendToFile(path, QByteArray::fromStdString(line + '\n'), &why))
        os::WriteToStandardError({QStringLiteral("TarnekiCarros: não foi possível gravar %1: %2").arg(path, why)});
}

void JournalRequest(int servico, const char* json)
{
    std::string text = json != nullptr ? json : "";
    if (servico == 1)
        text = icarros::WithoutPasswords(text).value_or("<request not readable>");
    Journal(std::to_string(servico) + "\t" + text);
}

std::optional<std::string> ReadFixture(const std::string& name)
{
    std::ifstream in(FixtureFolder() / name, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MissingReply(int servico)
{
    icarros::ordered_json status;
    status["Codigo"] = 404;
    status["Descricao"] = "Servi\xC3\xA7o " + std::to_string(servico) + " sem resposta no simulador";
    status["Versao"] = "simulador";
    icarros::ordered_json reply;
    reply["Status"] = status;
    return icarros::JsonText(reply);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void DLL_Inicializa_iCarros()
{
    calls.clear();
    Journal("INICIALIZA");
}

__attribute__((visibility("default"))) void DLL_Finaliza_iCarros()
{
    Journal("FINALIZA");
}

__attribute__((visibility("default"))) const char* DLL_Integra_iCarros(int servico, const char* json)
{
    JournalRequest(servico, json);
    const std::string name = "servico" + std::to_string(servico);
    auto reply = ReadFixture(name + "." + std::to_string(++calls[servico]) + ".json");
    if (!reply)
        reply = ReadFixture(name + ".json");
    lastReply = reply.value_or(MissingReply(servico));
    return lastReply.c_str();
}

__attribute__((visibility("default"))) bool DLL_Versoes_iCarros(const char** reply, const char* json)
{
    JournalRequest(8, json);
    std::optional<std::string> text;
    const icarros::ordered_json request = icarros::ordered_json::parse(json != nullptr ? json : "", nullptr, false);
    if (request.is_object() && request.contains("MarcaID") && request["MarcaID"].is_number_integer())
        text = ReadFixture("servico8_" + std::to_string(request["MarcaID"].get<long long>()) + ".json");
    if (!text)
        text = ReadFixture("servico8.json");
    if (!text)
        return false;
    lastReply = *text;
    *reply = lastReply.c_str();
    return true;
}
}

// The signatures must stay those the client binds.
static_assert(std::is_same_v<decltype(&DLL_Integra_iCarros), icarros::TDLL_Integra_iCarros>);
static_assert(std::is_same_v<decltype(&DLL_Versoes_iCarros), icarros::TDLL_Versoes_iCarros>);

/*
 * Removes the store and financing passwords from a service-1 request and writes it back with its
 * members in their original order.
 */
#include "marketplace/icarros_redaction.h"

#include "marketplace/icarros_json.h"

namespace icarros {

std::optional<std::string> WithoutPasswords(const std::string& request)
{
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object, so nothing is returned.
    ordered_json json = ordered_json::parse(request, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto credentials = json.find("Credenciais");
    if (credentials != json.end() && credentials->is_object()) {
        credentials->erase("Password");
        credentials->erase("PasswordF");
    }
    return JsonText(json);
}

}  // namespace icarros

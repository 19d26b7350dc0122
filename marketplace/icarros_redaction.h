#pragma once

#include <optional>
#include <string>

namespace icarros {

// A service-1 request text without the store and financing passwords (the members Password and
// PasswordF of Credenciais), in the same exact JSON form, so that it can be kept or written to a
// journal. Nothing when the text is not a JSON object.
std::optional<std::string> WithoutPasswords(const std::string& request);

}  // namespace icarros

/*
 * Sets the locale for the whole test process. AplicaLocaleBrasileiro moves Qt, the C library and
 * the C++ streams to Brazilian conventions, and falls back to a hand-made number facet when
 * pt_BR.UTF-8 is not installed. AplicaLocaleC puts all three back to C.
 */
#include "tests/support/brazilian_locale.h"

#include <QLocale>
#include <clocale>
#include <locale>
#include <string>

namespace testsupport {

namespace {

// Number punctuation of Brazil for the C++ streams.
struct NumeroBrasileiro : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // "\3" groups every three digits, so 1234567 prints as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

bool AplicaLocaleBrasileiro() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr) {
        std::locale::global(std::locale("pt_BR.UTF-8"));
        return true;
    }
    // Reached only when setlocale failed and left the C library's locale unchanged, so only the
    // C++ streams get the "," decimal point.
    std::locale::global(std::locale(std::locale::classic(), new NumeroBrasileiro));
    return false;
}

void AplicaLocaleC() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    QLocale::setDefault(QLocale::c());
}

} // namespace testsupport

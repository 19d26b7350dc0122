// Build-time tool: turns the update script file into the C++ source of the compiled-in script tables.
// Usage: generate_script <script file> <output .cpp>
// An entry starts with a line "@@ <table 1-9> <entry 1-11>"; its lines follow. Lines before the first entry
// are notes. A malformed header or a repeated entry stops the build with the file's line number.
#include <array>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

namespace {

int fail(const std::string& file, int line, const std::string& message) {
    std::cerr << file << ":" << line << ": " << message << "\n";
    return 1;
}

// A C++ string literal of the text (UTF-8 bytes kept; quotes, backslashes and control bytes escaped).
std::string literal(const std::string& text) {
    std::ostringstream out;
    out << "u8\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out << "\\x" << hex[c >> 4] << hex[c & 15] << "\" u8\""; // split so the next byte is not read as hex
        } else {
            out << c;
        }
    }
    out << '"';
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_script <script file> <output .cpp>\n";
        return 2;
    }
    const std::string inputName = argv[1];
    std::ifstream in(inputName, std::ios::binary);
    if (!in) return fail(inputName, 0, "cannot be read");

    std::array<std::array<std::string, 11>, 9> entries;
    std::array<std::array<bool, 11>, 9> given{};
    std::string* current = nullptr;
    bool first = true;
    const std::regex header(R"(^@@ +([1-9]) +([0-9]+) *$)");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@@", 0) == 0) {
            std::smatch m;
            if (!std::regex_match(line, m, header))
                return fail(inputName, number,
                            "bad entry header \"" + line + "\" (expected \"@@ <table 1-9> <entry 1-11>\")");
            const int t = std::stoi(m[1]), e = std::stoi(m[2]);
            if (e < 1 || e > 11) return fail(inputName, number, "entry number " + m[2].str() + " is outside 1-11");
            if (given[t - 1][e - 1])
                return fail(inputName, number, "entry " + m[2].str() + " of table " + m[1].str() + " is given twice");
            given[t - 1][e - 1] = true;
            current = &entries[t - 1][e - 1];
            first = true;
        } else if (current) {
            if (!first) *current += "\r\n";
            *current += line;
            first = false;
        }
    }

    std::ostringstream out;
    out << "// Generated from the update script file; do not edit.\n"
           "#include \"updater/compiled_script.h\"\n\nnamespace updater {\n\n"
           "const ScriptTables& CompiledScript() {\n    static const ScriptTables tables = {{\n";
    for (const auto& table : entries) {
        out << "        {{\n";
        for (const auto& entry : table)
            out << "            " << literal(entry) << ",\n";
        out << "        }},\n";
    }
    out << "    }};\n    return tables;\n}\n\n}  // namespace updater\n";

    // Rewritten only when it changes, so an unchanged script does not rebuild the updater.
    const std::string text = out.str();
    std::ifstream old(argv[2], std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == text) return 0;
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << text;
    return file ? 0 : fail(argv[2], 0, "cannot be written");
}

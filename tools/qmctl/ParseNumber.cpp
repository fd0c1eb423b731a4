// The number parser every verb shares; a file of its own so fuzz targets can link it.

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/qmctl/Verb.h"

namespace qmctl {

long long ParseNumber(const std::string& text, const std::string& what) {
    if (text.empty())
        throw UsageError(what + ": empty number");
    // Decimal, or hexadecimal with 0x; a leading zero is not octal, since "010" typed as a
    // volume means ten to anyone who is not a C compiler.
    std::size_t digits = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool hex = text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X');
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno == ERANGE || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
        throw UsageError(what + ": '" + text + "' is not a number");
    return value;
}

}  // namespace qmctl

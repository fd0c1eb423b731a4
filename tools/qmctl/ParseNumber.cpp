// The number parser every verb shares; a file of its own so fuzz targets can link it.

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/qmctl/Verb.h"

namespace qmctl {

long long ParseNumber(const std::string& text, const std::string& what) {
    if (text.empty())
        throw UsageError(what + ": empty number");
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno == ERANGE || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])))
        throw UsageError(what + ": '" + text + "' is not a number");
    return value;
}

}  // namespace qmctl

#include "support/CaseName.h"

namespace fenrik::test {

std::string caseName(const std::string &text)
{
    if (text.empty())
        return "Empty";
    std::string name;
    bool gap = false;
    for (const char c : text) {
        // Not isalnum(): the locale must not decide what a name may hold.
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty())
            name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? "Blank" : name;
}

} // namespace fenrik::test

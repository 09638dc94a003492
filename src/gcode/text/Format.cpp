#include "Format.h"

#include <cstdlib>
#include <locale>
#include <sstream>

namespace gcode {

void Format::printPlaceholder(std::ostream &out, const std::string &placeholder,
                              const ArgList &args)
{
    const char *begin = placeholder.c_str();
    char *end = nullptr;
    const long index = std::strtol(begin, &end, 10);
    if (index < 0 || static_cast<unsigned long>(index) >= args.size())
        return;
    if (*end == ',') {
        char *widthEnd = nullptr;
        const long width = std::strtol(end + 1, &widthEnd, 10);
        end = widthEnd;
        if (width > 0) {
            out.setf(std::ios::right, std::ios::adjustfield);
            out.width(width);
        } else if (width < 0) {
            out.setf(std::ios::left, std::ios::adjustfield);
            out.width(-width);
        }
    }
    std::string options;
    if (*end == ':')
        options.assign(end + 1);
    args[static_cast<std::size_t>(index)]->print(out, options);
}

std::string Format::formatList(const std::string &text, const ArgList &args)
{
    std::ostringstream out;
    // G-code always takes a decimal point, whatever the user's locale.
    out.imbue(std::locale::classic());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string::npos) {
            out << text.substr(pos);
            break;
        }
        out << text.substr(pos, open - pos);
        if (open + 1 < text.size() && text[open + 1] == '{') {
            out << '{';
            pos = open + 2;
            continue;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) {
            out << text.substr(open);
            break;
        }
        printPlaceholder(out, text.substr(open + 1, close - open - 1), args);
        pos = close + 1;
    }
    return out.str();
}

} // namespace gcode

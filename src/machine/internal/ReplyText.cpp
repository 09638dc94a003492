/*
 * Cuts console answers into lines and picks single values out of them by moving an index forward
 * through the text. The functions share no state and return copies, so a result outlives the text
 * it came from. Where a value is looked for, an empty string means none was found.
 */
#include "internal/ReplyText.h"

#include <cctype>
#include <cstring>

namespace Machine::Internal {

std::vector<std::string> replyLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a": the loop ends once start reaches
    // the size. A '\r' stays in its line.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string trimBlanks(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string keyedValue(const std::string &line, const char *key,
                       std::size_t (*measure)(const std::string &line, std::size_t at))
{
    const std::size_t keyLength = std::strlen(key);
    // An occurrence without a separator or a measurable value doesn't end the search. With key
    // "P", "PP:5" fails at 0, where another P follows, and matches at 1.
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        std::size_t pos = at + keyLength;
        if (pos >= line.size() || (line[pos] != ':' && line[pos] != '='))
            continue;
        ++pos;
        while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
            ++pos;
        // measure is not called at the end of the line, so it may read the character at pos
        // unchecked.
        const std::size_t length = pos < line.size() ? measure(line, pos) : 0;
        if (length > 0)
            return line.substr(pos, length);
    }
    return {};
}

std::string digitsBeforePercent(const std::string &text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        // In "12 of 40%" the run 12 ends at a space and is dropped, then 40 is returned.
        if (i < text.size() && text[i] == '%')
            return text.substr(start, i - start);
    }
    return {};
}

} // namespace Machine::Internal

#pragma once

#include <string>

namespace Machine::Internal {

// The machine's console splits its lines at spaces and treats a few characters as wildcards,
// so path and name arguments carry them as the bytes 0x01 to 0x05: space, "?", "*", "!", "~".
inline std::string escapeConsoleArgument(const std::string &argument)
{
    std::string escaped = argument;
    for (char &c : escaped) {
        switch (c) {
        case ' ':
            c = '\x01';
            break;
        case '?':
            c = '\x02';
            break;
        case '*':
            c = '\x03';
            break;
        case '!':
            c = '\x04';
            break;
        case '~':
            c = '\x05';
            break;
        default:
            break;
        }
    }
    return escaped;
}

inline std::string unescapeConsoleArgument(const std::string &argument)
{
    static const char kPlain[] = {' ', '?', '*', '!', '~'};
    std::string plain = argument;
    for (char &c : plain)
        if (c >= '\x01' && c <= '\x05')
            c = kPlain[c - 1];
    return plain;
}

} // namespace Machine::Internal

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The one exception of the G-code area: a file that cannot be opened or read, a number that
// does not convert where a reader cannot go on without it, or input a writer or the export
// cannot represent. The message names the source and, when known, the 1-based line.
class GcodeError : public std::runtime_error
{
public:
    explicit GcodeError(const std::string &message, std::int64_t line = 0);

    // 1-based source line, 0 when the error belongs to no line.
    std::int64_t line() const { return m_line; }

private:
    std::int64_t m_line;
};

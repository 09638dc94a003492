#include "GcodeError.h"

namespace {

std::string gcodeErrorText(const std::string &message, std::int64_t line)
{
    if (line <= 0)
        return message;
    return message + " (line " + std::to_string(line) + ")";
}

} // namespace

GcodeError::GcodeError(const std::string &message, std::int64_t line)
    : std::runtime_error(gcodeErrorText(message, line)), m_line(line)
{
}

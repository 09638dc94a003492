/*
 * Builds the library's exception from a category and a text, and throws it when a required
 * condition is false.
 */
#include "Error.h"

namespace fenrik::sf {

Error::Error(ErrorCode errorCode, const std::string &message)
    : std::runtime_error(message), code(errorCode)
{
}

Error::~Error() = default;

namespace detail {
void require(bool condition, ErrorCode code, const char *message)
{
    if (!condition)
        throw Error(code, message);
}
} // namespace detail

} // namespace fenrik::sf

#pragma once

#include <stdexcept>
#include <string>

namespace fenrik::sf {

// The one exception type of the library; callers of the lower-level interfaces
// act on the category, the scene entry points report only the text.
enum class ErrorCode {
    InvalidInput = 0,
    InvalidCalibration = 1,
    NotFound = 2,
    VerificationFailed = 3,
    MeasurementFailed = 4,
    DetectorMismatch = 5,
};

class Error : public std::runtime_error {
public:
    Error(ErrorCode errorCode, const std::string &message);
    Error(const Error &) = default;
    Error &operator=(const Error &) = default;
    ~Error() override;

    ErrorCode code;
};

namespace detail {
void require(bool condition, ErrorCode code, const char *message);
} // namespace detail

} // namespace fenrik::sf

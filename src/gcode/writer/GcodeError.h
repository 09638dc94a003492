#pragma once

#include <stdexcept>
#include <string>

namespace gcode {

// Base of the errors the G-code writers raise themselves; a list shorter than the positions
// list raises std::out_of_range instead.
class GcodeError : public std::runtime_error
{
public:
    explicit GcodeError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace gcode

#pragma once

#include <stdexcept>
#include <string>

// The exception of the fabrication readers: a file that cannot be parsed any further.
// The message is English and names what was wrong ("invalid drill", "neg image isnot
// supported"). Malformed numbers raise std::invalid_argument or std::out_of_range instead.
class PcbReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A tool definition of an Excellon header without a diameter.
class InvalidDrillError : public PcbReadError
{
public:
    InvalidDrillError() : PcbReadError("invalid drill") {}
};

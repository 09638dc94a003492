#pragma once

#include <stdexcept>
#include <string>

// The one exception of the geometry area: bad coordinates (not finite or out of the integer
// range after scaling), bad precisions, inconsistent argument lists and failed clipper runs.
// The message is English and names the operation and the offending value.
class GeometryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

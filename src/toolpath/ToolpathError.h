#pragma once

#include <stdexcept>
#include <string>

// The one exception of the toolpath area: arguments the path code cannot work with (an index
// sized for no items, a nesting whose outlines cross). English message naming the operation.
class ToolpathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

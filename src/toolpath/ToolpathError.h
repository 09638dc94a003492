#pragma once

#include <stdexcept>
#include <string>

// The one exception of the toolpath area: what the path code cannot work with (an index sized
// for no items, a nesting whose outlines cross, a grid past its memory budget, a medial axis
// the kernel cannot build, a program file it cannot write). English message naming the
// operation.
class ToolpathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Values a request brings that the path code refuses before any work (a cell size or step that
// is no positive number, options out of range, no V-bit): the generators turn it into a refused
// request, where another ToolpathError fails the run. The message names the value.
class ToolpathArgumentError : public ToolpathError
{
public:
    using ToolpathError::ToolpathError;
};

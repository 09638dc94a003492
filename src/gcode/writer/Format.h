#pragma once

// The formatter lives with the toolpath code, which writes G-code lines of its own.
#include <toolpath/Format.h>

namespace gcode {
using toolpath::Format;
}

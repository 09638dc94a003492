#pragma once

// The path code's move record is the G-code move record of the text layer.
#include <gcode/text/PathMove.h>

namespace toolpath {

using gcode::kCutMoveKind;
using gcode::kRampStartMoveKind;
using gcode::kTravelMoveKind;
using gcode::PathMove;

} // namespace toolpath

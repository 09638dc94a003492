#pragma once

#include "../GcodeWriter.h"
#include "../../text/internal/CommentText.h"
#include "../../text/Format.h"
#include "../../text/GcodeNumbers.h"

#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace gcode::detail {

// The written rounding (single-precision product), and all in double.
inline double R(double v) { return roundWritten(v); }
inline double D(double v) { return roundWrittenDouble(v); }

using toolpath::isTravel;

// Exact float comparison where a NaN on either side counts as a change.
inline bool differs(float a, float b) { return !(a == b); }

// Opening and closing blocks shared by the writers.
void laserStartBlock(GcodeWriter &w, std::string &out);
void rotaryPresetBlock(std::string &out, const toolpath::PathGenParams &p);
void laserStopBlock(GcodeWriter &w, std::string &out);
// "G1 S0" unless the beam is known to be off; true when the line was written. A laser left on
// while the height changes dwells burning on one spot.
bool laserBeamOff(GcodeWriter &w, std::string &out);
// The tool-change lines ("; T{n}-{name}", "T{n} M6") and the rise to the safe height that
// follows them: a new tool stands at a height of its own, so it goes up before any XY move.
void toolChangeComment(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p);
void toolChangeBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p);
void coolantOn(std::string &out, const toolpath::PathGenParams &p);
void spindleStart(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p);
void startPositionBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p);
void closingBlock(GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p,
                  bool lastToolpath);
// "G1 Z.. F1000" to twice the step-down above z when the drop from lastZ is longer.
void fastApproach(const GcodeWriter &w, std::string &out, const toolpath::PathGenParams &p,
                  float z);

// I and J of an arc written from (sx, sy) to (ex, ey) about (cx, cy). The machine stands at
// the written start; the centre goes onto the bisector of the written ends so that both radii
// agree, and I, J keep four decimals.
glm::dvec2 arcCentreOffset(double sx, double sy, double ex, double ey, double cx, double cy);

// Runs a writer on a copy of the state and keeps the copy only when it returns.
template <typename Fn>
std::string commitOnSuccess(GcodeWriter &state, Fn &&write)
{
    GcodeWriter work(state);
    std::string text = write(work);
    state = work;
    return text;
}

} // namespace gcode::detail

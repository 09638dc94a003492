#pragma once

// How finely a circular arc is cut into chords: each chord keeps within a sag
// tolerance of the arc, so a large radius needs few chords per unit of length
// and a small one many. One rule for every reader that flattens arcs.

// The polyline core's chord deviation, in drawing units (millimetres).
constexpr double kArcChordTolerance = 0.005;

// Chords for an arc of the given radius and sweep (radians, either sign) so
// that no chord strays more than tolerance from it: at least 1, at most
// maxChords; 0 when radius, sweep or tolerance is not finite or radius or
// tolerance is not positive. Any thread.
long long arcChordCount(double radius, double sweep, double tolerance, long long maxChords);

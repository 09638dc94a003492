#pragma once

// How finely a circular arc is cut into chords: each chord keeps within a sag
// tolerance of the arc, so a large radius needs few chords per unit of length
// and a small one many. One rule for every reader that flattens arcs.

// The chord deviation of drawings read and of the polyline core, in drawing units
// (millimetres). A cut may stray 0.01 mm from the drawing in all; the drawing's own chords,
// the thinning of its polylines and the program's rounding share that, so each keeps to a
// tenth of it.
constexpr double kArcChordTolerance = 0.001;

// Chords for an arc of the given radius and sweep (radians, either sign) so
// that no chord strays more than tolerance from it: at least 1, at most
// maxChords; 0 when radius, sweep or tolerance is not finite or radius or
// tolerance is not positive. Any thread.
long long arcChordCount(double radius, double sweep, double tolerance, long long maxChords);

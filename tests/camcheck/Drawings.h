#pragma once

// The real drawings the checks carve, as the Debian packages install them (openscad's test
// data, librecad-data's library); a check skips a drawing that is not installed.

namespace camcheck {

// Outlines with islands a tool's width apart and close to the outline, in a frame whose
// bands are 10 mm wide.
constexpr const char *kManyHoles = "/usr/share/openscad/testdata/dxf/polygon-many-holes.dxf";
// A concave outline round a hole: wider than a cone is deep, a flat floor at the maximum depth.
constexpr const char *kConcaveHole = "/usr/share/openscad/testdata/dxf/polygon-concave-hole.dxf";
// Large round islands in a ring, squares and small circles inside.
constexpr const char *kRoundIslands = "/usr/share/openscad/testdata/dxf/circle-advanced.dxf";
// Two holes whose circles come within a millimetre of each other and the outline.
constexpr const char *kTouchingHoles = "/usr/share/openscad/testdata/dxf/polygon-holes-touch.dxf";
// One outline that crosses itself: a bow-tie.
constexpr const char *kBowTie = "/usr/share/openscad/testdata/dxf/polygon-self-intersect.dxf";
constexpr const char *kEllipse = "/usr/share/openscad/testdata/dxf/ellipse.dxf";
// A star-like outline of long straight sides meeting at sharp corners, nearly on one circle.
constexpr const char *kConcave = "/usr/share/openscad/testdata/dxf/polygon-concave.dxf";
// Three round islands in a circle, each touching the next and the circle; lines across it.
constexpr const char *kTangentCircles = "/usr/share/librecad/library/kinetics/kin124.dxf";
// Closed polylines with arcs.
constexpr const char *kBlock10 = "/usr/share/librecad/library/block/block10.dxf";
constexpr const char *kBlock21 = "/usr/share/librecad/library/block/block21.dxf";
// Four round holes drawn as cubic curves in a square.
constexpr const char *kBoxWithHoles = "/usr/share/openscad/testdata/svg/box-w-holes.svg";

} // namespace camcheck

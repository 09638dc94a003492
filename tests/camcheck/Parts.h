#pragma once

// The real parts the 3D checks carve, as the Debian packages install them (openscad's test
// data, OpenCASCADE's samples); a check skips a part that is not installed.

namespace camcheck {

// A circuit carrier, 15 x 28 mm: flat faces at three heights (0, 2 and 3.2 mm) joined by
// vertical walls.
constexpr const char *kBoard = "/usr/share/openscad/testdata/stl/adns2610_dev_circuit_inv.stl";
// A part of 297 x 168 x 90 mm in few large facets, sloped and upright, taken at a tenth.
constexpr const char *kCasting = "/usr/share/opencascade/data/stl/shape.stl";
// A police box of many small facets: steps, window frames and a roof, taken at a third.
constexpr const char *kTardis = "/usr/share/openscad/testdata/scad/misc/bad-stl-tardis.stl";

} // namespace camcheck

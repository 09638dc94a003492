#pragma once

// Excellon drill files into a fabrication layer: tools become circular apertures keyed by tool
// number, hits flashes, repeats series of flashes, routes and G85 slots move/draw pairs.

#include <string_view>

struct FabricationLayer;
struct PcbFabricationFile;

// Appends one layer (made current) and fills it. A header tool without a diameter throws
// InvalidDrillError; malformed numbers std::invalid_argument or std::out_of_range.
bool readExcellonFile(PcbFabricationFile &file, std::string_view text);

// A coordinate text in the layer's format, in file units.
double decodeExcellonCoordinate(std::string_view text, const FabricationLayer &layer);

// Position of the first "M48" that only white space and '%' separate from the start of a
// line, or npos.
std::size_t findExcellonHeader(std::string_view text);

// The most hits repeat codes may add to one layer: each becomes a circle of some 70 points.
constexpr std::size_t kMaxRepeatHits = 100000;
// The most tools one layer may define.
constexpr std::size_t kMaxDrillTools = 10000;

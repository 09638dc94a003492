#pragma once

// Gerber RS-274X statements into the settings and commands of one fabrication layer.

#include <functional>
#include <string_view>

struct FabricationLayer;
struct PcbFabricationFile;

// Called with 4 once per block of statements.
using PcbReadProgress = std::function<void(int)>;

// Parses the text into a new layer appended to the file (made current); the unit is inches
// until the file states one. A negative image (IPNEG) sets the layer's imageNegative.
// Incremental coordinates throw PcbReadError; malformed numbers std::invalid_argument or
// std::out_of_range, whose message names the statement and its line. The layer keeps what
// was parsed before an error.
void parseGerberText(PcbFabricationFile &file, std::string_view text,
                     const PcbReadProgress &progress = PcbReadProgress());

// The most copies one step-and-repeat block may make; beyond it the block is drawn once and
// noted as unsupported. Real panels repeat a board tens of times.
constexpr double kMaxRepeatCopies = 10000.0;

// The layer's read note for a format statement without its zero-suppression letter.
constexpr const char *kNoteFormatWithoutZeroSuppression =
    "format without zero suppression: leading zeros taken as omitted";

// A coordinate text in the layer's format, in file units.
double decodeGerberCoordinate(std::string_view text, const FabricationLayer &layer);

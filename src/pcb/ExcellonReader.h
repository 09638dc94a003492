#pragma once

// Excellon drill files into a fabrication layer: tools become circular apertures keyed by tool
// number, hits flashes, repeats series of flashes, routes and G85 slots move/draw pairs.

#include "PcbReadError.h"

#include <string>
#include <string_view>

struct FabricationLayer;
struct PcbFabricationFile;

// What a read had to assume.
struct ExcellonReadInfo
{
    // The file has no M48 header: tools came from the body, units and format from defaults.
    bool headerMissing = false;
    // Headerless only: a METRIC, INCH, M71 or M72 line gave the units.
    bool unitsGiven = false;
    // Headerless only: the default units were taken as millimetres because no tool size
    // would make sense in inches.
    bool unitsFromToolSizes = false;
};

// A number of a drill file that cannot be read: the message names the line (1-based) and its
// statement as written without white space.
class ExcellonNumberError : public PcbReadError, public PcbNumberContext
{
public:
    ExcellonNumberError(int line, std::string statement, bool outOfRange)
        : PcbReadError(describe(line, statement, outOfRange)),
          PcbNumberContext(line, std::move(statement), outOfRange)
    {
    }
};

// Appends one layer (made current) and fills it. A file without an M48 header is read as a
// body with default units (see ExcellonReadInfo). A header tool without a diameter throws
// InvalidDrillError, a malformed number ExcellonNumberError.
bool readExcellonFile(PcbFabricationFile &file, std::string_view text,
                      ExcellonReadInfo *info = nullptr);

// A coordinate text in the layer's format, in file units.
double decodeExcellonCoordinate(std::string_view text, const FabricationLayer &layer);

// Position of the first "M48" that only white space and '%' separate from the start of a
// line, or npos.
std::size_t findExcellonHeader(std::string_view text);

// Whether M48 is the first statement past blank lines, '%' and ';' comments, in either case.
bool startsWithExcellonHeader(std::string_view text);

enum class HeaderlessDrillBody
{
    None,
    WithToolSizes,
    WithoutToolSizes,
};

// Whether the first 64 KiB read as an Excellon body without a header: upper-case statements
// only (no Gerber '*'), tool selections and X/Y hits; and whether a tool gives its size
// (T1C0.8), without which the holes have no diameter.
HeaderlessDrillBody headerlessDrillBody(std::string_view text);
// A headerless body with tool sizes: one that can be read.
bool looksLikeHeaderlessExcellon(std::string_view text);

// The most hits repeat codes may add to one layer: each becomes a circle of some 70 points.
constexpr std::size_t kMaxRepeatHits = 100000;
// The most tools one layer may define.
constexpr std::size_t kMaxDrillTools = 10000;

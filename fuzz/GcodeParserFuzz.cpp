// libFuzzer target for the G-code readers: any bytes, read as a program by the motion parser,
// by the program reader (both rotary splits) and the viewer, and as a header, must be parsed,
// skipped with a note or refused with a GcodeError, never crash, and never leave a point or a
// bound that a preview could not draw, nor more points than the input can call for.

#include "FuzzInvariant.h"

#include <gcode/text/GcodeError.h>
#include <gcode/reader/CNC.h>
#include <gcode/header/GcodeHeader.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

const FuzzInvariant require{"G-code reader"};

bool finite(const std::array<float, 3> &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Every line makes at most 10000 arc pieces, and the rotary pieces of one line share a budget
// of 10000 more (plus the one repeated start of each split pair).
void checkProgram(const gcode::CNC &cnc, std::size_t lines)
{
    require(cnc.moves.size() <= lines * 20001, "more moves than the input calls for");
    for (const gcode::CncMove &m : cnc.moves) {
        require(finite(m.position) && finite(cnc.localPosition(m)), "a move is not finite");
        require(m.power >= 0.0f && m.power <= 1.0f, "power outside 0..1");
    }
}

void readProgram(const std::string &text, int mode, std::size_t lines)
{
    gcode::CNC cnc;
    try {
        std::istringstream in(text);
        gcode::parseCncProgram(cnc, in, "fuzz", mode);
    } catch (const GcodeError &) {
    }
    checkProgram(cnc, lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    std::istringstream in(text);
    GcodeMotionParser parser;
    require(parser.parseProgram(in), "the stream failed");
    // An arc is at most 10000 chords and a drilling line at most 3 * 10000 + 2 points; every
    // such line takes at least two bytes.
    require(parser.points.size() <= (size / 2 + 1) * 30002, "more points than the input calls for");
    for (const GcodePathPoint &p : parser.points) {
        require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                    std::isfinite(p.a),
                "a point is not finite");
        require(p.cutting == 0.0f || p.cutting == 1.0f, "cutting is neither 0 nor 1");
    }
    if (parser.bounds.valid) {
        for (int axis = 0; axis < 3; ++axis) {
            require(std::isfinite(parser.bounds.min[std::size_t(axis)]) &&
                        std::isfinite(parser.bounds.max[std::size_t(axis)]),
                    "bounds not finite");
            require(parser.bounds.min[std::size_t(axis)] <= parser.bounds.max[std::size_t(axis)],
                    "bounds inverted");
        }
    }
    require(parser.notes.size() <= 100, "notes grow without bound");
    require(parser.noteCount >= parser.skippedLines, "a skipped line without a note");

    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    readProgram(text, 0, lines);
    readProgram(text, 1, lines);

    GcodeViewer viewer;
    viewer.setTimelineEnabled(true);
    try {
        viewer.loadText(text);
        require(viewer.program() != nullptr, "a loaded viewer without a program");
        checkProgram(*viewer.program(), lines);
        require(viewer.estimatedSeconds >= 0.0f, "negative estimate");
        require(viewer.timeline().size() <= 31u * 24 * 3600, "timeline grows without bound");
        require(viewer.lineGeometry().vertices.size() <= 2 * viewer.program()->moves.size(),
                "more vertices than moves");
        require(viewer.thumbnailText.size() <= text.size(), "thumbnail larger than the input");
    } catch (const GcodeError &) {
    }

    std::istringstream headerIn(text);
    const GcodeHeader header = readGcodeHeader(headerIn);
    require(header.complete ? header.present : true, "complete header not present");
    return 0;
}

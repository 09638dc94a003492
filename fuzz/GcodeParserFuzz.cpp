// libFuzzer target for the G-code readers: any bytes, read as a program by the motion parser
// and as a header, must be parsed or skipped with a note, never crash, and never leave a point
// or a bound that a preview could not draw, nor more points than the input can call for.

#include <gcode/reader/GcodeHeader.h>
#include <gcode/reader/GcodeMotionParser.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "G-code reader invariant broken: %s\n", what);
    std::abort();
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

    std::istringstream headerIn(text);
    const GcodeHeader header = readGcodeHeader(headerIn);
    require(header.complete ? header.present : true, "complete header not present");
    return 0;
}

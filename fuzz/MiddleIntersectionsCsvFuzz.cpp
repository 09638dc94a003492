// The middle intersections reader on any bytes: it reads or refuses with one of its three
// error kinds, every number it keeps is finite, and what it read writes out and reads back to
// the same rows.

#include "FuzzInvariant.h"

#include <fouraxis/middletool/Stage3Segment.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mt = fouraxis::middletool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"middle intersections"};
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<mt::Stage3Segment> segments;
    try {
        segments = mt::parseMiddleIntersectionsCsv(text);
    } catch (const std::invalid_argument &) {
        return 0;
    } catch (const std::out_of_range &) {
        return 0;
    } catch (const std::runtime_error &) {
        return 0;
    }
    std::string written = std::string(mt::kMiddleIntersectionsCsvHeader) + "\n";
    for (const mt::Stage3Segment &s : segments) {
        for (const double v : {s.x0, s.y0, s.z0, s.x1, s.y1, s.z1, s.dir0[0], s.dir0[1], s.dir0[2],
                               s.dir1[0], s.dir1[1], s.dir1[2]})
            check(std::isfinite(v), "number not finite");
        written += mt::middleIntersectionsCsvRow(s);
    }
    const std::vector<mt::Stage3Segment> again = mt::parseMiddleIntersectionsCsv(written);
    check(again.size() == segments.size(), "row count differs after a write and a read");
    for (std::size_t k = 0; k < segments.size(); ++k) {
        check(again[k].slice_layer == segments[k].slice_layer &&
                  again[k].polygon_id == segments[k].polygon_id &&
                  again[k].offset_level == segments[k].offset_level &&
                  again[k].segment_id == segments[k].segment_id,
              "ids differ after a read back");
        check(mt::middleIntersectionsCsvRow(again[k]) == mt::middleIntersectionsCsvRow(segments[k]),
              "row text differs after a read back");
    }
    return 0;
}

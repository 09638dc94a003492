// The middle regions reader on any bytes: it reads or refuses with one of its three error
// kinds, every number it keeps is finite, and what it read writes out and reads back to the
// same rows.

#include "FuzzInvariant.h"

#include <fouraxis/middletool/MiddleRegionsCsv.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mt = fouraxis::middletool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"middle regions"};
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<mt::MiddleRegionSegment> rows;
    try {
        rows = mt::parseMiddleRegionsCsv(text);
    } catch (const std::invalid_argument &) {
        return 0;
    } catch (const std::out_of_range &) {
        return 0;
    } catch (const std::runtime_error &) {
        return 0;
    }
    for (const mt::MiddleRegionSegment &r : rows)
        for (const double v :
             {r.x0_mm, r.y0_mm, r.z0_mm, r.x1_mm, r.y1_mm, r.z1_mm, r.dir_x, r.dir_y, r.dir_z})
            check(std::isfinite(v), "number not finite");
    const std::string written = mt::middleRegionsCsvText(rows);
    const std::vector<mt::MiddleRegionSegment> again = mt::parseMiddleRegionsCsv(written);
    check(again.size() == rows.size(), "row count differs after a write and a read");
    check(mt::middleRegionsCsvText(again) == written, "rows differ after a read back");
    for (std::size_t k = 0; k < rows.size(); ++k)
        check(again[k].pass_id == rows[k].pass_id &&
                  again[k].source_segment == rows[k].source_segment,
              "ids differ after a read back");
    return 0;
}

// The connected middle path reader on any bytes: it reads or refuses with one of its three
// error kinds, every number it keeps is finite, the rapid flag follows the motion name, and
// what it read writes out and reads back the same.

#include "FuzzInvariant.h"

#include <fouraxis/middletool/ConnectedPath.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mt = fouraxis::middletool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"connected middle path"};
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<mt::MiddleConnectedMove> moves;
    try {
        moves = mt::parseConnectedPathCsv(text);
    } catch (const std::invalid_argument &) {
        return 0;
    } catch (const std::out_of_range &) {
        return 0;
    } catch (const std::runtime_error &) {
        return 0;
    }
    for (const mt::MiddleConnectedMove &m : moves) {
        for (const mt::Point3d *p : {&m.start, &m.end, &m.direction})
            for (const double v : *p)
                check(std::isfinite(v), "number not finite");
        check(m.rapid == !mt::isFeedMotion(m.motion), "rapid flag not from the motion name");
        check(m.motion.find(',') == std::string::npos && m.motion.find('\n') == std::string::npos,
              "motion name holds a separator");
    }
    const std::string written = mt::connectedPathCsv(moves);
    const std::vector<mt::MiddleConnectedMove> again = mt::parseConnectedPathCsv(written);
    check(again.size() == moves.size(), "move count differs after a write and a read");
    check(mt::connectedPathCsv(again) == written, "moves differ after a read back");
    return 0;
}

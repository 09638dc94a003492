// libFuzzer target for the tri-dexel program parser: any bytes, under each set of parse
// options, are parsed or refused with the parser's error (or the cutter check's), never crash,
// never convert an out-of-range number, and never give inverted bounds, a move that is not finite
// or more moves than the parser keeps.

#include "FuzzInvariant.h"

#include <tridexel/TriDexelError.h>
#include <tridexel/TriDexelProgram.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

const FuzzInvariant require{"tri-dexel program parser"};

bool finite(const tridexel::Vec3 &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    tridexel::TriDexelLoadOptions options;
    options.placeForDisplay = flags & 1;
    options.flipForDisplay = flags & 2;
    options.rotaryProgram = flags & 4;
    options.cylinderStock = flags & 8;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    try {
        const tridexel::TriDexelProgram p = tridexel::parseTriDexelProgram(text, options);
        require(p.moves.size() <= 8'000'000, "more moves than the parser keeps");
        // Bounds may overflow to infinity on huge coordinates; the stock refuses those.
        for (int a = 0; a < 3; ++a)
            require(!(p.stockMin[std::size_t(a)] > p.stockMax[std::size_t(a)]),
                    "stock bounds are inverted");
        for (const tridexel::TriDexelMove &m : p.moves)
            require(finite(m.startPosition) && finite(m.endPosition), "a move is not finite");
    } catch (const tridexel::TriDexelError &) {
    } catch (const std::invalid_argument &) {
    }
    return 0;
}

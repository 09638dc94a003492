// The nesting scan that runs before any STEP text reaches OpenCASCADE, on any
// bytes: the answer must not depend on how the text is cut into pieces, and a
// text it lets through nests within the limit.

#include "FuzzInvariant.h"

#include <import/step/internal/StepNesting.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"step nesting"};
    const char *text = reinterpret_cast<const char *>(data);
    StepNestingScan whole;
    const bool within = whole.feed(text, size);
    check(within == stepNestingWithinLimits(text, size), "the two entry points disagree");
    check(!within || whole.deepest() <= kMaxStepNesting, "a text past the limit passed");

    // Pieces cut where the first byte says, as a stream's reads may fall.
    const std::size_t piece = size > 0 ? 1 + data[0] % 7 : 1;
    StepNestingScan cut;
    bool ok = true;
    for (std::size_t at = 0; at < size; at += piece)
        ok = cut.feed(text + at, size - at < piece ? size - at : piece) && ok;
    check(ok == within, "pieces give another answer than the whole text");
    check(cut.exceeded() == !within, "exceeded() disagrees with feed()");
    return 0;
}

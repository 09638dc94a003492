// The Gerber reader and the layer shapes on any text: every statement, number and aperture
// index comes from a file the user picks.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Bounded like the shapes of a real layer: a few KiB of statements already make
    // thousands of polygons for the union.
    if (size > 16384)
        return 0;
    // The fuzzer's own buffer, not a copy: a copy's terminating NUL would hide a read one
    // past the end.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    PcbFabricationFile file;
    try {
        // The first byte picks the file kind the name would give.
        const char *const extensions[] = {".gbr", ".gko", ".txt", ".gtl"};
        if (!readPcbFabricationText(file, text, extensions[size ? data[0] % 4 : 0]))
            return 0;
    } catch (const std::exception &) {
        if (file.layers.empty() || file.layers.back().parserError.empty())
            __builtin_trap();
        return 0;
    }
    try {
        // A smaller budget than the program's keeps each run within the fuzzer's memory and
        // time: instrumented, a layer of 150,000 pieces the program merges in under a second
        // took 22 s.
        GerberGeometryBuilder builder;
        builder.setPointBudget(500000);
        buildLayerShapes(file, builder);
    } catch (const std::exception &) {
        // Coordinates beyond the clipping range are refused there.
    }
    return 0;
}

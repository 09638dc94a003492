// The SVG adapter and the path flattening on any bytes: drawings come from
// files the user picks, and any element may hold any numbers.

#include <import/svg/SvgPolylines.h>
#include <import/svg/SvgReader.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const SvgImage image = readSvgImage(reinterpret_cast<const char *>(data), size);
        for (const SvgShape &shape : image.shapes)
            for (const SvgPath &path : shape.paths)
                if (path.points.size() < 4 || path.points.size() % 3 != 1)
                    __builtin_trap();
        for (const auto &line : svgPolylines(image))
            if (svgSegmentsMm(line, image.height).size() != 2 * (line.size() - 1))
                __builtin_trap();
    } catch (const SvgReadError &) {
    }
    return 0;
}

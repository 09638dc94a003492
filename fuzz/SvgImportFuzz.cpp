// The SVG adapter, its text outlines and the path flattening on any bytes:
// drawings come from files the user picks, and any element may hold any
// numbers and any text.

#include <import/svg/SvgPolylines.h>
#include <import/svg/SvgReader.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>

// Text is outlined with the fonts of a GUI application: the offscreen
// platform serves them without a display.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    return 0;
}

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

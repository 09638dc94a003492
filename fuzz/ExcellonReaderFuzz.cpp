// The Excellon reader and the drill shapes on any text, after a header or without one.

#include <pcb/ExcellonReader.h>
#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 16384)
        return 0;
    // The fuzzer's own buffer, not a copy: a copy's terminating NUL would hide a read one past
    // the end.
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    PcbFabricationFile file;
    file.isExcellon = true;
    try {
        // An odd first byte leaves the header out: the body is then read with defaults.
        if (size && (data[0] & 1))
            readExcellonFile(file, text);
        else
            readExcellonFile(file, "M48\n" + std::string(text));
        GerberGeometryBuilder builder;
        builder.setPointBudget(2000000);
        buildLayerShapes(file, builder);
    } catch (const std::exception &) {
        // Every error the reader raises is a standard exception.
    }
    return 0;
}

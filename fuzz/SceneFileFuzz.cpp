// The scene file reader on any bytes: a project archive from anywhere
// carries one. Whatever it accepts must write back and read again to the
// same records.

#include <render/scene/internal/SceneFileFormat.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scenefile::SceneFileData parsed;
    if (!scenefile::readSceneFile(data, size, parsed))
        return 0;
    const std::string written = scenefile::writeSceneFile(parsed);
    scenefile::SceneFileData again;
    if (!scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(written.data()),
                                  written.size(), again))
        __builtin_trap();
    if (scenefile::writeSceneFile(again) != written)
        __builtin_trap();
    return 0;
}

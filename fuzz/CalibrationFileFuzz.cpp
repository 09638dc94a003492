// libFuzzer target for a camera calibration file (YAML, XML or JSON through OpenCV's file
// storage): any bytes must be read or refused with the library's error, never crash.

#include <stockfinder/CalibrationFiles.h>
#include <stockfinder/Error.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        fenrik::sf::detail::readCameraText(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const fenrik::sf::Error &) {
    }
    return 0;
}

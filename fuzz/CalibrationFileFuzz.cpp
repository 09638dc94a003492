// libFuzzer target for a camera calibration file in the JSON form the program reads through
// OpenCV's file storage: any bytes must be read or refused with the library's error, never
// crash. Only JSON documents go in: OpenCV 4.6's YAML reader can loop for ever on some
// malformed text, and YAML calibration files are the user's own set-up files.

#include <stockfinder/CalibrationFiles.h>
#include <stockfinder/Error.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        return 0;
    try {
        fenrik::sf::detail::readCameraText(text);
    } catch (const fenrik::sf::Error &) {
    }
    return 0;
}

// libFuzzer target for the two calibration source documents a machine hands over: any bytes
// must be read or refused with the library's error, never crash or throw anything else.
// Input: the "camera" document, a NUL byte, the "calibration result" document; without a
// NUL both documents are the whole input.

#include <stockfinder/Error.h>
#include <stockfinder/SourceProfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string camera = split == std::string::npos ? bytes : bytes.substr(0, split);
    const std::string result = split == std::string::npos ? bytes : bytes.substr(split + 1);
    try {
        const fenrik::sf::detail::CalibrationProfile profile =
            fenrik::sf::detail::readSourceTexts(camera, result, fenrik::sf::Options());
        if (!(profile.baseline_mm >= 5.0)) {
            std::fprintf(stderr, "accepted a baseline of %g mm\n", profile.baseline_mm);
            std::abort();
        }
    } catch (const fenrik::sf::Error &e) {
        if (e.code != fenrik::sf::ErrorCode::InvalidCalibration && e.code != fenrik::sf::ErrorCode::InvalidInput) {
            std::fprintf(stderr, "unexpected error code %d: %s\n", int(e.code), e.what());
            std::abort();
        }
    }
    return 0;
}

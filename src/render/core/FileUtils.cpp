/*
 * Checks for and reads files named in UTF-8 or wide text, and dumps float images as headerless raw
 * data. A failed open for reading throws, while a failed write only logs a warning and returns.
 */
#include "internal/FileUtils.h"

#include "internal/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

bool fileExists(const std::string &utf8Path)
{
    return std::filesystem::exists(std::filesystem::path(utf8ToWide(utf8Path)));
}

std::string readTextFile(const std::wstring &path)
{
    // File names are byte strings here: open the UTF-8 form of the path.
    const std::string utf8 = wideToUtf8(path);
    std::ifstream file(std::filesystem::u8path(utf8));
    if (!file)
        throw std::runtime_error("Could not open file: " + utf8);
    std::stringstream text;
    // An empty file inserts nothing and sets failbit on text, but str() still returns an empty
    // string.
    text << file.rdbuf();
    return text.str();
}

void writeFloatImageRaw(const std::string &path, const std::vector<float> &data, int width,
                        int height, int channels)
{
    const long long expected = static_cast<long long>(width) * height * channels;
    // The signs are checked separately because two negative sizes cancel out: -2 x -3 x 1 would
    // match six floats.
    if (width < 0 || height < 0 || channels < 0 ||
        expected != static_cast<long long>(data.size())) {
        qCWarning(lcRender, "Error: Image size does not match the dimensions provided!");
        return;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        qCWarning(lcRender, "Error opening file for writing");
        return;
    }
    file.write(reinterpret_cast<const char *>(data.data()),
               static_cast<std::streamsize>(data.size() * sizeof(float)));
    if (!file) {
        qCWarning(lcRender, "Error writing float image %s", path.c_str());
        return;
    }
    qCDebug(lcRender, "Image data written to %s", path.c_str());
}

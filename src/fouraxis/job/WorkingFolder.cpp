#include "internal/WorkingFolder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fouraxis {

namespace {

std::atomic<std::uint32_t> g_sequence{0};

constexpr char kCannotCreate[] = "Cannot create four-axis working directory";

} // namespace

WorkingFolder::WorkingFolder()
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::temp_directory_path();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const std::uint32_t seq = g_sequence.fetch_add(1);
    const std::string name = "studio-v4d-" + std::to_string(ns) + "-" + std::to_string(seq) + "-";
    std::string pattern = (temp / name).string() + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 and never reuses an existing name or follows a link.
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error(kCannotCreate);
    m_path = buffer.data();
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ignored;
    // remove_all deletes links found inside, never what they point at.
    std::filesystem::remove_all(m_path, ignored);
}

std::string WorkingFolder::stageFolder(const char *name) const
{
    return (std::filesystem::path(m_path) / name).string();
}

} // namespace fouraxis

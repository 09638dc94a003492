#pragma once

// Zip archives written byte by byte, so a test can give a member any flags, method, sizes,
// attributes or name bytes, including ones no archiver would write.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace fenrik::test {

struct ZipMember
{
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    // Unix mode in the high 16 bits of the external attributes (0100644 a regular file).
    std::uint32_t unixMode = 0100644;
    std::optional<std::uint32_t> declaredSize;
    std::optional<std::uint32_t> crc;
    // Keeps only this many bytes of the stored (or deflated) data: a member cut short.
    std::optional<int> storedBytes;
    // What the headers claim the stored (or deflated) data takes; its real size when unset.
    std::optional<std::uint32_t> storedSize;
};

QByteArray buildZip(const std::vector<ZipMember> &members);
// Writes buildZip(members) to `path`, replacing any file there.
bool writeZip(const QString &path, const std::vector<ZipMember> &members);
// Writes bytes as they are (an archive edited by hand, or no archive at all) to `path`.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace fenrik::test

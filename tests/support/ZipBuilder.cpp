/*
 * Builds ZIP archives in memory, including ones whose headers contradict their content. For each
 * member a local header and the payload go to the output while a matching entry goes to a separate
 * central directory, which is appended at the end with the closing record. The optional fields of
 * a member replace computed values, so a test can declare a wrong checksum or size.
 */
#include "support/ZipBuilder.h"

#include <QFile>

#include <zlib.h>

namespace fenrik::test {

namespace {

// ZIP numbers are little-endian: 0x1234 is written as 34 12. Higher bits are dropped.
void put16(QByteArray &out, std::uint32_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    // Negative window bits make zlib write a raw stream without its own header and checksum, as
    // ZIP members need.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives room for the worst case, so the single deflate() call with Z_FINISH can
    // complete; the buffer is then cut to the bytes really written.
    QByteArray out(static_cast<int>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray buildZip(const std::vector<ZipMember> &members)
{
    QByteArray out;
    QByteArray central;
    for (const ZipMember &m : members) {
        // The deflate flag wins over m.method; without it the data is stored as it is, even under
        // a method number that says otherwise.
        const std::uint16_t method = m.deflate ? 8 : m.method;
        QByteArray payload = m.deflate ? rawDeflate(m.data) : m.data;
        // Shortens the payload after compression, which makes a cut-off member.
        if (m.storedBytes)
            payload.truncate(*m.storedBytes);
        // Computed over the uncompressed data, as the format demands, so truncating the payload
        // does not change it.
        const std::uint32_t crc = m.crc.value_or(
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(m.data.constData()),
                                             static_cast<uInt>(m.data.size()))));
        // By default this follows the truncated payload; setting storedSize lets the header
        // disagree with the bytes present.
        const std::uint32_t stored =
            m.storedSize.value_or(static_cast<std::uint32_t>(payload.size()));
        const std::uint32_t size =
            m.declaredSize.value_or(static_cast<std::uint32_t>(m.data.size()));
        // Taken before the local header is written, as the central entry must point to that
        // header's start.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, m.flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, stored);
        put32(out, size);
        put16(out, static_cast<std::uint32_t>(m.name.size()));
        put16(out, 0);
        out.append(m.name);
        out.append(payload);

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 20);
        put16(central, 20);
        put16(central, m.flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, stored);
        put32(central, size);
        put16(central, static_cast<std::uint32_t>(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The file mode sits in the upper half of the external attributes, so a mode can mark an
        // entry as, say, a symbolic link.
        put32(central, m.unixMode << 16);
        put32(central, offset);
        central.append(m.name);
    }
    // Must be read before the directory is appended, or it would point past it.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count has 16 bits, so more than 65535 members would wrap around.
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

bool writeZip(const QString &path, const std::vector<ZipMember> &members)
{
    return writeFile(path, buildZip(members));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace fenrik::test

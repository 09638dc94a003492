#include "mesh/StlReader.h"

#include <geometry/FinitePoint.h>
#include <geometry/mesh/MeshFileBounds.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "binary STL records are read as little-endian floats in place"
#endif

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kRecordBytes = 50;
// Bytes read at a time: whole binary records, and room for any text line.
constexpr std::size_t kChunkBytes = kRecordBytes * 20000;
// Longest word of a text STL: numbers and keywords are far shorter.
constexpr std::size_t kMaxWordBytes = 4096;

struct StlError
{
    StlReadFailure why;
};

class Source
{
public:
    virtual ~Source() = default;
    // Up to n bytes into dst; 0 at the end.
    virtual std::size_t read(char *dst, std::size_t n) = 0;
};

class FileSource : public Source
{
public:
    FileSource(std::FILE *f, long long total, const std::function<void(double)> &report)
        : file(f), size(total), progress(report)
    {
    }

    std::size_t read(char *dst, std::size_t n) override
    {
        const std::size_t got = std::fread(dst, 1, n, file);
        if (got < n && std::ferror(file))
            throw StlError{StlReadFailure::Unreadable};
        done += static_cast<long long>(got);
        if (progress && size > 0)
            progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(size)));
        return got;
    }

private:
    std::FILE *file;
    long long size;
    long long done = 0;
    const std::function<void(double)> &progress;
};

class MemorySource : public Source
{
public:
    MemorySource(const char *bytes, std::size_t total) : data(bytes), size(total) {}

    std::size_t read(char *dst, std::size_t n) override
    {
        const std::size_t got = std::min(n, size - at);
        if (got > 0)
            std::memcpy(dst, data + at, got);
        at += got;
        return got;
    }

private:
    const char *data;
    std::size_t size;
    std::size_t at = 0;
};

std::size_t readFully(Source &source, char *dst, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        const std::size_t more = source.read(dst + got, n - got);
        if (more == 0)
            break;
        got += more;
    }
    return got;
}

std::uint32_t floatKey(float f)
{
    // -0 and +0 are one coordinate.
    if (f == 0.0f)
        return 0;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::size_t hashOf(const glm::vec3 &p)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const float f : {p.x, p.y, p.z}) {
        h ^= floatKey(f);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return static_cast<std::size_t>(h);
}

// Joins the equal corners of each solid, in the order they first appear: a
// file without normals is shaded smooth, and normals can only be shared by
// corners that are one vertex. Solids begin at the vertex numbers in starts.
void joinCorners(MeshData &mesh, const std::vector<std::uint32_t> &starts)
{
    constexpr std::uint32_t kEmpty = 0xffffffffu;
    std::vector<glm::vec3> &p = mesh.positions;
    std::vector<std::uint32_t> newIndex(p.size());
    std::vector<std::uint32_t> table;
    std::uint32_t kept = 0;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::uint32_t from = starts[s];
        const auto to =
            s + 1 < starts.size() ? starts[s + 1] : static_cast<std::uint32_t>(p.size());
        const std::uint32_t firstKept = kept;
        std::size_t size = 16;
        while (size < 2 * static_cast<std::size_t>(to - from))
            size *= 2;
        table.assign(size, kEmpty);
        const std::size_t mask = size - 1;
        for (std::uint32_t v = from; v < to; ++v) {
            std::size_t slot = hashOf(p[v]) & mask;
            for (;; slot = (slot + 1) & mask) {
                const std::uint32_t k = table[slot];
                if (k == kEmpty) {
                    table[slot] = kept;
                    p[kept] = p[v];
                    newIndex[v] = kept++;
                    break;
                }
                if (k >= firstKept && p[k] == p[v]) {
                    newIndex[v] = k;
                    break;
                }
            }
        }
    }
    p.resize(kept);
    p.shrink_to_fit();
    mesh.normals.assign(kept, glm::vec3(0.0f));
    for (std::uint32_t &i : mesh.indices)
        i = newIndex[i];
}

// A facet's normal as the file gives it, of unit length; a broken or zero one gives no
// direction.
glm::vec3 facetNormal(const glm::vec3 &n)
{
    if (!geometry::isFinitePoint(n))
        return glm::vec3(0.0f);
    // In double: the squares of tiny or huge float normals leave float's range.
    const glm::dvec3 d(n);
    const double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return l > 0.0 && std::isfinite(l) ? glm::vec3(d / l) : glm::vec3(0.0f);
}

// Three corners of their own per facet: a file's facet normals give every
// triangle its own shade, so corners join only when the file has none.
void addFacet(MeshData &mesh, const glm::vec3 &normal, const glm::vec3 *corners)
{
    for (int k = 0; k < 3; ++k) {
        if (!geometry::isFinitePoint(corners[k]))
            throw StlError{StlReadFailure::NotFinite};
    }
    const glm::vec3 n = facetNormal(normal);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    if (static_cast<long long>(base) + 3 > kMaxModelVertices)
        throw StlError{StlReadFailure::TooLarge};
    for (int k = 0; k < 3; ++k) {
        mesh.positions.push_back(corners[k]);
        mesh.normals.push_back(n);
        mesh.indices.push_back(base + static_cast<std::uint32_t>(k));
    }
}

void readBinary(Source &source, std::uint32_t count, MeshData &mesh)
{
    if (3LL * count > kMaxModelVertices)
        throw StlError{StlReadFailure::TooLarge};
    const std::size_t cornerCount = 3 * static_cast<std::size_t>(count);
    mesh.positions.reserve(cornerCount);
    mesh.normals.reserve(cornerCount);
    mesh.indices.reserve(cornerCount);
    const std::size_t chunkBytes = std::min<std::size_t>(kChunkBytes, count * kRecordBytes);
    std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    std::uint32_t left = count;
    while (left > 0) {
        const std::size_t records = std::min<std::size_t>(left, chunkBytes / kRecordBytes);
        const std::size_t bytes = records * kRecordBytes;
        if (readFully(source, chunk.get(), bytes) != bytes)
            throw StlError{StlReadFailure::NotStl};
        for (std::size_t r = 0; r < records; ++r) {
            float f[12];
            std::memcpy(f, chunk.get() + r * kRecordBytes, sizeof f);
            const glm::vec3 corners[3] = {glm::vec3(f[3], f[4], f[5]), glm::vec3(f[6], f[7], f[8]),
                                          glm::vec3(f[9], f[10], f[11])};
            addFacet(mesh, glm::vec3(f[0], f[1], f[2]), corners);
        }
        left -= static_cast<std::uint32_t>(records);
    }
}

// The words of a text STL, read in pieces; a word is valid until the next call.
class Words
{
public:
    // total: the size of the whole text, which a smaller buffer than a
    // piece can hold at once.
    Words(Source &s, const char *start, std::size_t size, unsigned long long total)
        : source(s), capacity(static_cast<std::size_t>(std::min<unsigned long long>(
                         kChunkBytes, std::max<unsigned long long>(total, size) + 1))),
          buffer(new char[capacity])
    {
        std::memcpy(buffer.get(), start, size);
        end = size;
    }

    // The next word, empty at the end of the text.
    std::string_view next()
    {
        for (;;) {
            while (at < end && isSpace(buffer[at]))
                ++at;
            if (at < end)
                break;
            if (!refill())
                return {};
        }
        std::size_t stop = at;
        for (;;) {
            while (stop < end && !isSpace(buffer[stop]))
                ++stop;
            if (stop < end || atEnd)
                break;
            const std::size_t from = at;
            const bool more = refill();
            stop -= from - at;
            if (!more)
                break;
        }
        if (stop - at > kMaxWordBytes)
            throw StlError{StlReadFailure::NotStl};
        const std::string_view word(buffer.get() + at, stop - at);
        at = stop;
        return word;
    }

    // Skips the rest of the line (a solid's name).
    void skipLine()
    {
        for (;;) {
            while (at < end && buffer[at] != '\n')
                ++at;
            if (at < end) {
                ++at;
                return;
            }
            if (!refill())
                return;
        }
    }

private:
    static bool isSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    // Keeps the unread bytes and reads more behind them; false when nothing
    // more came.
    bool refill()
    {
        if (atEnd)
            return false;
        std::memmove(buffer.get(), buffer.get() + at, end - at);
        end -= at;
        at = 0;
        if (end == capacity)
            throw StlError{StlReadFailure::NotStl}; // one word fills the buffer
        const std::size_t got = source.read(buffer.get() + end, capacity - end);
        if (got == 0)
            atEnd = true;
        end += got;
        return got > 0;
    }

    Source &source;
    std::size_t capacity;
    std::unique_ptr<char[]> buffer;
    std::size_t at = 0;
    std::size_t end = 0;
    bool atEnd = false;
};

bool is(std::string_view word, const char *keyword)
{
    const std::size_t n = std::strlen(keyword);
    if (word.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = word[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != keyword[i])
            return false;
    }
    return true;
}

void expect(Words &words, const char *keyword)
{
    if (!is(words.next(), keyword))
        throw StlError{StlReadFailure::NotStl};
}

float number(std::string_view word)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is no coordinate; too small is zero.
        const std::string copy(word);
        const double wide = std::strtod(copy.c_str(), nullptr);
        return std::fabs(wide) < 1.0 ? 0.0f : HUGE_VALF;
    }
    if (ec != std::errc() || end != word.data() + word.size())
        throw StlError{StlReadFailure::NotStl};
    return value;
}

glm::vec3 triple(Words &words)
{
    const float x = number(words.next());
    const float y = number(words.next());
    const float z = number(words.next());
    return glm::vec3(x, y, z);
}

void readText(Words &words, MeshData &mesh, std::vector<std::uint32_t> &starts)
{
    expect(words, "solid");
    words.skipLine();
    for (;;) {
        const std::string_view word = words.next();
        if (word.empty())
            return; // a last "endsolid" missing
        if (is(word, "endsolid")) {
            words.skipLine();
            const std::string_view after = words.next();
            if (!is(after, "solid"))
                return; // whatever follows the last solid is not read
            words.skipLine();
            starts.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
            continue;
        }
        if (!is(word, "facet"))
            throw StlError{StlReadFailure::NotStl};
        glm::vec3 normal(0.0f);
        std::string_view next = words.next();
        if (is(next, "normal")) {
            normal = triple(words);
            next = words.next();
        }
        if (!is(next, "outer"))
            throw StlError{StlReadFailure::NotStl};
        expect(words, "loop");
        glm::vec3 corners[3];
        for (glm::vec3 &corner : corners) {
            expect(words, "vertex");
            corner = triple(words);
        }
        // Corners past the third do not belong to the triangle.
        for (std::string_view w = words.next(); !is(w, "endloop"); w = words.next()) {
            if (!is(w, "vertex"))
                throw StlError{StlReadFailure::NotStl};
            triple(words);
        }
        expect(words, "endfacet");
        addFacet(mesh, normal, corners);
    }
}

bool startsWithSolid(const char *head, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return n - i >= 5 && is(std::string_view(head + i, 5), "solid");
}

// The facets' normals are of unit length already, once per facet; a file without any is
// shaded smooth.
void finishNormals(MeshData &mesh, const std::vector<std::uint32_t> &starts)
{
    const bool any = std::any_of(mesh.normals.begin(), mesh.normals.end(),
                                 [](const glm::vec3 &n) { return n != glm::vec3(0.0f); });
    if (!any)
        joinCorners(mesh, starts);
}

StlReadFailure readFrom(Source &source, unsigned long long size, MeshData &mesh)
{
    mesh = MeshData();
    std::vector<std::uint32_t> starts{0};
    try {
        char head[kHeaderBytes + 4];
        const std::size_t got = readFully(source, head, sizeof head);
        std::uint32_t count = 0;
        if (got == sizeof head)
            std::memcpy(&count, head + kHeaderBytes, sizeof count);
        const unsigned long long binaryBytes =
            kHeaderBytes + 4 + static_cast<unsigned long long>(count) * kRecordBytes;
        if (got == sizeof head && binaryBytes == size) {
            readBinary(source, count, mesh);
        } else if (startsWithSolid(head, got)) {
            Words words(source, head, got, size);
            readText(words, mesh, starts);
        } else if (got == sizeof head && count > 0 && binaryBytes < size) {
            // Bytes after the last facet are not read.
            readBinary(source, count, mesh);
        } else {
            return StlReadFailure::NotStl;
        }
    } catch (const StlError &e) {
        mesh = MeshData();
        return e.why;
    } catch (const std::bad_alloc &) {
        mesh = MeshData();
        return StlReadFailure::TooLarge;
    }
    try {
        finishNormals(mesh, starts);
    } catch (const std::bad_alloc &) {
        mesh = MeshData();
        return StlReadFailure::TooLarge;
    }
    return StlReadFailure::None;
}

} // namespace

StlReadFailure readStl(std::FILE *file, long long size, MeshData &mesh,
                       const std::function<void(double)> &progress)
{
    FileSource source(file, size, progress);
    return readFrom(source, static_cast<unsigned long long>(std::max(0LL, size)), mesh);
}

StlReadFailure readStl(const char *data, std::size_t size, MeshData &mesh)
{
    MemorySource source(data, size);
    return readFrom(source, size, mesh);
}

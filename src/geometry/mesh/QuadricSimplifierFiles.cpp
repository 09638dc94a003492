// OBJ and mz3 files of the simplifier's tables.

#include "mesh/QuadricSimplifier.h"

#include "internal/Log.h"

#include <platform/FileUtil.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char *kObjUnrecognized = "unrecognized sequence";
constexpr const char *kMz3NoTriangles = "write_mz3: no surviving triangles.";
constexpr const char *kMz3NoUvs = "write_mz3 can not store UVs (use .obj format).";
// Compared and written low byte first, so the file starts with the bytes 0x4D and 0x5A.
constexpr std::uint16_t kMz3Magic = 0x5A4D;
// The two magic bytes, two more bytes, then three 32-bit numbers: face count, vertex count and the
// number of bytes to skip before the faces.
constexpr std::size_t kMz3HeaderBytes = 16;

// Stores the reason when the caller asked for one and returns false, so that a check can fail in
// one statement: return failWith(error, ...).
bool failWith(std::string *error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

// The line end is missing from this set because the parser has already split the text at '\n'.
// '\r' is in it, so the carriage return of a CRLF file counts as trailing blank and not as part of
// a number or a face corner.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The whole file, refused past the limit before anything is allocated for it.
bool readBoundedFile(const std::string &path, std::string &out, std::string *error)
{
    // The deleter closes the file on each of the returns below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                                &std::fclose);
    if (!file)
        return failWith(error, "File " + path + " not found!");
    // Stays -1 when the seek to the end fails, as on a stream that cannot seek; ftell reports its
    // own failure with -1 too, so one test below covers both.
    long long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return failWith(error, "Unable to read " + path);
    if (size > static_cast<long long>(kMaxSimplifierFileBytes))
        return failWith(error, path + ": " + std::to_string(size) + " bytes exceed the limit of " +
                                   std::to_string(kMaxSimplifierFileBytes));
    out.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds with empty bytes; what that means is left to the
    // parser.
    if (size > 0 && std::fread(out.data(), 1, out.size(), file.get()) != out.size())
        return failWith(error, "Unable to read " + path);
    return true;
}

// A number as "%lf" reads it, without the locale: an optional sign, then the digits.
const char *parseDouble(const char *at, const char *end, double &value)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by hand.
    while (at < end && isBlank(*at))
        ++at;
    if (at < end && *at == '+')
        ++at;
    const auto done = std::from_chars(at, end, value);
    // from_chars leaves value untouched when the number is out of range, but still reports where
    // it ends, so the value is chosen from the text: 1e-400 has a minus after its exponent letter
    // and becomes 0, 1e400 has none and becomes infinite. The sign is kept in both cases.
    if (done.ec == std::errc::result_out_of_range) {
        // Still a number: one too small for a double is 0, one too large infinite (which the
        // caller refuses), as "%lf" reads them.
        const char *digits = *at == '-' ? at + 1 : at;
        const char *exponent =
            std::find_if(at, done.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != done.ptr ? exponent + 1 < done.ptr && exponent[1] == '-'
                                               : *digits == '0' || *digits == '.';
        value = std::copysign(tiny ? 0.0 : INFINITY, *at == '-' ? -1.0 : 1.0);
        return done.ptr;
    }
    // A null return means no number starts here. Otherwise the result points just behind the
    // number, where the next one can be read.
    return done.ec == std::errc() ? done.ptr : nullptr;
}

// Up to `wanted` numbers from the line; how many were read in a row.
int parseDoubles(const char *at, const char *end, double *values, int wanted)
{
    // Stops at the first text that is no number, so "1 2 x" with three wanted gives 2. Callers
    // compare the count with what they need; numbers beyond the wanted ones are not looked at.
    int read = 0;
    while (read < wanted) {
        const char *next = parseDouble(at, end, values[read]);
        if (!next)
            break;
        at = next;
        ++read;
    }
    return read;
}

// Reads a signed integer and returns the position behind it: for "12/3" the value is 12 and the
// result points at the slash. Returns null when there is no digit or the number does not fit a
// long long.
const char *parseIndex(const char *at, const char *end, long long &value)
{
    if (at < end && *at == '+')
        ++at;
    const auto done = std::from_chars(at, end, value);
    return done.ec == std::errc() ? done.ptr : nullptr;
}

// One face corner: v, v/t, v//n, v/t/n or v//. Indices not given are 0.
bool parseCorner(const char *at, const char *end, long long &v, long long &t)
{
    // Zero can stand for "not given" because OBJ indices start at 1 or count back from -1.
    t = 0;
    long long n = 0;
    at = parseIndex(at, end, v);
    if (!at)
        return false;
    if (at == end)
        return true;
    if (*at++ != '/')
        return false;
    // A slash straight after the first one means that the texture index is left out, as in "7//3";
    // t then stays 0.
    if (at < end && *at != '/') {
        at = parseIndex(at, end, t);
        if (!at)
            return false;
    }
    // The token ended after a single slash group: "7/2" is accepted with t = 2, while "7/" arrives
    // here with t still 0 and is refused.
    if (at == end)
        return t != 0;
    if (*at++ != '/')
        return false;
    // The normal index is parsed just to check its form and is then dropped. With nothing after
    // the second slash, as in "7//", the corner is complete.
    if (at < end) {
        at = parseIndex(at, end, n);
        if (!at)
            return false;
    }
    // Text left over behind the last index makes the corner invalid, as in "7/2/3x".
    return at == end;
}

// The leading blank is part of the result, so it can be put directly behind a message.
std::string atLine(std::size_t line)
{
    return " (line " + std::to_string(line) + ")";
}

// An OBJ index (1-based, or negative counting back from the entries read so far) as a
// 0-based one; -1 for 0 or one before the first entry. Forward references stay for the check
// at the end.
long long resolveIndex(long long index, std::size_t countSoFar)
{
    // With 10 entries read so far, index 3 gives 2, -1 gives 9 (the newest entry) and -10 gives 0;
    // -11 reaches before the first entry and gives -1.
    if (index > 0)
        return index - 1;
    if (index < 0 && -index <= static_cast<long long>(countSoFar))
        return static_cast<long long>(countSoFar) + index;
    return -1;
}

// Six digits limit what an OBJ round trip keeps: 123.4567 is written as 123.457 and 1234567 as
// 1.23457e+06. The buffer is far longer than any such number, so the conversion's status needs no
// test.
void appendNumber(std::string &out, double value)
{
    // "%g" without the locale: six significant digits, point as the decimal sign.
    char buffer[64];
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, done.ptr);
}

// prefix, the values with a blank between them, and a line end.
void appendLine(std::string &out, const char *prefix, std::initializer_list<double> values)
{
    out.append(prefix);
    const char *blank = "";
    for (const double value : values) {
        out.append(blank);
        appendNumber(out, value);
        blank = " ";
    }
    out.push_back('\n');
}

// Like appendNumber, free of the locale, so no grouping signs can get into an index. The longest
// long long takes 20 characters with its sign and fits the buffer.
void appendInt(std::string &out, long long value)
{
    char buffer[24];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, done.ptr);
}

// Shifting the value out byte by byte gives the same file on any host byte order: 258 becomes the
// bytes 2, 1, 0, 0. readLe32 is the inverse.
void appendLe32(std::string &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

// Starts at the highest byte and shifts it up as the lower ones follow. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended into the upper bits.
std::uint32_t readLe32(const char *at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

// Inflates a gzip stream into out, growing it only as data arrives, refused once it passes
// the file limit so a small bomb cannot claim the memory its header would promise.
bool gunzipBounded(const char *data, std::size_t size, std::string &out, std::string *error)
{
    z_stream stream{};
    // 15 is the largest window size; adding 16 makes zlib expect a gzip header and trailer and not
    // a bare zlib stream.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return failWith(error, "mz3: cannot start the gzip decoder");
    // Created only after the decoder has started, so that inflateEnd runs on each later return,
    // and declared after stream, so that it runs while stream still exists.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&stream, &inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    // zlib counts its input in a uInt, which can be narrower than size_t. The input is therefore
    // handed over in slices, and fed tells how many bytes zlib has been given so far.
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    std::size_t fed = stream.avail_in;
    out.clear();
    constexpr std::size_t chunk = 1u << 16;
    for (;;) {
        // Tested before each round, so out can pass the limit by less than one chunk before the
        // data are refused.
        if (out.size() >= kMaxSimplifierFileBytes)
            return failWith(error, "mz3: the uncompressed data exceed the limit of " +
                                       std::to_string(kMaxSimplifierFileBytes) + " bytes");
        const std::size_t used = out.size();
        out.resize(used + chunk);
        // Set anew in every round because the resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(&out[used]);
        stream.avail_out = static_cast<uInt>(chunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Cuts the part of the chunk that inflate did not fill, so out.size() is again the exact
        // number of bytes decoded and the next round appends right behind them.
        out.resize(used + (chunk - stream.avail_out));
        if (status == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR only says that this call could make no progress; whether more input can cure
        // that is decided below.
        if (status != Z_OK && status != Z_BUF_ERROR)
            return failWith(error, std::string("mz3: broken gzip data: ") +
                                       (stream.msg ? stream.msg : "inflate failed"));
        // Using up the last slice is not yet an error, since zlib may still hold output. The loop
        // then runs again, and if inflate can do nothing without input it reports Z_BUF_ERROR,
        // which ends in the branch below as a truncated stream.
        if (stream.avail_in == 0 && fed < size) {
            const std::size_t more = std::min<std::size_t>(size - fed, UINT_MAX);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + fed));
            stream.avail_in = static_cast<uInt>(more);
            fed += more;
        } else if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            return failWith(error, "mz3: the gzip data end early");
        }
    }
}

// Shared last step of both writers. who is the name of the calling writer and opens the message,
// so a reader of the log can tell which format failed.
bool writeWhole(const std::string &path, const std::string &bytes, const char *who,
                std::string *error)
{
    const std::string cannot = std::string(who) + ": can't write data file \"" + path + "\".";
    // The size is passed on as an int below, so a larger one has to be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return failWith(error, cannot + " The data exceed 2 GiB.");
    QString why;
    // fromRawData wraps the bytes without copying them; bytes must stay alive and unchanged until
    // the call returns, which the reference held here ensures.
    if (!writeFileWhole(QFile::decodeName(path.c_str()),
                        QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())), &why,
                        kOwnerOnly))
        return failWith(error, cannot + " " + why.toStdString());
    return true;
}

// The tables are public and filled by callers, so both writers run this first; without it a bad
// corner would be written as an index that names no vertex. Deleted triangles are skipped because
// they are not written, and their corners may be stale.
bool cornersInRange(const QuadricSimplifier &s, std::string *error)
{
    const auto count = static_cast<long long>(s.vertices.size());
    for (std::size_t t = 0; t < s.triangles.size(); ++t) {
        if (s.triangles[t].deleted)
            continue;
        for (const std::int32_t v : s.triangles[t].vertices) {
            if (v < 0 || v >= count)
                return failWith(error, "triangle " + std::to_string(t) + " names vertex " +
                                           std::to_string(v) + " of " + std::to_string(count));
        }
    }
    return true;
}

} // namespace

// text must be writable and end with a null character. The result points into the same buffer, so
// it lives no longer than text does. For an empty or all-blank text it is the empty string.
char *QuadricSimplifier::strip_blanks(char *text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    char *end = text + std::strlen(text);
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // have for bytes above 127.
    while (end > text && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    *end = '\0';
    return text;
}

// Loads the file and hands its bytes to parseObj, then puts the path in front of the parser's
// message, which knows only the line.
bool QuadricSimplifier::read_obj(const std::string &path, bool readUvs, std::string *error)
{
    // Cleared here as well as in parseObj, so that the returns before the parser also leave empty
    // tables.
    vertices.clear();
    triangles.clear();
    if (path.empty())
        return failWith(error, "No file name given");
    std::string bytes;
    if (!readBoundedFile(path, bytes, error))
        return false;
    if (!parseObj(bytes.data(), bytes.size(), readUvs, error)) {
        if (error)
            *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Works in one pass over the lines. Faces may name vertices and texture coordinates that come
// later in the text, so indices are stored as read, the furthest of each kind is remembered, and
// the upper bounds are checked once after the last line. Lines of other kinds are passed over, and
// empty input succeeds with empty tables.
bool QuadricSimplifier::parseObj(const char *data, std::size_t size, bool readUvs,
                                 std::string *error)
{
    vertices.clear();
    triangles.clear();
    const std::size_t namesBefore = materialNames.size();
    // Every failure after this point goes through here. Names appended by this read are cut off
    // again, so indices held for earlier names stay valid.
    const auto fail = [&](std::string why) {
        vertices.clear();
        triangles.clear();
        materialNames.resize(namesBefore);
        return failWith(error, std::move(why));
    };

    std::int32_t material = -1;
    // Maps the names of this read alone. With two names already in materialNames, the first new
    // one gets index 2, even if it equals one of the earlier two.
    std::unordered_map<std::string, std::int32_t> seenNames;
    std::vector<glm::dvec3> uvList;
    // Per triangle that named texture coordinates: its index and the three of them.
    std::vector<std::pair<std::size_t, std::array<long long, 3>>> uvCorners;
    // With -1 as the start, a text without faces passes the range checks at the end even when the
    // tables are empty.
    long long furthestVertex = -1, furthestUv = -1;
    std::size_t furthestVertexLine = 0, furthestUvLine = 0;
    std::string name;

    const char *const end = data + size;
    std::size_t lineNumber = 0;
    for (const char *line = data; line < end;) {
        // The search is bounded by end because data need not end with a null character. A last
        // line without a line end runs up to end.
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', end - line));
        if (!lineEnd)
            lineEnd = end;
        const char *next = lineEnd < end ? lineEnd + 1 : end;
        ++lineNumber;
        const std::size_t length = static_cast<std::size_t>(lineEnd - line);

        // The length test comes first so that the comparison cannot read past the end of the data.
        const bool isMtllib = length >= 6 && std::memcmp(line, "mtllib", 6) == 0;
        const bool isUsemtl = length >= 6 && std::memcmp(line, "usemtl", 6) == 0;
        if (isMtllib || isUsemtl) {
            // Skips the six letters of the keyword and one separator. A line with nothing behind
            // them gives an empty name.
            name.assign(length > 7 ? line + 7 : lineEnd, lineEnd);
            // strip_blanks only puts a null character into the buffer and leaves the string's
            // length as it was. Building a new string from the returned pointer drops both ends:
            // from "  steel " it makes "steel".
            name = std::string(strip_blanks(name.data()));
            if (isMtllib) {
                materialLibrary = name;
            } else {
                // emplace leaves an existing entry alone, so a name that is used again keeps its
                // first index and is pushed only once.
                const auto seen = seenNames.emplace(
                    name, static_cast<std::int32_t>(materialNames.size()));
                if (seen.second)
                    materialNames.push_back(name);
                material = seen.first->second;
            }
        } else if (length >= 2 && line[0] == 'v' && line[1] == 't') {
            double uv[3] = {0.0, 0.0, 0.0};
            if (length >= 3 && isBlank(line[2]) && parseDoubles(line + 3, lineEnd, uv, 2) == 2) {
                // parseDouble can deliver an infinity or a NaN from the text, so the values are
                // tested before they enter the table.
                if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
                    return fail("a texture coordinate is not a finite number" + atLine(lineNumber));
                uvList.emplace_back(uv[0], uv[1], 0.0);
            }
        } else if (length >= 2 && line[0] == 'v' && isBlank(line[1])) {
            double p[3];
            if (parseDoubles(line + 2, lineEnd, p, 3) == 3) {
                if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                    return fail("a vertex is not a finite number" + atLine(lineNumber));
                // Three times INT32_MAX / 3 still fits a 32-bit integer. The same bound is used
                // for the triangles, which have three corners each.
                if (vertices.size() >= static_cast<std::size_t>(INT32_MAX / 3))
                    return fail("too many vertices" + atLine(lineNumber));
                SimplifierVertex v;
                v.position = {p[0], p[1], p[2]};
                vertices.push_back(v);
            }
        } else if (length >= 1 && line[0] == 'f') {
            long long corner[3], uv[3];
            int corners = 0;
            bool allUvs = true;
            bool ok = true;
            for (const char *at = line + 1; at < lineEnd && ok;) {
                while (at < lineEnd && isBlank(*at))
                    ++at;
                const char *tokenEnd = at;
                // The token is cut at the next blank first, so parseCorner can demand that it uses
                // all of it.
                while (tokenEnd < lineEnd && !isBlank(*tokenEnd))
                    ++tokenEnd;
                if (tokenEnd == at)
                    break;
                long long v = 0, t = 0;
                ok = parseCorner(at, tokenEnd, v, t);
                // A quad's fourth corner and beyond are dropped, as the first three make the
                // triangle; they must still be corners.
                if (ok && corners < 3) {
                    corner[corners] = v;
                    uv[corners] = t;
                    // One corner without a texture index is enough to leave the whole triangle
                    // without texture coordinates.
                    allUvs = allUvs && t != 0;
                    ++corners;
                }
                at = tokenEnd;
            }
            // Reached with "f 1 2" as well as with a malformed corner. The quoted line is cut to
            // 80 characters to keep the message short.
            if (!ok || corners < 3)
                return fail(std::string(kObjUnrecognized) + atLine(lineNumber) + ": " +
                            std::string(line, std::min<std::size_t>(length, 80)));
            SimplifierTriangle t;
            for (int k = 0; k < 3; ++k) {
                // Negative indices must be resolved now, while the table size is the one at this
                // line; after the loop the count they refer to would be lost.
                const long long index = resolveIndex(corner[k], vertices.size());
                // The upper test keeps the cast to 32 bits below exact. An index past the vertices
                // read so far is still accepted here.
                if (index < 0 || index >= INT32_MAX)
                    return fail("face index " + std::to_string(corner[k]) + " names no vertex" +
                                atLine(lineNumber));
                // Keeping the largest index and its line lets one comparison at the end stand for
                // all faces and still name the line to look at.
                if (index > furthestVertex) {
                    furthestVertex = index;
                    furthestVertexLine = lineNumber;
                }
                t.vertices[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(index);
            }
            t.material = material;
            if (readUvs && allUvs) {
                std::array<long long, 3> uvIndex{};
                for (int k = 0; k < 3; ++k) {
                    uvIndex[static_cast<std::size_t>(k)] = resolveIndex(uv[k], uvList.size());
                    if (uvIndex[static_cast<std::size_t>(k)] < 0)
                        return fail("texture index " + std::to_string(uv[k]) +
                                    " names no coordinate" + atLine(lineNumber));
                    if (uvIndex[static_cast<std::size_t>(k)] > furthestUv) {
                        furthestUv = uvIndex[static_cast<std::size_t>(k)];
                        furthestUvLine = lineNumber;
                    }
                }
                t.attributes = SimplifierTriangle::kHasUvs;
                // The coordinates may not have been read yet, so the indices are set aside.
                // triangles.size() is the place this triangle takes in the push_back below, so the
                // order of the two matters.
                uvCorners.emplace_back(triangles.size(), uvIndex);
            }
            if (triangles.size() >= static_cast<std::size_t>(INT32_MAX / 3))
                return fail("too many faces" + atLine(lineNumber));
            triangles.push_back(t);
        }
        line = next;
    }

    // With 8 vertices, face index 9 is stored as 8, which is not below 8; the message adds 1 to
    // show the index as the file has it.
    if (furthestVertex >= static_cast<long long>(vertices.size()))
        return fail("face index " + std::to_string(furthestVertex + 1) + " is past the " +
                    std::to_string(vertices.size()) + " vertices" + atLine(furthestVertexLine));
    if (furthestUv >= static_cast<long long>(uvList.size()))
        return fail("texture index " + std::to_string(furthestUv + 1) + " is past the " +
                    std::to_string(uvList.size()) + " texture coordinates" +
                    atLine(furthestUvLine));
    // Runs after both range checks, which is what makes the lookup in uvList valid.
    for (const auto &[triangle, uvIndex] : uvCorners)
        for (std::size_t k = 0; k < 3; ++k)
            triangles[triangle].uvs[k] = uvList[static_cast<std::size_t>(uvIndex[k])];
    return true;
}

// The parser's messages are worded so that the path can follow them, as in "names vertex 9 of 8
// in" and then the file name.
bool QuadricSimplifier::read_mz3(const std::string &path, std::string *error)
{
    vertices.clear();
    triangles.clear();
    std::string bytes;
    if (!readBoundedFile(path, bytes, error))
        return false;
    if (!parseMz3(bytes.data(), bytes.size(), error)) {
        if (error)
            *error += " " + path;
        return false;
    }
    return true;
}

// Checks go from cheap to detailed: compression, header, sizes against the bytes present, then
// each vertex and each corner. The tables are sized only once the counts are known to fit.
bool QuadricSimplifier::parseMz3(const char *data, std::size_t size, std::string *error)
{
    vertices.clear();
    triangles.clear();
    std::string inflated;
    // A gzip stream is recognised by its first two bytes. After decoding, data and size point at
    // inflated, which therefore has to live until the function returns.
    if (size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
        static_cast<unsigned char>(data[1]) == 0x8b) {
        if (!gunzipBounded(data, size, inflated, error))
            return false;
        data = inflated.data();
        size = inflated.size();
    }
    if (size < kMz3HeaderBytes)
        return failWith(error, "Unable to read");
    const std::uint32_t magic =
        static_cast<unsigned char>(data[0]) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(data[1])) << 8);
    if (magic != kMz3Magic)
        return failWith(error, "Unable to read mz3 (no mz3 header)");
    const std::uint64_t faceCount = readLe32(data + 4);
    const std::uint64_t vertexCount = readLe32(data + 8);
    const std::uint64_t skip = readLe32(data + 12);
    // 64-bit sums of 32-bit counts cannot wrap; nothing is sized before they fit the bytes.
    const std::uint64_t facesAt = kMz3HeaderBytes + skip;
    // A face takes three 32-bit indices, a vertex three 32-bit floats, so 12 bytes each. With no
    // bytes to skip, 2 faces and 4 vertices, the faces start at 16, the vertices at 40, and at
    // least 88 bytes are needed.
    const std::uint64_t verticesAt = facesAt + 12 * faceCount;
    if (verticesAt > size)
        return failWith(error, "Unable to read triangles");
    if (verticesAt + 12 * vertexCount > size)
        return failWith(error, "Unable to read vertices");
    if (faceCount > static_cast<std::uint64_t>(INT32_MAX / 3) ||
        vertexCount > static_cast<std::uint64_t>(INT32_MAX / 3))
        return failWith(error, "Unable to read mz3 (too many entries)");

    vertices.resize(static_cast<std::size_t>(vertexCount));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        float p[3];
        std::memcpy(p, data + verticesAt + 12 * i, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            // The triangle table has not been sized yet at this point, so clearing the vertices
            // empties both.
            vertices.clear();
            return failWith(error,
                            "mz3 vertex " + std::to_string(i) + " is not a finite number in");
        }
        vertices[i].position = {p[0], p[1], p[2]};
    }
    triangles.resize(static_cast<std::size_t>(faceCount));
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t v = readLe32(data + facesAt + 12 * t + 4 * k);
            // Compared while still unsigned, so a stored value with its top bit set is refused
            // here and cannot turn into a negative corner. Passing the test also bounds it by the
            // vertex count, so the cast below is exact.
            if (v >= vertexCount) {
                vertices.clear();
                triangles.clear();
                return failWith(error, "mz3 face " + std::to_string(t) + " names vertex " +
                                           std::to_string(v) + " of " +
                                           std::to_string(vertexCount) + " in");
            }
            triangles[t].vertices[k] = static_cast<std::int32_t>(v);
        }
    }
    return true;
}

// Writes in the order library, positions, texture coordinates, faces. All vertices are written,
// including unused ones, because a face names them by their place in the table.
bool QuadricSimplifier::objText(std::string &out, std::string *error) const
{
    out.clear();
    if (!cornersInRange(*this, error))
        return false;
    // The first triangle decides for the whole file whether texture coordinates are written.
    const bool withUvs =
        !triangles.empty() && (triangles.front().attributes & SimplifierTriangle::kHasUvs);
    if (!materialLibrary.empty())
        out.append("mtllib ").append(materialLibrary).append("\n");
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::dvec3 &p = vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return failWith(error, "vertex " + std::to_string(i) + " is not a finite number");
        appendLine(out, "v ", {p.x, p.y, p.z});
    }
    if (withUvs) {
        for (const SimplifierTriangle &t : triangles) {
            if (t.deleted)
                continue;
            for (const glm::dvec3 &uv : t.uvs)
                appendLine(out, "vt ", {uv.x, uv.y});
        }
    }
    std::int32_t previous = -1;
    // Texture coordinates are not shared: each live triangle wrote three of its own above. This
    // loop visits the triangles in the same order with the same skip, so a running count finds
    // them; the second live triangle uses 4, 5 and 6.
    long long uvIndex = 1;
    for (const SimplifierTriangle &t : triangles) {
        if (t.deleted)
            continue;
        // Consecutive triangles of one material share a single usemtl line. The index is checked
        // here because the tables can be filled by callers without a matching name.
        if (t.material != previous && t.material != -1) {
            if (t.material < 0 || static_cast<std::size_t>(t.material) >= materialNames.size())
                return failWith(error, "material " + std::to_string(t.material) + " has no name");
            out.append("usemtl ")
                .append(materialNames[static_cast<std::size_t>(t.material)])
                .append("\n");
        }
        previous = t.material;
        out.push_back('f');
        for (const std::int32_t v : t.vertices) {
            out.push_back(' ');
            // The tables count from 0, OBJ from 1.
            appendInt(out, static_cast<long long>(v) + 1);
            if (withUvs) {
                out.push_back('/');
                appendInt(out, uvIndex++);
            }
        }
        out.push_back('\n');
    }
    return true;
}

bool QuadricSimplifier::mz3Bytes(std::string &out, std::string *error) const
{
    out.clear();
    // Texture coordinates are dropped with a warning; the mesh itself is still written.
    if (!triangles.empty() && (triangles.front().attributes & SimplifierTriangle::kHasUvs))
        qCWarning(lcGeometry, "%s", kMz3NoUvs);
    if (!cornersInRange(*this, error))
        return false;
    const auto faceCount = static_cast<std::size_t>(
        std::count_if(triangles.begin(), triangles.end(),
                      [](const SimplifierTriangle &t) { return !t.deleted; }));
    // Counted over live triangles, so a table that holds nothing but deleted ones is refused as
    // well.
    if (faceCount == 0 || vertices.size() < 3)
        return failWith(error, kMz3NoTriangles);
    // The exact final size: one triangle with three vertices takes 16 + 12 * 4 = 64 bytes.
    out.reserve(kMz3HeaderBytes + 12 * (faceCount + vertices.size()));
    out.push_back(static_cast<char>(kMz3Magic & 0xff));
    out.push_back(static_cast<char>(kMz3Magic >> 8));
    out.push_back(3);
    out.push_back(0);
    appendLe32(out, static_cast<std::uint32_t>(faceCount));
    appendLe32(out, static_cast<std::uint32_t>(vertices.size()));
    // No bytes to skip, so the faces follow the header directly, where parseMz3 looks for them.
    appendLe32(out, 0);
    for (const SimplifierTriangle &t : triangles) {
        if (t.deleted)
            continue;
        for (const std::int32_t v : t.vertices)
            appendLe32(out, static_cast<std::uint32_t>(v));
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::dvec3 &p = vertices[i].position;
        const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                              static_cast<float>(p.z)};
        // Tested after narrowing, since a coordinate such as 1e39 is finite as a double but lies
        // beyond the range of a float.
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
            out.clear();
            return failWith(error, "vertex " + std::to_string(i) + " has no float value");
        }
        for (const float f : xyz) {
            std::uint32_t bits;
            // Copies the bit pattern of the float into an integer, so that appendLe32 can fix its
            // byte order.
            std::memcpy(&bits, &f, sizeof bits);
            appendLe32(out, bits);
        }
    }
    return true;
}

// The whole text is built in memory first, so tables that cannot be written fail before the file
// at path is touched.
bool QuadricSimplifier::write_obj(const std::string &path, std::string *error) const
{
    std::string text;
    if (!objText(text, error))
        return false;
    return writeWhole(path, text, "write_obj", error);
}

// Same sequence as write_obj: bytes first, file second.
bool QuadricSimplifier::write_mz3(const std::string &path, std::string *error) const
{
    std::string bytes;
    if (!mz3Bytes(bytes, error))
        return false;
    return writeWhole(path, bytes, "write_mz3", error);
}
